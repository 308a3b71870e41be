#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock/manual_clock.h"
#include "platform/msgbox/recorded_message_boxes.h"
#include "platform/random/scripted_random.h"

namespace {

TEST(Clock, RealClockCountsFromProgramStartAndInjectedClockReplacesIt) {
  const DWORD first = timeGetTime();
  EXPECT_LT(first, 10u * 60u * 1000u) << "milliseconds since this program started, not since boot";
  EXPECT_GE(timeGetTime(), first);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);

  ManualClock manual(1000);
  SetClockSource(&manual);
  EXPECT_EQ(timeGetTime(), 1000u);
  // Injected time moves only by Advance, so the next reading is exactly 1000 + 30.
  manual.Advance(30);
  EXPECT_EQ(timeGetTime(), 1030u);
  SYSTEMTIME date{};
  GetSystemTime(&date);
  EXPECT_EQ(date.wYear, 2026);
  SetClockSource(nullptr);
  EXPECT_LT(timeGetTime(), 1000000u);
}

TEST(Random, BuiltInGeneratorGivesTheClassicSequenceOverTheFullRange) {
  platform::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(platform::rand(), e);

  // Each starts at the opposite end of the range, so the first draw replaces both. About a million
  // draws follow, enough for both end values to turn up.
  int low = platform::kRandMax, high = 0;
  for (int i = 0; i < (1 << 20); ++i) {
    const int v = platform::rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::kRandMax);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, platform::kRandMax);

  // Seeding again with the same number must restart the same sequence.
  platform::srand(7);
  const int a = platform::rand(), b = platform::rand();
  platform::srand(7);
  EXPECT_EQ(platform::rand(), a);
  EXPECT_EQ(platform::rand(), b);
}

TEST(Random, ScriptedSourcePlaysItsValuesAndRecordsSeeds) {
  // One value is in range, one is too high and one is negative; the last two are brought to
  // kRandMax and 0. The seed is recorded but does not affect what is played.
  platform::ScriptedRandom scripted({5, 40000, -3});
  platform::SetRandomSource(&scripted);
  platform::srand(99);
  EXPECT_EQ(platform::rand(), 5);
  EXPECT_EQ(platform::rand(), platform::kRandMax) << "values stay in range";
  EXPECT_EQ(platform::rand(), 0);
  EXPECT_EQ(platform::rand(), 5) << "the script repeats";
  EXPECT_EQ(scripted.seeds, std::vector<unsigned>{99});
  platform::SetRandomSource(nullptr);
}

TEST(MessageBoxes, RecordedBoxesKeepEverythingAndAnswerFromTheScript) {
  RecordedMessageBoxes boxes;
  SetMessageBoxBackend(&boxes);
  // One queued answer serves one box. The second box finds the queue empty and gets the default
  // for its button set.
  boxes.QueueAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Cancel loading data?", "Error: End Of File!", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "second", "c", MB_YESNO), IDYES) << "unscripted: the first button";
  EXPECT_EQ(MessageBoxA(nullptr, "third", "c", MB_OK | MB_ICONHAND), IDOK);
  SetMessageBoxBackend(nullptr);
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].text, "Cancel loading data?");
  EXPECT_EQ(boxes.shown[0].caption, "Error: End Of File!");
  EXPECT_EQ(boxes.shown[0].type, MB_YESNO);
  EXPECT_EQ(boxes.shown[2].type, MB_OK | MB_ICONHAND);
}

TEST(MessageBoxes, SdlBoxWithoutADisplayAnswersWithItsFirstButton) {
  // The tests run without a display: SDL cannot show the box, which must not hang.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(SdlMessageBoxes().Show(nullptr, "text", "caption", MB_YESNO | MB_ICONEXCLAMATION), IDYES);
  EXPECT_EQ(SdlMessageBoxes().Show(nullptr, "text", "caption", MB_OK), IDOK);
}

}  // namespace

namespace {

// A static object of another file may read the clock before this file's own statics are
// made; the count must start there, not jump back to 0 afterwards.
struct EarlyReader {
  // The initialiser runs when the object is constructed, which for the global below is before
  // main.
  DWORD first = timeGetTime();
};
EarlyReader g_early;

TEST(Clock, ReadsDuringStaticInitialisationStartTheSameCount) {
  // If the count began again after static initialisation, an early reading of 5 could be followed
  // by 0 and this would fail.
  EXPECT_LE(g_early.first, timeGetTime());
  EXPECT_LT(g_early.first, 60u * 1000u);
}

}  // namespace
