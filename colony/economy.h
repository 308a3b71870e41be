// The colony's money and goods: the one ColonyEconomy object.
#pragma once

#include <cstdint>

#include "gamedata/data_tables.h"

// The resource and treasure tables (filled by the game-data loader) are the economy's
// own stock of goods. Prisoners, prison places and tourists are each a count worked out
// from an absolute base and a percent part that modifiers change.
struct ColonyEconomy : ResourceTables {
  std::int32_t prisoners = 0;
  std::int32_t prisonersBase = 0;  // the "Prisoners" modifiers
  float prisonersPercent = 0.0f;
  std::int32_t maxPrisoners = 0;
  std::int32_t maxPrisonersBase = 0;  // the "Maxprisoners" modifiers
  float maxPrisonersPercent = 0.0f;
  std::int32_t tourists = 0;
  std::int32_t touristsBase = 0;  // the "Tourists" modifiers
  float touristsPercent = 0.0f;
  float storage = 0.0f;  // storage capacity: the "Storage" modifiers of working buildings
  float stored = 0.0f;   // the amount in store
};

extern ColonyEconomy Economy;

// Tourists, prisoners and prison places worked out again with the factor t (1 to 1.09,
// drawn by the caller): each trunc((1 + percent) x base x t), and 0 when that is negative.
void RecomputeVisitors(float t);
