/*
 * Gives the shared game state its starting values: in the main menu, by day, with no tool and no
 * pending command. The only logic is the test of the cursor's cell.
 */
#include "app/core/game_state.h"

#include "platform/base/checked_convert.h"

float PreviousGameClock = 0.0f;
std::int32_t InMainMenu = 1;
std::int32_t TopViewActive = 0;
std::int32_t InsideBuildingMode = 0;
CellUnderCursor CursorCell = {0.0f, 0.0f};

std::int32_t ToolMode = 0;
std::int32_t SelectedBuildingType = 0;
std::int32_t EffectsTick = 1;
std::int32_t Daylight = 1;
std::int32_t EditorTreasureType = 0;
std::int32_t GridOverlayOn = 0;
std::int32_t GameCommand = 0;
std::int32_t TextEntryActive = 0;
char SaveGameName[kSaveGameNameSize] = {};
std::int32_t LoadFromMainMenu = 0;
std::int32_t PlacementRotation = 0;
std::int32_t FoundTreasureType = -1;
std::int32_t KeySequenceState[3] = {};
std::int32_t MenuDragMode = 0;
std::int32_t LayoutEditMode = 0;
std::int32_t DockEditSlot = 0;
float WorldStepTime = 0.0f;
float TriggerPassTime = 0.0f;
float DaylightStepTime = 0.0f;
float PlayerShotTime = 0.0f;

// A cursor cell of (4.0, 7.0) matches row 4, column 7 only. The last cell hit still matches after
// the cursor has left the terrain.
bool CursorIsOn(std::int32_t row, std::int32_t column) {
  return TruncateToRange<std::int32_t>(CursorCell.row) == row &&
         TruncateToRange<std::int32_t>(CursorCell.column) == column;
}
