/*
 * Puts buildings on the map grid and takes them off, keeping the footprint cells, each type's
 * placement records and the colony's figures in step. Placing runs the test, charges the cost,
 * removes what is built over, fills the cells, appends the record and only then joins a network.
 * Demolition, destruction, building over and terrain edits meet in one removal, which switches
 * buildings off while the cells still hold their network id and anchor, then drops the record and
 * resets the cells. Both paths recount the requirements and re-choose the connection pieces once
 * the grid has settled.
 */
#include "colony/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "colony/colony_state.h"
#include "colony/event_queue.h"
#include "colony/networks.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"
#include "gamedata/terrain_editing.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

// Borrowed, not owned: nothing here frees it. It is null until SetColonyTerrain is called, so each
// use tests it first.
TerrainMesh* Terrain = nullptr;

constexpr float kFlatGround = 0.2f;     // the largest corner gap a building stands on
constexpr float kViewMargin = 6.0f;     // placement stays this far inside the view distance
constexpr DWORD k3DSound = 0x10;        // the creation flag of positional sounds
constexpr int kDebrisPercent = 40;      // chance of each sprite of a tall building's debris column
constexpr int kMaxDebrisPerCell = 100;  // a column of debris sprites ends here however tall
// Height between one debris sprite of a column and the next.
constexpr float kDebrisStep = 4.2f;
// A terrain edit takes down a neighbour whose gap to the edited level grows by this much.
constexpr float kLevelGapWidens = 0.2f;

// Guards every index into BuildingTypes that comes from a cell or a caller; a negative index, as
// on a cell without a building, fails it.
bool ValidType(std::int32_t type) { return type >= 0 && type < BuildingTypeCount; }

bool IsCode(const BuildingType& type, const char* code) { return std::strcmp(type.functionCode, code) == 0; }

// The lowest table index wins when several types share a code. The -1 for no match flows into
// UpdateConnectionPieces, which then leaves the piece as it is.
std::int32_t FirstTypeWithCode(const char* code) {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    if (IsCode(*BuildingTypes[i], code)) return i;
  return -1;
}

float CornerGap(std::int32_t row, std::int32_t column) {
  if (Terrain == nullptr) return 0.0f;
  return GetMaxCornerHeight(*Terrain, row, column) - GetMinCornerHeight(*Terrain, row, column);
}

float Ground(const MapCell& cell) { return static_cast<float>(cell.MAP_TIP_POLJA) * kLevelHeight; }

void Play2D(const char* name) {
  if (GameSoundManager != nullptr) GameSoundManager->Play2D(name, 0, -1, 0, GUID_NULL, 1);
}

void Play3D(const char* name, float x, float y, float z) {
  if (GameSoundManager != nullptr) GameSoundManager->Play3D(name, x, y, z, kDistanceNear, -1, 0, k3DSound);
}

// An event whose first text is a number ("%ld" as the type ids are written, which for a
// column prints as "%d" does).
void PostNumbers(std::int32_t event, long a, const char* b) {
  // 32 characters are enough for the longest 64-bit number, 19 digits with a sign and the
  // terminator.
  char first[32];
  std::snprintf(first, sizeof first, "%ld", a);
  GameEvents.Post(event, first, b, "", 0);
}

// The effects and ruins a removed building leaves: sparks at its centre, smoke on its
// ground, an explosion sprite over every footprint cell (with a column of them over a
// tall building) and a ruin on every cell.
void SpawnRemovalEffects(const BuildingType& type, const MapCell& anchor, std::int32_t row, std::int32_t column) {
  const FootprintExtents extents = BuildingExtents(type, anchor.MAP_ROTIRAN);
  const float ground = Ground(anchor);
  const D3DXVECTOR3 centre = BuildingCentre(type, anchor, row, column);
  // The number of particles grows with the volume of the building's box, width times depth times
  // height.
  const std::int32_t amount = TruncateToRange<std::int32_t>(extents.x * extents.z * type.height);
  SpawnEffect(2, amount, -1, centre.x, centre.y, centre.z, 1.0f);
  SpawnEffect(9, amount, -1, centre.x, ground, centre.z, 1.0f);
  const float lift = type.height * 0.03f;
  // A column needs top above 6, so a height above 11.25. At height 20, top is 13 and sprites are
  // tried at 6 and 10.2; the next step, 14.4, is past the top.
  const float top = type.height * 0.8f - 3.0f;
  ForEachFootprintCell(BuildingFootprint(type, anchor.MAP_ROTIRAN), row, column,
                       [&](MapCell&, std::int32_t r, std::int32_t c) {
                         const float cx = static_cast<float>(c) * kCellSize, cz = static_cast<float>(r) * kCellSize;
                         SpawnEffect(7, 0, -1, cx + 1.5f, ground + lift + 1.5f, cz + 1.5f, 1.0f);
                         if (top > 6.0f) {
                           float y = 6.0f;
                           for (int n = 0; y < top && n < kMaxDebrisPerCell; ++n, y += kDebrisStep) {
                             // Each step draws its own random number, so a column has gaps and two
                             // equal buildings leave different debris.
                             if (platform::rand() % 100 < kDebrisPercent)
                               SpawnEffect(7, 0, -1, cx + 3.0f, ground + lift + y, cz + 3.0f, 1.0f);
                           }
                         }
                         TerrainObjects.SpawnRuin(cx, ground, cz);
                       });
}

// Demolition (`demolish`) and destruction: the same but for the visibility condition,
// the money and the ratings.
void TakeDownBuilding(std::int32_t row, std::int32_t column, bool demolish) {
  // Any cell of the building will do: the anchor is looked up from it, and all later steps work on
  // the anchor.
  MapCell* cell = CellAt(row, column);
  if (cell == nullptr || !ValidType(cell->typeIndex)) return;
  if (InsideBuildingMode) {
    const MapCell* cursor =
        CellAt(TruncateToRange<std::int32_t>(CursorCell.row), TruncateToRange<std::int32_t>(CursorCell.column));
    // Compared by placed id, which all cells of one building share, so the view inside ends
    // whichever of its cells the cursor is on. Another building of the same type does not match.
    if (cursor != nullptr && cursor->MAP_ID_POSTAVLJENIH == cell->MAP_ID_POSTAVLJENIH) InsideBuildingMode = 0;
  }
  CoveringBuilding building;
  if (!FindCoveringBuilding(row, column, building)) {
    // A cell that names a type no record covers belongs to no building: it is cleared.
    RemoveBuildingFromMap(row, column);
    return;
  }
  MapCell& anchor = *CellAt(building.anchorRow, building.anchorColumn);
  if (demolish && anchor.MAP_VIDLJIV == 0) return;
  const BuildingType& type = *BuildingTypes[building.type];

  // The event, effects and sound come before the removal because they use the anchor's rotation
  // and position, and the removal resets that cell.
  PostNumbers(kTriggerBuildingDemolished, type.id, demolish ? "1" : "0");
  SpawnRemovalEffects(type, anchor, building.anchorRow, building.anchorColumn);
  char sound[32];
  std::snprintf(sound, sizeof sound, "destroy_%d.wav", platform::rand() % 5);
  const D3DXVECTOR3 centre = BuildingCentre(type, anchor, building.anchorRow, building.anchorColumn);
  Play3D(sound, centre.x, centre.y, centre.z);

  if (demolish) {
    ColonyFiguresState& s = ColonyState;
    s.funds -= type.demolishCosts.penalty;
    // The age in days picks the refund. With a build time of 3, a building placed on day 10 and
    // demolished on day 12 has age 2 and earns beforeCompletion; on day 14 the age is 4 and it
    // earns afterCompletion. An age equal to the build time still counts as before. The penalty
    // above is taken in either case.
    const float age = std::fabs(anchor.MAP_VRIJEME_POSTAVLJANJA - s.day);
    s.funds += age <= static_cast<float>(type.costTimeLife.buildTime.current) ? type.demolishCosts.beforeCompletion
                                                                              : type.demolishCosts.afterCompletion;
    s.baseStats[kMorale] -= static_cast<float>(type.demolishPenalties.morale);
    s.baseStats[kAttraction] -= static_cast<float>(type.demolishPenalties.attraction);
    s.baseStats[kEnvironment] -= static_cast<float>(type.demolishPenalties.environment);
  }

  RemoveBuildingWithNetwork(building.anchorRow, building.anchorColumn);
  ClearDockedObjectSlots();
}

// One connection piece replaced by another type or rotation.
void ReplaceConnectionPiece(MapCell& cell, std::int32_t row, std::int32_t column, std::int32_t type,
                            std::int32_t rotation) {
  const std::int32_t oldType = cell.typeIndex;
  // Only a change of type moves figures; a piece that merely turns keeps its share. Both values
  // are read now because the steps below overwrite the cell's type.
  const bool moves = cell.MAP_WORKING != 0 && oldType != type;
  TerrainObjects.RemoveDockedObjectsAt(row, column);
  // A working piece's share of the colony goes with it from the old type to the new.
  if (moves) DeactivateBuilding(oldType, row, column);
  // Must run before the new piece is put down: it searches the records of the type the cell names
  // at that moment, and PlaceConnectionPiece changes that type.
  RemovePlacementRecord(row, column);
  PlaceConnectionPiece(type, row, column, rotation);
  if (moves) ActivateBuilding(type, row, column);
  TerrainObjects.SpawnDockedObjects(row, column, BuildingTypes[type]->id);
}

// Whether a cell of the map (which exists) holds a building; cells off the map hold none.
bool HoldsBuilding(std::int32_t row, std::int32_t column) {
  const MapCell* cell = CellOfExistingMap(row, column);
  return cell != nullptr && cell->typeIndex >= 0;
}

}  // namespace

void SetColonyTerrain(TerrainMesh* terrain) { Terrain = terrain; }
TerrainMesh* ColonyTerrain() { return Terrain; }

std::int32_t CanPlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation) {
  if (!ValidType(type)) return kPlacementInvalid;
  const BuildingType& t = *BuildingTypes[type];
  // The "b0" model may stand only once, so one placed building of it refuses every further one.
  if (std::strcmp(t.modelStem, "b0") == 0 && t.placedCount >= 1) return kPlacementInvalid;
  const Footprint footprint = BuildingFootprint(t, rotation);
  // The first failing cell settles the result, and within a cell the order is off the map,
  // occupied, uneven. A slope under an occupied cell is therefore reported as occupied.
  for (std::int32_t i = row; i < row + footprint.rows; ++i) {
    for (std::int32_t k = column; k < column + footprint.columns; ++k) {
      const MapCell* cell = CellAt(i, k);
      if (cell == nullptr) return kPlacementOffMap;
      if (cell->typeIndex >= 0) {
        const bool overable = ValidType(cell->typeIndex) && BuildingTypes[cell->typeIndex]->flags.buildOver != 0;
        // A type never goes over itself, even when its buildOver flag is set. An index outside the
        // table also counts as occupied.
        if (cell->typeIndex == type || !overable) return kPlacementOccupied;
      }
      if (CornerGap(i, k) > kFlatGround) return kPlacementInvalid;
    }
  }
  // Funds equal to the cost are enough.
  if (ColonyState.funds < t.costTimeLife.cost.current) return kPlacementNoFunds;
  const FootprintExtents extents = BuildingExtents(t, rotation);
  const float x = static_cast<float>(column) * kCellSize + extents.x / 2.0f;
  const float z = static_cast<float>(row) * kCellSize + extents.z / 2.0f;
  // The loop has already returned for any footprint cell off the map, so the anchor cell exists
  // here.
  const float y = Ground(*CellAt(row, column));
  const float dx = CameraEye.x - x, dy = CameraEye.y - y, dz = CameraEye.z - z;
  const float distance = std::sqrt(dz * dz + dx * dx + dy * dy);
  // With a view distance of 100, a centre 94 away is still allowed and one 95 away is out of view.
  return distance <= EffectsViewDistance - kViewMargin ? kPlacementAllowed : kPlacementOutOfView;
}

std::int32_t PlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation) {
  if (!ValidType(type)) return kPlacementInvalid;
  const std::int32_t result = CanPlaceBuilding(type, row, column, rotation);
  // Refusals are all negative and nothing has been changed yet, so the code goes back to the
  // caller as it is.
  if (result < 0) return result;
  BuildingType& t = *BuildingTypes[type];
  ColonyFiguresState& s = ColonyState;
  MapCell& anchor = *CellAt(row, column);
  if (anchor.typeIndex >= 0) TerrainObjects.RemoveDockedObjectsAt(row, column);

  // Ids run from 1 upwards. A counter at INT32_MAX or below 0 restarts at 1 instead of
  // overflowing.
  s.placedIds = s.placedIds >= 0 && s.placedIds < INT32_MAX ? s.placedIds + 1 : 1;
  const std::int32_t id = s.placedIds;
  // Kept in a local so that the failure path gives back exactly the sum that was taken.
  const float cost = t.costTimeLife.cost.current;
  s.funds -= cost;

  const Footprint footprint = BuildingFootprint(t, rotation);
  // Everything built over goes before any cell is filled. A removal resets the whole old
  // footprint, which may reach past this cell, so mixing the two passes could wipe cells already
  // given to the new building. When two new cells lie on one old 2 x 2 building, the first removal
  // clears all four and the second cell finds nothing left to remove.
  ForEachFootprintCell(footprint, row, column, [&](MapCell& cell, std::int32_t i, std::int32_t k) {
    if (cell.typeIndex >= 0 && cell.MAP_ID_POSTAVLJENIH != id && ValidType(cell.typeIndex) &&
        BuildingTypes[cell.typeIndex]->flags.buildOver != 0) {
      RemoveBuildingWithNetwork(i, k);
    }
  });

  // Every footprint cell carries the type, the shared placed id, the day and the rotation. The
  // group stays -1, no network, until JoinNetwork below.
  ForEachFootprintCell(footprint, row, column, [&](MapCell& cell, std::int32_t, std::int32_t) {
    cell.typeIndex = type;
    cell.MAP_ID = t.id;
    cell.MAP_ID_POSTAVLJENIH = id;
    cell.MAP_ID_GRUPE = -1;
    cell.MAP_VRIJEME_POSTAVLJANJA = s.day;
    cell.MAP_ROTIRAN = rotation;
  });
  // These fields are set on the anchor alone; MAP_OBJEKT of 1 is how UpdateConnectionPieces
  // recognises it. The building starts switched off, so it adds nothing to the colony's production
  // yet.
  anchor.MAP_OBJEKT = 1;
  anchor.MAP_FAZA_IZGRADNJE = 0;
  anchor.MAP_WORKING = 0;
  anchor.MAP_WORKING_ENABLED = 1;

  // The record has to exist before the later steps, since FindCoveringBuilding finds a building
  // only through its type's records.
  if (!AppendPlacementRecord(t, PlacementRecord{column, row})) {
    // Without memory for its record the building cannot stand: its cells are cleared and
    // its cost given back.
    ForEachFootprintCell(footprint, row, column, [](MapCell&, std::int32_t i, std::int32_t k) { ResetMapCell(i, k); });
    if (Terrain != nullptr) UpdateCellLevels(*Terrain);
    s.funds += cost;
    return kPlacementInvalid;
  }
  char rowText[16];
  std::snprintf(rowText, sizeof rowText, "%d", static_cast<int>(row));
  PostNumbers(kTriggerBuildAtLocation, column, rowText);

  // Built from the anchor, so it waits until the cell holds its new rotation.
  anchor.worldMatrix = PlacedBuildingMatrix(t, anchor, row, column);
  TerrainObjects.ClearSceneryNear(row, column, footprint.rows, footprint.columns, 0);

  RecomputeRequirements();
  JoinNetwork(type, row, column);
  // Runs after the cells are filled so that neighbouring pieces count the new building and turn or
  // cross towards it.
  UpdateConnectionPieces();
  UnlockResearch();
  Play2D("build.wav");
  return 1;
}

void DemolishBuilding(std::int32_t row, std::int32_t column) { TakeDownBuilding(row, column, true); }

void DestroyBuilding(std::int32_t row, std::int32_t column) { TakeDownBuilding(row, column, false); }

void DestroyRandomBuildingOfType(std::int32_t typeId) {
  const std::int32_t type = FindBuildingTypeById(typeId);
  // A count of 0 would also make the modulo below divide by zero.
  if (!ValidType(type) || BuildingTypes[type]->placedCount <= 0) return;
  const BuildingType& placed = *BuildingTypes[type];
  // A random 7 with 3 buildings placed picks record 1. The reference points into the list that the
  // removal edits, but row and column are passed on by value.
  const PlacementRecord& place = placed.placedPositions[platform::rand() % placed.placedCount];
  DestroyBuilding(place.row, place.column);
}

void RemoveBuildingWithNetwork(std::int32_t row, std::int32_t column) {
  MapCell* cell = CellAt(row, column);
  if (cell == nullptr) return;
  // Comes first, while the cell still holds its network id. It switches off the other buildings of
  // that network too, and they return only in later life-cycle steps. With an id of -1 it does
  // nothing, which leaves the case handled below.
  DisconnectNetwork(cell->MAP_ID_GRUPE);
  CoveringBuilding building;
  if (FindCoveringBuilding(row, column, building)) {
    MapCell& anchor = *CellAt(building.anchorRow, building.anchorColumn);
    // A building that works outside any network is switched off by itself.
    if (anchor.MAP_WORKING != 0) {
      DeactivateBuilding(building.type, building.anchorRow, building.anchorColumn);
      anchor.MAP_WORKING = 0;
    }
  }
  RemoveBuildingFromMap(row, column);
  // Counted again only after the record is gone, or the removed building would still be included.
  RecomputeRequirements();
  UpdateConnectionPieces();
}

void DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction) {
  if (Terrain == nullptr || CellAt(row, column) == nullptr) return;
  const EditLevels edit = EditedLevels(*Terrain, row, column, direction);
  // Measures growth of the gap, not its size: a building already far from the cell's level stays
  // unless the edit takes it 0.2 or more further away.
  auto widens = [&](const MapCell& cell) { return LevelGapGrowth(edit, cell.MAP_TIP_POLJA) >= kLevelGapWidens; };
  for (std::int32_t i = row - 1; i <= row + 1; ++i) {
    for (std::int32_t j = column - 1; j <= column + 1; ++j) {
      // Read afresh on each pass, because removing a larger building also resets its other cells
      // in this block; those then fail the type test and are skipped.
      const MapCell* cell = CellAt(i, j);
      if (cell == nullptr || !ValidType(cell->typeIndex) || BuildingTypes[cell->typeIndex]->flags.terraform == 0)
        continue;
      if (!widens(*cell)) continue;
      TerrainObjects.ClearSceneryNear(i, j, 1, 1, 0);
      RemoveBuildingWithNetwork(i, j);
    }
  }
  if (widens(*CellAt(row, column))) TerrainObjects.ClearSceneryNear(row, column, 1, 1, 0);
}

// Footprint cells do not store their anchor, so the records of the cell's type are searched for
// one whose footprint covers it. `found` is written only on success, and its record index holds
// only until that type's records change.
bool FindCoveringBuilding(std::int32_t row, std::int32_t column, CoveringBuilding& found) {
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr || !ValidType(cell->typeIndex)) return false;
  const BuildingType& type = *BuildingTypes[cell->typeIndex];
  for (std::int32_t n = 0; n < type.placedCount; ++n) {
    const PlacementRecord& place = type.placedPositions[n];
    const MapCell* anchor = CellOfExistingMap(place.row, place.column);
    if (anchor == nullptr) continue;
    // The rotation comes from the anchor, since it decides the footprint's shape. A footprint of 2
    // rows by 3 columns anchored at (4, 7) covers rows 4 to 5 and columns 7 to 9, so cell (5, 9)
    // belongs to it.
    if (FootprintCovers(place.row, place.column, BuildingFootprint(type, anchor->MAP_ROTIRAN), row, column)) {
      found = CoveringBuilding{cell->typeIndex, n, place.row, place.column};
      return true;
    }
  }
  return false;
}

// Touches only the grid, the records and the terrain, not the colony's figures or network totals.
// A working building must be switched off first, as RemoveBuildingWithNetwork does, or its share
// would remain in them.
void RemoveBuildingFromMap(std::int32_t row, std::int32_t column) {
  MapCell* cell = CellAt(row, column);
  if (cell == nullptr) return;
  if (cell->typeIndex >= 0) {
    CoveringBuilding building;
    if (FindCoveringBuilding(row, column, building)) {
      BuildingType& type = *BuildingTypes[building.type];
      // Taken before the reset below, which would lose the anchor's rotation and with it the
      // footprint's shape.
      const Footprint footprint =
          BuildingFootprint(type, CellAt(building.anchorRow, building.anchorColumn)->MAP_ROTIRAN);
      ErasePlacementRecord(type, building.record);
      ForEachFootprintCell(footprint, building.anchorRow, building.anchorColumn,
                           [](MapCell&, std::int32_t i, std::int32_t k) { ResetMapCell(i, k); });
    } else {
      ResetMapCell(row, column);
    }
  }
  if (Terrain != nullptr) {
    ComputeTerrainNormals(*Terrain);
    FillTerrainVertexBuffers(*Terrain);
  }
}

void RemovePlacementRecord(std::int32_t row, std::int32_t column) {
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr || !ValidType(cell->typeIndex)) return;
  BuildingType& type = *BuildingTypes[cell->typeIndex];
  for (std::int32_t n = 0; n < type.placedCount; ++n) {
    // Matches the anchor exactly, unlike FindCoveringBuilding, which is enough for pieces of one
    // cell.
    if (type.placedPositions[n].row == row && type.placedPositions[n].column == column) {
      ErasePlacementRecord(type, n);
      return;
    }
  }
}

std::int32_t PlaceConnectionPiece(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation) {
  MapCell* cell = CellAt(row, column);
  if (!ValidType(type) || cell == nullptr) return -1;
  BuildingType& t = *BuildingTypes[type];
  // Appended before any field is written, so a failure leaves the cell as it was.
  if (!AppendPlacementRecord(t, PlacementRecord{column, row})) return -1;
  cell->typeIndex = type;
  cell->MAP_ID = t.id;
  cell->MAP_ROTIRAN = rotation;
  cell->worldMatrix = PlacedWorldMatrix(rotation, static_cast<float>(column) * kCellSize + 1.5f,
                                        Ground(*cell) + kPlacedMatrixLift, static_cast<float>(row) * kCellSize + 1.5f);
  return 1;
}

void UpdateConnectionPieces() {
  if (!MapExists()) return;
  const std::int32_t crossing = FirstTypeWithCode("Connection_4");
  const std::int32_t straight = FirstTypeWithCode("Connection_2");
  bool changed = false;
  for (std::int32_t row = 0; row < MapSize; ++row) {
    for (std::int32_t column = 0; column < MapSize; ++column) {
      MapCell& cell = MapCells[row][column];
      // Only anchors are looked at, so each piece is judged once.
      if (cell.MAP_OBJEKT != 1 || !ValidType(cell.typeIndex)) continue;
      const BuildingType& type = *BuildingTypes[cell.typeIndex];
      const bool isStraight = IsCode(type, "Connection_2");
      if (!isStraight && !IsCode(type, "Connection_4")) continue;
      // Counts of 0 to 2 neighbours beside and above or below the piece. Replacing a piece leaves
      // its cell occupied, so changes made earlier in the scan do not alter these counts for later
      // cells.
      const int h = HoldsBuilding(row, column - 1) + HoldsBuilding(row, column + 1);
      const int v = HoldsBuilding(row - 1, column) + HoldsBuilding(row + 1, column);
      const bool alongRows = cell.MAP_ROTIRAN == 0 || cell.MAP_ROTIRAN == 2;
      const bool alongColumns = cell.MAP_ROTIRAN == 1 || cell.MAP_ROTIRAN == 3;
      std::int32_t newType = -1, newRotation = 0;
      if (isStraight) {
        // A piece at rotation 0 with a building only to its left has h 1 and v 0 and turns to
        // rotation 1. On the next scan alongRows is false, so it stays put and the choice settles.
        // A piece with no neighbours is left alone.
        if (h > 0 && v == 0 && alongRows) {
          newType = cell.typeIndex, newRotation = 1;
        } else if (v > 0 && h == 0 && alongColumns) {
          newType = cell.typeIndex, newRotation = 0;
        } else if (h > 0 && v > 0) {
          newType = crossing, newRotation = 0;
        }
      } else if ((h > 0) != (v > 0)) {
        newType = straight, newRotation = h > 0 ? 1 : 0;
      }
      // Covers both a piece that already fits and a wanted type missing from the table.
      if (newType < 0) continue;
      changed |= newType != cell.typeIndex;
      ReplaceConnectionPiece(cell, row, column, newType, newRotation);
    }
  }
  // A turn alone leaves the requirements as they were, so only a change of type calls for the
  // recount.
  if (changed) RecomputeRequirements();
}
