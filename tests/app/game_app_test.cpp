// The application object on the headless backends with the real device list and device
// creation: its logs for a whole run, start-up failures, the device-object life cycle
// across a reset and a display-mode change, and the device-dependent choices.
#include "app/game_app.h"

#include <cmath>
#include <functional>
#include <limits>

#include "app/camera.h"
#include "app/core/sound_manager.h"
#include "tests/app/framework_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/scripted_adapters_fixture.h"

namespace {

// The game with a frame update that asks to quit after a few frames, and a "Select Device"
// dialog that picks a scripted mode.
class TestGameApp : public GameApp {
 public:
  // Stands in for the game's own frame update, which is not called. The count goes up before the
  // comparison, so with the default of 3 the quit request comes in the third frame. The test for
  // equality means a quitAtUpdate of 0 never asks to quit.
  HRESULT UpdateFrame() override {
    ++updates;
    if (updates == quitAtUpdate) QuitRequested = 1;
    return S_OK;
  }
  // With a dialogPick set, the pick edits the framework's device list in place and the answer is
  // 1. Without one the list stays untouched and the answer is 2.
  int RunDeviceDialog() override {
    if (!dialogPick) return 2;
    dialogPick(list);
    return 1;
  }
  // The game's real initialisation runs first and its status is replaced afterwards, so a scripted
  // failure is reported with the objects already made. That gives the failing start-up something
  // to release.
  HRESULT InitDeviceObjects() override {
    const HRESULT status = GameApp::InitDeviceObjects();
    return FAILED(initFailure) ? initFailure : status;
  }
  int updates = 0;
  int quitAtUpdate = 3;
  // Any success code here lets the status of the real initialisation through.
  HRESULT initFailure = S_OK;
  std::function<void(DeviceList&)> dialogPick;
};

// Each test gets a fresh app on one scripted adapter with an in-memory game folder. Scripts, files
// and options have to be changed before start-up if start-up is to see them; later changes to
// options or device capabilities take effect through Reset.
class GameAppTest : public HeadlessAppTest {
 protected:
  // The base set-up comes first because the files are added to its folder. The option variables
  // outlive a test, so each one is given a known value here instead of what the previous test
  // left.
  void SetUp() override {
    HeadlessAppTest::SetUp();
    SetAdapterSource(&adapters);
    adapters.adapters = {TypicalAdapter("Card")};
    fs.AddFile("/game/options.inf", "[SCREEN_SIZE] 800 600 16\n[FILTERING] 2\n[END]\n");
    AddStored("/game/buildings.inf", "[OBJECT_START] [ID] 1 [MODEL_NAME] hab [END]");
    VideoDisabled = 1;
    TextureFiltering = 0;
    DitherOn = 0;
    SpecularOn = 0;
    EffectsViewDistance = 100.0f;
    Daylight = 1;
  }
  // SendMessageA returns after the window has handled the close, so the clean-up is finished
  // before the live objects are counted. After a complete run the window no longer exists and the
  // close is skipped. The adapter source is cleared because it points to a member of this fixture.
  void TearDown() override {
    // A test that leaves the game running shuts it down as the close button would.
    if (IsWindow(app.window)) SendMessageA(app.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(graphics.LiveObjects(), 0);
    HeadlessAppTest::TearDown();
    SetAdapterSource(nullptr);
  }
  D3DAppFramework& App() override { return app; }

  // Gives the text from the key to the end of its line, without the line break: "[FILTERING]" in
  // the file of SetUp gives "[FILTERING] 2". If no line break follows, the oversized length is cut
  // by substr at the end of the text. The file is read on each call, so a call after the shutdown
  // sees what the shutdown wrote.
  std::string OptionsLine(const char* key) {
    const std::string text = Text("/game/options.inf");
    const size_t at = text.find(key);
    if (at == std::string::npos) return "<none>";
    return text.substr(at, text.find('\n', at) - at);
  }
  // The objects made again as around a reset of the device.
  void Reset() {
    // The device itself is not reset here. The pair makes the app look again at deviceCaps and the
    // option variables, so a test changes those first and then calls this.
    app.InvalidateDeviceObjects();
    app.RestoreDeviceObjects();
  }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) { return StageStateOf(app.device, stage, type); }
  DWORD RenderState(D3DRENDERSTATETYPE type) { return RenderStateOf(app.device, type); }
  // Objects of each kind that are alive now.
  std::vector<int> LiveByKind() const {
    // One entry for each object kind, in the order of the enum. Comparing two such lists finds a
    // leak in one kind even when another kind has one object fewer. They hold counts, not
    // identities, so objects that were released and made again compare equal.
    std::vector<int> live;
    for (int k = 0; k < static_cast<int>(gfx::ObjectKind::Count); ++k) {
      live.push_back(graphics.Count(static_cast<gfx::ObjectKind>(k)).Live());
    }
    return live;
  }

  // Declared before the app, so it is constructed earlier and destroyed later than the app that
  // uses it.
  ScriptedAdapters adapters;
  TestGameApp app;
};

// Compared with the whole of "launch.log", so a line added, dropped or moved at start-up has to be
// changed here too. The restore block stands twice because the device is first made windowed; the
// invalidate lines between the two blocks belong to the change to full screen, and those at the
// end to the shutdown.
const std::string kLaunchGolden = std::string(kLaunchLogUpToSound) +
                                  "Data types loaded - OK\n"
                                  "buildings.inf loaded - OK\n"
                                  "Menus loaded OK\n"
                                  "Terrain Objects File loaded OK\n"
                                  "Particle Vertices Generated - OK\n"
                                  "Messages Loaded - OK\n"
                                  "OneTimeSceneInit OK\n"
                                  "Buffers created - OK\n"
                                  "Other graphics - OK\n"
                                  "Building loaded - OK\n"
                                  "Terrain Objects loaded - OK\n"
                                  "Terrain Objects Particles loaded - OK\n"
                                  "Advisors/Characters Graphics loaded - OK\n"
                                  "Entering RestoreDeviceObjects\n"
                                  "1. VertexShader OK\n"
                                  "2. VertexShader OK\n"
                                  "Exiting RestoreDeviceObjects\n"
                                  "3DEnvironment Initialized\n"
                                  "Font Invalidate ok\n"
                                  "Font1 Invalidate ok\n"
                                  "VS1 deleted ok\n"
                                  "VS2 deleted ok\n"
                                  "Entering RestoreDeviceObjects\n"
                                  "1. VertexShader OK\n"
                                  "2. VertexShader OK\n"
                                  "Exiting RestoreDeviceObjects\n"
                                  "Direct Input ok\n"
                                  "Music track loaded ok\n"
                                  "Font Invalidate ok\n"
                                  "Font1 Invalidate ok\n"
                                  "VS1 deleted ok\n"
                                  "VS2 deleted ok\n";

// What one deletion of the device objects writes to "exit.log". Its last line is also the one the
// life-cycle test counts to tell how often the objects were deleted.
constexpr const char* kDeleteDeviceObjectsLines =
    "Entering DeleteDeviceObjects\n"
    "fonts deleted\n"
    "Particle.tx.del. :1\n"
    "particles deleted\n"
    "TO.del. :0\n"
    "terrain objects deleted\n"
    // The portraits of the advisors, the comments and the requests.
    "Adv.tx.del. :0\n"
    "Adv.tx.del. :0\n"
    "Adv.tx.del. :0\n"
    "messages deleted\n"
    "land textures deleted\n"
    "menus deleted\n"
    "cst. textures deleted\n"
    "te. textures deleted\n"
    "te1. textures deleted\n"
    "CP1\nCP2\nCP3\nCP4\nCP5\nCP6\nCP7\nCP8\nCP9\nCP10\nCP11\nCP12\n"
    "ptr deleted\n"
    "c/d/m deleted\n"
    "buildings deleted\n"
    "Exiting DeleteDeviceObjects\n";

// In a normal run these lines follow "D3D deleted", so this clean-up happens when the device
// objects are already gone. Spaces before a line break and the doubled breaks count in the
// comparison.
constexpr const char* kFinalCleanupLines =
    "Entering FinalCleanup\n\n"
    "Save menu OK\n"
    "Fonts deleted OK\n"
    "Clean map OK\n"
    "Cons deleted OK\n"
    "Menus deleted OK\n"
    "Particles deleted OK\n"
    "Effects deleted OK\n"
    "Colony personel deleted OK\n"
    "Colony research types deleted OK\n"
    "Characters deleted OK\n"
    "Disasters deleted OK\n"
    "TO.del. :0\n"
    "Device Dep. Obj. deleted OK\n"
    "TList deleted OK\n"
    "Terrain objects list ptr. deleted OK\n"
    "Terrain objects ,dynamic, deleted OK\n"
    "Terrain objects deleted OK\n"
    "Messages deleted OK\n"
    "Trrigers deleted OK\n"
    "Colony resources deleted OK\n"
    "Map deleted OK\n"
    "0.\n"
    "polozaj_na_mapi deleted OK\n"
    "textura_d deleted OK\n"
    "textura_s deleted OK\n"
    "textura_night deleted OK\n"
    "pre_req_buildings deleted OK\n"
    "personel_produced deleted OK\n"
    "disasters_modifier deleted OK\n"
    "modifier deleted OK\n"
    "desc deleted OK\n"
    "n_info_text deleted OK\n"
    "info_text deleted OK\n"
    "Deleted\n"
    "Objects deleted OK\n"
    "Final cleanup OK \n";

// Joins the blocks in the order of the shutdown: device objects, Direct3D, then the game's own
// data. This is the beginning of "exit.log", not all of it; the normal-run test checks the end of
// the log separately.
std::string ExitGolden() {
  return std::string(
             "EXIT LOG:\n"
             "Initialize3DEnvironment - entering\n"
             "param. - ok\n"
             "D3DDevice created\n"
             "InitDeviceObjects ok\n"
             "RestoreDeviceObjects ok\n"
             "WM_CLOSE \n\n"
             "Entering Cleanup3DEnvironment\n"
             "->Entering InvalidateDeviceObjects\n"
             "->Entering DeleteDeviceObjects\n") +
         kDeleteDeviceObjectsLines + "D3D deleted\n" + kFinalCleanupLines + kShutdownAfterCleanup;
}

// The search goes on one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa". The log lines counted here cannot overlap themselves.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(GameAppTest, NormalRunWritesBothLogsAndLeavesNothingBehind) {
  EXPECT_EQ(WinMain(app, nullptr), 0);

  EXPECT_EQ(Text("/game/launch.log"), kLaunchGolden);
  const std::string exitLog = Text("/game/exit.log");
  const std::string head = ExitGolden();
  // If the log is shorter than the expected head, substr returns what there is and the comparison
  // fails with both texts shown.
  EXPECT_EQ(exitLog.substr(0, head.size()), head);
  const std::string tail = kShutdownAfterSound;
  // Has to stop the test: with a shorter log the subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(exitLog.size(), tail.size());
  EXPECT_EQ(exitLog.substr(exitLog.size() - tail.size()), tail);

  // Full screen in the mode of "options.inf", which the shutdown writes back.
  EXPECT_EQ(app.updates, 3);
  EXPECT_EQ(app.backBufferDesc.Width, 800u);
  EXPECT_EQ(app.backBufferDesc.Height, 600u);
  EXPECT_EQ(app.FontHeight(), 10u);
  EXPECT_EQ(app.SmallFontHeight(), 9u);
  EXPECT_EQ(OptionsLine("[SCREEN_SIZE]"), "[SCREEN_SIZE] 800 600 16");
  EXPECT_TRUE(boxes.shown.empty());

  // Every object made on the device was released, and the pointers are clear.
  EXPECT_EQ(graphics.LiveObjects(), 0);
  // Shows that the run did make objects, so that a live count of zero means they were released.
  EXPECT_GT(graphics.Count(gfx::ObjectKind::VertexShader).created, 0);
  EXPECT_EQ(app.font, nullptr);
  EXPECT_EQ(app.cursorQuadVB, nullptr);
  EXPECT_EQ(app.boxIB, nullptr);
  EXPECT_EQ(app.vertexShaders[0], 0u);
  EXPECT_EQ(GameSoundManager, nullptr);
}

// No start-up here, so the values come from construction alone. For 61 cells the eye is at x = 61
// * 1.5 = 91.5 and z = 61 * 0.9 = 54.9. The target lies 0.5 lower and 0.866 further along z; the
// camera distance is that horizontal 0.866, not the full length of about 1.0. The terrain has one
// vertex more than cells on each side, hence 62 * 62.
TEST_F(GameAppTest, ConstructorPlacesTheCameraOverTheMap) {
  EXPECT_EQ(MapSize, 61);
  EXPECT_FLOAT_EQ(CameraEye.x, 91.5f);
  EXPECT_FLOAT_EQ(CameraEye.y, 25.0f);
  EXPECT_FLOAT_EQ(CameraEye.z, 54.9f);
  EXPECT_FLOAT_EQ(CameraTarget.x, 91.5f);
  EXPECT_FLOAT_EQ(CameraTarget.y, 24.5f);
  EXPECT_FLOAT_EQ(CameraTarget.z, 54.9f + 0.866f);
  EXPECT_NEAR(app.camera.cameraDistance, 0.866f, 1e-4f);
  EXPECT_EQ(app.terrain.vertexCount, 62 * 62);
  EXPECT_EQ(std::string(app.windowTitle), "Game");
  EXPECT_EQ(app.useDepthBuffer, 1);
  EXPECT_EQ(app.cursorX, 400);
  EXPECT_EQ(app.cursorY, 300);
  EXPECT_EQ(app.bufferPool[1], D3DPOOL_MANAGED);
}

struct GameStartupFailure {
  const char* name;
  // Runs after the app is constructed and before its start-up, and may change the adapter script,
  // the app or both.
  std::function<void(ScriptedAdapters&, TestGameApp&)> arrange;
  std::vector<HRESULT> boxCodes;  // in the order shown; the last one ends the program
  HRESULT result;
};

// A class of its own because the failure lies in a virtual call, which neither the adapter script
// nor the fields of TestGameApp can bring about.
class NoDirect3DGameApp : public TestGameApp {
 public:
  IDirect3D8* CreateDirect3D() override { return nullptr; }
};

TEST_F(GameAppTest, StartupFailuresShowTheirBoxesAndLeaveNoObjects) {
  const HRESULT outOfMemory = MakeStatus(0x8007000Eu);
  const GameStartupFailure cases[] = {
      {"no adapter",
       [](ScriptedAdapters& s, TestGameApp&) { s.adapters.clear(); },
       {kAppErrNoCompatibleDevices},
       kAppErrNoCompatibleDevices},
      {"device creation",
       [=](ScriptedAdapters& s, TestGameApp&) {
         // Every device of the adapter fails, so the fall-back to the reference rasterizer fails
         // as well. That is why this case expects two boxes with the same code. The loop takes
         // references, since changing copies would leave the script as it was.
         for (auto& d : s.adapters[0].devices) d.createResult = outOfMemory;
       },
       {outOfMemory, outOfMemory},
       outOfMemory},
      {"required media",
       [](ScriptedAdapters&, TestGameApp& a) { a.initFailure = kAppErrMediaNotFound; },
       {kAppErrMediaNotFound, kAppErrMediaNotFound},
       kAppErrMediaNotFound},
  };
  for (const GameStartupFailure& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    // The case before may have removed the adapters or made their devices fail, so each round
    // starts from a working script, a new app and an empty list of boxes.
    adapters.adapters = {TypicalAdapter("Card")};
    TestGameApp failing;
    c.arrange(adapters, failing);
    StartLogs();
    EXPECT_EQ(failing.Startup(nullptr), c.result);
    ASSERT_EQ(boxes.shown.size(), c.boxCodes.size());
    for (size_t i = 0; i < c.boxCodes.size(); ++i) {
      const bool last = i + 1 == c.boxCodes.size();
      // The last box ends the program and the ones before it announce the fall-back. A case with a
      // single code therefore expects the exit text at once.
      const std::string suffix = last ? "\n\nThis sample will now exit." : "\n\nSwitching to the reference rasterizer,";
      EXPECT_EQ(boxes.shown[i].text.substr(0, std::string(ErrorMessageText(c.boxCodes[i])).size()),
                ErrorMessageText(c.boxCodes[i]));
      EXPECT_NE(boxes.shown[i].text.find(suffix), std::string::npos) << boxes.shown[i].text;
      EXPECT_EQ(boxes.shown[i].caption, "Game");
      EXPECT_EQ(boxes.shown[i].type, last ? MB_ICONHAND : MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(failing.direct3D, nullptr);
    EXPECT_EQ(failing.device, nullptr);
    EXPECT_EQ(GameSoundManager, nullptr);
    EXPECT_EQ(graphics.LiveObjects(), 0);
    // A failed start-up leaves its window behind, so the test destroys it and detaches the app
    // before the object goes out of scope.
    DestroyWindow(failing.window);
    failing.DetachFromPlatform();
  }

  boxes.shown.clear();
  NoDirect3DGameApp noDirect3D;
  StartLogs();
  EXPECT_EQ(noDirect3D.Startup(nullptr), kAppErrNoDirect3D);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].type & MB_ICONHAND, MB_ICONHAND);
  // Searching backwards from position 0 can match at the very start and nowhere else, so this asks
  // whether the text begins with the message.
  EXPECT_EQ(boxes.shown[0].text.rfind(ErrorMessageText(kAppErrNoDirect3D), 0), 0u);
  DestroyWindow(noDirect3D.window);
  noDirect3D.DetachFromPlatform();
  // Leaves the pointer on the fixture's app, which outlives the local apps of this test and is
  // still needed by the tear-down.
  ActiveApp = &app;
}

// The device is made windowed first, while the screen width is still whatever
// "options.inf" said: the font heights made from it then stay within their range.
TEST_F(GameAppTest, FontHeightsFromANegativeScreenWidthOfTheFile) {
  // Replaces the file of SetUp and has to come before start-up, which reads it. The heights are
  // unsigned, so a negative result would show up as a huge number; the expected height is 0.
  fs.AddFile("/game/options.inf", "[SCREEN_SIZE] -4000 600 16\n[END]\n");
  StartLogsAndStartup();
  EXPECT_EQ(app.FontHeight(), 0u);
  EXPECT_EQ(app.SmallFontHeight(), 0u);
}

TEST_F(GameAppTest, LifeCycleAcrossAResetAndADisplayModeChange) {
  // A building type with a model, a construction site and a tool in the game folder.
  const std::string box =
      "xof 0302txt 0032\nMesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 0;0;1;; 4; 3;0,1,2;, 3;0,2,3;, 3;0,3,1;, 3;1,3,2;; }\n";
  // The name "hab" is the MODEL_NAME that SetUp puts in "buildings.inf". The files have to be
  // there before start-up, because the construction and tool models are expected right after it
  // without a separate load.
  for (const char* name : {"hab.x", "haba1.x", "haba2.x", "c0.x", "c1.x"})
    fs.AddFile(std::string("/game/building_graphics/") + name, box);
  fs.AddFile("/game/building_graphics/hab.bmp", Bmp24(2, 2, {1, 2, 3, 4}));
  fs.AddFile("/game/building_graphics/desc_p_0.bmp", Bmp24(2, 2, {1, 2, 3, 4}));
  for (const char* name : {"raise.x", "raise_a1.x", "raise_a2.x"})
    fs.AddFile(std::string("/game/other_graphics/") + name, box);
  StartLogsAndStartup();
  // Loaded by hand, and before the live objects are counted, so that the building's buffers and
  // picture belong to the counts that the reset and the mode change must reproduce.
  ASSERT_EQ(app.LoadBuildingTypeGraphics(0), 1);
  ASSERT_NE(BuildingTypes[0]->picture, nullptr);
  // Kept to compare addresses after the mode change: the record has to stay the same one while its
  // buffers are made again.
  BuildingType* const site = app.heldModels.constructionModels[1];
  ASSERT_NE(site, nullptr);
  ASSERT_NE(site->models.main.vertexBuffer, nullptr);
  ASSERT_NE(app.heldModels.toolModels[0]->models.tween.keyB, nullptr);
  const std::vector<int> afterStart = LiveByKind();
  const int shadersMade = graphics.Count(gfx::ObjectKind::VertexShader).created;
  ASSERT_NE(app.cursorQuadVB, nullptr);
  ASSERT_NE(app.box2IB, nullptr);

  // A reset remakes the vertex declarations and nothing else.
  ASSERT_EQ(app.ResetDevice(), S_OK);
  // The two vertex shaders are released and made again, so the created count rises by 2 while the
  // live counts stay the same.
  EXPECT_EQ(graphics.Count(gfx::ObjectKind::VertexShader).created, shadersMade + 2);
  EXPECT_EQ(LiveByKind(), afterStart);

  // A display-mode change releases every device object, writes "options.inf" with the new
  // mode and makes the objects again at the new size.
  app.dialogPick = [](DeviceList& list) {
    DeviceInfo& device = list.CurrentDevice();
    for (DWORD m = 0; m < device.modeCount; ++m) {
      // Picks 1280 x 600 in 32 bits, which is why the options line ends in 32 afterwards. If no
      // mode matched, the current one would stay and the width check below would fail.
      if (device.modes[m].width == 1280 && device.modes[m].height == 600 && device.modes[m].format == D3DFMT_X8R8G8B8) {
        device.currentMode = m;
      }
    }
    device.windowed = 0;
  };
  const int texturesMade = graphics.Count(gfx::ObjectKind::Texture).created;
  // The command is handled before the call returns, so the dialog, the release and the remaking of
  // the objects are all over when the checks begin.
  app.HandleMessage(app.window, WM_COMMAND, kCommandChangeDevice, 0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(app.ready, 1);
  EXPECT_EQ(app.backBufferDesc.Width, 1280u);
  EXPECT_EQ(OptionsLine("[SCREEN_SIZE]"), "[SCREEN_SIZE] 1280 600 32");
  // The screen height is still 600, so the growth from 10 to 16, and from 9 to 14 for the small
  // font, comes with the width going from 800 to 1280.
  EXPECT_EQ(app.FontHeight(), 16u);
  EXPECT_EQ(app.SmallFontHeight(), 14u);
  EXPECT_GT(graphics.Count(gfx::ObjectKind::Texture).created, texturesMade);  // the fonts' again
  EXPECT_EQ(LiveByKind(), afterStart);
  // The type in use is loaded again on the new device, its flag kept; the sites and tools
  // are loaded again into the records they had.
  EXPECT_EQ(BuildingTypes[0]->graphicsLoaded, 1);
  EXPECT_NE(BuildingTypes[0]->models.main.vertexBuffer, nullptr);
  EXPECT_NE(BuildingTypes[0]->models.tween.keyA, nullptr);
  EXPECT_EQ(app.heldModels.constructionModels[1], site);
  EXPECT_NE(site->models.main.vertexBuffer, nullptr);
  // Exactly one deletion so far, from the mode change: the earlier reset did not delete the device
  // objects. Closing the window adds the second.
  EXPECT_EQ(CountOf(Text("/game/exit.log"), "Exiting DeleteDeviceObjects\n"), 1u);
  EXPECT_EQ(CountOf(Text("/game/launch.log"), "DISPLAY MODE CHANGED\n"), 1u);

  SendMessageA(app.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(CountOf(Text("/game/exit.log"), "Exiting DeleteDeviceObjects\n"), 2u);
  EXPECT_EQ(graphics.LiveObjects(), 0);
  for (int k = 0; k < static_cast<int>(gfx::ObjectKind::Count); ++k) {
    const gfx::ObjectCounts& counts = graphics.Count(static_cast<gfx::ObjectKind>(k));
    EXPECT_EQ(counts.created, counts.destroyed) << "kind " << k;
  }
}

struct FilterCase {
  int wanted;
  DWORD filterCaps;
  int reached;
  // Kept apart from the reached level because the two can differ: a device with linear
  // magnification alone reaches level 2, yet its minification filter stays at point.
  DWORD stage0Min;
};

TEST_F(GameAppTest, TextureFilteringFallsToWhatTheDeviceOffers) {
  const DWORD linear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
  const DWORD aniso = D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  // Level 1 is the lowest result, so a wanted 0 becomes 1. Level 3 drops to 2 without anisotropic
  // filtering and to 1 when the device offers no filter at all.
  const FilterCase cases[] = {
      {0, linear | aniso, 1, D3DTEXF_POINT},
      {1, linear | aniso, 1, D3DTEXF_POINT},
      {2, linear, 2, D3DTEXF_LINEAR},
      {3, linear, 2, D3DTEXF_LINEAR},
      {3, 0, 1, D3DTEXF_POINT},
      {3, linear | aniso, 3, D3DTEXF_ANISOTROPIC},
      {2, D3DPTFILTERCAPS_MAGFLINEAR, 2, D3DTEXF_POINT},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(ReachableFilterLevel(c.wanted, c.filterCaps), c.reached) << c.wanted << " " << c.filterCaps;
  }

  StartLogsAndStartup();
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.wanted);
    app.deviceCaps.TextureFilterCaps = c.filterCaps;
    // Set anew for each case, because the restore writes the level it reached back into this
    // variable.
    TextureFiltering = c.wanted;
    Reset();
    EXPECT_EQ(TextureFiltering, c.reached);
    EXPECT_EQ(StageState(0, D3DTSS_MINFILTER), c.stage0Min);
    // The second stage follows the first except for anisotropic filtering, where it gets linear.
    EXPECT_EQ(StageState(1, D3DTSS_MINFILTER),
              c.stage0Min == D3DTEXF_ANISOTROPIC ? DWORD(D3DTEXF_LINEAR) : c.stage0Min);
  }
}

TEST_F(GameAppTest, DeviceCapsDecideDitherFogAndLights) {
  StartLogsAndStartup();
  // A device that cannot dither turns the option off.
  DitherOn = 1;
  app.deviceCaps.RasterCaps &= ~D3DPRASTERCAPS_DITHER;
  Reset();
  EXPECT_EQ(DitherOn, 0);
  // The option has to be turned on again by hand: the reset before cleared it, and getting the
  // capability back does not restore it.
  DitherOn = 1;
  app.deviceCaps.RasterCaps |= D3DPRASTERCAPS_DITHER;
  Reset();
  EXPECT_EQ(DitherOn, 1);
  EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), DWORD(TRUE));

  // Table fog with w-based fog when both are offered; linear vertex fog otherwise.
  app.deviceCaps.RasterCaps |= D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
  Reset();
  EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_EXP2));
  EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_NONE));
  // Table fog is still offered here; losing w-based fog alone is enough to change to vertex fog.
  app.deviceCaps.RasterCaps &= ~D3DPRASTERCAPS_WFOG;
  Reset();
  EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
  EXPECT_EQ(RenderState(D3DRS_RANGEFOGENABLE), DWORD(TRUE));
  // The view distance of 100 from SetUp less 15 gives 85, and the density is 2.3 / 85, about
  // 0.027.
  EXPECT_FLOAT_EQ(app.fogEnd, 85.0f);
  EXPECT_FLOAT_EQ(app.fogDensity, 2.3f / 85.0f);

  // Day lights light 0; night the spot light 1 and leaves light 0 as it was.
  BOOL enabled = FALSE;
  app.device->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
  // Light 0 is turned off by hand before the night restore. Finding it still off afterwards shows
  // that the night branch did not turn it on.
  app.device->LightEnable(0, FALSE);
  Daylight = 0;
  Reset();
  app.device->GetLightEnable(1, &enabled);
  EXPECT_TRUE(enabled);
  app.device->GetLightEnable(0, &enabled);
  EXPECT_FALSE(enabled);
  D3DLIGHT8 spot{};
  app.device->GetLight(1, &spot);
  EXPECT_EQ(spot.Type, D3DLIGHT_SPOT);
  EXPECT_FLOAT_EQ(spot.Range, 50.0f);
}

TEST_F(GameAppTest, ViewDistanceFromTheFileKeepsFogAndProjectionFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  // The value 15 matters because the fog end is the distance less 15: used as it stands, it would
  // give an end of 0 and a division by zero in the density.
  const float cases[] = {std::nanf(""), inf, -inf, -5.0f, 0.0f, 15.0f, 100.0f, 1e30f};
  StartLogsAndStartup();
  for (float wanted : cases) {
    SCOPED_TRACE(wanted);
    const float used = UsableViewDistance(wanted);
    EXPECT_TRUE(std::isfinite(used));
    EXPECT_GT(used - 15.0f, 1.0f);
    // A distance from 17 to 100000 must come back unchanged. Of the values listed, 100 is the one
    // in that range.
    if (std::isfinite(wanted) && wanted >= 17.0f && wanted <= 100000.0f) {
      EXPECT_EQ(used, wanted);
    }
    // The raw value is stored, not the corrected one, so the restore has to limit it by itself.
    EffectsViewDistance = wanted;
    Reset();
    EXPECT_TRUE(std::isfinite(app.fogDensity));
    // With a fog start of 15 this asks for an end above 1, the same margin as the check on the
    // used distance.
    EXPECT_GT(app.fogEnd, app.fogStart - 14.0f);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(reinterpret_cast<const float*>(&app.projectionMatrix)[i]));
  }
}

TEST_F(GameAppTest, SoftwareVertexProcessingTurnsHardwareOptionsOff) {
  // Has to be scripted before start-up, which chooses the vertex processing from the device list.
  adapters.adapters = {TypicalAdapter("Card", false)};
  StartLogsAndStartup();
  EXPECT_EQ(app.behaviorFlags, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
  EXPECT_EQ(ObjectsHw, 0);
  EXPECT_EQ(TerrainHw, 0);
  // The options file is written during the shutdown, so its lines are read after the close.
  SendMessageA(app.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(OptionsLine("[TERRAIN_HW]"), "[TERRAIN_HW] 0");
  EXPECT_EQ(OptionsLine("[OBJECTS_HW]"), "[OBJECTS_HW] 0");
}

TEST_F(GameAppTest, ExplosionFramesLoadUpToTheFirstMissingOne) {
  const std::string picture = Bmp24(2, 2, {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu});
  // Makes frames 0 to 4 and leaves out 5, so loading stops after five and never gets to frame 6
  // added below. The air explosion has a frame 1 but no frame 0, so its list stays empty.
  for (int i = 0; i < 5; ++i) fs.AddFile("/game/scene_graphics/ex_" + std::to_string(i) + ".bmp", picture);
  fs.AddFile("/game/scene_graphics/ex_6.bmp", picture);
  fs.AddFile("/game/scene_graphics/airex_1.bmp", picture);
  fs.AddFile("/game/other_graphics/mouse.bmp", picture);
  StartLogsAndStartup();
  EXPECT_EQ(app.explosionTextures.size(), 5u);
  EXPECT_TRUE(app.airExplosionTextures.empty());
  EXPECT_NE(app.cursorTexture, nullptr);
  // Loading from the graphics folders must leave the current directory where it was.
  EXPECT_EQ(Cwd(), "/game");
  SendMessageA(app.window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(app.explosionTextures.empty());
  EXPECT_EQ(app.cursorTexture, nullptr);
  EXPECT_EQ(graphics.LiveObjects(), 0);
}

}  // namespace
