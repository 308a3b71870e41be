// The colony's figures: money, the calendar, the ratings, the utility balances and the id
// counters, all plain values that the colony's systems read and write directly, and the
// colony clock's own time stamps.
#pragma once

#include <cstdint>

// One loan: the three taken loans, and the offer the player edits.
struct LoanSlot {
  float amount;
  float rate;  // yearly
  float limit;
  float dueDay;
  float remaining;
  float instalment;  // monthly
  float months;
  std::int32_t active;
};

constexpr int kLoanSlotCount = 4;  // slots 0 to 2 hold taken loans, slot 3 is the offer
struct LoanTable {
  LoanSlot slots[kLoanSlotCount];
};

// A free slot: 50000 at 12 % a year, up to 200000, over 60 months, not active.
LoanSlot FreeLoanSlot();

// The indices of the people, electricity, water and oxygen entries of the balance arrays.
enum UtilityIndex : int { kPeople = 0, kElectricity = 1, kWater = 2, kOxygen = 3, kUtilityCount = 4 };
// The indices of the rating entries of `baseStats` and (from 1) of `percent`.
enum RatingIndex : int { kMorale = 0, kAttraction = 1, kEnvironment = 2 };

struct ColonyFiguresState {
  float funds = 0.0f;
  float day = 0.0f;            // 30 days a month, 360 a year
  float daysFromStart = 0.0f;  // game days since the colony started
  std::int32_t seconds = 0;    // real seconds counted by the clock's one-second timer
  std::int32_t monthsCounter = 0;
  float gameSpeed = 1500.0f;  // real milliseconds per game day
  float morale = 0.0f, attraction = 0.0f, environment = 0.0f;
  float baseStats[3] = {};                    // base morale, attraction, environment
  float percent[8] = {};                      // 1 morale, 2 attraction, 3 environment; the rest only saved
  std::int32_t balances[kUtilityCount] = {};  // running balances of the working buildings
  // The published balances, copied from `balances` after every activation change.
  std::int32_t people = 0, electricity = 0, water = 0, oxygen = 0;
  std::int32_t populationCapacity = 0;
  std::int32_t requirements[kUtilityCount] = {};
  std::int32_t deficits[kUtilityCount] = {};
  float baseFunds = 0.0f;
  float light = 0.6f;            // light level of the scene (radians of the day cycle)
  std::int32_t idGenerator = 0;  // ids of placed objects, sounds and disasters
  std::int32_t placedIds = 0;    // ids of placed buildings
  std::int32_t networkIds = 0;   // the last utility-network id handed out
  LoanTable* loanTable = nullptr;
};

extern ColonyFiguresState ColonyState;

// Frees the loan table and makes a new one of four free slots (null without memory).
void ResetLoanTable();
void FreeLoanTable();

// The colony clock's state (all times are GameClock milliseconds).
struct ColonyClockState {
  float lastTick = 0.0f;       // the last day step; set when a map starts or loads
  float speedSeen = 1000.0f;   // the game speed seen last
  float lastMonthDay = 0.0f;   // ColonyState.day at the last month rollover
  float secondStamp = 0.0f;    // the one-second timer
  float resourceStamp = 0.0f;  // the two-minute timer of the resource events
  float textureStamp = 0.0f;   // the timer that releases hidden menu textures
  bool secondStampSet = false;
  bool resourceStampSet = false;
  bool textureStampSet = false;
};

extern ColonyClockState ColonyClock;
