/*
 * Keeps the windows, their styles and client rectangles, and one message queue per thread in a
 * single WindowState. Calls that restyle or move a window change its record first and then tell
 * the backend; events from the backend come in through the functions at the end, which update the
 * record and post a message. Posted messages wait in the owning thread's queue until PeekMessageA
 * or GetMessageA takes them, while SendMessageA calls the procedure directly. A class must be
 * registered before its windows are created. The lock is not held while a procedure or an observer
 * runs, so these may post messages and create or destroy windows.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"

namespace {

// The facet's own account of one window, which the queries answer from without asking the backend.
// A child has no native window, yet its client rectangle is in screen coordinates like any other.
struct WindowRecord {
  std::string className;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  RECT client{};  // screen coordinates
  HWND parent = nullptr;
  std::vector<HWND> children;
  // The thread that created the window; messages posted to it go to this thread's queue.
  std::thread::id owner;
  bool destroying = false;
};

// One queue per thread; posts from other threads reach it under the lock.
struct MessageQueue {
  std::deque<MSG> messages;
  std::condition_variable posted;
};

struct WindowState {
  std::mutex lock;  // guards `windows` and the queues
  std::map<HWND, WindowRecord> windows;
  std::map<std::thread::id, MessageQueue> queues;
  std::map<std::string, WNDPROC> classes;
  WindowBackend* backend = nullptr;
  HWND active = nullptr;
  // ShowCursor counts up and down here. The pointer is visible only while this is 0 or more and
  // `cursor` is set.
  int cursorCount = 0;
  HCURSOR cursor = nullptr;
  std::map<int, ActivationObserver> activationObservers;
  std::map<int, DestroyObserver> destroyObservers;
  // Shared by both observer maps, so no id is given out twice between them.
  int nextObserver = 0;
};

WindowState& State() {
  static WindowState state;
  return state;
}

// Looked up on every call, so a newly installed backend takes over at once, and SDL's is not built
// until it is needed.
WindowBackend& Backend() {
  WindowState& state = State();
  return state.backend ? *state.backend : SdlWindows();
}

// The pointer survives changes to other windows but dies with its own entry. A procedure can
// destroy its window, so look the window up again after sending a message.
WindowRecord* Find(HWND window) {
  auto found = State().windows.find(window);
  return found == State().windows.end() ? nullptr : &found->second;
}

bool IsTopLevel(const WindowRecord& record) { return (record.style & WS_CHILD) == 0; }

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

LPARAM SizeParam(const RECT& client) {
  return MAKELPARAM(static_cast<WORD>(Width(client)), static_cast<WORD>(Height(client)));
}

// A range of 0 to 0 means no filter, as in Windows.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null window matches every message, including those posted to no window.
bool Matches(const MSG& message, HWND window, UINT first, UINT last) {
  return (window == nullptr || message.hwnd == window) && InRange(message.message, first, last);
}

// Takes or copies the first matching message of this thread's queue.
bool TakeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove) {
  WindowState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Indexing creates the queue when a thread first reads from it, so a thread needs no set-up.
  MessageQueue& queue = state.queues[std::this_thread::get_id()];
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    // WM_QUIT is taken whatever the filter, as a loop waiting on one window must still end.
    if (it->message != WM_QUIT && !Matches(*it, window, first, last)) continue;
    if (out) *out = *it;
    if (remove) queue.messages.erase(it);
    return true;
  }
  return false;
}

void Enqueue(std::thread::id thread, const MSG& message) {
  WindowState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  MessageQueue& queue = state.queues[thread];
  queue.messages.push_back(message);
  // Wakes the owner if it sleeps in GetMessageA, which then tests its own filter again.
  queue.posted.notify_all();
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG made{};
  made.hwnd = window;
  made.message = message;
  made.wParam = wParam;
  made.lParam = lParam;
  made.time = timeGetTime();
  // `pt` stays (0, 0): posts come from any thread, and the cursor belongs to the window's.
  return made;
}

// Frame widths around the client area for a style.
RECT FrameOf(DWORD style) {
  RECT frame{0, 0, 0, 0};
  int border = 0;
  // The sizing frame is tested first because a style may carry a caption as well; one border width
  // is chosen, not the sum.
  if (style & WS_THICKFRAME) {
    border = kSizingBorder;
  } else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME)) {
    border = kDialogBorder;
  } else if (style & WS_BORDER) {
    border = kThinBorder;
  }
  frame.left = frame.right = frame.top = frame.bottom = border;
  // The caption adds to the top alone: a sizable window with a caption has kSizingBorder +
  // kCaptionHeight above and kSizingBorder on the other three sides.
  if ((style & WS_CAPTION) == WS_CAPTION) frame.top += kCaptionHeight;
  return frame;
}

void NotifyActivation(HWND window, bool active) {
  // Copied: an observer may add or remove observers.
  const auto observers = State().activationObservers;
  for (const auto& [id, observer] : observers) observer(window, active);
}

// Records the new active window before telling anyone, so an observer that asks GetActiveWindow
// gets the new answer, and tells the loser before the winner. A loss counts only for the window
// that is active now: if B gains the focus before A's loss arrives, the late loss changes nothing.
void SetActive(HWND window, bool gained) {
  WindowState& state = State();
  const HWND previous = state.active;
  if (gained) {
    if (previous == window) return;
    state.active = window;
    if (previous) NotifyActivation(previous, false);
    NotifyActivation(window, true);
  } else if (previous == window) {
    state.active = nullptr;
    NotifyActivation(window, false);
  }
}

}  // namespace

void SetWindowBackend(WindowBackend* backend) { State().backend = backend; }

// ---- Classes and windows ----------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
  auto& classes = State().classes;
  // A name already registered is refused and keeps its first procedure.
  if (classes.count(windowClass->lpszClassName)) return 0;
  classes[windowClass->lpszClassName] = windowClass->lpfnWndProc;
  return static_cast<ATOM>(classes.size());
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
  if (!className) return FALSE;
  return State().classes.erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU, HINSTANCE, void*) {
  // Everything that can be refused is checked before a record exists, so the early returns have
  // nothing to undo. Only a top-level window gets a native one and a title.
  WindowState& state = State();
  if (!className) return nullptr;
  auto found = state.classes.find(className);
  if (found == state.classes.end()) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  WindowRecord* parentRecord = Find(parent);
  if (child && !parentRecord) return nullptr;
  // A default x or width sets its partner too, whatever value was passed for it.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  // Window rectangle → client rectangle in screen coordinates.
  const RECT frame = FrameOf(style);
  // With a frame of 3 on each side, a 640 by 480 window at (100, 100) gets the client rectangle
  // (103, 103) to (737, 577).
  RECT client{x + frame.left, y + frame.top, x + std::max(width, 0) - frame.right,
              y + std::max(height, 0) - frame.bottom};
  // A window smaller than its frame gets an empty client area, not a negative one.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  // A child's position is given relative to its parent's client area and is stored in screen
  // coordinates.
  if (child) {
    client.left += parentRecord->client.left;
    client.right += parentRecord->client.left;
    client.top += parentRecord->client.top;
    client.bottom += parentRecord->client.top;
  }
  void* native = nullptr;
  if (!child && !Backend().Create(title ? title : "", client, style, &native)) return nullptr;
  const HWND window = CreateWindowHandle(native, child ? parent : nullptr);
  WindowRecord record;
  record.className = className;
  // Copied out of the class, so unregistering the class later does not affect this window.
  record.procedure = found->second;
  record.style = style;
  record.client = client;
  record.parent = child ? parent : nullptr;
  record.owner = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.windows[window] = record;
  }
  if (child) Find(parent)->children.push_back(window);
  // The record must be stored by now, since SendMessageA finds the procedure through it. An answer
  // of -1 refuses the window, which is then taken down in the ordinary way, WM_DESTROY included.
  if (SendMessageA(window, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (style & WS_VISIBLE) {
    // Sent, not posted: the procedure has handled its size and, for a top-level window, its
    // activation before the creator gets the handle.
    SendMessageA(window, WM_SIZE, (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED, SizeParam(client));
    if (!child) {
      SetActive(window, true);
      SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
  }
  return window;
}

// Takes a window down in stages. The procedure and the observers hear of it while the record and
// the native window still exist; then the children go, then the link from the parent, the record
// with its waiting messages, the handle and last the native window.
BOOL DestroyWindow(HWND window) {
  WindowRecord* record = Find(window);
  if (!record || record->destroying) return FALSE;
  // Set before WM_DESTROY, so a procedure that calls DestroyWindow again gets FALSE and not a
  // second teardown.
  record->destroying = true;
  SendMessageA(window, WM_DESTROY, 0, 0);
  {
    const auto observers = State().destroyObservers;
    for (const auto& [id, observer] : observers) observer(window);
  }
  // The procedure may have destroyed children itself; take the list as it is now.
  record = Find(window);
  // A copy, because each child removes itself from its parent's list while the loop runs.
  const std::vector<HWND> children = record->children;
  for (HWND child : children) DestroyWindow(child);
  record = Find(window);
  if (record->parent) {
    if (WindowRecord* parent = Find(record->parent)) {
      auto& siblings = parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
  }
  // Fetched while the handle still leads to it; the handle is destroyed before the native window.
  void* native = NativeWindowOf(window);
  WindowState& state = State();
  // Comes before the record is erased, so observers told of the deactivation can still query the
  // window.
  SetActive(window, false);
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.windows.erase(window);
    // Messages still waiting for the window leave every thread's queue, so a loop cannot take one
    // for a handle that is gone. WM_QUIT carries no window and stays.
    for (auto& [thread, queue] : state.queues) {
      auto& messages = queue.messages;
      messages.erase(
          std::remove_if(messages.begin(), messages.end(), [window](const MSG& m) { return m.hwnd == window; }),
          messages.end());
    }
  }
  DestroyWindowHandle(window);
  if (native) Backend().Destroy(native);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

HWND GetParent(HWND window) {
  const WindowRecord* record = Find(window);
  return record ? record->parent : nullptr;
}

// Turns a client rectangle into the window rectangle, the reverse of what CreateWindowExA does
// with the frame. The menu argument is ignored, so no room is made for a menu.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL) {
  if (!rect) return FALSE;
  const RECT frame = FrameOf(style);
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const WindowRecord* record = Find(window);
  if (!record || !rect) return FALSE;
  *rect = record->client;
  return AdjustWindowRect(rect, record->style, FALSE);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const WindowRecord* record = Find(window);
  if (!record || !rect) return FALSE;
  *rect = RECT{0, 0, Width(record->client), Height(record->client)};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  const WindowRecord* record = Find(window);
  if (!record || !point) return FALSE;
  point->x += record->client.left;
  point->y += record->client.top;
  return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
  const WindowRecord* record = Find(window);
  if (!record || index != GWL_STYLE) return 0;
  return static_cast<LONG>(record->style);
}

// Returns the previous style. The client area is unchanged, so no WM_SIZE is sent from here.
LONG SetWindowLongA(HWND window, int index, LONG value) {
  WindowRecord* record = Find(window);
  if (!record || index != GWL_STYLE) return 0;
  const DWORD previous = record->style;
  // Keep the client area where it is on screen; the frame follows the new style.
  record->style = static_cast<DWORD>(value);
  if (void* native = NativeWindowOf(window)) Backend().ApplyStyle(native, record->style);
  return static_cast<LONG>(previous);
}

BOOL ShowWindow(HWND window, int command) {
  WindowRecord* record = Find(window);
  if (!record) return FALSE;
  const BOOL wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
  // The new style is worked out on a copy, so it can be compared with the old one to see whether
  // anything changed.
  DWORD style = record->style;
  WPARAM sizeKind = SIZE_RESTORED;
  switch (command) {
    case SW_HIDE:
      style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      style = (style | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
      sizeKind = SIZE_MINIMIZED;
      break;
    case SW_SHOWMAXIMIZED:
      style = (style | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
      sizeKind = SIZE_MAXIMIZED;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      style = (style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
      break;
    default:  // SW_SHOW, SW_SHOWNOACTIVATE and the rest keep the state
      style |= WS_VISIBLE;
      if (style & WS_MINIMIZE) sizeKind = SIZE_MINIMIZED;
      if (style & WS_MAXIMIZE) sizeKind = SIZE_MAXIMIZED;
      break;
  }
  const DWORD previous = record->style;
  record->style = style;
  if (void* native = NativeWindowOf(window)) Backend().ApplyStyle(native, style);
  // Repeating a command that changes nothing sends no message, and neither does hiding. The
  // message is sent directly, so it has been handled before ShowWindow returns.
  if (style != previous && (style & WS_VISIBLE)) {
    SendMessageA(window, WM_SIZE, sizeKind, SizeParam(record->client));
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  const WindowRecord* record = Find(window);
  return record && (record->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  const WindowRecord* record = Find(window);
  return record && (record->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  WindowRecord* record = Find(window);
  if (!record) return FALSE;
  // The arguments describe the outer window rectangle, so the current one is worked out first. A
  // position or size the flags tell to keep is taken from it, and removing the frame again below
  // gives back the same client values.
  RECT outer = record->client;
  AdjustWindowRect(&outer, record->style, FALSE);
  if (flags & SWP_NOMOVE) {
    x = outer.left;
    y = outer.top;
  }
  if (flags & SWP_NOSIZE) {
    width = Width(outer);
    height = Height(outer);
  }
  const RECT frame = FrameOf(record->style);
  // Recorded before the backend moves the window. The size event SDL sends back then equals the
  // record and is not taken for a resize by the user.
  record->client = RECT{x + frame.left, y + frame.top, x + width - frame.right, y + height - frame.bottom};
  if (record->client.right < record->client.left) record->client.right = record->client.left;
  if (record->client.bottom < record->client.top) record->client.bottom = record->client.top;
  void* native = NativeWindowOf(window);
  if (native) Backend().Move(native, record->client);
  if (flags & SWP_SHOWWINDOW) record->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) record->style &= ~WS_VISIBLE;
  if (native && (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
    Backend().ApplyStyle(native, record->style);
  }
  return TRUE;
}

// One value answers both calls: when another program has the focus, both give null.
HWND GetActiveWindow() { return State().active; }
HWND GetForegroundWindow() { return State().active; }

int AddActivationObserver(ActivationObserver observer) {
  WindowState& state = State();
  state.activationObservers[++state.nextObserver] = std::move(observer);
  return state.nextObserver;
}

void RemoveActivationObserver(int id) { State().activationObservers.erase(id); }

int AddDestroyObserver(DestroyObserver observer) {
  WindowState& state = State();
  state.destroyObservers[++state.nextObserver] = std::move(observer);
  return state.nextObserver;
}

void RemoveDestroyObserver(int id) { State().destroyObservers.erase(id); }

// ---- Messages ---------------------------------------------------------------------------------

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  // Pumping first turns the backend's waiting events into posted messages, so this same call can
  // return them.
  Backend().Pump();
  return TakeMessage(message, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  // An unknown window answers -1, which is not FALSE, so a message loop has to test for it
  // separately.
  if (window && !Find(window)) return -1;
  WindowState& state = State();
  for (;;) {
    Backend().Pump();
    MSG taken{};
    if (TakeMessage(&taken, window, first, last, true)) {
      if (message) *message = taken;
      return taken.message == WM_QUIT ? FALSE : TRUE;
    }
    // Real backends wake on their own events (a post from another thread is seen within the
    // wait's time-out); the headless twin sleeps on the queue until something is posted.
    if (Backend().WaitForEvent(10)) continue;
    std::unique_lock<std::mutex> guard(state.lock);
    MessageQueue& queue = state.queues[std::this_thread::get_id()];
    // The condition is tested under the lock before sleeping, so a message posted since
    // TakeMessage looked is not missed. One outside the filter does not end the wait.
    queue.posted.wait(guard, [&] {
      return std::any_of(queue.messages.begin(), queue.messages.end(),
                         [&](const MSG& m) { return m.message == WM_QUIT || Matches(m, window, first, last); });
    });
  }
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A message for no window goes to the caller's own queue; one for a window goes to the thread
  // that created it, whoever posts.
  std::thread::id thread = std::this_thread::get_id();
  if (window) {
    WindowState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.windows.find(window);
    if (found == state.windows.end()) return FALSE;
    thread = found->second.owner;
  }
  // Called after the guarded block has ended, because Enqueue takes the same lock and a std::mutex
  // cannot be locked twice by one thread.
  Enqueue(thread, MakeMessage(window, message, wParam, lParam));
  return TRUE;
}

// Runs the procedure at once on the calling thread, past the queue. An unknown window gives 0,
// which looks the same as a procedure answering 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowRecord* record = Find(window);
  if (!record || !record->procedure) return 0;
  return record->procedure(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
  // Messages without a window, WM_QUIT among them, have no procedure to go to.
  if (!message || !message->hwnd) return 0;
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG* message) {
  (void)message;
  // No character messages are produced from key messages here.
  return FALSE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR:
      // Only a pointer over the client area gets the arrow. This also makes the pointer visible
      // for the first time if nothing else has set a cursor.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return FALSE;
    case WM_SYSCOMMAND:
      // Windows keeps the low four bits of a system command for its own use, so they are masked
      // off before comparing.
      switch (wParam & 0xFFF0u) {
        case SC_CLOSE:
          // Posted, so the window's own procedure receives WM_CLOSE later and can handle it
          // differently from the default above.
          PostMessageA(window, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_SHOWMAXIMIZED);
          break;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_POWERBROADCAST:
      return TRUE;
    default:
      (void)wParam;
      return 0;
  }
}

void PostQuitMessage(int exitCode) {
  // Widened through the signed type first, so a negative exit code can be read back from wParam
  // unchanged.
  MSG quit = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<std::intptr_t>(exitCode)), 0);
  Enqueue(std::this_thread::get_id(), quit);
}

// ---- Cursor -----------------------------------------------------------------------------------

BOOL SetCursorPos(int x, int y) {
  Backend().SetCursorPos(x, y);
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = Backend().GetCursorPos();
  return TRUE;
}

int ShowCursor(BOOL show) {
  WindowState& state = State();
  // Hides add up: after two of them from 0 the count is -2, and two shows are needed before the
  // pointer can return.
  state.cursorCount += show ? 1 : -1;
  Backend().ShowCursor(state.cursorCount >= 0 && state.cursor != nullptr);
  return state.cursorCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
  WindowState& state = State();
  const HCURSOR previous = state.cursor;
  state.cursor = cursor;
  // A null cursor hides the pointer whatever the count is; a new cursor appears only if the count
  // allows it.
  Backend().ShowCursor(state.cursorCount >= 0 && cursor != nullptr);
  return previous;
}

HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  // The one system cursor the game asks for; the backend draws its own arrow for it.
  return name == IDC_ARROW ? const_cast<char*>(IDC_ARROW) : nullptr;
}

// ---- Window events ----------------------------------------------------------------------------

namespace {
void PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window may be gone by the time its event arrives. PostMessageA would take a null handle for
  // a message to the thread itself, which the lookup prevents.
  if (Find(window)) PostMessageA(window, message, wParam, lParam);
}
}  // namespace

// Like the other event functions, records what the display has already done and does not call the
// backend, so the event is not echoed. The style changes at once, while the procedure hears of it
// only when the message is dispatched.
void WindowMinimized(HWND window) {
  WindowRecord* record = Find(window);
  if (!record) return;
  record->style = (record->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  PostTo(window, WM_SIZE, SIZE_MINIMIZED, 0);
}

void WindowHidden(HWND window) {
  WindowRecord* record = Find(window);
  if (!record) return;
  record->style &= ~WS_VISIBLE;
  PostTo(window, WM_SIZE, SIZE_MAXHIDE, 0);
}

void WindowRestored(HWND window, bool maximized) {
  WindowRecord* record = Find(window);
  if (!record) return;
  // Both state bits are cleared before one may be set again, so a window is not recorded as
  // minimized and maximized together.
  record->style = (record->style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (maximized) record->style |= WS_MAXIMIZE;
  PostTo(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, SizeParam(record->client));
}

void WindowResized(HWND window, int width, int height) {
  WindowRecord* record = Find(window);
  if (!record) return;
  // The top left corner stays where it is; a moved window is reported separately through
  // WindowMoved.
  record->client.right = record->client.left + std::max(width, 0);
  record->client.bottom = record->client.top + std::max(height, 0);
  const WPARAM kind = (record->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  PostTo(window, WM_SIZE, kind, SizeParam(record->client));
  // Each size event counts as a finished resize, so a procedure that waits for the end of sizing
  // can act on every one.
  PostTo(window, WM_EXITSIZEMOVE, 0, 0);
}

void WindowMoved(HWND window, int clientX, int clientY) {
  WindowRecord* record = Find(window);
  if (!record) return;
  const LONG width = Width(record->client);
  const LONG height = Height(record->client);
  record->client = RECT{clientX, clientY, clientX + width, clientY + height};
  // Each coordinate keeps its low 16 bits: -5 travels as 0xFFFB, and the reader must take it as a
  // signed 16-bit value.
  PostTo(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(clientX), static_cast<WORD>(clientY)));
}

void WindowFocusChanged(HWND window, bool gained) {
  if (!Find(window)) return;
  // GetActiveWindow and the observers change now; WM_ACTIVATE follows through the queue.
  SetActive(window, gained);
  PostTo(window, WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0);
}

void WindowCloseRequested(HWND window) { PostTo(window, WM_CLOSE, 0, 0); }

void WindowCursorMoved(HWND window) {
  WindowState& state = State();
  {
    // Windows asks for the cursor on every movement; one waiting request is enough.
    std::lock_guard<std::mutex> guard(state.lock);
    for (const MSG& m : state.queues[std::this_thread::get_id()].messages) {
      if (m.hwnd == window && m.message == WM_SETCURSOR) return;
    }
  }
  // Outside the block above, since posting takes the lock again.
  PostTo(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
         MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(WM_MOUSEMOVE)));
}

// Asks every top-level window to close and posts no WM_QUIT itself. Children are skipped, as they
// go down with their parents.
void ProgramQuitRequested() {
  std::vector<HWND> topLevel;
  for (const auto& [handle, record] : State().windows) {
    if (IsTopLevel(record)) topLevel.push_back(handle);
  }
  for (HWND window : topLevel) WindowCloseRequested(window);
}
