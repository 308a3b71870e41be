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
// The cell under the cursor as the picking found it last: row and column as whole
// numbers in floats, unchanged while nothing is hit (it may lie off the map).
struct CellUnderCursor {
  float row;
  float column;
};
extern CellUnderCursor CursorCell;
// Whether CursorCell, its row and column truncated, is the cell (row, column).
bool CursorIsOn(std::int32_t row, std::int32_t column);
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

// The pending game command, 0 for none: posted by the interface, performed by the frame
// update and cleared at its end (a command that is not performed in that update is lost).
extern std::int32_t GameCommand;
namespace Command {
enum : std::int32_t {
  OrbitLeft = 1,
  OrbitRight = 2,
  MoveUp = 3,
  MoveDown = 4,
  TopView = 5,
  ZoomIn = 6,
  ZoomOut = 7,
  ToggleTerrainHw = 8,
  ToggleObjectsHw = 9,
  ChangeVideoMode = 10,
  CycleTextureFilter = 11,
  ToggleDither = 12,
  ToggleSpecular = 13,
  ReturnToMainMenu = 14,
  LeaveMap = 15,
  NewRandomMap = 16,
  ApplyViewDistance = 17,
  RotatePlacement = 18,
  LoadSavedGame = 19,
  SaveCurrentGame = 20,
  StartMissionMap = 21,
};
}  // namespace Command

// Typed characters go to a name instead of the keys.
extern std::int32_t TextEntryActive;
// The name typed in the load and save window (at most kTypedNameLimit characters typed).
constexpr int kSaveGameNameSize = 256;
extern char SaveGameName[kSaveGameNameSize];
// A typed name holds at most this many characters.
constexpr int kTypedNameLimit = 31;
// Set by the main menu's load button: no map has to be freed before loading.
extern std::int32_t LoadFromMainMenu;
// Quarter turns 0 to 3 of the building being placed.
extern std::int32_t PlacementRotation;
// The treasure type the last dig found; -1 none.
extern std::int32_t FoundTreasureType;
// Progress of the three hidden key sequences.
extern std::int32_t KeySequenceState[3];
// Debug switches and editor state of the authoring keys.
extern std::int32_t MenuDragMode;
extern std::int32_t LayoutEditMode;
extern std::int32_t DockEditSlot;
// GameClock of the last world step, trigger pass, day-light step and shot from inside a
// building.
extern float WorldStepTime;
extern float TriggerPassTime;
extern float DaylightStepTime;
extern float PlayerShotTime;
