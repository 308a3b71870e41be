/*
 * Tests that the option globals start at their defaults, are set from the options file and are
 * written back in full. Reading goes from file to globals and the caller's screen size; writing
 * collects the same values and formats them.
 */
#include "app/core/options.h"

#include <gtest/gtest.h>

#include "tests/support/memory_game_folder.h"

namespace {

using OptionGlobals = MemoryGameFolder;

TEST_F(OptionGlobals, StartAtTheirDefaultsAndGoThroughTheFileBothWays) {
  ScreenSize screen{0, 0, 16};
  ReadOptions(screen);  // no file: nothing changes
  EXPECT_EQ(screen.width, 0);
  EXPECT_EQ(screen.bpp, 16);
  EXPECT_EQ(FormatOptionsText(CurrentOptions(screen)), FormatOptionsText(OptionValues{}));

  fs.AddFile("/game/options.inf",
             "[SCREEN_SIZE] 1024 768 32 [TERRAIN_HW] 0 [CAUSTICS] 0 [FILTERING] 3 [DITHER] 1 [MUSIC_VOLUME] -1500 "
             "[EFFECTS_VOLUME] -300 [EFFECTS_VIEW_DISTANCE] 90.6 [CAMERA_LOCK] 0 [SFX_AND_MUSIC] 1 0 "
             "[DISABLE_MUSIC_AND_VIDEO] 0 1 [END]");
  // Reading has to go to the game folder by itself, whatever the current folder is.
  SetCurrentDirectoryA("/");
  ReadOptions(screen);
  EXPECT_EQ(screen.width, 1024);
  EXPECT_EQ(screen.height, 768);
  EXPECT_EQ(screen.bpp, 32);
  EXPECT_EQ(TerrainHw, 0);
  // The file has no entry for this option, so it keeps its default of 1 and is still written out
  // below.
  EXPECT_EQ(ObjectsHw, 1);
  EXPECT_EQ(CausticsOn, 0);
  EXPECT_EQ(TextureFiltering, 3);
  EXPECT_EQ(DitherOn, 1);
  EXPECT_EQ(MusicVolume, -1500);
  EXPECT_EQ(EffectsVolume, -300);
  EXPECT_FLOAT_EQ(EffectsViewDistance, 90.6f);
  EXPECT_EQ(CameraLock, 0);
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(VideoDisabled, 1);

  MusicDisabled = 1;  // a track that could not be played stays disabled at the next start
  ASSERT_TRUE(WriteOptions(screen));
  // The view distance is written as a whole number, rounded: 90.6 becomes 91.
  EXPECT_EQ(Text("/game/options.inf"),
            "[SCREEN_SIZE] 1024 768 32\n[TERRAIN_HW] 0\n[OBJECTS_HW] 1\n[CAUSTICS] 0\n[PARTICLES] 1\n"
            "[FILTERING] 3\n[DITHER] 1\n[SPECULAR] 0\n[MUSIC_VOLUME] -1500\n[EFFECTS_VOLUME] -300\n"
            "[EFFECTS_VIEW_DISTANCE] 91\n[CAMERA_LOCK] 0\n[SFX_AND_MUSIC] 1 0\n[DISABLE_MUSIC_AND_VIDEO] 1 1\n"
            "[END]\n");
  // The options are globals that outlive this test, so the defaults are put back for whatever runs
  // next.
  ApplyOptions(OptionValues{}, screen);
}

}  // namespace
