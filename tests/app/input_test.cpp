// Mouse and keyboard polling over the scripted input: cursor, edges, wheel, lost input,
// the key-repeat guard, typed characters and the refused exclusive mouse.
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "tests/app/framework_fixture.h"

namespace {

// Shared start for the polling tests: a started FrameworkTest app on an 800 x 600 screen with the
// cursor in the middle at 400, 300. The expected positions below are worked out from that point.
class InputTest : public FrameworkTest {
 protected:
  // The app's fields are set after startup, so these values are the ones the tests begin with.
  // GameClock at 10000 against a LastTypedTime of 0 means the first typed character has no wait
  // before it.
  void SetUp() override {
    FrameworkTest::SetUp();
    StartLogsAndStartup();
    app.screenWidth = 800;
    app.screenHeight = 600;
    app.cursorX = 400;
    app.cursorY = 300;
    InsideBuildingMode = 0;
    GameClock = 10000.0f;
    LastTypedTime = 0.0f;
  }
  // These three are globals that outlive the fixture, so they are put back for whatever test runs
  // next.
  void TearDown() override {
    InsideBuildingMode = 0;
    GameClock = 0.0f;
    LastTypedTime = 0.0f;
    FrameworkTest::TearDown();
  }
  // Delivers scripted window events (activation) to the message procedure.
  void Pump() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
};

// The rows are one continuous run, not separate cases: each poll starts from the state the row
// before left. The cursor moves two pixels per unit, so dx 5 gives 400 + 10 = 410 and dy -3 gives
// 300 - 6 = 294. The direction fields carry the opposite sign of the movement. A click is reported
// by the poll that finds the button up after it was down, and only by that one.
TEST_F(InputTest, MousePollsMoveTheCursorAndReportEdges) {
  const struct {
    ScriptedInput::MouseStep step;
    int x, y, leftClick, middleClick, dirX, dirY, wheelDir, wheelTotal;
  } polls[] = {
      {{5, 0, 0, 0}, 410, 300, 0, 0, -1, 0, 0, 0},
      {{0, -3, 120, 1}, 410, 294, 0, 0, 0, -1, 1, 120},  // left down, wheel forward a notch
      {{0, 0, 1, 1}, 410, 294, 0, 0, 0, 0, 1, 121},      // one unit keeps the direction
      {{0, 0, 0, 0}, 410, 294, 1, 0, 0, 0, 0, 121},      // released: one click
      {{0, 0, -1, 0}, 410, 294, 0, 0, 0, 0, 0, 120},
      {{-10, 4, -240, 2}, 410, 294, 0, 0, 1, 1, -1, 120},   // right held: the cursor stands
      {{1000, 1000, 0, 4}, 799, 599, 0, 0, -1, 1, 0, 120},  // clamped inside the screen
      {{-1000, -1000, 0, 0}, 0, 0, 0, 1, 1, -1, 0, 120},    // middle released
  };
  for (const auto& p : polls) input.QueueMouse(p.step);
  int n = 0;
  for (const auto& p : polls) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(app.PollMouse(), S_OK);
    EXPECT_EQ(app.cursorX, p.x);
    EXPECT_EQ(app.cursorY, p.y);
    EXPECT_EQ(app.leftClick, p.leftClick);
    EXPECT_EQ(app.middleClick, p.middleClick);
    EXPECT_EQ(app.mouseDirX, p.dirX);
    EXPECT_EQ(app.mouseDirY, p.dirY);
    EXPECT_EQ(app.wheelDir, p.wheelDir);
    EXPECT_EQ(app.wheelTotal, p.wheelTotal);
    // The raw movement is reported even where the cursor does not follow it, as with the right
    // button held or at the screen's edge.
    EXPECT_EQ(app.mouseDx, p.step.dx);
    EXPECT_EQ(app.mouseDy, p.step.dy);
    EXPECT_EQ(app.wheelAbs, std::abs(p.step.wheel));
    EXPECT_EQ(app.leftDown, (p.step.buttons & 1) != 0);
    EXPECT_EQ(app.rightDown, (p.step.buttons & 2) != 0);
    EXPECT_EQ(app.middleDown, (p.step.buttons & 4) != 0);
  }
}

// Without the mode, a step of 30, 30 would take the cursor to 460, 360.
TEST_F(InputTest, InsideABuildingTheCursorIsPinned) {
  InsideBuildingMode = 1;
  input.QueueMouse({30, 30, 0, 0});
  app.PollMouse();
  EXPECT_EQ(app.cursorX, 790);
  EXPECT_EQ(app.cursorY, 10);
}

TEST_F(InputTest, KeyboardStateIsReadFreshEachPoll) {
  input.QueueKeys({DIK_A, DIK_ESCAPE});
  app.PollKeyboard();
  EXPECT_EQ(app.keyState[DIK_A], 0x80);
  EXPECT_EQ(app.keyState[DIK_ESCAPE], 0x80);
  EXPECT_EQ(app.keyState[DIK_B], 0);
  app.PollKeyboard();  // nothing held now
  EXPECT_EQ(app.keyState[DIK_A], 0);
  EXPECT_EQ(app.keyState[DIK_ESCAPE], 0);
}

TEST_F(InputTest, LostInputIsAcquiredAgainOnActivation) {
  // The left button goes down before the input is lost, so that its release after the return can
  // count as a click.
  input.QueueMouse({5, 0, 0, 1});
  app.PollMouse();
  ASSERT_EQ(app.cursorX, 410);
  windows.Activate(app.window, false);
  Pump();
  // Queued while the window is inactive. The failed polls do not use these steps up; they are what
  // the first polls after activation read.
  input.QueueKeys({DIK_A});
  input.QueueMouse({5, 0, 0, 0});
  app.PollKeyboard();
  app.PollMouse();
  // Lost: no key is down and the mouse keeps its state; nothing was read.
  EXPECT_EQ(app.keyState[DIK_A], 0);
  EXPECT_EQ(app.cursorX, 410);
  EXPECT_EQ(app.leftDown, 1);
  EXPECT_EQ(input.keyboardReads, 0);
  EXPECT_FALSE(input.mouseCaptured);

  windows.Activate(app.window, true);
  Pump();
  EXPECT_TRUE(input.mouseCaptured);
  app.PollKeyboard();
  app.PollMouse();
  EXPECT_EQ(app.keyState[DIK_A], 0x80);
  // The waiting step is applied once: 410 + 2 * 5 = 420.
  EXPECT_EQ(app.cursorX, 420);
  EXPECT_EQ(app.leftClick, 1);
}

// Only the high bit of the state counts as down, so 0x81 acts and 0x01 does not. The interval must
// be exceeded, not just reached. The time is compared as a distance in either direction: a stamp
// of 1000 with the clock at 600 is 400 apart and acts, while at 800 it is 200 apart and does not.
TEST(KeyRepeatGuard, ActsWhenDownAndMoreThanTheIntervalHasPassed) {
  const struct {
    BYTE state;
    float pressTime, now, interval;
    bool acts;
  } cases[] = {
      {0x80, 0.0f, 301.0f, 300.0f, true},     {0x80, 0.0f, 300.0f, 300.0f, false},
      {0x00, 0.0f, 5000.0f, 300.0f, false},   {0x80, 1000.0f, 600.0f, 300.0f, true},  // clock behind the stamp
      {0x80, 1000.0f, 800.0f, 300.0f, false}, {0x80, 0.0f, 101.0f, 100.0f, true},
      {0x81, 0.0f, 400.0f, 300.0f, true},     {0x01, 0.0f, 400.0f, 300.0f, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyRepeatGuard(c.state, c.pressTime, c.now, c.interval), c.acts)
        << int(c.state) << " " << c.pressTime << " " << c.now << " " << c.interval;
  }
  EXPECT_TRUE(KeyRepeatGuard(0x80, 0.0f, 301.0f));  // 300 ms unless the handler says otherwise
  EXPECT_FALSE(KeyRepeatGuard(0x80, 0.0f, 299.0f));
}

// The order of the table is part of what is expected, since it decides which held key comes out
// first: 'z' stands between 't' and 'u', and 'y' follows 'l'.
TEST_F(InputTest, EveryTypedKeyGivesItsCharacter) {
  const struct {
    BYTE code;
    char character;
  } keys[] = {
      {0x10, 'q'}, {0x11, 'w'}, {0x12, 'e'}, {0x13, 'r'}, {0x14, 't'}, {0x2C, 'z'}, {0x16, 'u'}, {0x17, 'i'},
      {0x18, 'o'}, {0x19, 'p'}, {0x1E, 'a'}, {0x1F, 's'}, {0x20, 'd'}, {0x21, 'f'}, {0x22, 'g'}, {0x23, 'h'},
      {0x24, 'j'}, {0x25, 'k'}, {0x26, 'l'}, {0x15, 'y'}, {0x2D, 'x'}, {0x2E, 'c'}, {0x2F, 'v'}, {0x30, 'b'},
      {0x31, 'n'}, {0x32, 'm'}, {0x02, '1'}, {0x03, '2'}, {0x04, '3'}, {0x05, '4'}, {0x06, '5'}, {0x07, '6'},
      {0x08, '7'}, {0x09, '8'}, {0x0A, '9'}, {0x0B, '0'}, {0x39, ' '}, {0x93, '_'},
  };
  // All held at once: they come out in the table's order, one per call 116 ms apart.
  for (const auto& k : keys) app.keyState[k.code] = 0x80;
  app.keyState[DIK_LSHIFT] = 0x80;
  for (const auto& k : keys) {
    GameClock += 116.0f;
    EXPECT_EQ(app.ReadTypedChar(), k.character) << int(k.code);
    // The key just given is cleared, which lets the next call reach the next one in the table
    // although all were held at once.
    EXPECT_EQ(app.keyState[k.code], 0);
    EXPECT_EQ(app.keyPressTime[k.code], GameClock);
    EXPECT_EQ(LastTypedTime, GameClock);
  }
  GameClock += 116.0f;
  EXPECT_EQ(app.ReadTypedChar(), '#');  // Shift gives no character
  EXPECT_EQ(app.keyState[DIK_LSHIFT], 0x80);
}

TEST_F(InputTest, TypedCharactersWaitMoreThan115Ms) {
  app.keyState[DIK_Q] = 0x80;
  app.keyState[DIK_A] = 0x80;
  EXPECT_EQ(app.ReadTypedChar(), 'q');
  GameClock += 115.0f;
  EXPECT_EQ(app.ReadTypedChar(), '#');
  EXPECT_EQ(app.keyState[DIK_A], 0x80);  // untouched while waiting
  // Now 116 ms after the 'q'; the refused call in between did not restart the wait.
  GameClock += 1.0f;
  EXPECT_EQ(app.ReadTypedChar(), 'a');
  GameClock += 500.0f;
  EXPECT_EQ(app.ReadTypedChar(), '#');  // nothing down
}

TEST_F(InputTest, RefusedExclusiveMouseShowsTheBoxAndLeavesInputUnacquired) {
  SendMessageA(app.window, WM_CLOSE, 0, 0);
  // Set before Startup, because the refusal has to meet the devices while they are being created.
  // Startup still succeeds: the player gets a message box, not a failed start.
  input.refuseExclusive = true;
  FakeApp refused;
  StartLogs();
  ASSERT_EQ(refused.Startup(nullptr), S_OK);
  // Must hold before the box is looked at, as the checks below index the first entry.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "SetCooperativeLevel() returned DIERR_UNSUPPORTED.\nFor security reasons, background exclusive mouse\n"
            "access is not allowed.");
  EXPECT_EQ(boxes.shown[0].caption, "Mouse");
  EXPECT_EQ(boxes.shown[0].owner, refused.window);
  EXPECT_EQ(boxes.shown[0].type, MB_OK);
  ASSERT_NE(refused.mouseDevice, nullptr);
  ASSERT_NE(refused.keyboardDevice, nullptr);
  EXPECT_FALSE(input.mouseCaptured);

  // Every poll's read fails and leaves the fields as they were.
  refused.cursorX = 7;
  input.QueueMouse({5, 5, 0, 1});
  EXPECT_EQ(refused.PollMouse(), S_OK);
  EXPECT_EQ(refused.cursorX, 7);
  EXPECT_EQ(refused.leftDown, 0);
  EXPECT_EQ(input.mouseReads, 0);
  DestroyWindow(refused.window);
  // The local app is destroyed when the test body ends, before TearDown runs, so the global is
  // pointed at the fixture's app, which is still alive then.
  ActiveApp = &app;
}

TEST_F(InputTest, ReleaseClearsEveryPointerAndIsSafeTwice) {
  app.ReleaseDirectInput();
  EXPECT_EQ(app.directInput, nullptr);
  EXPECT_EQ(app.mouseDevice, nullptr);
  EXPECT_EQ(app.keyboardDevice, nullptr);
  EXPECT_FALSE(input.mouseCaptured);
  // The second call finds the pointers already null.
  app.ReleaseDirectInput();
  input.QueueMouse({5, 0, 0, 0});
  EXPECT_EQ(app.PollMouse(), S_OK);  // no device: nothing happens
  EXPECT_EQ(app.cursorX, 400);
  // Releasing is not final: the devices can be created again on the same app, and the mouse is
  // captured once more.
  EXPECT_EQ(app.CreateDirectInput(), S_OK);
  EXPECT_TRUE(input.mouseCaptured);
}

}  // namespace
