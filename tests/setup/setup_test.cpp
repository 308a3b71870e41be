/*
 * Follows the options from the text of options.inf through the reader into the dialog's controls,
 * and from the controls back to text when the dialog is accepted. Most tests run the dialog
 * against an in-memory folder with a scripted user and recorded message boxes, then compare the
 * file that results. The last group drives the Qt dialog through SetupApp on a real temporary
 * folder. Both groups install process-wide hooks or change the current directory, so their
 * fixtures must undo this after each test.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/dialogs/scripted_dialogs.h"
#include "platform/files/memory_files.h"
#include "platform/msgbox/recorded_message_boxes.h"
#include "setup/setup_dialog.h"
#include "setup/setup_options.h"
#include "tests/support/temp_dir.h"

namespace {

// Gives the dialog a fixed device list. The tests select by index, so the order matters: entry 0
// is 800 x 600 x 16, entry 1 is 1024 x 768 x 16 and entry 2 is 800 x 600 x 32.
SetupDeviceList FourModes() {
  SetupDeviceList d;
  d.found = true;
  d.adapterDescription = "Mesa offscreen adapter";
  d.deviceType = "HAL";
  d.modes = {{800, 600, 16}, {1024, 768, 16}, {800, 600, 32}, {1024, 768, 32}};
  return d;
}

class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFolder("/game");
    // The in-memory file system has to be installed before the directory change, so that "/game"
    // is looked up there and not on disk.
    SetFileSystem(&fs_);
    SetCurrentDirectoryA("/game");
    SetDialogBackend(&dialogs_);
    SetMessageBoxBackend(&boxes_);
  }
  // The hooks hold plain pointers to this fixture's members, so they are cleared here, before
  // those members are destroyed.
  void TearDown() override {
    SetDialogBackend(nullptr);
    SetMessageBoxBackend(nullptr);
    SetFileSystem(nullptr);
  }
  // The marker keeps a file that was never written apart from one that is empty, and shows up
  // plainly in a failed comparison.
  std::string File() {
    std::string text;
    return fs_.Contents("/game/options.inf", text) ? text : "<missing>";
  }
  // Runs the dialog with the user's actions; returns the dialog's result.
  int Run(std::function<int(DialogControls&)> user, SetupDeviceList devices = FourModes()) {
    // The script must be in place before DoModal, which plays it in place of a user. Its return
    // value names the button pressed, but DoModal may still return something else, as when the
    // write fails.
    dialogs_.SetScript(std::move(user));
    SetupDialog dialog([devices] { return devices; });
    return dialog.DoModal();
  }

  MemoryFileSystem fs_;
  ScriptedDialogs dialogs_;
  RecordedMessageBoxes boxes_;
};

// Music maps -10000..0 to 0..100 in steps of 100, effects -4800..0 in steps of 48, with
// out-of-range volumes clamped. The division drops the remainder, so a round trip can lower a
// volume: music -2750 gives 7250 / 100 = 72, which maps back to -2800, and effects -100 gives 4700
// / 48 = 97, which maps back to 97 * 48 - 4800 = -144.
TEST(SetupOptions, SlidersMapTheVolumesWithIntegerDivisionAndStayInRange) {
  struct Case {
    int volume, position, back;
  } music[] = {{-5000, 50, -5000}, {-10000, 0, -10000}, {0, 100, 0},
               {-2750, 72, -2800}, {-20000, 0, -10000}, {3000, 100, 0}},
    effects[] = {{-4800, 0, -4800}, {-100, 97, -144}, {0, 100, 0}, {-9999, 0, -4800}};
  for (const Case& c : music) {
    EXPECT_EQ(MusicSliderPosition(c.volume), c.position) << c.volume;
    EXPECT_EQ(MusicVolumeFromSlider(c.position), c.back) << c.volume;
  }
  for (const Case& c : effects) {
    EXPECT_EQ(EffectsSliderPosition(c.volume), c.position) << c.volume;
    EXPECT_EQ(EffectsVolumeFromSlider(c.position), c.back) << c.volume;
  }
  EXPECT_EQ(MusicVolumeFromSlider(73), -2700);
}

TEST_F(Setup, FileIsReadOverTheSetupDefaults) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no file
    void (*check)(const OptionValues&);
  } cases[] = {
      {"no file: the setup defaults, and the game's view distance", std::nullopt,
       [](const OptionValues& v) {
         EXPECT_EQ(v.screenWidth, 800);
         EXPECT_EQ(v.screenHeight, 600);
         EXPECT_EQ(v.screenBpp, 16);
         // Each of these four settings defaults to 1, so the sum checks them together.
         EXPECT_EQ(v.textureFiltering + v.ditherOn + v.specularOn + v.cameraLock, 4);
         EXPECT_FLOAT_EQ(v.effectsViewDistance, 100.0f);
       }},
      {"view distance read as an integer", "[EFFECTS_VIEW_DISTANCE] 90.6 [DITHER] 0",
       [](const OptionValues& v) {
         EXPECT_FLOAT_EQ(v.effectsViewDistance, 90.0f);
         EXPECT_EQ(v.ditherOn, 0);
       }},
      {"repeated keys, lower-case key, no number", "[SPECULAR] 0 [SPECULAR] 1 [dither] 0 [CAUSTICS] abc",
       [](const OptionValues& v) {
         // The last of the repeated keys counts. The lower-case key is not recognised and "abc" is
         // no number, so the other two keep their default of 1.
         EXPECT_EQ(v.specularOn, 1);
         EXPECT_EQ(v.ditherOn, 1);
         EXPECT_EQ(v.causticsOn, 1);
       }},
      {"CRLF, no [END], a 1 KB token",
       "[MUSIC_VOLUME] -5000\r\n" + std::string(1024, 'x') + "[DITHER] 0\r\n[SFX_AND_MUSIC] 0 1\r\n",
       [](const OptionValues& v) {
         EXPECT_EQ(v.musicVolume, -5000);
         EXPECT_EQ(v.ditherOn, 1) << "the key glued to the long token is part of it";
         EXPECT_EQ(v.soundEffectsOn, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a file, so the case with no text does not see what an earlier one
    // left behind.
    fs_.Remove("/game/options.inf");
    if (c.text) fs_.AddFile("/game/options.inf", *c.text);
    c.check(ReadSetupOptions());
  }
}

TEST_F(Setup, DialogShowsTheFileAndOkWritesTheControls) {
  fs_.AddFile("/game/options.inf",
              "[SCREEN_SIZE] 800 600 32\n[TERRAIN_HW] 0\n[OBJECTS_HW] 1\n[CAUSTICS] 1\n[PARTICLES] 0\n[FILTERING] 3\n"
              "[DITHER] 0\n[SPECULAR] 1\n[MUSIC_VOLUME] -5000\n[EFFECTS_VOLUME] -100\n[EFFECTS_VIEW_DISTANCE] 87\n"
              "[CAMERA_LOCK] 0\n[SFX_AND_MUSIC] 1 0\n[DISABLE_MUSIC_AND_VIDEO] 0 1\n[END]\n");
  const int result = Run([](DialogControls& c) {
    EXPECT_EQ(c.GetText(kIdAdapter), "Mesa offscreen adapter");
    EXPECT_EQ(c.GetText(kIdDeviceType), "HAL");
    EXPECT_EQ(c.ListCount(kIdResolution), 4);
    EXPECT_EQ(c.ListItem(kIdResolution, 2), "800 x 600 x 32");
    EXPECT_EQ(c.ListSelection(kIdResolution), 2) << "the stored mode";
    // Filtering values start at 1 while list entries start at 0, so the stored 3 selects entry 2.
    // The terrain and objects lists use the stored value as the index.
    EXPECT_EQ(c.ListSelection(kIdFiltering), 2);
    EXPECT_EQ(c.ListItem(kIdFiltering, 2), "Anisotropic (High Quality)");
    EXPECT_EQ(c.ListSelection(kIdTerrainRendering), 0);
    EXPECT_EQ(c.ListSelection(kIdObjectsRendering), 1);
    EXPECT_EQ(c.SliderPosition(kIdMusicVolume), 50);
    EXPECT_EQ(c.SliderPosition(kIdEffectsVolume), 97);
    EXPECT_FALSE(c.GetCheck(kIdMusic));
    EXPECT_TRUE(c.GetCheck(kIdSoundFx));
    EXPECT_FALSE(c.GetCheck(kIdParticleEffects));
    EXPECT_TRUE(c.GetCheck(kIdDisableVideo));
    // The player's changes.
    c.SliderSetPosition(kIdMusicVolume, 73);
    c.ListSetSelection(kIdResolution, 1);
    c.SetCheck(kIdMusic, true);
    return kDialogOk;
  });
  EXPECT_EQ(result, kDialogOk);
  // Only the music slider, the resolution and the music box were changed: position 73 gives -2700
  // and entry 1 gives 1024 768 16. The effects volume still moves from -100 to -144, because it is
  // written from slider position 97 and not from the value read.
  EXPECT_EQ(File(),
            "[SCREEN_SIZE] 1024 768 16\n[TERRAIN_HW] 0\n[OBJECTS_HW] 1\n[CAUSTICS] 1\n[PARTICLES] 0\n[FILTERING] 3\n"
            "[DITHER] 0\n[SPECULAR] 1\n[MUSIC_VOLUME] -2700\n[EFFECTS_VOLUME] -144\n[EFFECTS_VIEW_DISTANCE] 87\n"
            "[CAMERA_LOCK] 0\n[SFX_AND_MUSIC] 1 1\n[DISABLE_MUSIC_AND_VIDEO] 0 1\n[END]\n");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(Setup, WhatTheSetupWritesTheGameReadsBackUnchanged) {
  // The values differ from the defaults, so a key lost on the way would show. They also survive
  // the controls exactly: -3000 is a whole slider step, and both the mode and the filtering value
  // have a list entry.
  fs_.AddFile("/game/options.inf",
              "[SCREEN_SIZE] 1024 768 32 [FILTERING] 2 [MUSIC_VOLUME] -3000 "
              "[EFFECTS_VIEW_DISTANCE] 140 [CAMERA_LOCK] 0 [END]");
  Run([](DialogControls& c) {
    c.SetCheck(kIdSpecular, false);
    return kDialogOk;
  });
  const std::string written = File();
  OptionValues game;  // the game's own defaults and reader
  ReadOptionsFile("/game", game);
  // Formatting what the game read and comparing the text covers every key that is written, without
  // naming each one.
  EXPECT_EQ(FormatOptionsText(game), written);
  EXPECT_FLOAT_EQ(game.effectsViewDistance, 140.0f);
  EXPECT_EQ(game.cameraLock, 0);
}

// The game keeps a huge view distance as it is; the setup program reads it as a whole
// number and writes it back within the 32-bit range, never a wrapped negative one.
TEST_F(Setup, AHugeViewDistanceIsWrittenBackAtTheEndOfTheRange) {
  fs_.AddFile("/game/options.inf", "[EFFECTS_VIEW_DISTANCE] 340282346638528859811704183484516925440 [END]");
  Run([](DialogControls&) { return kDialogOk; });
  EXPECT_NE(File().find("[EFFECTS_VIEW_DISTANCE] 2147483647\n"), std::string::npos) << File();
  // The same limit is tried at the lower end: -99999999999 lies below the 32-bit range and is held
  // at its minimum.
  fs_.AddFile("/game/options.inf", "[EFFECTS_VIEW_DISTANCE] -99999999999 [END]");
  Run([](DialogControls&) { return kDialogOk; });
  EXPECT_NE(File().find("[EFFECTS_VIEW_DISTANCE] -2147483648\n"), std::string::npos) << File();
}

TEST_F(Setup, MissingFileAndOkWritesACompleteFileTheGameCanUse) {
  Run([](DialogControls& c) {
    EXPECT_EQ(c.ListSelection(kIdResolution), 0) << "800 x 600 x 16 is the first entry";
    return kDialogOk;
  });
  EXPECT_EQ(File(),
            "[SCREEN_SIZE] 800 600 16\n[TERRAIN_HW] 1\n[OBJECTS_HW] 1\n[CAUSTICS] 1\n[PARTICLES] 1\n[FILTERING] 1\n"
            "[DITHER] 1\n[SPECULAR] 1\n[MUSIC_VOLUME] 0\n[EFFECTS_VOLUME] 0\n[EFFECTS_VIEW_DISTANCE] 100\n"
            "[CAMERA_LOCK] 1\n[SFX_AND_MUSIC] 1 1\n[DISABLE_MUSIC_AND_VIDEO] 0 0\n[END]\n");
}

// The list falls back to entry 0, and OK writes the selected entry. Accepting the dialog unchanged
// therefore replaces the stored 1280 1024 32 with 800 600 16.
TEST_F(Setup, AModeTheAdapterLacksLeavesTheFirstEntry) {
  fs_.AddFile("/game/options.inf", "[SCREEN_SIZE] 1280 1024 32 [END]");
  Run([](DialogControls& c) {
    EXPECT_EQ(c.ListSelection(kIdResolution), 0);
    return kDialogOk;
  });
  EXPECT_EQ(File().substr(0, 25), "[SCREEN_SIZE] 800 600 16\n");
}

// A selection of -1 means that no entry is chosen, and OK then leaves the value that was read.
// Filtering 0 would be index -1 and terrain 2 has no entry, so both begin that way. The resolution
// begins on entry 0 and has to be cleared by the script.
TEST_F(Setup, ValuesNoListOffersAndNoSelectionKeepWhatWasRead) {
  fs_.AddFile("/game/options.inf", "[SCREEN_SIZE] 1280 1024 32 [FILTERING] 0 [TERRAIN_HW] 2 [END]");
  Run([](DialogControls& c) {
    EXPECT_EQ(c.ListSelection(kIdFiltering), -1);
    EXPECT_EQ(c.ListSelection(kIdTerrainRendering), -1);
    c.ListSetSelection(kIdResolution, -1);
    return kDialogOk;
  });
  const std::string text = File();
  EXPECT_NE(text.find("[SCREEN_SIZE] 1280 1024 32\n"), std::string::npos);
  EXPECT_NE(text.find("[FILTERING] 0\n"), std::string::npos);
  EXPECT_NE(text.find("[TERRAIN_HW] 2\n"), std::string::npos);
}

// The empty mode list leaves nothing selected, so OK keeps the stored mode instead of falling back
// to a first entry.
TEST_F(Setup, WithoutADeviceTheWarningShowsAndTheReadModeIsKept) {
  fs_.AddFile("/game/options.inf", "[SCREEN_SIZE] 1024 768 32 [END]");
  Run(
      [](DialogControls& c) {
        EXPECT_EQ(c.ListCount(kIdResolution), 0);
        EXPECT_EQ(c.GetText(kIdAdapter), "");
        return kDialogOk;
      },
      SetupDeviceList{});
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "No compatible devices were found!");
  EXPECT_EQ(boxes_.shown[0].caption, "Warning!");
  EXPECT_EQ(boxes_.shown[0].type, MB_OK);
  EXPECT_EQ(File().substr(0, 26), "[SCREEN_SIZE] 1024 768 32\n");
}

TEST_F(Setup, CancelAndAFailedWriteLeaveTheFileAsItWas) {
  const std::string before = "[SCREEN_SIZE] 1024 768 32\n[DITHER] 0\n[END]\n";
  fs_.AddFile("/game/options.inf", before);
  EXPECT_EQ(Run([](DialogControls& c) {
              c.SetCheck(kIdDithering, true);
              return kDialogCancel;
            }),
            kDialogCancel);
  EXPECT_EQ(File(), before);

  fs_.SetReadOnly("/game", true);
  // The script presses OK, but a failed write does not close the dialog with kDialogOk, so the run
  // ends as a cancel.
  EXPECT_EQ(Run([](DialogControls&) { return kDialogOk; }), kDialogCancel) << "the dialog stays open";
  EXPECT_EQ(File(), before);
  // The recorder spans both runs, so the single box belongs to the failed write and the earlier
  // cancel showed none.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, "Setup");
}

}  // namespace

namespace {

// The real dialog on Qt's offscreen platform, in a game folder on disk.
class SetupOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    // The starting directory is kept so that TearDown can leave the temporary folder before dir_
    // is destroyed.
    start_ = cwd;
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
    SetMessageBoxBackend(&boxes_);
    // This must follow the directory change: Write uses a relative name and would otherwise put
    // options.inf in the starting directory.
    Write(kFixture);
  }
  void TearDown() override {
    SetMessageBoxBackend(nullptr);
    SetCurrentDirectoryA(start_.c_str());
  }
  // Binary mode keeps the fixture's CRLF line ends as they are, which the byte-for-byte comparison
  // relies on. A failed ASSERT here leaves only this function, not the test that called it.
  static void Write(const std::string& text) {
    FILE* f = FileOpen("options.inf", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  static std::string Read() {
    FILE* f = FileOpen("options.inf", "rb");
    if (!f) return "<missing>";
    std::string text;
    ReadWholeStream(f, text);
    std::fclose(f);
    return text;
  }
  static constexpr const char* kFixture =
      "[SCREEN_SIZE] 1024 768 16\r\n[DITHER] 0\r\n[MUSIC_VOLUME] -5000\r\n[CAMERA_LOCK] 0\r\n[END]\r\n";
  TempDir dir_;
  std::string start_;
  RecordedMessageBoxes boxes_;
};

TEST_F(SetupOnScreen, OkWritesTheExpectedBytes) {
  // The actions are queued first because InitInstance runs the dialog to its end before it
  // returns. The queue holds what to do in the dialog and then how to close it.
  QueueQtDialogActions(
      [](DialogControls& c) {
        EXPECT_EQ(c.ListSelection(kIdResolution), 1);
        EXPECT_FALSE(c.GetCheck(kIdDithering));
        EXPECT_EQ(c.SliderPosition(kIdMusicVolume), 50);
        c.SetCheck(kIdDithering, true);
      },
      {DialogClose::OkButton});
  SetupApp app(&FourModes);
  // By MFC convention FALSE tells the framework not to start a message loop. It is the expected
  // result even after OK, since the dialog is the whole program.
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(Read(),
            "[SCREEN_SIZE] 1024 768 16\n[TERRAIN_HW] 1\n[OBJECTS_HW] 1\n[CAUSTICS] 1\n[PARTICLES] 1\n[FILTERING] 1\n"
            "[DITHER] 1\n[SPECULAR] 1\n[MUSIC_VOLUME] -5000\n[EFFECTS_VOLUME] 0\n[EFFECTS_VIEW_DISTANCE] 100\n"
            "[CAMERA_LOCK] 0\n[SFX_AND_MUSIC] 1 1\n[DISABLE_MUSIC_AND_VIDEO] 0 0\n[END]\n");
}

// The fixture has CRLF line ends and only some of the keys, while a save writes LF and the full
// set. Any write would therefore show, even one with unchanged values.
TEST_F(SetupOnScreen, EscapeAndTheCloseButtonLeaveTheFileByteForByte) {
  for (DialogClose close : {DialogClose::EscapeKey, DialogClose::CloseButton}) {
    QueueQtDialogActions([](DialogControls& c) { c.SetCheck(kIdDithering, true); }, {close});
    SetupApp app(&FourModes);
    app.InitInstance();
    EXPECT_EQ(Read(), kFixture);
  }
}

}  // namespace
