#include "colony/economy.h"

ColonyEconomy Economy;
