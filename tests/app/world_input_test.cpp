// The world input with scripted keys and mouse on a flat map of the recording device: the
// connection pieces chosen while placing, edge scrolling, the zooms and their ramps,
// coasting, the top view's click, treasure hunting, the player's weapon, the tools that
// respect the interface's claim on the mouse, key precedence in debug mode, and the hidden
// key sequences.
#include "app/world_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/pending_step.h"
#include "app/game_app.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/missions.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "platform/clock/manual_clock.h"
#include "platform/input/dik_codes.h"
#include "platform/random/scripted_random.h"
#include "tests/app/game_app_on_device.h"
#include "tests/gamedata/map_fixture.h"
#include "tests/support/placed_buildings.h"
#include "tests/support/played_sounds.h"
#include "world/terrain_objects.h"

namespace {

// A habitat with info texts and a weapon, the two connection pieces, and a plot.
enum : std::int32_t { kHab = 0, kCorridor = 1, kJunction = 2, kPlot = 3 };
constexpr const char* kRoster =
    "[OBJECT_START] [ID] 1 [MODEL_NAME] hab [COST] 1000 [BUILD_TIME] 10 [SERVICE_LIFE] 20 [PLAYER_BUILDABLE] 1 "
    "[WEAPON] Harpoon "
    "[OBJECT_START] [ID] 7 [MODEL_NAME] corridor [COST] 300 [PLAYER_BUILDABLE] 1 [ABILITY_TO_BUILD_OVER] 1 "
    "[FUNCTION_CODE] Connection_2 "
    "[OBJECT_START] [ID] 24 [MODEL_NAME] junction [COST] 500 [PLAYER_BUILDABLE] 1 [ABILITY_TO_BUILD_OVER] 1 "
    "[FUNCTION_CODE] Connection_4 "
    "[OBJECT_START] [ID] 9 [MODEL_NAME] plot [COST] 100 [PLAYER_BUILDABLE] 1 [END]";

class WorldInputTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    UseDevice(app, device);
    platform::SetRandomSource(&random);
    SetPendingStepListener([this](const char* name) { steps.emplace_back(name); });
    MapSize = 21;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    Flatten(3);
    ReadDemoGoods(Economy);
    ReadWeaponTypes("[WEAPON] None 0 0 0 [WEAPON] Harpoon 2 10 50 [END]");
    ASSERT_EQ(ReadBuildingTypes(kRoster, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    ASSERT_EQ(BuildingTypeCount, 4);
    FreeLoanTable();  // the one the game object made
    ColonyState = ColonyFiguresState{};
    ColonyState.funds = 100000.0f;
    GameEvents.Clear();
    InMainMenu = 0;
    DebugMode = 0;
    ToolMode = 0;
    SelectedBuildingType = -1;
    PlacementRotation = 0;
    TopViewActive = 0;
    InsideBuildingMode = 0;
    GameCommand = 0;
    FoundTreasureType = -1;
    EditorTreasureType = 0;
    DockEditSlot = 0;
    PlayerShotTime = 0.0f;
    RaiseEditTime = LowerEditTime = 0.0f;
    std::fill(std::begin(KeySequenceState), std::end(KeySequenceState), 0);
    EffectsViewDistance = 100.0f;
    GameClock = PreviousGameClock = 10000.0f;
    app.screenWidth = 800;
    app.screenHeight = 600;
    app.cursorX = 400;
    app.cursorY = 300;
    // Over the middle of the map, looking down at it.
    CameraEye = D3DXVECTOR3(31.5f, 20.0f, 20.0f);
    CameraTarget = D3DXVECTOR3(31.5f, 10.0f, 30.0f);
    CameraHeading = 0.0f;
    CursorCell = {5.0f, 5.0f};
    // The scenery a dig clears, and the chests a find leaves.
    TerrainObjects.TakeTypes(
        "[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECT_BEGIN] [MODEL_NAME] treasure1 "
        "[OBJECT_BEGIN] [MODEL_NAME] treasure [END]");
    steps.clear();
  }
  void TearDown() override {
    TerrainObjects.FinalCleanup();
    SetPendingStepListener({});
    GameEvents.Clear();
    ReleaseMapAndDevice(app);
    FreeBuildingTypes();
    FreeDataTables(Economy);
    Economy = ColonyEconomy{};
    FreeLoanTable();
    InMainMenu = 1;
    DebugMode = 0;
    ToolMode = 0;
    SelectedBuildingType = 0;
    PlacementRotation = 0;
    TopViewActive = 0;
    InsideBuildingMode = 0;
    MapFixture::TearDown();
  }

 public:
  void Flatten(int level) {
    for (int i = 0; i < app.terrain.vertexCount; ++i) app.terrain.terrainVertices[i].y = 1.6f * level;
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) app.ClearMapCell(r, c);
    app.ComputeTerrainNormals();
  }
  // A key down for this update, its last use long ago.
  void Press(BYTE code) {
    app.keyState[code] = 0x80;
    app.keyPressTime[code] = GameClock - 10000.0f;
  }
  void ReleaseKeys() { std::memset(app.keyState, 0, sizeof app.keyState); }
  int Count(const char* step) const { return static_cast<int>(std::count(steps.begin(), steps.end(), step)); }
  // A point of the map that the camera looks at straight down, so that the pick is that cell.
  void LookDownAt(int row, int column) {
    CameraEye = D3DXVECTOR3(3.0f * column + 1.5f, 30.0f, 3.0f * row + 1.5f - 0.001f);
    CameraTarget = D3DXVECTOR3(3.0f * column + 1.5f, 0.0f, 3.0f * row + 1.5f);
    app.cursorX = 400;
    app.cursorY = 300;
  }

  GameApp app;
  platform::ScriptedRandom random{{50}};
  std::vector<std::string> steps;
  PlayedSounds sounds{
      fs,
      {"rotate.wav", "found.wav", "hunting.wav", "construction.wav", "hab.wav", "terrain_up.wav", "terrain_down.wav"}};
};

// ---- Placing connection pieces ----

TEST_F(WorldInputTest, ConnectionPiecesTurnAndCrossByTheirNeighbours) {
  struct Case {
    const char* what;
    std::int32_t selected;
    std::vector<std::pair<int, int>> occupied;  // relative to the cursor cell
    std::int32_t rotationBefore;
    std::int32_t type, rotation;
  };
  const Case cases[] = {
      {"a straight piece alone keeps its turn", kCorridor, {}, 3, kCorridor, 3},
      {"neighbours in its row", kCorridor, {{0, -1}}, 0, kCorridor, 1},
      {"neighbours in its column", kCorridor, {{1, 0}}, 1, kCorridor, 0},
      {"both ways: the crossing", kCorridor, {{0, 1}, {-1, 0}}, 0, kJunction, 0},
      {"a crossing with neighbours in its row only", kJunction, {{0, 1}, {0, -1}}, 0, kCorridor, 1},
      {"a crossing with neighbours in its column only", kJunction, {{-1, 0}}, 1, kCorridor, 0},
      {"a crossing with both stays", kJunction, {{-1, 0}, {0, 1}}, 2, kJunction, 2},
      {"a crossing alone stays", kJunction, {}, 2, kJunction, 2},
      {"not a connection piece", kHab, {{0, 1}}, 2, kHab, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flatten(3);
    for (auto [dr, dc] : c.occupied) MapCells[8 + dr][8 + dc].typeIndex = kPlot;
    ToolMode = 1;
    SelectedBuildingType = c.selected;
    PlacementRotation = c.rotationBefore;
    CursorCell = {8.0f, 8.0f};
    ChooseConnectionPiece();
    EXPECT_EQ(SelectedBuildingType, c.type);
    EXPECT_EQ(PlacementRotation, c.rotation);
  }
  // Without a crossing type the straight piece stays straight; the map's edge counts as
  // no neighbour.
  std::strcpy(BuildingTypes[kJunction]->functionCode, "NONE");
  Flatten(3);
  MapCells[0][1].typeIndex = kPlot;
  MapCells[1][0].typeIndex = kPlot;
  SelectedBuildingType = kCorridor;
  CursorCell = {0.0f, 0.0f};
  ChooseConnectionPiece();
  EXPECT_EQ(SelectedBuildingType, kCorridor);
  EXPECT_EQ(PlacementRotation, 0);
}

// ---- The camera ----

TEST_F(WorldInputTest, TheScreenEdgesAndTheArrowsScroll) {
  struct Case {
    const char* what;
    int x, y;
    BYTE key;
    bool left, right, forward, back;
  };
  const Case cases[] = {
      {"the middle", 400, 300, 0, false, false, false, false},
      {"the top left corner", 0, 0, 0, true, false, true, false},
      {"the left edge", 1, 300, 0, true, false, false, false},
      {"the left tenth in the middle", 40, 300, 0, false, false, false, false},
      {"the left tenth of the top edge", 40, 1, 0, true, false, true, false},
      {"the right edge", 799, 300, 0, false, true, false, false},
      {"the right tenth of the bottom edge", 760, 599, 0, false, true, false, true},
      {"the top tenth of the right edge", 799, 50, 0, false, true, true, false},
      {"the bottom edge", 400, 599, 0, false, false, false, true},
      {"the up arrow", 400, 300, DIK_UP, false, false, true, false},
      {"the left arrow", 400, 300, DIK_LEFT, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.camera = CameraMotion{};
    ReleaseKeys();
    if (c.key != 0) Press(c.key);
    app.cursorX = c.x;
    app.cursorY = c.y;
    RunCameraKeys(app);
    EXPECT_EQ(app.camera.cameraHold[kSlotMoveLeft] == 1.0f, c.left);
    EXPECT_EQ(app.camera.cameraHold[kSlotMoveRight] == 1.0f, c.right);
    EXPECT_EQ(app.camera.cameraHold[kSlotMoveForward] == 1.0f, c.forward);
    EXPECT_EQ(app.camera.cameraHold[kSlotMoveBack] == 1.0f, c.back);
    // An asked motion ramps its speed by one step.
    if (c.left) {
      EXPECT_FLOAT_EQ(app.camera.cameraSpeed[kSlotMoveLeft], 0.02f);
    }
  }
  // The camera's keys are not consumed: they act in every update while down.
  EXPECT_EQ(app.keyState[DIK_LEFT], 0x80);
  // Free look with the right button (or from inside a building) turns the camera by the
  // mouse's movement and spends it.
  for (int inside : {0, 1}) {
    SCOPED_TRACE(inside);
    ReleaseKeys();
    app.cursorX = 400;
    app.cursorY = 300;
    InsideBuildingMode = inside;
    app.rightDown = inside ? 0 : 1;
    app.mouseDx = 30;
    app.mouseDy = -12;
    app.mouseDirX = -1;
    app.mouseDirY = 1;
    const D3DXVECTOR3 target = CameraTarget;
    RunCameraKeys(app);
    EXPECT_NE(CameraTarget, target);
    EXPECT_EQ(app.mouseDx | app.mouseDy | app.mouseDirX | app.mouseDirY, 0);
  }
  InsideBuildingMode = 0;
  app.rightDown = 0;
}

TEST_F(WorldInputTest, ZoomAmountsAndRampsByWheelKeyAndCommand) {
  struct Case {
    const char* what;
    int wheelDir, wheelAbs;
    BYTE key;
    std::int32_t command;
    int slot;
    float speed;
    int amount;
  };
  const Case cases[] = {
      {"one wheel notch forward", 1, 120, 0, 0, kSlotZoomIn, 0.08f, 240},
      {"one wheel notch back", -1, 120, 0, 0, kSlotZoomOut, 0.08f, 240},
      {"Home", 0, 0, DIK_HOME, 0, kSlotZoomIn, 0.04f, 90},
      {"End", 0, 0, DIK_END, 0, kSlotZoomOut, 0.04f, 90},
      {"the zoom-in command", 0, 0, 0, Command::ZoomIn, kSlotZoomIn, 0.04f, 90},
      {"the zoom-out command", 0, 0, 0, Command::ZoomOut, kSlotZoomOut, 0.04f, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.camera = CameraMotion{};
    ReleaseKeys();
    if (c.key != 0) Press(c.key);
    GameCommand = c.command;
    app.wheelDir = c.wheelDir;
    app.wheelAbs = c.wheelAbs;
    RunCameraKeys(app);
    EXPECT_FLOAT_EQ(app.camera.cameraSpeed[c.slot], c.speed);
    EXPECT_FLOAT_EQ(app.camera.cameraHold[c.slot], 1.0f);
    EXPECT_EQ(app.wheelAbs, c.amount);
    EXPECT_EQ(app.wheelDir, 0);
    const int other = c.slot == kSlotZoomIn ? kSlotZoomOut : kSlotZoomIn;
    EXPECT_FLOAT_EQ(app.camera.cameraHold[other], 0.0f);
  }
  GameCommand = 0;
  // A speed that has reached 1 ramps no further.
  app.camera = CameraMotion{};
  app.camera.cameraSpeed[kSlotZoomIn] = 1.0f;
  app.wheelDir = 1;
  RunCameraKeys(app);
  EXPECT_FLOAT_EQ(app.camera.cameraSpeed[kSlotZoomIn], 1.0f);
  // The commands and keys of the other motions, and the top view's command.
  struct Motion {
    BYTE key;
    std::int32_t command;
    int slot;
  };
  for (const Motion& m :
       {Motion{DIK_INSERT, Command::MoveUp, kSlotRaise}, Motion{DIK_DELETE, Command::MoveDown, kSlotLower},
        Motion{DIK_N, Command::OrbitRight, kSlotOrbitRight}, Motion{DIK_M, Command::OrbitLeft, kSlotOrbitLeft}}) {
    for (bool byKey : {true, false}) {
      SCOPED_TRACE(testing::Message() << "slot " << m.slot << (byKey ? " by key" : " by command"));
      app.camera = CameraMotion{};
      ReleaseKeys();
      GameCommand = byKey ? 0 : m.command;
      if (byKey) Press(m.key);
      RunCameraKeys(app);
      EXPECT_FLOAT_EQ(app.camera.cameraHold[m.slot], 1.0f);
    }
  }
  ReleaseKeys();
  GameCommand = Command::TopView;
  RunCameraKeys(app);
  EXPECT_EQ(TopViewActive, 1);
  GameCommand = 0;
}

TEST_F(WorldInputTest, ReleasedMotionsCoastUntilTheirHoldIsSpent) {
  // The Up arrow held for ten updates ramps the forward speed to 0.2; released, the motion
  // goes on with a speed falling by a step an update, and comes to rest.
  ManualClock clock{10000};
  SetClockSource(&clock);
  GameClock = PreviousGameClock = 10000.0f;
  ColonyClock = ColonyClockState{};
  ColonyState.gameSpeed = ColonyClock.speedSeen = 1500.0f;
  ColonyClock.lastTick = 10000.0f;
  ColonyClock.secondStampSet = ColonyClock.resourceStampSet = ColonyClock.textureStampSet = true;
  ColonyClock.secondStamp = ColonyClock.resourceStamp = ColonyClock.textureStamp = 10000.0f;
  ColonyClock.lastMonthDay = ColonyState.day = 1000.0f;
  app.camera = CameraMotion{};
  DWORD now = 10000;
  Press(DIK_UP);
  for (int update = 0; update < 10; ++update) {
    clock.Set(now += 20);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
  }
  ASSERT_NEAR(app.camera.cameraSpeed[kSlotMoveForward], 0.2f, 1e-5f);
  ReleaseKeys();
  std::vector<float> moves;
  float z = CameraEye.z;
  for (int update = 0; update < 60; ++update) {
    clock.Set(now += 20);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    moves.push_back(CameraEye.z - z);
    z = CameraEye.z;
  }
  // Moving on after the release, each step shorter than the one before, then at rest.
  EXPECT_GT(moves[0], 0.0f);
  for (int i = 1; i < 8; ++i) EXPECT_LT(moves[i], moves[i - 1]) << i;
  for (int i = 12; i < 60; ++i) EXPECT_FLOAT_EQ(moves[i], 0.0f) << i;
  EXPECT_LE(app.camera.cameraSpeed[kSlotMoveForward], 1e-5f);
  SetClockSource(nullptr);
}

TEST_F(WorldInputTest, TheTopViewLooksDownOnTheMapAndAClickGoesThere) {
  FreeMap(app.terrain, device);
  MapSize = 61;
  app.CreateRandomMap();
  ASSERT_TRUE(MapExists());
  Flatten(2);
  TopViewActive = 1;
  ToolMode = -1;
  CameraHeading = 1.0f;
  RunTopView(app);
  EXPECT_EQ(ToolMode, 0);
  EXPECT_FLOAT_EQ(CameraHeading, 0.0f);
  EXPECT_EQ(CameraTarget, D3DXVECTOR3(91.5f, 7.0f, 91.5f));
  EXPECT_EQ(CameraEye, D3DXVECTOR3(91.5f, 3.9f * 61, 90.5f));
  EXPECT_FLOAT_EQ(app.projectionMatrix._33, 10000.0f / (10000.0f - 10.0f));
  EXPECT_EQ(TopViewActive, 1);

  // A click in the middle of the screen: the point of the map there, the eye above the
  // ground of its cell.
  struct Case {
    int x, y;
    D3DXVECTOR3 target;
    float eyeY;
  };
  const Case cases[] = {
      {400, 300, {91.5f, 2 * 1.6f + 10 - 0.5f, 91.5f}, 2 * 1.6f + 10},
      {0, 300, {0.0f, 8.0f, 91.5f}, 8.5f},    // column 0: the height is not applied
      {400, 600, {91.5f, 8.0f, 0.0f}, 8.5f},  // row 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    TopViewActive = 1;
    app.leftClick = 1;
    app.cursorX = c.x;
    app.cursorY = c.y;
    RunTopView(app);
    EXPECT_EQ(TopViewActive, 0);
    EXPECT_NEAR(CameraTarget.x, c.target.x, 1e-4f);
    EXPECT_NEAR(CameraTarget.y, c.target.y, 1e-4f);
    EXPECT_NEAR(CameraTarget.z, c.target.z, 1e-4f);
    EXPECT_NEAR(CameraEye.z, c.target.z - 0.866f, 1e-4f);
    EXPECT_NEAR(CameraEye.y, c.eyeY, 1e-4f);
    EXPECT_NEAR(app.camera.cameraDistance, 0.866f, 1e-4f);
  }
  // The projection of the world is back.
  EXPECT_LT(app.projectionMatrix._43, -0.9f);
  app.leftClick = 0;
}

// ---- The tools ----

TEST_F(WorldInputTest, TreasureHuntingDigsAndTakesWhatIsThere) {
  struct Case {
    const char* what;
    const char* key;
    std::int32_t visible;
    float funds;
    bool interfaceHasMouse;
    float cost;
    std::vector<std::string> sounds;
    std::int32_t found;
    bool dug;
  };
  const Case cases[] = {
      {"a visible treasure: taken, no dig", "bell", 1, 1000, false, 0, {"found.wav"}, 1, false},
      {"a buried treasure: dug and taken", "amphora", 0, 1000, false, 250, {"found.wav", "hunting.wav"}, 0, true},
      {"nothing buried: dug for nothing", "-1", 0, 1000, false, 250, {"hunting.wav"}, -1, true},
      {"nothing visible: nothing", "-1", 1, 1000, false, 0, {}, -1, false},
      {"a key of no treasure type: taken, no stock", "coin", 1, 1000, false, 0, {"found.wav"}, -1, false},
      {"funds below the dig's cost", "amphora", 0, 249, false, 0, {}, -1, false},
      {"the interface has the mouse", "amphora", 0, 1000, true, 0, {}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flatten(3);
    for (std::int32_t i = 0; i < Economy.treasureCount; ++i) Economy.treasures[i].stock = 0.0f;
    MapCell& cell = MapCells[6][7];
    std::strcpy(cell.MAP_TREASURE, c.key);
    cell.MAP_TREASURE_VISIBLE = c.visible;
    ColonyState.funds = c.funds;
    ToolMode = -3;
    LookDownAt(6, 7);
    app.leftClick = 1;
    sounds.Take();
    steps.clear();
    FoundTreasureType = 5;
    TerrainObjects.RemoveAll();
    const std::int32_t kelp = TerrainObjects.SpawnByModelName(6, 7, "kelp", 0, 0)->id;
    RunWorldTools(app, c.interfaceHasMouse);
    EXPECT_FLOAT_EQ(ColonyState.funds, c.funds - c.cost);
    EXPECT_EQ(sounds.Take(), c.sounds);
    EXPECT_EQ(cell.MAP_TIP_POLJA, c.dug ? 1 : 3);
    const bool taken = c.found >= 0 || std::strcmp(c.key, "coin") == 0;
    if (c.found >= 0) {
      EXPECT_FLOAT_EQ(Economy.treasures[c.found].stock, 1.0f);
    }
    if (taken) {
      EXPECT_STREQ(cell.MAP_TREASURE, "-1");
      EXPECT_EQ(cell.MAP_TREASURE_VISIBLE, 0);
    }
    EXPECT_EQ(TerrainObjects.CountByModelName("treasure1"), taken ? 1 : 0);  // the opened chest
    // The scenery over a treasure taken goes, and that of a dug cell, whose ground sinks.
    EXPECT_EQ(TerrainObjects.FindById(kelp) == nullptr, taken || c.dug);
    // A click that was not taken by the interface starts a new find.
    const bool clicked = c.funds >= 250 && !c.interfaceHasMouse;
    EXPECT_EQ(FoundTreasureType, clicked ? c.found : 5);
  }
  app.leftClick = 0;
}

TEST_F(WorldInputTest, ToolsNeverActWhereTheInterfaceHasTheMouse) {
  // The cursor cell is stale under a click the menus took: nothing is demolished, raised
  // or lowered there, nor placed.
  sample::PlaceBuilding({kHab, 6, 7})->MAP_VIDLJIV = 1;  // drawn, so that it may be demolished
  CursorCell = {6.0f, 7.0f};
  app.leftClick = 1;
  app.leftDown = 1;
  for (std::int32_t tool : {-1, 2, -2, 1}) {
    SCOPED_TRACE(tool);
    ToolMode = tool;
    SelectedBuildingType = kPlot;
    RaiseEditTime = LowerEditTime = 0.0f;
    GameClock += 1000.0f;
    CursorCell = {5.0f, 8.0f};
    RunWorldTools(app, true);
    EXPECT_EQ(MapCells[6][7].typeIndex, kHab);
    EXPECT_EQ(MapCells[5][8].typeIndex, -1);
    EXPECT_FLOAT_EQ(app.GetMaxCornerHeight(5, 8), 3 * 1.6f);
    EXPECT_FLOAT_EQ(ColonyState.funds, 100000.0f);
    EXPECT_EQ(CursorCell.row, 5.0f);  // not picked again
  }
  // Taken by the game, the same click demolishes, and a held button raises once in 250 ms.
  ToolMode = -1;
  LookDownAt(6, 7);
  RunWorldTools(app, false);
  EXPECT_EQ(MapCells[6][7].typeIndex, -1);
  ToolMode = 2;
  LookDownAt(5, 8);
  RaiseEditTime = 0.0f;
  RunWorldTools(app, false);
  RunWorldTools(app, false);
  GameClock += 200.0f;
  RunWorldTools(app, false);
  EXPECT_FLOAT_EQ(app.GetMinCornerHeight(5, 8), 4 * 1.6f);
  GameClock += 100.0f;
  RunWorldTools(app, false);
  EXPECT_FLOAT_EQ(app.GetMinCornerHeight(5, 8), 5 * 1.6f);
  // A cursor cell off the map (picked on a larger map) is never read.
  CursorCell = {40.0f, 3.0f};
  CameraEye = D3DXVECTOR3(31.5f, 10.0f, 31.5f);
  CameraTarget = D3DXVECTOR3(31.5f, 20.0f, 35.0f);  // looking up: no pick
  for (std::int32_t tool : {-1, 2, -2, 1, -3}) {
    ToolMode = tool;
    GameClock += 1000.0f;
    RunWorldTools(app, false);
    RunMapClick(app, false);
  }
  EXPECT_EQ(CursorCell.row, 40.0f);
  app.leftClick = app.leftDown = 0;
}

TEST_F(WorldInputTest, TheToolKeysAndTheirPrecedenceInDebugMode) {
  struct Case {
    const char* what;
    std::int32_t debug;
    BYTE key;
    std::int32_t toolBefore, toolAfter;
  };
  const Case cases[] = {
      {"F5 raises", 0, DIK_F5, 0, 2},
      {"F6 lowers", 0, DIK_F6, 1, -2},
      {"F7 hunts", 0, DIK_F7, 0, -3},
      {"D demolishes", 0, DIK_D, 2, -1},
      {"D in debug mode nudges a dock point instead", 1, DIK_D, 2, 2},
      {"F5 in debug mode still raises", 1, DIK_F5, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DebugMode = c.debug;
    ToolMode = c.toolBefore;
    ReleaseKeys();
    Press(c.key);
    RunMapDebugKeys(app, false);
    RunWorldTools(app, false);
    EXPECT_EQ(ToolMode, c.toolAfter);
    EXPECT_EQ(app.keyState[c.key], 0);  // consumed
  }
  // Enter with no tool takes the straight piece and turns it; with a piece, it turns it.
  DebugMode = 0;
  ToolMode = 0;
  PlacementRotation = 0;
  sounds.Take();
  ReleaseKeys();
  Press(DIK_RETURN);
  RunWorldTools(app, false);
  EXPECT_EQ(ToolMode, 1);
  EXPECT_EQ(SelectedBuildingType, kCorridor);
  EXPECT_EQ(PlacementRotation, 1);
  EXPECT_EQ(sounds.Take(), std::vector<std::string>{"rotate.wav"});
  // Held on, it acts again only after 400 ms.
  app.keyState[DIK_RETURN] = 0x80;
  GameClock += 300.0f;
  RunWorldTools(app, false);
  EXPECT_EQ(PlacementRotation, 1);
  app.keyState[DIK_RETURN] = 0x80;
  GameClock += 150.0f;
  RunWorldTools(app, false);
  EXPECT_EQ(PlacementRotation, 2);
  sounds.Take();
  // Without a straight piece Enter does nothing at all.
  std::strcpy(BuildingTypes[kCorridor]->functionCode, "NONE");
  ToolMode = 0;
  Press(DIK_RETURN);
  RunWorldTools(app, false);
  EXPECT_EQ(ToolMode, 0);
  EXPECT_TRUE(sounds.Take().empty());
}

TEST_F(WorldInputTest, TheTerrainEditorsDebugKeys) {
  DebugMode = 1;
  // The layout keys of every state: C lets every menu be dragged, X its buttons, each
  // until pressed again.
  MenuDragMode = LayoutEditMode = 0;
  Press(DIK_C);
  Press(DIK_X);
  RunDebugKeys(app);
  EXPECT_EQ(MenuDragMode, 1);
  EXPECT_EQ(LayoutEditMode, 1);
  GameClock += 100.0f;  // within their 300 ms: held keys do not act again
  app.keyState[DIK_C] = app.keyState[DIK_X] = 0x80;
  RunDebugKeys(app);
  EXPECT_EQ(MenuDragMode, 1);
  GameClock += 300.0f;
  RunDebugKeys(app);
  EXPECT_EQ(MenuDragMode + LayoutEditMode, 0);
  ToolMode = 2;
  LookDownAt(6, 7);
  struct Case {
    BYTE key;
    std::int32_t treasure, land, corner;
  };
  // From treasure 0 of 2, land texture 0 of 17, corner mode 0.
  const Case cases[] = {
      {DIK_SUBTRACT, 1, 0, 0}, {DIK_ADD, 0, 0, 0}, {DIK_ADD, 1, 0, 0}, {DIK_F11, 1, 16, 0},
      {DIK_F12, 1, 0, 0},      {DIK_F12, 1, 1, 0}, {DIK_F8, 1, 1, 1},  {DIK_F8, 1, 1, 2},
  };
  for (const Case& c : cases) {
    ReleaseKeys();
    Press(c.key);
    RunMapDebugKeys(app, false);
    EXPECT_EQ(EditorTreasureType, c.treasure);
    EXPECT_EQ(app.terrain.currentLandTexture, c.land);
    EXPECT_EQ(app.terrain.terrainCornerMode, c.corner);
  }
  // Enter buries the editor's treasure on the surface with the raise tool, hidden with the
  // lower tool, its key cut to the cell's field; F2 paints the cell.
  std::memset(Economy.treasures[1].key, 'k', 60);
  Economy.treasures[1].key[60] = '\0';
  ReleaseKeys();
  Press(DIK_RETURN);
  RunMapDebugKeys(app, false);
  EXPECT_EQ(std::string(MapCells[6][7].MAP_TREASURE), std::string(31, 'k'));
  EXPECT_EQ(MapCells[6][7].MAP_TREASURE_VISIBLE, 1);
  EXPECT_EQ(app.keyState[DIK_RETURN], 0);  // not left for the tool keys
  ToolMode = -2;
  GameClock += 500.0f;
  Press(DIK_RETURN);
  RunMapDebugKeys(app, false);
  EXPECT_EQ(MapCells[6][7].MAP_TREASURE_VISIBLE, 0);
  // With no treasure types the keys leave everything alone.
  FreeResourceTables(Economy);
  Economy = ColonyEconomy{};
  std::strcpy(MapCells[6][8].MAP_TREASURE, "-1");
  LookDownAt(6, 8);
  for (BYTE key : {DIK_RETURN, DIK_SUBTRACT, DIK_ADD}) {
    GameClock += 500.0f;
    Press(key);
    RunMapDebugKeys(app, false);
  }
  EXPECT_STREQ(MapCells[6][8].MAP_TREASURE, "-1");
  EXPECT_EQ(EditorTreasureType, 1);
  // The paint key moves the cell to the current land texture's list.
  app.terrain.currentLandTexture = 3;
  GameClock += 500.0f;
  Press(DIK_F2);
  RunMapDebugKeys(app, false);
  const TerrainIndexList& list = app.terrain.terrainIndexLists[3];
  bool painted = false;
  const WORD first = static_cast<WORD>(6 * (MapSize + 1) + 8);
  for (int p = 0; p + 6 <= list.count; p += 6) painted = painted || list.indices[p] == first;
  EXPECT_TRUE(painted);
}

// ---- The map click ----

TEST_F(WorldInputTest, AClickOnTheMapPostsItsEventsAndPlaysTheBuildingsSound) {
  sample::PlaceBuilding({kHab, 6, 7});
  BuildingTypes[kHab]->texts.infoCount = 0;
  LookDownAt(6, 7);
  app.leftClick = 1;
  struct Case {
    std::int32_t tool;
    std::int32_t phase;
    std::int32_t selectedAfter;
    const char* sound;
  };
  for (const Case& c : {Case{0, 3, kHab, "hab.wav"}, Case{1, 1, kPlot, "construction.wav"}}) {
    SCOPED_TRACE(c.tool);
    ToolMode = c.tool;
    SelectedBuildingType = kPlot;
    MapCells[6][7].MAP_FAZA_IZGRADNJE = c.phase;
    GameEvents.Clear();
    sounds.Take();
    RunMapClick(app, false);
    std::vector<std::vector<std::string>> events;
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next)
      events.push_back({std::to_string(n->type), n->a, n->b});
    EXPECT_EQ(events, (std::vector<std::vector<std::string>>{{"21", "7", "6"}, {"22", "1", ""}}));
    EXPECT_EQ(SelectedBuildingType, c.selectedAfter);
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{c.sound});
  }
  // A click on empty ground posts only the tile, and one the interface took nothing.
  LookDownAt(2, 2);
  GameEvents.Clear();
  RunMapClick(app, true);
  EXPECT_EQ(GameEvents.Events(), nullptr);
  RunMapClick(app, false);
  ASSERT_NE(GameEvents.Events(), nullptr);
  EXPECT_EQ(GameEvents.Events()->type, 21);
  EXPECT_EQ(GameEvents.Events()->next, nullptr);
  app.leftClick = 0;
}

// ---- Inside a building ----

TEST_F(WorldInputTest, TheWeaponFiresAtItsRateWhileTheFundsLast) {
  MapCell& anchor = *sample::PlaceBuilding({kHab, 6, 7});
  ASSERT_EQ(BuildingTypes[kHab]->weapon, 1);
  InsideBuildingMode = 1;
  CursorCell = {6.0f, 7.0f};
  CameraEye = D3DXVECTOR3(22.5f, 10.0f, 19.5f);
  CameraTarget = D3DXVECTOR3(22.5f, 10.0f, 20.5f);
  app.leftDown = 1;
  int made = 0;
  ProjectileLaunch last{};
  float heading = 99.0f;
  bool succeed = true;
  auto spawn = [&](const char* name, std::int32_t row, std::int32_t column, const ProjectileLaunch& launch, float h) {
    EXPECT_STREQ(name, "Harpoon");
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 7);
    last = launch;
    heading = h;
    if (succeed) ++made;
    return succeed;
  };
  // Fire rate 2: one shot in every 500 ms at most, each for its cost of 50.
  ColonyState.funds = 120.0f;
  struct Step {
    float clock;
    bool fires;
  };
  for (const Step& s : {Step{1000, true}, Step{1400, false}, Step{1500, false}, Step{1501, true}, Step{2100, false}}) {
    SCOPED_TRACE(s.clock);
    GameClock = s.clock;
    EXPECT_EQ(FirePlayerWeapon(app, false, spawn), s.fires);
  }
  // The third shot found 20 left of its cost of 50.
  EXPECT_EQ(made, 2);
  EXPECT_FLOAT_EQ(ColonyState.funds, 20.0f);
  EXPECT_EQ(last.owner, -2);
  EXPECT_EQ(last.source, anchor.MAP_ID_POSTAVLJENIH);
  EXPECT_NEAR(last.position.y, 9.3f, 1e-5f);
  // A level view: the angle of a vector with itself is a little above 0 (its quotient is
  // 1 / 1.0001), and counts downwards when the eye is not above the target.
  EXPECT_NEAR(last.tilt, -std::acos(1.0f / 1.0001f), 1e-4f);
  EXPECT_NEAR(last.move.z, 0.02f, 1e-5f);
  EXPECT_NEAR(last.move.y, -0.02f * std::sin(last.tilt), 1e-6f);
  EXPECT_FLOAT_EQ(heading, -0.0f);
  // A shot that cannot be made takes the time and costs nothing.
  ColonyState.funds = 1000.0f;
  succeed = false;
  GameClock = 5000.0f;
  EXPECT_FALSE(FirePlayerWeapon(app, false, spawn));
  EXPECT_FLOAT_EQ(PlayerShotTime, 5000.0f);
  EXPECT_FLOAT_EQ(ColonyState.funds, 1000.0f);
  succeed = true;
  // Looking down from above tilts the shot down along the view.
  CameraTarget = D3DXVECTOR3(22.5f, 9.0f, 20.5f);
  GameClock = 6000.0f;
  ASSERT_TRUE(FirePlayerWeapon(app, false, spawn));
  EXPECT_NEAR(last.tilt, 0.7853982f, 1e-3f);
  EXPECT_NEAR(last.move.y, -0.02f * std::sqrt(0.5f), 1e-4f);
  // Never: with a fire rate of 0, without a weapon, for a building that does not work,
  // while the interface has the mouse, or without the button.
  struct Never {
    const char* what;
    std::function<void()> arrange;
    bool interfaceHasMouse;
  };
  const Never nevers[] = {
      {"fire rate 0", [] { WeaponTypes[1].fireRate = 0.0f; }, false},
      {"fire rate below 0", [] { WeaponTypes[1].fireRate = -3.0f; }, false},
      {"no weapon", [] { BuildingTypes[kHab]->weapon = 0; }, false},
      {"a weapon past the table", [] { BuildingTypes[kHab]->weapon = 7; }, false},
      {"not working", [&] { anchor.MAP_WORKING = 0; }, false},
      {"the interface's mouse", [] {}, true},
      {"no button", [this] { app.leftDown = 0; }, false},
  };
  for (const Never& n : nevers) {
    SCOPED_TRACE(n.what);
    WeaponTypes[1].fireRate = 2.0f;
    BuildingTypes[kHab]->weapon = 1;
    anchor.MAP_WORKING = 1;
    app.leftDown = 1;
    n.arrange();
    GameClock += 10000.0f;
    const float time = PlayerShotTime;
    EXPECT_FALSE(FirePlayerWeapon(app, n.interfaceHasMouse, spawn));
    EXPECT_FLOAT_EQ(PlayerShotTime, time);
  }
  app.leftDown = 0;
}

TEST_F(WorldInputTest, TheRightButtonLeavesTheBuildingAboveIt) {
  sample::PlaceBuilding({kHab, 6, 7});
  BuildingTypes[kHab]->height = 5.0f;
  InsideBuildingMode = 1;
  CursorCell = {6.0f, 7.0f};
  app.rightDown = 1;
  RunInsideBuildingView(app, false);
  EXPECT_EQ(InsideBuildingMode, 0);
  EXPECT_FLOAT_EQ(CameraEye.y, 3 * 1.6f + 5.0f + 6.0f);
  EXPECT_FLOAT_EQ(CameraTarget.y, CameraEye.y - 1.0f);
  // Over empty ground the eye only rises.
  InsideBuildingMode = 1;
  CursorCell = {2.0f, 2.0f};
  const float eye = CameraEye.y;
  RunInsideBuildingView(app, false);
  EXPECT_FLOAT_EQ(CameraEye.y, eye + 10.0f);
  app.rightDown = 0;
}

// ---- The hidden key sequences ----

// The key of each character ReadTypedChar gives.
BYTE KeyOf(char c) {
  static const std::pair<char, BYTE> keys[] = {
      {'a', DIK_A}, {'b', DIK_B}, {'c', DIK_C}, {'d', DIK_D}, {'e', DIK_E}, {'f', DIK_F}, {'g', DIK_G}, {'h', DIK_H},
      {'i', DIK_I}, {'j', DIK_J}, {'k', DIK_K}, {'l', DIK_L}, {'m', DIK_M}, {'n', DIK_N}, {'o', DIK_O}, {'p', DIK_P},
      {'q', DIK_Q}, {'r', DIK_R}, {'s', DIK_S}, {'t', DIK_T}, {'u', DIK_U}, {'v', DIK_V}, {'w', DIK_W}, {'x', DIK_X},
      {'y', DIK_Y}, {'z', DIK_Z}, {'0', DIK_0}, {'1', DIK_1}, {'2', DIK_2}, {'3', DIK_3}, {'4', DIK_4}, {'5', DIK_5},
      {'6', DIK_6}, {'7', DIK_7}, {'8', DIK_8}, {'9', DIK_9},
  };
  for (auto [ch, key] : keys)
    if (ch == c) return key;
  return 0;
}

class HiddenSequenceTest : public WorldInputTest {
 protected:
  // One update 200 ms after the last with the held keys and the character's key down
  // (none for 0).
  void Type(char c, std::initializer_list<BYTE> held) {
    GameClock += 200.0f;
    ReleaseKeys();
    for (BYTE key : held) app.keyState[key] = 0x80;
    if (c != 0) Press(KeyOf(c));
    RunHiddenKeySequences(app);
  }
};

TEST_F(HiddenSequenceTest, ProgressAdvancesKeepsOrStartsOver) {
  const std::string s = kFundsSequence;
  Type(s[0], {DIK_RSHIFT});
  Type(s[1], {DIK_RSHIFT});
  EXPECT_EQ(KeySequenceState[0], 2);
  Type(0, {DIK_RSHIFT});  // nothing typed
  EXPECT_EQ(KeySequenceState[0], 2);
  Type(s[2], {});  // the shift let go: not read
  EXPECT_EQ(KeySequenceState[0], 2);
  Type('q', {DIK_RSHIFT});  // a wrong character
  EXPECT_EQ(KeySequenceState[0], 0);
  // The whole sequence: funds, and every progress back to 0.
  KeySequenceState[1] = 5;
  const float funds = ColonyState.funds;
  for (char c : s) Type(c, {DIK_RSHIFT});
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 100000.0f);
  EXPECT_EQ(KeySequenceState[0] + KeySequenceState[1] + KeySequenceState[2], 0);
  // Typed under the wrong keys it does nothing.
  for (char c : s) Type(c, {DIK_LSHIFT});
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 100000.0f);
}

TEST_F(HiddenSequenceTest, TheWinSequenceWaitsForACurrentMission) {
  for (char c : std::string(kWinSequence)) Type(c, {DIK_LSHIFT});
  EXPECT_EQ(KeySequenceState[1], 14);
  // Without a current mission it stays complete; more typing leaves it so.
  Type('a', {DIK_LSHIFT});
  EXPECT_EQ(KeySequenceState[1], 14);
  // With a current mission the next update judges it won, whatever its objectives, and
  // sets the sequences back.
  CampaignMissions.Read("[MISSION] m [MISSION_OBJECTIVE_FUNDS] 1e12");
  CampaignMissions.Select("m");
  Type(0, {});
  EXPECT_EQ(CampaignMissions.GetResult(), kMissionWon);
  EXPECT_EQ(KeySequenceState[1], 0);
  CampaignMissions.Clear();
}

TEST_F(HiddenSequenceTest, TheDisasterSequenceRuinsTheColony) {
  // Codes "d0" .. "d49" twice each, then "d50" down to "d0" twice each: every code the
  // disasters know below 51 starts four times; one past 50 never does.
  Disasters.Take("[DISASTER] d9 Quake [DISASTER] d15 Spill [DISASTER] d51 Beyond [END]");
  auto running = [] {
    int n = 0;
    for (const ActiveDisaster* d = Disasters.Head(); d != nullptr; d = d->next) ++n;
    return n;
  };
  ColonyState.baseStats[0] = 12.0f;
  for (char c : std::string(kDisasterSequence)) Type(c, {DIK_RCONTROL, DIK_RMENU});
  EXPECT_FLOAT_EQ(ColonyState.funds, 0.0f);
  // The spill's own hits come after the sequence set every rating to -100.
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kMorale], -100.0f - 4 * 3.0f);
  EXPECT_EQ(running(), 8);
  EXPECT_EQ(KeySequenceState[2], 0);
  // Right Ctrl alone is not enough.
  Disasters.ClearActive();
  for (char c : std::string(kDisasterSequence)) Type(c, {DIK_RCONTROL});
  EXPECT_EQ(running(), 0);
  Disasters.Clear();
}

}  // namespace
