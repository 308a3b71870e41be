// The Direct3D light indices handed out to map and object lights. Indices below
// FirstLightIndex belong to the fixed scene lights.
#pragma once

#include <cstdint>

extern std::int32_t FirstLightIndex;
extern std::int32_t NextLightIndex;
