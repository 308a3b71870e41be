// A colony founded on a new sandbox map of the demo folder, by the operations the
// building tools call: a generator, a water plant, an oxygen plant and a habitat joined by
// corridors, and a relay buoy that reaches another. Days pass frame by frame; after their
// construction the buildings switch on in the order their supplies allow, and the colony's
// balances, personnel and network show the working habitat. And a player's game there by
// scripted keys and mouse alone: placing, turning, demolishing, raising and lowering.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "gamedata/building_types.h"
#include "platform/clock/manual_clock.h"
#include "platform/input/dik_codes.h"
#include "tests/app/game_app_on_device.h"
#include "tests/gamedata/map_fixture.h"

namespace {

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
    // The demo folder's data files, stored in the game folder in memory.
    const std::filesystem::path data(BRINEMOOR_CONTENT_DATA);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || (entry.path().extension() != ".inf" && entry.path().extension() != ".txt"))
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string relative = std::filesystem::relative(entry.path(), data).generic_string();
      const size_t slash = relative.rfind('/');
      if (slash != std::string::npos) fs.AddFolder("/game/" + relative.substr(0, slash));
      AddStored("/game/" + relative, text.str());
    }
  }
  void TearDown() override {
    GameEvents.Clear();
    ReleaseMapAndDevice(app);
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
  // One played frame: a game day and a little more, the update and the drawing.
  void Frame() {
    clock.Advance(1600);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    ASSERT_EQ(app.RenderFrame(), S_OK);
  }
  std::vector<std::string> Completed() {
    std::vector<std::string> stems;
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next)
      if (n->type == kTriggerAfterConstruction) stems.push_back(n->a);
    return stems;
  }

  GameApp app;
  ManualClock clock{0};
};

TEST_F(ColonyScenarioTest, AHabitatSuppliedByItsPlantsWorksAfterItsConstruction) {
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  ASSERT_EQ(BuildingTypeCount, 28);
  MapSize = 61;
  InMainMenu = 0;
  GameCommand = Command::NewRandomMap;
  clock.Set(60000);
  ASSERT_EQ(app.UpdateFrame(), S_OK);
  ASSERT_TRUE(MapExists());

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

// A player's game on the demo folder, by scripted keys and mouse through the frame update
// alone: a new sandbox map, a generator chosen, the cursor over a flat cell, placed,
// the next piece turned, the generator demolished, and a corner of the ground raised and
// lowered again; the map, the funds and the events after each step.
class ScriptedGameTest : public ColonyScenarioTest {
 protected:
  // One frame with the input a test gives; the mouse's click lasts this frame only.
  void Play(std::initializer_list<BYTE> keys = {}, bool click = false, bool held = false) {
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
  float CornerY(int row, int column) const {
    return app.terrain.terrainVertices[row * (MapSize + 1) + column].y;
  }
};

TEST_F(ScriptedGameTest, PlaceTurnDemolishAndReshapeByKeysAndMouse) {
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  app.screenWidth = 800;
  app.screenHeight = 600;
  app.cursorX = 400;
  app.cursorY = 300;
  // The sandbox map, by its command.
  InMainMenu = 0;
  MapSize = 61;
  GameCommand = Command::NewRandomMap;
  clock.Set(60000);
  ASSERT_EQ(app.UpdateFrame(), S_OK);
  ASSERT_TRUE(MapExists());
  ASSERT_EQ(InMainMenu, 0);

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
  Play();
  EXPECT_EQ(CursorCell.row, static_cast<float>(row));
  EXPECT_EQ(CursorCell.column, static_cast<float>(column));
  EXPECT_EQ(MapCells[row][column].typeIndex, -1);

  // A click places it and, on the same cell, reports the click and the building.
  const float funds = ColonyState.funds;
  Play({}, true);
  EXPECT_EQ(MapCells[row][column].typeIndex, generator);
  EXPECT_EQ(MapCells[row][column].MAP_OBJEKT, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - BuildingTypes[generator]->costTimeLife.cost.current);
  std::vector<std::int32_t> events = EventTypes();
  EXPECT_TRUE(Has(events, kTriggerBuildAtLocation));
  EXPECT_TRUE(Has(events, kTriggerTileClicked));
  EXPECT_TRUE(Has(events, kTriggerBuildingClicked));
  EXPECT_EQ(SelectedBuildingType, generator);  // kept while placing

  // Enter turns the next one.
  Play({DIK_RETURN});
  EXPECT_EQ(PlacementRotation, 1);
  EXPECT_EQ(ToolMode, 1);

  // D takes the demolish tool; a click on the generator takes it down.
  Play({DIK_D});
  ASSERT_EQ(ToolMode, -1);
  const float beforeDemolition = ColonyState.funds;
  Play({}, true);
  EXPECT_EQ(MapCells[row][column].typeIndex, -1);
  events = EventTypes();
  EXPECT_TRUE(Has(events, kTriggerBuildingDemolished));
  EXPECT_NE(ColonyState.funds, beforeDemolition);

  // F5 takes the raise tool; the corner mode turns to the far corner (F8 of the editor);
  // the held button raises that corner by a level for 100.
  Play({DIK_F5});
  ASSERT_EQ(ToolMode, 2);
  DebugMode = 1;
  for (int press = 0; press < 3; ++press) Play({DIK_F8});
  DebugMode = 0;
  ASSERT_EQ(app.terrain.terrainCornerMode, 3);
  const float ground = CornerY(row + 1, column + 1);
  const float beforeRaise = ColonyState.funds;
  Play({}, false, true);
  EXPECT_FLOAT_EQ(CornerY(row + 1, column + 1), ground + 1.6f);
  EXPECT_FLOAT_EQ(CornerY(row, column), ground);
  EXPECT_EQ(MapCells[row][column].MAP_POLJE_NAKOSENO, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, beforeRaise - 100.0f);

  // F6 takes the lower tool: the same corner goes back down, for 100 more.
  Play({DIK_F6});
  ASSERT_EQ(ToolMode, -2);
  Play({}, false, true);
  EXPECT_FLOAT_EQ(CornerY(row + 1, column + 1), ground);
  EXPECT_FLOAT_EQ(ColonyState.funds, beforeRaise - 200.0f);
  EXPECT_FALSE(Has(EventTypes(), kTriggerBuildingDemolished));
}

}  // namespace
