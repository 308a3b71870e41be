// The mission lists: the list reader, starting a mission, every objective met and unmet,
// deadlines, the win's medal, skill points and score, availability by prerequisite, and
// the completed-missions section of the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "colony/colony_clock.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/tokens.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain.h"
#include "tests/colony/colony_map_fixture.h"
#include "world/terrain_objects.h"

namespace {

using colony_test::ColonyMapFixture;
using colony_test::kGen;
using colony_test::kHab;

class MissionsTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    MakeDefaultProfile();
    for (std::int32_t& k : KeySequenceState) k = 0;
  }
  void TearDown() override {
    list.Clear();
    FreeCurrentProfile();
    for (std::int32_t& k : KeySequenceState) k = 0;
    LandTexturePrefix[0] = CausticTexturePrefix[0] = SurfaceTexturePrefix[0] = '\0';
    ColonyMapFixture::TearDown();
  }
  // A list of one mission "m" with the given keys, current.
  Mission& One(const std::string& keys) {
    list.Read("[MISSION] m " + keys);
    list.Select("m");
    EXPECT_NE(list.Current(), nullptr);
    return *list.Current();
  }
  std::string Completed() {
    std::FILE* f = std::tmpfile();
    list.WriteCompleted(f);
    std::rewind(f);
    std::string text;
    for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
    std::fclose(f);
    return text;
  }
  MissionList list;
};

TEST_F(MissionsTest, TheListFileGivesEachMissionItsKeysAndDefaults) {
  list.Read(
      "[MISSION] first [TITLE] First Breath [TITLE_END] [DESC] Build the [NL] plants [DESC_END] "
      "[LAND_TEXTURES] reef_ [CAUSTIC_TEXTURES] reef_c [SURFACE_TEXTURES] reef_wave [MAP_DEPTH] 35 "
      "[LIGHT_POSITION] 1.5 [MAP_SIZE] 41 [FOG_COLOR] 20 300 -4 [START_DATE] 3 2010 [FUNDS] 250000 "
      "[SKILL_POINTS] 80 15 [ENABLE_SPECIAL_REQUESTS] 0 [MISSION_TO_COMPLETE_BEFORE] zero "
      "[MISSION_OBJECTIVE_BUILDING] 3 2 [MISSION_OBJECTIVE_MORALE] 50 - [MISSION_OBJECTIVE_KILL_ALL_ENEMIES] "
      "[MISSION_OBJECTIVE_DAYS_FROM_START] 400 "
      "[MISSION] second [FOG_COLOR] 1 [END] [MISSION] never");
  ASSERT_EQ(list.Count(), 2);  // nothing after [END]
  const Mission& a = *list.At(0);
  EXPECT_STREQ(a.name, "first");
  EXPECT_STREQ(a.title, " First Breath");  // each word after a blank
  EXPECT_EQ(a.description, "Build the\n plants");
  EXPECT_STREQ(a.landPrefix, "reef_");
  EXPECT_STREQ(a.causticPrefix, "reef_c");
  EXPECT_STREQ(a.surfacePrefix, "reef_wave");
  EXPECT_EQ(a.mapDepth, 35);
  EXPECT_FLOAT_EQ(a.light, 1.5f);
  EXPECT_EQ(a.mapSize, 41);
  EXPECT_EQ(a.fogColour, 0xFF14FF00u);  // each channel held to 0..255
  EXPECT_EQ(a.startMonth, 3);
  EXPECT_EQ(a.startYear, 2010);
  EXPECT_FLOAT_EQ(a.funds, 250000.0f);
  EXPECT_FLOAT_EQ(a.skillFactor, 80.0f);
  EXPECT_FLOAT_EQ(a.targetMinutes, 15.0f);
  EXPECT_EQ(a.specialRequests, 0);
  EXPECT_STREQ(a.prerequisite, "zero");
  ASSERT_EQ(a.objectives.size(), 4u);
  EXPECT_EQ(a.objectives[0].type, kObjectiveBuilding);
  EXPECT_STREQ(a.objectives[0].a, "3");
  EXPECT_STREQ(a.objectives[0].b, "2");
  EXPECT_STREQ(a.objectives[1].b, "-");
  EXPECT_EQ(a.objectives[2].type, kObjectiveKillAllEnemies);
  EXPECT_EQ(a.objectives[3].type, kObjectiveDaysFromStart);
  EXPECT_STREQ(a.objectives[3].a, "400");

  // The defaults, and a colour whose later values are missing.
  const Mission& b = *list.At(1);
  EXPECT_STREQ(b.title, "Mission name");
  EXPECT_EQ(b.mapDepth, 20);
  EXPECT_FLOAT_EQ(b.light, -100.0f);
  EXPECT_EQ(b.mapSize, 61);
  EXPECT_EQ(b.fogColour, 0xFF010AFFu);
  EXPECT_FLOAT_EQ(b.funds, 100000.0f);
  EXPECT_FLOAT_EQ(b.skillFactor, 50.0f);
  EXPECT_FLOAT_EQ(b.targetMinutes, 10.0f);
  EXPECT_EQ(b.specialRequests, 1);
  EXPECT_EQ(b.prerequisite[0], '\0');
  EXPECT_TRUE(b.objectives.empty());
}

// Names, prefixes, sizes and titles that would not fit, or would reach out of their
// folders, are not taken; a refused mission's keys go nowhere.
TEST_F(MissionsTest, HostileListsAreBounded) {
  const std::string longWord(200, 'x');
  list.Read("[FUNDS] 7 [MISSION] ../up [FUNDS] 1 [MISSION] a\\b [MISSION] " + longWord +
            " [FUNDS] 2 [MISSION] ok [LAND_TEXTURES] ../../etc/ [CAUSTIC_TEXTURES] " + longWord +
            " [MAP_SIZE] 5 [TITLE] " + std::string(300, 't') + " tail [TITLE_END] [MISSION_TO_COMPLETE_BEFORE] " +
            longWord + " [MISSION] big [MAP_SIZE] 100000");
  ASSERT_EQ(list.Count(), 2);
  const Mission& ok = *list.At(0);
  EXPECT_STREQ(ok.name, "ok");
  EXPECT_FLOAT_EQ(ok.funds, 100000.0f);
  EXPECT_EQ(ok.landPrefix[0], '\0');
  EXPECT_EQ(ok.causticPrefix[0], '\0');
  EXPECT_EQ(ok.mapSize, 61);
  EXPECT_EQ(std::string(ok.title).size(), 127u);
  EXPECT_EQ(ok.prerequisite[0], '\0');
  EXPECT_EQ(list.At(1)->mapSize, 61);

  // More missions than a list takes: refused whole.
  std::string many;
  for (size_t i = 0; i <= MissionListLimits::kMissions; ++i) many += "[MISSION] m" + std::to_string(i) + " ";
  list.Read(many);
  EXPECT_EQ(list.Count(), 0);
  list.Read("[MISSION] m " + std::string(MissionListLimits::kFileBytes, ' '));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(MissionsTest, StartingAMissionSetsTheColonyAndTheMap) {
  std::strcpy(LandTexturePrefix, "old_");
  std::strcpy(SurfaceTexturePrefix, "old_wave");
  FogColour = 0x01020304;
  ColonyState.light = 0.6f;
  MapDepth = 50;
  One("[START_DATE] 3 2010 [MAP_SIZE] 31 [FUNDS] 5000 [LAND_TEXTURES] reef_ [LIGHT_POSITION] 0 [MAP_DEPTH] 44");
  list.Current()->result = kMissionLost;
  list.StartMission();
  EXPECT_EQ(list.GetResult(), kMissionRunning);
  EXPECT_FLOAT_EQ(ColonyState.day, 2010.0f * 360.0f + 60.0f);
  EXPECT_EQ(CalendarYear(ColonyState.day), 2010);
  EXPECT_EQ(CalendarMonth(ColonyState.day), 3);
  EXPECT_EQ(MapSize, 31);
  EXPECT_FLOAT_EQ(ColonyState.funds, 5000.0f);
  EXPECT_STREQ(LandTexturePrefix, "reef_");
  EXPECT_STREQ(SurfaceTexturePrefix, "old_wave");  // only the prefixes set
  EXPECT_EQ(FogColour, 0x005555FFu);               // the default colour is not 0
  EXPECT_FLOAT_EQ(ColonyState.light, 0.0f);        // 0 is a light
  EXPECT_EQ(MapDepth, 44);

  // Without a date, a light or a colour the colony keeps its own.
  ColonyState.day = 1234.0f;
  ColonyState.light = 0.6f;
  One("[START_DATE] 0 2010 [FOG_COLOR] 0 0 0");
  list.Current()->fogColour = 0;
  FogColour = 0x01020304;
  list.StartMission();
  EXPECT_FLOAT_EQ(ColonyState.day, 1234.0f);
  EXPECT_FLOAT_EQ(ColonyState.light, 0.6f);
  EXPECT_EQ(FogColour, 0x01020304u);
  EXPECT_FLOAT_EQ(list.CurrentLight(), -1.0f);

  // Nothing without a current mission.
  list.Select("###");
  MapSize = 21;
  list.StartMission();
  EXPECT_EQ(MapSize, 21);
}

// Each counted objective once met and once not; a mission is won when all are.
TEST_F(MissionsTest, EveryObjectiveIsJudgedByItsOwnFigure) {
  ReadResourceTypes("[RESOURCE] Nodules 1 6.0 [END]", Economy);
  ASSERT_EQ(Economy.resourceCount, 1);
  Build(kGen, 2, 2);
  Build(kGen, 2, 4);
  ASSERT_EQ(Type(kGen).activeCount, 2);
  struct Case {
    const char* keys;
    std::function<void()> meet;  // makes the objective met
  };
  const Case cases[] = {
      {"[MISSION_OBJECTIVE_BUILDING] 1 1", [] { Type(kHab).activeCount = 1; }},
      {"[MISSION_OBJECTIVE_BUILDING] 3 3", [] { Type(kGen).activeCount = 3; }},
      {"[MISSION_OBJECTIVE_FUNDS] 500", [] { ColonyState.funds = 500.0f; }},
      {"[MISSION_OBJECTIVE_MORALE] 50 +", [] { ColonyState.morale = 50.0f; }},
      {"[MISSION_OBJECTIVE_MORALE] 30 -", [] { ColonyState.morale = 30.0f; }},
      {"[MISSION_OBJECTIVE_ATTRACTION] 20 +", [] { ColonyState.attraction = 21.0f; }},
      {"[MISSION_OBJECTIVE_ENVIRONMENT] -5 -", [] { ColonyState.environment = -6.0f; }},
      {"[MISSION_OBJECTIVE_POPULATION] 40", [] { ColonyState.people = 40; }},
      {"[MISSION_OBJECTIVE_TOURISTS] 7", [] { Economy.tourists = 7; }},
      {"[MISSION_OBJECTIVE_PRISONERS] 3", [] { Economy.prisoners = 3; }},
      {"[MISSION_OBJECTIVE_MAXPRISONERS] 9", [] { Economy.maxPrisoners = 9; }},
      {"[MISSION_OBJECTIVE_RESOURCE] Nodules 120", [] { Economy.resources[0].stock = 120.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ColonyState.funds = 0.0f;
    ColonyState.morale = 49.0f;
    ColonyState.attraction = 19.0f;
    ColonyState.environment = 0.0f;
    ColonyState.people = 39;
    Economy.tourists = Economy.prisoners = Economy.maxPrisoners = 0;
    Economy.resources[0].stock = 119.0f;
    Type(kHab).activeCount = 0;
    Type(kGen).activeCount = 2;
    Mission& m = One(std::string(c.keys) + " [MISSION_OBJECTIVE_CONNECT_BUILDINGS] 1 2");
    m.CheckObjectives();
    EXPECT_EQ(m.result, kMissionRunning);
    c.meet();
    m.CheckObjectives();
    EXPECT_EQ(m.result, kMissionWon);
  }
  // A type no building has, a resource of another case and a rating sign of neither kind
  // are never met.
  for (const char* keys : {"[MISSION_OBJECTIVE_BUILDING] 99 0", "[MISSION_OBJECTIVE_RESOURCE] nodules 0",
                           "[MISSION_OBJECTIVE_MORALE] -1000 x"}) {
    Mission& m = One(keys);
    m.CheckObjectives();
    EXPECT_EQ(m.result, kMissionRunning) << keys;
  }
}

TEST_F(MissionsTest, DeadlinesLoseAndNothingCountedWins) {
  ColonyState.day = 2010.0f * 360.0f + 150.0f;  // June 2010
  struct Case {
    const char* keys;
    std::int32_t result;
  };
  const Case cases[] = {
      {"", kMissionWon},
      {"[MISSION_OBJECTIVE_DATE] 6 2010", kMissionWon},  // through June
      {"[MISSION_OBJECTIVE_DATE] 5 2010 [MISSION_OBJECTIVE_FUNDS] 0", kMissionLost},
      {"[MISSION_OBJECTIVE_DATE] 12 2009", kMissionLost},
      {"[MISSION_OBJECTIVE_DAYS_FROM_START] 30", kMissionWon},
      {"[MISSION_OBJECTIVE_FUNDS] 0 [MISSION_OBJECTIVE_DAYS_FROM_START] 29", kMissionLost},
      // A deadline stops the walk, even after a met objective.
      {"[MISSION_OBJECTIVE_FUNDS] 0 [MISSION_OBJECTIVE_DAYS_FROM_START] 10", kMissionLost},
  };
  ColonyState.daysFromStart = 30.0f;
  for (const Case& c : cases) {
    Mission& m = One(c.keys);
    m.CheckObjectives();
    EXPECT_EQ(m.result, c.result) << c.keys;
    // A judged mission is not judged again.
    ColonyState.daysFromStart = 1000.0f;
    m.CheckObjectives();
    EXPECT_EQ(m.result, c.result) << c.keys;
    ColonyState.daysFromStart = 30.0f;
  }
  // The win key sequence wins a mission whose objectives are not met, but not one past a
  // deadline; it is set back by the win.
  KeySequenceState[1] = 14;
  KeySequenceState[0] = 3;
  Mission& lost = One("[MISSION_OBJECTIVE_FUNDS] 1e12 [MISSION_OBJECTIVE_DAYS_FROM_START] 10");
  lost.CheckObjectives();
  EXPECT_EQ(lost.result, kMissionLost);
  Mission& won = One("[MISSION_OBJECTIVE_FUNDS] 1e12");
  won.CheckObjectives();
  EXPECT_EQ(won.result, kMissionWon);
  EXPECT_EQ(KeySequenceState[0] + KeySequenceState[1] + KeySequenceState[2], 0);
}

TEST_F(MissionsTest, TheEnemiesObjectiveNeedsATargetAndTheEndOfTheScript) {
  Build(kGen, 2, 2);
  Mission& none = One("[MISSION_OBJECTIVE_KILL_ALL_ENEMIES]");
  none.CheckObjectives();
  EXPECT_EQ(none.result, kMissionLost);  // nothing for the enemies to attack

  Type(kGen).enemyFlags.targetForEnemies = 1;
  Mission& m = One("[MISSION_OBJECTIVE_KILL_ALL_ENEMIES]");
  EnemyCount = 0;
  m.CheckObjectives();
  EXPECT_EQ(m.result, kMissionRunning);  // the script has not ended
  EXPECT_EQ(Economy.summary.buildings, 1);
  list.SetEndOfScript();
  EnemyCount = 2;
  m.CheckObjectives();
  EXPECT_EQ(m.result, kMissionRunning);
  EnemyCount = 0;
  Economy.summary.buildings = 0;
  m.CheckObjectives();
  EXPECT_EQ(m.result, kMissionWon);
  EXPECT_EQ(Economy.summary.buildings, 2);  // the targets, then every working building
}

TEST_F(MissionsTest, AWinGivesTheMedalTheSkillOnceAndTheScore) {
  struct Case {
    std::int32_t seconds;
    std::int32_t medal;
  };
  // Minutes are whole for the medal: 10:59 is still 10.
  const Case medals[] = {{600, kGoldMedal},   {659, kGoldMedal},    {660, kSilverMedal},
                         {750, kSilverMedal}, {1259, kSilverMedal}, {1260, kBronzeMedal}};
  for (const Case& c : medals) {
    Mission& m = One("");
    ColonyState.seconds = c.seconds;
    m.CheckObjectives();
    EXPECT_EQ(Economy.summary.medal, c.medal) << c.seconds;
  }

  // 12.5 minutes against 10: skill sqrt(10 / 12.5) x 50, of which 44 points go to the
  // profile, the first time only.
  Build(kGen, 2, 2);
  Build(kHab, 4, 4);
  ColonyState.seconds = 750;
  ColonyState.funds = 300000.0f;
  ColonyState.people = 40;
  ColonyState.morale = 10.0f;
  ColonyState.attraction = 5.0f;
  ColonyState.environment = -2.0f;
  CurrentProfile->skillPoints = 3;
  Economy.summary = MissionSummary{};
  Mission& m = One("[FUNDS] 200000");
  m.CheckObjectives();
  const float skill = std::sqrt(10.0f / 12.5f) * 50.0f;
  const MissionSummary& s = Economy.summary;
  EXPECT_EQ(s.medal, kSilverMedal);
  EXPECT_NEAR(s.skillPoints, 44.72f, 0.01f);
  EXPECT_EQ(CurrentProfile->skillPoints, 47);
  EXPECT_EQ(m.completed, 1);
  EXPECT_EQ(s.buildings, Type(kGen).activeCount + Type(kHab).activeCount);
  EXPECT_EQ(s.population, 40);
  EXPECT_FLOAT_EQ(s.funds, 300000.0f);
  EXPECT_FLOAT_EQ(s.morale + s.attraction + s.environment, 13.0f);
  EXPECT_NEAR(s.score, 300000.0f * 20.0f / 200000.0f + skill * 100.0f + 40.0f + 13.0f, 0.01f);
  // Won again after a restart: no more points.
  m.result = kMissionRunning;
  m.CheckObjectives();
  EXPECT_EQ(CurrentProfile->skillPoints, 47);

  // A mission without funds, won in its first second, scores a finite figure.
  Mission& poor = One("[FUNDS] 0");
  ColonyState.seconds = 0;
  poor.CheckObjectives();
  EXPECT_EQ(poor.result, kMissionWon);
  EXPECT_TRUE(std::isfinite(Economy.summary.score));
  EXPECT_TRUE(std::isfinite(Economy.summary.skillPoints));
  EXPECT_EQ(Economy.summary.medal, kGoldMedal);
}

TEST_F(MissionsTest, PrerequisitesAndTheCompletedSection) {
  list.Read(
      "[MISSION] one [TITLE] Shallows [TITLE_END] [MISSION] two [MISSION_TO_COMPLETE_BEFORE] one "
      "[MISSION] three [MISSION_TO_COMPLETE_BEFORE] nowhere [MISSION] one");
  EXPECT_STREQ(list.GetTitle("one"), " Shallows");
  EXPECT_STREQ(list.GetTitle("four"), "Can't find specified mission");
  EXPECT_FALSE(list.IsCurrentUnlocked());  // none current
  EXPECT_TRUE(list.IsAvailable("one"));
  EXPECT_FALSE(list.IsAvailable("two"));
  EXPECT_TRUE(list.IsAvailable("three"));  // a prerequisite of no mission's name
  EXPECT_FALSE(list.IsAvailable("four"));
  list.Select("two");
  EXPECT_FALSE(list.IsCurrentUnlocked());
  EXPECT_STREQ(list.GetCurrentName(), "two");
  list.At(0)->completed = 1;
  EXPECT_TRUE(list.IsCurrentUnlocked());
  EXPECT_TRUE(list.IsAvailable("two"));
  list.At(3)->completed = 0;  // only the first mission of the name counts

  // The section round trip: written in list order, read back into cleared flags.
  list.At(2)->completed = 1;
  EXPECT_EQ(Completed(), "\n[COMPLETED_MISSIONS] one three [END_COMPLETED_MISSIONS]\n");
  list.ClearCompleted();
  list.At(1)->completed = 1;
  TokenReader reader("[COMPLETED_MISSIONS] ghost three one [END_COMPLETED_MISSIONS] two");
  char key[64];
  reader.Next(key, sizeof key);
  list.ReadCompleted(reader);
  EXPECT_EQ(list.At(0)->completed + list.At(2)->completed + list.At(3)->completed, 3);  // both "one"s
  EXPECT_EQ(list.At(1)->completed, 0);
  std::string rest;
  reader.Next(rest);
  EXPECT_EQ(rest, "two");  // the section ends at its key

  // The getters without a current mission.
  list.Select("###");
  EXPECT_STREQ(list.GetCurrentName(), "");
  EXPECT_STREQ(list.GetDescription(), "");
  EXPECT_TRUE(list.SpecialRequestsEnabled());
  EXPECT_EQ(list.GetResult(), 0);
  list.SetResult(1);  // nothing to set
}

TEST_F(MissionsTest, TheListAndEachScriptAreReadFromTheGameFolder) {
  AddStored("/game/missions.txt", "[MISSION] one [ENABLE_SPECIAL_REQUESTS] 0 [MISSION] two [END]");
  fs.AddFolder("/game/missions");
  AddStored("/game/missions/one.txt", "[MESSAGE] hello [TRIGGER_TIME_FROM_START] 0 [END]");
  list.Load("missions.txt");
  ASSERT_EQ(list.Count(), 2);
  ASSERT_EQ(list.At(0)->messages.size(), 1u);
  EXPECT_TRUE(list.At(1)->messages.empty());  // no script
  EXPECT_EQ(Cwd(), "/game");
  EXPECT_EQ(Text("/game/decoded_missions.txt"), "<missing>");

  // The current mission's script drives its triggers; its flag stops the requests.
  list.Select("one");
  EXPECT_FALSE(list.SpecialRequestsEnabled());
  GameEvents.Post(kTriggerTimeFromStart, "1", "", "", 0);
  list.ProcessTriggerEvents(GameEvents, 1);
  EXPECT_EQ(list.Current()->queue.size(), 1u);
  EXPECT_EQ(GameEvents.Events(), nullptr);
  list.ResetCounters();
  EXPECT_TRUE(list.Current()->queue.empty());
  list.Current()->messages.clear();
  list.ReloadScript();
  EXPECT_EQ(list.Current()->messages.size(), 1u);
  EXPECT_EQ(Cwd(), "/game");
  // SetResult sets the end of the script too.
  list.SetResult(1);
  EXPECT_EQ(list.Current()->endOfScript, 1);

  // A missing list leaves none.
  list.Load("sandbox.txt");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.HasCurrent());
}

std::string PlainContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo's missions name what the demo holds: its buttons, its building types and
// resources, its texture sets; each has a script, and the campaign unlocks in order.
TEST_F(MissionsTest, TheDemoMissionsFitTheDemoContent) {
  const std::filesystem::path data(BRINEMOOR_CONTENT_DATA);
  FreeBuildingTypes();
  FreeDataTables(Economy);
  ReadEffectTable(PlainContent(data / "effects.inf"));
  ReadPersonnelTypes(PlainContent(data / "personel_type.inf"));
  ReadWeaponTypes(PlainContent(data / "weapons.inf"));
  ReadResourceTypes(PlainContent(data / "resource_type.txt"), Economy);
  ASSERT_EQ(ReadBuildingTypes(PlainContent(data / "buildings.inf"), DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  const std::string menus = PlainContent(data / "menu.txt");
  const std::string textures =
      PlainContent(data / ".." / "textures" / "reef.txt") + PlainContent(data / ".." / "textures" / "trench.txt");

  MissionList sandbox;
  sandbox.Read(PlainContent(data / "sandbox.txt"));
  ASSERT_EQ(sandbox.Count(), 1);
  EXPECT_STREQ(sandbox.At(0)->name, "ID_san1");
  list.Read(PlainContent(data / "missions.txt"));
  ASSERT_EQ(list.Count(), 3);
  bool deadline = false, counted = false, dated = false;
  for (MissionList* l : {&list, &sandbox}) {
    for (std::int32_t i = 0; i < l->Count(); ++i) {
      Mission& m = *l->At(i);
      SCOPED_TRACE(m.name);
      EXPECT_NE(menus.find(std::string("NAME ") + m.name + "\n"), std::string::npos);
      EXPECT_NE(m.title[1], 'M');  // a title of its own
      EXPECT_FALSE(m.description.empty());
      m.ReadScript(PlainContent(data / "missions" / (std::string(m.name) + ".txt")));
      if (l == &list) {
        EXPECT_GE(m.messages.size(), 3u);
      }
      for (const char* prefix : {m.landPrefix, m.surfacePrefix, m.causticPrefix})
        if (prefix[0] != '\0') {
          EXPECT_NE(textures.find(std::string("files ") + prefix), std::string::npos) << prefix;
        }
      dated = dated || (m.startYear > 0 && m.startMonth > 0);
      for (const ScriptNode& node : m.objectives) {
        deadline = deadline || node.type == kObjectiveDate || node.type == kObjectiveDaysFromStart;
        counted = counted || node.type >= kObjectiveBuilding;
        if (node.type == kObjectiveBuilding) {
          EXPECT_GE(FindBuildingTypeById(LeadingInt(node.a)), 0) << node.a;
        }
        if (node.type == kObjectiveResource) {
          bool found = false;
          for (std::int32_t r = 0; r < Economy.resourceCount; ++r)
            found = found || std::string(Economy.resources[r].name) == node.a;
          EXPECT_TRUE(found) << node.a;
        }
        // A mission must not be lost on a fresh map, which has no building to attack.
        EXPECT_NE(node.type, kObjectiveKillAllEnemies);
      }
    }
  }
  EXPECT_TRUE(deadline && counted && dated);
  // Each campaign mission opens the next.
  EXPECT_TRUE(list.IsAvailable("ID_mis1"));
  EXPECT_FALSE(list.IsAvailable("ID_mis2"));
  EXPECT_FALSE(list.IsAvailable("ID_mis3"));
  list.At(0)->completed = 1;
  EXPECT_TRUE(list.IsAvailable("ID_mis2"));
  EXPECT_FALSE(list.IsAvailable("ID_mis3"));
  list.At(1)->completed = 1;
  EXPECT_TRUE(list.IsAvailable("ID_mis3"));
}

}  // namespace
