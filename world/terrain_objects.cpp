#include "world/terrain_objects.h"

std::int32_t EnemyCount = 0;
