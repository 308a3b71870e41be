/*
 * Defines two world-wide variables and gives them their starting values.
 */
#include "world/terrain_objects.h"

std::int32_t EnemyCount = 0;
std::int32_t MapDepth = 50;
