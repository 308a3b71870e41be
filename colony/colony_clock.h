// The colony clock turns real milliseconds of GameClock into game days, months and years
// and posts the timed events; NewColony puts the whole colony back to its start.
#pragma once

#include <cstdint>
#include <functional>

#include "gamedata/building_types.h"
#include "platform/clock/clock.h"

// What the clock calls in the systems above the colony, installed by the game object:
// the textures of the in-game menus that are not shown are released, and the textures of
// the application's particles restored (after the scenery changed its variants).
struct ColonyUpcalls {
  std::function<void()> releaseHiddenMenuTextures;
  std::function<void()> restoreParticleTextures;
};
void SetColonyUpcalls(ColonyUpcalls upcalls);

// The still scenery changes its variants (mode 1 at random, 0 by their prerequisites);
// when any changed, the particles' textures are restored.
void MorphSceneryVariants(std::int32_t mode);

// The game speeds a colony runs at: more than 1 real millisecond per game day (the day
// step divides by it). A speed read from a saved game or a mission that this refuses is
// not taken.
bool IsAcceptedGameSpeed(float millisecondsPerDay);

// The calendar: 30-day months 1 to 12 and 360-day years.
std::int32_t CalendarMonth(float day);
long CalendarYear(float day);
// The start day of a colony founded on a date: (month - 1) x 30 + year x 360.
float StartDayFromDate(const SYSTEMTIME& date);

// Resets the colony simulation: selection, personnel, docking slots, research, loans, the
// colony figures, the economy, the building types' running values and availability,
// weapons, the calendar (the system date outside a mission), disasters, message counters,
// the event queue, the current mission, and the clock.
void NewColony();

// One clock step, run once in every frame of a played map: the day step, at most one
// month rollover with the monthly update, and the 1 s, 120 s and 200 s timers.
void UpdateColonyClock();

// The figures of the colony that the building types' availability test reads.
ColonyFigures CurrentColonyFigures();
// Whether the colony may build the type of that table index now (the interface's and the
// scripts' test); false for an index that names no type.
bool IsBuildingTypeAvailableGlobal(std::int32_t typeIndex);

// Marks available every type not yet available that may now be built, posting the event
// of each by its model name, then one "ALL" when any became available. Returns how many.
std::int32_t RefreshBuildingAvailability();
