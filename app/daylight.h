// The day-light cycle: the light level (radians) sweeps the sun across the sky by day and
// runs quickly through the night; the sun's direction and colours and the scene material
// follow it.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

// One day-light step. The sun's direction comes from the level as it is; the level is
// then taken modulo 2 pi, or pinned to `missionLight` when that is 0 or more, and
// advanced; `daylight` becomes 1 in the day part (0.35 to 2.8) and 0 at night, and the
// sun's colours and the material take their values for the new level.
void StepDaylight(float& light, float missionLight, D3DLIGHT8& sun, D3DMATERIAL8& material, std::int32_t& daylight);

// Whether the spot light that follows the camera shines at this level (the dark hours).
bool NightLightOn(float light);
