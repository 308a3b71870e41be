/*
 * Defines two shared light indices; clearing the map makes them equal.
 */
#include "gamedata/light_indices.h"

std::int32_t FirstLightIndex = 10;
std::int32_t NextLightIndex = 10;
