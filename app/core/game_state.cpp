#include "app/core/game_state.h"

float PreviousGameClock = 0.0f;
std::int32_t InMainMenu = 1;
std::int32_t TopViewActive = 0;
std::int32_t InsideBuildingMode = 0;
std::int32_t ToolMode = 0;
std::int32_t SelectedBuildingType = 0;
std::int32_t EffectsTick = 1;
std::int32_t Daylight = 1;
std::int32_t EditorTreasureType = 0;
std::int32_t GridOverlayOn = 0;
