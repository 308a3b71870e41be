/*
 * Turns the passing of GameClock into days, months and posted events, and puts a colony back to
 * its start. UpdateColonyClock runs the day step before the month test, so a month is judged by
 * the day just reached, and then polls three real-time timers that do not depend on each other.
 * The figures live in ColonyState, while ColonyClock holds the stamps from which the next step is
 * measured. NewColony sets the figures before it tests which types are available, and stamps the
 * day step last.
 */
#include "colony/colony_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/monthly_update.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/light_indices.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

// TimerDue needs a gap above its period, so 999 lets a gap of exactly 1000 ms count as a second.
constexpr float kSecondMs = 999.0f;
constexpr float kResourceEventsMs = 120000.0f;
constexpr float kMenuTextureReleaseMs = 200000.0f;
constexpr float kDaysPerMonth = 30.0f;
constexpr float kNewColonyFunds = 1000000.0f;
constexpr float kNewColonyGameSpeed = 1500.0f;
constexpr float kNewColonyLight = 0.6f;
constexpr int kRandomEventPercent = 10;

// Never destroyed: the application object uninstalls its calls in its own destructor at exit.
ColonyUpcalls& Upcalls() {
  static auto* upcalls = new ColonyUpcalls;
  return *upcalls;
}

void PostNumber(std::int32_t type, const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  GameEvents.Post(type, text, "", "", 0);
}

// A timer of the clock: set on first use, due when more than `periodMs` lie between it
// and GameClock (either way), and then set again.
bool TimerDue(float& stamp, bool& set, float periodMs) {
  // The first call only starts the timer: the gap is then 0, so it comes due one period later at
  // the earliest.
  if (!set) {
    stamp = GameClock;
    set = true;
  }
  if (std::fabs(stamp - GameClock) <= periodMs) return false;
  // The stamp takes the present time, not stamp + periodMs, so a 5 s pause gives one due second,
  // not five in a row.
  stamp = GameClock;
  return true;
}

// Days pass whole. At 1500 ms per day an elapsed time of 3200 ms gives trunc(2.13) = 2 days, and
// one event carries the new total.
void StepDays() {
  float elapsed = std::fabs(GameClock - ColonyClock.lastTick);
  if (std::fabs(ColonyState.gameSpeed - ColonyClock.speedSeen) > 0.5f) {
    ColonyClock.speedSeen = ColonyState.gameSpeed;
    elapsed = 0.0f;
  }
  // A refused speed stops here, ahead of the division by it. The negated comparison also returns
  // when the elapsed time is not a number.
  if (!IsAcceptedGameSpeed(ColonyState.gameSpeed) || !(elapsed > ColonyState.gameSpeed)) return;
  const float days = std::trunc(elapsed / ColonyState.gameSpeed);
  ColonyClock.lastTick = GameClock;  // the part of a day left over is dropped
  ColonyState.day += days;
  ColonyState.daysFromStart += days;
  char text[48];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(ColonyState.daysFromStart));
  GameEvents.Post(kTriggerDaysFromStart, text, "", "", 0);
}

// One call makes one rollover however far the day has jumped: with lastMonthDay 10, day 95 runs a
// single monthly update and lastMonthDay becomes 95.
void RollOverMonth() {
  if (!(std::fabs(ColonyState.day - ColonyClock.lastMonthDay) > kDaysPerMonth)) return;
  if (CampaignMissions.GetResult() == 0) ++ColonyState.monthsCounter;
  char year[32], month[32];
  std::snprintf(year, sizeof year, "%ld", CalendarYear(ColonyState.day));
  std::snprintf(month, sizeof month, "%d", static_cast<int>(CalendarMonth(ColonyState.day)));
  GameEvents.Post(kTriggerDate, year, month, "", 0);
  ColonyClock.lastMonthDay = ColonyState.day;
  MonthlyUpdate();
  // Availability reads funds, days and people, so it is tested on the figures that the monthly
  // update leaves.
  RefreshBuildingAvailability();
}

}  // namespace

void SetColonyUpcalls(ColonyUpcalls upcalls) { Upcalls() = std::move(upcalls); }

void MorphSceneryVariants(std::int32_t mode) {
  // Calling an empty std::function throws, so the upcall is tested in case none is installed.
  if (TerrainObjects.MorphToVariants(mode) > 0 && Upcalls().restoreParticleTextures)
    Upcalls().restoreParticleTextures();
}

ColonyFigures CurrentColonyFigures() {
  return ColonyFigures{ColonyState.funds, ColonyState.daysFromStart, ColonyState.people};
}

bool IsBuildingTypeAvailableGlobal(std::int32_t typeIndex) {
  return IsBuildingTypeAvailable(typeIndex, CurrentColonyFigures());
}

// Infinity would pass the comparison alone, hence the separate test; 1.0 itself is refused.
bool IsAcceptedGameSpeed(float millisecondsPerDay) {
  return std::isfinite(millisecondsPerDay) && millisecondsPerDay > 1.0f;
}

// Day 0 is in month 1 and day 30 in month 2. Day 395 gives 13 full months, 13 % 12 + 1 = 2.
std::int32_t CalendarMonth(float day) {
  return static_cast<std::int32_t>(TruncateToRange<long>(day / kDaysPerMonth) % 12 + 1);
}

// A day that no calendar reaches (a day from a file, say) gives year 0.
long CalendarYear(float day) { return std::isfinite(day) ? TruncateToRange<long>(day / 360.0f) : 0; }

// The day of the month is ignored, so a colony starts on the first. March 2024 gives 2 x 30 + 2024
// x 360 = 728700, which CalendarMonth and CalendarYear turn back into 3 and 2024.
float StartDayFromDate(const SYSTEMTIME& date) {
  return (static_cast<float>(date.wMonth) - 1.0f) * kDaysPerMonth + static_cast<float>(date.wYear) * 360.0f;
}

// A type already marked is skipped, so it keeps its flag here even when the figures fall again,
// and its event is not repeated.
std::int32_t RefreshBuildingAvailability() {
  std::int32_t became = 0;
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    BuildingType& type = *BuildingTypes[i];
    if (type.available || !IsBuildingTypeAvailable(i, CurrentColonyFigures())) continue;
    type.available = 1;
    GameEvents.Post(kTriggerNewBuildingAvailable, type.modelStem, "", "", 0);
    ++became;
  }
  if (became > 0) GameEvents.Post(kTriggerNewBuildingAvailable, "ALL", "", "", 0);
  return became;
}

void NewColony() {
  SelectedBuildingType = 0;
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) PersonnelTypes[i].employed = 0;
  ClearDockedObjectSlots();
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) ResearchTypes[i].state = -1;

  ResetLoanTable();

  // The figures of a new colony; the day comes below, the id counters go on.
  ColonyFiguresState& s = ColonyState;
  s.funds = kNewColonyFunds;
  s.daysFromStart = 0.0f;
  s.seconds = 0;
  s.gameSpeed = kNewColonyGameSpeed;
  s.morale = s.attraction = s.environment = 0.0f;
  for (float& v : s.baseStats) v = 0.0f;
  for (float& v : s.percent) v = 0.0f;
  for (std::int32_t& v : s.balances) v = 0;
  s.people = s.electricity = s.water = s.oxygen = 0;
  s.populationCapacity = 0;
  for (std::int32_t& v : s.requirements) v = 0;
  for (std::int32_t& v : s.deficits) v = 0;
  s.baseFunds = kNewColonyFunds;
  s.light = kNewColonyLight;
  NextLightIndex = FirstLightIndex;

  Economy.Reset();

  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    CostTimeLife& ctl = BuildingTypes[i]->costTimeLife;
    BuildingTypes[i]->available = 0;
    ctl.cost.current = ctl.cost.basic;
    ctl.cost.percent = 0.0f;
    ctl.buildTime.current = ctl.buildTime.basic;
    ctl.buildTime.percent = 0.0f;
    ctl.serviceLife.current = ctl.serviceLife.basic;
    ctl.serviceLife.percent = 0.0f;
  }
  // A loop of its own, so that the test sees every type's values back at basic. These types are
  // marked without an event.
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    if (IsBuildingTypeAvailable(i, CurrentColonyFigures())) BuildingTypes[i]->available = 1;

  for (std::int32_t i = 0; i < WeaponTypeCount; ++i) {
    WeaponTypes[i].stock = 0;
    WeaponTypes[i].productionAbsolute = 0.0f;
    WeaponTypes[i].productionPercent = 0.0f;
  }

  // HasCurrent is asked before the Select calls below, so the answer is about the mission that was
  // current on entry.
  s.day = 1.0f;
  if (!CampaignMissions.HasCurrent()) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    s.day = StartDayFromDate(now);
  }

  ClearActiveDisasters();
  Advisors.ResetCounters();
  Comments.ResetCounters();
  Requests.ResetCounters();
  CampaignMissions.ResetCounters();
  SandboxMissions.ResetCounters();
  GameEvents.Clear();
  CampaignMissions.Select("###");
  SandboxMissions.Select("###");

  // Set again after the Select calls, so both counts start at 0 whatever ran in between.
  s.seconds = 0;
  s.daysFromStart = 0.0f;
  GameClock = static_cast<float>(timeGetTime());
  // Without this stamp the time since the last day step would turn into days at once: 60000 ms at
  // 1500 ms per day would be 40 days.
  ColonyClock.lastTick = GameClock;
}

void UpdateColonyClock() {
  StepDays();
  RollOverMonth();

  if (TimerDue(ColonyClock.secondStamp, ColonyClock.secondStampSet, kSecondMs)) {
    ++ColonyState.seconds;
    PostNumber(kTriggerTimeFromStart, "%ld", ColonyState.seconds);
    // The remainders 0 to 9 pass, so about one second in ten posts the random event.
    if (platform::rand() % 100 < kRandomEventPercent) {
      GameEvents.Post(kTriggerRandom, "", "", "", 0);
      MorphSceneryVariants(1);
    }
    CampaignMissions.CheckObjectives();
  }

  if (TimerDue(ColonyClock.resourceStamp, ColonyClock.resourceStampSet, kResourceEventsMs)) {
    MorphSceneryVariants(0);
    PostNumber(kTriggerResourceH2O, "%ld", ColonyState.water);
    PostNumber(kTriggerResourceO2, "%ld", ColonyState.oxygen);
    PostNumber(kTriggerResourcePow, "%ld", ColonyState.electricity);
    // Funds and people also change between rollovers, so availability is tested here as well.
    RefreshBuildingAvailability();
  }

  if (TimerDue(ColonyClock.textureStamp, ColonyClock.textureStampSet, kMenuTextureReleaseMs)) {
    if (Upcalls().releaseHiddenMenuTextures) Upcalls().releaseHiddenMenuTextures();
  }
}
