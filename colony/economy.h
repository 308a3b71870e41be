// The colony's money and goods: the one ColonyEconomy object.
#pragma once

#include <cstdint>

#include "gamedata/data_tables.h"

struct ColonyEconomy {
  // The resource and treasure tables, filled by the game-data loader.
  std::int32_t resourceCount = 0;
  ResourceType* resources = nullptr;
  std::int32_t treasureCount = 0;
  ResourceType* treasures = nullptr;
};

extern ColonyEconomy Economy;
