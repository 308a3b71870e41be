// Calls of the frame update into parts that later work builds: the saved games and
// profiles. Each stands where the frame calls it, under the
// name of the operation it stands for, and reports that name (PendingStep) until its part
// fills it; results are those of a game without profiles or saves.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

class GameApp;

// The saved-game and mission-state file: 1 read or written, 0 not.
std::int32_t LoadGame(const char* name, std::int32_t missionState);
std::int32_t SaveGame(const char* name, std::int32_t missionState);
