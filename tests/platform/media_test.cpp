// The media window: the rules over the recorded backend, and the generated "Intro.avi"
// and "track_1.wma" decoded by FFmpeg with their sound heard through the loopback renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/audio/dsound.h"
#include "platform/clock/manual_clock.h"
#include "platform/files/files.h"
#include "platform/media/recorded_media.h"
#include "platform/window/window_handles.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | MCIWNDF_NOPLAYBAR | MCIWNDF_NOTIFYMODE | MCIWNDF_NOERRORSHOW;
// Pins the combined value, so a change in any one of the flag constants stops the build.
static_assert(kStyle == 0x50004102u);

class Media : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockSource(&clock);
    main = CreateWindowHandle(nullptr);
    // Discards notifications an earlier test may have left, since the queue is not part of the
    // fixture.
    TakeMediaNotifications();
  }
  void TearDown() override {
    // The media windows go first, while their parent, the backends and the clock they use are
    // still in place.
    DestroyMediaWindowsOf(main);
    DestroyWindowHandle(main);
    SetMediaBackend(nullptr);
    SetAudioBackend(nullptr);
    SetClockSource(nullptr);
  }
  // The stopped notifications waiting for the main window.
  int Stops(HWND media) {
    // Taking the notifications empties the queue, so each call counts only the stops since the one
    // before. Other mode changes are checked for sender and target but not counted.
    int n = 0;
    for (const PostedMessage& m : TakeMediaNotifications()) {
      EXPECT_EQ(m.window, main);
      EXPECT_EQ(m.message, MCIWNDM_NOTIFYMODE);
      EXPECT_EQ(m.wParam, reinterpret_cast<std::uintptr_t>(media));
      if (m.lParam == MCI_MODE_STOP) ++n;
    }
    return n;
  }
  void Run(DWORD ms, DWORD step = 50) {
    // Time moves in steps with a pump after each, because the end of a file is noticed only when
    // the windows are pumped. A length that is no multiple of the step is rounded up to the next
    // whole step.
    for (DWORD t = 0; t < ms; t += step) {
      clock.Advance(step);
      PumpMediaWindows();
    }
  }
  ManualClock clock{1000};
  HWND main = nullptr;
};

class RecordedMediaWindow : public Media {
 protected:
  void SetUp() override {
    // The base set-up must run first: it creates the parent window that MCIWndCreateA is given
    // below.
    Media::SetUp();
    // Lengths are in milliseconds. Only Intro.avi gets a picture size, so the track is sound
    // alone.
    recorded.lengths = {{"Intro.avi", 3000}, {"track_1.wma", 5000}};
    recorded.pictures = {{"Intro.avi", {360, 240}}};
    SetMediaBackend(&recorded);
    window = MCIWndCreateA(main, nullptr, kStyle, nullptr);
  }
  RecordedMedia recorded;
  HWND window = nullptr;
};

TEST_F(RecordedMediaWindow, PlaysToTheEndAndTellsTheParentOnce) {
  ASSERT_EQ(MCIWndOpen(window, "Intro.avi", 0), 0);
  // Integer division makes this 111 percent, so 360x240 becomes 399x266, both rounded down, as the
  // command list below expects.
  EXPECT_EQ(MCIWndSetZoom(window, 800 * 100 / 720), 0);
  EXPECT_EQ(MCIWndSetVolume(window, 600), 0);
  ASSERT_EQ(MCIWndPlay(window), 0);
  EXPECT_EQ(MCIWndGetMode(window, nullptr, 0), MCI_MODE_PLAY);
  // 2900 ms is just short of the 3000 ms length; the next 200 ms carry it past the end.
  Run(2900);
  EXPECT_EQ(Stops(window), 0);
  Run(200);
  EXPECT_EQ(Stops(window), 1);
  EXPECT_EQ(MCIWndGetMode(window, nullptr, 0), MCI_MODE_STOP);
  Run(1000);
  EXPECT_EQ(MCIWndStop(window), 0);  // already stopped: no second notification
  EXPECT_EQ(Stops(window), 0);
  EXPECT_EQ(MCIWndClose(window), 0);
  // Opening a file sets full volume and the unzoomed size by itself, before the calls made here
  // take effect.
  const std::vector<std::string> expected = {"open Intro.avi", "volume 1000", "size 360x240",
                                             "size 399x266",   "volume 600",  "play 0",
                                             "stop",           "stop",        "close Intro.avi"};
  EXPECT_EQ(recorded.commands, expected);
}

TEST_F(RecordedMediaWindow, PauseAndCloseStaySilentAndStopNotifies) {
  ASSERT_EQ(MCIWndOpen(window, "track_1.wma", 0), 0);
  MCIWndPlay(window);
  Run(1000);
  EXPECT_EQ(MCIWndPause(window), 0);
  Run(10000);  // paused: the end never comes
  EXPECT_EQ(Stops(window), 0);
  // The ten seconds spent paused do not count, so the position stays where it was after the first
  // second.
  EXPECT_EQ(MCIWndGetPosition(window), 1000);
  EXPECT_EQ(MCIWndResume(window), 0);
  Run(1000);
  EXPECT_EQ(MCIWndGetPosition(window), 2000);
  EXPECT_EQ(MCIWndStop(window), 0);
  EXPECT_EQ(Stops(window), 1);
  MCIWndPlay(window);
  // Closing while the file plays ends it without a notification, unlike MCIWndStop above.
  EXPECT_EQ(MCIWndClose(window), 0);
  Run(10000);
  EXPECT_EQ(Stops(window), 0);
  // The music loops by being opened and played again after each end.
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(MCIWndOpen(window, "track_1.wma", 0), 0);
    MCIWndPlay(window);
    // One step more than the 5000 ms length, enough to reach the end in every pass.
    Run(5050);
    EXPECT_EQ(Stops(window), 1) << pass;
  }
}

TEST_F(RecordedMediaWindow, FailuresAnswerNonZero) {
  EXPECT_EQ(MCIWndOpen(window, "absent.avi", 0), MCIERR_FILE_NOT_FOUND);
  EXPECT_NE(MCIWndPlay(window), 0);
  EXPECT_NE(MCIWndSetVolume(window, 500), 0);
  ASSERT_EQ(MCIWndOpen(window, "Intro.avi", 0), 0);
  // Volume runs from 0 to 1000, and values just outside either end are refused.
  EXPECT_EQ(MCIWndSetVolume(window, 1001), MCIERR_OUTOFRANGE);
  EXPECT_EQ(MCIWndSetVolume(window, -1), MCIERR_OUTOFRANGE);
  recorded.failing = {"play"};
  EXPECT_EQ(MCIWndPlay(window), MCIERR_HARDWARE);
  EXPECT_EQ(MCIWndGetMode(window, nullptr, 0), MCI_MODE_STOP);
  recorded.failing = {"open"};
  EXPECT_EQ(MCIWndOpen(window, "track_1.wma", 0), MCIERR_HARDWARE);
  // Intro.avi was open until now, but the failed open leaves the window with no file at all.
  EXPECT_EQ(MCIWndGetMode(window, nullptr, 0), MCI_MODE_NOT_READY);
  // A valid window handle that was not made by MCIWndCreateA is refused too.
  HWND unknown = CreateWindowHandle(nullptr);
  EXPECT_EQ(MCIWndPlay(unknown), MCIERR_INVALID_DEVICE_ID);
  DestroyWindowHandle(unknown);
  EXPECT_EQ(Stops(window), 0);
}

TEST_F(RecordedMediaWindow, TheHookCarriesNotificationsAndOnlyNotifyingWindowsSendThem) {
  struct Seen {
    std::vector<PostedMessage> messages;
  } seen;
  SetMediaPostHook([](const PostedMessage& m, void* context) { static_cast<Seen*>(context)->messages.push_back(m); },
                   &seen);
  // Made without MCIWNDF_NOTIFYMODE and opened by the file name given at creation. It plays to its
  // end like the other window but must send nothing.
  HWND quiet = MCIWndCreateA(main, nullptr, WS_CHILD, "Intro.avi");
  MCIWndOpen(window, "Intro.avi", 0);
  MCIWndPlay(window);
  MCIWndPlay(quiet);
  Run(3100);
  // The hook holds a pointer to the local seen, so it is removed before that goes out of scope.
  SetMediaPostHook(nullptr, nullptr);
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].wParam, reinterpret_cast<std::uintptr_t>(window));
  EXPECT_EQ(MCIWndGetMode(quiet, nullptr, 0), MCI_MODE_STOP);
  // Messages handed to the hook are not queued as well.
  EXPECT_TRUE(TakeMediaNotifications().empty());
  EXPECT_EQ(MCIWndDestroy(quiet), 0);
  EXPECT_FALSE(IsMediaWindow(quiet));
}

// ---- The generated files through FFmpeg ----

class FfmpegMediaWindow : public Media {
 protected:
  void SetUp() override {
    Media::SetUp();
    loopback = MakeOpenAlLoopback(22050);
    SetAudioBackend(loopback.get());
    // The tests open files by bare name, which is resolved against the current directory.
    ASSERT_TRUE(SetCurrentDirectoryA((std::string(BRINEMOOR_GAME_FOLDER) + "/music_tracks").c_str()));
    window = MCIWndCreateA(main, nullptr, kStyle, nullptr);
  }
  // Root mean square of the next samples. Rendering moves the sound forward, so every call hears a
  // later stretch; at 22050 Hz, 11025 frames are half a second.
  double Loudness(int frames) {
    const std::vector<std::int16_t> out = loopback->Render(frames);
    double sum = 0;
    for (std::int16_t v : out) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / out.size());
  }
  std::unique_ptr<OpenAlLoopbackBackend> loopback;
  HWND window = nullptr;
};

TEST_F(FfmpegMediaWindow, TheIntroShowsZoomedPicturesAndEndsOnce) {
  ASSERT_EQ(MCIWndOpen(window, "Intro.avi", 0), 0);
  EXPECT_NEAR(MCIWndGetLength(window), 4000, 100);
  EXPECT_EQ(MCIWndSetZoom(window, 1024 * 100 / 720), 0);  // 142 %
  ASSERT_EQ(MCIWndSetVolume(window, (-2000 + 10000) / 10), 0);
  ASSERT_EQ(MCIWndPlay(window), 0);
  PumpMediaWindows();
  const MediaFrame* frame = LatestMediaFrame(window);
  ASSERT_NE(frame, nullptr);
  // 320 * 142 / 100 is 454 and 240 * 142 / 100 is 340, both rounded down.
  EXPECT_EQ(frame->width, 320 * 142 / 100);
  EXPECT_EQ(frame->height, 240 * 142 / 100);
  ASSERT_EQ(frame->rgba.size(), static_cast<size_t>(frame->width) * frame->height * 4);
  // The sea is blue-green and opaque.
  const std::uint8_t* middle = &frame->rgba[(static_cast<size_t>(frame->height) / 4 * frame->width + 5) * 4];
  EXPECT_GT(middle[2], middle[0]);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(Loudness(11025), 100.0);  // its sound plays
  // The serial is copied and the frame is fetched again after running, so the old pointer is not
  // relied on once newer pictures arrive.
  const std::uint64_t first = frame->serial;
  Run(1000);
  EXPECT_GT(LatestMediaFrame(window)->serial, first);
  EXPECT_EQ(Stops(window), 0);
  EXPECT_EQ(MCIWndPause(window), 0);
  Run(5000);
  EXPECT_EQ(Stops(window), 0);
  MCIWndResume(window);
  // With the second already played this reaches 4200 ms, past the end even at the longest length
  // allowed above.
  Run(3200);
  EXPECT_EQ(Stops(window), 1);
  Run(1000);
  EXPECT_EQ(Stops(window), 0);
  // Renders away what was still queued, so the next measurement hears only what follows the end.
  loopback->Render(4096);
  EXPECT_LT(Loudness(4096), 2.0);  // its sound has ended too
}

TEST_F(FfmpegMediaWindow, TheMusicPlaysAtItsVolumeAndEndsOnce) {
  double loudness[2] = {0, 0};
  const int volumes[2] = {1000, 500};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(MCIWndOpen(window, "track_1.wma", 0), 0);
    EXPECT_NEAR(MCIWndGetLength(window), 16000, 200);
    PumpMediaWindows();
    EXPECT_EQ(LatestMediaFrame(window), nullptr);  // sound only
    ASSERT_EQ(MCIWndSetVolume(window, volumes[i]), 0);
    ASSERT_EQ(MCIWndPlay(window), 0);
    // The first second is thrown away and the next two are measured, at the same place in the
    // track for both volumes.
    loopback->Render(22050);
    loudness[i] = Loudness(44100);
    MCIWndClose(window);
    EXPECT_LT(Loudness(4096), 2.0);  // closed: silent
  }
  EXPECT_GT(loudness[0], 300.0);
  // Volume scales the amplitude linearly, so 500 out of 1000 halves the measured level.
  EXPECT_NEAR(loudness[1] / loudness[0], 0.5, 0.02);
  ASSERT_EQ(MCIWndOpen(window, "track_1.wma", 0), 0);
  MCIWndPlay(window);
  Run(17000, 100);
  EXPECT_EQ(Stops(window), 1);
}

TEST_F(FfmpegMediaWindow, MissingAndBrokenFilesFailToOpen) {
  EXPECT_EQ(MCIWndOpen(window, "absent.avi", 0), MCIERR_FILE_NOT_FOUND);
  TempDir dir;
  const std::string broken = dir.path() + "/broken.avi";
  // The file begins like an AVI but has no valid content behind it, so it is found and must then
  // fail while being opened.
  std::ofstream(broken) << "RIFF not really a video";
  EXPECT_NE(MCIWndOpen(window, broken.c_str(), 0), 0);
  EXPECT_EQ(MCIWndGetMode(window, nullptr, 0), MCI_MODE_NOT_READY);
  EXPECT_NE(MCIWndPlay(window), 0);
}

}  // namespace
