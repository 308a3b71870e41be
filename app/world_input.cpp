// The world input of the frame update: keys through the key-repeat guard (a consumed key
// is hidden from every later handler of the same update), the world tools over the cell
// under the cursor, the camera's ten motion slots, the map click with its events and
// sound, the top view, coasting, and the view from inside a building.
#include "app/world_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/camera.h"
#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "app/game_app.h"
#include "app/overlays.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/missions.h"
#include "gamedata/data_tables.h"
#include "gamedata/placed_buildings.h"
#include "gamedata/terrain_editing.h"
#include "platform/input/dik_codes.h"
#include "platform/random/random.h"
#include "world/terrain_objects.h"

const char kFundsSequence[] = "brinemoor99";
const char kWinSequence[] = "winthemission1";
const char kDisasterSequence[] = "deepsorrow";
float RaiseEditTime = 0.0f;
float LowerEditTime = 0.0f;

namespace {

// sizeof counts the terminator, so one less is the number of characters. RunHiddenKeySequences
// compares the progress with the same expression to see a sequence complete.
static_assert(sizeof kFundsSequence - 1 == 11 && sizeof kWinSequence - 1 == 14 && sizeof kDisasterSequence - 1 == 10);

constexpr float kDebugKeyMs = 300.0f;
constexpr float kDockKeyMs = 100.0f;
constexpr float kCornerKeyMs = 250.0f;
constexpr float kEnterKeyMs = 400.0f;
constexpr int kDockSlots = kDockedObjectSlotCount;
constexpr float kDockStep = 0.05f;
constexpr int kDisasterCodes = 50;
constexpr float kZoomKeyAmount = 90;
constexpr int kCoastingZoomAmount = 60;
constexpr DWORD kPositionalSound = 0x10;
constexpr int kInfoTextChance = 20;

// Guards the lookups in BuildingTypes: a negative index, as in a cell without a building, an index
// past the table and a missing table are all refused.
bool ValidType(std::int32_t type) { return type >= 0 && type < BuildingTypeCount && BuildingTypes != nullptr; }

bool Down(const GameApp& app, BYTE code) { return (app.keyState[code] & 0x80u) != 0; }

// A key through the repeat guard: it acts when down and its interval has passed since it
// last acted; acting takes the time, and a consumed key is cleared for later handlers.
bool KeyActs(GameApp& app, BYTE code, float intervalMs, bool consume = true) {
  // A refused key keeps its state, so a later handler may still see it. The time is kept per key
  // and not per handler: two handlers of one key share it, each testing it against its own
  // interval.
  if (!KeyRepeatGuard(app.keyState[code], app.keyPressTime[code], GameClock, intervalMs)) return false;
  app.keyPressTime[code] = GameClock;
  if (consume) app.keyState[code] = 0;
  return true;
}

void Play2D(const char* sound) {
  if (GameSoundManager != nullptr) GameSoundManager->Play2D(sound, 0, -1, 0, GUID_NULL, 1);
}

bool TerrainTool() { return ToolMode == 2 || ToolMode == -2; }

// One character of a sequence: the next one advances it, nothing typed keeps it, any other
// resets it. A sequence already complete stays so.
void Advance(std::int32_t& progress, const char* sequence, char typed) {
  const auto length = static_cast<std::int32_t>(std::strlen(sequence));
  if (typed == '#' || progress >= length) return;
  // A wrong character is not tried as a new beginning. With the funds sequence, typing b, b, r
  // gives the progress 1, 0, 0, and the sequence has to be started again.
  progress = progress >= 0 && typed == sequence[progress] ? progress + 1 : 0;
}

// The first match in table order wins when several types share a function code. Callers keep the
// current selection when the result is -1.
std::int32_t FirstTypeWithFunction(const char* code) {
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t)
    if (std::strcmp(BuildingTypes[t]->functionCode, code) == 0) return t;
  return -1;
}

// The treasure type of the map cell's key: its index, -1 for none.
std::int32_t TreasureOfKey(const char* key) {
  for (std::int32_t i = 0; i < Economy.treasureCount; ++i)
    if (std::strcmp(Economy.treasures[i].key, key) == 0) return i;
  return -1;
}

// The field holds text, and the string "-1" marks a cell without treasure; TakeTreasure writes it
// back once the treasure is gone.
bool TreasureThere(const MapCell& cell) { return std::strcmp(cell.MAP_TREASURE, "-1") != 0; }

// The treasure of the cell into the colony's stock, the scenery over it cleared and the
// opened chest left in its place.
void TakeTreasure(std::int32_t row, std::int32_t column) {
  MapCell& cell = MapCells[row][column];
  // Looked up before the cell's key is overwritten below. A key that matches no treasure type adds
  // nothing to the stock, yet the cell is emptied all the same.
  const std::int32_t found = TreasureOfKey(cell.MAP_TREASURE);
  if (found >= 0) {
    Economy.treasures[found].stock += 1.0f;
    FoundTreasureType = found;
  }
  TerrainObjects.ClearSceneryNear(row, column, 1, 1, 1);
  TerrainObjects.SpawnByModelName(row, column, "treasure1", 0, 0);
  std::strcpy(cell.MAP_TREASURE, "-1");
  cell.MAP_TREASURE_VISIBLE = 0;
}

// The motion of a slot, one step.
void RunMotion(GameApp& app, int slot) {
  // Both Ask and RunCoasting move the camera through this switch, so a slot without a case here
  // can be held and slowed down but moves nothing.
  switch (slot) {
    case kSlotMoveLeft:
      return app.MoveCameraLeft();
    case kSlotMoveRight:
      return app.MoveCameraRight();
    case kSlotMoveForward:
      return app.MoveCameraForward();
    case kSlotMoveBack:
      return app.MoveCameraBack();
    case kSlotRaise:
      return app.RaiseCamera();
    case kSlotLower:
      return app.LowerCamera();
    case kSlotOrbitLeft:
      return app.OrbitCameraLeft();
    case kSlotOrbitRight:
      return app.OrbitCameraRight();
    case kSlotZoomIn:
      return app.ZoomCameraIn();
    case kSlotZoomOut:
      return app.ZoomCameraOut();
    default:
      return;
  }
}

// Asking for the motion of a slot with a ramp: its speed grows towards 1, it is held, and
// it runs once.
void Ask(GameApp& app, int slot, float ramp) {
  CameraMotion& camera = app.camera;
  // The test comes before the addition, so the speed may pass 1 by less than one increment: at
  // 0.95, with a ramp of 2 and a speedStep of 0.1, it becomes 1.15 and then stays there while
  // asked for.
  if (camera.cameraSpeed[slot] < 1.0f) camera.cameraSpeed[slot] += ramp * camera.speedStep;
  // A hold of exactly 1 tells RunCoasting that the slot has already run in this update.
  // RunTimedWorldSteps lowers it at the start of the next one, and unless the slot is asked for
  // again it then coasts.
  camera.cameraHold[slot] = 1.0f;
  camera.cameraHoldAny = 1.0f;
  RunMotion(app, slot);
}

void MapClick(std::int32_t row, std::int32_t column) {
  char a[16], b[16];
  std::snprintf(a, sizeof a, "%d", column);
  std::snprintf(b, sizeof b, "%d", row);
  // The event carries the column first and the row second, the reverse of this function's
  // parameters. It is posted for a bare cell too, before the building test.
  GameEvents.Post(kTriggerTileClicked, a, b, "", 0);
  MapCell& cell = MapCells[row][column];
  if (!ValidType(cell.typeIndex)) return;
  const std::int32_t t = cell.typeIndex;
  const BuildingType& type = *BuildingTypes[t];
  // With a tool in hand the click still posts its events and plays its sound, but the selected
  // type stays, because the tool may be about to place it.
  if (ToolMode == 0) SelectedBuildingType = t;
  std::snprintf(a, sizeof a, "%ld", static_cast<long>(type.id));
  GameEvents.Post(kTriggerBuildingClicked, a, "", "", 0);
  // Now and then the building's description shows another of its information texts.
  if (platform::rand() % 100 < kInfoTextChance && type.texts.infoCount > 0) {
    const std::int32_t v = platform::rand() % type.texts.infoCount;
    // The 0.1 protects the truncation from rounding error: a quotient of 1.9999 becomes 2.0999 and
    // gives 2 cells instead of 1.
    const int rows = static_cast<int>(type.sizeZ / kCellSize + 0.1f),
              columns = static_cast<int>(type.sizeX / kCellSize + 0.1f);
    // The clicked cell may be any cell of the building, so the window reaches a full size back and
    // a size less one forward. Row 10 of a building 2 rows deep scans rows 8 to 11, which covers
    // both 9 to 10 and 10 to 11.
    for (int r = row - rows; r <= row + rows - 1; ++r) {
      for (int c = column - columns; c <= column + columns - 1; ++c) {
        MapCell* other = CellAt(r, c);
        // The window also takes in neighbours; comparing MAP_ID_POSTAVLJENIH keeps their texts
        // unchanged and gives one index to the whole clicked building.
        if (other != nullptr && other->MAP_ID_POSTAVLJENIH == cell.MAP_ID_POSTAVLJENIH) other->MAP_INDEX_INFO = v;
      }
    }
  }
  // The model stem is at most 127 characters: the name has room for it and ".wav".
  char sound[sizeof type.modelStem + 8];
  if (cell.MAP_FAZA_IZGRADNJE >= 3) {
    std::snprintf(sound, sizeof sound, "%s.wav", type.modelStem);
  } else {
    std::snprintf(sound, sizeof sound, "construction.wav");
  }
  if (GameSoundManager != nullptr) {
    // Columns run along x and rows along z, so the column comes first in the sound's position.
    GameSoundManager->Play3D(sound, kCellSize * static_cast<float>(column),
                             kLevelHeight * static_cast<float>(cell.MAP_TIP_POLJA) + 3.0f,
                             kCellSize * static_cast<float>(row), 1, -1, 0, kPositionalSound);
  }
}

// Debug treasure: the editor's treasure type buried in the cell, on the surface with the
// raise tool and hidden with the lower tool.
void BuryDebugTreasure(GameApp& app, std::int32_t row, std::int32_t column) {
  if (EditorTreasureType < 0 || EditorTreasureType >= Economy.treasureCount) return;
  MapCell& cell = MapCells[row][column];
  // Tested before the key is written, so burying another type in the same cell replaces the key
  // without spawning a second model.
  if (!TreasureThere(cell)) TerrainObjects.SpawnByModelName(row, column, "treasure", 1, 0);
  // A treasure key may be longer than the cell's field holds: it is cut to fit.
  const char* key = Economy.treasures[EditorTreasureType].key;
  const size_t length = strnlen(key, sizeof cell.MAP_TREASURE - 1);
  std::memcpy(cell.MAP_TREASURE, key, length);
  cell.MAP_TREASURE[length] = '\0';
  // The caller has checked TerrainTool, so a mode other than 2 is -2 here.
  cell.MAP_TREASURE_VISIBLE = ToolMode == 2 ? 1 : 0;
  app.UpdateCellLevels();
}

void TreasureHunting(GameApp& app, bool interfaceHasMouse) {
  if (ColonyState.funds < kHuntingFunds) return;
  if (interfaceHasMouse) return;
  // Picked even without a click, so the cell under the cursor stays current while the tool is in
  // hand.
  app.PickCellUnderCursor();
  if (!app.leftClick) return;
  const CursorCellOnMap at = CursorCellNow();
  if (!at.onMap) return;
  // Cleared for each click on the map, so an earlier find is not taken for the result of this one.
  FoundTreasureType = -1;
  MapCell& cell = MapCells[at.row][at.column];
  if (cell.MAP_TREASURE_VISIBLE == 0) {
    // The order matters: the ground is dug even where nothing is buried, and a treasure is taken
    // only if DigTerrain reports success. The hunting sound follows in either case, after the
    // found sound if there was one.
    if (app.DigTerrain(at.row, at.column) && TreasureThere(cell)) {
      TakeTreasure(at.row, at.column);
      Play2D("found.wav");
    }
    Play2D("hunting.wav");
  } else if (TreasureThere(cell)) {
    TakeTreasure(at.row, at.column);
    Play2D("found.wav");
  }
}

}  // namespace

void RunHiddenKeySequences(GameApp& app) {
  if (Down(app, DIK_RSHIFT)) Advance(KeySequenceState[0], kFundsSequence, app.ReadTypedChar());
  if (KeySequenceState[0] == static_cast<std::int32_t>(sizeof kFundsSequence - 1)) {
    ColonyState.funds += 100000.0f;
    // Reset at once, because the test above runs in every update and would otherwise pay the funds
    // again each time.
    KeySequenceState[0] = KeySequenceState[1] = KeySequenceState[2] = 0;
  }
  if (Down(app, DIK_LSHIFT)) Advance(KeySequenceState[1], kWinSequence, app.ReadTypedChar());
  // Complete, it stays so until the current mission judges itself won and resets it.
  if (KeySequenceState[1] == static_cast<std::int32_t>(sizeof kWinSequence - 1) && CampaignMissions.HasCurrent())
    CampaignMissions.CheckObjectives();
  if (Down(app, DIK_RCONTROL) && Down(app, DIK_RMENU))
    Advance(KeySequenceState[2], kDisasterSequence, app.ReadTypedChar());
  if (KeySequenceState[2] == static_cast<std::int32_t>(sizeof kDisasterSequence - 1)) {
    KeySequenceState[0] = KeySequenceState[1] = KeySequenceState[2] = 0;
    ColonyState.funds = 0.0f;
    for (float& rating : ColonyState.baseStats) rating = -100.0f;
    char code[16];
    // Together the two loops launch 202 times: d0 to d49 twice each on the way up, then d50 down
    // to d0 twice each. The code d50 occurs in the second loop alone.
    for (int i = 0; i < kDisasterCodes; ++i) {
      std::snprintf(code, sizeof code, "d%d", i);
      LaunchDisasterGlobal(code);
      LaunchDisasterGlobal(code);
    }
    for (int i = kDisasterCodes; i >= 0; --i) {
      std::snprintf(code, sizeof code, "d%d", i);
      LaunchDisasterGlobal(code);
      LaunchDisasterGlobal(code);
    }
  }
}

void RunDebugKeys(GameApp& app) {
  if (!DebugMode) return;
  if (KeyActs(app, DIK_C, kDebugKeyMs)) MenuDragMode = 1 - MenuDragMode;
  if (KeyActs(app, DIK_X, kDebugKeyMs)) {
    LayoutEditMode = 1 - LayoutEditMode;
    // Saved on every switch, so on entering the layout mode as well as on leaving it.
    app.SaveMenus();
  }
}

void RunMapDebugKeys(GameApp& app, bool interfaceHasMouse) {
  if (!DebugMode) return;
  // The mission is tested before the key, so without one F1 is neither consumed nor timed.
  if (CampaignMissions.HasCurrent() && KeyActs(app, DIK_F1, kDebugKeyMs)) {
    char name[300];
    std::snprintf(name, sizeof name, "%s.msf", CampaignMissions.GetCurrentName());
    app.SaveGame(name, 1);
  }
  // No pick is made first, so Enter acts on the cell left by the last pick; the texture painting
  // below picks again.
  const CursorCellOnMap at = CursorCellNow();
  // The key is tested last, so that without a terrain tool or a map cell Enter remains for
  // RunWorldTools.
  if (TerrainTool() && at.onMap && KeyActs(app, DIK_RETURN, kDebugKeyMs)) BuryDebugTreasure(app, at.row, at.column);
  const std::int32_t treasures = Economy.treasureCount;
  if (TerrainTool() && KeyActs(app, DIK_SUBTRACT, kDebugKeyMs) && treasures > 0) {
    // Steps down with a wrap: with 3 treasure types the index goes 2, 1, 0 and back to 2. The
    // count above zero was tested first, otherwise the wrap would give -1.
    EditorTreasureType -= 1;
    if (EditorTreasureType < 0) EditorTreasureType = treasures - 1;
  }
  if (TerrainTool() && KeyActs(app, DIK_ADD, kDebugKeyMs) && treasures > 0)
    EditorTreasureType = (EditorTreasureType + 1) % treasures;
  if (KeyActs(app, DIK_1, kDebugKeyMs)) {
    DockEditSlot += 1;
    // The first empty slot ends the cycle, so with slots 0 to 2 filled the key goes 0, 1, 2, 0 and
    // does not look beyond a gap.
    if (DockEditSlot >= kDockSlots || DockedObjectSlots[DockEditSlot] == nullptr) DockEditSlot = 0;
  }
  struct DockKey {
    BYTE code;
    float dx, dy, dz;
    std::int32_t point;
  };
  // Six keys move point 0 and six move point 1, as a plus and a minus key for each of x, y and z.
  static constexpr DockKey kDockKeys[] = {
      {DIK_Q, kDockStep, 0, 0, 0},  {DIK_A, -kDockStep, 0, 0, 0}, {DIK_W, 0, kDockStep, 0, 0},
      {DIK_S, 0, -kDockStep, 0, 0}, {DIK_E, 0, 0, kDockStep, 0},  {DIK_D, 0, 0, -kDockStep, 0},
      {DIK_R, kDockStep, 0, 0, 1},  {DIK_F, -kDockStep, 0, 0, 1}, {DIK_T, 0, kDockStep, 0, 1},
      {DIK_G, 0, -kDockStep, 0, 1}, {DIK_Z, 0, 0, kDockStep, 1},  {DIK_H, 0, 0, -kDockStep, 1},
  };
  for (const DockKey& key : kDockKeys) {
    // The key is consumed before the slot is tested, so these letters are hidden from later
    // handlers even with no object to nudge. With the debug switch on, D therefore does not reach
    // the demolition tool in RunWorldTools.
    if (!KeyActs(app, key.code, kDockKeyMs)) continue;
    if (DockEditSlot >= 0 && DockEditSlot < kDockSlots && DockedObjectSlots[DockEditSlot] != nullptr)
      TerrainObjects.NudgeDockPoint(DockedObjectSlots[DockEditSlot], key.dx, key.dy, key.dz, key.point);
  }
  const std::int32_t lands = app.terrain.landTextureCount;
  if (KeyActs(app, DIK_F11, kDebugKeyMs) && lands > 0) {
    app.terrain.currentLandTexture -= 1;
    if (app.terrain.currentLandTexture < 0) app.terrain.currentLandTexture = lands - 1;
  }
  if (KeyActs(app, DIK_F12, kDebugKeyMs) && lands > 0)
    app.terrain.currentLandTexture = (app.terrain.currentLandTexture + 1) % lands;
  if (!interfaceHasMouse && TerrainTool()) {
    app.PickCellUnderCursor();
    const CursorCellOnMap cell = CursorCellNow();
    if (KeyActs(app, DIK_F2, kDebugKeyMs) && cell.onMap) app.PaintTerrainTexture(cell.row, cell.column);
    // Cycles through the modes 0 to 4; RaiseTerrain and LowerTerrain receive the current one.
    if (KeyActs(app, DIK_F8, kCornerKeyMs)) app.terrain.terrainCornerMode = (app.terrain.terrainCornerMode + 1) % 5;
  }
}

// Fits the selected connection type to the cells beside the cursor. It switches both ways between
// the straight piece and the crossing, so the choice follows the cursor from cell to cell. Other
// function codes are left as they are.
void ChooseConnectionPiece() {
  if (ToolMode != 1 || !ValidType(SelectedBuildingType)) return;
  const char* code = BuildingTypes[SelectedBuildingType]->functionCode;
  const bool straight = std::strcmp(code, "Connection_2") == 0;
  if (!straight && std::strcmp(code, "Connection_4") != 0) return;
  const CursorCellOnMap at = CursorCellNow();
  // A building of any type counts as a neighbour, not just a connection; a null cell counts as
  // empty.
  auto occupied = [](std::int32_t row, std::int32_t column) {
    const MapCell* cell = CellAt(row, column);
    return cell != nullptr && cell->typeIndex >= 0 ? 1 : 0;
  };
  // a counts the neighbours in the same row and b those in the same column, each from 0 to 2.
  const int a = occupied(at.row, at.column - 1) + occupied(at.row, at.column + 1);
  const int b = occupied(at.row - 1, at.column) + occupied(at.row + 1, at.column);
  if (straight) {
    if (a > 0) PlacementRotation = 1;
    if (b > 0) PlacementRotation = 0;
    // Neighbours on both axes turn the straight piece into a crossing. If the table has none, the
    // straight piece stays with rotation 0, because the test of b came last.
    if (a > 0 && b > 0) {
      const std::int32_t crossing = FirstTypeWithFunction("Connection_4");
      if (crossing >= 0) SelectedBuildingType = crossing;
    }
  } else if ((a > 0) != (b > 0)) {
    const std::int32_t piece = FirstTypeWithFunction("Connection_2");
    if (piece >= 0) SelectedBuildingType = piece;
    PlacementRotation = a > 0 ? 1 : 0;
  }
}

void RunWorldTools(GameApp& app, bool interfaceHasMouse) {
  // The menus' claim on the mouse holds for every tool: a click or a held button that the
  // interface took never acts on the cell under the cursor, which was not picked again.
  const bool click = app.leftClick != 0 && !interfaceHasMouse;
  const bool held = app.leftDown != 0 && !interfaceHasMouse;

  if (KeyActs(app, DIK_F5, kDebugKeyMs)) ToolMode = 2;
  if (KeyActs(app, DIK_F6, kDebugKeyMs)) ToolMode = -2;
  if (KeyActs(app, DIK_F7, kDebugKeyMs)) ToolMode = -3;
  // Runs after the mode keys, so F7 takes effect in the same update.
  if (ToolMode == -3) TreasureHunting(app, interfaceHasMouse);
  if (KeyActs(app, DIK_RETURN, kEnterKeyMs)) {
    if (ToolMode == 0) {
      const std::int32_t piece = FirstTypeWithFunction("Connection_2");
      if (piece >= 0) {
        SelectedBuildingType = piece;
        ToolMode = 1;
      }
    }
    if (ToolMode == 1) {
      // Reached in the same key press that picked up the tool above, so that press already turns
      // the piece, from 0 to 1 for example. ChooseConnectionPiece may set the rotation again
      // further down.
      PlacementRotation = (PlacementRotation + 1) % 4;
      Play2D("rotate.wav");
    }
  }
  if (KeyActs(app, DIK_D, kDebugKeyMs)) ToolMode = -1;

  if (TerrainTool() && !interfaceHasMouse) {
    app.PickCellUnderCursor();
    const CursorCellOnMap at = CursorCellNow();
    // A held button repeats the edit at this interval. Raising and lowering have separate times,
    // and the time is taken even when the cursor is off the map.
    if (held && ToolMode == 2 && std::fabs(GameClock - RaiseEditTime) > kTerrainEditIntervalMs) {
      RaiseEditTime = GameClock;
      if (at.onMap) app.RaiseTerrain(at.row, at.column, app.terrain.terrainCornerMode);
    }
    if (held && ToolMode == -2 && std::fabs(GameClock - LowerEditTime) > kTerrainEditIntervalMs) {
      LowerEditTime = GameClock;
      if (at.onMap) app.LowerTerrain(at.row, at.column, app.terrain.terrainCornerMode);
    }
  }
  if (ToolMode == -1 && !interfaceHasMouse) {
    app.PickCellUnderCursor();
    const CursorCellOnMap at = CursorCellNow();
    // Needs a click and not a held button, so dragging across the map does not demolish a row of
    // buildings.
    if (click && at.onMap) app.DemolishBuilding(at.row, at.column);
  }
  if (ToolMode == 1) {
    if (!interfaceHasMouse) app.PickCellUnderCursor();
    if (click && SelectedBuildingType >= 0 && ValidType(SelectedBuildingType)) {
      // Graphics are loaded at the first placement of a type, before PlaceBuilding is called with
      // it.
      if (!BuildingTypes[SelectedBuildingType]->graphicsLoaded) app.LoadBuildingTypeGraphics(SelectedBuildingType);
      const CursorCellOnMap at = CursorCellNow();
      if (at.onMap) app.PlaceBuilding(SelectedBuildingType, at.row, at.column, PlacementRotation);
    }
    // Comes after the placement, so a click places the piece as it was chosen in the previous
    // update, not one that changes under the click.
    ChooseConnectionPiece();
  }
}

void RunCameraKeys(GameApp& app) {
  CameraMotion& camera = app.camera;
  // The last factor is 1/60, so the result is 1 when 40 ms have passed since the previous update
  // and 0.5 after 20 ms.
  camera.cameraFrameFactor = std::fabs(GameClock - PreviousGameClock) * 1.5f * 0.016666668f;
  const float x = static_cast<float>(app.cursorX), y = static_cast<float>(app.cursorY);
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  // An edge of the screen scrolls; the outer tenth of the top and bottom edges scrolls
  // sideways too, and the outer tenth of the side edges forwards and back.
  const bool top = y <= 1.0f, bottom = y > h - 2.0f, left = x <= 1.0f, right = x > w - 2.0f;
  if (left || (x <= 0.1f * w && (top || bottom)) || Down(app, DIK_LEFT)) Ask(app, kSlotMoveLeft, 1.0f);
  if (right || (x >= 0.9f * w && (top || bottom)) || Down(app, DIK_RIGHT)) Ask(app, kSlotMoveRight, 1.0f);
  if (top || (y <= 0.1f * h && (left || right)) || Down(app, DIK_UP)) Ask(app, kSlotMoveForward, 1.0f);
  if (bottom || (y >= 0.9f * h && (left || right)) || Down(app, DIK_DOWN)) Ask(app, kSlotMoveBack, 1.0f);

  if (app.rightDown || InsideBuildingMode) {
    app.RotateCamera();
    // The movement is spent on the rotation; rightDown stays set, because RunInsideBuildingView
    // reads it later in the update.
    app.mouseDx = app.mouseDy = 0;
    app.mouseDirX = app.mouseDirY = 0;
  }
  if (Down(app, DIK_HOME) || GameCommand == Command::ZoomIn) {
    // Set before Ask, which runs the zoom at once. Clearing wheelDir afterwards stops a wheel turn
    // in the same update from zooming a second time.
    app.wheelAbs = static_cast<std::int32_t>(kZoomKeyAmount);
    Ask(app, kSlotZoomIn, 2.0f);
    app.wheelDir = 0;
  }
  if (Down(app, DIK_END) || GameCommand == Command::ZoomOut) {
    app.wheelAbs = static_cast<std::int32_t>(kZoomKeyAmount);
    Ask(app, kSlotZoomOut, 2.0f);
    app.wheelDir = 0;
  }
  if (app.wheelDir == 1) {
    app.wheelAbs *= 2;
    Ask(app, kSlotZoomIn, 4.0f);
    app.wheelDir = 0;
  } else if (app.wheelDir == -1) {
    app.wheelAbs *= 2;
    Ask(app, kSlotZoomOut, 4.0f);
    app.wheelDir = 0;
  }
  if (Down(app, DIK_INSERT) || GameCommand == Command::MoveUp) Ask(app, kSlotRaise, 1.0f);
  if (Down(app, DIK_DELETE) || GameCommand == Command::MoveDown) Ask(app, kSlotLower, 1.0f);
  if (Down(app, DIK_N) || GameCommand == Command::OrbitRight) Ask(app, kSlotOrbitRight, 1.0f);
  if (Down(app, DIK_M) || GameCommand == Command::OrbitLeft) Ask(app, kSlotOrbitLeft, 1.0f);
  // The caller has already chosen its branch, so the map click still runs in this update and the
  // top view starts in the next.
  if (GameCommand == Command::TopView) TopViewActive = 1;
}

void RunMapClick(GameApp& app, bool interfaceHasMouse) {
  // UpdateFrame restores leftClick after the menus, so interfaceHasMouse is what keeps a menu
  // click off the map. Inside a building the left button fires instead.
  if (!app.leftClick || interfaceHasMouse || InsideBuildingMode) return;
  app.PickCellUnderCursor();
  const CursorCellOnMap at = CursorCellNow();
  if (at.onMap) MapClick(at.row, at.column);
}

void RunTopView(GameApp& app) {
  const float n = static_cast<float>(MapSize);
  const float aspect = app.backBufferDesc.Height != 0 ? static_cast<float>(app.backBufferDesc.Width) /
                                                            static_cast<float>(app.backBufferDesc.Height)
                                                      : 4.0f / 3.0f;
  D3DXMatrixPerspectiveFovLH(&app.projectionMatrix, 0.75f, aspect, 10.0f, 10000.0f);
  app.device->SetTransform(D3DTS_PROJECTION, &app.projectionMatrix);
  ToolMode = 0;
  CameraHeading = 0.0f;
  // The map is taken as 3 * n units wide, so 1.5 * n is its middle. For n = 100 the eye is at
  // (150, 390, 149) over the target (150, 7, 150); the one unit in z keeps the view from being
  // exactly vertical.
  CameraTarget = D3DXVECTOR3(1.5f * n, 7.0f, 1.5f * n);
  CameraEye = D3DXVECTOR3(1.5f * n, 3.9f * n, 1.5f * n - 1.0f);
  app.camera.cameraDistance = 1.0f;
  if (!app.leftClick) return;

  // The click puts the camera over the point of the map it shows.
  app.ComputeProjection();
  app.device->SetTransform(D3DTS_PROJECTION, &app.projectionMatrix);
  TopViewActive = 0;
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  const float sx = w > 0.0f ? static_cast<float>(app.cursorX) / w : 0.5f;
  const float sy = h > 0.0f ? static_cast<float>(app.cursorY) / h : 0.5f;
  // Screen y grows downwards while map z grows upwards in this view, hence 1 - sy. With n = 100, a
  // click a quarter from the left and a quarter from the top gives x = 75 and z = 225.
  CameraTarget = D3DXVECTOR3(sx * 3.0f * n, 8.0f, (1.0f - sy) * 3.0f * n);
  // The eye is 0.5 above and 0.866 behind the target, one unit away and looking 30 degrees down.
  CameraEye = D3DXVECTOR3(CameraTarget.x, 8.5f, CameraTarget.z - 0.866f);
  const int row = static_cast<int>(CameraEye.z / kCellSize), column = static_cast<int>(CameraTarget.x / kCellSize);
  // The bounds and MapExists are tested before MapCells is indexed; where they fail, the low
  // heights set above remain.
  if (row >= 1 && row <= MapSize - 1 && column >= 1 && column <= MapSize - 1 && MapExists()) {
    const MapCell& cell = MapCells[row][column];
    CameraEye.y = static_cast<float>(cell.MAP_TIP_POLJA) * kLevelHeight + 10.0f;
    if (ValidType(cell.typeIndex)) CameraEye.y += BuildingTypes[cell.typeIndex]->height;
    // Keeps the target 0.5 below the raised eye, so the tilt stays at 30 degrees.
    CameraTarget.y = CameraEye.y - 0.5f;
  }
  app.camera.cameraDistance = std::fabs(CameraEye.z - CameraTarget.z);
}

void RunCoasting(GameApp& app) {
  CameraMotion& camera = app.camera;
  for (int slot = 0; slot < kCameraAxisCount; ++slot) {
    // Takes the slots whose hold is running out. With a speedStep of 0.1, a slot asked for once
    // coasts for about nine updates.
    if (!(camera.cameraHold[slot] > 0.0f && camera.cameraHold[slot] < 1.0f)) continue;
    if (camera.cameraSpeed[slot] > 0.0f) camera.cameraSpeed[slot] -= camera.speedStep;
    // UpdateFrame zeroes wheelAbs at the end of an update, so a coasting zoom has to be given an
    // amount again.
    if (slot == kSlotZoomIn || slot == kSlotZoomOut) app.wheelAbs = kCoastingZoomAmount;
    RunMotion(app, slot);
  }
}

bool FirePlayerWeapon(GameApp& app, bool interfaceHasMouse, const PlayerShotSpawner& spawn) {
  const CursorCellOnMap at = CursorCellNow();
  if (!at.onMap || !app.leftDown || interfaceHasMouse) return false;
  const MapCell& cell = MapCells[at.row][at.column];
  if (!cell.MAP_WORKING || !ValidType(cell.typeIndex)) return false;
  // The cell under the pinned cursor may be another building than the one entered: only
  // a weapon the table holds fires.
  const std::int32_t weaponIndex = BuildingTypes[cell.typeIndex]->weapon;
  if (weaponIndex <= 0 || weaponIndex >= WeaponTypeCount || WeaponTypes == nullptr) return false;
  const WeaponType& weapon = WeaponTypes[weaponIndex];
  if (!(weapon.fireRate > 0.0f)) return false;
  // fireRate counts shots per second: a rate of 4 requires more than 250 ms between shots. Its
  // test above keeps the division away from zero.
  if (!(std::fabs(GameClock - PlayerShotTime) > 1000.0f / weapon.fireRate)) return false;
  if (weapon.shotCost > ColonyState.funds) return false;
  PlayerShotTime = GameClock;

  D3DXVECTOR3 d = CameraTarget - CameraEye;
  D3DXVec3Normalize(&d, &d);
  const D3DXVECTOR3 level(d.x, 0.0f, d.z);
  float tilt = AngleBetweenVectors(level, d);
  // The sign gives the direction: positive looks down, as a positive turn about x moves +z towards
  // -y, and negative looks up.
  if (!(CameraEye.y > CameraTarget.y)) tilt = -tilt;
  D3DXMATRIX pitch, turn, both;
  D3DXMatrixRotationX(&pitch, tilt);
  D3DXMatrixRotationY(&turn, -CameraHeading);
  // D3DX applies the left matrix first, so the shot is tilted and then turned to the heading. The
  // other order would tilt it about the world's x axis.
  D3DXMatrixMultiply(&both, &pitch, &turn);
  const D3DXVECTOR3 ahead(0.0f, 0.0f, 0.02f);
  D3DXVECTOR3 move;
  TransformPointSilent(&move, &ahead, &both);
  const ProjectileLaunch launch{-2, D3DXVECTOR3(CameraEye.x, CameraEye.y - 0.7f, CameraEye.z), move, tilt,
                                cell.MAP_ID_POSTAVLJENIH};
  // A failed spawn costs nothing, but the time was already taken, so the next attempt waits the
  // full interval.
  if (!spawn(weapon.name, at.row, at.column, launch, -CameraHeading)) return false;
  ColonyState.funds -= weapon.shotCost;
  return true;
}

void RunInsideBuildingView(GameApp& app, bool interfaceHasMouse) {
  if (!InsideBuildingMode) return;
  // Comes before the right button is looked at, so a shot can still be fired in the update that
  // leaves the building.
  FirePlayerWeapon(app, interfaceHasMouse, SpawnPlayerShot);
  if (!app.rightDown) return;
  // Cleared before the map test, so the right button leaves the view even if the camera cannot be
  // placed by a cell.
  InsideBuildingMode = 0;
  const CursorCellOnMap at = CursorCellNow();
  if (!at.onMap) return;
  const MapCell& cell = MapCells[at.row][at.column];
  if (ValidType(cell.typeIndex)) {
    CameraEye.y = static_cast<float>(cell.MAP_TIP_POLJA) * kLevelHeight + BuildingTypes[cell.typeIndex]->height + 6.0f;
    CameraTarget.y = CameraEye.y - 1.0f;
  } else {
    CameraEye.y += 10.0f;
  }
}
