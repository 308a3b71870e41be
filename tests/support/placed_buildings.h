// Buildings put straight into the map for drawing tests and benchmarks, as placement leaves
// them but with the phase and working state a test asks for (and no network, cost or
// events): every footprint cell takes the type, the placement id and the rotation, the
// anchor cell its flag, phase, working state and world matrix, and the type a placement
// record. The type's sizes are those it has now (its graphics loaded or not).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "gamedata/building_graphics.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"

namespace sample {

struct Placement {
  std::int32_t type;
  int row, column;
  int rotation = 0;
  int phase = 3;  // 0..2 under construction, 3 finished
  bool working = true;
  bool enabled = true;
};

// The anchor cell of the building placed, null when the footprint leaves the map. Each
// building gets a placement id of its own (from 1000 up), as placing gives one.
inline MapCell* PlaceBuilding(const Placement& p) {
  static std::int32_t nextId = 1000;
  BuildingType& type = *BuildingTypes[p.type];
  const Footprint footprint = BuildingFootprint(type, p.rotation);
  for (int r = p.row; r < p.row + footprint.rows; ++r)
    for (int c = p.column; c < p.column + footprint.columns; ++c)
      if (CellAt(r, c) == nullptr) return nullptr;
  const std::int32_t id = ++nextId;
  for (int r = p.row; r < p.row + footprint.rows; ++r) {
    for (int c = p.column; c < p.column + footprint.columns; ++c) {
      MapCell& cell = *CellAt(r, c);
      cell.typeIndex = p.type;
      cell.MAP_ID = type.id;
      cell.MAP_ID_POSTAVLJENIH = id;
      cell.MAP_ROTIRAN = p.rotation;
      cell.MAP_OBJEKT = 0;
    }
  }
  MapCell& anchor = *CellAt(p.row, p.column);
  anchor.MAP_OBJEKT = 1;
  anchor.MAP_FAZA_IZGRADNJE = p.phase;
  anchor.MAP_WORKING = p.working ? 1 : 0;
  anchor.MAP_WORKING_ENABLED = p.enabled ? 1 : 0;
  anchor.worldMatrix = PlacedBuildingMatrix(type, anchor, p.row, p.column);
  AppendPlacementRecord(type, PlacementRecord{p.column, p.row});
  return &anchor;
}

}  // namespace sample
