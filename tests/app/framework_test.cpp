// Start-up, the message loop, the message procedure and the shutdown sequence of the
// application framework, on the headless backends with fake device hooks.
#include <algorithm>
#include <functional>

#include "app/core/sound_manager.h"
#include "tests/app/framework_fixture.h"

namespace {

// What a complete start of FakeApp writes. The line about the music track is not part of it,
// because the track is loaded later, when the running state begins.
const std::string kLaunchLog = std::string(kLaunchLogUpToSound) +
                               "OneTimeSceneInit OK\n"
                               "3DEnvironment Initialized\n"
                               "Direct Input ok\n";

// Everything the shutdown writes after "EXIT LOG:", the sound manager's own lines aside.
const std::string kShutdownBeforeSound =
    "WM_CLOSE \n\n"
    "Entering Cleanup3DEnvironment\n"
    "->Entering InvalidateDeviceObjects\n"
    "->Entering DeleteDeviceObjects\n"
    "D3D deleted\n" +
    std::string(kShutdownAfterCleanup);

// The exit log holds the whole shutdown in order, with the sound manager's lines between.
void ExpectWholeShutdown(const std::string& exitLog) {
  // Start and end are compared exactly and the part between them is left open, since it belongs to
  // the sound manager.
  const std::string head = "EXIT LOG:\n" + kShutdownBeforeSound;
  ASSERT_EQ(exitLog.substr(0, head.size()), head);
  const std::string tail = kShutdownAfterSound;
  // Makes sure that start and end do not overlap, and keeps the subtraction below from wrapping
  // round on a short log.
  ASSERT_GE(exitLog.size(), head.size() + tail.size());
  EXPECT_EQ(exitLog.substr(exitLog.size() - tail.size()), tail);
}

TEST_F(FrameworkTest, NormalRunWritesBothLogsAndShutsDownInOrder) {
  VideoDisabled = 1;  // straight to the running state with the music
  // The quit is requested in the third update, and that frame is still finished, hence three
  // updates and three presents below.
  app.quitAtUpdate = 3;
  EXPECT_EQ(WinMain(app, nullptr), 0);

  EXPECT_EQ(Text("/game/launch.log"), kLaunchLog + "Music track loaded ok\n");
  ExpectWholeShutdown(Text("/game/exit.log"));
  // Start-up runs the one-time initialisation before the device exists and switches the screen
  // mode after it. On the way out, objects are invalidated before they are deleted, and the final
  // cleanup comes last.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"EnumerateDisplayDevices", "OneTimeSceneInit",
                                                 "Initialize3DEnvironment", "SwitchScreenMode",
                                                 "InvalidateDeviceObjects", "DeleteDeviceObjects", "FinalCleanup"}));
  EXPECT_EQ(app.updates, 3);
  EXPECT_EQ(graphics.presents, 3);
  EXPECT_FALSE(IsWindow(app.window));
  EXPECT_EQ(MciWindow, nullptr);
  EXPECT_EQ(GameSoundManager, nullptr);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(app.direct3D, nullptr);
  EXPECT_EQ(app.mouseDevice, nullptr);
  // Everything created on the graphics backend, the device included, must have been released by
  // the end of the run.
  EXPECT_EQ(graphics.LiveObjects(), 0);
  // The stop of the music that follows the quit does not start it again.
  EXPECT_EQ(CountMedia("open track_1.wma"), 1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FrameworkTest, ProgressTextsAreDrawnOneLineApart) {
  StartLogsAndStartup();
  RECT rect{};
  GetWindowRect(app.window, &rect);
  // The first line starts a tenth of the window's width and height from its corner, and each
  // further line is 30 pixels lower, so the fourth lies 90 below the first.
  const int x = (rect.right - rect.left) / 10;
  const int y = (rect.bottom - rect.top) / 10;
  const char* texts[] = {"Initializing Direct3D", "Initializing DirectSound", "Loading game data",
                         "Loading game graphics"};
  ASSERT_EQ(gdi.windowTexts.size(), 4u);
  for (int line = 0; line < 4; ++line) {
    const WindowText& drawn = gdi.windowTexts[static_cast<size_t>(line)];
    EXPECT_EQ(drawn.text, texts[line]);
    EXPECT_EQ(drawn.x, x);
    EXPECT_EQ(drawn.y, y + 30 * line);
    EXPECT_EQ(drawn.color, RGB(100, 100, 255));
    EXPECT_EQ(drawn.backgroundMode, TRANSPARENT);
  }
  ASSERT_FALSE(windows.titles.empty());
  EXPECT_EQ(windows.titles.back(), "Game");
  EXPECT_EQ(app.windowStyle, static_cast<DWORD>(GetWindowLongA(app.window, GWL_STYLE)));
  // Checks that all bits of the main style are present and lets the window carry others besides.
  EXPECT_EQ(app.windowStyle & kMainWindowStyle, kMainWindowStyle);
  EXPECT_EQ(app.focusWindow, app.window);
  EXPECT_EQ(GetFocus(), app.window);
  EXPECT_TRUE(IsMediaWindow(MciWindow));
  EXPECT_EQ(app.ready, 1);

  // Emptied so that the count of 1 covers PrepareWindow alone. Its text has a fixed place, unlike
  // the progress lines, which follow the window's size.
  gdi.windowTexts.clear();
  app.PrepareWindow();
  ASSERT_EQ(gdi.windowTexts.size(), 1u);
  EXPECT_EQ(gdi.windowTexts[0].text, "Loading...");
  EXPECT_EQ(gdi.windowTexts[0].x, 80);
  EXPECT_EQ(gdi.windowTexts[0].y, 200);
}

// Stands for a machine without Direct3D: the creation step yields null, so start-up ends before
// any of the recorded hooks.
class NoDirect3DApp : public FakeApp {
 public:
  IDirect3D8* CreateDirect3D() override { return nullptr; }
};

struct StartupFailure {
  const char* name;
  // Sets the one hook result that fails in this row, before the start; the other hooks keep S_OK.
  std::function<void(FakeApp&)> arrange;
  HRESULT code;
  const char* message;
  // The last line in the launch log when the start stops, which shows how far it got. A failing
  // one-time initialisation, for example, leaves "Notify thread created" as the last line.
  const char* lastLaunchLine;
};

TEST_F(FrameworkTest, StartupFailuresShowTheExitBoxAndEndTheProgram) {
  const StartupFailure cases[] = {
      {"device list", [](FakeApp& a) { a.enumerateResult = kAppErrNoCompatibleDevices; }, kAppErrNoCompatibleDevices,
       "Could not find any compatible Direct3D\ndevices.", "Direct3D object created - OK"},
      {"game data", [](FakeApp& a) { a.oneTimeResult = kAppErrMediaNotFound; }, kAppErrMediaNotFound,
       "Could not load required media.", "Notify thread created"},
      {"device creation", [](FakeApp& a) { a.initializeResult = MakeStatus(0x8007000Eu); }, MakeStatus(0x8007000Eu),
       "Not enough memory.", "OneTimeSceneInit OK"},
      // Going full screen at start-up failing ends the start instead of running on unseen.
      {"full screen", [](FakeApp& a) { a.switchResult = E_FAIL; }, E_FAIL,
       "Generic application error. Enable\ndebug output for detailed information.", "3DEnvironment Initialized"},
  };
  for (const StartupFailure& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    // Each row gets a fresh application object, so no result, call or window from the row before
    // can carry over.
    FakeApp failing;
    c.arrange(failing);
    // The exit code is 0 for a failed start too; the failure shows in the box and in the log.
    EXPECT_EQ(WinMain(failing, nullptr), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, std::string(c.message) + "\n\nThis sample will now exit.");
    EXPECT_EQ(boxes.shown[0].caption, "Game");
    // The box has no owner window.
    EXPECT_EQ(boxes.shown[0].owner, nullptr);
    EXPECT_EQ(boxes.shown[0].type & MB_ICONHAND, MB_ICONHAND);
    EXPECT_EQ(failing.direct3D, nullptr);
    EXPECT_EQ(failing.device, nullptr);
    // Rows fail at different depths, some before and some after the device is created, and in each
    // case nothing may stay alive.
    EXPECT_EQ(graphics.LiveObjects(), 0);
    EXPECT_EQ(GameSoundManager, nullptr);
    const std::string launch = Text("/game/launch.log");
    const std::string last = std::string(c.lastLaunchLine) + "\n";
    EXPECT_EQ(launch.substr(launch.size() - last.size()), last);
    // The window must go before `failing` leaves its scope, as its messages are handled by that
    // object.
    DestroyWindow(failing.window);
  }
  // Puts the fixture's object back as the active one, so that no pointer to a destroyed `failing`
  // is left for TearDown.
  ActiveApp = &app;
}

TEST_F(FrameworkTest, NoDirect3DShowsItsBox) {
  NoDirect3DApp failing;
  StartLogs();
  EXPECT_EQ(failing.Startup(nullptr), kAppErrNoDirect3D);
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The first 38 characters are exactly the compared words; the rest of the message is left open.
  EXPECT_EQ(boxes.shown[0].text.substr(0, 38), "Could not initialize Direct3D. You may");
  // An empty list shows that the start ended before the devices were enumerated.
  EXPECT_EQ(failing.calls, std::vector<std::string>{});
  DestroyWindow(failing.window);
  ActiveApp = &app;
}

TEST_F(FrameworkTest, SizeMessagesSetActive) {
  StartLogsAndStartup();
  const struct {
    WPARAM kind;
    // From the second to the fourth row the expected value is the opposite of the one before, so a
    // size message that was ignored would show up.
    int active;
  } cases[] = {{SIZE_MINIMIZED, 0}, {SIZE_RESTORED, 1}, {SIZE_MAXHIDE, 0}, {SIZE_MAXIMIZED, 1}, {SIZE_MAXSHOW, 1}};
  for (const auto& c : cases) {
    app.HandleMessage(app.window, WM_SIZE, c.kind, 0);
    EXPECT_EQ(app.active, c.active) << c.kind;
  }
}

TEST_F(FrameworkTest, WhileMinimisedNoFrameRuns) {
  VideoDisabled = 1;
  StartLogsAndStartup();
  PlayIntro();
  // Both messages wait in the queue and are handled in this order. With the window minimised no
  // update runs, so a quit requested from an update could not end the loop; the posted close does.
  PostMessageA(app.window, WM_SIZE, SIZE_MINIMIZED, 0);
  PostMessageA(app.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.RunMessageLoop(), 0u);
  EXPECT_EQ(app.renders, 0);
  ExpectWholeShutdown(Text("/game/exit.log"));
}

TEST_F(FrameworkTest, PausesNest) {
  StartLogsAndStartup();
  EXPECT_EQ(app.SetPaused(TRUE), 1);
  app.SetPaused(TRUE);
  // One release after two pauses still leaves `ready` at 0, and the second brings it back. The
  // release returns -1 while one pause is open, so the result is not the number of pauses left.
  EXPECT_EQ(app.SetPaused(FALSE), -1);
  EXPECT_EQ(app.ready, 0);
  app.SetPaused(FALSE);
  EXPECT_EQ(app.ready, 1);
  EXPECT_EQ(PauseCount, 0);
}

TEST_F(FrameworkTest, MenuLoopPausesAndActivationReacquiresInput) {
  StartLogsAndStartup();
  ASSERT_TRUE(input.mouseCaptured);
  // Entering the menu gives the mouse back to the system and pauses the game. The two are undone
  // separately: activation takes the mouse again, and leaving the menu ends the pause.
  app.HandleMessage(app.window, WM_ENTERMENULOOP, 0, 0);
  EXPECT_FALSE(input.mouseCaptured);
  EXPECT_EQ(app.ready, 0);
  app.HandleMessage(app.window, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(input.mouseCaptured);
  app.HandleMessage(app.window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(input.mouseCaptured);
  app.HandleMessage(app.window, WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ(app.ready, 1);
}

TEST_F(FrameworkTest, FullScreenSwallowsSystemCommandsAndHitTests) {
  StartLogsAndStartup();
  // The system uses the low four bits of a system command's wParam itself, so the row with SC_SIZE
  // | 2 needs them masked off before the comparison. The two power messages return 1 in a window
  // and in full screen alike.
  const struct {
    UINT message;
    WPARAM wParam;
    int windowed;
    LRESULT result;
  } cases[] = {
      {WM_SYSCOMMAND, SC_MOVE, 0, 1},
      {WM_SYSCOMMAND, SC_SIZE | 2, 0, 1},
      {WM_SYSCOMMAND, SC_KEYMENU, 0, 1},
      {WM_SYSCOMMAND, SC_MAXIMIZE, 0, 1},
      {WM_SYSCOMMAND, SC_MONITORPOWER, 0, 1},
      {WM_NCHITTEST, 0, 0, HTCLIENT},
      {WM_SETCURSOR, 0, 0, 1},
      {WM_POWERBROADCAST, 0, 1, 1},
      {WM_POWERBROADCAST, 7, 0, 1},
  };
  for (const auto& c : cases) {
    app.windowed = c.windowed;
    EXPECT_EQ(app.HandleMessage(app.window, c.message, c.wParam, 0), c.result) << c.message << " " << c.wParam;
  }
  app.windowed = 0;
  MINMAXINFO limits{};
  // The handler writes through the pointer in lParam. The structure starts at zero, so both values
  // of 100 must come from it.
  app.HandleMessage(app.window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 100);
  EXPECT_EQ(limits.ptMinTrackSize.y, 100);
}

TEST_F(FrameworkTest, SecondCloseDoesNotShutDownAgain) {
  StartLogsAndStartup();
  SendMessageA(app.window, WM_CLOSE, 0, 0);
  SendMessageA(app.window, WM_CLOSE, 0, 0);
  // Calls the handler directly, without a window to receive the message, so the framework itself
  // must notice that the shutdown has already run.
  app.HandleMessage(app.window, WM_CLOSE, 0, 0);
  const std::string exitLog = Text("/game/exit.log");
  // The first and the last occurrence are the same, so the text appears once; the comparison of
  // the whole shutdown below proves that it is there at all.
  EXPECT_EQ(exitLog.find("WM_CLOSE"), exitLog.rfind("WM_CLOSE"));
  EXPECT_EQ(app.calls.back(), "FinalCleanup");
  ExpectWholeShutdown(exitLog);
}

TEST_F(FrameworkTest, FailingFrameClosesTheWindow) {
  VideoDisabled = 1;
  // The second update fails before its frame is drawn, hence one render. The loop then closes the
  // window by the normal shutdown, with exit code 0 and no box.
  app.failAtUpdate = 2;
  StartLogsAndStartup();
  PlayIntro();
  EXPECT_EQ(app.RunMessageLoop(), 0u);
  EXPECT_EQ(app.renders, 1);
  EXPECT_TRUE(boxes.shown.empty());
  ExpectWholeShutdown(Text("/game/exit.log"));
}

TEST_F(FrameworkTest, FpsTextRefreshesOnlyAfterMoreThanOneSecond) {
  StartLogsAndStartup();
  // Exactly 1000 ms after the last refresh at 0 is not yet more than a second, so the text stays
  // empty, but the frame is counted.
  clock.Set(1000);
  EXPECT_EQ(app.AdvanceFrame(), S_OK);
  EXPECT_STREQ(app.frameStatsText, "");
  clock.Set(1001);
  EXPECT_EQ(app.AdvanceFrame(), S_OK);
  // Two frames in 1001 ms make 1.998, shown as 2.00. The count then starts again at 0 with 1001 as
  // the new reference.
  EXPECT_STREQ(app.frameStatsText, "2.00 fps (800x600x32)");
  EXPECT_EQ(FpsFrameCount, 0);
  EXPECT_EQ(FpsLastTime, 1001.0f);
  graphics.desktop.Format = D3DFMT_R5G6B5;
  clock.Set(3002);
  app.AdvanceFrame();
  // One frame in 3002 - 1001 = 2001 ms makes 0.4998, shown as 0.50. The last number follows the
  // desktop's format, now 16 bits.
  EXPECT_STREQ(app.frameStatsText, "0.50 fps (800x600x16)");
}

TEST_F(FrameworkTest, LostDeviceSkipsFramesUntilItCanBeReset) {
  app.fullScreenDevice = true;
  StartLogsAndStartup();
  graphics.SetMinimised(true);
  // A lost device is no error: the frame returns S_OK so that the loop runs on, but nothing is
  // drawn, presented or reset.
  EXPECT_EQ(app.AdvanceFrame(), S_OK);
  EXPECT_EQ(app.AdvanceFrame(), S_OK);
  EXPECT_EQ(app.renders, 0);
  EXPECT_EQ(graphics.presents, 0);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "ResetDevice"), 0);

  graphics.SetMinimised(false);  // not reset yet: the reset's result is the frame's
  app.resetResult = E_FAIL;
  EXPECT_EQ(app.AdvanceFrame(), E_FAIL);
  EXPECT_EQ(app.calls.back(), "ResetDevice");
  EXPECT_EQ(app.presentParams.BackBufferFormat, D3DFMT_X8R8G8B8);  // full screen keeps its format

  // In a window the back buffer takes the desktop's current format before the reset.
  app.windowed = 1;
  // The device is still waiting for its reset, because the fake hook does not perform one, so this
  // frame takes the same path again.
  graphics.desktop.Format = D3DFMT_R5G6B5;
  app.AdvanceFrame();
  EXPECT_EQ(app.presentParams.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(app.renders, 0);
}

TEST_F(FrameworkTest, FrameMovingCommands) {
  StartLogsAndStartup();
  app.HandleMessage(app.window, WM_COMMAND, kCommandToggleFrameMoving, 0);
  EXPECT_EQ(app.frameMoving, 0);
  app.AdvanceFrame();
  // With frame moving off the scene stands still but is drawn all the same.
  EXPECT_EQ(app.updates, 0);
  EXPECT_EQ(app.renders, 1);
  // Grants a single update: the first of the next two frames uses it up and clears the flag, so
  // the second just draws.
  app.HandleMessage(app.window, WM_COMMAND, kCommandSingleStep, 0);
  app.AdvanceFrame();
  app.AdvanceFrame();
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(app.singleStep, 0);
  app.HandleMessage(app.window, WM_COMMAND, kCommandToggleFrameMoving, 0);
  EXPECT_EQ(app.frameMoving, 1);
}

TEST_F(FrameworkTest, FailedDisplayModeChangeClosesTheGame) {
  StartLogsAndStartup();
  app.changeResult = E_FAIL;
  app.HandleMessage(app.window, WM_COMMAND, kCommandChangeDevice, 0);
  // The change showed its own box; the window closes after it, with the whole shutdown.
  const std::vector<std::string> expected = {"ChangeDisplayMode", "InvalidateDeviceObjects", "DeleteDeviceObjects",
                                             "FinalCleanup"};
  // Guards the step back of four entries from the end; the calls made during start-up come before
  // them and are not compared.
  ASSERT_GE(app.calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(app.calls.end() - 4, app.calls.end()), expected);
  EXPECT_FALSE(IsWindow(app.window));
  ExpectWholeShutdown(Text("/game/exit.log"));
}

TEST_F(FrameworkTest, FailedScreenSwitchShowsTheBoxAndCloses) {
  StartLogsAndStartup();
  app.switchResult = E_FAIL;
  // The handler returns 0 although the switch failed; the failure shows in the box and in the
  // closed window.
  EXPECT_EQ(app.HandleMessage(app.window, WM_COMMAND, kCommandToggleFullscreen, 0), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
  EXPECT_FALSE(IsWindow(app.window));
  ExpectWholeShutdown(Text("/game/exit.log"));
}

TEST_F(FrameworkTest, ResizeInAWindowResetsTheDevice) {
  StartLogsAndStartup();
  app.windowed = 1;
  app.active = 1;
  app.HandleMessage(app.window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_NE(app.calls.back(), "ResetDevice");  // same size: nothing to do
  // Changing the size does not reset the device by itself. The reset comes with WM_EXITSIZEMOVE,
  // once the client area is found to differ from the last one.
  SetWindowPos(app.window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  app.HandleMessage(app.window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(app.calls.back(), "ResetDevice");
  // The back buffer takes the size of the client area, not the 640 by 480 of the whole window.
  EXPECT_EQ(app.presentParams.BackBufferWidth, static_cast<UINT>(app.clientRect.right));
  EXPECT_EQ(app.presentParams.BackBufferHeight, static_cast<UINT>(app.clientRect.bottom));
  EXPECT_EQ(app.ready, 1);

  app.resetResult = E_FAIL;
  // Another new size is needed here, since an unchanged one would not lead to a reset and its
  // failure would not be seen.
  SetWindowPos(app.window, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(app.HandleMessage(app.window, WM_EXITSIZEMOVE, 0, 0), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_FALSE(IsWindow(app.window));
}

TEST_F(FrameworkTest, ExitCommandClosesMediaAndWindow) {
  StartLogsAndStartup();
  EXPECT_EQ(app.HandleMessage(app.window, WM_COMMAND, kCommandExit, 0), 0);
  EXPECT_EQ(MciWindow, nullptr);
  EXPECT_FALSE(IsWindow(app.window));
  const std::string exitLog = Text("/game/exit.log");
  EXPECT_EQ(exitLog.substr(0, 20), "EXIT LOG:\nIDM_EXIT:\n");
  // The line about SendMessage follows the shutdown's last line, which shows that the close ran to
  // its end inside the exit command.
  const std::string tail = std::string(kShutdownAfterSound) + "SendMessage WM_CLOSE  OK\n";
  EXPECT_EQ(exitLog.substr(exitLog.size() - tail.size()), tail);
}

TEST_F(FrameworkTest, MediaErrorAndNotificationsReachTheWindow) {
  StartLogsAndStartup();
  app.HandleMessage(app.window, kMessageMediaError, 0, 0);
  const std::string launch = Text("/game/launch.log");
  EXPECT_EQ(launch.substr(launch.size() - 14), "MCI ERROR !!!\n");

  // Running, quit requested: the stop of the music does not start it again.
  IntroState = 3;
  // The flag is the one thing that differs between the two notifications below: set, the stop
  // opens nothing; cleared, the same message opens the track, so the count goes from 0 to 1.
  QuitRequested = 1;
  app.HandleMessage(app.window, MCIWNDM_NOTIFYMODE, 0, MCI_MODE_STOP);
  EXPECT_EQ(CountMedia("open track_1.wma"), 0);
  QuitRequested = 0;
  app.HandleMessage(app.window, MCIWNDM_NOTIFYMODE, 0, MCI_MODE_STOP);
  EXPECT_EQ(CountMedia("open track_1.wma"), 1);
}

}  // namespace
