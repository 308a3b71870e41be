// Calls of the frame update into parts that later work builds: the menus, the saved games
// and profiles, and the world input
// (hidden key sequences, debug keys, tools, camera keys and map clicks, top view,
// coasting, the inside-building view). Each stands where the frame calls it, under the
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

// The world input, in the order the frame runs it.
void RunHiddenKeySequences(GameApp& app);
void RunDebugKeys(GameApp& app);
void RunMapDebugKeys(GameApp& app, bool interfaceHasMouse);
void RunWorldTools(GameApp& app, bool interfaceHasMouse);
void RunCameraKeys(GameApp& app);
void RunMapClick(GameApp& app, bool interfaceHasMouse);
void RunTopView(GameApp& app);
void RunCoasting(GameApp& app);
void RunInsideBuildingView(GameApp& app, bool interfaceHasMouse);
