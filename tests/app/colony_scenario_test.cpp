// A colony founded on a new sandbox map of the demo folder, by the operations the
// building tools call: a generator, a water plant, an oxygen plant and a habitat joined by
// corridors, and a relay buoy that reaches another. Days pass frame by frame; after their
// construction the buildings switch on in the order their supplies allow, and the colony's
// balances, personnel and network show the working habitat. Then ten years of two
// colonies of the demo folder: one built as its mines, works and upkeep allow, which stays
// solvent, and one that builds everything it can pay for, which falls into debt. And a
// player's game there by scripted keys and mouse alone: placing, turning, demolishing,
// raising and lowering. Last, the first mission won by a scripted player, with its medal
// and profile; the second mission's outpost made from its recipe, started from its state
// file and won by its advisor's route; and the third mission's raids, defence and quake,
// and the third mission won through its siege by a scripted player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "colony/building_lifecycle.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/loans.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/placed_buildings.h"
#include "gamedata/terrain.h"
#include "platform/clock/manual_clock.h"
#include "platform/input/dik_codes.h"
#include "save/profile_file.h"
#include "save/save_game.h"
#include "tests/app/game_app_on_device.h"
#include "tests/gamedata/map_fixture.h"
#include "tests/support/demo_colony.h"
#include "tests/support/demo_data_folder.h"
#include "ui/main_menu_actions.h"
#include "ui/menu_actions.h"
#include "world/terrain_objects.h"

namespace {

// The demo folder's building types by their stems ("b" and the type's id).
constexpr const char* kHabitat = "b1";
constexpr const char* kApartments = "b2";
constexpr const char* kTidalGenerator = "b3";
constexpr const char* kDesalinator = "b5";
constexpr const char* kElectrolyser = "b6";
constexpr const char* kNoduleMiner = "b8";
constexpr const char* kSandDredge = "b9";
constexpr const char* kSmelter = "b10";
constexpr const char* kKelpCannery = "b11";
constexpr const char* kCoralGarden = "b13";
constexpr const char* kFilterReef = "b14";
constexpr const char* kKelpForest = "b15";
constexpr const char* kObservationBubble = "b16";
constexpr const char* kWastePit = "b18";
constexpr const char* kGuardPost = "b20";
constexpr const char* kHoldingCells = "b21";
constexpr const char* kTurret = "b23";
constexpr const char* kDepot = "b26";
constexpr const char* kLandmark = "b0";

std::int32_t Click(GameApp& app, const char* name);

// The outpost a mission starts from, as content/outposts/<mission>.txt gives it: the clock
// the mission's new map is made at, the days that pass after placing, and the buildings.
struct OutpostRecipe {
  std::string mission;
  std::uint32_t mapClock = 0;
  int days = 0;
  struct Building {
    std::string stem;
    int row, column, rotation;
  };
  std::vector<Building> buildings;
};

OutpostRecipe ReadOutpostRecipe(const std::string& path) {
  std::ifstream in(path);
  OutpostRecipe recipe;
  std::string key;
  while (in >> key && key != "[OUTPOST]") {
  }
  in >> recipe.mission;
  while (in >> key && key != "[END]") {
    if (key == "[MAP_CLOCK]") in >> recipe.mapClock;
    if (key == "[DAYS]") in >> recipe.days;
    if (key == "[BUILDING]") {
      OutpostRecipe::Building b;
      in >> b.stem >> b.row >> b.column >> b.rotation;
      recipe.buildings.push_back(b);
    }
  }
  return recipe;
}

std::string ContentFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo's second mission, whose state file holds the outpost of its recipe.
constexpr const char* kOutpostRecipe = BRINEMOOR_CONTENT_DATA "/../outposts/ID_mis2.txt";
constexpr const char* kOutpostState = BRINEMOOR_CONTENT_DATA "/missions/ID_mis2.msf";

class ColonyScenarioTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    UseDevice(app, device);
    SetClockSource(&clock);
    FreeLoanTable();
    ColonyState = ColonyFiguresState{};
    ColonyClock = ColonyClockState{};
    GameEvents.Clear();
    IntroState = 3;
    EffectsViewDistance = 100.0f;
    // The frame's step timers start as in a new game: a test's frames do not depend on the
    // tests run before it in the same program.
    WorldStepTime = TriggerPassTime = DaylightStepTime = 0.0f;
    Economy.autoSell = 0;  // the player's switch, which a new colony keeps
    // The demo folder's data files, stored in the game folder in memory.
    StoreDemoData(fs, BRINEMOOR_CONTENT_DATA, "/game");
  }
  void TearDown() override {
    GameEvents.Clear();
    ClearMessageLists();
    CampaignMissions.Clear();
    SandboxMissions.Clear();
    MapSize = kDefaultMapSize;
    ReleaseMapAndDevice(app);
    // The living world's types too: the next test's start reads them again.
    TerrainObjects.FinalCleanup();
    FreeBuildingTypes();
    FreeDataTables(Economy);
    FreeLoanTable();
    SetClockSource(nullptr);
    InMainMenu = 1;
    GameCommand = 0;
    IntroState = 0;
    MapFixture::TearDown();
  }
  std::int32_t TypeOf(const char* stem) {
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
      if (std::string(BuildingTypes[i]->modelStem) == stem) return i;
    ADD_FAILURE() << stem;
    return -1;
  }
  // One played frame: a game day and a little more, the update and the drawing. The
  // buildings completed in the drawing's building loop are seen before the next trigger
  // pass consumes their events.
  void Frame() {
    clock.Advance(1600);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    ASSERT_EQ(app.RenderFrame(), S_OK);
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next)
      if (n->type == kTriggerAfterConstruction) completed_.push_back(n->a);
  }
  const std::vector<std::string>& Completed() const { return completed_; }

  // The game started and a new sandbox map made, as the main menu's sandbox does.
  void FoundOnSandboxMap() {
    clock.Set(50000);
    ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
    ASSERT_EQ(BuildingTypeCount, 28);
    MapSize = 61;
    // The start leaves the main menu's screens closed behind it.
    for (Menu* m = app.menus.head; m != nullptr; m = m->next)
      if (m->name[0] == '_') m->state = kMenuHidden;
    InMainMenu = 0;
    GameCommand = Command::NewRandomMap;
    clock.Set(60000);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    ASSERT_TRUE(MapExists());
  }

  // Whether a building of `type` may go at (row, column) with the camera above it, as the
  // player looks there to place it.
  bool Placeable(std::int32_t type, int row, int column) {
    CameraEye = D3DXVECTOR3((static_cast<float>(column) + 0.5f) * 3.0f, 30.0f, (static_cast<float>(row) + 0.5f) * 3.0f);
    return app.CanPlaceBuilding(type, row, column, 0) == 1;
  }
  // Whether a cell beside the footprint at (row, column) (corners left out) holds a building.
  static bool TouchesColony(const BuildingType& type, int row, int column) {
    const Footprint f = BuildingFootprint(type, 0);
    for (int i = row - 1; i <= row + f.rows; ++i) {
      for (int k = column - 1; k <= column + f.columns; ++k) {
        const bool edgeRow = i == row - 1 || i == row + f.rows, edgeColumn = k == column - 1 || k == column + f.columns;
        if (edgeRow == edgeColumn) continue;
        if (const MapCell* cell = CellAt(i, k); cell != nullptr && cell->typeIndex >= 0) return true;
      }
    }
    return false;
  }
  // A building placed as a player places one that the building panel offers: on the free
  // flat cell beside the colony nearest its centre; a mine where its resource lies
  // richest nearby. False when it is not offered, or cannot be paid for or placed.
  bool Build(const char* stem, int mined = -1) {
    const std::int32_t type = TypeOf(stem);
    if (type < 0 || !BuildingTypes[type]->available) return false;
    int bestRow = -1, bestColumn = -1;
    float best = 1e30f;
    for (int r = 1; r < MapSize - 1; ++r) {
      for (int c = 1; c < MapSize - 1; ++c) {
        const float dr = static_cast<float>(r - centre[0]), dc = static_cast<float>(c - centre[1]);
        float score = dr * dr + dc * dc;
        if (mined >= 0) score -= 400.0f * MapCells[r][c].MAP_KOLICINA_RESURSA[mined];
        if (score >= best || (placed > 0 && !TouchesColony(*BuildingTypes[type], r, c))) continue;
        if (Placeable(type, r, c)) best = score, bestRow = r, bestColumn = c;
      }
    }
    if (bestRow < 0) return false;
    Placeable(type, bestRow, bestColumn);
    if (app.PlaceBuilding(type, bestRow, bestColumn, 0) != 1) return false;
    ++placed;
    if (mined >= 0)
      mines.push_back({bestRow, bestColumn, mined, MapCells[bestRow][bestColumn].MAP_KOLICINA_RESURSA[mined]});
    return true;
  }
  // The colony's centre: the flat cell with the most flat cells around it.
  void ChooseCentre() {
    const std::int32_t hab = TypeOf(kHabitat);
    std::vector<std::vector<char>> flat(MapSize, std::vector<char>(MapSize, 0));
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) flat[r][c] = Placeable(hab, r, c);
    int most = -1;
    for (int r = 6; r < MapSize - 6; ++r) {
      for (int c = 6; c < MapSize - 6; ++c) {
        int count = 0;
        for (int i = r - 5; i <= r + 5; ++i)
          for (int k = c - 5; k <= c + 5; ++k) count += flat[i][k];
        if (flat[r][c] && count > most) most = count, centre[0] = r, centre[1] = c;
      }
    }
  }

  // The colony's figures at the end of each month.
  struct Month {
    float funds, morale, attraction, environment, expenses, income, people;
  };
  // Days pass a frame at a time; the figures of every month that rolls over are kept.
  void Play(int days) {
    for (int day = 0; day < days; ++day) {
      const float rolled = ColonyClock.lastMonthDay;
      Frame();
      if (ColonyClock.lastMonthDay == rolled) continue;
      const ColonyEconomy& e = Economy;
      months.push_back({ColonyState.funds, ColonyState.morale, ColonyState.attraction, ColonyState.environment,
                        e.expenseTotal, e.colonyASIncome + e.tourismIncome + e.prisonIncome,
                        static_cast<float>(ColonyState.people)});
      CheckFinite();
      GameEvents.Clear();
    }
  }
  // Funds, ratings, expenses and every good's stock and prices are numbers.
  void CheckFinite() {
    const Month& m = months.back();
    for (float v : {m.funds, m.morale, m.attraction, m.environment, m.expenses, m.income, Economy.stored})
      ASSERT_TRUE(std::isfinite(v)) << "month " << months.size();
    for (std::int32_t i = 0; i < Economy.resourceCount; ++i) {
      const ResourceType& r = Economy.resources[i];
      for (float v : {r.stock, r.prices[0], r.prices[1], r.prices[2]}) ASSERT_TRUE(std::isfinite(v)) << r.name;
    }
  }
  float FundsAtMonth(size_t month) const { return months.at(month - 1).funds; }
  // The figures of the colony by year, for the report of a failed check.
  std::string Course() const {
    std::string text;
    for (size_t i = 11; i < months.size(); i += 12) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "year %zu: funds %.0f morale %.1f attraction %.1f environment %.1f "
                    "expenses %.0f income %.0f people %.0f\n",
                    i / 12 + 1, months[i].funds, months[i].morale, months[i].attraction, months[i].environment,
                    months[i].expenses, months[i].income, months[i].people);
      text += line;
    }
    return text;
  }

  // The plants, homes and the first mines and works of a colony, in the order a player who
  // watches the supplies builds them.
  void BuildCore() {
    for (const char* stem : {kTidalGenerator, kDesalinator, kElectrolyser, kHabitat, kTidalGenerator, kDepot})
      ASSERT_TRUE(Build(stem)) << stem;
    ASSERT_TRUE(Build(kNoduleMiner, 0));
    ASSERT_TRUE(Build(kNoduleMiner, 0));
    for (const char* stem : {kTidalGenerator, kDesalinator, kHabitat, kKelpCannery, kCoralGarden})
      ASSERT_TRUE(Build(stem)) << stem;
    ASSERT_TRUE(Build(kSandDredge, 1));
  }

  // The buildings' meshes of the built game folder: a building whose graphics are loaded
  // takes the cells its model covers, as in the game.
  void StoreBuiltModels() {
    for (const auto& entry : std::filesystem::directory_iterator(BRINEMOOR_GAME_FOLDER "/building_graphics")) {
      if (entry.path().extension() != ".x") continue;
      fs.AddFile("/game/building_graphics/" + entry.path().filename().string(), ContentFileText(entry.path()));
    }
  }

  // A new player with ID_mis1 completed, in the main menu.
  void NewPlayerAfterTheFirstMission(const char* name) {
    fs.AddFolder("/game/save_game");
    clock.Set(50000);
    ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
    Click(app, "mainmenu_start");
    Click(app, "new_player");
    std::strcpy(CurrentProfile->name, name);
    Click(app, "player_ok");
    CampaignMissions.At(0)->completed = 1;
  }

  // `mission` chosen and started by the main menu's buttons; the command the start posted.
  std::int32_t StartFromMenu(const char* mission) {
    Click(app, mission);
    EXPECT_STREQ(CampaignMissions.GetCurrentName(), mission);
    clock.Set(60000);
    EXPECT_EQ(Click(app, "start_mission"), 2);
    const std::int32_t command = GameCommand;
    EXPECT_EQ(app.UpdateFrame(), S_OK);
    return command;
  }

  // The outpost of `recipe` founded on its mission's new map and written as the mission's
  // state by the game's save code, as the mission-state key writes it in a played game.
  // The clock's seconds and days from the start go back to 0: the state is where the
  // mission begins.
  std::string FoundOutpost(const OutpostRecipe& recipe) {
    NewPlayerAfterTheFirstMission("Founder");
    Click(app, recipe.mission.c_str());
    EXPECT_STREQ(CampaignMissions.GetCurrentName(), recipe.mission.c_str());
    // The mission's new map, as its start makes one when it has no state file.
    for (Menu* m = app.menus.head; m != nullptr; m = m->next)
      if (m->name[0] == '_') m->state = kMenuHidden;
    InMainMenu = 0;
    CampaignMissions.StartMission();
    CampaignMissions.ReloadScript();
    CampaignMissions.SetResult(0);
    GameCommand = Command::NewRandomMap;
    clock.Set(recipe.mapClock);
    EXPECT_EQ(app.UpdateFrame(), S_OK);
    if (!MapExists()) return "";
    StoreBuiltModels();
    for (const OutpostRecipe::Building& b : recipe.buildings) {
      const std::int32_t type = TypeOf(b.stem.c_str());
      if (type < 0) return "";
      app.LoadBuildingTypeGraphics(type);  // its footprint, from its model
      CameraEye =
          D3DXVECTOR3((static_cast<float>(b.column) + 0.5f) * 3.0f, 30.0f, (static_cast<float>(b.row) + 0.5f) * 3.0f);
      if (app.PlaceBuilding(type, b.row, b.column, b.rotation) != 1) {
        ADD_FAILURE() << b.stem << " cannot be placed at " << b.row << " " << b.column;
        return "";
      }
    }
    for (int day = 0; day < recipe.days; ++day) Frame();
    // The camera looks at the outpost from the south, as a new map's camera looks.
    float rows = 0.0f, columns = 0.0f;
    for (const OutpostRecipe::Building& b : recipe.buildings) rows += b.row, columns += b.column;
    const float n = static_cast<float>(recipe.buildings.size());
    CameraEye = D3DXVECTOR3((columns / n + 0.5f) * 3.0f, 25.0f, (rows / n + 0.5f) * 3.0f - 24.0f);
    CameraTarget = CameraEye + D3DXVECTOR3(0.0f, -0.5f, 0.866f);
    CameraHeading = 0.0f;
    ColonyState.seconds = 0;
    ColonyState.daysFromStart = 0.0f;
    return SaveGameText(app.terrain, true);
  }

  struct Mine {
    int row, column, resource;
    float deposit;  // when it was placed
  };
  GameApp app;
  ManualClock clock{0};
  int centre[2] = {30, 30};
  int placed = 0;
  std::vector<Mine> mines;
  std::vector<Month> months;
  std::vector<std::string> completed_;
};

TEST_F(ColonyScenarioTest, AHabitatSuppliedByItsPlantsWorksAfterItsConstruction) {
  FoundOnSandboxMap();

  // A row of seven flat cells with the camera above it, as a player would find one, and
  // two relay buoys after it: one beside the habitat, one four cells further on.
  const char* row[] = {"b3", "b7", "b5", "b7", "b6", "b7", "b1"};
  const int relays[] = {7, 11};
  auto placeable = [&](int r, int c) { return app.CanPlaceBuilding(TypeOf("b1"), r, c, 0) == 1; };
  int at = -1, from = -1;
  for (int r = 2; r < MapSize - 2 && at < 0; ++r) {
    for (int c = 2; c + 12 < MapSize - 2 && at < 0; ++c) {
      CameraEye = D3DXVECTOR3((static_cast<float>(c) + 6.5f) * 3.0f, 30.0f, (static_cast<float>(r) + 0.5f) * 3.0f);
      bool flat = placeable(r, c + relays[0]) && placeable(r, c + relays[1]);
      for (int k = 0; k < 7 && flat; ++k) flat = placeable(r, c + k);
      if (flat) at = r, from = c;
    }
  }
  ASSERT_GE(at, 0) << "no flat row on the sandbox map";
  for (int k = 0; k < 7; ++k) ASSERT_EQ(app.PlaceBuilding(TypeOf(row[k]), at, from + k, 0), 1) << row[k];
  for (int k : relays) ASSERT_EQ(app.PlaceBuilding(TypeOf("b25"), at, from + k, 0), 1);
  // The corridors turned along the row.
  for (int k : {1, 3, 5}) EXPECT_EQ(MapCells[at][from + k].MAP_ROTIRAN, 1);
  const float funds = 1000000.0f - 9000.0f - 8000.0f - 10000.0f - 12000.0f - 3 * 300.0f - 2 * 6000.0f;
  EXPECT_FLOAT_EQ(ColonyState.funds, funds);

  // Construction takes up to 12 days; each stage takes a step, and the plants switch on
  // one after another as their supplies come.
  for (int frame = 0; frame < 20; ++frame) Frame();
  EXPECT_GE(ColonyState.daysFromStart, 20.0f);
  const std::vector<std::string> completed = Completed();
  for (const char* stem : row) EXPECT_NE(std::find(completed.begin(), completed.end(), stem), completed.end()) << stem;

  const std::int32_t network = MapCells[at][from].MAP_ID_GRUPE;
  EXPECT_GE(network, 1);
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 11}) {
    SCOPED_TRACE(k);
    const MapCell& cell = MapCells[at][from + k];
    EXPECT_EQ(cell.MAP_FAZA_IZGRADNJE, kPhaseComplete);
    EXPECT_EQ(cell.MAP_WORKING, 1);
    EXPECT_EQ(cell.MAP_ID_GRUPE, network);
    // One network: every cell carries the colony's balances.
    EXPECT_EQ(cell.MAP_SPOJENO_S, ColonyState.electricity);
    EXPECT_EQ(cell.MAP_SPOJENO_V, ColonyState.water);
    EXPECT_EQ(cell.MAP_SPOJENO_K, ColonyState.oxygen);
    EXPECT_EQ(cell.MAP_SPOJENO_LJ, ColonyState.people);
  }
  // 60 electricity less 10, 14, 8 and 2 for each relay; 50 water less 8 and 6; 60 oxygen
  // less 10; 40 people.
  EXPECT_EQ(ColonyState.electricity, 24);
  EXPECT_EQ(ColonyState.water, 36);
  EXPECT_EQ(ColonyState.oxygen, 50);
  EXPECT_EQ(ColonyState.people, 40);
  EXPECT_EQ(ColonyState.populationCapacity, 40);
  EXPECT_EQ(std::vector<std::int32_t>(ColonyState.requirements, ColonyState.requirements + 4),
            (std::vector<std::int32_t>{0, 36, 14, 10}));
  EXPECT_EQ(std::vector<std::int32_t>(ColonyState.deficits, ColonyState.deficits + 4),
            (std::vector<std::int32_t>{40, 24, 36, 50}));
  // The habitat's effects and its morale modifier; its engineers, scientists and guards.
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kMorale], 3.0f + 2.0f);
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kAttraction], 2.0f);
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kEnvironment], -1.0f + 1.0f);
  ASSERT_EQ(PersonnelTypeCount, 3);
  EXPECT_EQ(PersonnelTypes[0].employed, 4);
  EXPECT_EQ(PersonnelTypes[1].employed, 2);
  EXPECT_EQ(PersonnelTypes[2].employed, 1);

  // Demolishing the generator takes the network down: what the plants made is gone.
  MapCells[at][from].MAP_VIDLJIV = 1;
  app.DemolishBuilding(at, from);
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(ColonyState.electricity, 0);
  EXPECT_EQ(ColonyState.people, 0);
  EXPECT_EQ(MapCells[at][from + 6].MAP_WORKING, 0);
}

// Plants, two habitats, a depot, two nodule miners, a sand dredge, a kelp cannery, a coral
// garden and, once two months have passed, a smelter: a quarter of the funds, whose mines
// and works earn about three times their upkeep. The colony grows richer for ten years, more
// slowly as its mines work their deposits down.
TEST_F(ColonyScenarioTest, ASensibleColonyEarnsFromItsMinesAndWorksAndStaysSolventForTenYears) {
  FoundOnSandboxMap();
  app.NewColony();  // the sandbox's start: the new colony over the loaded tables
  ChooseCentre();
  Play(1);
  BuildCore();
  Economy.autoSell = 1;
  const float built = ColonyState.funds;
  Play(90);
  ASSERT_TRUE(Build(kSmelter));  // once two months have passed
  Play(3600 - 91);
  SCOPED_TRACE(Course());
  ASSERT_GE(months.size(), 110u);
  for (const Month& m : months) ASSERT_GT(m.funds, 0.0f);
  EXPECT_GT(FundsAtMonth(60), built);
  EXPECT_GT(months.back().funds, FundsAtMonth(60));
  const float secondYear = FundsAtMonth(24) - FundsAtMonth(12);
  const float lastYear = months.back().funds - months[months.size() - 13].funds;
  EXPECT_GT(lastYear, 0.0f);
  EXPECT_LT(lastYear, secondYear);
  EXPECT_GT(months.back().morale, 0.0f);
  // The mines lowered their deposits, which never go below 0; the stock is sold monthly.
  ASSERT_EQ(mines.size(), 3u);
  for (const Mine& mine : mines) {
    const float left = MapCells[mine.row][mine.column].MAP_KOLICINA_RESURSA[mine.resource];
    EXPECT_LT(left, mine.deposit - 0.3f);
    EXPECT_GE(left, 0.0f);
  }
  EXPECT_LT(Economy.stored, Economy.storage);
}

// The same colony, then every building it can pay for in its first half year, with the
// plants to run most of them, down to its last 40000: its upkeep outgrows the sales and
// the colony runs into debt in its third or fourth year, deeper every year after.
TEST_F(ColonyScenarioTest, AnOverbuiltColonyFallsIntoDebtWithinAFewYears) {
  FoundOnSandboxMap();
  app.NewColony();
  ChooseCentre();
  Play(1);
  BuildCore();
  Economy.autoSell = 1;
  Play(90);
  ASSERT_TRUE(Build(kSmelter));
  for (const char* stem :
       {kTidalGenerator, kTidalGenerator,    kTidalGenerator,    kDesalinator, kElectrolyser, kElectrolyser, kHabitat,
        kHabitat,        kLandmark,          kApartments,        kApartments,  kGuardPost,    kGuardPost,    kTurret,
        kTurret,         kObservationBubble, kObservationBubble, kFilterReef,  kKelpForest,   kWastePit})
    Build(stem);
  Play(60);
  Build(kHoldingCells);  // once a guard post works
  const char* more[] = {kObservationBubble, kTurret, kApartments, kGuardPost, kCoralGarden, kTidalGenerator};
  for (int i = 0; ColonyState.funds > 40000.0f && i < 200; ++i) Build(more[i % 6]);
  ASSERT_GT(placed, 50);
  Play(3600 - 151);
  SCOPED_TRACE(Course());
  ASSERT_GE(months.size(), 110u);
  const auto debt = std::find_if(months.begin(), months.end(), [](const Month& m) { return m.funds < 0.0f; });
  ASSERT_NE(debt, months.end());
  EXPECT_GE(debt - months.begin(), 12);
  EXPECT_LE(debt - months.begin(), 48);
  EXPECT_LT(months.back().funds, debt->funds);
}

// A year of the demo colony left to itself: the advisor greets it, warns that the
// electricity is short, and the trader's request comes, in that order; answering it yes
// takes its price and makes every building cheaper.
TEST_F(ColonyScenarioTest, AYearOfTheDemoColonyBringsTheAdvisorsLinesAndARequestInOrder) {
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  ASSERT_GT(Advisors.messages.size(), 10u);
  ASSERT_GT(Comments.messages.size(), 3u);
  ASSERT_EQ(Requests.messages.size(), 3u);
  MapSize = 61;
  InMainMenu = 0;
  GameCommand = Command::NewRandomMap;
  clock.Set(60000);
  ASSERT_EQ(app.UpdateFrame(), S_OK);
  ASSERT_TRUE(MapExists());

  std::vector<std::string> shown, requested;
  while (ColonyState.daysFromStart < 360.0f && requested.empty()) {
    clock.Advance(250);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    ASSERT_EQ(app.RenderFrame(), S_OK);
    if (Advisors.HasMessage()) {
      const std::string& head = Advisors.messages[static_cast<size_t>(Advisors.queue.front().messageIndex)].name;
      if (shown.empty() || shown.back() != head) shown.push_back(head);
    }
    if (Requests.HasMessage())
      requested.push_back(Requests.messages[static_cast<size_t>(Requests.queue.front().messageIndex)].name);
  }
  ASSERT_EQ(requested, (std::vector<std::string>{"trader_offer"}));
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "greeting");
  EXPECT_EQ(shown[1], "first_steps");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "power_short"), shown.end());
  EXPECT_NEAR(ColonyState.daysFromStart, 100.0f, 2.0f);

  const float funds = ColonyState.funds;
  const std::int32_t habitat = TypeOf("b1");
  const std::int32_t cost = BuildingTypes[habitat]->costTimeLife.cost.current;
  Requests.AnswerMessage(GameEvents, 1);
  EXPECT_FALSE(Requests.HasMessage());
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - 20000.0f);
  EXPECT_EQ(BuildingTypes[habitat]->costTimeLife.cost.current, cost - cost / 10);
  // Its action waits for the next trigger pass: the trading submarine sent in.
  ASSERT_NE(GameEvents.Actions(), nullptr);
  EXPECT_EQ(GameEvents.Actions()->type, kActionAddTerrainObject);
  EXPECT_STREQ(GameEvents.Actions()->a, "supply_sub");
}

// The button of that name on the menu of the game object that holds it, clicked as the
// menu input runs the main menu's actions and then the shared ones.
std::int32_t Click(GameApp& app, const char* name) {
  for (Menu* m = app.menus.head; m != nullptr; m = m->next) {
    Button* b = m->FindButton(name);
    if (b == nullptr) continue;
    const std::int32_t result = InMainMenu ? RunMainMenuAction(*m, *b, app.menus) : kMainMenuGoOn;
    return result != kMainMenuGoOn ? result : RunSharedScreenAction(*m, *b, app.menus);
  }
  ADD_FAILURE() << "no button " << name;
  return kMainMenuGoOn;
}

// The first mission of the demo played through by a scripted player: a new profile, the
// mission chosen and started from the main menu's buttons, the advisor's plants and
// habitat placed as the building tools place them, days passing frame by frame until the
// objectives are met, the medal, and back to the main menu, which writes the profile with
// the mission completed, so that the next one opens.
TEST_F(ColonyScenarioTest, AScriptedPlayerWinsTheFirstMissionAndItsMedal) {
  fs.AddFolder("/game/save_game");
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  ASSERT_EQ(CampaignMissions.Count(), 3);
  ASSERT_EQ(SandboxMissions.Count(), 1);
  ASSERT_GE(CampaignMissions.At(0)->messages.size(), 3u);  // its advisor's script

  // A new player names herself and keeps the profile.
  Click(app, "mainmenu_start");
  Click(app, "new_player");
  std::strcpy(CurrentProfile->name, "Diver");
  const std::int32_t startingPoints = CurrentProfile->skillPoints;
  Click(app, "player_ok");
  ASSERT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Diver.apf"}));

  // Only the first mission may be chosen; it starts on a new map of its own size.
  Click(app, "ID_mis2");
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  Click(app, "ID_mis1");
  ASSERT_STREQ(CampaignMissions.GetCurrentName(), "ID_mis1");
  clock.Set(60000);
  ASSERT_EQ(Click(app, "start_mission"), 2);
  ASSERT_EQ(GameCommand, Command::NewRandomMap);
  ASSERT_EQ(app.UpdateFrame(), S_OK);
  ASSERT_TRUE(MapExists());
  EXPECT_EQ(MapSize, 41);
  EXPECT_EQ(CalendarYear(ColonyState.day), 2031);
  EXPECT_EQ(CalendarMonth(ColonyState.day), 4);
  EXPECT_FALSE(CampaignMissions.SpecialRequestsEnabled());

  // The advisor's order: a tidal generator, a desalinator, an electrolyser and a habitat
  // dome in a row joined by corridors, on the first flat row of seven cells.
  ASSERT_TRUE(sample::PlaceInAFlatRow(app, {"b3", "b7", "b5", "b7", "b6", "b7", "b1"}));

  // Days pass until the habitat is full; the objectives are judged every second.
  int frames = 0;
  for (; frames < 200 && CampaignMissions.GetResult() == kMissionRunning; ++frames) Frame();
  ASSERT_EQ(CampaignMissions.GetResult(), kMissionWon) << "people " << ColonyState.people;
  EXPECT_GE(ColonyState.people, 40);
  EXPECT_GE(CampaignMissions.Current()->messages[0].timesFired, 1);  // the welcome was spoken
  // Won in well under ten minutes: gold, and the skill points once.
  const MissionSummary& summary = Economy.summary;
  EXPECT_EQ(summary.medal, kGoldMedal);
  EXPECT_EQ(summary.population, ColonyState.people);
  EXPECT_GE(summary.buildings, 7);
  EXPECT_TRUE(std::isfinite(summary.score));
  const std::int32_t earned = static_cast<std::int32_t>(summary.skillPoints);
  EXPECT_GT(earned, 50);
  EXPECT_EQ(CurrentProfile->skillPoints, startingPoints + earned);
  EXPECT_EQ(CampaignMissions.At(0)->completed, 1);

  // Back to the main menu: the profile is written over the old one, and read back it
  // opens the second mission.
  ASSERT_TRUE(SavePlayerProfile(1));
  GameCommand = Command::ReturnToMainMenu;
  Frame();
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  CampaignMissions.ClearCompleted();
  MakeDefaultProfile();
  ASSERT_TRUE(LoadPlayerProfile("Diver.apf"));
  EXPECT_STREQ(CurrentProfile->name, "Diver");
  EXPECT_EQ(CurrentProfile->skillPoints, startingPoints + earned);
  EXPECT_TRUE(CampaignMissions.IsAvailable("ID_mis2"));
  EXPECT_FALSE(CampaignMissions.IsAvailable("ID_mis3"));
}

// The third mission of the demo as it runs: its colony, then a defence turret; once the
// turret stands the raiders come out of the dark, the turret's bolts and the raiders'
// torpedoes fly and hit, a bomber follows, and at day 360 the quake strikes and ends with
// its event; only then does the advisor say the ground is still again. Every object's
// numbers stay finite all along.
TEST_F(ColonyScenarioTest, TheThirdMissionsRaidersMeetTheTurretAndTheQuakeStrikes) {
  fs.AddFolder("/game/save_game");
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  Click(app, "mainmenu_start");
  Click(app, "new_player");
  std::strcpy(CurrentProfile->name, "Warden");
  Click(app, "player_ok");
  CampaignMissions.At(0)->completed = CampaignMissions.At(1)->completed = 1;
  Click(app, "ID_mis3");
  ASSERT_STREQ(CampaignMissions.GetCurrentName(), "ID_mis3");
  clock.Set(60000);
  ASSERT_EQ(Click(app, "start_mission"), 2);
  ASSERT_EQ(app.UpdateFrame(), S_OK);
  ASSERT_TRUE(MapExists());
  ASSERT_EQ(MapSize, 61);
  const double startDay = ColonyState.day;
  ASSERT_TRUE(sample::PlaceInAFlatRow(
      app, {kTidalGenerator, "b7", kDesalinator, "b7", kElectrolyser, "b7", kHabitat, "b7", kTurret}));
  const std::int32_t turret = TypeOf(kTurret);
  const PlacementRecord at = BuildingTypes[turret]->placedPositions[0];
  const Message* stillAgain = nullptr;
  for (const Message& m : CampaignMissions.Current()->messages)
    if (m.name == "mis3_end") stillAgain = &m;
  ASSERT_NE(stillAgain, nullptr);

  // Frames of 200 ms: the living world's longest step, seven or eight to a game day.
  int raiders = 0, bombers = 0, bolts = 0, torpedoes = 0, quakes = 0, quakeEnded = 0, frames = 0;
  int stillDuringQuake = 0, endedAt = 0;
  float turretPlaced = 0.0f;
  // A few frames more once the quake has ended: the trigger pass hears of it.
  for (; frames < 4000 && (quakeEnded == 0 || frames < endedAt + 20); ++frames) {
    clock.Advance(200);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    ASSERT_EQ(app.RenderFrame(), S_OK);
    const MapCell& cell = MapCells[at.row][at.column];
    if (turretPlaced == 0.0f && cell.MAP_WORKING != 0) turretPlaced = cell.MAP_VRIJEME_POSTAVLJANJA;
    raiders = std::max(raiders, TerrainObjects.CountByModelName("raider"));
    bolts = std::max(bolts, TerrainObjects.CountByModelName("Harpoon_bolt"));
    torpedoes = std::max(torpedoes, TerrainObjects.CountByModelName("Raider_torpedo"));
    bombers = std::max(bombers, TerrainObjects.CountByModelName("bomber"));
    if (Disasters.Head() != nullptr) quakes = 1;
    if (Disasters.Head() != nullptr && stillAgain->timesFired > 0) stillDuringQuake = 1;
    for (const ScriptNode* e = GameEvents.Events(); e != nullptr; e = e->next)
      if (e->type == kTriggerAfterDisaster && std::strcmp(e->a, "d9") == 0 && quakeEnded == 0)
        quakeEnded = 1, endedAt = frames;
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (const TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next)
        ASSERT_TRUE(std::isfinite(o->position.x) && std::isfinite(o->position.y) && std::isfinite(o->position.z))
            << "frame " << frames << " " << o->name;
  }
  EXPECT_NE(turretPlaced, 0.0f) << "the turret never worked";
  EXPECT_GE(raiders, 3);
  EXPECT_GT(bolts, 0);
  EXPECT_GT(torpedoes, 0);
  EXPECT_GT(Economy.enemyScore, 0.0f);  // a raider shot down
  EXPECT_EQ(bombers, 1);                // the second wave
  EXPECT_EQ(quakes, 1);
  EXPECT_EQ(quakeEnded, 1);
  EXPECT_GE(ColonyState.day - startDay, 360);
  EXPECT_EQ(stillDuringQuake, 0);
  EXPECT_GE(stillAgain->timesFired, 1);
}

// A player's game on the demo folder, by scripted keys and mouse through the frame update
// alone: a new sandbox map, a generator chosen, the cursor over a flat cell, placed,
// the next piece turned, the generator demolished, and a corner of the ground raised and
// lowered again; the map, the funds and the events after each step.
class ScriptedGameTest : public ColonyScenarioTest {
 protected:
  // One frame with the input a test gives; the mouse's click lasts this frame only.
  void Input(std::initializer_list<BYTE> keys = {}, bool click = false, bool held = false) {
    for (BYTE key : keys) {
      app.keyState[key] = 0x80;
      app.keyPressTime[key] = 0.0f;
    }
    app.leftClick = click ? 1 : 0;
    app.leftDown = held ? 1 : 0;
    GameEvents.Clear();
    Frame();
    std::memset(app.keyState, 0, sizeof app.keyState);
    app.leftClick = app.leftDown = 0;
  }
  // The cursor in the middle of the screen, the camera looking straight down at the cell.
  void PointAt(int row, int column) {
    CameraEye = D3DXVECTOR3(3.0f * column + 1.5f, 40.0f, 3.0f * row + 1.5f - 0.001f);
    CameraTarget = D3DXVECTOR3(3.0f * column + 1.5f, 0.0f, 3.0f * row + 1.5f);
    app.cursorX = 400;
    app.cursorY = 300;
  }
  std::vector<std::int32_t> EventTypes() const {
    std::vector<std::int32_t> types;
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next) types.push_back(n->type);
    return types;
  }
  static bool Has(const std::vector<std::int32_t>& types, std::int32_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
  }
  float CornerY(int row, int column) const { return app.terrain.terrainVertices[row * (MapSize + 1) + column].y; }
};

// The demo's "disasters" menu on a played map: a strike with no building to strike
// starts nothing and the menu stays open; the quake and the raider pack start, each
// closing the menu, and the quake runs in the frames that follow.
TEST_F(ScriptedGameTest, TheDisastersButtonsLaunchOnAPlayedMapAndCloseTheirMenu) {
  FoundOnSandboxMap();
  Menu* menu = app.menus.Find("disasters");
  ASSERT_NE(menu, nullptr);
  const struct {
    const char* button;
    bool launched;
    const char* object;  // the disaster's object, by its model
  } cases[] = {{"d12", false, nullptr}, {"d9", true, "disaster_9"}, {"d7", true, "disaster_7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Disasters.ClearActive();
    menu->state = kMenuShown;
    Button* button = menu->FindButton(c.button);
    ASSERT_NE(button, nullptr);
    RunClickedAction(*menu, *button, app.menus);
    ASSERT_EQ(Disasters.Head() != nullptr, c.launched);
    EXPECT_EQ(menu->state, c.launched ? kMenuHidden : kMenuShown);
    if (!c.launched) continue;
    EXPECT_STREQ(Disasters.Type(Disasters.Head()->typeIndex)->code, c.button);
    EXPECT_EQ(TerrainObjects.CountByModelName(c.object), 1);
  }
  // The quake craters the ground as the frames pass.
  Disasters.ClearActive();
  RunClickedAction(*menu, *menu->FindButton("d9"), app.menus);
  const int vertices = (MapSize + 1) * (MapSize + 1);
  std::vector<float> before;
  for (int v = 0; v < vertices; ++v) before.push_back(app.terrain.terrainVertices[v].y);
  for (int i = 0; i < 20; ++i) Input();
  bool lowered = false;
  for (int v = 0; v < vertices; ++v) lowered = lowered || app.terrain.terrainVertices[v].y < before[v];
  EXPECT_TRUE(lowered);
}

TEST_F(ScriptedGameTest, PlaceTurnDemolishAndReshapeByKeysAndMouse) {
  // The sandbox map, by its command.
  FoundOnSandboxMap();
  ASSERT_EQ(InMainMenu, 0);
  app.screenWidth = 800;
  app.screenHeight = 600;
  app.cursorX = 400;
  app.cursorY = 300;

  // A flat cell with flat neighbours, where a generator may stand.
  const std::int32_t generator = TypeOf("b3");
  int row = -1, column = -1;
  for (int r = 5; r < MapSize - 5 && row < 0; ++r) {
    for (int c = 5; c < MapSize - 5 && row < 0; ++c) {
      PointAt(r, c);
      bool flat = true;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) flat = flat && app.CanPlaceBuilding(generator, r + dr, c + dc, 0) == 1;
      if (flat) row = r, column = c;
    }
  }
  ASSERT_GE(row, 0) << "no flat place on the sandbox map";

  // The generator chosen (as its build button does) and the cursor moved over the cell.
  ToolMode = 1;
  SelectedBuildingType = generator;
  PointAt(row, column);
  Input();
  EXPECT_EQ(CursorCell.row, static_cast<float>(row));
  EXPECT_EQ(CursorCell.column, static_cast<float>(column));
  EXPECT_EQ(MapCells[row][column].typeIndex, -1);

  // A click places it and, on the same cell, reports the click and the building.
  const float funds = ColonyState.funds;
  Input({}, true);
  EXPECT_EQ(MapCells[row][column].typeIndex, generator);
  EXPECT_EQ(MapCells[row][column].MAP_OBJEKT, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - BuildingTypes[generator]->costTimeLife.cost.current);
  std::vector<std::int32_t> events = EventTypes();
  EXPECT_TRUE(Has(events, kTriggerBuildAtLocation));
  EXPECT_TRUE(Has(events, kTriggerTileClicked));
  EXPECT_TRUE(Has(events, kTriggerBuildingClicked));
  EXPECT_EQ(SelectedBuildingType, generator);  // kept while placing

  // Enter turns the next one.
  Input({DIK_RETURN});
  EXPECT_EQ(PlacementRotation, 1);
  EXPECT_EQ(ToolMode, 1);

  // D takes the demolish tool; a click on the generator takes it down.
  Input({DIK_D});
  ASSERT_EQ(ToolMode, -1);
  const float beforeDemolition = ColonyState.funds;
  Input({}, true);
  EXPECT_EQ(MapCells[row][column].typeIndex, -1);
  events = EventTypes();
  EXPECT_TRUE(Has(events, kTriggerBuildingDemolished));
  EXPECT_NE(ColonyState.funds, beforeDemolition);

  // F5 takes the raise tool; the corner mode turns to the far corner (F8 of the editor);
  // the held button raises that corner by a level for 100.
  Input({DIK_F5});
  ASSERT_EQ(ToolMode, 2);
  DebugMode = 1;
  for (int press = 0; press < 3; ++press) Input({DIK_F8});
  DebugMode = 0;
  ASSERT_EQ(app.terrain.terrainCornerMode, 3);
  const float ground = CornerY(row + 1, column + 1);
  const float beforeRaise = ColonyState.funds;
  Input({}, false, true);
  EXPECT_FLOAT_EQ(CornerY(row + 1, column + 1), ground + 1.6f);
  EXPECT_FLOAT_EQ(CornerY(row, column), ground);
  EXPECT_EQ(MapCells[row][column].MAP_POLJE_NAKOSENO, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, beforeRaise - 100.0f);

  // F6 takes the lower tool: the same corner goes back down, for 100 more.
  Input({DIK_F6});
  ASSERT_EQ(ToolMode, -2);
  Input({}, false, true);
  EXPECT_FLOAT_EQ(CornerY(row + 1, column + 1), ground);
  EXPECT_FLOAT_EQ(ColonyState.funds, beforeRaise - 200.0f);
  EXPECT_FALSE(Has(EventTypes(), kTriggerBuildingDemolished));
}

// A colony played with the mouse alone on the demo folder's layout, through the frame
// update: from the build row a group and a type chosen and placed with a click on the map,
// the building switched off and on from its information window, the game's speed changed,
// its description opened and closed, and the game left to the main menu; the game's state
// after each click.
class MouseGameTest : public ScriptedGameTest {
 protected:
  // The cursor over the middle of a button of the layout, and one frame's click there.
  void ClickOn(const char* menuName, const char* buttonName) {
    const Menu* menu = app.menus.Find(menuName);
    ASSERT_NE(menu, nullptr) << menuName;
    const Button* button = menu->FindButton(buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    ASSERT_GE(button->state, kButtonNormal) << buttonName << " is hidden";
    app.cursorX = static_cast<int>((menu->x + button->x + button->w * 0.5f) * 800.0f);
    app.cursorY = static_cast<int>((menu->y + button->y + button->h * 0.5f) * 600.0f);
    Input({}, true);
  }
  std::int32_t StateOf(const char* menuName, const char* buttonName = nullptr) {
    const Menu* menu = app.menus.Find(menuName);
    if (menu == nullptr) return -9;
    if (buttonName == nullptr) return menu->state;
    const Button* button = menu->FindButton(buttonName);
    return button == nullptr ? -9 : button->state;
  }
  const ScriptNode* EventOf(std::int32_t type) const {
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next)
      if (n->type == type) return n;
    return nullptr;
  }
};

TEST_F(MouseGameTest, AColonyBuiltSwitchedAndLeftWithTheMouse) {
  FoundOnSandboxMap();
  app.screenWidth = UiScreenWidth = 800;
  app.screenHeight = UiScreenHeight = 600;
  Input();

  // The build row opens the groups; the utilities show their buildings.
  ClickOn("r", "build");
  EXPECT_EQ(StateOf("r", "mc2"), kButtonNormal);
  EXPECT_EQ(StateOf("r", "t3"), kButtonHidden);
  ClickOn("r", "mc2");
  const std::int32_t generator = TypeOf("b3");
  EXPECT_EQ(StateOf("r", "t3"), kButtonNormal);
  EXPECT_EQ(StateOf("r", "t1"), kButtonHidden);  // a home, of another group
  EXPECT_EQ(app.menus.Find("r")->FindButton("t3")->dataIndex, generator);
  // The tidal generator chosen, and the placing tool taken.
  ClickOn("r", "t3");
  EXPECT_EQ(SelectedBuildingType, generator);
  EXPECT_EQ(ToolMode, 0);
  ClickOn("r", "desc_build");
  EXPECT_EQ(ToolMode, 1);

  // A click on a flat cell of the map places it there.
  int row = -1, column = -1;
  for (int r = 5; r < MapSize - 5 && row < 0; ++r)
    for (int c = 5; c < MapSize - 5 && row < 0; ++c)
      if (app.CanPlaceBuilding(generator, r, c, 0) == 1) row = r, column = c;
  ASSERT_GE(row, 0) << "no place for the generator on the sandbox map";
  PointAt(row, column);
  Input();
  const float funds = ColonyState.funds;
  Input({}, true);
  ASSERT_EQ(MapCells[row][column].typeIndex, generator);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - BuildingTypes[generator]->costTimeLife.cost.current);

  // No tool: the windows close; a click on the generator opens its information window.
  ClickOn("tools", "neutral");
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(StateOf("r", "t3"), kButtonHidden);
  PointAt(row, column);
  Input({}, true);
  Input();
  ASSERT_EQ(StateOf("inf"), kMenuShown);
  // Off and on again, each told to the scripts (no trigger pass falls due to take the
  // events before they are looked at).
  const auto holdTriggerPass = [this] { TriggerPassTime = static_cast<float>(clock.Milliseconds() + 1600); };
  holdTriggerPass();
  ClickOn("inf", "inf_off");
  EXPECT_EQ(MapCells[row][column].MAP_WORKING_ENABLED, 0);
  const ScriptNode* off = EventOf(kTriggerPowerOnOffBuilding);
  ASSERT_NE(off, nullptr);
  EXPECT_STREQ(off->b, "0");
  EXPECT_EQ(StateOf("inf"), kMenuShown);
  holdTriggerPass();
  ClickOn("inf", "inf_on");
  EXPECT_EQ(MapCells[row][column].MAP_WORKING_ENABLED, 1);
  ASSERT_NE(EventOf(kTriggerPowerOnOffBuilding), nullptr);
  EXPECT_STREQ(EventOf(kTriggerPowerOnOffBuilding)->b, "1");

  // Faster days from the view bar.
  ClickOn("view", "gamespeed_3");
  EXPECT_FLOAT_EQ(ColonyState.gameSpeed, 500.0f);
  // The generator's description from its information window, and closed again.
  ClickOn("inf", "inf_details_1");
  EXPECT_EQ(SelectedBuildingType, generator);
  EXPECT_EQ(StateOf("desc"), kMenuShown);
  ClickOn("desc", "desc_x");
  EXPECT_EQ(StateOf("desc"), kMenuHidden);

  // Back to the main menu: the map is left in the same frame.
  ClickOn("tools", "back_main");
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_FALSE(MapExists());
  EXPECT_EQ(StateOf("_mainmenu"), kMenuShown);
  EXPECT_FLOAT_EQ(ColonyState.gameSpeed, 1500.0f);  // a new colony waits
}

}  // namespace

// The second mission's state file is the game's own: founding the outpost of its recipe
// and writing the state gives the committed text byte for byte. When it does not, what was
// made is left beside the test program to be reviewed and committed.
TEST_F(ColonyScenarioTest, TheOutpostStateIsWhatTheGameWritesFromItsRecipe) {
  const OutpostRecipe recipe = ReadOutpostRecipe(kOutpostRecipe);
  ASSERT_EQ(recipe.mission, "ID_mis2");
  ASSERT_FALSE(recipe.buildings.empty());
  const std::string made = FoundOutpost(recipe);
  ASSERT_FALSE(made.empty());
  // Each building covers its model's cells: a tidal generator two by two, a corridor one.
  const OutpostRecipe::Building& generator = recipe.buildings.front();
  ASSERT_EQ(generator.stem, kTidalGenerator);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(MapCells[generator.row + i][generator.column + k].typeIndex, TypeOf(kTidalGenerator)) << i << k;
  EXPECT_EQ(MapCells[generator.row + 1][generator.column + 2].typeIndex, -1);
  if (made != ContentFileText(kOutpostState)) {
    std::ofstream("ID_mis2.msf", std::ios::binary) << made;
    FAIL() << "content/data/missions/ID_mis2.msf differs from the state its recipe makes; the new text is "
           << (std::filesystem::current_path() / "ID_mis2.msf").string();
  }
}

// The second mission started from the main menu with its state file in the demo folder:
// the outpost stands as it was written, its buildings as old as they were then, counted
// from the mission's first day, with the player's own name and the mission's funds. The
// other missions have no state file and start on a new map.
TEST_F(ColonyScenarioTest, TheSecondMissionStartsFromItsOutpost) {
  NewPlayerAfterTheFirstMission("Diver");
  std::vector<std::string> states;
  for (const std::string& file : fs.FilesIn("/game/missions"))
    if (file.ends_with(".msf")) states.push_back(file);
  EXPECT_EQ(states, (std::vector<std::string>{"ID_mis2.msf"}));
  ASSERT_EQ(StartFromMenu("ID_mis2"), Command::StartMissionMap);
  ASSERT_TRUE(MapExists());
  EXPECT_EQ(InMainMenu, 0);
  EXPECT_EQ(MapSize, 51);
  EXPECT_STREQ(CurrentProfile->name, "Diver");
  // The mission's funds, and the first leader's 2000 for each of the four passes of
  // leadership level 3, applied once to the loaded colony.
  EXPECT_EQ(CurrentProfile->characterIndex, 0);
  EXPECT_FLOAT_EQ(ColonyState.funds, 200000.0f + 4 * 2000.0f);
  EXPECT_EQ(CalendarYear(ColonyState.day), 2033);
  EXPECT_EQ(CalendarMonth(ColonyState.day), 1);
  EXPECT_EQ(ColonyState.seconds, 0);

  // Every building of the recipe at its cell, complete, working on one network, and as
  // old as the days the recipe let pass.
  const OutpostRecipe recipe = ReadOutpostRecipe(kOutpostRecipe);
  const std::int32_t network = MapCells[recipe.buildings[0].row][recipe.buildings[0].column].MAP_ID_GRUPE;
  EXPECT_GE(network, 1);
  for (const OutpostRecipe::Building& b : recipe.buildings) {
    SCOPED_TRACE(b.stem + " " + std::to_string(b.row) + " " + std::to_string(b.column));
    const MapCell& cell = MapCells[b.row][b.column];
    EXPECT_EQ(cell.typeIndex, TypeOf(b.stem.c_str()));
    EXPECT_EQ(cell.MAP_FAZA_IZGRADNJE, kPhaseComplete);
    EXPECT_EQ(cell.MAP_WORKING, 1);
    EXPECT_EQ(cell.MAP_ID_GRUPE, network);
    EXPECT_NEAR(ColonyState.day - cell.MAP_VRIJEME_POSTAVLJANJA, recipe.days, 1.5);
  }
  EXPECT_EQ(BuildingTypes[TypeOf(kTidalGenerator)]->placedCount, 2);
  EXPECT_EQ(BuildingTypes[TypeOf(kHabitat)]->placedCount, 1);
  // A day on, the colony's balances are the outpost's.
  Frame();
  EXPECT_EQ(ColonyState.people, 40);
  EXPECT_GT(ColonyState.electricity, 0);
  EXPECT_EQ(CampaignMissions.GetResult(), kMissionRunning);
}

// The second mission won from its outpost by the advisor's route: two nodule miners on
// the richest ground beside the network, then a storage depot, then a second habitat
// dome; the outpost's plants carry them, the store fills and the mission is won well
// before its deadline, with its medal. The buildings have their models, whose footprints
// the outpost's state holds.
TEST_F(ColonyScenarioTest, TheSecondMissionIsWonFromItsOutpostByTheAdvisorsRoute) {
  NewPlayerAfterTheFirstMission("Diver");
  StoreBuiltModels();
  ASSERT_EQ(StartFromMenu("ID_mis2"), Command::StartMissionMap);
  ASSERT_EQ(CampaignMissions.GetResult(), kMissionRunning);
  // The player builds beside the outpost.
  const OutpostRecipe recipe = ReadOutpostRecipe(kOutpostRecipe);
  centre[0] = recipe.buildings[recipe.buildings.size() / 2].row;
  centre[1] = recipe.buildings[recipe.buildings.size() / 2].column;
  placed = static_cast<int>(recipe.buildings.size());

  auto play = [&](int days) {
    for (int day = 0; day < days && CampaignMissions.GetResult() == kMissionRunning; ++day) Frame();
  };
  // The welcome asks for two miners on the darkest ground.
  play(1);
  ASSERT_TRUE(Build(kNoduleMiner, 0));
  ASSERT_TRUE(Build(kNoduleMiner, 0));
  play(20);
  // The miners built: a depot to keep the nodules.
  ASSERT_EQ(std::count(Completed().begin(), Completed().end(), kNoduleMiner), 2);
  ASSERT_TRUE(Build(kDepot));
  play(15);
  // The depot open: a second dome for the miners' hands.
  ASSERT_NE(std::find(Completed().begin(), Completed().end(), kDepot), Completed().end());
  ASSERT_TRUE(Build(kHabitat));
  EXPECT_EQ(CampaignMissions.GetResult(), kMissionRunning);  // the outpost alone does not win
  play(400);

  ASSERT_EQ(CampaignMissions.GetResult(), kMissionWon)
      << "people " << ColonyState.people << " funds " << ColonyState.funds << " nodules " << Economy.resources[0].stock;
  EXPECT_LT(CalendarYear(ColonyState.day), 2035);
  EXPECT_GE(Economy.resources[0].stock, 300.0f);
  EXPECT_GE(ColonyState.people, 60);
  EXPECT_EQ(Economy.summary.medal, kGoldMedal);
  EXPECT_EQ(CampaignMissions.At(1)->completed, 1);
  // Maren spoke her lines: the welcome, the store and the homes.
  for (size_t k = 0; k < 3; ++k) EXPECT_GE(CampaignMissions.Current()->messages[k].timesFired, 1) << k;
}

// The third mission won by a scripted player as the played run (tools/play-routes/
// mission3.sh) wins it, at the same cells: the first two missions completed, then with the
// clock stopped the colony laid out in the three rows beside the map's first inner edge,
// with the built models loaded so that each building takes the cells it takes in the game:
// two generators and three habitat domes (the guards, the turrets' crews and the cells'
// wardens live in them too) in the first two rows, a desalinator, an electrolyser and a
// guard post in the third. The generators carry all of it. At the fastest speed the domes
// and the post work, and the post opens the holding cells; they are built, and last two
// defence turrets. The first turret brings the raiders, and the mission is won with its
// medal, with everything standing, before the raiders reach the colony and before the
// quake of its first year.
TEST_F(ColonyScenarioTest, AScriptedPlayerWinsTheThirdMissionThroughItsSiege) {
  NewPlayerAfterTheFirstMission("Warden");
  CampaignMissions.At(1)->completed = 1;
  const std::int32_t startingPoints = CurrentProfile->skillPoints;
  StoreBuiltModels();
  ASSERT_EQ(StartFromMenu("ID_mis3"), Command::NewRandomMap);
  ASSERT_TRUE(MapExists());
  // Frames of 200 ms, as the played game's software drawing gives them: at the fastest
  // speed two days to a frame.
  auto playShort = [&](int frames) {
    for (int i = 0; i < frames && CampaignMissions.GetResult() == kMissionRunning; ++i) {
      clock.Advance(200);
      ASSERT_EQ(app.UpdateFrame(), S_OK);
      ASSERT_EQ(app.RenderFrame(), S_OK);
    }
  };
  const Message* raid = nullptr;
  for (const Message& m : CampaignMissions.Current()->messages)
    if (m.name == "mis3_raid") raid = &m;
  ASSERT_NE(raid, nullptr);
  auto speed = [&](const char* button) {
    for (Menu* m = app.menus.head; m != nullptr; m = m->next)
      if (Button* b = m->FindButton(button)) RunClickedAction(*m, *b, app.menus);
  };
  struct Site {
    const char* stem;
    int row, column;  // the column from the block's first
  };
  // A building placed as the run's build step places it: its model loaded, the camera over
  // the cell.
  auto place = [&](const Site& s, int first) {
    const std::int32_t type = TypeOf(s.stem);
    if (type < 0 || !BuildingTypes[type]->available) return false;
    app.LoadBuildingTypeGraphics(type);
    return Placeable(type, s.row, first + s.column) && app.PlaceBuilding(type, s.row, first + s.column, 0) == 1;
  };
  const std::vector<Site> colony = {{kTidalGenerator, 2, 0}, {kDesalinator, 4, 0},    {kElectrolyser, 4, 1},
                                    {kHabitat, 2, 2},        {kTidalGenerator, 2, 4}, {kHabitat, 2, 6},
                                    {kHabitat, 2, 8},        {kGuardPost, 4, 2}};
  const Site cellsSite{kHoldingCells, 4, 5};
  const std::vector<Site> turrets = {{kTurret, 4, 3}, {kTurret, 4, 4}};
  // The run's site: the first ten columns, from the map's first inner one, where every
  // cell of the three rows is flat enough to build on.
  const auto flat = [&](int row, int column) {
    return GetMaxCornerHeight(app.terrain, row, column) - GetMinCornerHeight(app.terrain, row, column) <= 0.2f;
  };
  int site = -1;
  for (int c = 2; c + 10 <= MapSize - 2 && site < 0; ++c) {
    bool all = true;
    for (int r = 2; r < 5; ++r)
      for (int k = c; k < c + 10; ++k) all = all && flat(r, k);
    if (all) site = c;
  }
  ASSERT_GE(site, 2) << "no flat site";
  speed("gamespeed_0");
  for (const Site& s : colony) ASSERT_TRUE(place(s, site)) << s.stem << " at " << s.row << " " << site + s.column;
  // The footprints the route counts on: domes and generators two cells by two, the guard
  // post and the turret one, the holding cells two columns of one row.
  const auto footprint = [&](const char* stem) {
    app.LoadBuildingTypeGraphics(TypeOf(stem));
    const Footprint f = BuildingFootprint(*BuildingTypes[TypeOf(stem)], 0);
    return std::vector<std::int32_t>{f.rows, f.columns};
  };
  for (const char* stem : {kHabitat, kTidalGenerator}) EXPECT_EQ(footprint(stem), (std::vector<std::int32_t>{2, 2}));
  for (const char* stem : {kGuardPost, kTurret}) EXPECT_EQ(footprint(stem), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(footprint(kHoldingCells), (std::vector<std::int32_t>{1, 2}));
  // Whether every building of `sites` works in the colony's one network.
  const auto working = [&](const std::vector<Site>& sites) {
    for (const Site& s : sites) {
      const MapCell& cell = MapCells[s.row][site + s.column];
      EXPECT_EQ(cell.MAP_WORKING, 1) << s.stem << " at " << s.row << " " << site + s.column;
      EXPECT_EQ(cell.MAP_ID_GRUPE, MapCells[2][site].MAP_ID_GRUPE)
          << s.stem << " at " << s.row << " " << site + s.column;
    }
  };

  // Five seconds of the fastest speed, then the clock stopped, as the run does. The colony
  // is one network whose plants carry it: no building waits for a supply, and the guard
  // post works and opens the holding cells.
  speed("gamespeed_4");
  ASSERT_FLOAT_EQ(ColonyState.gameSpeed, 100.0f);
  playShort(25);
  speed("gamespeed_0");
  playShort(1);
  for (int k = 0; k < kUtilityCount; ++k) EXPECT_GE(ColonyState.deficits[k], 0) << "utility " << k;
  working(colony);
  EXPECT_EQ(BuildingTypes[TypeOf(kGuardPost)]->activeCount, 1);
  ASSERT_TRUE(BuildingTypes[TypeOf(kHoldingCells)]->available) << "the guard post did not open the holding cells";
  // The cells, built in four seconds of the fastest speed.
  ASSERT_TRUE(place(cellsSite, site));
  speed("gamespeed_4");
  playShort(20);
  speed("gamespeed_0");
  playShort(1);
  working({cellsSite});
  EXPECT_GE(Economy.maxPrisoners, 20);
  ASSERT_EQ(CampaignMissions.GetResult(), kMissionRunning);  // no turrets yet

  // The turrets, and the fastest speed: the first to stand calls the raiders in from far
  // outside the map, and with both standing the mission is won.
  for (const Site& s : turrets) ASSERT_TRUE(place(s, site)) << s.stem << " at " << s.column;
  EXPECT_EQ(raid->timesFired, 0);
  speed("gamespeed_4");
  playShort(20);
  ASSERT_EQ(CampaignMissions.GetResult(), kMissionWon) << "people " << ColonyState.people;
  EXPECT_GE(raid->timesFired, 1);
  working(turrets);
  EXPECT_LT(ColonyState.daysFromStart, 360.0f);
  EXPECT_GE(ColonyState.people, 80);
  EXPECT_GE(Economy.maxPrisoners, 20);
  EXPECT_EQ(Economy.summary.medal, kGoldMedal);
  EXPECT_GE(Economy.summary.skillPoints, 30.0f);  // the mission's factor: a win within its target time
  EXPECT_EQ(CurrentProfile->skillPoints, startingPoints + static_cast<std::int32_t>(Economy.summary.skillPoints));
  EXPECT_EQ(CampaignMissions.At(2)->completed, 1);
}
