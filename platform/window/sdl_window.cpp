// The real window backend: one SDL window per top-level window.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/window/sdl_events.h"
#include "platform/window/window.h"

namespace {

// Read at each creation, so a change leaves the windows that already exist as they are.
bool g_openGl = true;

// Built on first use, so it is ready even for a caller that runs during static initialisation. The
// map is ordered by id, and ids rise, so observers are called in the order they were added.
std::map<int, SdlEventObserver>& Observers() {
  static std::map<int, SdlEventObserver> observers;
  return observers;
}

HWND WindowOfId(Uint32 id) { return WindowOfNative(SDL_GetWindowFromID(id)); }

Uint32 FlagsFor(DWORD style) {
  Uint32 flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  // WS_CAPTION is made of more than one bit, so the whole mask is compared. Only a style without
  // caption, sizing frame and thin border loses its decoration.
  if ((style & WS_CAPTION) != WS_CAPTION && !(style & (WS_THICKFRAME | WS_BORDER))) {
    flags |= SDL_WINDOW_BORDERLESS;
  }
  if (style & WS_MAXIMIZE) flags |= SDL_WINDOW_MAXIMIZED;
  if (style & WS_MINIMIZE) flags |= SDL_WINDOW_MINIMIZED;
  return flags;
}

// Create is the call that starts SDL's video. The pump, wait and cursor calls test SDL_WasInit
// first, so they can come before the first window and then do nothing.
class SdlWindowBackend final : public WindowBackend {
 public:
  bool Create(const char* title, const RECT& client, DWORD style, void** native) override {
    *native = nullptr;
    if (!EnsureSdlVideo()) return false;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const Uint32 flags = FlagsFor(style);
    // The graphics device makes its OpenGL context on this window; a display without
    // OpenGL still gets a window (for the loading text and message boxes).
    SDL_Window* window = nullptr;
    if (g_openGl) {
      window = SDL_CreateWindow(title, client.left, client.top, width, height, flags | SDL_WINDOW_OPENGL);
    }
    if (!window) window = SDL_CreateWindow(title, client.left, client.top, width, height, flags);
    if (!window) return false;
    *native = window;
    return true;
  }

  void Destroy(void* native) override { SDL_DestroyWindow(static_cast<SDL_Window*>(native)); }

  void ApplyStyle(void* native, DWORD style) override {
    SDL_Window* window = static_cast<SDL_Window*>(native);
    // The same mapping as at creation, so a window whose style changes later follows the same
    // border and sizing rules.
    const Uint32 wanted = FlagsFor(style);
    SDL_SetWindowBordered(window, (wanted & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, (wanted & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
    const Uint32 now = SDL_GetWindowFlags(window);
    // A hidden window returns here, so minimizing or maximizing waits until a style with
    // WS_VISIBLE arrives. Below, each call is made only where the flags read above differ from the
    // style.
    if (!(style & WS_VISIBLE)) {
      if (now & SDL_WINDOW_SHOWN) SDL_HideWindow(window);
      return;
    }
    if (!(now & SDL_WINDOW_SHOWN)) SDL_ShowWindow(window);
    if ((style & WS_MINIMIZE) && !(now & SDL_WINDOW_MINIMIZED)) {
      SDL_MinimizeWindow(window);
    } else if ((style & WS_MAXIMIZE) && !(now & SDL_WINDOW_MAXIMIZED)) {
      SDL_MaximizeWindow(window);
    } else if (!(style & (WS_MINIMIZE | WS_MAXIMIZE)) && (now & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
      SDL_RestoreWindow(window);
    }
  }

  void Move(void* native, const RECT& client) override {
    SDL_Window* window = static_cast<SDL_Window*>(native);
    SDL_SetWindowPosition(window, client.left, client.top);
    // The rectangle is the client area, which is also what SDL means by a window's size.
    SDL_SetWindowSize(window, client.right - client.left, client.bottom - client.top);
  }

  void Pump() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) DeliverSdlEvent(event);
  }

  bool WaitForEvent(int milliseconds) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // The null pointer leaves the event in SDL's queue for the next Pump to deliver. The answer is
    // true even after a time-out and makes GetMessageA pump again; false, when there is no video,
    // makes it sleep on its own queue.
    SDL_WaitEventTimeout(nullptr, milliseconds);
    return true;
  }

  void SetCursorPos(int x, int y) override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
  }

  POINT GetCursorPos() override {
    int x = 0;
    int y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
  }

  void ShowCursor(bool visible) override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
};

// Passes SDL's window events to the facet's event functions, which update the window's record and
// post the messages. Events whose window has no handle are dropped.
void TranslateWindowEvent(const SDL_WindowEvent& event) {
  const HWND window = WindowOfId(event.windowID);
  if (!window) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      WindowMinimized(window);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      WindowHidden(window);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      WindowRestored(window, false);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      WindowRestored(window, true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      // The event does not say whether the window is maximized, so the recorded style decides.
      WindowRestored(window, (GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZE) != 0);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      RECT client{};
      GetClientRect(window, &client);
      // Our own SetWindowPos also ends here; only a size that differs is a resize.
      if (client.right != event.data1 || client.bottom != event.data2) {
        WindowResized(window, event.data1, event.data2);
      }
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      WindowMoved(window, event.data1, event.data2);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      WindowFocusChanged(window, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      WindowFocusChanged(window, false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      WindowCloseRequested(window);
      break;
    case SDL_WINDOWEVENT_ENTER:
      WindowCursorMoved(window);
      break;
    default:
      break;
  }
}

}  // namespace

WindowBackend& SdlWindows() {
  static SdlWindowBackend backend;
  return backend;
}

void SetSdlWindowsOpenGl(bool enabled) { g_openGl = enabled; }

namespace {

// Why the display could not be opened, for OpenDisplay.
std::string& DisplayProblem() {
  static std::string why;
  return why;
}

bool VariableSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// Returns at once when video is already running. Each failure leaves its reason in DisplayProblem
// for OpenDisplay and is not otherwise remembered, so a later call tries again.
bool EnsureSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The environment variable or a hint set by the program.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool driverAsked = asked != nullptr && *asked != '\0';
  if (!driverAsked && !VariableSet("DISPLAY") && !VariableSet("WAYLAND_DISPLAY")) {
    DisplayProblem() =
        "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
        "(SDL_VIDEODRIVER=offscreen runs without one, showing nothing)";
    return false;
  }
  // A closed window is reported as its close request only; the framework decides to quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Window surfaces (the loading text) stay in memory instead of making an OpenGL renderer
  // current on the window that the graphics device takes over later.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // Copied at once, because a later SDL call may replace the error text.
    DisplayProblem() = std::string("the display cannot be opened: ") + SDL_GetError();
    return false;
  }
  // Unasked, SDL ends its search for a display on its offscreen driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool unseen = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (!driverAsked && unseen) {
    // Without this the SDL_WasInit test at the top would report success on the next call, with a
    // driver that shows nothing.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    DisplayProblem() = "the display that DISPLAY or WAYLAND_DISPLAY names cannot be opened";
    return false;
  }
  return true;
}

// `why` is written only on failure.
bool OpenDisplay(std::string& why) {
  if (EnsureSdlVideo()) return true;
  why = DisplayProblem();
  return false;
}

// SDL looks at this hint while it initialises, so the call must come before the first window is
// created or the display is opened.
void LeaveSignalsToTheirDefault() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

int AddSdlEventObserver(SdlEventObserver observer) {
  static int next = 0;
  // The counter is raised first, so ids start at 1 and are not reused after a removal.
  Observers()[++next] = std::move(observer);
  return next;
}

void RemoveSdlEventObserver(int id) { Observers().erase(id); }

void DeliverSdlEvent(const SDL_Event& event) {
  // Observers come before the translation and see every event, also the types the switch below
  // ignores.
  for (auto& [id, observer] : Observers()) observer(event);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      if (const HWND window = WindowOfId(event.motion.windowID)) WindowCursorMoved(window);
      break;
    case SDL_QUIT:
      // Nothing ends here: each top-level window is sent a close request and its procedure
      // decides.
      ProgramQuitRequested();
      break;
    default:
      break;
  }
}
