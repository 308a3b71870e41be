// The living world's counts that the colony reads.
#pragma once

#include <cstdint>

// The enemies alive on the map: the object store raises it for every enemy it makes and
// lowers it for every one it removes; 0 while there is none.
extern std::int32_t EnemyCount;

// The depth of the sea floor the scenery is chosen for: 50 until a mission sets its own.
extern std::int32_t MapDepth;
