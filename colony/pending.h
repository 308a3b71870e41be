// Calls into the colony's systems that later work builds: the disasters. Each stands
// where it is called, under the name of the operation it stands for, and reports that
// name (PendingStep) until its system fills it; results are those of a colony without
// disasters.
#pragma once

#include <cstdint>

#include "gamedata/terrain.h"

// The active disasters freed; one disaster step over the terrain vertices, 1 when the
// ground changed; the first disaster of a code launched (LaunchDisasterGlobal, a script's
// action).
void ClearActiveDisasters();
std::int32_t UpdateDisasters(TerrainVertex* vertices);
void LaunchDisasterGlobal(const char* code);
