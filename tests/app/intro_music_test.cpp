// The intro and the music over the recorded media backend: the IntroState steps, the
// looping music, and the failures that lead to the title screen or to silence.
#include <gtest/gtest.h>

#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/intro_music.h"
#include "platform/clock/manual_clock.h"
#include "platform/media/recorded_media.h"
#include "platform/window/window_handles.h"
#include "tests/support/memory_game_folder.h"

namespace {

class IntroMusic : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/music_tracks");
    fs.AddFile("/game/launch.log", "LAUNCH LOG:\n");
    SetClockSource(&clock);
    media.lengths = {{"Intro.avi", 4000}, {"track_1.wma", 16000}};
    media.pictures = {{"Intro.avi", {320, 240}}};
    SetMediaBackend(&media);
    main = CreateWindowHandle(nullptr);
    CreateMciWindow(main);
    SetMediaPostHook(
        [](const PostedMessage& m, void*) {
          // What the message procedure does with a notification for the main window.
          if (m.message == MCIWNDM_NOTIFYMODE) HandleMediaNotification(m.wParam, m.lParam);
        },
        nullptr);
    IntroState = 0;
    QuitRequested = 0;
    IntroScreenWidth = 1024;
    MusicVolume = -2000;
    MusicOn = 1;
    MusicDisabled = 0;
    VideoDisabled = 0;
  }
  void TearDown() override {
    SetMediaPostHook(nullptr, nullptr);
    MCIWndDestroy(MciWindow);
    DestroyWindowHandle(main);
    SetMediaBackend(nullptr);
    SetClockSource(nullptr);
    MemoryGameFolder::TearDown();
  }
  void Run(DWORD ms) {
    for (DWORD t = 0; t < ms; t += 100) {
      clock.Advance(100);
      PumpMediaWindows();
    }
  }
  int Count(const std::string& command) {
    int n = 0;
    for (const std::string& c : media.commands) n += c == command;
    return n;
  }
  ManualClock clock{0};
  RecordedMedia media;
  HWND main = nullptr;
};

TEST_F(IntroMusic, TheIntroLeadsToTheTitleScreenAndThenTheMusicLoops) {
  PlayIntro();
  EXPECT_EQ(IntroState, 1);
  EXPECT_EQ(GetFocus(), MciWindow);
  EXPECT_EQ(Cwd(), "/game");
  ASSERT_FALSE(media.openedPaths.empty());
  EXPECT_EQ(media.openedPaths[0], "/game/music_tracks/Intro.avi");
  EXPECT_EQ(MCIWndGetZoom(MciWindow), 1024 * 100 / 720);
  EXPECT_EQ(Count("size 454x340"), 1);  // 142 % of 320 x 240
  EXPECT_EQ(Count("volume 800"), 1);    // (-2000 + 10000) / 10
  Run(3900);
  EXPECT_EQ(IntroState, 1);
  Run(200);  // the video ends
  EXPECT_EQ(IntroState, 2);
  EXPECT_EQ(GetFocus(), main);
  EXPECT_EQ(Count("close Intro.avi"), 1);

  // The title screen ends: the music starts and is played again after every pass.
  IntroState = 3;
  StartMusic();
  EXPECT_EQ(Text("/game/launch.log"), "LAUNCH LOG:\nMusic track loaded ok\n");
  EXPECT_EQ(media.openedPaths.back(), "/game/music_tracks/track_1.wma");
  Run(16000 * 3 + 200);
  EXPECT_EQ(Count("open track_1.wma"), 4);
  EXPECT_EQ(Count("close track_1.wma"), 3);
  EXPECT_EQ(MCIWndGetMode(MciWindow, nullptr, 0), MCI_MODE_PLAY);
  EXPECT_EQ(Cwd(), "/game");

  // Quitting stops the music for good.
  QuitRequested = 1;
  MCIWndStop(MciWindow);
  Run(20000);
  EXPECT_EQ(Count("open track_1.wma"), 4);
}

TEST_F(IntroMusic, AClickStopsTheIntroAndSwitchedOffMusicStartsPaused) {
  MusicOn = 0;
  PlayIntro();
  Run(1000);
  MCIWndStop(MciWindow);  // what the message loop sends on a click
  EXPECT_EQ(IntroState, 2);
  IntroState = 3;
  StartMusic();
  EXPECT_EQ(MCIWndGetMode(MciWindow, nullptr, 0), MCI_MODE_PAUSE);
  Run(30000);
  EXPECT_EQ(Count("open track_1.wma"), 1);  // paused music never ends
  // The options button switches it on: the same window resumes.
  MusicOn = 1;
  MCIWndResume(MciWindow);
  Run(16100);
  EXPECT_EQ(Count("open track_1.wma"), 2);
}

TEST_F(IntroMusic, WithoutVideoTheGameGoesStraightToTheMusic) {
  VideoDisabled = 1;
  PlayIntro();
  EXPECT_EQ(IntroState, 3);
  EXPECT_EQ(Count("open Intro.avi"), 0);
  EXPECT_EQ(Count("open track_1.wma"), 1);
  EXPECT_EQ(GetFocus(), main);
}

TEST_F(IntroMusic, MissingFilesLeadToTheTitleScreenAndToSilence) {
  media.lengths.clear();
  PlayIntro();
  EXPECT_EQ(IntroState, 2);
  EXPECT_EQ(GetFocus(), main);
  EXPECT_EQ(Cwd(), "/game");
  IntroState = 3;
  StartMusic();
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(MusicDisabled, 1);
  EXPECT_EQ(Cwd(), "/game");
  EXPECT_EQ(Text("/game/launch.log"), "LAUNCH LOG:\n");
  // A later stop of the window does not try the music again.
  HandleMediaNotification(0, MCI_MODE_STOP);
  EXPECT_EQ(Count("open track_1.wma"), 1);
  // Music disabled from the start: nothing is opened and the switch goes off.
  MusicOn = 1;
  StartMusic();
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(Count("open track_1.wma"), 1);
}

TEST_F(IntroMusic, AFailingVolumeOrPlayCountsAsFailure) {
  media.failing = {"volume"};
  PlayIntro();
  EXPECT_EQ(IntroState, 2);
  media.failing = {"play"};
  IntroState = 3;
  StartMusic();
  EXPECT_EQ(MusicDisabled, 1);
  // Other modes than stopped change nothing.
  IntroState = 1;
  HandleMediaNotification(0, MCI_MODE_PLAY);
  EXPECT_EQ(IntroState, 1);
  EXPECT_EQ(MciVolumeOf(-10000), 0);
  EXPECT_EQ(MciVolumeOf(0), 1000);
  EXPECT_EQ(MciVolumeOf(-5000), 500);
  // A hand-edited volume outside its range stays within the media window's.
  EXPECT_EQ(MciVolumeOf(-20000), 0);
  EXPECT_EQ(MciVolumeOf(9000), 1000);
  EXPECT_EQ(MciVolumeOf(INT32_MIN), 0);
}

}  // namespace
