// A colony founded on a new sandbox map of the demo folder, by the operations the
// building tools call: a generator, a water plant, an oxygen plant and a habitat joined by
// corridors, and a relay buoy that reaches another. Days pass frame by frame; after their construction the buildings switch on
// in the order their supplies allow, and the colony's balances, personnel and network
// show the working habitat.
#include <gtest/gtest.h>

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

}  // namespace
