// The game-state globals that the frame update, the drawing and the interface share.
#pragma once

#include <cstdint>

// GameClock of the previous frame update.
extern float PreviousGameClock;
// 1 while the main-menu screens are shown, 0 while a map is played.
extern std::int32_t InMainMenu;
// The whole-map overview camera.
extern std::int32_t TopViewActive;
// The first-person view from a building: the cursor is pinned to the top right corner.
extern std::int32_t InsideBuildingMode;
// The world tool: -3 hunting, -2 lower, -1 demolish, 0 none, 1 place, 2 raise.
extern std::int32_t ToolMode;
// The building type to place or last clicked; -1 none.
extern std::int32_t SelectedBuildingType;
// Set by the world step; the frame drawing clears it and advances emitters and effects.
extern std::int32_t EffectsTick;
// 1 by day, 0 at night: which of the two lights shines.
extern std::int32_t Daylight;
// The treasure type the terrain editor buries.
extern std::int32_t EditorTreasureType;
// The frame drawing draws the lines of the terrain grid while this is set.
extern std::int32_t GridOverlayOn;
