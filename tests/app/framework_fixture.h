// The application framework on the headless backends: windows, scripted input, recording
// graphics, silent audio, recorded media and message boxes, a manual clock and a game
// folder in memory. FakeApp stands in for the device list and the game's hooks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/framework.h"
#include "app/intro_music.h"
#include "platform/audio/dsound.h"
#include "platform/clock/manual_clock.h"
#include "platform/gdi/gdi.h"
#include "platform/gfx/recording_graphics.h"
#include "platform/input/scripted_input.h"
#include "platform/media/recorded_media.h"
#include "platform/msgbox/recorded_message_boxes.h"
#include "platform/window/headless_windows.h"
#include "platform/window/window_surfaces.h"
#include "tests/support/memory_game_folder.h"

// The start of "launch.log" up to the sound manager, for any application object.
constexpr const char* kLaunchLogUpToSound =
    "LAUNCH LOG:\n"
    "Register the windows class - OK\n"
    "Render window created\n"
    "Entering creation of Direct3D Object ...\n"
    "Direct3D object created - OK\n"
    "List od Direct3D adapters created.\n"
    "SoundManager created.\n"
    "Sound initialized\n"
    "Notify thread created\n";

// The shutdown's lines after Cleanup3DEnvironment up to the sound manager's own lines, and
// its last lines after them.
constexpr const char* kShutdownAfterCleanup =
    "Clean up 3D Env \n"
    "Stop and reset Str. Sound \n"
    "Free Direct Input \n"
    "WM_DESTROY: \n"
    "PostThreadMessage WM_QUIT \n"
    "WaitFSO \n\n"
    "Close Notify Thread \n\n"
    "Close Notification Event\n\n"
    "Streaming sound deleted\n";
// Tests match this against the end of the exit log, so the sound manager's own lines before it may
// vary.
constexpr const char* kShutdownAfterSound =
    "Sound manager deleted \n"
    "Destroy Window \n"
    "PostQuitMessage\n";

// The device and scene hooks note their names in `calls` and return the result a test has set
// beforehand. UpdateFrame and RenderFrame just count, so `calls` shows the order of start-up and
// shutdown without an entry for each frame.
class FakeApp : public D3DAppFramework {
 public:
  HRESULT EnumerateDisplayDevices() override {
    calls.push_back("EnumerateDisplayDevices");
    return enumerateResult;
  }
  HRESULT Initialize3DEnvironment() override {
    calls.push_back("Initialize3DEnvironment");
    // A scripted failure returns before anything is created, so no device exists for the shutdown
    // to release.
    if (FAILED(initializeResult)) return initializeResult;
    presentParams = {};
    presentParams.BackBufferWidth = 800;
    presentParams.BackBufferHeight = 600;
    presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentParams.BackBufferCount = 1;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = window;
    // The same flag sets both the device's mode and the framework's `windowed`, so the two agree
    // after start-up.
    presentParams.Windowed = fullScreenDevice ? FALSE : TRUE;
    windowed = fullScreenDevice ? 0 : 1;
    const HRESULT status = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focusWindow,
                                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &presentParams, &device);
    if (FAILED(status)) return status;
    backBufferDesc.Width = 800;
    backBufferDesc.Height = 600;
    // The order matters: objects are created once for the device first, then those that a reset
    // would lose are restored, and the second call's status becomes the result.
    InitDeviceObjects();
    return RestoreDeviceObjects();
  }
  // Does not reset the device even when it reports S_OK, so a device waiting for its reset is
  // still waiting at the next frame.
  HRESULT ResetDevice() override {
    calls.push_back("ResetDevice");
    return resetResult;
  }
  HRESULT SwitchScreenMode() override {
    calls.push_back("SwitchScreenMode");
    return switchResult;
  }
  HRESULT ChangeDisplayMode() override {
    calls.push_back("ChangeDisplayMode");
    return changeResult;
  }
  HRESULT OneTimeSceneInit() override {
    calls.push_back("OneTimeSceneInit");
    return oneTimeResult;
  }
  HRESULT UpdateFrame() override {
    // Counted before the comparisons, so a value of 3 acts in the third update. The update that
    // requests the quit still returns S_OK and its frame is drawn; a failing one returns E_FAIL
    // instead.
    ++updates;
    if (updates == quitAtUpdate) QuitRequested = 1;
    return updates == failAtUpdate ? E_FAIL : S_OK;
  }
  HRESULT RenderFrame() override {
    ++renders;
    return S_OK;
  }
  HRESULT InvalidateDeviceObjects() override {
    calls.push_back("InvalidateDeviceObjects");
    return S_OK;
  }
  HRESULT DeleteDeviceObjects() override {
    calls.push_back("DeleteDeviceObjects");
    return S_OK;
  }
  HRESULT FinalCleanup() override {
    calls.push_back("FinalCleanup");
    return S_OK;
  }

  HRESULT enumerateResult = S_OK;
  HRESULT initializeResult = S_OK;
  HRESULT resetResult = S_OK;
  HRESULT switchResult = S_OK;
  HRESULT changeResult = S_OK;
  HRESULT oneTimeResult = S_OK;
  bool fullScreenDevice = false;
  // The count is at least 1 when compared, so -1 matches no update.
  int quitAtUpdate = -1;
  int failAtUpdate = -1;
  int updates = 0;
  int renders = 0;
  std::vector<std::string> calls;
};

// The headless backends and a game folder in memory, for a test of an application object.
class HeadlessAppTest : public MemoryGameFolder {
 protected:
  void SetUp() override {
    // The base comes first because the next line already uses its file system.
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/music_tracks");
    SetWindowBackend(&windows);
    SetInputBackend(&input);
    SetGraphicsBackend(&graphics);
    SetAudioBackend(&SilentAudio());
    // These are the media files that exist for the player; a test makes one missing by erasing its
    // name.
    media.lengths = {{"Intro.avi", 3000}, {"track_1.wma", 20000}};
    SetMediaBackend(&media);
    SetMessageBoxBackend(&boxes);
    SetClockSource(&clock);
    SetGdiBackend(&gdi);
    SetWindowSurfaces(&surfaces);
    // The following variables are global and outlive a test, so values left by an earlier one are
    // put back here.
    IntroState = 0;
    PauseCount = 0;
    FpsFrameCount = 0;
    FpsLastTime = 0.0f;
    MusicVolume = 0;
    MusicOn = 1;
    MusicDisabled = 0;
    VideoDisabled = 0;
  }
  void TearDown() override {
    // The window goes while the backends are still installed, since destroying it calls into them.
    // Many tests have closed it already, hence the check.
    if (IsWindow(App().window)) DestroyWindow(App().window);
    App().DetachFromPlatform();
    MSG drain{};
    // Takes leftover messages off the queue without dispatching them, so that none reaches the
    // next test's window.
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The backends are members of this fixture, so the global pointers must be cleared before it
    // is destroyed.
    SetWindowSurfaces(nullptr);
    SetGdiBackend(nullptr);
    SetClockSource(nullptr);
    SetMessageBoxBackend(nullptr);
    SetMediaBackend(nullptr);
    SetAudioBackend(nullptr);
    SetGraphicsBackend(nullptr);
    SetInputBackend(nullptr);
    SetWindowBackend(nullptr);
    MemoryGameFolder::TearDown();
  }
  // The application object under test.
  virtual D3DAppFramework& App() = 0;
  // Both logs as the entry function leaves them before start-up.
  void StartLogsAndStartup(HRESULT expected = S_OK) {
    // The logs must exist before Startup, which writes its progress to them. A wrong status ends
    // this function and marks the test as failed, but the calling test goes on.
    StartLogs();
    ASSERT_EQ(App().Startup(nullptr), expected);
  }
  int CountMedia(const std::string& command) const {
    int n = 0;
    // Compares whole commands, so "open track_1.wma" does not count the opening of another file.
    for (const std::string& c : media.commands) n += c == command;
    return n;
  }

  HeadlessWindows windows;
  ScriptedInput input;
  RecordingGraphics graphics;
  RecordedMedia media;
  RecordedMessageBoxes boxes;
  ManualClock clock{0};
  HeadlessGdi gdi;
  WindowPixelBuffers surfaces;
};

// `app` is built after the backend members and destroyed before them, but SetUp installs the
// backends once `app` already exists.
class FrameworkTest : public HeadlessAppTest {
 protected:
  D3DAppFramework& App() override { return app; }
  FakeApp app;
};
