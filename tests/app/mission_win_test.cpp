// The first mission of the demo played through by a scripted player on the game object:
// a new profile, the mission chosen and started from the main menu's buttons, the
// advisor's plants and habitat placed as the building tools place them, days passing
// frame by frame until the objectives are met, the medal, and back to the main menu,
// which writes the profile with the mission completed, so that the next one opens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/core/camera_view.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "platform/clock/manual_clock.h"
#include "save/profile_file.h"
#include "tests/app/game_app_on_device.h"
#include "tests/gamedata/map_fixture.h"
#include "tests/support/demo_data_folder.h"
#include "ui/main_menu_actions.h"

namespace {

class MissionWinTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    UseDevice(app, device);
    SetClockSource(&clock);
    FreeLoanTable();
    ColonyState = ColonyFiguresState{};
    ColonyClock = ColonyClockState{};
    GameEvents.Clear();
    IntroState = 3;
    EffectsViewDistance = 100.0f;
    StoreDemoData(fs, BRINEMOOR_CONTENT_DATA, "/game");
    fs.AddFolder("/game/save_game");
  }
  void TearDown() override {
    GameEvents.Clear();
    ClearMessageLists();
    CampaignMissions.Clear();
    SandboxMissions.Clear();
    ReleaseMapAndDevice(app);
    FreeBuildingTypes();
    FreeDataTables(Economy);
    FreeLoanTable();
    SetClockSource(nullptr);
    InMainMenu = 1;
    GameCommand = 0;
    IntroState = 0;
    MapSize = kDefaultMapSize;
    MapFixture::TearDown();
  }
  std::int32_t TypeOf(const char* stem) {
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
      if (std::string(BuildingTypes[i]->modelStem) == stem) return i;
    ADD_FAILURE() << stem;
    return -1;
  }
  // The button of that name on the menu that holds it, clicked as the menu input runs the
  // main menu's actions and then the shared ones.
  std::int32_t Click(const char* name) {
    for (Menu* m = app.menus.head; m != nullptr; m = m->next) {
      Button* b = m->FindButton(name);
      if (b == nullptr) continue;
      const std::int32_t result = InMainMenu ? RunMainMenuAction(*m, *b, app.menus) : kMainMenuGoOn;
      return result != kMainMenuGoOn ? result : RunSharedScreenAction(*m, *b, app.menus);
    }
    ADD_FAILURE() << "no button " << name;
    return kMainMenuGoOn;
  }
  // One played frame: a game day and a little more, the update and the drawing.
  void Frame() {
    clock.Advance(1600);
    ASSERT_EQ(app.UpdateFrame(), S_OK);
    ASSERT_EQ(app.RenderFrame(), S_OK);
  }

  GameApp app;
  ManualClock clock{0};
};

TEST_F(MissionWinTest, AScriptedPlayerWinsTheFirstMissionAndItsMedal) {
  clock.Set(50000);
  ASSERT_EQ(app.OneTimeSceneInit(), S_OK);
  ASSERT_EQ(CampaignMissions.Count(), 3);
  ASSERT_EQ(SandboxMissions.Count(), 1);
  ASSERT_GE(CampaignMissions.At(0)->messages.size(), 3u);  // its advisor's script

  // A new player names herself and keeps the profile.
  Click("mainmenu_start");
  Click("new_player");
  std::strcpy(CurrentProfile->name, "Diver");
  const std::int32_t startingPoints = CurrentProfile->skillPoints;
  Click("player_ok");
  ASSERT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Diver.apf"}));

  // Only the first mission may be chosen; it starts on a new map of its own size.
  Click("ID_mis2");
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  Click("ID_mis1");
  ASSERT_STREQ(CampaignMissions.GetCurrentName(), "ID_mis1");
  clock.Set(60000);
  ASSERT_EQ(Click("start_mission"), 2);
  ASSERT_EQ(GameCommand, Command::NewRandomMap);
  ASSERT_EQ(app.UpdateFrame(), S_OK);
  ASSERT_TRUE(MapExists());
  EXPECT_EQ(MapSize, 41);
  EXPECT_EQ(CalendarYear(ColonyState.day), 2031);
  EXPECT_EQ(CalendarMonth(ColonyState.day), 4);
  EXPECT_FALSE(CampaignMissions.SpecialRequestsEnabled());

  // The advisor's order: a tidal generator, a desalinator, an electrolyser and a habitat
  // dome in a row joined by corridors, on the first flat row of seven cells.
  const char* row[] = {"b3", "b7", "b5", "b7", "b6", "b7", "b1"};
  int at = -1, from = -1;
  for (int r = 2; r < MapSize - 2 && at < 0; ++r) {
    for (int c = 2; c + 7 < MapSize - 2 && at < 0; ++c) {
      CameraEye = D3DXVECTOR3((static_cast<float>(c) + 3.5f) * 3.0f, 30.0f, (static_cast<float>(r) + 0.5f) * 3.0f);
      bool flat = true;
      for (int k = 0; k < 7 && flat; ++k) flat = app.CanPlaceBuilding(TypeOf("b1"), r, c + k, 0) == 1;
      if (flat) at = r, from = c;
    }
  }
  ASSERT_GE(at, 0) << "no flat row on the mission's map";
  for (int k = 0; k < 7; ++k) ASSERT_EQ(app.PlaceBuilding(TypeOf(row[k]), at, from + k, 0), 1) << row[k];

  // Days pass until the habitat is full; the objectives are judged every second.
  int frames = 0;
  for (; frames < 200 && CampaignMissions.GetResult() == kMissionRunning; ++frames) Frame();
  ASSERT_EQ(CampaignMissions.GetResult(), kMissionWon) << "people " << ColonyState.people;
  EXPECT_GE(ColonyState.people, 40);
  EXPECT_GE(CampaignMissions.Current()->messages[0].timesFired, 1);  // the welcome was spoken
  // Won in well under ten minutes: gold, and the skill points once.
  const MissionSummary& summary = Economy.summary;
  EXPECT_EQ(summary.medal, kGoldMedal);
  EXPECT_EQ(summary.population, ColonyState.people);
  EXPECT_GE(summary.buildings, 7);
  EXPECT_TRUE(std::isfinite(summary.score));
  const std::int32_t earned = static_cast<std::int32_t>(summary.skillPoints);
  EXPECT_GT(earned, 50);
  EXPECT_EQ(CurrentProfile->skillPoints, startingPoints + earned);
  EXPECT_EQ(CampaignMissions.At(0)->completed, 1);

  // Back to the main menu: the profile is written over the old one, and read back it
  // opens the second mission.
  ASSERT_TRUE(SavePlayerProfile(1));
  GameCommand = Command::ReturnToMainMenu;
  Frame();
  EXPECT_EQ(InMainMenu, 1);
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  CampaignMissions.ClearCompleted();
  MakeDefaultProfile();
  ASSERT_TRUE(LoadPlayerProfile("Diver.apf"));
  EXPECT_STREQ(CurrentProfile->name, "Diver");
  EXPECT_EQ(CurrentProfile->skillPoints, startingPoints + earned);
  EXPECT_TRUE(CampaignMissions.IsAvailable("ID_mis2"));
  EXPECT_FALSE(CampaignMissions.IsAvailable("ID_mis3"));
}

}  // namespace
