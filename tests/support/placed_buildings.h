// Buildings put straight into the map for drawing tests and benchmarks, as placement leaves
// them: every footprint cell takes the type, the anchor cell its flag, rotation, phase,
// working state and world matrix, and the type a placement record (allocated as the table
// frees it). The type's sizes are those it has now (its graphics loaded or not).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "gamedata/building_graphics.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"

namespace sample {

struct Placement {
  std::int32_t type;
  int row, column;
  int rotation = 0;
  int phase = 3;  // 0..2 under construction, 3 finished
  bool working = true;
  bool enabled = true;
};

// The anchor cell of the building placed, null when the footprint leaves the map.
inline MapCell* PlaceBuilding(const Placement& p) {
  BuildingType& type = *BuildingTypes[p.type];
  int across = static_cast<int>(type.sizeX / kCellSize), deep = static_cast<int>(type.sizeZ / kCellSize);
  if (p.rotation == 1 || p.rotation == 3) std::swap(across, deep);
  for (int r = p.row; r < p.row + deep; ++r)
    for (int c = p.column; c < p.column + across; ++c)
      if (CellAt(r, c) == nullptr) return nullptr;
  for (int r = p.row; r < p.row + deep; ++r) {
    for (int c = p.column; c < p.column + across; ++c) {
      MapCell& cell = *CellAt(r, c);
      cell.typeIndex = p.type;
      cell.MAP_ID = type.id;
      cell.MAP_OBJEKT = 0;
    }
  }
  MapCell& anchor = *CellAt(p.row, p.column);
  anchor.MAP_OBJEKT = 1;
  anchor.MAP_ROTIRAN = p.rotation;
  anchor.MAP_FAZA_IZGRADNJE = p.phase;
  anchor.MAP_WORKING = p.working ? 1 : 0;
  anchor.MAP_WORKING_ENABLED = p.enabled ? 1 : 0;
  anchor.worldMatrix = PlacedBuildingMatrix(type, anchor, p.row, p.column);
  auto* grown = static_cast<PlacementRecord*>(
      std::realloc(type.placedPositions, sizeof(PlacementRecord) * static_cast<size_t>(type.placedCount + 1)));
  if (grown == nullptr) return &anchor;
  type.placedPositions = grown;
  type.placedPositions[type.placedCount++] = PlacementRecord{p.column, p.row};
  return &anchor;
}

}  // namespace sample
