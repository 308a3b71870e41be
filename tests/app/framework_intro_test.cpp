// The intro video and the title screen as the message loop drives them: clicks stop the
// video, a click ends the title screen while frames do not run, a missing video leads to
// the title screen at once.
#include "tests/app/framework_fixture.h"

namespace {

// Scripted mouse steps; the read numbered `closeAtRead` also posts WM_CLOSE to the main
// window, so that a loop that would otherwise run on ends there.
class ClosingInput final : public InputBackend {
 public:
  bool GrantsExclusive(InputDevice device) override { return steps.GrantsExclusive(device); }
  void Acquired(InputDevice device, bool exclusive) override { steps.Acquired(device, exclusive); }
  void Unacquired(InputDevice device) override { steps.Unacquired(device); }
  void ReadMouse(DIMOUSESTATE2* state) override {
    steps.ReadMouse(state);
    if (steps.mouseReads == closeAtRead) PostMessageA(MainWindow, WM_CLOSE, 0, 0);
  }
  void ReadKeyboard(BYTE keys[256]) override { steps.ReadKeyboard(keys); }

  ScriptedInput steps;
  int closeAtRead = -1;
};

class IntroLoop : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    SetInputBackend(&mouse);
  }
  ClosingInput mouse;
};

TEST_F(IntroLoop, ClickDuringTheIntroStopsTheVideoAndFramesFollow) {
  mouse.steps.QueueMouse({0, 0, 0, 1});  // left held
  mouse.steps.QueueMouse({0, 0, 0, 0});  // released: a click
  app.quitAtUpdate = 2;
  StartLogsAndStartup();
  PlayIntro();
  ASSERT_EQ(IntroState, 1);
  EXPECT_EQ(GetFocus(), MciWindow);

  EXPECT_EQ(app.RunMessageLoop(), 0u);
  EXPECT_EQ(CountMedia("stop"), 1);
  EXPECT_EQ(IntroState, 2);
  EXPECT_EQ(app.renders, 2);
  EXPECT_EQ(mouse.steps.mouseReads, 2);  // frames poll nothing themselves here
  EXPECT_EQ(windows.cursor.x, 1);
  EXPECT_EQ(windows.cursor.y, 1);
  EXPECT_EQ(CountMedia("open track_1.wma"), 0);  // the title screen has not ended
}

TEST_F(IntroLoop, MissingVideoGoesStraightToTheTitleScreen) {
  media.lengths.erase("Intro.avi");
  app.quitAtUpdate = 1;
  StartLogsAndStartup();
  PlayIntro();
  EXPECT_EQ(IntroState, 2);
  EXPECT_EQ(GetFocus(), app.window);
  EXPECT_EQ(Cwd(), "/game");
  EXPECT_EQ(app.RunMessageLoop(), 0u);
  EXPECT_EQ(app.renders, 1);
}

TEST_F(IntroLoop, VideoDisabledStartsTheMusicAndRuns) {
  VideoDisabled = 1;
  app.quitAtUpdate = 1;
  StartLogsAndStartup();
  PlayIntro();
  EXPECT_EQ(IntroState, 3);
  EXPECT_EQ(CountMedia("open Intro.avi"), 0);
  EXPECT_EQ(CountMedia("open track_1.wma"), 1);
  EXPECT_EQ(app.RunMessageLoop(), 0u);
  EXPECT_EQ(app.renders, 1);
}

TEST_F(IntroLoop, TitleScreenEndsOnAButtonWhileFramesDoNotRun) {
  const struct {
    const char* name;
    std::uint8_t buttons;
  } cases[] = {{"left held", 1}, {"right held", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mouse.steps = ScriptedInput{};
    media.commands.clear();
    mouse.closeAtRead = 2;
    mouse.steps.QueueMouse({0, 0, 0, 0});
    mouse.steps.QueueMouse({0, 0, 0, c.buttons});
    FakeApp paused;
    StartLogs();
    ASSERT_EQ(paused.Startup(nullptr), S_OK);
    IntroState = 2;
    paused.SetPaused(TRUE);
    EXPECT_EQ(paused.RunMessageLoop(), 0u);
    EXPECT_EQ(IntroState, 3);
    EXPECT_EQ(paused.renders, 0);
    EXPECT_EQ(CountMedia("open track_1.wma"), 1);
    ActiveApp = &app;
  }
}

}  // namespace

namespace {

// While the intro plays no frame runs; the media window's pictures are what the screen
// shows, one present for each new picture, and the texture goes once the intro is over.
TEST_F(IntroLoop, TheIntroPicturesAreShownOverTheGameWindow) {
  media.pictures["Intro.avi"] = {64, 48};
  mouse.steps.QueueMouse({0, 0, 0, 0});
  mouse.steps.QueueMouse({0, 0, 0, 0});
  mouse.steps.QueueMouse({0, 0, 0, 1});  // left held
  mouse.steps.QueueMouse({0, 0, 0, 0});  // released: a click ends the intro
  app.quitAtUpdate = 1;
  StartLogsAndStartup();
  PlayIntro();
  ASSERT_EQ(IntroState, 1);
  const int presentsBefore = graphics.presents;
  const size_t drawsBefore = graphics.draws.size();
  clock.Advance(100);
  EXPECT_EQ(app.RunMessageLoop(), 0u);
  EXPECT_GT(graphics.presents, presentsBefore) << "the intro's pictures reach the screen";
  ASSERT_GT(graphics.draws.size(), drawsBefore);
  EXPECT_EQ(graphics.draws[drawsBefore].state.vertexShader, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
  EXPECT_EQ(app.renders, 1) << "no game frame ran during the intro";
}

}  // namespace
