// The colony clock with an injected clock and random source: the day step, the month
// rollover, the calendar, the 1 s, 120 s and 200 s timers with the events they post, the
// availability refresh, the reset of a new colony, the event queue and the leader's skills.
#include "colony/colony_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/pending_step.h"
#include "colony/colony_state.h"
#include "colony/event_queue.h"
#include "colony/leader_skills.h"
#include "colony/missions.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/light_indices.h"
#include "platform/clock/manual_clock.h"
#include "platform/random/random.h"
#include "platform/random/scripted_random.h"
#include "world/terrain_objects.h"

namespace {

struct Event {
  std::int32_t type;
  std::string a, b;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.type << " '" << e.a << "' '" << e.b << "'";
}

class ColonyClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockSource(&clock);
    platform::SetRandomSource(&random);
    SetPendingStepListener([this](const char* name) { steps.emplace_back(name); });
    SetColonyUpcalls(ColonyUpcalls{[this] { steps.emplace_back("release hidden menu textures"); },
                                   [this] { steps.emplace_back("restore particle textures"); }});
    FreeLoanTable();
    ColonyState = ColonyFiguresState{};
    ColonyClock = ColonyClockState{};
    GameEvents.Clear();
    GameClock = 0.0f;
  }
  void TearDown() override {
    GameEvents.Clear();
    FreeBuildingTypes();
    FreeDataTables(goods);
    FreeLoanTable();
    TerrainObjects.FinalCleanup();
    SetColonyUpcalls({});
    SetPendingStepListener({});
    platform::SetRandomSource(nullptr);
    SetClockSource(nullptr);
  }
  // A frame: the clock read, then one clock step.
  void Frame(DWORD atMs) {
    clock.Set(atMs);
    GameClock = static_cast<float>(atMs);
    UpdateColonyClock();
  }
  std::vector<Event> TakeEvents() {
    std::vector<Event> events;
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next) events.push_back({n->type, n->a, n->b});
    GameEvents.Clear();
    return events;
  }
  std::vector<Event> TakeEventsOf(std::int32_t type) {
    std::vector<Event> of;
    for (const Event& e : TakeEvents())
      if (e.type == type) of.push_back(e);
    return of;
  }
  int Count(const char* step) const { return static_cast<int>(std::count(steps.begin(), steps.end(), step)); }
  // A weapon made one a month: its stock counts the monthly updates.
  void CountMonths() {
    ReadWeaponTypes("[WEAPON] Month 1 0 0 [END]");
    WeaponTypes[0].productionAbsolute = 1.0f;
  }
  static int Months() { return WeaponTypes[0].stock; }
  // A colony whose clock has just started at `atMs`, with no month and timers due.
  void StartAt(DWORD atMs, float day = 100.0f) {
    ColonyState.gameSpeed = 1500.0f;
    ColonyClock.speedSeen = 1500.0f;
    ColonyState.day = day;
    ColonyState.daysFromStart = 0.0f;
    ColonyClock.lastMonthDay = day;
    ColonyClock.lastTick = static_cast<float>(atMs);
    Frame(atMs);
    TakeEvents();
    steps.clear();
  }

  ManualClock clock{0};
  ResourceTables goods;
  platform::ScriptedRandom random{{5000}};  // 5000 % 100 = 0: a random event every second
  std::vector<std::string> steps;
};

struct DayCase {
  const char* name;
  float elapsedDays;  // real time since the last tick, in game days
  float days;         // days the step adds
  bool ticks;         // the last tick moves to now
};

TEST_F(ColonyClockTest, TheDayStepCountsWholeDaysAndDropsTheRest) {
  const DayCase cases[] = {
      {"exactly one day is not more than a day", 1.0f, 0.0f, false},
      {"two and a half days", 2.5f, 2.0f, true},
      {"a thousandth over a day", 1.001f, 1.0f, true},
      {"nothing", 0.0f, 0.0f, false},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartAt(100000);
    const DWORD now = 100000 + static_cast<DWORD>(c.elapsedDays * 1500.0f);
    Frame(now);
    EXPECT_FLOAT_EQ(ColonyState.day, 100.0f + c.days);
    EXPECT_FLOAT_EQ(ColonyState.daysFromStart, c.days);
    EXPECT_FLOAT_EQ(ColonyClock.lastTick, c.ticks ? static_cast<float>(now) : 100000.0f);
    const std::vector<Event> days = TakeEventsOf(kTriggerDaysFromStart);
    if (c.ticks) {
      EXPECT_EQ(days, (std::vector<Event>{{kTriggerDaysFromStart, std::to_string(int(c.days)), ""}}));
    } else {
      EXPECT_TRUE(days.empty());
    }
  }
}

TEST_F(ColonyClockTest, AChangedSpeedSkipsOneFrameThenDividesTheWholeTime) {
  StartAt(100000);
  ColonyState.gameSpeed = 500.0f;
  Frame(103000);  // six days at the new speed, but the frame that sees the change counts none
  EXPECT_FLOAT_EQ(ColonyState.daysFromStart, 0.0f);
  EXPECT_FLOAT_EQ(ColonyClock.speedSeen, 500.0f);
  Frame(103100);
  EXPECT_FLOAT_EQ(ColonyState.daysFromStart, 6.0f);
  // At 100000000 ms a day, a day takes more than a day of real time.
  ColonyState.gameSpeed = 100000000.0f;
  Frame(103200);
  Frame(103200 + 86400000);
  EXPECT_FLOAT_EQ(ColonyState.daysFromStart, 6.0f);
}

TEST_F(ColonyClockTest, OnlySpeedsAboveOneMillisecondADayAreAccepted) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float speed : {100.0f, 1500.0f, 1.5f, 100000000.0f}) EXPECT_TRUE(IsAcceptedGameSpeed(speed)) << speed;
  for (float speed : {1.0f, 0.5f, 0.0f, -1500.0f, nan, inf}) {
    SCOPED_TRACE(speed);
    EXPECT_FALSE(IsAcceptedGameSpeed(speed));
    // Such a speed (a refused file value, say) runs no days at all.
    StartAt(100000);
    ColonyState.gameSpeed = speed;
    ColonyClock.speedSeen = speed;
    Frame(200000);
    EXPECT_TRUE(std::isfinite(ColonyState.day));
    EXPECT_FLOAT_EQ(ColonyState.day, 100.0f);
  }
}

TEST_F(ColonyClockTest, AMonthJumpRollsOverOncePerFrame) {
  CountMonths();
  StartAt(100000, 350.0f);
  Frame(100000 + 45 * 1500 + 1);  // 45 days: day 395, year 1, month 2
  EXPECT_FLOAT_EQ(ColonyState.day, 395.0f);
  const std::vector<Event> dates = TakeEventsOf(kTriggerDate);
  EXPECT_EQ(dates, (std::vector<Event>{{kTriggerDate, "1", "2"}}));
  EXPECT_EQ(Months(), 1);
  EXPECT_EQ(ColonyState.monthsCounter, 1);  // no campaign mission has a result
  EXPECT_FLOAT_EQ(ColonyClock.lastMonthDay, 395.0f);
  // The next frame is within 30 days of the rollover: none.
  Frame(100000 + 45 * 1500 + 2);
  EXPECT_TRUE(TakeEventsOf(kTriggerDate).empty());
  EXPECT_EQ(Months(), 1);
  // Exactly 30 days on is not more than 30.
  ColonyState.day = 425.0f;
  Frame(100000 + 45 * 1500 + 3);
  EXPECT_EQ(Months(), 1);
}

TEST_F(ColonyClockTest, TheCalendarHasThirtyDayMonthsAndTwelveMonthYears) {
  struct Date {
    float day;
    long year;
    int month;
  };
  for (const Date& d :
       {Date{0, 0, 1}, Date{29.9f, 0, 1}, Date{30, 0, 2}, Date{359, 0, 12}, Date{360, 1, 1}, Date{729390, 2026, 2}}) {
    SCOPED_TRACE(d.day);
    EXPECT_EQ(CalendarYear(d.day), d.year);
    EXPECT_EQ(CalendarMonth(d.day), d.month);
  }
  EXPECT_EQ(CalendarYear(std::numeric_limits<float>::infinity()), 0);
  SYSTEMTIME date{2026, 3, 0, 17, 0, 0, 0, 0};
  EXPECT_FLOAT_EQ(StartDayFromDate(date), 2026.0f * 360.0f + 60.0f);
}

TEST_F(ColonyClockTest, TheTimersPostTheirEventsInOrder) {
  // Scenery that changes at random while out of sight (kelp into either of its forms), and
  // weed that needs a morale the colony does not have and gives way to its form that does
  // not.
  TerrainObjects.TakeTypes(
      "[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECT_BEGIN] [MODEL_NAME] kelp_1 [RANDOM_MAE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] kelp_2 [RANDOM_MAE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] weed [PREREQUISIT_MORALE] 5 10 [OBJECT_BEGIN] [MODEL_NAME] weed_1 [END]");
  TerrainObjects.LinkVariantTypes();
  TerrainObject* kelp = TerrainObjects.AddInstance(0, 0, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0);
  TerrainObject* weed = TerrainObjects.AddInstance(3, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(kelp, nullptr);
  ASSERT_NE(weed, nullptr);
  kelp->visible = 0;
  ColonyState.water = 12;
  ColonyState.oxygen = -3;
  ColonyState.electricity = 40;
  StartAt(10000);  // the timers set their stamps here
  // A campaign mission whose objectives are judged every second.
  CampaignMissions.Read("[MISSION] m1 [MISSION_OBJECTIVE_FUNDS] 5");
  CampaignMissions.Select("m1");
  ColonyState.funds = 0.0f;
  ColonyState.gameSpeed = ColonyClock.speedSeen = 1.0e8f;  // no day passes in this test
  Frame(10999);                                            // 999 ms is not more than 999
  EXPECT_TRUE(TakeEvents().empty());
  Frame(11000);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{kTriggerTimeFromStart, "1", ""}, {kTriggerRandom, "", ""}}));
  // The random change of the scenery, whose particles' textures are then restored.
  EXPECT_EQ(steps, (std::vector<std::string>{"restore particle textures"}));
  EXPECT_GE(kelp->typeIndex, 1);
  EXPECT_EQ(weed->typeIndex, 3);
  EXPECT_EQ(CampaignMissions.GetResult(), kMissionRunning);  // 5 funds short
  steps.clear();
  // Without the random event the objectives are still judged.
  random = platform::ScriptedRandom({10});  // 10 % 100 is not below 10
  ColonyState.funds = 5.0f;
  Frame(12001);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{kTriggerTimeFromStart, "2", ""}}));
  EXPECT_EQ(CampaignMissions.GetResult(), kMissionWon);
  EXPECT_EQ(Count("restore particle textures"), 0);
  CampaignMissions.Clear();

  // Two minutes: the variants by prerequisite, then water, oxygen and electricity.
  steps.clear();
  Frame(130001);
  const std::vector<Event> events = TakeEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, kTriggerTimeFromStart);
  EXPECT_EQ(std::vector<Event>(events.begin() + 1, events.end()),
            (std::vector<Event>{
                {kTriggerResourceH2O, "12", ""}, {kTriggerResourceO2, "-3", ""}, {kTriggerResourcePow, "40", ""}}));
  EXPECT_EQ(Count("restore particle textures"), 1);
  EXPECT_EQ(weed->typeIndex, 4);
  EXPECT_EQ(Count("release hidden menu textures"), 0);

  // 200 s: the hidden menus' textures go; a clock that jumps back fires every timer at once.
  Frame(210001);
  EXPECT_EQ(Count("release hidden menu textures"), 1);
  steps.clear();
  TakeEvents();
  Frame(5000);
  EXPECT_EQ(TakeEventsOf(kTriggerResourcePow).size(), 1u);
  EXPECT_EQ(Count("release hidden menu textures"), 1);
  EXPECT_EQ(ColonyState.seconds, 5);
}

TEST_F(ColonyClockTest, AvailabilityIsPostedByModelNameThenAll) {
  ASSERT_EQ(ReadBuildingTypes(
                "[OBJECT_START] [MODEL_NAME] hab [COST] 100 [OBJECT_START] [MODEL_NAME] pump [COST] 900 "
                "[OBJECT_START] [MODEL_NAME] mine [COST] 50 [OBJECT_START] [MODEL_NAME] spire [COST] 5000 [END]",
                DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  ColonyState.funds = 1000.0f;
  BuildingTypes[0]->available = 1;  // once available, never tested again
  BuildingTypes[0]->costTimeLife.cost.current = 1.0e9f;
  EXPECT_EQ(RefreshBuildingAvailability(), 2);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{kTriggerNewBuildingAvailable, "pump", ""},
                                              {kTriggerNewBuildingAvailable, "mine", ""},
                                              {kTriggerNewBuildingAvailable, "ALL", ""}}));
  EXPECT_EQ(BuildingTypes[0]->available, 1);
  EXPECT_EQ(BuildingTypes[3]->available, 0);
  EXPECT_EQ(RefreshBuildingAvailability(), 0);
  EXPECT_TRUE(TakeEvents().empty());  // none became available: no "ALL"
  // The month rollover refreshes it.
  ColonyState.funds = 6000.0f;
  StartAt(1000, 10.0f);
  ColonyState.day = 41.0f;
  Frame(1001);
  EXPECT_EQ(TakeEventsOf(kTriggerNewBuildingAvailable).size(), 2u);
}

TEST_F(ColonyClockTest, AMonthsPrerequisiteCountsTheMonthsOfThisColony) {
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] smelter [COST] 10 [PRE_REQ_ELASPED_MONTHS] 2 [END]",
                              DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  ColonyState.funds = 1000.0f;
  // The calendar of a colony founded in the year 2026 is far past two months.
  ColonyState.day = 2026.0f * 360.0f;
  ColonyState.daysFromStart = 59.0f;
  EXPECT_EQ(RefreshBuildingAvailability(), 0);
  ColonyState.daysFromStart = 60.0f;
  EXPECT_EQ(RefreshBuildingAvailability(), 1);
}

TEST_F(ColonyClockTest, ANewColonyStartsFromItsTable) {
  ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [END]");
  ReadResearchTypes("[RESEARCH_TYPE] Sonar [RESEARCH_ID] 4 [END]");
  ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [END]");
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] hab [COST] 1000 [BUILD_TIME] 30 [SERVICE_LIFE] 900 "
                              "[OBJECT_START] [MODEL_NAME] spire [COST] 2000000 [END]",
                              DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  // A colony that has run for a while.
  PersonnelTypes[0].employed = 7;
  ResearchTypes[0].state = 2;
  WeaponTypes[1].stock = 40;
  WeaponTypes[1].productionAbsolute = 3.0f;
  WeaponTypes[1].productionPercent = 0.2f;
  SelectedBuildingType = 5;
  FirstLightIndex = 10;
  NextLightIndex = 14;
  ColonyFiguresState& s = ColonyState;
  s.funds = 5.0f;
  s.day = 9000.0f;
  s.daysFromStart = 300.0f;
  s.seconds = 77;
  s.gameSpeed = 100.0f;
  s.morale = s.attraction = s.environment = 4.0f;
  s.baseStats[1] = 9.0f;
  s.percent[7] = 0.5f;
  s.balances[kWater] = 12;
  s.people = s.electricity = s.water = s.oxygen = 3;
  s.populationCapacity = 50;
  s.requirements[kOxygen] = 8;
  s.deficits[kPeople] = -2;
  s.baseFunds = 1.0f;
  s.light = 2.0f;
  s.idGenerator = 41;
  s.placedIds = 17;
  s.networkIds = 6;
  ResetLoanTable();
  s.loanTable->slots[1].active = 1;
  s.loanTable->slots[1].amount = 90000.0f;
  CostTimeLife& ctl = BuildingTypes[0]->costTimeLife;
  ctl.cost.current = 1700.0f;
  ctl.cost.percent = 0.5f;
  ctl.cost.absolute = 200.0f;
  ctl.buildTime.current = 20;
  ctl.buildTime.percent = -0.4f;
  ctl.buildTime.absolute = 2;
  ctl.serviceLife.current = 1000;
  ctl.serviceLife.percent = 0.1f;
  ctl.serviceLife.absolute = 10;
  BuildingTypes[1]->available = 1;
  GameEvents.Post(kTriggerRandom, "", "", "", 0);
  GameEvents.Post(34, "", "", "", 1);
  clock.SetDate(SYSTEMTIME{2026, 5, 0, 20, 0, 0, 0, 0});
  clock.Set(424242);
  // The sandbox's current entry is dropped; every mission's counters are set back.
  CampaignMissions.Read("[MISSION] m1");
  SandboxMissions.Read("[MISSION] s1");
  SandboxMissions.Select("s1");
  CampaignMissions.At(0)->ReadScript("[MESSAGE] hi [TRIGGER_RANDOM] 0");
  CampaignMissions.At(0)->QueueMessage(0, 0);
  // The dock editor's slots hold the objects of a building.
  TerrainObject docked;
  DockedObjectSlots[2] = &docked;

  NewColony();

  EXPECT_FALSE(SandboxMissions.HasCurrent());
  EXPECT_TRUE(CampaignMissions.At(0)->queue.empty());
  EXPECT_EQ(CampaignMissions.At(0)->messages[0].timesFired, 0);
  CampaignMissions.Clear();
  SandboxMissions.Clear();

  EXPECT_EQ(SelectedBuildingType, 0);
  EXPECT_EQ(PersonnelTypes[0].employed, 0);
  EXPECT_EQ(ResearchTypes[0].state, -1);
  EXPECT_EQ(WeaponTypes[1].stock, 0);
  EXPECT_FLOAT_EQ(WeaponTypes[1].productionAbsolute, 0.0f);
  EXPECT_FLOAT_EQ(WeaponTypes[1].productionPercent, 0.0f);
  EXPECT_EQ(NextLightIndex, 10);
  EXPECT_FLOAT_EQ(s.funds, 1000000.0f);
  EXPECT_FLOAT_EQ(s.day, 2026.0f * 360.0f + 120.0f);  // the system date's month and year
  EXPECT_FLOAT_EQ(s.daysFromStart, 0.0f);
  EXPECT_EQ(s.seconds, 0);
  EXPECT_FLOAT_EQ(s.gameSpeed, 1500.0f);
  EXPECT_FLOAT_EQ(s.morale + s.attraction + s.environment + s.baseStats[1] + s.percent[7], 0.0f);
  EXPECT_EQ(s.balances[kWater] + s.people + s.electricity + s.water + s.oxygen + s.populationCapacity, 0);
  EXPECT_EQ(s.requirements[kOxygen] + s.deficits[kPeople], 0);
  EXPECT_FLOAT_EQ(s.baseFunds, 1000000.0f);
  EXPECT_FLOAT_EQ(s.light, 0.6f);
  // The id counters go on across colonies.
  EXPECT_EQ(s.idGenerator, 41);
  EXPECT_EQ(s.placedIds, 17);
  EXPECT_EQ(s.networkIds, 6);
  ASSERT_NE(s.loanTable, nullptr);
  for (const LoanSlot& slot : s.loanTable->slots) {
    EXPECT_FLOAT_EQ(slot.amount, 50000.0f);
    EXPECT_FLOAT_EQ(slot.rate, 0.12f);
    EXPECT_FLOAT_EQ(slot.limit, 200000.0f);
    EXPECT_FLOAT_EQ(slot.months, 60.0f);
    EXPECT_FLOAT_EQ(slot.dueDay + slot.remaining + slot.instalment, 0.0f);
    EXPECT_EQ(slot.active, 0);
  }
  // Current values back to the basic ones, percents cleared, absolute parts kept.
  EXPECT_FLOAT_EQ(ctl.cost.current, 1000.0f);
  EXPECT_FLOAT_EQ(ctl.cost.percent, 0.0f);
  EXPECT_FLOAT_EQ(ctl.cost.absolute, 200.0f);
  EXPECT_EQ(ctl.buildTime.current, 30);
  EXPECT_FLOAT_EQ(ctl.buildTime.percent, 0.0f);
  EXPECT_EQ(ctl.buildTime.absolute, 2);
  EXPECT_EQ(ctl.serviceLife.current, 900);
  EXPECT_FLOAT_EQ(ctl.serviceLife.percent, 0.0f);
  EXPECT_EQ(ctl.serviceLife.absolute, 10);
  // Availability from scratch, without events; the queue is empty.
  EXPECT_EQ(BuildingTypes[0]->available, 1);
  EXPECT_EQ(BuildingTypes[1]->available, 0);
  EXPECT_EQ(GameEvents.Events(), nullptr);
  EXPECT_EQ(GameEvents.Actions(), nullptr);
  EXPECT_FLOAT_EQ(GameClock, 424242.0f);
  EXPECT_FLOAT_EQ(ColonyClock.lastTick, 424242.0f);
  EXPECT_EQ(DockedObjectSlots[2], nullptr);
  EXPECT_EQ(steps, (std::vector<std::string>{}));

  // The clock's month stamp survives the new colony: its first step rolls a month over.
  WeaponTypes[1].productionAbsolute = 1.0f;
  Frame(424243);
  EXPECT_EQ(WeaponTypes[1].stock, 1);
}

TEST_F(ColonyClockTest, PostedTextsAreCutToTheNodeAndTheListsKeepTheirOrder) {
  const std::string word(255, 'w');
  GameEvents.Post(kTriggerNewBuildingAvailable, word.c_str(), nullptr, "c", 0);
  GameEvents.Post(kTriggerDate, "2026", "5", "", 0);
  GameEvents.Post(28, "d9", "", "", 1);
  GameEvents.Post(kTriggerRandom, "", "", "", 0);
  ScriptNode* first = GameEvents.Events();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->a), std::string(31, 'w'));
  EXPECT_STREQ(first->b, "");
  EXPECT_STREQ(first->c, "c");
  ASSERT_NE(GameEvents.Actions(), nullptr);
  EXPECT_EQ(GameEvents.Actions()->type, 28);
  EXPECT_EQ(GameEvents.Actions()->next, nullptr);
  // Removing the middle and then the last node keeps the tail right for the next post.
  GameEvents.Remove(first->next->next);
  GameEvents.Remove(first->next);
  GameEvents.Post(kTriggerTimeFromStart, "1", "", "", 0);
  std::vector<std::int32_t> types;
  for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next) types.push_back(n->type);
  EXPECT_EQ(types, (std::vector<std::int32_t>{kTriggerNewBuildingAvailable, kTriggerTimeFromStart}));
  ScriptNode stranger{};
  GameEvents.Remove(&stranger);  // a node of neither list stays
  GameEvents.Remove(GameEvents.Actions());
  EXPECT_EQ(GameEvents.Actions(), nullptr);
  GameEvents.Post(33, "Raider", "2", "-1", 1);
  EXPECT_STREQ(GameEvents.Actions()->c, "-1");
}

std::vector<std::string> applied;
void RecordModifier(const Modifier& m, float sign) { applied.push_back(std::string(m.name) + (sign > 0 ? "+" : "-")); }

TEST_F(ColonyClockTest, TheLeaderSkillsApplyLevelPlusOneTimesInSkillOrder) {
  ReadCharacterTypes(
      "[CHARACTER_TITLE] Sol [CHARACTER_ID] 1 [CHARM_LEVEL] 2 [SMARTS_LEVEL] 0 [COMPASSION_LEVEL] -1 "
      "[STRENGTH_LEVEL] 0 [LEADERSHIP_LEVEL] 1 "
      "[CHARM_MODIFIER] Attraction 1 0 -1 [CHARM_MODIFIER] Tourists 5 1 -1 [SMARTS_MODIFIER] Build_time -3 1 -1 "
      "[COMPASSION_MODIFIER] Morale 2 0 -1 [STRENGTH_MODIFIER] Prisoners 1 0 -1 [LEADERSHIP_MODIFIER] Funds 100 0 -1 "
      "[END]");
  applied.clear();
  ApplyLeaderSkills(0, RecordModifier);
  EXPECT_EQ(applied, (std::vector<std::string>{"Attraction+", "Tourists+", "Attraction+", "Tourists+", "Attraction+",
                                               "Tourists+", "Funds+", "Funds+", "Build_time+", "Prisoners+"}));
  // An index from a profile or a mission that the table does not hold applies nothing.
  for (std::int32_t index : {-1, 1, 1000000}) {
    applied.clear();
    ApplyLeaderSkills(index, RecordModifier);
    EXPECT_TRUE(applied.empty()) << index;
  }
  FreeCharacterTypes();  // an empty "characters.inf"
  EXPECT_FALSE(IsCharacterInTable(0));
  ApplyLeaderSkills(0, RecordModifier);
  EXPECT_TRUE(applied.empty());
}

}  // namespace
