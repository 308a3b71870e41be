// The advisor speaks in a game of the demo folder entered with a new random map (command
// 16), on the real OpenGL backend at 800 x 600 (offscreen under SDL_VIDEODRIVER=offscreen)
// and with the sound manager over the silent audio backend: the greeting is announced,
// its voice plays and sets how long it stays, and the picture of its portrait and text
// over the world is kept as "test-artifacts/advisor_message.png".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "colony/colony_state.h"
#include "colony/messages.h"
#include "colony/player_profile.h"
#include "platform/audio/dsound.h"
#include "platform/clock/manual_clock.h"
#include "tests/support/gl_frame.h"
#include "tests/support/gl_game_fixture.h"
#include "tests/support/png_writer.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;

class AdvisorGl : public GlGameTest<kWidth, kHeight> {
 protected:
  void SetUp() override {
    GlGameTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path game(BRINEMOOR_GAME_FOLDER);
    ASSERT_TRUE(std::filesystem::exists(game / "advisors.txt")) << "build the game folder first";
    CopyRealFolder(fs, game, "/game");
    for (const char* folder : {"menu_graphics", "land_graphics", "other_graphics", "building_desc", "music_tracks"})
      CopyRealFolder(fs, game / folder, std::string("/game/") + folder);
    SetClockSource(&clock);
    SetAudioBackend(&SilentAudio());
    sounds = new SoundManager;
    ASSERT_EQ(sounds->InitDevice(nullptr, DSSCL_PRIORITY, 2, 22050, 16), S_OK);
    GameSoundManager = sounds;
    SoundEffectsOn = 1;
    StartLogs();
    std::filesystem::create_directories(BRINEMOOR_ARTIFACT_DIR);
  }
  void TearDown() override {
    GameSoundManager = nullptr;
    delete sounds;
    SetAudioBackend(nullptr);
    GlGameTest::TearDown();
    ClearMessageLists();
    SetClockSource(nullptr);
    IntroState = 0;
    GameCommand = 0;
  }
  // One played frame `ms` later: the update and the drawing.
  std::vector<DWORD> Frame(DWORD ms) {
    clock.Advance(ms);
    EXPECT_EQ(app.UpdateFrame(), S_OK);
    return RenderPicture();
  }

  ManualClock clock{100000};
  SoundManager* sounds = nullptr;
};

TEST_F(AdvisorGl, TheAdvisorGreetsTheColonyWithHerVoiceAndPortraitOverTheWorld) {
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  ASSERT_GT(Advisors.messages.size(), 10u);
  ASSERT_EQ(app.InitDeviceObjects(), S_OK);
  ASSERT_EQ(app.RestoreDeviceObjects(), S_OK);
  ASSERT_EQ(Advisors.persons.size(), 1u);
  for (IDirect3DTexture8* frame : Advisors.persons[0].frames) EXPECT_NE(frame, nullptr);

  // The main menu's start: the map is made in the same frame.
  FogColour = kSeaFog;
  IntroState = 3;
  app.menus.Find("_mainmenu")->state = kMenuHidden;
  InMainMenu = 0;
  GameCommand = Command::NewRandomMap;
  Frame(16);
  ASSERT_TRUE(MapExists());

  // The greeting fires after the colony's second second and fades in.
  std::vector<DWORD> picture;
  for (int frame = 0; frame < 200 && !(Advisors.HasMessage() && MessageDisplay.fadeAlpha == 255); ++frame)
    picture = Frame(40);
  ASSERT_TRUE(Advisors.HasMessage());
  const Message& greeting = Advisors.messages[static_cast<size_t>(Advisors.queue.front().messageIndex)];
  EXPECT_EQ(greeting.name, "greeting");
  EXPECT_EQ(MessageDisplay.fadeAlpha, 255);
  EXPECT_EQ(greeting.text.rfind("Welcome to Brinemoor, Player \n", 0), 0u) << greeting.text;
  picture = Frame(40);
  const std::string path = std::string(BRINEMOOR_ARTIFACT_DIR) + "/advisor_message.png";
  EXPECT_TRUE(WritePng(path, kWidth, kHeight, picture));
  std::printf("advisor picture: %s\n", path.c_str());

  // Her voice: the message stays one second longer than it.
  const Sound* voice = nullptr;
  for (const Sound* s = sounds->head; s != nullptr; s = s->next)
    if (std::string(s->name) == "greeting.wav") voice = s;
  if (std::filesystem::exists(std::filesystem::path(BRINEMOOR_GAME_FOLDER) / "music_tracks" / "greeting.wav")) {
    ASSERT_NE(voice, nullptr);
    EXPECT_GT(voice->length, 1.0f);
    EXPECT_FLOAT_EQ(greeting.duration, voice->length + 1.0f);
  } else {
    // Built without the speech synthesiser: no voice, the default time.
    EXPECT_FLOAT_EQ(greeting.duration, kDefaultMessageDuration);
  }

  // The portrait in the top left corner: her face, lit, in the plate's frame; the text in
  // her colour beside it, over the world.
  const DWORD skin = 0xD9A988u, textColour = 0x78E6FFu;
  int skinPixels = 0, textPixels = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (ColourDistance(picture[size_t(y) * kWidth + x], skin) < 90) ++skinPixels;
  for (int y = 0; y < 40; ++y)
    for (int x = 89; x < 500; ++x)
      if (ColourDistance(picture[size_t(y) * kWidth + x], textColour) < 60) ++textPixels;
  EXPECT_GT(skinPixels, 300);
  EXPECT_GT(textPixels, 100);
  // Nothing of the portrait spills beyond its quad.
  for (int y = 0; y < 100; ++y)
    for (int x = 81; x < 88; ++x) EXPECT_GT(ColourDistance(picture[size_t(y) * kWidth + x], skin), 40) << x << "," << y;
}

}  // namespace
