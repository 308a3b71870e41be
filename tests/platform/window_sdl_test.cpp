// The SDL window backend (offscreen): SDL events become window messages, and GDI surfaces
// reach the window's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window/window.h"
#include "platform/window/window_surfaces.h"
#include "tests/platform/window_recorder.h"

namespace {

// Pushes SDL events at a real window, or calls the window layer on it, then pumps the queue and
// compares what the procedure recorded or what SDL reports. SetUp makes one visible window,
// fetches its SDL_Window and empties queue and recorder, so a test sees only what it caused. The
// recorder is one vector shared by the whole process, so Delivered clears it before it pumps.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWindowBackend(nullptr);
    SetSdlWindowsOpenGl(false);  // no OpenGL library: it keeps allocations to the end
    RegisterRecordingClass("Recording");
    window_ = CreateWindowExA(0, "Recording", "Game", WS_VISIBLE | WS_CAPTION, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    native_ = static_cast<SDL_Window*>(NativeWindowOf(window_));
    ASSERT_NE(native_, nullptr);
    DispatchWaiting();  // what the driver reports about the new window
    Recorded().clear();
  }
  void TearDown() override {
    // A test may have destroyed the window already. The pump afterwards takes what is still
    // queued, so the next test does not inherit it.
    if (IsWindow(window_)) DestroyWindow(window_);
    DispatchWaiting();
  }
  // Aims the event at the fixture's window through its SDL ID; for a size event data1 and data2
  // are width and height. SDL_PushEvent returns 1 only when the event was queued, not when it was
  // filtered out or failed.
  void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(native_);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  // The records stay in Recorded after the return, so a caller can still read the lParam that the
  // pairs leave out.
  std::vector<std::pair<UINT, WPARAM>> Delivered() {
    Recorded().clear();
    DispatchWaiting();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const RecordedMessage& m : Recorded()) got.emplace_back(m.message, m.wParam);
    return got;
  }

  HWND window_ = nullptr;
  SDL_Window* native_ = nullptr;
};

TEST_F(SdlWindowTest, WindowEventsBecomeMessages) {
  using Expected = std::vector<std::pair<UINT, WPARAM>>;
  // The rows share one window and their order matters: the first 400 by 300 event sets the size,
  // so its repeat must deliver nothing. The size row expects SIZE_MAXIMIZED and runs after the
  // maximise row with no restore between them.
  const struct {
    Uint8 event;
    int data1, data2;
    Expected expected;
  } cases[] = {
      {SDL_WINDOWEVENT_MINIMIZED, 0, 0, {{WM_SIZE, SIZE_MINIMIZED}}},
      {SDL_WINDOWEVENT_RESTORED, 0, 0, {{WM_SIZE, SIZE_RESTORED}}},
      {SDL_WINDOWEVENT_MAXIMIZED, 0, 0, {{WM_SIZE, SIZE_MAXIMIZED}}},
      {SDL_WINDOWEVENT_HIDDEN, 0, 0, {{WM_SIZE, SIZE_MAXHIDE}}},
      {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, {{WM_ACTIVATE, WA_INACTIVE}}},
      {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, {{WM_ACTIVATE, WA_ACTIVE}}},
      {SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300, {{WM_SIZE, SIZE_MAXIMIZED}, {WM_EXITSIZEMOVE, 0}}},
      {SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300, {}},  // the size it already has
      {SDL_WINDOWEVENT_ENTER, 0, 0, {{WM_SETCURSOR, reinterpret_cast<WPARAM>(window_)}}},
  };
  for (const auto& c : cases) {
    PushWindowEvent(c.event, c.data1, c.data2);
    EXPECT_EQ(Delivered(), c.expected) << "window event " << int(c.event);
  }
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
}

TEST_F(SdlWindowTest, CloseRequestAndQuitEventBecomeCloseMessages) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  // SDL_QUIT carries no window ID, yet it must also arrive as WM_CLOSE. Both messages are peeked
  // and not dispatched, since the default handling of WM_CLOSE would destroy the window.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Recorded().clear();
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_CLOSE);
  EXPECT_EQ(message.hwnd, window_);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_CLOSE);
  EXPECT_TRUE(IsWindow(window_));  // nothing closes before the procedure decides
}

TEST_F(SdlWindowTest, MouseMovementAsksForTheCursorOnceWhileARequestWaits) {
  // All five motions are pushed before the first pump, so the request made for the first is still
  // waiting when the others are handled.
  for (int i = 0; i < 5; ++i) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(native_);
    motion.motion.xrel = 1;
    SDL_PushEvent(&motion);
  }
  const auto delivered = Delivered();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].first, WM_SETCURSOR);
  // WM_SETCURSOR packs the hit-test code into the low word of lParam and the mouse message that
  // caused it into the high word.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(Recorded()[0].lParam)), HTCLIENT);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(Recorded()[0].lParam)), WM_MOUSEMOVE);
}

TEST_F(SdlWindowTest, GetMessageWakesForAnSdlEvent) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  MSG message{};
  // No pump runs first, so GetMessageA itself has to collect the SDL event and translate it.
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_ACTIVATE);
  EXPECT_EQ(message.wParam, WA_INACTIVE);
}

TEST_F(SdlWindowTest, GetMessageWakesForAPostFromAnotherThread) {
  // The delay gives the main thread time to block in GetMessageA, so the post has to wake it.
  std::thread poster([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessageA(window_, WM_USER + 7, 0, 0);
  });
  MSG message{};
  do {
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  } while (message.message != WM_USER + 7);  // driver notices may come first
  poster.join();
}

// (The offscreen driver keeps no border or sizing flags, so only visibility is seen here.)
TEST_F(SdlWindowTest, VisibilityReachesTheSdlWindow) {
  ShowWindow(window_, SW_HIDE);
  EXPECT_FALSE(SDL_GetWindowFlags(native_) & SDL_WINDOW_SHOWN);
  SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(WS_VISIBLE | WS_POPUP));
  EXPECT_TRUE(SDL_GetWindowFlags(native_) & SDL_WINDOW_SHOWN);
}

TEST_F(SdlWindowTest, DestroyingTheWindowDestroysTheSdlWindow) {
  // The ID is read first because native_ dangles once the window is destroyed.
  const Uint32 id = SDL_GetWindowID(native_);
  EXPECT_TRUE(DestroyWindow(window_));
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(SdlWindowTest, SurfacePixelsAreShownOnTheWindowWhenReleased) {
  WindowSurfaces& surfaces = SdlWindowSurfaces();
  WindowSurface surface{};
  RECT client{};
  GetClientRect(window_, &client);
  ASSERT_TRUE(surfaces.Lock(window_, &surface));
  EXPECT_EQ(surface.width, client.right);
  EXPECT_EQ(surface.height, client.bottom);
  EXPECT_EQ(surface.pitch, client.right * 4);
  // Pixel (20, 10) as an index; the pitch check above shows that rows have no padding. With a
  // width of 320 it is 10 * 320 + 20 = 3220.
  const int at = 10 * surface.width + 20;
  surface.pixels[at] = 0x00FF8040u;
  surfaces.Unlock(window_);
  SDL_Surface* shown = SDL_GetWindowSurface(native_);
  ASSERT_NE(shown, nullptr);
  // The window surface has its own format and pitch, so the pixel is converted to RGB888 before it
  // is compared. The offset of 20 * 4 relies on four bytes per pixel.
  Uint32 pixel = 0;
  SDL_ConvertPixels(1, 1, shown->format->format, static_cast<Uint8*>(shown->pixels) + 10 * shown->pitch + 20 * 4,
                    shown->pitch, SDL_PIXELFORMAT_RGB888, &pixel, 4);
  EXPECT_EQ(pixel & 0xFFFFFFu, 0xFF8040u);
  // The buffer keeps what was drawn, so later progress lines add to earlier ones.
  ASSERT_TRUE(surfaces.Lock(window_, &surface));
  EXPECT_EQ(surface.pixels[at], 0x00FF8040u);
  surfaces.Unlock(window_);
  // A handle without an SDL window has nothing to draw on.
  EXPECT_FALSE(surfaces.Lock(nullptr, &surface));
}

}  // namespace
