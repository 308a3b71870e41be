// The colony's money and goods: the one ColonyEconomy object.
#pragma once

#include "gamedata/data_tables.h"

// The resource and treasure tables (filled by the game-data loader) are the economy's
// own stock of goods.
struct ColonyEconomy : ResourceTables {};

extern ColonyEconomy Economy;
