// Windows, window classes and the message queue. The main window is an SDL window (real
// backend, sdl_window.cpp) or a handle with a size, style, visibility and focus (headless
// twin, headless_windows.h); messages
// live in one queue per thread, with the Windows semantics of peek, get, post, send and
// dispatch. Backend events (minimise, restore, focus, close, resize) enter the queue as the
// window messages a window procedure expects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/win_types.h"
#include "platform/window/window_handles.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using HINSTANCE = void*;
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;
using HMENU = void*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// What WM_GETMINMAXINFO lets the procedure change.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFFu); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFFu); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// ---- Message numbers ------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;
// WM_ACTIVATE wParam (low word).
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;
// WM_SYSCOMMAND wParam (the low four bits are the system's own).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
// WM_NCHITTEST results, also the low word of WM_SETCURSOR's lParam.
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// ---- Styles, show commands, positions -------------------------------------------------------
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

constexpr DWORD WS_OVERLAPPED = 0x00000000u;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_MINIMIZE = 0x20000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_DLGFRAME = 0x00400000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The standard arrow cursor, as LoadCursorA(nullptr, IDC_ARROW) names it.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(32512));

// The frame our windows draw around their client area, by style: a sizing border of
// 4 pixels, a thin border of 1 (3 for a dialog frame), a caption of 19.
constexpr int kSizingBorder = 4;
constexpr int kThinBorder = 1;
constexpr int kDialogBorder = 3;
constexpr int kCaptionHeight = 19;

// ---- Classes and windows ----------------------------------------------------------------------

// One window procedure per class name; registering a name twice fails (returns 0).
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
inline ATOM RegisterClass(const WNDCLASSA* windowClass) { return RegisterClassA(windowClass); }

// Creates a window of a registered class. A window without WS_CHILD is top-level and gets a
// native window from the backend; a child lives inside its parent (position relative to the
// parent's client area) and has none. The procedure receives WM_CREATE (-1 refuses the
// window), then, when the window is visible, WM_SIZE and, for a top-level one, WM_ACTIVATE.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
inline HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                           int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
}
// Sends WM_DESTROY to the window, then to its children (and theirs), and forgets them all;
// messages still queued for them are dropped. FALSE for a handle that names no window.
BOOL DestroyWindow(HWND window);
// Called for each window being destroyed, after its WM_DESTROY, so that facets keeping their
// own child windows under it (the media window) destroy them with it.
using DestroyObserver = std::function<void(HWND window)>;
int AddDestroyObserver(DestroyObserver observer);
void RemoveDestroyObserver(int id);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);

// Grows a client rectangle to the window rectangle of that style (no menu bar is drawn).
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
// Screen coordinates of the whole window; the client rectangle starts at (0, 0).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);

LONG GetWindowLongA(HWND window, int index);
// GWL_STYLE: changes the style (border, sizing, visibility) and returns the previous one.
LONG SetWindowLongA(HWND window, int index, LONG value);
inline LONG GetWindowLong(HWND window, int index) { return GetWindowLongA(window, index); }
inline LONG SetWindowLong(HWND window, int index, LONG value) { return SetWindowLongA(window, index, value); }
// Returns whether the window was visible before. Sends WM_SIZE when the window's state
// (hidden, minimised, maximised, restored) changes.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Moves and sizes the window by its window rectangle; `insertAfter` is accepted (no z-order).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// The top-level window that has the user's attention: set on creation of a visible window and
// by the backend's focus events. Foreground input devices follow it.
HWND GetActiveWindow();
HWND GetForegroundWindow();
// Called whenever a window gains or loses the activation (foreground input follows it).
using ActivationObserver = std::function<void(HWND window, bool active)>;
int AddActivationObserver(ActivationObserver observer);
void RemoveActivationObserver(int id);

// ---- Messages ---------------------------------------------------------------------------------

// Takes (PM_REMOVE) or looks at the first message for `window` (null: any of this thread's)
// in the range [first, last] (0, 0: all); FALSE when none waits.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message and takes it: 0 for WM_QUIT, -1 for a bad window, else non-zero.
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
// Queues a message for the thread of `window` (null: this thread). FALSE for a bad window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once and returns its result (0 for a bad window).
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessageA(const MSG* message);
// Accepted; typed characters come from the input facet, so nothing is generated here.
BOOL TranslateMessage(const MSG* message);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the code for this thread; it is taken after the messages before it.
void PostQuitMessage(int exitCode);

inline BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  return PeekMessageA(message, window, first, last, remove);
}
inline BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last) {
  return GetMessageA(message, window, first, last);
}
inline BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam);
}
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(window, message, wParam, lParam);
}
inline LRESULT DispatchMessage(const MSG* message) { return DispatchMessageA(message); }
inline LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Cursor -----------------------------------------------------------------------------------

BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
// Adds one to the display counter (show) or takes one away; the cursor shows while it is >= 0.
int ShowCursor(BOOL show);
// Null hides the cursor over the window; returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
inline HCURSOR LoadCursor(HINSTANCE instance, const char* name) { return LoadCursorA(instance, name); }

// ---- Backends ---------------------------------------------------------------------------------

// What a backend does for top-level windows; the layer above keeps styles, rectangles,
// procedures and queues, identical for both backends.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  // Makes the native window (`*native` stays null when the backend has none). False: failure.
  virtual bool Create(const char* title, const RECT& client, DWORD style, void** native) = 0;
  virtual void Destroy(void* native) = 0;
  // Brings the native window in line with a new style (border, sizing, shown, minimised...).
  virtual void ApplyStyle(void* native, DWORD style) = 0;
  // Moves the client area to screen rectangle `client`.
  virtual void Move(void* native, const RECT& client) = 0;
  // Turns waiting backend events into window events (see the functions below).
  virtual void Pump() = 0;
  // Waits up to `milliseconds` for a backend event; false when the backend has no events of
  // its own (the message queue's condition is waited on instead).
  virtual bool WaitForEvent(int milliseconds) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual POINT GetCursorPos() = 0;
  virtual void ShowCursor(bool visible) = 0;
};

// Installs a backend; nullptr goes back to the real one (SDL).
void SetWindowBackend(WindowBackend* backend);
WindowBackend& SdlWindows();
// Whether SDL windows are made ready for an OpenGL context (the default: the graphics device
// needs it). Without it no OpenGL library is loaded, for programs and tests that draw none.
void SetSdlWindowsOpenGl(bool enabled);
// Opens the display the SDL windows go on: the X or Wayland display the environment names,
// or the video driver SDL_VIDEODRIVER asks for (the tests' "offscreen"). SDL's offscreen and
// dummy drivers are never fallen back on unasked, since nothing they show can be seen.
// False without a display, with the reason in `why`.
bool OpenDisplay(std::string& why);
// SDL's video system turns SIGINT and SIGTERM into a quit request, which the game hands on
// as WM_CLOSE. A program whose windows belong to another toolkit (the setup program) calls
// this before anything starts SDL's video, so that the signals end it as any program.
void LeaveSignalsToTheirDefault();

// Window events, reported by backends (and by the headless twin for tests). Each updates the
// window's state and queues the messages a Windows window would get.
void WindowMinimized(HWND window);                       // WM_SIZE SIZE_MINIMIZED
void WindowHidden(HWND window);                          // WM_SIZE SIZE_MAXHIDE
void WindowRestored(HWND window, bool maximized);        // WM_SIZE SIZE_RESTORED or SIZE_MAXIMIZED
void WindowResized(HWND window, int width, int height);  // WM_SIZE, then WM_EXITSIZEMOVE
void WindowMoved(HWND window, int clientX, int clientY);
void WindowFocusChanged(HWND window, bool gained);  // WM_ACTIVATE WA_ACTIVE / WA_INACTIVE
void WindowCloseRequested(HWND window);             // WM_CLOSE
void WindowCursorMoved(HWND window);                // WM_SETCURSOR, one at a time
// A request to end the program (a signal): WM_CLOSE to every top-level window.
void ProgramQuitRequested();
