/*
 * Turns a building type's sizes, rotation and anchor cell into the cells it covers and its place
 * in the world, and edits the type's list of placement records. Cell counts are rounded while the
 * centre and the matrix use the unrounded extents, so the two match only as far as the sizes fit
 * whole cells. A list change normally fills a new array before the old one is freed, so a failed
 * allocation loses no other record.
 */
#include "gamedata/placed_buildings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"

namespace {

// The 0.1 lets a size just short of whole cells count in full: 8.8 gives 2.93 + 0.1 and so 3
// cells, while 8.6 gives 2.97 and stays at 2.
std::int32_t CellsAlong(float size) {
  const std::int32_t cells = TruncateToRange<std::int32_t>(size / kCellSize + 0.1f);
  return std::clamp(cells, std::int32_t{1}, kMaxMapSize);
}

}  // namespace

Footprint BuildingFootprint(const BuildingType& type, std::int32_t rotation) {
  // Footprint takes rows first: unturned sizes of 6 by 3 (x by z) give 1 row and 2 columns, turned
  // ones 2 rows and 1 column.
  if (QuarterTurned(rotation)) return Footprint{CellsAlong(type.sizeX), CellsAlong(type.sizeZ)};
  return Footprint{CellsAlong(type.sizeZ), CellsAlong(type.sizeX)};
}

FootprintExtents BuildingExtents(const BuildingType& type, std::int32_t rotation) {
  if (QuarterTurned(rotation)) return FootprintExtents{type.sizeZ, type.sizeX};
  return FootprintExtents{type.sizeX, type.sizeZ};
}

D3DXVECTOR3 BuildingCentre(const BuildingType& type, const MapCell& anchor, std::int32_t row, std::int32_t column) {
  const FootprintExtents extents = BuildingExtents(type, anchor.MAP_ROTIRAN);
  return D3DXVECTOR3(static_cast<float>(column) * kCellSize + extents.x / 2.0f,
                     static_cast<float>(anchor.MAP_TIP_POLJA) * kLevelHeight + type.height / 2.0f,
                     static_cast<float>(row) * kCellSize + extents.z / 2.0f);
}

D3DXMATRIX PlacedWorldMatrix(std::int32_t rotation, float x, float y, float z) {
  D3DXMATRIX turn, move, world;
  // Turned about the origin first and moved after; the other order would swing the building's
  // position around the origin.
  D3DXMatrixRotationY(&turn, static_cast<float>(rotation) * D3DX_PI / 2.0f);
  D3DXMatrixTranslation(&move, x, y, z);
  D3DXMatrixMultiply(&world, &turn, &move);
  return world;
}

D3DXMATRIX PlacedBuildingMatrix(const BuildingType& type, const MapCell& anchor, std::int32_t row,
                                std::int32_t column) {
  const FootprintExtents extents = BuildingExtents(type, anchor.MAP_ROTIRAN);
  return PlacedWorldMatrix(anchor.MAP_ROTIRAN, static_cast<float>(column) * kCellSize + extents.x / 2.0f,
                           static_cast<float>(anchor.MAP_TIP_POLJA) * kLevelHeight + kPlacedMatrixLift,
                           static_cast<float>(row) * kCellSize + extents.z / 2.0f);
}

bool AppendPlacementRecord(BuildingType& type, PlacementRecord record) {
  const std::int32_t count = std::max(type.placedCount, std::int32_t{0});
  auto* records = static_cast<PlacementRecord*>(AllocateTableMemory(sizeof(PlacementRecord) * (size_t(count) + 1)));
  if (records == nullptr) return false;
  if (count > 0 && type.placedPositions != nullptr) {
    std::memcpy(records, type.placedPositions, sizeof(PlacementRecord) * size_t(count));
  }
  records[count] = record;
  std::free(type.placedPositions);
  type.placedPositions = records;
  type.placedCount = count + 1;
  return true;
}

void ErasePlacementRecord(BuildingType& type, std::int32_t index) {
  if (type.placedPositions == nullptr || index < 0 || index >= type.placedCount) return;
  const std::int32_t count = type.placedCount - 1;
  if (count == 0) {
    std::free(type.placedPositions);
    type.placedPositions = nullptr;
    type.placedCount = 0;
    return;
  }
  auto* records = static_cast<PlacementRecord*>(AllocateTableMemory(sizeof(PlacementRecord) * size_t(count)));
  if (records == nullptr) {
    // Source and target overlap, hence memmove. Removing index 1 of 4 moves the last 2 records
    // down, and the array keeps one spare place.
    std::memmove(type.placedPositions + index, type.placedPositions + index + 1,
                 sizeof(PlacementRecord) * size_t(count - index));
    type.placedCount = count;
    return;
  }
  std::memcpy(records, type.placedPositions, sizeof(PlacementRecord) * size_t(index));
  std::memcpy(records + index, type.placedPositions + index + 1, sizeof(PlacementRecord) * size_t(count - index));
  std::free(type.placedPositions);
  type.placedPositions = records;
  type.placedCount = count;
}
