// The window layer on its headless twin: the message queue, window procedures, destruction,
// geometry and styles, and scripted events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/window/headless_windows.h"
#include "platform/window/window_surfaces.h"
#include "tests/platform/window_recorder.h"

namespace {

// Runs the window layer on the HeadlessWindows backend, where tests post, send or script events
// and then check the queue, the recorded messages and the window state. The fixture installs the
// backend before any window exists and removes it only after the windows are destroyed and the
// queue is drained. Windows come from Make with the recording class, so their messages land in the
// shared recorder. Scripted events wait for a pump, while creation, SendMessageA and DestroyWindow
// reach the procedure before they return.
constexpr DWORD kGameStyle = 0x11c40000u;

class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWindowBackend(&windows_);
    RegisterRecordingClass("Recording");
    // The recorder outlives a single test, so what an earlier test left there must go before
    // indexes such as Recorded()[0] mean anything.
    Recorded().clear();
    DrainQueue();
  }
  void TearDown() override {
    for (HWND window : created_) DestroyWindow(window);
    DrainQueue();
    // The backend was installed by address and is a member of this fixture, so it has to be
    // detached before the fixture is destroyed. The windows go first, while their backend is still
    // installed.
    SetWindowBackend(nullptr);
  }
  // Discards messages without dispatching them, so no procedure runs and nothing is recorded.
  // Unlike DispatchWaiting it does not stop at WM_QUIT, so a leftover quit message is removed too.
  static void DrainQueue() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Places the window at (10, 20); width and height are the outer size, frame included. Only
  // top-level windows are kept for TearDown, because destroying a parent takes its children with
  // it. A refused creation returns null and is not kept.
  HWND Make(DWORD style = WS_VISIBLE | WS_CAPTION, int width = 200, int height = 100, HWND parent = nullptr) {
    const HWND window =
        CreateWindowExA(0, "Recording", "Game", style, 10, 20, width, height, parent, nullptr, nullptr, nullptr);
    if (window && !parent) created_.push_back(window);
    return window;
  }

  HeadlessWindows windows_;
  std::vector<HWND> created_;
};

TEST(WindowConstants, KeepTheirDocumentedValues) {
  // The four flags add up as 0x10000000 + 0x01000000 + 0x00C00000 + 0x00040000 = 0x11C40000.
  EXPECT_EQ(WS_VISIBLE | WS_MAXIMIZE | WS_CAPTION | WS_THICKFRAME, kGameStyle);
  const std::pair<UINT, UINT> messages[] = {
      {WM_DESTROY, 0x02},         {WM_SIZE, 0x05},           {WM_ACTIVATE, 0x06},
      {WM_CLOSE, 0x10},           {WM_QUIT, 0x12},           {WM_SETCURSOR, 0x20},
      {WM_GETMINMAXINFO, 0x24},   {WM_NCHITTEST, 0x84},      {WM_COMMAND, 0x111},
      {WM_SYSCOMMAND, 0x112},     {WM_ENTERMENULOOP, 0x211}, {WM_EXITMENULOOP, 0x212},
      {WM_POWERBROADCAST, 0x218}, {WM_EXITSIZEMOVE, 0x232},  {WM_USER, 0x400},
  };
  for (const auto& [value, documented] : messages) EXPECT_EQ(value, documented);
  EXPECT_EQ(WM_USER + 200, 0x4C8u);
  EXPECT_EQ(GWL_STYLE, -16);
  EXPECT_EQ(PM_REMOVE, 1u);
  EXPECT_EQ(SW_HIDE, 0);
  EXPECT_EQ(SW_SHOW, 5);
  EXPECT_EQ(SW_RESTORE, 9);
  EXPECT_EQ(SIZE_MINIMIZED, 1u);
  EXPECT_EQ(SIZE_MAXHIDE, 4u);
}

// One table of queue operations and what each must leave or return.
TEST_F(HeadlessWindowTest, QueueOperationsFollowPeekAndGetSemantics) {
  const HWND window = Make();
  const HWND other = Make();
  // A message of 0 means the operation returns no message to check, as in the posting step, which
  // succeeds but leaves its MSG untouched.
  struct Step {
    const char* what;
    std::function<BOOL(MSG*)> operation;
    BOOL result;
    UINT message;  // of the message returned, when result is TRUE
    size_t waitingAfter;
  };
  // The steps share one queue, so each count follows from the steps before it: two posts make 2,
  // the peeks without removal keep 2, the removing peek leaves 1 and the get leaves 0. Inserting
  // or moving a step changes the later counts.
  const Step steps[] = {
      {"post two",
       [&](MSG*) { return PostMessageA(window, WM_USER + 1, 7, 8) && PostMessageA(other, WM_USER + 2, 0, 0); }, TRUE, 0,
       2},
      {"peek without removal", [&](MSG* m) { return PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE); }, TRUE, WM_USER + 1,
       2},
      {"peek again sees the same", [&](MSG* m) { return PeekMessageA(m, nullptr, 0, 0, PM_NOREMOVE); }, TRUE,
       WM_USER + 1, 2},
      {"peek filtered by window", [&](MSG* m) { return PeekMessageA(m, other, 0, 0, PM_NOREMOVE); }, TRUE, WM_USER + 2,
       2},
      {"peek filtered by range",
       [&](MSG* m) { return PeekMessageA(m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE); }, TRUE, WM_USER + 2, 2},
      {"peek outside the range", [&](MSG* m) { return PeekMessageA(m, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE); }, FALSE,
       0, 2},
      {"peek with removal takes the first", [&](MSG* m) { return PeekMessageA(m, nullptr, 0, 0, PM_REMOVE); }, TRUE,
       WM_USER + 1, 1},
      {"get takes the next", [&](MSG* m) { return GetMessageA(m, nullptr, 0, 0); }, TRUE, WM_USER + 2, 0},
      {"empty queue", [&](MSG* m) { return PeekMessageA(m, nullptr, 0, 0, PM_REMOVE); }, FALSE, 0, 0},
      {"post to no window fails", [&](MSG*) { return PostMessageA(reinterpret_cast<HWND>(0x10), WM_USER, 0, 0); },
       FALSE, 0, 0},
  };
  for (const Step& step : steps) {
    MSG message{};
    EXPECT_EQ(step.operation(&message), step.result) << step.what;
    if (step.result && step.message) {
      EXPECT_EQ(message.message, step.message) << step.what;
      // Only this message was posted with nonzero parameters, so it is the one that shows window,
      // wParam and lParam coming back unchanged.
      if (step.message == WM_USER + 1) {
        EXPECT_EQ(message.hwnd, window);
        EXPECT_EQ(message.wParam, 7u);
        EXPECT_EQ(message.lParam, 8);
      }
    }
    // Counts by emptying the queue and posting everything back in the same order, so the next step
    // finds the queue as this one left it. That works only while the windows of the queued
    // messages exist, since a post to an unknown window fails.
    size_t waiting = 0;
    MSG copy{};
    std::vector<MSG> taken;
    while (PeekMessageA(&copy, nullptr, 0, 0, PM_REMOVE)) taken.push_back(copy);
    waiting = taken.size();
    for (const MSG& m : taken) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
    EXPECT_EQ(waiting, step.waitingAfter) << step.what;
  }
}

TEST_F(HeadlessWindowTest, QuitMessageEndsGetWithItsCodeAfterEarlierMessages) {
  const HWND window = Make();
  PostMessageA(window, WM_USER, 0, 0);
  PostQuitMessage(42);
  MSG message{};
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_USER);
  // GetMessageA answers FALSE for WM_QUIT, which is what ends a message loop, but it still fills
  // in the message, with the exit code in wParam.
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 42u);
  // A loop filtering on its window still sees the quit message.
  PostQuitMessage(3);
  // PeekMessageA returns TRUE for WM_QUIT, unlike GetMessageA, so a peeking loop has to test the
  // message number itself, as DispatchWaiting does.
  EXPECT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(HeadlessWindowTest, GetMessageBlocksUntilAnotherThreadPosts) {
  const HWND window = Make();
  std::atomic<bool> posted{false};
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the post, so it must read true once GetMessageA has returned that message; false
    // would mean the call came back without waiting.
    posted = true;
    PostMessageA(window, WM_USER + 5, 1, 2);
  });
  MSG message{};
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_TRUE(posted.load());
  EXPECT_EQ(message.message, WM_USER + 5);
  // Destroying a std::thread that is still joinable ends the program, so the join comes before
  // poster leaves scope.
  poster.join();
}

TEST_F(HeadlessWindowTest, SendRunsTheProcedureAtOnceAndDispatchRoutesToIt) {
  const HWND window = Make();
  Recorded().clear();
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, 0), HTCLIENT);  // the default answer
  ASSERT_EQ(Recorded().size(), 1u);
  EXPECT_EQ(Recorded()[0].message, WM_NCHITTEST);
  MSG peeked{};
  EXPECT_FALSE(PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE));  // nothing was queued
  // Built by hand and never queued, which shows that dispatching needs only the MSG itself. The
  // values fill hwnd, message, wParam, lParam, time and pt in that order.
  const MSG posted{window, WM_USER + 9, 3, 4, 0, {0, 0}};
  DispatchMessageA(&posted);
  ASSERT_EQ(Recorded().size(), 2u);
  EXPECT_EQ(Recorded()[1].message, WM_USER + 9);
  EXPECT_EQ(Recorded()[1].wParam, 3u);
  EXPECT_EQ(SendMessageA(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(HeadlessWindowTest, CreationNeedsARegisteredClassAndReportsToTheProcedure) {
  EXPECT_EQ(CreateWindowExA(0, "No such class", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // SetUp has already registered this name, so the call must return 0 even though the procedure is
  // the same one.
  WNDCLASSA again{};
  again.lpfnWndProc = RecordingProcedure;
  again.lpszClassName = "Recording";
  EXPECT_EQ(RegisterClassA(&again), 0);  // one procedure per class name
  const HWND window = Make(kGameStyle);
  ASSERT_NE(window, nullptr);
  // All three messages are recorded before CreateWindowExA returns, without a pump. The failed
  // creation above must have recorded nothing, or the indexes used next would be off. The size is
  // SIZE_MAXIMIZED because kGameStyle includes WS_MAXIMIZE.
  EXPECT_EQ(RecordedNumbers(window), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_ACTIVATE}));
  EXPECT_EQ(Recorded()[1].wParam, SIZE_MAXIMIZED);
  EXPECT_EQ(Recorded()[2].wParam, WA_ACTIVE);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(windows_.titles.back(), "Game");
  windows_.refuseCreation = true;
  EXPECT_EQ(Make(), nullptr);
}

TEST_F(HeadlessWindowTest, DestroyWindowSendsDestroyToItAndItsChildrenAndDropsTheirMessages) {
  const HWND window = Make();
  const HWND child = Make(WS_CHILD | WS_VISIBLE, 50, 40, window);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), window);
  // A child another facet keeps as a bare handle (as the media window is) goes with it too.
  const HWND bare = CreateWindowHandle(nullptr);
  // Ties the bare handle to its parent: the observer hears of the parent's destruction and
  // releases the handle then. It captures locals by reference, so it must be removed before the
  // test ends.
  const int observer = AddDestroyObserver([&](HWND destroyed) {
    if (destroyed == window) DestroyWindowHandle(bare);
  });
  // Gives the destruction something to clean up: a waiting message for each window and the focus
  // on the child. Afterwards the queue must be empty, and focus and active window null.
  PostMessageA(child, WM_USER, 0, 0);
  PostMessageA(window, WM_USER, 0, 0);
  SetFocus(child);
  Recorded().clear();
  EXPECT_TRUE(DestroyWindow(window));
  RemoveDestroyObserver(observer);
  EXPECT_FALSE(IsWindowHandle(bare));
  ASSERT_EQ(Recorded().size(), 2u);
  // The parent hears WM_DESTROY before its child, and each hears it once.
  EXPECT_EQ(Recorded()[0].window, window);
  EXPECT_EQ(Recorded()[0].message, WM_DESTROY);
  EXPECT_EQ(Recorded()[1].window, child);
  EXPECT_EQ(Recorded()[1].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  MSG message{};
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(DestroyWindow(window));  // a second time: nothing is sent
  EXPECT_EQ(Recorded().size(), 2u);
  EXPECT_EQ(SendMessageA(child, WM_CLOSE, 0, 0), 0);
  // The test destroyed its only top-level window itself, so TearDown has nothing left to destroy.
  created_.clear();
}

TEST_F(HeadlessWindowTest, DefaultCloseDestroysTheWindow) {
  const HWND window = Make();
  Recorded().clear();
  // The default procedure destroys the window inside this call, so WM_DESTROY is recorded before
  // SendMessageA returns and the handle is dead right after it.
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(RecordedNumbers(window), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
  created_.clear();
}

// What the default procedure does with the messages a game's procedure passes on.
TEST_F(HeadlessWindowTest, DefaultProcedureHandlesSystemCommandsAndQueries) {
  const HWND window = Make();
  // The rows run in order on one window: minimising makes it iconic, restoring undoes that, and
  // the later rows must leave it so. The queuedAfter list holds what the default procedure posted
  // instead of sending. The close row passes 0xF062, which must still count as SC_CLOSE, 0xF060.
  const struct {
    UINT message;
    WPARAM wParam;
    LRESULT result;
    bool iconicAfter;
    std::vector<UINT> queuedAfter;
  } cases[] = {
      {WM_SYSCOMMAND, SC_MINIMIZE, 0, true, {}},
      {WM_SYSCOMMAND, SC_RESTORE, 0, false, {}},
      {WM_SYSCOMMAND, SC_KEYMENU, 0, false, {}},
      {WM_SYSCOMMAND, SC_CLOSE | 0x2u, 0, false, {WM_CLOSE}},  // low bits are the system's
      {WM_NCHITTEST, 0, HTCLIENT, false, {}},
      {WM_SIZE, SIZE_RESTORED, 0, false, {}},
      {WM_ACTIVATE, WA_ACTIVE, 0, false, {}},
      {WM_ENTERMENULOOP, 0, 0, false, {}},
      {WM_EXITSIZEMOVE, 0, 0, false, {}},
      {WM_USER + 200, 0, 0, false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefWindowProcA(window, c.message, c.wParam, 0), c.result) << c.message;
    EXPECT_EQ(IsIconic(window) != FALSE, c.iconicAfter) << c.message;
    std::vector<UINT> queued;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) queued.push_back(message.message);
    EXPECT_EQ(queued, c.queuedAfter) << c.message;
  }
  // The close command only posted a WM_CLOSE, and the loop removed it without dispatching, so the
  // window must still exist.
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(HeadlessWindowTest, RectanglesFollowTheStyleFrame) {
  // AdjustWindowRect turns a wanted client area into the outer rectangle, so left and top become
  // negative. The width grows by two borders, the height by two borders and the caption.
  RECT outer{0, 0, 800, 600};
  ASSERT_TRUE(AdjustWindowRect(&outer, kGameStyle, FALSE));
  EXPECT_EQ(outer.left, -kSizingBorder);
  EXPECT_EQ(outer.top, -kSizingBorder - kCaptionHeight);
  EXPECT_EQ(outer.right, 800 + kSizingBorder);
  EXPECT_EQ(outer.bottom, 600 + kSizingBorder);

  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Created with the outer size just computed, so the client area must come out as 800 by 600
  // again. The position is (0, 0), not the one Make uses, so the screen offsets below are those of
  // the frame alone.
  const HWND window =
      CreateWindowExA(0, "Recording", "Game", kGameStyle, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  created_.push_back(window);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, width);
  EXPECT_EQ(rect.bottom, height);
  POINT point{5, 6};
  ASSERT_TRUE(ClientToScreen(window, &point));
  EXPECT_EQ(point.x, 5 + kSizingBorder);
  EXPECT_EQ(point.y, 6 + kSizingBorder + kCaptionHeight);

  // A child's position is relative to its parent's client area.
  const HWND child = Make(WS_CHILD | WS_VISIBLE, 30, 20, window);
  // Make puts the child at (10, 20) and its style has no frame, so its client origin is the
  // parent's frame plus that offset.
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  EXPECT_EQ(origin.x, kSizingBorder + 10);
  EXPECT_EQ(origin.y, kSizingBorder + kCaptionHeight + 20);

  // Moving by the window rectangle keeps the frame around the client area.
  ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 100, 50, width, height, SWP_SHOWWINDOW));
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 50);
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 800);
}

TEST_F(HeadlessWindowTest, StylesAndShowCommands) {
  const HWND window = Make(kGameStyle);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), kGameStyle);
  // SetWindowLongA returns the previous style. LONG is signed and WS_POPUP sets the top bit, so
  // styles are cast to DWORD before they are compared.
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE))),
            kGameStyle);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  RECT rect{};
  RECT client{};
  GetWindowRect(window, &rect);
  GetClientRect(window, &client);
  EXPECT_EQ(rect.right - rect.left, client.right);  // no frame any more

  Recorded().clear();
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
  // Hiding therefore returns TRUE and the show after it FALSE, and a minimised window still counts
  // as visible.
  EXPECT_TRUE(ShowWindow(window, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(ShowWindow(window, SW_RESTORE));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  ASSERT_EQ(Recorded().size(), 3u);  // minimised, restored, shown again; hiding sends no size
  EXPECT_EQ(Recorded()[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(Recorded()[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(Recorded()[2].wParam, SIZE_RESTORED);
}

// Scripted events reach the procedure as the messages of the same events on Windows.
TEST_F(HeadlessWindowTest, ScriptedEventsBecomeWindowMessages) {
  const HWND window = Make(kGameStyle, 300, 200);
  // The cases share one window, so activeAfter depends on the order: losing focus leaves no active
  // window, and the next case brings it back.
  struct Case {
    const char* what;
    std::function<void()> script;
    std::vector<std::pair<UINT, WPARAM>> expected;
    HWND activeAfter;
  };
  const Case cases[] = {
      {"minimise", [&] { windows_.Minimize(window); }, {{WM_SIZE, SIZE_MINIMIZED}}, window},
      {"restore", [&] { windows_.Restore(window); }, {{WM_SIZE, SIZE_RESTORED}}, window},
      {"hide", [&] { windows_.Hide(window); }, {{WM_SIZE, SIZE_MAXHIDE}}, window},
      {"focus lost", [&] { windows_.Activate(window, false); }, {{WM_ACTIVATE, WA_INACTIVE}}, nullptr},
      {"focus gained", [&] { windows_.Activate(window, true); }, {{WM_ACTIVATE, WA_ACTIVE}}, window},
      {"resize", [&] { windows_.Resize(window, 640, 480); }, {{WM_SIZE, SIZE_RESTORED}, {WM_EXITSIZEMOVE, 0}}, window},
  };
  for (const Case& c : cases) {
    Recorded().clear();
    c.script();
    EXPECT_TRUE(Recorded().empty()) << c.what << ": delivered before the next pump";
    DispatchWaiting();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const RecordedMessage& m : Recorded()) got.emplace_back(m.message, m.wParam);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(GetActiveWindow(), c.activeAfter) << c.what;
  }
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // The recorder still holds the messages of the last case, so the resize has to stay last in the
  // table. WM_SIZE packs the width into the low word and the height into the high word: 640 by 480
  // is 0x01E00280.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(Recorded()[0].lParam)), 640);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(Recorded()[0].lParam)), 480);

  // A close request is a WM_CLOSE; the default handling destroys the window.
  Recorded().clear();
  windows_.Close(window);
  DispatchWaiting();
  EXPECT_EQ(RecordedNumbers(window), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  created_.clear();
}

TEST_F(HeadlessWindowTest, ActivationObserversHearGainAndLoss) {
  const HWND first = Make();
  std::vector<std::pair<HWND, bool>> heard;
  // Added once the first window is already active, so that gain is not heard. Creating the second
  // window reports the first one's loss and then the second one's gain, and deactivating it
  // reports a loss. The activation after the removal must add nothing, which leaves three entries.
  const int id = AddActivationObserver([&](HWND w, bool active) { heard.emplace_back(w, active); });
  const HWND second = Make();
  windows_.Activate(second, false);
  DispatchWaiting();
  RemoveActivationObserver(id);
  windows_.Activate(first, true);
  DispatchWaiting();
  EXPECT_EQ(heard, (std::vector<std::pair<HWND, bool>>{{first, false}, {second, true}, {second, false}}));
}

TEST_F(HeadlessWindowTest, CursorCallsReachTheBackend) {
  EXPECT_TRUE(SetCursorPos(1, 1));
  POINT point{};
  EXPECT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(point.y, 1);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_TRUE(windows_.cursorVisible);
  SetCursor(nullptr);
  EXPECT_FALSE(windows_.cursorVisible);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // ShowCursor returns the new display count, not a success flag: from 0 it drops to -1, which
  // hides the cursor, and the next call brings it back to 0. The cursor shows only while the count
  // is at least 0 and a cursor is set.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(windows_.cursorVisible);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(windows_.cursorVisible);
}

TEST_F(HeadlessWindowTest, ProgressTextOnAHeadlessWindowLandsInItsClientBuffer) {
  const HWND window = Make(WS_VISIBLE | WS_POPUP, 320, 240);
  HeadlessGdi gdi;
  SetGdiBackend(&gdi);
  WindowPixelBuffers buffers;
  AttachClientBuffer(buffers, window);
  SetWindowSurfaces(&buffers);
  RECT rect{};
  GetWindowRect(window, &rect);
  // For a 320 by 240 window the text starts at x = 32 and y = 24 + 30 = 54. The popup style has no
  // frame, so window and client coordinates agree and the same point can index the client buffer.
  const int x = (rect.right - rect.left) / 10;
  const int y = (rect.bottom - rect.top) / 10 + 30;
  HDC dc = GetWindowDC(window);
  ASSERT_NE(dc, nullptr);
  // RGB keeps red in the lowest byte, giving 0x00FF6464, while the surface holds red above green
  // and blue, so the pixel to expect is 0x006464FF.
  SetTextColor(dc, RGB(100, 100, 255));
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(TextOutA(dc, x, y, "Initializing DirectSound", 24));
  ReleaseDC(window, dc);
  const WindowSurface* surface = buffers.Find(window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->width, 320);
  ASSERT_EQ(surface->height, 240);
  // The headless font's first box starts a few rows below the point; above it stays black.
  EXPECT_EQ(surface->pixels[(y + 3) * 320 + x], 0x006464FFu);
  EXPECT_EQ(surface->pixels[(y - 1) * 320 + x], 0u);
  // Both objects are locals that were installed by address, so they are detached before they go
  // out of scope.
  SetWindowSurfaces(nullptr);
  SetGdiBackend(nullptr);
}

}  // namespace
