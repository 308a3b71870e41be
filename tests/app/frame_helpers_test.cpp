// Text entry and the day-light cycle, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/core/game_state.h"
#include "app/daylight.h"
#include "app/text_entry.h"
#include "platform/input/dik_codes.h"

namespace {

struct TypingCase {
  const char* name;
  std::string before;
  // The character '#' stands for "nothing typed", so it cannot be entered as text.
  char typed;
  bool shift;
  bool blankAsUnderscore;
  std::string after;
};

TEST(TextEntry, TypingFollowsShiftBlanksAndTheLimit) {
  // Thirty characters leave room for one more: the 31st is taken and the 32nd refused, although
  // the buffer below has 256 bytes. The limit is thus separate from the buffer's size.
  const std::string thirty(30, 'n');
  const TypingCase cases[] = {
      {"a letter", "ab", 'c', false, false, "abc"},
      {"Shift makes a letter upper case", "ab", 'c', true, false, "abC"},
      {"Shift leaves a digit", "ab", '7', true, false, "ab7"},
      {"Shift leaves an underscore", "ab", '_', true, false, "ab_"},
      {"nothing typed", "ab", '#', true, false, "ab"},
      {"a blank in a profile name", "Ann", ' ', false, true, "Ann_"},
      {"a blank in a saved game's name", "Ann", ' ', false, false, "Ann "},
      {"the 31st character", thirty, 'x', false, false, thirty + "x"},
      {"the 32nd character is refused", thirty + "x", 'y', false, false, thirty + "x"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    char name[256] = {};
    std::memcpy(name, c.before.c_str(), c.before.size() + 1);
    BYTE keys[256] = {};
    float times[256] = {};
    if (c.shift) keys[DIK_RSHIFT] = 0x80;
    // A key that has nothing to do with typing is held as well, so that the loop below can tell
    // clearing all keys from clearing just Shift.
    keys[DIK_F5] = 0x80;
    EnterTypedText(c.typed, name, sizeof name, c.blankAsUnderscore, keys, times, 1000.0f);
    EXPECT_EQ(std::string(name), c.after);
    // Every key state is cleared, so that no key acts elsewhere in this update.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(keys[k], 0) << k;
  }
}

// Each call clears the key states, so Backspace must be pressed again before the next one. The
// time stamps in `times` carry over between calls and hold back the repeat.
TEST(TextEntry, BackspaceRemovesOneCharacterPerHundredMilliseconds) {
  char name[128] = "Mara";
  BYTE keys[256] = {};
  float times[256] = {};
  keys[DIK_BACK] = 0x80;
  EnterTypedText('#', name, sizeof name, true, keys, times, 1000.0f);
  EXPECT_STREQ(name, "Mar");
  EXPECT_FLOAT_EQ(times[DIK_BACK], 1000.0f);
  keys[DIK_BACK] = 0x80;
  EnterTypedText('#', name, sizeof name, true, keys, times, 1100.0f);  // 100 ms is not more than 100
  EXPECT_STREQ(name, "Mar");
  keys[DIK_BACK] = 0x80;
  // 1101 - 1000 = 101 is more than 100, so a character goes. The refused press at 1100 cannot have
  // moved the stamp, or the difference here would be 1.
  EnterTypedText('#', name, sizeof name, true, keys, times, 1101.0f);
  EXPECT_STREQ(name, "Ma");
  // On an empty name only the time stamp moves; without a name nothing is typed.
  char empty[8] = "";
  keys[DIK_BACK] = 0x80;
  EnterTypedText('q', nullptr, 128, true, keys, times, 1500.0f);
  EXPECT_FLOAT_EQ(times[DIK_BACK], 1500.0f);
  keys[DIK_BACK] = 0x80;
  EnterTypedText('#', empty, sizeof empty, false, keys, times, 1700.0f);
  EXPECT_STREQ(empty, "");
  EXPECT_FLOAT_EQ(times[DIK_BACK], 1700.0f);
  // A small field holds what fits.
  char small[4] = "ab";
  // Four bytes hold three characters and the closing zero: 'c' fills the field and 'd' finds no
  // room.
  EnterTypedText('c', small, sizeof small, false, keys, times, 2000.0f);
  EnterTypedText('d', small, sizeof small, false, keys, times, 2300.0f);
  EXPECT_STREQ(small, "abc");
}

struct DaylightCase {
  const char* name;
  // A mission light of 0 or more replaces the level, and -1 means there is none. `after` is the
  // level once the step is added.
  float light, mission;
  std::int32_t daylight;
  float after;
  bool nightLight;
};

// The rows show three step sizes: 0.032 at night, 0.0018 early in the day and 0.0036 at midday. A
// level of 7.0 first loses a whole turn and becomes 0.7168, which is day, so it takes the small
// step to 0.7186.
TEST(Daylight, TheLightLevelSweepsTheSunByDayAndRunsThroughTheNight) {
  const DaylightCase cases[] = {
      {"night before dawn", 0.3f, -1.0f, 0, 0.332f, true},
      {"early day, the spot light still on", 0.4f, -1.0f, 1, 0.4018f, true},
      {"midday steps faster", 1.5f, -1.0f, 1, 1.5036f, false},
      {"after dusk", 2.9f, -1.0f, 0, 2.932f, true},
      {"past a whole turn", 7.0f, -1.0f, 1, 7.0f - 6.2831855f + 0.0018f, false},
      {"a mission light holds the sun", 2.0f, 1.5f, 1, 1.5036f, false},
      {"a mission light of 0 is a light", 2.0f, 0.0f, 0, 0.032f, true},
  };
  for (const DaylightCase& c : cases) {
    SCOPED_TRACE(c.name);
    float light = c.light;
    D3DLIGHT8 sun{};
    sun.Diffuse.a = 0.77f;
    D3DMATERIAL8 material{};
    // Starts at a value that is neither day nor night, so the check fails if the step does not
    // write it.
    std::int32_t daylight = -1;
    StepDaylight(light, c.mission, sun, material, daylight);
    EXPECT_EQ(daylight, c.daylight);
    EXPECT_NEAR(light, c.after, 1e-5f);
    EXPECT_EQ(NightLightOn(light), c.nightLight);
    // The sun turns in the plane across (0.6, 0, 1): its height follows the level before the step.
    const float length = std::sqrt(sun.Direction.x * sun.Direction.x + sun.Direction.y * sun.Direction.y +
                                   sun.Direction.z * sun.Direction.z);
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    // The row with level 2.0 and mission light 1.5 expects sin(2.0) too: the direction comes from
    // the incoming level, before the mission light takes its place.
    EXPECT_NEAR(std::fabs(sun.Direction.y), std::fabs(std::sin(c.light)), 1e-4f);
    EXPECT_NEAR(sun.Direction.x * 1.0f - sun.Direction.z * 0.6f, 0.0f, 1e-5f);
    if (c.daylight == 1) {
      // Uses the level after the step. The sine is positive between 0.35 and 2.8, and the maximum
      // with 0 keeps the root defined outside. For 1.5036, s is about 0.998 and the diffuse value
      // about 1.257.
      const float s = std::sqrt(std::max(0.0f, std::sin((light - 0.35f) * 1.2822827f)));
      EXPECT_NEAR(sun.Diffuse.g, (s - 0.1f) * 1.4f, 1e-5f);
      EXPECT_NEAR(sun.Diffuse.a, (s - 0.1f) * 1.4f, 1e-5f);
      EXPECT_NEAR(sun.Ambient.b, 0.2f * s, 1e-5f);
      EXPECT_NEAR(sun.Ambient.a, s, 1e-5f);
      EXPECT_NEAR(material.Diffuse.r, s, 1e-5f);
      EXPECT_NEAR(material.Ambient.a, 0.4f * s + 0.21f, 1e-5f);
    } else {
      EXPECT_FLOAT_EQ(sun.Diffuse.b, 0.05f);
      EXPECT_FLOAT_EQ(sun.Diffuse.a, 0.77f);  // the night leaves the sun's alpha
      EXPECT_FLOAT_EQ(sun.Ambient.a, 0.3f);
      EXPECT_FLOAT_EQ(material.Diffuse.g, 0.3f);
      EXPECT_FLOAT_EQ(material.Ambient.a, 0.35f);
    }
  }
  // Dawn itself belongs to the night; the day ends before 2.8.
  EXPECT_TRUE(NightLightOn(0.49f));
  // The spot light's limits lie inside the day: 0.4018 already counts as day with the light still
  // on, while 0.5 and 2.65 have it off.
  EXPECT_FALSE(NightLightOn(0.5f));
  EXPECT_FALSE(NightLightOn(2.65f));
  EXPECT_TRUE(NightLightOn(2.66f));
}

}  // namespace
