// Calls of the frame update into parts that later work builds: the menus, the saved games
// and profiles, and the application's particles. Each stands where the frame calls it, under the
// name of the operation it stands for, and reports that name (PendingStep) until its part
// fills it; results are those of a game without menus, profiles or saves.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

class GameApp;

// The menu walk: the menus offered the input in list order; true when one of them has
// the mouse.
bool WalkMenus(GameApp& app);

// The saved-game and mission-state file: 1 read or written, 0 not.
std::int32_t LoadGame(const char* name, std::int32_t missionState);
std::int32_t SaveGame(const char* name, std::int32_t missionState);
// The textures of the application's particle system.
void ReleaseParticleTextures();
void RestoreParticleTextures(IDirect3DDevice8* device);
