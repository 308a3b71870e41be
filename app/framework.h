// The application framework: the base class of the one application object, its start-up
// (window, Direct3D, sound, game data, input, media window), the message loop that runs a
// frame whenever no message waits, the window's message procedure with the shutdown
// sequence, the pause counter and the release of the 3-D environment. Mouse and keyboard
// (the input fields and their polling) are in app/input.cpp.
//
// The device fields are the framework's `DeviceFramework` base; the device hooks
// (EnumerateDisplayDevices, Initialize3DEnvironment, ResetDevice, SwitchScreenMode,
// ChangeDisplayMode) run the device list and device creation of app/device_framework over
// them, with the framework's own slots as their callbacks. The game overrides the scene
// hooks (OneTimeSceneInit ... FinalCleanup); tests may override the device hooks too.
#pragma once

#include <cstdint>
#include <memory>

#include "app/core/error_message.h"
#include "app/device_framework.h"
#include "platform/base/win_types.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/picture_presenter.h"
#include "platform/input/dinput.h"
#include "platform/window/window.h"

class D3DAppFramework;

// The one application object; the window procedure reaches it through this.
extern D3DAppFramework* ActiveApp;
// Nesting depth of D3DAppFramework::SetPaused.
extern std::int32_t PauseCount;
// Frames counted since the last frames-per-second update, and the time of that update (ms).
extern std::int32_t FpsFrameCount;
extern float FpsLastTime;
// The time (GameClock, ms) at which ReadTypedChar last returned a character.
extern float LastTypedTime;

// Window commands handled by the message procedure.
constexpr WORD kCommandChangeDevice = 40002;
constexpr WORD kCommandToggleFullscreen = 40003;
constexpr WORD kCommandToggleFrameMoving = 40004;
constexpr WORD kCommandSingleStep = 40005;
constexpr WORD kCommandExit = 40006;
// A media error reported to the main window.
constexpr UINT kMessageMediaError = 0x1000;
// The style the main window is created with: visible, maximised, caption, sizing border.
constexpr DWORD kMainWindowStyle = 0x11c40000u;

// The window procedure of the class "D3D Window": forwards to ActiveApp's HandleMessage.
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The key-repeat guard: a key acts when it is down (bit 0x80) and more than `intervalMs`
// have passed (either way) between `now` and its time stamp.
bool KeyRepeatGuard(BYTE keyState, float pressTime, float now, float intervalMs = 300.0f);

class D3DAppFramework : public DeviceFramework {
 public:
  D3DAppFramework();
  virtual ~D3DAppFramework();
  D3DAppFramework(const D3DAppFramework&) = delete;
  D3DAppFramework& operator=(const D3DAppFramework&) = delete;

  // ---- The fourteen slots, in order ----
  virtual HRESULT PrepareWindow();
  virtual HRESULT AcceptDevice(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat);
  virtual HRESULT OneTimeSceneInit() { return EmptyHook(); }
  virtual HRESULT InitDeviceObjects() { return EmptyHook(); }
  virtual HRESULT RestoreDeviceObjects() { return EmptyHook(); }
  virtual HRESULT UpdateFrame() { return EmptyHook(); }
  virtual HRESULT RenderFrame() { return EmptyHook(); }
  virtual HRESULT InvalidateDeviceObjects() { return EmptyHook(); }
  virtual HRESULT DeleteDeviceObjects() { return EmptyHook(); }
  virtual HRESULT FinalCleanup() { return EmptyHook(); }
  virtual HRESULT Startup(HINSTANCE instance);
  virtual WPARAM RunMessageLoop();
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual int SetPaused(BOOL pause);

  // ---- Display devices and device creation (app/device_framework) ----
  virtual HRESULT EnumerateDisplayDevices();
  virtual HRESULT Initialize3DEnvironment();
  virtual HRESULT ResetDevice();
  virtual HRESULT SwitchScreenMode();
  virtual HRESULT SwitchToWindowedDevice();
  virtual HRESULT ChangeDisplayMode();
  // The adapter's current mode, read before a reset in a window: the device list keeps it
  // as the current adapter's desktop mode.
  virtual void StoreDesktopMode(const D3DDISPLAYMODE& mode);
  // The "Select Device" dialog of command 40002; kDialogOk (1) when a new choice was stored.
  virtual int RunDeviceDialog();

  // The Direct3D 8 object of the installed graphics backend.
  virtual IDirect3D8* CreateDirect3D() { return Direct3DCreate8(D3D_SDK_VERSION); }

  static HRESULT EmptyHook() { return S_OK; }

  HRESULT AdvanceFrame();
  HRESULT Cleanup3DEnvironment();
  // Removes the window-destroy observer and the media hook that start-up installed. The
  // entry function calls it at the end: a static application object is destroyed after
  // the platform's own statics, which it must not touch then.
  void DetachFromPlatform();

  // ---- Input (app/input.cpp) ----
  HRESULT CreateDirectInput();
  HRESULT PollMouse();
  // The buttons held now count as released and are not seen again until they are let go:
  // the press that ended the title screen does not click what lies under the cursor on the
  // screen that follows.
  void SwallowHeldMouseButtons();
  HRESULT PollKeyboard();
  void ReleaseDirectInput();
  char ReadTypedChar();

  // ---- Framework fields (the device fields are DeviceFramework's) ----
  DWORD windowStyle = 0;

  IDirectInput8A* directInput = nullptr;
  IDirectInputDevice8A* mouseDevice = nullptr;
  IDirectInputDevice8A* keyboardDevice = nullptr;
  BYTE keyState[256]{};
  float keyPressTime[256]{};
  std::int32_t cursorX = 0;
  std::int32_t cursorY = 0;
  std::int32_t wheelTotal = 0;
  std::int32_t mouseDx = 0;
  std::int32_t mouseDy = 0;
  std::int32_t wheelAbs = 0;
  std::int32_t mouseDirX = 0;
  std::int32_t mouseDirY = 0;
  std::int32_t leftClick = 0;
  std::int32_t leftDown = 0;
  std::int32_t rightDown = 0;
  std::int32_t middleDown = 0;
  std::int32_t middleClick = 0;
  std::int32_t wheelDir = 0;
  bool swallowingButtons = false;  // until every mouse button is released

  float fps = 0.0f;
  char frameStatsText[90]{};
  const char* windowTitle = "Game";
  DWORD creationWidth = 800;
  DWORD creationHeight = 600;

 private:
  // The shutdown sequence of WM_CLOSE, and its second half on WM_DESTROY.
  void Shutdown();
  void OnDestroy();
  // Startup's common failure path after Direct3D exists.
  HRESULT FailStartup(HRESULT status);
  // The title screen's and the intro's look at the mouse while frames do not run.
  void WatchMouseForIntro();
  // While the intro plays no frame runs: the media window's newest picture is shown over
  // the game window instead, and given back once the intro is over.
  void ShowIntroPicture();

  // The device code's callbacks into this framework.
  class Slots;
  std::unique_ptr<Slots> slots_;
  HINSTANCE instance_ = nullptr;
  int destroyObserver_ = 0;
  bool closing_ = false;
  PicturePresenter introPicture_;
  std::uint64_t introPictureSerial_ = 0;
  bool attached_ =
      false;  // the destroy observer and media hook are installed  // the shutdown sequence has started: a second WM_CLOSE does nothing
};

// Draws a loading text on the window at x = a tenth of its width, y = a tenth of its height
// plus 30 pixels a line.
void ShowProgressText(HWND window, const char* text, int line);
// Draws a loading text on the window at (x, y) in the loading colour on opaque black.
void ShowWindowTextOnBlack(HWND window, int x, int y, const char* text);

// The start of the program: RootPath, the debug switch and both logs. False when the
// game folder's path does not fit.
bool EnterProgram();
// The program: game folder, debug switch, both logs, start-up, intro and message loop.
// Returns the loop's result, or 0 when start-up fails.
int WinMain(D3DAppFramework& app, HINSTANCE instance);
