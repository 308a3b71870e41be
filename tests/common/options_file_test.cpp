/*
 * Checks how the game's options are read from and written to their text file, with a file system
 * held in memory in place of the disk. Tests of the file itself go through ReadOptionsFile and
 * WriteOptionsFile; tests of the text alone call ParseOptionsText and FormatOptionsText. Reading
 * changes just the fields whose values can be read, so each check starts from a fresh OptionValues
 * that carries the defaults. Comparing two formatted texts stands for comparing the written fields
 * one by one.
 */
#include "common/options_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "platform/files/memory_files.h"

namespace {

// The text of the default values with a screen of 1024 x 768 x 32. It is compared byte for byte,
// so key order, spacing and line ends count. The failed-write test also uses it as the earlier
// file that must survive.
const char* const kGolden =
    "[SCREEN_SIZE] 1024 768 32\n"
    "[TERRAIN_HW] 1\n"
    "[OBJECTS_HW] 1\n"
    "[CAUSTICS] 1\n"
    "[PARTICLES] 1\n"
    "[FILTERING] 0\n"
    "[DITHER] 0\n"
    "[SPECULAR] 0\n"
    "[MUSIC_VOLUME] 0\n"
    "[EFFECTS_VOLUME] 0\n"
    "[EFFECTS_VIEW_DISTANCE] 100\n"
    "[CAMERA_LOCK] 1\n"
    "[SFX_AND_MUSIC] 1 1\n"
    "[DISABLE_MUSIC_AND_VIDEO] 0 0\n"
    "[END]\n";

class OptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFolder("/game");
    SetFileSystem(&fs_);
  }
  // The installed pointer refers to a member of the fixture, so it is cleared before that member
  // is destroyed.
  void TearDown() override { SetFileSystem(nullptr); }
  MemoryFileSystem fs_;
};

TEST_F(OptionsFile, NoFileKeepsTheDefaultsAndTheWrittenFileIsTheFixedFifteenLines) {
  OptionValues v;
  ReadOptionsFile("/game", v);
  EXPECT_EQ(v.screenWidth, 0);
  EXPECT_EQ(v.screenHeight, 0);
  EXPECT_EQ(v.screenBpp, 16);
  // Four switches that are on by default; the comparison with kGolden below pins each one singly.
  EXPECT_EQ(v.terrainHw + v.objectsHw + v.causticsOn + v.particlesOn, 4);
  EXPECT_EQ(v.textureFiltering, 0);
  EXPECT_FLOAT_EQ(v.effectsViewDistance, 100.0f);
  EXPECT_EQ(v.cameraLock + v.soundEffectsOn + v.musicOn, 3);
  EXPECT_EQ(v.musicDisabled + v.videoDisabled, 0);

  v.screenWidth = 1024;
  v.screenHeight = 768;
  v.screenBpp = 32;
  ASSERT_TRUE(WriteOptionsFile("/game", v));
  std::string text;
  ASSERT_TRUE(fs_.Contents("/game/options.inf", text));
  EXPECT_EQ(text, kGolden);
  EXPECT_EQ(fs_.FilesIn("/game"), std::vector<std::string>{"options.inf"}) << "no temporary file is left";

  OptionValues back;
  ReadOptionsFile("/game", back);
  EXPECT_EQ(FormatOptionsText(back), kGolden);
}

TEST_F(OptionsFile, HandEditedFilesAreReadTokenByToken) {
  struct Case {
    const char* name;
    std::string text;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    void (*check)(const OptionValues&);
  } cases[] = {
      {"last of repeated keys wins", "[DITHER] 1 [DITHER] 0 [DITHER] 1",
       [](const OptionValues& v) { EXPECT_EQ(v.ditherOn, 1); }},
      {"non-numeric value leaves the default and is read as a token", "[TERRAIN_HW] [DITHER] 1",
       [](const OptionValues& v) {
         // The scan finds "[DITHER]" where a number should be and leaves it unread, so the main
         // loop still sees it as a key.
         EXPECT_EQ(v.terrainHw, 1);
         EXPECT_EQ(v.ditherOn, 1);
       }},
      {"a scan stops at the first value that fails", "[SCREEN_SIZE] 800 x 32 [SPECULAR] 1",
       [](const OptionValues& v) {
         EXPECT_EQ(v.screenWidth, 800);
         // Only 800 was taken. The scan stops at "x", so the 32 behind it is not used as the
         // depth, and both tokens are then skipped as unknown.
         EXPECT_EQ(v.screenHeight, 0);
         EXPECT_EQ(v.screenBpp, 16);
         EXPECT_EQ(v.specularOn, 1);
       }},
      {"the rest of a number's token is skipped", "[FILTERING] 2abc [CAUSTICS] 0",
       [](const OptionValues& v) {
         EXPECT_EQ(v.textureFiltering, 2);
         EXPECT_EQ(v.causticsOn, 0);
       }},
      {"keys after [END] are not read", "[DITHER] 1 [END] [SPECULAR] 1",
       [](const OptionValues& v) {
         EXPECT_EQ(v.ditherOn, 1);
         EXPECT_EQ(v.specularOn, 0);
       }},
      {"lower-case key, unknown keys and stray numbers are skipped", "[dither] 1 [FOO] 7 12 [PARTICLES] 0",
       [](const OptionValues& v) {
         EXPECT_EQ(v.ditherOn, 0);
         EXPECT_EQ(v.particlesOn, 0);
       }},
      {"an overlong token is skipped whole", std::string(300, 'A') + "[DITHER] 1 [SPECULAR] 1",
       [](const OptionValues& v) {
         // The 300 letters run into "[DITHER]" without white space, so the key is part of the
         // overlong token and its 1 is a stray number.
         EXPECT_EQ(v.ditherOn, 0);
         EXPECT_EQ(v.specularOn, 1);
       }},
      {"a view distance that is no number", "[EFFECTS_VIEW_DISTANCE] far [DITHER] 1",
       [](const OptionValues& v) {
         EXPECT_FLOAT_EQ(v.effectsViewDistance, 100.0f);
         EXPECT_EQ(v.ditherOn, 1);
       }},
      {"integer view distance", "[EFFECTS_VIEW_DISTANCE] 90",
       [](const OptionValues& v) { EXPECT_FLOAT_EQ(v.effectsViewDistance, 90.0f); }},
      {"values outside their ranges are taken as they are", "[MUSIC_VOLUME] -20000 [SFX_AND_MUSIC] 5 -1",
       [](const OptionValues& v) {
         // Reading does not clamp, so code that uses these values must expect numbers outside the
         // usual range, and flags other than 0 and 1.
         EXPECT_EQ(v.musicVolume, -20000);
         EXPECT_EQ(v.soundEffectsOn, 5);
         EXPECT_EQ(v.musicOn, -1);
       }},
      {"two flags, both read", "[DISABLE_MUSIC_AND_VIDEO] 1 1\r\n",
       [](const OptionValues& v) {
         EXPECT_EQ(v.musicDisabled, 1);
         EXPECT_EQ(v.videoDisabled, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round replaces the same file and reads it into new values, so nothing carries over from
    // the case before.
    fs_.AddFile("/game/options.inf", c.text);
    OptionValues v;
    ReadOptionsFile("/game", v);
    c.check(v);
  }
}

TEST_F(OptionsFile, EveryValueGoesToItsOwnKeyAndBack) {
  // A distinct value per field, so that a swapped pair shows.
  const char* const distinct =
      "[SCREEN_SIZE] 1024 768 32\n"
      "[TERRAIN_HW] 0\n"
      "[OBJECTS_HW] 1\n"
      "[CAUSTICS] 0\n"
      "[PARTICLES] 1\n"
      "[FILTERING] 3\n"
      "[DITHER] 1\n"
      "[SPECULAR] 0\n"
      "[MUSIC_VOLUME] -1500\n"
      "[EFFECTS_VOLUME] -300\n"
      "[EFFECTS_VIEW_DISTANCE] 91\n"
      "[CAMERA_LOCK] 0\n"
      "[SFX_AND_MUSIC] 1 0\n"
      "[DISABLE_MUSIC_AND_VIDEO] 0 1\n"
      "[END]\n";
  OptionValues v;
  // The checks on single fields catch a key that the parser stores in the wrong place. Formatting
  // the result back at the end catches the same mistake in the writer; a round trip alone would
  // miss a swap made on both sides.
  ParseOptionsText(distinct, v);
  EXPECT_EQ(v.screenWidth, 1024);
  EXPECT_EQ(v.screenHeight, 768);
  EXPECT_EQ(v.screenBpp, 32);
  EXPECT_EQ(v.terrainHw, 0);
  EXPECT_EQ(v.objectsHw, 1);
  EXPECT_EQ(v.causticsOn, 0);
  EXPECT_EQ(v.particlesOn, 1);
  EXPECT_EQ(v.textureFiltering, 3);
  EXPECT_EQ(v.ditherOn, 1);
  EXPECT_EQ(v.specularOn, 0);
  EXPECT_EQ(v.musicVolume, -1500);
  EXPECT_EQ(v.effectsVolume, -300);
  EXPECT_FLOAT_EQ(v.effectsViewDistance, 91.0f);
  EXPECT_EQ(v.cameraLock, 0);
  EXPECT_EQ(v.soundEffectsOn, 1);
  EXPECT_EQ(v.musicOn, 0);
  EXPECT_EQ(v.musicDisabled, 0);
  EXPECT_EQ(v.videoDisabled, 1);
  EXPECT_EQ(FormatOptionsText(v), distinct);
}

// The distance is written as the nearest whole number, halves to even as "%.0f" does,
// kept within the 32-bit range: what is written, both scans read back to the same text.
TEST_F(OptionsFile, ViewDistanceIsWrittenAsAWholeNumberBothScansTakeBack) {
  const struct {
    float distance;
    const char* written;
  } cases[] = {
      {90.6f, "91"},
      {90.5f, "90"},
      {91.5f, "92"},
      {-3.2f, "-3"},
      {3.0e9f, "2147483647"},
      {FLT_MAX, "2147483647"},
      {-FLT_MAX, "-2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    OptionValues v;
    v.effectsViewDistance = c.distance;
    const std::string text = FormatOptionsText(v);
    // The line break in the searched text makes the number end there: "90" would otherwise also be
    // found at the start of "90.5".
    EXPECT_NE(text.find(std::string("[EFFECTS_VIEW_DISTANCE] ") + c.written + "\n"), std::string::npos);
    for (ViewDistanceScan scan : {ViewDistanceScan::Float, ViewDistanceScan::Integer}) {
      OptionValues back;
      ParseOptionsText(text, back, scan);
      // Texts are compared because the float need not come back unchanged: 2147483647 is read as
      // 2147483648.0, the nearest float, and is clamped to 2147483647 when written again.
      EXPECT_EQ(FormatOptionsText(back), text);
    }
  }
}

// A file larger than the reader takes is not read at all, rather than read in part.
TEST_F(OptionsFile, AFileLargerThanTheReaderTakesLeavesTheDefaults) {
  std::string text = "[DITHER] 1 [SPECULAR] 1 ";
  // Pads with spaces to exactly the limit, which is still accepted; the one further space below
  // makes the file too large.
  text.resize(kMaxOptionsFileBytes, ' ');
  fs_.AddFile("/game/options.inf", text);
  OptionValues v;
  ReadOptionsFile("/game", v);
  EXPECT_EQ(v.ditherOn, 1);

  fs_.AddFile("/game/options.inf", text + " ");
  OptionValues refused;
  ReadOptionsFile("/game", refused);
  // Both switches stand at the start of the text, so a partial read would have set them and shown
  // up here.
  EXPECT_EQ(FormatOptionsText(refused), FormatOptionsText(OptionValues{}));
}

TEST_F(OptionsFile, AFailedWriteKeepsThePreviousFile) {
  fs_.AddFile("/game/options.inf", kGolden);
  // Makes the write fail underway. The old text must stay whole and no temporary file may remain
  // beside it.
  fs_.SetWriteBudget(40);
  EXPECT_FALSE(WriteOptionsFile("/game", OptionValues{}));
  std::string text;
  ASSERT_TRUE(fs_.Contents("/game/options.inf", text));
  EXPECT_EQ(text, kGolden);
  EXPECT_EQ(fs_.FilesIn("/game"), std::vector<std::string>{"options.inf"});

  // Resets the budget so that the second failure comes from the read-only folder alone.
  fs_.SetWriteBudget(-1);
  fs_.SetReadOnly("/game", true);
  EXPECT_FALSE(WriteOptionsFile("/game", OptionValues{}));
  ASSERT_TRUE(fs_.Contents("/game/options.inf", text));
  EXPECT_EQ(text, kGolden);
}

}  // namespace
