// The main-menu screens' actions: starting a mission or the sandbox (locked, with and
// without a state file, the skills applied by level and order), the profile screen, the
// character and skill buttons, the mission choice, the options' switches and held
// values, and the load and save window's names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/game_state.h"
#include "app/core/options.h"
#include "colony/colony_state.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "save/profile_file.h"
#include "tests/support/memory_game_folder.h"
#include "ui/main_menu_actions.h"
#include "ui/menu.h"

namespace {

struct Sent {
  MusicMessage message;
  int volume;
  bool operator==(const Sent&) const = default;
};

class MainMenuActionsTest : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/save_game");
    fs.AddFolder("/game/missions");
    // Captain: charm level 2 (+1 morale a pass and 1000 funds), leadership 0 (+10 % of the
    // funds a pass); compassion -1 applies nothing. Doctor: no modifiers.
    ReadCharacterTypes(
        "[CHARACTER_TITLE] Captain [CHARACTER_ID] 1 [SKILL_POINTS] 10 [CHARM_LEVEL] 2 [SMARTS_LEVEL] 1 "
        "[COMPASSION_LEVEL] -1 [STRENGTH_LEVEL] 0 [LEADERSHIP_LEVEL] 0 [CHARM_COST] 4 [SMARTS_COST] 11 "
        "[CHARM_MODIFIER] Morale 1.0 0 -1 [CHARM_MODIFIER] Funds 1000.0 0 -1 "
        "[COMPASSION_MODIFIER] Morale 50.0 0 -1 [LEADERSHIP_MODIFIER] Funds 10.0 1 -1 "
        "[CHARACTER_TITLE] Doctor [CHARACTER_ID] 2 [SKILL_POINTS] 12 [CHARM_LEVEL] 5 [END]");
    ASSERT_EQ(CharacterTypeCount, 2);
    CampaignMissions.Read(
        "[MISSION] ID_mis1 [FUNDS] 5000 [START_DATE] 3 2010 [MISSION] ID_mis2 [MISSION_TO_COMPLETE_BEFORE] ID_mis1");
    SandboxMissions.Read("[MISSION] ID_san1 [FUNDS] 900000 [MAP_SIZE] 31");
    AddStored("/game/advisors.txt", "[MESSAGE] hello [TRIGGER_RANDOM] 5");
    MakeDefaultProfile();
    ColonyState = ColonyFiguresState{};
    for (const char* name : {"_mainmenu", "_player", "_missions", "load_save", "options"}) {
      Menu* m = menus.Append();
      m->SetName(name);
      m->state = kMenuShown;
    }
    Player().visibleRows = LoadSave().visibleRows = kLongListVisibleRows;
    Screen().AddButton("start_mission", 0, 0, 0, 0);
    Screen().AddButton("hidden", 0, 0, 0, 0)->state = kButtonClicked;
    Screen().buttons->onByDefault = 1;
    SetMainMenuHost(MainMenuHost{[this](MusicMessage m, int v) { sent.push_back({m, v}); }, [this] { ++quits; }});
    InMainMenu = 1;
    GameCommand = 0;
    TextEntryActive = 0;
    SaveGameName[0] = '\0';
    MapSize = 41;
    MusicOn = 1;
    MusicDisabled = 0;
  }
  void TearDown() override {
    SetMainMenuHost({});
    menus.Clear();
    ClearMessageLists();
    CampaignMissions.Clear();
    SandboxMissions.Clear();
    FreeCurrentProfile();
    FreeCharacterTypes();
    InMainMenu = 1;
    GameCommand = 0;
    MapSize = kDefaultMapSize;
    MemoryGameFolder::TearDown();
  }
  Menu& Player() { return *menus.Find("_player"); }
  Menu& Screen() { return *menus.Find("_missions"); }
  Menu& LoadSave() { return *menus.Find("load_save"); }
  std::int32_t Click(const char* name, Menu* menu = nullptr) {
    Button b;
    b.SetName(name);
    Menu& m = menu != nullptr ? *menu : Screen();
    const std::int32_t main = InMainMenu ? RunMainMenuAction(m, b, menus) : kMainMenuGoOn;
    if (main != kMainMenuGoOn) return main;
    return RunSharedScreenAction(m, b, menus);
  }
  void Hold(const char* name, Menu* menu = nullptr) {
    Button b;
    b.SetName(name);
    EXPECT_TRUE(RunHeldScreenAction(menu != nullptr ? *menu : LoadSave(), b)) << name;
  }

  MenuList menus;
  std::vector<Sent> sent;
  int quits = 0;
};

TEST_F(MainMenuActionsTest, StartingAMissionNeedsItUnlockedAndAppliesItsSkills) {
  CurrentProfile->characterIndex = 0;
  CurrentProfile->levels[0] = 5;  // bought charm levels do not count at the start
  // Without a current mission, or with a locked one, nothing starts and the call goes on.
  EXPECT_EQ(Click("start_mission"), kMainMenuGoOn);
  Click("ID_mis2");  // not available: not chosen
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  CampaignMissions.At(0)->completed = 1;
  Click("ID_mis2");
  ASSERT_STREQ(CampaignMissions.GetCurrentName(), "ID_mis2");
  CampaignMissions.At(0)->completed = 0;
  EXPECT_EQ(Click("START_MISSION"), kMainMenuGoOn);
  EXPECT_EQ(GameCommand, 0);
  EXPECT_EQ(InMainMenu, 1);

  // Unlocked, without a state file: a new random map, the mission's settings, the
  // scripts, the screen closed, the skills applied charm first, then leadership.
  Click("ID_mis1");
  CampaignMissions.Current()->result = kMissionLost;
  EXPECT_EQ(Click("start_mission"), 2);
  EXPECT_EQ(GameCommand, Command::NewRandomMap);
  EXPECT_EQ(InMainMenu, 0);
  EXPECT_EQ(ActiveMenuId, -1);
  EXPECT_EQ(Screen().state, kMenuHidden);
  EXPECT_EQ(Screen().buttons->state, kButtonNormal);        // on by default
  EXPECT_EQ(Screen().buttons->next->state, kButtonHidden);  // not
  EXPECT_EQ(CampaignMissions.GetResult(), kMissionRunning);
  EXPECT_FLOAT_EQ(ColonyState.day, 2010.0f * 360.0f + 60.0f);
  EXPECT_EQ(Advisors.messages.size(), 1u);
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kMorale], 3.0f);           // charm level 2: three passes
  EXPECT_FLOAT_EQ(ColonyState.funds, (5000.0f + 3000.0f) * 1.1f);  // then leadership's one
  EXPECT_EQ(Cwd(), "/game");

  // With its state file the mission starts from it.
  AddStored("/game/missions/ID_mis1.msf", "state");
  InMainMenu = 1;
  GameCommand = 0;
  EXPECT_EQ(Click("start_mission"), 2);
  EXPECT_EQ(GameCommand, Command::StartMissionMap);
}

TEST_F(MainMenuActionsTest, TheSandboxStartsItsEntryWithoutTheCampaignsMission) {
  EXPECT_EQ(Click("start_sandbox"), kMainMenuGoOn);  // none chosen
  CampaignMissions.Select("ID_mis1");
  Click("ID_san1");
  CurrentProfile->characterIndex = 7;  // a character of no table: no skills, no fault
  EXPECT_EQ(Click("Start_Sandbox"), 2);
  EXPECT_EQ(GameCommand, Command::NewRandomMap);
  EXPECT_EQ(MapSize, 31);
  EXPECT_FLOAT_EQ(ColonyState.funds, 900000.0f);
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kMorale], 0.0f);
}

TEST_F(MainMenuActionsTest, CharactersWrapAndSkillsAreBoughtWithinTheirLimits) {
  Click("character_previous");  // from the first to the last
  EXPECT_EQ(CurrentProfile->characterIndex, 1);
  EXPECT_EQ(CurrentProfile->skillPoints, 12);
  EXPECT_EQ(CurrentProfile->levels[0], 5);
  Click("character_next");  // from the last to the first
  EXPECT_EQ(CurrentProfile->characterIndex, 0);
  EXPECT_EQ(CurrentProfile->skillPoints, 10);
  EXPECT_EQ(CurrentProfile->levels[0], 2);

  // Charm costs 4 of the 10 points: twice, then not again; smarts costs 11: never.
  Click("character_charm_add");
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kMorale], 1.0f);  // its modifiers at once
  Click("character_charm_add");
  Click("character_charm_add");
  Click("character_smarts_add");
  EXPECT_EQ(CurrentProfile->levels[0], 4);
  EXPECT_EQ(CurrentProfile->levels[1], 1);
  EXPECT_EQ(CurrentProfile->skillPoints, 2);
  // Level 9 is the top, whatever the points.
  CurrentProfile->skillPoints = 100;
  CurrentProfile->levels[0] = 9;
  Click("character_charm_add");
  EXPECT_EQ(CurrentProfile->levels[0], 9);
  EXPECT_EQ(CurrentProfile->skillPoints, 100);

  // A profile's index that names no character, and an empty table.
  CurrentProfile->characterIndex = 55;
  Click("character_next");
  EXPECT_EQ(CurrentProfile->characterIndex, 0);
  FreeCharacterTypes();
  for (const char* name : {"character_next", "character_previous", "character_strength_add", "new_player"}) Click(name);
  EXPECT_EQ(CurrentProfile->characterIndex, 0);
  EXPECT_EQ(CurrentProfile->skillPoints, 0);
}

TEST_F(MainMenuActionsTest, HeldValuesStepWithinTheirBounds) {
  struct Case {
    const char* name;
    float* distance;
    std::int32_t* value;
    float start;
    int steps;
    float end;
    std::vector<Sent> sent;
  };
  MapSize = 61;
  const Case cases[] = {
      {"options_distance_up", &EffectsViewDistance, nullptr, 179.0f, 5, 183.0f, {}},
      {"options_distance_down", &EffectsViewDistance, nullptr, 38.0f, 5, 35.0f, {}},
      {"options_music_minus", nullptr, &MusicVolume, -9800, 1, -10000, {{MusicMessage::kVolume, 0}}},
      {"options_music_plus", nullptr, &MusicVolume, -200, 1, 0, {{MusicMessage::kVolume, 1000}}},
      {"options_effects_minus", nullptr, &EffectsVolume, -4750, 2, -4800, {}},
      {"options_effects_plus", nullptr, &EffectsVolume, -50, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    GameCommand = 0;
    if (c.distance) *c.distance = c.start;
    if (c.value) *c.value = static_cast<std::int32_t>(c.start);
    for (int i = 0; i < c.steps; ++i) Hold(c.name, &Screen());
    EXPECT_FLOAT_EQ(c.distance ? *c.distance : static_cast<float>(*c.value), c.end);
    EXPECT_EQ(GameCommand, c.distance ? Command::ApplyViewDistance : 0);
    EXPECT_EQ(sent, c.sent);
  }
  // Disabled music takes the volume and sends nothing.
  MusicDisabled = 1;
  sent.clear();
  Hold("options_music_minus", &Screen());
  EXPECT_EQ(MusicVolume, -500);
  EXPECT_TRUE(sent.empty());
  EffectsViewDistance = 100.0f;
}

TEST_F(MainMenuActionsTest, SwitchesToggleAndPostTheirCommands) {
  struct Case {
    const char* name;
    std::int32_t* flag;
    std::int32_t command;
  };
  const Case cases[] = {
      {"camera_lock", &CameraLock, 0},       {"options_effects_enable", &SoundEffectsOn, 0},
      {"options_particle", &ParticlesOn, 0}, {"options_caustic", &CausticsOn, 0},
      {"options_object", nullptr, 9},        {"options_terrain", nullptr, 8},
      {"options_videomode", nullptr, 10},    {"options_filtering", nullptr, 11},
      {"options_dither", nullptr, 12},       {"options_specular", nullptr, 13},
  };
  for (const Case& c : cases) {
    GameCommand = 0;
    const std::int32_t before = c.flag ? *c.flag : 0;
    Click(c.name, menus.Find("options"));
    if (c.flag) {
      EXPECT_EQ(*c.flag, before ? 0 : 1) << c.name;
    }
    EXPECT_EQ(GameCommand, c.command) << c.name;
    if (c.flag) *c.flag = before;
  }
  Click("options_music_enable");
  Click("options_music_enable");
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(sent, (std::vector<Sent>{{MusicMessage::kPause, 0}, {MusicMessage::kResume, 0}}));
  MusicDisabled = 1;
  Click("options_music_enable");
  EXPECT_EQ(MusicOn, 1);
}

TEST_F(MainMenuActionsTest, TheLoadAndSaveWindowChoosesLoadsAndSavesByName) {
  AddStored("/game/save_game/base.sav", "x");
  AddStored("/game/save_game/alpha.sav", "x");
  AddStored("/game/save_game/Ada.apf", "x");
  InMainMenu = 0;
  Click("loadsave1");
  EXPECT_EQ(LoadSave().fileList, (std::vector<std::string>{"alpha.sav", "base.sav"}));  // sorted by name
  EXPECT_EQ(TextEntryActive, 1);
  EXPECT_EQ(Cwd(), "/game");
  Click("ls_item_1", &LoadSave());
  EXPECT_STREQ(SaveGameName, "base");
  Click("ls_item_2", &LoadSave());  // past the list
  EXPECT_STREQ(SaveGameName, "base");
  EXPECT_EQ(Click("load", &LoadSave()), 1);
  EXPECT_EQ(GameCommand, Command::LoadSavedGame);
  EXPECT_STREQ(SaveGameName, "base.sav");
  EXPECT_EQ(LoadFromMainMenu, 0);
  EXPECT_EQ(TextEntryActive, 0);
  EXPECT_EQ(LoadSave().state, kMenuHidden);

  // An empty name ends the call; a name not in the list does nothing.
  GameCommand = 0;
  SaveGameName[0] = '\0';
  EXPECT_EQ(Click("load", &LoadSave()), 1);
  std::strcpy(SaveGameName, "gamma");
  EXPECT_EQ(Click("load", &LoadSave()), kMainMenuGoOn);
  EXPECT_EQ(GameCommand, 0);
  // A name that fills SaveGameName cannot take ".sav": not found, no overrun.
  std::memset(SaveGameName, 'n', kSaveGameNameSize - 1);
  SaveGameName[kSaveGameNameSize - 1] = '\0';
  EXPECT_EQ(Click("load", &LoadSave()), kMainMenuGoOn);

  // Saving appends ".sav" once, however often it is clicked.
  std::strcpy(SaveGameName, "base");
  Click("save", &LoadSave());
  Click("save", &LoadSave());
  EXPECT_STREQ(SaveGameName, "base.sav");
  EXPECT_EQ(GameCommand, Command::SaveCurrentGame);

  // Scrolling stops at both ends.
  LoadSave().visibleRows = 1;
  for (int i = 0; i < 3; ++i) Hold("ls_scroll_down");
  EXPECT_EQ(LoadSave().listScroll, 1);
  for (int i = 0; i < 3; ++i) Hold("ls_scroll_up");
  EXPECT_EQ(LoadSave().listScroll, 0);

  // From the main menu "load" leaves the menus with the default map size first.
  InMainMenu = 1;
  MapSize = 31;
  Click("loadgame");
  std::strcpy(SaveGameName, "alpha");
  EXPECT_EQ(Click("load", &LoadSave()), 2);
  EXPECT_EQ(LoadFromMainMenu, 1);
  EXPECT_EQ(MapSize, kDefaultMapSize);
  EXPECT_EQ(InMainMenu, 0);
  EXPECT_STREQ(SaveGameName, "alpha.sav");
  EXPECT_EQ(Advisors.messages.size(), 1u);
  // "save" is no action of the main menu.
  InMainMenu = 1;
  GameCommand = 0;
  std::strcpy(SaveGameName, "x");
  Click("save", &LoadSave());
  EXPECT_EQ(GameCommand, 0);
}

TEST_F(MainMenuActionsTest, TheProfileScreenMakesChoosesAndKeepsProfiles) {
  CurrentProfile->skillPoints = 3;
  CampaignMissions.At(0)->completed = 1;
  AddStored("/game/save_game/my_player.apf", "[PLAYER_NAME] (my player) [SKILL_POINTS] 9 [END]");
  AddStored("/game/save_game/Ada.apf", "[PLAYER_NAME] (Ada) [SKILL_POINTS] 4 [END]");
  // The screen opens with a fresh profile, then row 0 of the sorted list.
  Click("mainmenu_start");
  EXPECT_STREQ(CurrentProfile->name, "Ada");
  EXPECT_EQ(CurrentProfile->skillPoints, 4);
  // A row whose file shows a blank is asked for with an underscore.
  Player().fileList[1] = "my player.apf";
  Click("ls_item_1", &Player());
  EXPECT_STREQ(CurrentProfile->name, "my player");
  EXPECT_EQ(CurrentProfile->skillPoints, 9);

  // A new player: the first character's figures, no completed missions.
  Click("new_player");
  EXPECT_STREQ(CurrentProfile->name, "Player");
  EXPECT_EQ(CurrentProfile->skillPoints, 10);
  EXPECT_EQ(CurrentProfile->levels[0], 2);
  EXPECT_EQ(CampaignMissions.At(0)->completed, 0);
  // "player_ok" writes a new profile and lists it (by name, any case); an existing one is
  // kept.
  std::strcpy(SaveGameName, "typed");
  Click("player_ok");
  EXPECT_EQ(Player().fileList, (std::vector<std::string>{"Ada.apf", "my_player.apf", "Player.apf"}));
  EXPECT_STREQ(SaveGameName, "");
  std::strcpy(CurrentProfile->name, "Ada");
  Click("player_ok");
  Click("mainmenu_start");
  EXPECT_EQ(CurrentProfile->skillPoints, 4);

  // The name typed: "standard_player" switches text entry.
  EXPECT_EQ(Click("standard_player"), 1);
  EXPECT_EQ(TextEntryActive, 1);
  EXPECT_EQ(Click("Standard_Player"), 1);
  EXPECT_EQ(TextEntryActive, 0);
}

// The shared actions know their own names, so that a table of other actions can hand them
// exactly those.
TEST_F(MainMenuActionsTest, TheSharedActionsKnowTheirNames) {
  for (const char* name : {"character_next", "character_smarts_add", "ID_mis7", "ID_san1", "camera_lock",
                           "options_dither", "loadsave1", "load", "save"}) {
    Button b;
    b.SetName(name);
    EXPECT_TRUE(IsSharedScreenAction(Screen(), b)) << name;
  }
  for (const char* name : {"character_pic", "start_mission", "ls_item_0", "options", "desc_x"}) {
    Button b;
    b.SetName(name);
    EXPECT_FALSE(IsSharedScreenAction(Screen(), b)) << name;  // a row only in "load_save"
  }
  Button row;
  row.SetName("ls_item_3");
  EXPECT_TRUE(IsSharedScreenAction(LoadSave(), row));
}

TEST_F(MainMenuActionsTest, LeavingClosingAndTheInertButtons) {
  for (const char* name : {"options_audio", "OPTIONS_VIDEO", "colony_help", "loadsave"})
    EXPECT_EQ(Click(name), 1) << name;
  EXPECT_EQ(Click("mainmenu_exit"), 1);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(sent, (std::vector<Sent>{{MusicMessage::kStop, 0}}));
  MusicOn = 0;
  Click("MainMenu_Exit");
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(sent.size(), 1u);

  Menu& main = *menus.Find("_mainmenu");
  main.state = kMenuHidden;
  EXPECT_EQ(Click("button_x", &Player()), 2);
  EXPECT_EQ(Player().state, kMenuHidden);
  EXPECT_EQ(main.state, kMenuShown);

  LoadSave().listScroll = 4;
  EXPECT_EQ(Click("back_main"), kMainMenuGoOn);
  EXPECT_EQ(GameCommand, Command::ReturnToMainMenu);
  EXPECT_EQ(LoadSave().listScroll, 0);
  EXPECT_EQ(Screen().state, kMenuHidden);
}

}  // namespace
