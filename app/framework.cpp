/*
 * Runs the program from start-up to exit: window, Direct3D, sound, input, intro and frames.
 * WinMain calls Startup, then RunMessageLoop, which either dispatches a message or advances a
 * frame. Window messages reach the application object through ActiveApp, and the device code calls
 * back into it through Slots. The flags active and ready together decide whether frames run. Each
 * way out goes through WM_CLOSE, whose first arrival tears everything down and posts the quit
 * message that ends the loop.
 */
#include "app/framework.h"

#include <cstdio>
#include <cstring>

#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "app/core/texture_loaders.h"
#include "app/device_dialog.h"
#include "app/display_devices.h"
#include "app/intro_music.h"
#include "platform/clock/clock.h"
#include "platform/gdi/gdi.h"
#include "platform/media/media_window.h"
#include "platform/window/window_handles.h"

D3DAppFramework* ActiveApp = nullptr;
// Number of pauses in force; SetPaused sets ready only when it is back at 0.
std::int32_t PauseCount = 0;
std::int32_t FpsFrameCount = 0;
float FpsLastTime = 0.0f;

namespace {

constexpr COLORREF kLoadingTextColour = RGB(100, 100, 255);

void DrawWindowText(HWND window, int x, int y, const char* text, bool onBlack = false) {
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  SetTextColor(dc, kLoadingTextColour);
  if (onBlack) {
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
  } else {
    SetBkMode(dc, TRANSPARENT);
  }
  TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
  ReleaseDC(window, dc);
}

// The media window's notifications reach the main window through its message queue.
void PostMediaNotification(const PostedMessage& message, void*) {
  PostMessageA(message.window, message.message, message.wParam, message.lParam);
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // ActiveApp is null before the application object is constructed and after it is destroyed, so
  // messages then get the default handling.
  if (ActiveApp == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return ActiveApp->HandleMessage(window, message, wParam, lParam);
}

void ShowWindowTextOnBlack(HWND window, int x, int y, const char* text) { DrawWindowText(window, x, y, text, true); }

void ShowProgressText(HWND window, const char* text, int line) {
  RECT rect{};
  GetWindowRect(window, &rect);
  DrawWindowText(window, (rect.right - rect.left) / 10, (rect.bottom - rect.top) / 10 + 30 * line, text);
}

// The device code's callbacks: the framework's slots and its window work.
class D3DAppFramework::Slots final : public DeviceSlots {
 public:
  explicit Slots(D3DAppFramework& app) : app_(app) {}
  HRESULT AcceptDevice(const D3DCAPS8& caps, DWORD flags, D3DFORMAT format) override {
    return app_.AcceptDevice(&caps, flags, format);
  }
  HRESULT PrepareWindow() override { return app_.PrepareWindow(); }
  HRESULT InitDeviceObjects() override { return app_.InitDeviceObjects(); }
  HRESULT RestoreDeviceObjects() override { return app_.RestoreDeviceObjects(); }
  HRESULT InvalidateDeviceObjects() override { return app_.InvalidateDeviceObjects(); }
  HRESULT DeleteDeviceObjects() override { return app_.DeleteDeviceObjects(); }
  void RestoreWindowPlacement() override {
    const RECT& r = app_.windowRect;
    SetWindowPos(app_.window, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
  }
  void ShowDeviceCursor() override {
    if (app_.device == nullptr) return;
    SetDeviceCursorFromIcon(app_.device, BuiltinArrowCursor());
    app_.device->ShowCursor(TRUE);
  }
  int RunDeviceDialog() override { return app_.RunDeviceDialog(); }

 private:
  D3DAppFramework& app_;
};

// Slots receives the object while it is still under construction. That works because its
// constructor stores the reference and calls nothing through it.
D3DAppFramework::D3DAppFramework() : slots_(std::make_unique<Slots>(*this)) {
  useDepthBuffer = 0;
  screenBpp = 16;
  QuitRequested = 0;
  GameSoundManager = nullptr;
  LogEnabled = 1;
  ActiveApp = this;
}

// Can be called repeatedly: attached_ lets one call through for each Startup that attached.
// Shutdown, WinMain and the destructor all rely on this.
void D3DAppFramework::DetachFromPlatform() {
  if (!attached_) return;
  attached_ = false;
  if (destroyObserver_ != 0) RemoveDestroyObserver(destroyObserver_);
  destroyObserver_ = 0;
  SetMediaPostHook(nullptr, nullptr);
}

D3DAppFramework::~D3DAppFramework() {
  // Normally the shutdown or the entry function has detached already.
  DetachFromPlatform();
  ReleaseDirectInput();
  // Whatever the shutdown did not release (a run that never got a device) goes here.
  if (device != nullptr) device->Release();
  // The Direct3D object goes after the device that was created from it.
  if (direct3D != nullptr) direct3D->Release();
  device = nullptr;
  direct3D = nullptr;
  // Another application object may have taken over ActiveApp by now; its pointer must not be
  // cleared.
  if (ActiveApp == this) ActiveApp = nullptr;
}

HRESULT D3DAppFramework::PrepareWindow() {
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(windowStyle));
  DrawWindowText(window, 80, 200, "Loading...");
  return S_OK;
}

HRESULT D3DAppFramework::AcceptDevice(const D3DCAPS8*, DWORD, D3DFORMAT) { return S_OK; }

HRESULT D3DAppFramework::EnumerateDisplayDevices() {
  if (direct3D == nullptr) return kAppErrNoCompatibleDevices;
  DeviceListRules rules;
  rules.acceptDevice = [this](const D3DCAPS8& caps, DWORD flags, D3DFORMAT format) {
    return AcceptDevice(&caps, flags, format);
  };
  rules.useDepthBuffer = useDepthBuffer != 0;
  rules.minDepthBits = minDepthBits;
  rules.minStencilBits = minStencilBits;
  rules.screenWidth = screenWidth;
  rules.screenHeight = screenHeight;
  rules.screenBpp = screenBpp;
  const EnumerationResult result = ::EnumerateDisplayDevices(*direct3D, rules, list, windowed);
  // A reference-only result is shown as a warning and start-up continues; the returned status
  // covers real failures.
  if (SUCCEEDED(result.status) && result.referenceWarning != S_OK) {
    slots_->ShowError(result.referenceWarning, kErrorKindSwitchToReference);
  }
  return result.status;
}

HRESULT D3DAppFramework::Initialize3DEnvironment() { return ::Initialize3DEnvironment(*this, *slots_); }
HRESULT D3DAppFramework::ResetDevice() { return ::ResetDevice(*this, *slots_); }
HRESULT D3DAppFramework::SwitchScreenMode() { return ::SwitchScreenMode(*this, *slots_); }
HRESULT D3DAppFramework::SwitchToWindowedDevice() { return ::SwitchToWindowedDevice(*this, *slots_); }
HRESULT D3DAppFramework::ChangeDisplayMode() { return ::ChangeDisplayMode(*this, *slots_); }
void D3DAppFramework::StoreDesktopMode(const D3DDISPLAYMODE& mode) { list.CurrentAdapter().desktopMode = mode; }
int D3DAppFramework::RunDeviceDialog() { return ::RunDeviceDialog(*this); }

// Common way out for start-up errors once Direct3D exists. It frees the device, the Direct3D
// object and the sound manager, and clears each pointer so that the destructor and OnDestroy do
// not free them again.
HRESULT D3DAppFramework::FailStartup(HRESULT status) {
  if (device != nullptr) device->Release();
  device = nullptr;
  if (direct3D != nullptr) direct3D->Release();
  direct3D = nullptr;
  // The sound manager made for this start goes too: nothing else would free it.
  delete GameSoundManager;
  GameSoundManager = nullptr;
  return ShowErrorMessage(status, kErrorKindExit);
}

// The order of the steps matters. The options come before the device listing because the listing
// rules carry the screen size, and the window comes before Direct3D and sound because both are
// tied to it. The device starts windowed and goes full screen last, once its objects exist. Errors
// return at once, after freeing what was made.
HRESULT D3DAppFramework::Startup(HINSTANCE instance) {
  instance_ = instance;
  EnterRootFolder();
  ScreenSize screen{screenWidth, screenHeight, screenBpp};
  ReadOptions(screen);
  screenWidth = screen.width;
  screenHeight = screen.height;
  screenBpp = screen.bpp;

  // A window that already exists is reused, and the registration and creation steps are skipped.
  if (window == nullptr) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "D3D Window";
    // A second start in the same process finds the class registered already.
    RegisterClassA(&windowClass);
    LaunchLine("Register the windows class - OK");
    windowStyle = kMainWindowStyle;
    RECT outer{0, 0, static_cast<LONG>(creationWidth), static_cast<LONG>(creationHeight)};
    // Grows the rectangle by the border and caption, so that the client area, not the outer
    // window, has the creation size.
    AdjustWindowRect(&outer, windowStyle, FALSE);
    window = CreateWindowExA(0, "D3D Window", windowTitle, windowStyle, 0, 0, outer.right - outer.left,
                             outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return ShowErrorMessage(E_FAIL, kErrorKindExit);
    LaunchLine("Render window created");
  }
  MainWindow = window;
  SetMediaPostHook(PostMediaNotification, nullptr);
  attached_ = true;
  if (destroyObserver_ == 0) {
    destroyObserver_ = AddDestroyObserver([](HWND destroyed) {
      DestroyMediaWindowsOf(destroyed);
      // Destroying the main window takes its media windows with it. Clearing a handle that no
      // longer names a media window keeps later intro and exit code from using it.
      if (MciWindow != nullptr && !IsMediaWindow(MciWindow)) MciWindow = nullptr;
    });
  }
  LaunchLine("Entering creation of Direct3D Object ...");

  ShowProgressText(window, "Initializing Direct3D", 0);
  direct3D = CreateDirect3D();
  if (direct3D == nullptr) return ShowErrorMessage(kAppErrNoDirect3D, kErrorKindExit);
  LaunchLine("Direct3D object created - OK");

  HRESULT status = EnumerateDisplayDevices();
  if (FAILED(status)) return FailStartup(status);
  LaunchLine("List od Direct3D adapters created.");

  if (focusWindow == nullptr) focusWindow = window;
  windowStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  // Recorded while the window still has its windowed size: RestoreWindowPlacement goes back to
  // windowRect, and PresentSize takes the windowed back-buffer size from clientRect.
  GetWindowRect(window, &windowRect);
  GetClientRect(window, &clientRect);

  ShowProgressText(window, "Initializing DirectSound", 1);
  GameSoundManager = new SoundManager;
  LaunchLine("SoundManager created.");
  status = GameSoundManager->InitDevice(window, 2, 2, 22050, 16);
  if (FAILED(status)) return FailStartup(status);
  LaunchLine("Sound initialized");
  LaunchLine("Notify thread created");
  GameSoundManager->CreateListener();

  ShowProgressText(window, "Loading game data", 2);
  status = OneTimeSceneInit();
  if (FAILED(status)) return FailStartup(status);
  LaunchLine("OneTimeSceneInit OK");

  ShowProgressText(window, "Loading game graphics", 3);
  status = Initialize3DEnvironment();
  if (FAILED(status)) return FailStartup(status);
  LaunchLine("3DEnvironment Initialized");

  // The device list starts windowed: this goes full screen in the mode of "options.inf".
  // A failure ends start-up, since running on without a usable device would show nothing.
  status = EnterFullScreenAtStartup(*this, [this] { return SwitchScreenMode(); });
  if (FAILED(status)) {
    // The failed switch may have deleted the objects and released the device already; a null
    // device shows that. Otherwise the objects have to go before FailStartup releases the device
    // under them.
    if (device != nullptr) DeleteDeviceObjects();
    return FailStartup(status);
  }

  // Missing input does not stop the start: what was partly created is released, and the message
  // handler tests the input devices for null.
  if (FAILED(CreateDirectInput())) ReleaseDirectInput();
  LaunchLine("Direct Input ok");
  IntroScreenWidth = screenWidth;
  CreateMciWindow(window);
  SetFocus(window);
  return S_OK;
}

// Handles mouse buttons in two intro states. In state 2 a button moves IntroState to 3 and starts
// the music here. In state 1 it merely stops the media window and leaves the state to the
// notification. The cursor is held at the corner in both.
void D3DAppFramework::WatchMouseForIntro() {
  if (IntroState == 2) {
    PollMouse();
    SetCursorPos(1, 1);
    if (leftClick || leftDown || middleClick || rightDown) {
      SwallowHeldMouseButtons();
      IntroState = 3;
      StartMusic();
    }
  }
  if (IntroState == 1) {
    PollMouse();
    SetCursorPos(1, 1);
    if (leftClick || middleClick || rightDown) {
      // The stop notification that follows ends the intro.
      if (MciWindow != nullptr) MCIWndStop(MciWindow);
      SetFocus(window);
    }
  }
}

WPARAM D3DAppFramework::RunMessageLoop() {
  MSG message{};
  // Peeking without removing makes sure the thread has a message queue. The copied message is then
  // reset to WM_NULL, so the loop test does not act on something still waiting in the queue.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  message.message = WM_NULL;
  while (message.message != WM_QUIT) {
    PumpMediaWindows();
    bool taken;
    // An active program polls, so that it can draw when the queue is empty. An inactive one blocks
    // in GetMessage and uses no processor time. GetMessage returns 0 for the quit message and -1
    // for an error, and neither is dispatched.
    if (active) {
      taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
    } else {
      const BOOL got = GetMessageA(&message, nullptr, 0, 0);
      taken = got != 0 && got != -1;
    }
    if (message.message == WM_QUIT) break;  // nothing runs after the quit message
    if (taken) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      // Goes back for the next message, so a frame runs only after the queue has been emptied.
      continue;
    }
    if (active && ready && IntroState >= 2) {
      // WM_CLOSE is handled inside SendMessage and posts the quit message, which the next pass
      // picks up. If both conditions hold, the second close does nothing because of closing_.
      if (FAILED(AdvanceFrame())) SendMessageA(window, WM_CLOSE, 0, 0);
      if (QuitRequested) SendMessageA(window, WM_CLOSE, 0, 0);
      continue;
    }
    if (!(active && ready)) {
      if (IntroState == 2) WatchMouseForIntro();
    }
    if (IntroState == 1) {
      ShowIntroPicture();
      WatchMouseForIntro();
    } else if (introPicture_.HoldsResources()) {
      introPicture_.Release();
    }
  }
  return message.wParam;
}

void D3DAppFramework::ShowIntroPicture() {
  const MediaFrame* picture = LatestMediaFrame(MciWindow);
  // Skips a picture already shown and one whose buffer does not match its size: 320 by 240 needs
  // 307200 bytes at four per pixel.
  if (device == nullptr || picture == nullptr || picture->serial == introPictureSerial_ ||
      picture->rgba.size() != size_t(picture->width) * size_t(picture->height) * 4)
    return;
  if (FAILED(device->TestCooperativeLevel())) return;
  // Recorded only after the device test, so a picture that came while the device was lost can
  // still be shown later if it is the latest.
  introPictureSerial_ = picture->serial;
  introPicture_.Show(device, picture->rgba.data(), picture->width, picture->height);
}

// Runs one frame: device check, update, drawing, statistics, presentation. A failure code makes
// the message loop close the program, so conditions that can pass, such as a lost device, have to
// return S_OK.
HRESULT D3DAppFramework::AdvanceFrame() {
  if (device == nullptr) return S_OK;
  HRESULT status = device->TestCooperativeLevel();
  if (FAILED(status)) {
    // Nothing can be done until the device may be reset, so the frame is skipped and the next call
    // asks again.
    if (status == D3DERR_DEVICELOST) return S_OK;
    if (status == D3DERR_DEVICENOTRESET) {
      // The desktop format may have changed while the device was lost, and a windowed back buffer
      // has to match it, so it is read again before the reset.
      if (windowed) {
        D3DDISPLAYMODE mode{};
        direct3D->GetAdapterDisplayMode(list.CurrentDevice().caps.AdapterOrdinal, &mode);
        StoreDesktopMode(mode);
        presentParams.BackBufferFormat = mode.Format;
      }
      return ResetDevice();
    }
    return status;
  }
  // With movement stopped the update is skipped but drawing goes on. A single step allows one
  // update and is cleared only once that has succeeded.
  if (frameMoving || singleStep) {
    status = UpdateFrame();
    if (FAILED(status)) return status;
    singleStep = 0;
    // A display-mode change that failed during the update released the device; the window
    // is closing.
    if (device == nullptr) return S_OK;
  }
  status = RenderFrame();
  if (FAILED(status)) return status;

  const float now = static_cast<float>(timeGetTime());
  ++FpsFrameCount;
  // Measured over the real time passed, which is a little more than a second: 61 frames in 1017 ms
  // give 61 / 1017 * 1000 = 59.98 fps.
  if (now - FpsLastTime > 1000.0f) {
    fps = static_cast<float>(FpsFrameCount) / (now - FpsLastTime) * 1000.0f;
    FpsFrameCount = 0;
    FpsLastTime = now;
    D3DDISPLAYMODE mode{};
    direct3D->GetAdapterDisplayMode(list.CurrentDevice().caps.AdapterOrdinal, &mode);
    std::snprintf(frameStatsText, sizeof frameStatsText, "%.02f fps (%dx%dx%d)", static_cast<double>(fps),
                  static_cast<int>(backBufferDesc.Width), static_cast<int>(backBufferDesc.Height),
                  mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16);
  }
  device->Present(nullptr, nullptr, nullptr, nullptr);
  return S_OK;
}

// Pauses nest. After two pauses, one resume brings the count from 2 to 1 and ready stays 0, so
// each pause needs its own resume.
int D3DAppFramework::SetPaused(BOOL pause) {
  const int step = pause ? 1 : -1;
  PauseCount += step;
  ready = PauseCount == 0 ? 1 : 0;
  return step;
}

HRESULT D3DAppFramework::Cleanup3DEnvironment() {
  ExitLine("Entering Cleanup3DEnvironment");
  // Both flags drop first, so that no frame starts while the objects are being removed.
  active = 0;
  ready = 0;
  introPicture_.Release();
  if (device != nullptr) {
    ExitLine("->Entering InvalidateDeviceObjects");
    InvalidateDeviceObjects();
    ExitLine("->Entering DeleteDeviceObjects");
    DeleteDeviceObjects();
    device->Release();
    device = nullptr;
    if (direct3D != nullptr) direct3D->Release();
    direct3D = nullptr;
    ExitLine("D3D deleted");
  }
  // Runs even when there was no device, and its result is the result of the whole cleanup.
  return FinalCleanup();
}

void D3DAppFramework::Shutdown() {
  // Only the first close of the window shuts down; later ones find it under way or done.
  if (closing_) return;
  // Set before the work begins, because messages handled during the teardown can bring another
  // WM_CLOSE back here.
  closing_ = true;
  ExitLine("WM_CLOSE \n");
  Cleanup3DEnvironment();
  ExitLineRaw("Clean up 3D Env \n");
  ExitLineRaw("Stop and reset Str. Sound \n");
  ReleaseDirectInput();
  ExitLineRaw("Free Direct Input \n");
  // Sends WM_DESTROY before it returns, so OnDestroy deletes the sound manager within this call.
  // Detaching has to wait until afterwards, as the destroy observer is still needed while the
  // window goes.
  DestroyWindow(window);
  DetachFromPlatform();
  ExitLineRaw("Destroy Window \n");
  ExitLineRaw("PostQuitMessage\n");
  PostQuitMessage(0);
}

void D3DAppFramework::OnDestroy() {
  ExitLineRaw("WM_DESTROY: \n");
  ExitLineRaw("PostThreadMessage WM_QUIT \n");
  ExitLine("WaitFSO \n");
  ExitLine("Close Notify Thread \n");
  ExitLine("Close Notification Event\n");
  ExitLineRaw("Streaming sound deleted\n");
  // FailStartup may have deleted the sound manager already and left the pointer null.
  if (GameSoundManager != nullptr) {
    delete GameSoundManager;
    GameSoundManager = nullptr;
  }
  ExitLineRaw("Sound manager deleted \n");
}

// A case that breaks also gets the system's default handling at the end; a case that returns
// replaces it.
LRESULT D3DAppFramework::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // A minimised window clears active, which stops the frames and makes the message loop wait
      // for messages.
      active = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? 0 : 1;
      break;
    case WM_ACTIVATE:
      if (wParam != 0) {
        // DirectInput devices can lose their acquisition when the window loses the focus, so they
        // are acquired again on activation.
        if (mouseDevice != nullptr) mouseDevice->Acquire();
        if (keyboardDevice != nullptr) keyboardDevice->Acquire();
      }
      break;
    case WM_SETCURSOR:
      if (active && ready && !windowed) {
        SetCursor(nullptr);
        if (showCursorFullscreen && device != nullptr) device->ShowCursor(TRUE);
        // Returning nonzero keeps the default handling from putting the class cursor back.
        return 1;
      }
      break;
    case WM_GETMINMAXINFO:
      if (lParam != 0) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{100, 100};
      break;
    case WM_NCHITTEST:
      // Reporting the client area everywhere leaves no border or caption to drag in full screen.
      if (!windowed) return HTCLIENT;
      break;
    case WM_SYSCOMMAND:
      if (!windowed) {
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing: 0xF012 becomes 0xF010, which is SC_MOVE.
        switch (wParam & 0xFFF0u) {
          case SC_SIZE:
          case SC_MOVE:
          case SC_MAXIMIZE:
          case SC_KEYMENU:
          case SC_MONITORPOWER:
            return 1;
          default:
            break;
        }
      }
      break;
    case WM_ENTERMENULOOP:
      // The input devices are given up so that the menu can use the mouse and keyboard;
      // WM_EXITMENULOOP acquires them again and ends the pause.
      if (mouseDevice != nullptr) mouseDevice->Unacquire();
      if (keyboardDevice != nullptr) keyboardDevice->Unacquire();
      SetPaused(TRUE);
      break;
    case WM_EXITMENULOOP:
      if (mouseDevice != nullptr) mouseDevice->Acquire();
      if (keyboardDevice != nullptr) keyboardDevice->Acquire();
      SetPaused(FALSE);
      break;
    case WM_POWERBROADCAST:
      if (wParam == 0 || wParam == 7) return 1;
      break;
    case WM_EXITSIZEMOVE:
      if (active && windowed) {
        GetWindowRect(window, &windowRect);
        const RECT previous = clientRect;
        GetClientRect(window, &clientRect);
        // A window that was merely moved keeps its back buffer; only a changed client size costs a
        // reset. The new position has been saved above in either case.
        if (clientRect.right - clientRect.left != previous.right - previous.left ||
            clientRect.bottom - clientRect.top != previous.bottom - previous.top) {
          ready = 0;
          presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
          presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
          if (FAILED(ResetDevice())) {
            ShowErrorMessage(kAppErrResetFailed, kErrorKindExit);
            SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
          }
          ready = 1;
        }
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kCommandChangeDevice:
          if (active && ready) {
            // Holds a pause for the whole change. A failed change keeps it, as the program is
            // about to close.
            SetPaused(TRUE);
            if (SUCCEEDED(ChangeDisplayMode())) {
              SetPaused(FALSE);
            } else {
              // The change has shown its box with the exit suffix: the game closes.
              SendMessageA(window, WM_CLOSE, 0, 0);
            }
          }
          return 0;
        case kCommandToggleFullscreen:
          if (active && ready && FAILED(SwitchScreenMode())) {
            ShowErrorMessage(kAppErrResetFailed, kErrorKindExit);
            SendMessageA(window, WM_CLOSE, 0, 0);
          }
          return 0;
        case kCommandToggleFrameMoving:
          frameMoving = frameMoving ? 0 : 1;
          break;
        case kCommandSingleStep:
          frameMoving = 0;
          singleStep = 1;
          break;
        case kCommandExit:
          if (MciWindow != nullptr) {
            MCIWndClose(MciWindow);
            MCIWndDestroy(MciWindow);
            // Cleared before WM_CLOSE is sent, so that the teardown does not meet a destroyed
            // media window.
            MciWindow = nullptr;
          }
          ExitLineRaw("IDM_EXIT:\n");
          SendMessageA(window, WM_CLOSE, 0, 0);
          EnterRootFolder();
          ExitLineRaw("SendMessage WM_CLOSE  OK\n");
          return 0;
        default:
          break;
      }
      break;
    case MCIWNDM_NOTIFYMODE:
      if (hwnd == window) HandleMediaNotification(wParam, lParam);
      break;
    case kMessageMediaError:
      LaunchLine("MCI ERROR !!!");
      break;
    case WM_CLOSE:
      Shutdown();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Prepares the folder path and the logs before any other step; false makes WinMain leave without
// touching the application object.
bool EnterProgram() {
  CaptureRootPath();
  if (RootPath[0] == '\0') {
    // Every file access starts from RootPath; without it files would land elsewhere.
    std::fprintf(stderr, "Brinemoor: the path of the game folder is too long.\n");
    return false;
  }
  ReadDebugSwitch();
  StartLogs();
  return true;
}

int WinMain(D3DAppFramework& app, HINSTANCE instance) {
  if (!EnterProgram()) return 0;
  if (FAILED(app.Startup(instance))) {
    // Needed because Startup can fail after it has attached the hook and the observer; before that
    // point the call does nothing.
    app.DetachFromPlatform();
    return 0;
  }
  PlayIntro();
  const int result = static_cast<int>(app.RunMessageLoop());
  // Shutdown has normally detached already, which makes this a repeat without effect. The result
  // is the quit message's code, 0 when Shutdown posted it.
  app.DetachFromPlatform();
  return result;
}
