/*
 * Defines two global light indices, both of which start at 10.
 */
#include "world/lights.h"

std::int32_t FirstLightIndex = 10;
std::int32_t NextLightIndex = 10;
