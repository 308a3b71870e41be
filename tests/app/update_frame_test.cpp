// The frame update on a recording device with an injected clock: the order of its steps,
// the commands that need a map dropped in the main menu, the transitions early and late
// (a mission started from its state file and a saved game loaded, seen by what they
// read, and a refused file back in the main menu), a new random map with a running
// colony, the timed world steps, the map commands against device caps, text entry in a
// frame, and a display-mode change that fails inside a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/pending_step.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "platform/clock/manual_clock.h"
#include "platform/input/dik_codes.h"
#include "platform/window/window.h"
#include "tests/app/game_app_on_device.h"
#include "tests/gamedata/map_fixture.h"
#include "world/terrain_objects.h"

namespace {

using Steps = std::vector<std::string>;

// The game with a display-mode change a test decides.
class FrameApp : public GameApp {
 public:
  HRESULT ChangeDisplayMode() override {
    ++modeChanges;
    // A change that fails after releasing the device leaves none behind.
    if (FAILED(modeChangeResult) && releaseDeviceOnFailure) ReleaseAndClear(device);
    return modeChangeResult;
  }
  HRESULT modeChangeResult = S_OK;
  bool releaseDeviceOnFailure = false;
  int modeChanges = 0;
};

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The game object on the fixture's recording device, with the demo goods in its economy.
class UpdateFrameTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    UseDevice(app, device);
    // The cursor in the middle of the screen, away from the edges that scroll.
    app.screenWidth = 800;
    app.screenHeight = 600;
    app.cursorX = 400;
    app.cursorY = 300;
    ReadDemoGoods(Economy);
    SetClockSource(&clock);
    platform::SetRandomSource(&random);
    SetPendingStepListener([this](const char* name) { steps.emplace_back(name); });
    FreeLoanTable();
    ColonyState = ColonyFiguresState{};
    ColonyClock = ColonyClockState{};
    GameEvents.Clear();
    InMainMenu = 1;
    GameCommand = 0;
    IntroState = 3;
    TopViewActive = 0;
    TextEntryActive = 0;
    LoadFromMainMenu = 0;
    ToolMode = 0;
    SelectedBuildingType = 0;
    PlacementRotation = 0;
    WorldStepTime = TriggerPassTime = DaylightStepTime = 0.0f;
    SaveGameName[0] = '\0';
    fs.AddFolder("/game/save_game");
    fs.AddFolder("/game/missions");
    TextureFiltering = 1;
    DitherOn = SpecularOn = 0;
    TerrainHw = ObjectsHw = 0;
    EffectsViewDistance = 100.0f;
    MapSize = 11;
    // One mover, whose step stands for the world step.
    TerrainObjects.TakeTypes("[OBJECT_BEGIN] [OBJECT_TYPE] 1 [MODEL_NAME] drifter [END]");
  }
  void TearDown() override {
    TerrainObjects.FinalCleanup();
    CampaignMissions.Clear();
    SetPendingStepListener({});
    GameEvents.Clear();
    FreeBuildingTypes();
    FreeLoanTable();
    platform::SetRandomSource(nullptr);
    SetClockSource(nullptr);
    InMainMenu = 1;
    GameCommand = 0;
    IntroState = 0;
    EffectsViewDistance = 100.0f;
    MSG drain{};
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
    ReleaseMapAndDevice(app);
    FreeResourceTables(Economy);
    MapFixture::TearDown();
  }
  // One frame at `ms` on the injected clock.
  void Frame(DWORD ms) {
    clock.Set(ms);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
  }
  // A played map with every timer of the frame due and the colony's month and timers quiet.
  void PlayMap(DWORD ms) {
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    TerrainObjects.types[0]->graphicsLoaded = 1;
    ASSERT_NE(TerrainObjects.AddInstance(0, 0, 15, 10, 15, 0, 0, 0.02f, 0, 0, 0, 0), nullptr);
    InMainMenu = 0;
    ColonyState.gameSpeed = ColonyClock.speedSeen = 1500.0f;
    ColonyState.day = ColonyClock.lastMonthDay = 1000.0f;
    ColonyClock.lastTick = static_cast<float>(ms);
    ColonyClock.secondStampSet = ColonyClock.resourceStampSet = ColonyClock.textureStampSet = true;
    ColonyClock.secondStamp = ColonyClock.resourceStamp = ColonyClock.textureStamp = static_cast<float>(ms);
    steps.clear();
  }
  // A main-menu screen and a game panel whose images are loaded, as after their first draw.
  void MarkMenusLoaded() {
    if (app.menus.head == nullptr) {
      app.menus.Append()->SetName("_mainmenu");
      app.menus.Append()->SetName("bar");
    }
    for (Menu* menu = app.menus.head; menu != nullptr; menu = menu->next) menu->loaded = 1;
  }
  bool AnyMenuLoaded() const {
    for (Menu* menu = app.menus.head; menu != nullptr; menu = menu->next)
      if (menu->loaded) return true;
    return false;
  }
  int CountEvents() const {
    int n = 0;
    for (ScriptNode* e = GameEvents.Events(); e != nullptr; e = e->next) ++n;
    return n;
  }
  // The objects of the movers' list.
  static int Drifters() {
    int n = 0;
    for (const TerrainObject* o = TerrainObjects.Head(2); o != nullptr; o = o->next) ++n;
    return n;
  }
  bool Logged(const std::string& text) {
    for (const std::string& line : LaunchLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  static Steps Tail(const Steps& all, size_t n) { return Steps(all.end() - std::min(n, all.size()), all.end()); }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) { return StageStateOf(app.device, stage, type); }
  DWORD RenderState(D3DRENDERSTATETYPE type) { return RenderStateOf(app.device, type); }
  static float AsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The device again with other behaviour flags.
  void RecreateDevice(DWORD behaviorFlags) {
    ReleaseAndClear(app.device);
    ReleaseAndClear(device);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    ASSERT_EQ(graphics.CreateDevice(nullptr, behaviorFlags, params, &device), S_OK);
    device->AddRef();
    app.device = device;
    app.behaviorFlags = behaviorFlags;
  }

  FrameApp app;
  ManualClock clock{0};
  platform::ScriptedRandom random{{50}};  // never a random colony event
  Steps steps;
  int worldSteps = 0;
  float lastWorldStep = -1.0f;
  // The world steps run so far, the last one included.
  int WorldSteps() {
    const TerrainObject* drifter = TerrainObjects.Head(2);
    if (drifter != nullptr && drifter->lastUpdateTime != lastWorldStep) {
      lastWorldStep = drifter->lastUpdateTime;
      ++worldSteps;
    }
    return worldSteps;
  }
};

// The steps still to come that a played frame of a map reports: none. Its world step,
// trigger pass and day-light step are all real; the tests see their order by their effects.
const Steps kPlayedFrame = {};

TEST_F(UpdateFrameTest, APlayedFrameRunsItsStepsInOrder) {
  PlayMap(100000);
  // The trigger pass's action brings a second drifter: had the world step come after the
  // trigger pass, it would have stepped the newcomer in this frame too.
  GameEvents.Post(kActionAddTerrainObject, "drifter", "1", "0", 1);
  const TerrainObject* first = TerrainObjects.Head(2);
  app.mouseDx = 7;
  app.wheelAbs = 120;
  app.leftClick = 1;
  Frame(101000);
  EXPECT_EQ(steps, kPlayedFrame);
  ASSERT_EQ(TerrainObjects.Head(2), first);
  EXPECT_FLOAT_EQ(first->lastUpdateTime, 101000.0f);  // the world step ran
  const TerrainObject* newcomer = first->next;
  ASSERT_NE(newcomer, nullptr);                    // then the trigger pass's action
  EXPECT_NE(newcomer->lastUpdateTime, 101000.0f);  // and no world step after it
  // The colony clock posted its second before the trigger pass looked at the events, and
  // the advisors consumed it (had the pass come first, it would still wait); the click on
  // the map came after, with the cell's event.
  ASSERT_EQ(CountEvents(), 1);
  EXPECT_EQ(GameEvents.Events()->type, kTriggerTileClicked);
  EXPECT_EQ(ColonyState.seconds, 1);
  EXPECT_FLOAT_EQ(PreviousGameClock, 12345.0f);
  EXPECT_FLOAT_EQ(GameClock, 101000.0f);
  EXPECT_EQ(EffectsTick, 1);
  EXPECT_FLOAT_EQ(app.tickCounter, 0.1f);
  EXPECT_FLOAT_EQ(WorldStepTime, 101000.0f);
  EXPECT_FLOAT_EQ(TriggerPassTime, 101000.0f);
  EXPECT_FLOAT_EQ(DaylightStepTime, 101000.0f);
  // The menus gave the left click back; the frame's mouse values are spent at the end.
  EXPECT_EQ(app.leftClick, 1);
  EXPECT_EQ(app.mouseDx + app.wheelAbs + GameCommand, 0);
  // The view was set last, from the camera.
  D3DMATRIX view{};
  D3DXMATRIX expected;
  app.device->GetTransform(D3DTS_VIEW, &view);
  D3DXMatrixLookAtLH(&expected, &CameraEye, &CameraTarget, &app.up);
  EXPECT_EQ(std::memcmp(&view, &expected, sizeof view), 0);

  // The next frame 20 ms later: no world step, trigger pass or day-light step is due.
  steps.clear();
  Frame(101020);
  EXPECT_TRUE(steps.empty());
  // In the top view the menus get no input and the top view takes the camera's place: it
  // looks down on the whole map, and the view is set from there.
  TopViewActive = 1;
  app.leftClick = 0;
  app.camera = CameraMotion{};      // nothing coasts
  app.keyState[DIK_UP] = 0x80;      // the camera's keys do not run
  Menu& bar = *app.menus.Append();  // under the cursor, and never even hit-tested
  bar.SetName("bar");
  bar.w = bar.h = 1.0f;
  bar.state = kMenuShown;
  Button& rotate = *bar.AddButton("rotate", 0.0f, 0.0f, 1.0f, 1.0f);
  steps.clear();
  Frame(101040);
  EXPECT_EQ(rotate.state, kButtonNormal);
  EXPECT_EQ(CameraEye, D3DXVECTOR3(1.5f * MapSize, 3.9f * MapSize, 1.5f * MapSize - 1.0f));
  EXPECT_FLOAT_EQ(app.camera.cameraHold[kSlotMoveForward], 0.0f);
  app.device->GetTransform(D3DTS_VIEW, &view);
  D3DXMatrixLookAtLH(&expected, &CameraEye, &CameraTarget, &app.up);
  EXPECT_EQ(std::memcmp(&view, &expected, sizeof view), 0);
}

// The trigger pass runs the pending action first, then offers the colony's events to the
// requests and the comments, which leave them, and to the advisors, who take them.
TEST_F(UpdateFrameTest, TheTriggerPassRunsAnActionThenOffersTheEventsToEveryList) {
  PlayMap(100000);
  Requests.ReadScript("[MESSAGE] asked [TRIGGER_TIME_FROM_START] 0");
  Comments.ReadScript("[MESSAGE] said [TRIGGER_TIME_FROM_START] 0");
  Advisors.ReadScript("[MESSAGE] told [TRIGGER_TIME_FROM_START] 0");
  GameEvents.Post(kActionEndOfScript, "", "", "", 1);
  GameEvents.Post(kActionEndOfScript, "", "", "", 1);
  Frame(101000);
  // One action a pass: the second end of the script still waits.
  ASSERT_NE(GameEvents.Actions(), nullptr);
  EXPECT_EQ(GameEvents.Actions()->next, nullptr);
  const MessageList* lists[] = {&Requests, &Comments, &Advisors};
  for (const MessageList* list : lists) {
    ASSERT_EQ(list->queue.size(), 1u);
    EXPECT_EQ(list->messages[0].timesFired, 1);
  }
  EXPECT_EQ(CountEvents(), 0);
  ClearMessageLists();
}

TEST_F(UpdateFrameTest, TheMainMenuRunsOnlyTheMenusAndTheDebugKeys) {
  DebugMode = 1;
  MenuDragMode = 0;
  app.keyState[DIK_C] = 0x80;   // the debug key of every state
  app.keyState[DIK_F5] = 0x80;  // a tool key of a map
  Frame(1000);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(MenuDragMode, 1);
  EXPECT_EQ(ToolMode, 0);
  // Before the title screen is over the menus get no input either.
  IntroState = 2;
  steps.clear();
  Frame(2000);
  EXPECT_TRUE(steps.empty());
  DebugMode = 0;
  MenuDragMode = 0;
}

struct DroppedCommand {
  std::int32_t code;
  const char* name;
};

TEST_F(UpdateFrameTest, CommandsThatNeedAMapAreDroppedInTheMainMenu) {
  RecreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING);
  app.deviceCaps.TextureFilterCaps =
      D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFLINEAR;
  app.deviceCaps.RasterCaps = D3DPRASTERCAPS_DITHER;
  app.CreateRandomMap();  // a map left from before, as after "back_main"
  const DroppedCommand commands[] = {
      {Command::ToggleTerrainHw, "terrain"},    {Command::ToggleObjectsHw, "objects"},
      {Command::ChangeVideoMode, "mode"},       {Command::CycleTextureFilter, "filtering"},
      {Command::ToggleDither, "dither"},        {Command::ToggleSpecular, "specular"},
      {Command::ApplyViewDistance, "distance"}, {Command::RotatePlacement, "rotate"},
      {Command::SaveCurrentGame, "save"},       {Command::OrbitLeft, "orbit"},
      {Command::TopView, "top view"},
  };
  const D3DXVECTOR3 eye = CameraEye;
  std::snprintf(SaveGameName, sizeof SaveGameName, "dropped.sav");
  for (const DroppedCommand& c : commands) {
    SCOPED_TRACE(c.name);
    steps.clear();
    GameCommand = c.code;
    Frame(5000);
    EXPECT_EQ(GameCommand, 0);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(TextureFiltering, 1);
    EXPECT_EQ(TerrainHw + ObjectsHw + DitherOn + SpecularOn + PlacementRotation + TopViewActive, 0);
    EXPECT_EQ(app.modeChanges, 0);
    EXPECT_EQ(RenderState(D3DRS_SPECULARENABLE), 0u);
    ExpectNear(CameraEye, eye);
    // Nor is it performed once a map is played, unless it is posted again.
    InMainMenu = 0;
    steps.clear();
    Frame(5010);
    EXPECT_EQ(TextureFiltering, 1);
    EXPECT_FALSE(fs.HasFile("/game/save_game/dropped.sav"));
    InMainMenu = 1;
  }
}

TEST_F(UpdateFrameTest, StartingAMissionEndsTheUpdate) {
  // The mission (whose own map size, 61, is not the state file's) and its state file as
  // the debug key writes it, with an id counter to recognise it by.
  CampaignMissions.Read("[MISSION] ID_mis1");
  CampaignMissions.Select("ID_mis1");
  PlayMap(100000);
  ColonyState.placedIds = 77;
  ASSERT_EQ(app.SaveGame("ID_mis1.msf", 1), 1);
  ColonyState.placedIds = 0;
  app.mouseDx = 4;
  GameCommand = Command::StartMissionMap;
  MarkMenusLoaded();
  Frame(200000);
  EXPECT_FALSE(AnyMenuLoaded());  // every menu's images released
  EXPECT_EQ(steps, Steps{});
  EXPECT_EQ(ColonyState.placedIds, 77);  // the state file was read
  EXPECT_TRUE(MapExists());
  EXPECT_EQ(MapSize, 11);    // the mission's start keeps the file's grid
  EXPECT_EQ(Drifters(), 1);  // the map's objects went before the file's came
  EXPECT_EQ(GameCommand, 0);
  EXPECT_EQ(app.mouseDx, 4);  // nothing else happened in this update
  EXPECT_FLOAT_EQ(ColonyClock.lastTick, 200000.0f);
  EXPECT_EQ(Tail(LaunchLines(), 4), (Steps{"sm1", "sm2", "sm3", "sm4"}));

  // A state file that is refused changes nothing and leads back to the main menu.
  AddStored("/game/missions/ID_mis1.msf", "[MAP_SIZE] 10 [END_SAVE_MISSION]");
  InMainMenu = 0;
  ColonyState.placedIds = 5;
  GameCommand = Command::StartMissionMap;
  Frame(201000);
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_EQ(ColonyState.placedIds, 5);  // nothing of the refused file was taken
  EXPECT_TRUE(Logged("ID_mis1.msf: map size 10 not accepted"));
  EXPECT_NE(Tail(LaunchLines(), 1), Steps{"sm4"});
}

TEST_F(UpdateFrameTest, LeavingAndLoadingRunLateInTheUpdate) {
  const Steps leave = {};
  // A type whose graphics were in use: every way out of the map releases them and clears
  // its flag, so the next map loads them again on first use.
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] hab_dome [END]", DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  BuildingTypes[0]->graphicsLoaded = 1;
  PlayMap(100000);
  GameCommand = Command::LeaveMap;
  MarkMenusLoaded();
  Frame(101000);
  EXPECT_FALSE(AnyMenuLoaded());
  Steps expected;
  expected.insert(expected.end(), kPlayedFrame.begin(), kPlayedFrame.end());
  expected.insert(expected.end(), leave.begin(), leave.end());
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(BuildingTypes[0]->graphicsLoaded, 0);
  EXPECT_EQ(TerrainObjects.types[0]->graphicsLoaded, 0);
  EXPECT_EQ(TerrainObjects.Head(2), nullptr);
  EXPECT_FALSE(MapExists());
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_EQ(GameCommand, 0);

  // "back2main" leaves the main-menu state set first: the map's steps are skipped and the
  // map is still left at the end.
  BuildingTypes[0]->graphicsLoaded = 1;
  PlayMap(200000);
  InMainMenu = 1;
  GameCommand = Command::LeaveMap;
  Frame(201000);
  expected.clear();
  expected.insert(expected.end(), leave.begin(), leave.end());
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(BuildingTypes[0]->graphicsLoaded, 0);
  EXPECT_EQ(TerrainObjects.types[0]->graphicsLoaded, 0);
  EXPECT_EQ(TerrainObjects.Head(2), nullptr);
  EXPECT_FALSE(MapExists());

  // Loading in a map: the running map goes first, the update ends after the load. The
  // saved game is recognised by its id counter.
  BuildingTypes[0]->graphicsLoaded = 1;
  PlayMap(300000);
  std::snprintf(SaveGameName, sizeof SaveGameName, "harbour.sav");
  ColonyState.placedIds = 55;
  ASSERT_EQ(app.SaveGame(SaveGameName, 0), 1);
  ColonyState.placedIds = 0;
  app.mouseDx = 3;
  GameCommand = Command::LoadSavedGame;
  MarkMenusLoaded();
  Frame(301000);
  EXPECT_FALSE(AnyMenuLoaded());
  EXPECT_EQ(steps, kPlayedFrame);
  EXPECT_EQ(BuildingTypes[0]->graphicsLoaded, 0);
  EXPECT_EQ(TerrainObjects.types[0]->graphicsLoaded, 0);
  EXPECT_EQ(Drifters(), 1);  // the running map's drifter went, the file's came
  EXPECT_TRUE(MapExists());
  EXPECT_EQ(ColonyState.placedIds, 55);
  EXPECT_EQ(app.mouseDx, 3);
  EXPECT_EQ(GameCommand, 0);
  EXPECT_FLOAT_EQ(ColonyClock.lastTick, 301000.0f);
  // From the main menu nothing is freed before loading.
  InMainMenu = 1;
  LoadFromMainMenu = 1;
  GameCommand = Command::LoadSavedGame;
  ColonyState.placedIds = 0;
  Frame(302000);
  EXPECT_EQ(ColonyState.placedIds, 55);
  EXPECT_EQ(Drifters(), 1);
  EXPECT_EQ(LoadFromMainMenu, 0);
  // A refused file in a map: the map went before the file was read, and the game is back
  // in the main menu with the reason in the launch log.
  AddStored("/game/save_game/harbour.sav", "[MAP_SIZE] 11 [TOCKE_ZEMLJISTA] 145 1.0");
  InMainMenu = 0;
  GameCommand = Command::LoadSavedGame;
  Frame(303000);
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_FALSE(MapExists());
  EXPECT_TRUE(Logged("harbour.sav: more heights than vertices"));
}

TEST_F(UpdateFrameTest, ANewRandomMapRunsTheColonyAndEveryWayOutFreesIt) {
  AddStored("/game/buildings.inf",
            "[OBJECT_START] [ID] 1 [MODEL_NAME] hab_dome [COST] 12000 "
            "[OBJECT_START] [ID] 19 [MODEL_NAME] b0 [COST] 150000 [END]");
  AddStored("/game/building_desc/hab_dome.txt", "Habitat Dome");
  clock.SetDate(SYSTEMTIME{2026, 3, 0, 2, 0, 0, 0, 0});
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);  // the colony reset at start-up
  ASSERT_EQ(BuildingTypeCount, 2);
  EXPECT_STREQ(BuildingTypes[0]->texts.description, "Habitat Dome");
  MapSize = 61;
  StartLogs();

  // The start buttons: out of the main menu at once, then the command.
  InMainMenu = 0;
  GameCommand = Command::NewRandomMap;
  Frame(60000);
  ASSERT_TRUE(MapExists());
  EXPECT_EQ(app.terrain.vertexCount, 62 * 62);
  EXPECT_EQ(GameCommand, 0);
  ExpectNear(CameraEye, {91.5f, 25.0f, 54.9f});
  ExpectNear(CameraTarget, {91.5f, 24.5f, 55.766f});
  EXPECT_NEAR(app.camera.cameraDistance, 0.866f, 1e-4f);
  const std::vector<std::string> lines = LaunchLines();
  for (const char* line : {"RS1", "RS2", "RS3", "RS4", "RS5", "pm17", "RS6", "RS7", "RS8", "RS9"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  EXPECT_LT(std::find(lines.begin(), lines.end(), "RS5"), std::find(lines.begin(), lines.end(), "pm1"));
  EXPECT_EQ(lines.back(), "RS9");
  // The clocks restarted with the map; the colony keeps the start-up's figures.
  EXPECT_FLOAT_EQ(ColonyClock.lastTick, 60000.0f);
  EXPECT_FLOAT_EQ(ColonyState.funds, 1000000.0f);
  EXPECT_FLOAT_EQ(ColonyState.day, 2026.0f * 360.0f + 60.0f + 0.0f);

  // Days pass at the game speed, whole days only.
  for (DWORD t = 60000; t <= 64600; t += 20) Frame(t);
  EXPECT_FLOAT_EQ(ColonyState.daysFromStart, 3.0f);
  EXPECT_GE(ColonyState.seconds, 4);

  // Back to the main menu: the colony starts again, the map stays until it is replaced.
  GameCommand = Command::ReturnToMainMenu;
  MarkMenusLoaded();
  Frame(65000);
  EXPECT_FALSE(AnyMenuLoaded());
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_FLOAT_EQ(ColonyState.daysFromStart, 0.0f);
  EXPECT_EQ(BuildingTypes[0]->available + BuildingTypes[1]->available, 2);
  EXPECT_TRUE(MapExists());
  // A second sandbox replaces the map; leaving frees it.
  InMainMenu = 0;
  GameCommand = Command::NewRandomMap;
  MarkMenusLoaded();
  Frame(70000);
  EXPECT_FALSE(AnyMenuLoaded());
  EXPECT_TRUE(MapExists());
  GameCommand = Command::LeaveMap;
  Frame(71000);
  EXPECT_FALSE(MapExists());
  EXPECT_EQ(app.terrain.terrainVB, nullptr);
  EXPECT_EQ(app.terrain.terrainVertices, nullptr);
}

TEST_F(UpdateFrameTest, TimedStepsRunWhenTheirIntervalIsExceeded) {
  PlayMap(1000);
  WorldStepTime = TriggerPassTime = 1000.0f;
  const int before = WorldSteps();
  Frame(1030);  // 30 ms is not more than 30
  EXPECT_EQ(WorldSteps(), before);
  Frame(1031);
  EXPECT_EQ(WorldSteps(), before + 1);
  EXPECT_FLOAT_EQ(app.tickCounter, 0.1f);
  Frame(1250);
  EXPECT_EQ(WorldSteps(), before + 2);
  EXPECT_FLOAT_EQ(TriggerPassTime, 1000.0f);
  Frame(1251);
  EXPECT_EQ(WorldSteps(), before + 2);  // 1 ms after the last world step
  EXPECT_FLOAT_EQ(TriggerPassTime, 1251.0f);
  // A clock that jumps back runs every step at once.
  Frame(100);
  EXPECT_EQ(WorldSteps(), before + 3);
  EXPECT_FLOAT_EQ(TriggerPassTime, 100.0f);

  // A middle click drops the tool; the camera motions decay by one speed step.
  ToolMode = 1;
  SelectedBuildingType = 3;
  PlacementRotation = 2;
  app.middleClick = 1;
  app.camera.cameraHold[2] = 1.0f;
  app.camera.cameraHold[5] = 0.0f;
  app.camera.cameraHoldAny = 0.01f;
  Frame(200);
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(SelectedBuildingType, -1);
  EXPECT_EQ(PlacementRotation, 0);
  EXPECT_FLOAT_EQ(app.camera.cameraHold[2], 0.98f);
  EXPECT_FLOAT_EQ(app.camera.cameraHold[5], 0.0f);
  EXPECT_FLOAT_EQ(app.camera.cameraHoldAny, -0.01f);
}

struct FilterCase {
  const char* name;
  std::int32_t before;
  DWORD caps;
  std::int32_t after;
  DWORD magnification, minification;
};

TEST_F(UpdateFrameTest, TheFilterCommandFallsBackToWhatTheDeviceCan) {
  const DWORD point = D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFPOINT;
  const DWORD linear = point | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFLINEAR;
  const FilterCase cases[] = {
      {"point to linear", 1, linear, 2, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
      {"no linear: point, stored as 1", 1, point, 1, D3DTEXF_POINT, D3DTEXF_POINT},
      {"no anisotropy: linear, stored as 2", 2, linear, 2, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
      {"anisotropic magnification only", 2, linear | D3DPTFILTERCAPS_MAGFANISOTROPIC, 3, D3DTEXF_ANISOTROPIC,
       D3DTEXF_POINT},
      {"anisotropy both ways", 2, linear | D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MINFANISOTROPIC, 3,
       D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC},
      {"from 3 back to point", 3, linear, 1, D3DTEXF_POINT, D3DTEXF_POINT},
  };
  PlayMap(1000);
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (DWORD stage = 0; stage < 2; ++stage) {
      app.device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
      app.device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
    }
    app.deviceCaps.TextureFilterCaps = c.caps;
    TextureFiltering = c.before;
    GameCommand = Command::CycleTextureFilter;
    Frame(2000);
    EXPECT_EQ(TextureFiltering, c.after);
    for (DWORD stage = 0; stage < 2; ++stage) {
      EXPECT_EQ(StageState(stage, D3DTSS_MAGFILTER), c.magnification);
      EXPECT_EQ(StageState(stage, D3DTSS_MINFILTER), c.minification);
    }
  }
}

TEST_F(UpdateFrameTest, TheOptionCommandsFollowTheDevice) {
  PlayMap(1000);
  auto post = [this](std::int32_t command) {
    GameCommand = command;
    Frame(2000);
  };
  // A software-processing device keeps both processing switches.
  post(Command::ToggleTerrainHw);
  post(Command::ToggleObjectsHw);
  EXPECT_EQ(TerrainHw + ObjectsHw, 0);
  // Dithering needs the device's dither capability.
  post(Command::ToggleDither);
  EXPECT_EQ(DitherOn, 0);
  app.deviceCaps.RasterCaps = D3DPRASTERCAPS_DITHER;
  post(Command::ToggleDither);
  EXPECT_EQ(DitherOn, 1);
  EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), 1u);
  post(Command::ToggleSpecular);
  EXPECT_EQ(SpecularOn, 1);
  EXPECT_EQ(RenderState(D3DRS_SPECULARENABLE), 1u);
  // The view distance: fog from 15 to 10 short of the far plane.
  EffectsViewDistance = 80.0f;
  post(Command::ApplyViewDistance);
  EXPECT_FLOAT_EQ(app.fogStart, 15.0f);
  EXPECT_FLOAT_EQ(app.fogEnd, 70.0f);
  EXPECT_FLOAT_EQ(app.fogDensity, 2.3f / 70.0f);
  EXPECT_FLOAT_EQ(AsFloat(RenderState(D3DRS_FOGEND)), 70.0f);
  EXPECT_FLOAT_EQ(AsFloat(RenderState(D3DRS_FOGDENSITY)), 2.3f / 70.0f);
  D3DMATRIX projection{};
  app.device->GetTransform(D3DTS_PROJECTION, &projection);
  const D3DMATRIX expected = PerspectiveLH(0.75f, 800.0f / 600.0f, 1.0f, 80.0f);
  EXPECT_NEAR(projection._33, expected._33, 1e-5f);
  EXPECT_NEAR(projection._11, expected._11, 1e-5f);
  // Rotation wraps; saving ends text entry.
  PlacementRotation = 3;
  post(Command::RotatePlacement);
  EXPECT_EQ(PlacementRotation, 0);
  TextEntryActive = 1;
  std::snprintf(SaveGameName, sizeof SaveGameName, "reef.sav");
  post(Command::SaveCurrentGame);
  EXPECT_TRUE(fs.HasFile("/game/save_game/reef.sav"));
  EXPECT_EQ(TextEntryActive, 0);
}

TEST_F(UpdateFrameTest, TheTerrainProcessingToggleRemakesOnlyTheListsThatHaveCells) {
  RecreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING);
  PlayMap(1000);
  // A list that repainting emptied has nothing to lock.
  delete[] app.terrain.terrainIndexLists[2].indices;
  app.terrain.terrainIndexLists[2] = {nullptr, 0};
  ReleaseAndClear(app.terrain.landIndexBuffers[2]);
  TerrainHw = 0;
  GameCommand = Command::ToggleTerrainHw;
  Frame(2000);
  EXPECT_EQ(TerrainHw, 1);
  EXPECT_EQ(app.terrain.landIndexBuffers[2], nullptr);
  for (int k = 0; k < kLandTextureCount; ++k) {
    if (app.terrain.terrainIndexLists[k].count == 0) continue;
    SCOPED_TRACE(k);
    ASSERT_NE(app.terrain.landIndexBuffers[k], nullptr);
    D3DINDEXBUFFER_DESC desc{};
    app.terrain.landIndexBuffers[k]->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, app.bufferPool[1]);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING));
    EXPECT_EQ(desc.Size, UINT(app.terrain.terrainIndexLists[k].count * 2));
    EXPECT_EQ(Contents<WORD>(app.terrain.landIndexBuffers[k]),
              std::vector<WORD>(app.terrain.terrainIndexLists[k].indices,
                                app.terrain.terrainIndexLists[k].indices + app.terrain.terrainIndexLists[k].count));
  }
  GameCommand = Command::ToggleTerrainHw;
  Frame(3000);
  EXPECT_EQ(TerrainHw, 0);
  int used = 0;
  while (app.terrain.terrainIndexLists[used].count == 0) ++used;
  D3DINDEXBUFFER_DESC desc{};
  ASSERT_NE(app.terrain.landIndexBuffers[used], nullptr);
  app.terrain.landIndexBuffers[used]->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, app.bufferPool[0]);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_WRITEONLY));
  GameCommand = Command::ToggleObjectsHw;
  Frame(4000);
  EXPECT_EQ(ObjectsHw, 1);
}

TEST_F(UpdateFrameTest, AFailedModeChangeInAFrameClosesTheGameWithoutTouchingTheDevice) {
  PlayMap(1000);
  app.active = app.ready = 1;
  PauseCount = 0;
  app.modeChangeResult = E_FAIL;
  app.releaseDeviceOnFailure = true;
  GameCommand = Command::ChangeVideoMode;
  app.keyState[DIK_F5] = 0x80;
  Frame(2000);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(app.ready, 0);  // still paused: no frame runs before the window closes
  MSG posted{};
  ASSERT_TRUE(PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE));
  // The rest of the map's steps did not run on the missing device.
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(GameCommand, 0);
  app.SetPaused(FALSE);
}

TEST_F(UpdateFrameTest, TypedCharactersGoToTheNameInsteadOfTheKeys) {
  PlayMap(1000);
  TextEntryActive = 1;
  std::snprintf(SaveGameName, sizeof SaveGameName, "my");
  app.keyState[DIK_SPACE] = 0x80;
  app.keyState[DIK_UP] = 0x80;
  KeySequenceState[0] = 11;  // complete, and not looked at while a name is typed
  const float funds = ColonyState.funds;
  Frame(2000);
  EXPECT_STREQ(SaveGameName, "my ");   // a saved game's name keeps its blanks
  EXPECT_EQ(app.keyState[DIK_UP], 0);  // no other key acts in this update
  EXPECT_EQ(KeySequenceState[0], 11);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds);
  KeySequenceState[0] = 0;
  // On the main-menu screens the name is the profile's, its blanks typed as "_"; without a
  // profile nothing is typed.
  InMainMenu = 1;
  ASSERT_NE(CurrentProfile, nullptr);
  app.keyState[DIK_SPACE] = 0x80;
  Frame(3000);
  EXPECT_STREQ(CurrentProfile->name, "Player_");
  EXPECT_STREQ(SaveGameName, "my ");
  FreeCurrentProfile();
  app.keyState[DIK_A] = 0x80;
  Frame(4000);
  EXPECT_EQ(app.keyState[DIK_A], 0);
  MakeDefaultProfile();
}

TEST_F(UpdateFrameTest, TheDaylightStepSetsTheSunAndTheNightLightFollowsTheCamera) {
  PlayMap(1000);
  // The two lights as the device's restore makes them.
  app.light0.Type = D3DLIGHT_DIRECTIONAL;
  app.light1.Type = D3DLIGHT_SPOT;
  app.light1.Range = 50.0f;
  app.light1.Theta = 0.25f;
  app.light1.Phi = 0.8f;
  ColonyState.light = 0.4f;  // day, but still dark enough for the spot light
  Frame(2000);
  EXPECT_EQ(Daylight, 1);
  EXPECT_FLOAT_EQ(ColonyState.light, 0.4018f);
  D3DLIGHT8 sun{}, spot{};
  app.device->GetLight(0, &sun);
  EXPECT_FLOAT_EQ(sun.Diffuse.r, app.light0.Diffuse.r);
  D3DMATERIAL8 material{};
  app.device->GetMaterial(&material);
  EXPECT_FLOAT_EQ(material.Ambient.g, WorldMaterial.Ambient.g);
  BOOL on = FALSE;
  app.device->GetLightEnable(1, &on);
  EXPECT_TRUE(on);
  app.device->GetLight(1, &spot);
  EXPECT_FLOAT_EQ(spot.Position.x, CameraEye.x);
  D3DXVECTOR3 direction = CameraTarget - CameraEye;
  D3DXVec3Normalize(&direction, &direction);
  EXPECT_NEAR(spot.Direction.z, direction.z, 1e-5f);
  // Broad day: the spot light is off; the step waits 200 ms, the light test does not.
  ColonyState.light = 1.0f;
  Frame(2100);
  EXPECT_FLOAT_EQ(ColonyState.light, 1.0f);
  app.device->GetLightEnable(1, &on);
  EXPECT_FALSE(on);
}

}  // namespace
