// Calls of the interface into parts that later work builds: the panel texts, the
// disasters, the player profile's file and the terrain objects a building makes. Each
// stands where it is called, under the name of the operation it stands for, and reports
// that name (PendingStep) until its part fills it; results are those of a game without
// disasters, profiles or terrain objects.
#pragma once

#include <cstdint>

#include "ui/menu_actions.h"

// The first disaster of that code launched; non-zero when one was.
std::int32_t LaunchDisaster(const char* code);
// The current player profile written to its file (over the one there with `overwrite`).
void SavePlayerProfile(std::int32_t overwrite);
// A building's product made as a terrain object of the model at cell (0, 0), without a
// sound, put on its path arriving from the building (state 30, no tilt or heading): the
// cost of its type, or -1 when none was made.
float SpawnBuildingProduct(const char* model, const ProductPath& path);
