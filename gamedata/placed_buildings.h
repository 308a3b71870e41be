// The buildings placed on the map as the game data keep them: every building type's list
// of placement records (one anchor cell each) and the footprint a building covers, which
// the colony, the economy and the drawing all work out the same way.
#pragma once

#include <cstdint>

#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/d3dx/d3dx8math.h"

// The cells a building covers from its anchor (its smallest row and column): `rows` along
// z from the anchor's row and `columns` along x from its column.
struct Footprint {
  std::int32_t rows;
  std::int32_t columns;
};

// A building's world matrix stands this high above the ground of its anchor.
constexpr float kPlacedMatrixLift = 0.04f;

// Whether a rotation turns the footprint a quarter: 1 or 3 swap the type's x and z sizes.
inline bool QuarterTurned(std::int32_t rotation) { return rotation == 1 || rotation == 3; }

// The footprint of a type at a rotation: trunc(size / 3 + 0.1) cells on each axis, with
// sizeX along the columns and sizeZ along the rows, swapped for rotations 1 and 3. A
// building covers at least one cell each way (a mesh narrower than a cell still stands on
// the cell of its anchor) and never more cells than the largest map holds.
Footprint BuildingFootprint(const BuildingType& type, std::int32_t rotation);

// The building's extents in world units along x and z: sizeX and sizeZ, swapped for
// rotations 1 and 3.
struct FootprintExtents {
  float x;
  float z;
};
FootprintExtents BuildingExtents(const BuildingType& type, std::int32_t rotation);

// The centre of the building anchored at (row, column): the middle of its extents, half
// its height above the ground of its anchor's level.
D3DXVECTOR3 BuildingCentre(const BuildingType& type, const MapCell& anchor, std::int32_t row, std::int32_t column);

// The world matrix of a building: a quarter turn per rotation about the vertical axis,
// then moved to (x, y, z).
D3DXMATRIX PlacedWorldMatrix(std::int32_t rotation, float x, float y, float z);
// That of a building of `type` whose anchor is cell (row, column) of `anchor`: the
// anchor's rotation, then the footprint's centre at the anchor's level, 0.04 above the
// ground.
D3DXMATRIX PlacedBuildingMatrix(const BuildingType& type, const MapCell& anchor, std::int32_t row, std::int32_t column);

// Whether the footprint anchored at (anchorRow, anchorColumn) covers (row, column).
inline bool FootprintCovers(std::int32_t anchorRow, std::int32_t anchorColumn, const Footprint& footprint,
                            std::int32_t row, std::int32_t column) {
  return row >= anchorRow && row - anchorRow < footprint.rows && column >= anchorColumn &&
         column - anchorColumn < footprint.columns;
}

// Every cell of the footprint anchored at (row, column) that lies on the map, row by row:
// visit(cell, row, column); on a map the caller knows exists (MapExists once before a walk
// over many buildings), or on any map, which is then tested first.
template <class Visit>
void ForEachFootprintCellOfExistingMap(const Footprint& footprint, std::int32_t row, std::int32_t column, Visit visit) {
  for (std::int32_t i = row; i < row + footprint.rows; ++i) {
    for (std::int32_t k = column; k < column + footprint.columns; ++k) {
      if (MapCell* cell = CellOfExistingMap(i, k)) visit(*cell, i, k);
    }
  }
}
template <class Visit>
void ForEachFootprintCell(const Footprint& footprint, std::int32_t row, std::int32_t column, Visit visit) {
  if (MapExists()) ForEachFootprintCellOfExistingMap(footprint, row, column, visit);
}

// The list of a type's placement records is an owned array of exactly placedCount
// entries, replaced by one a record longer or shorter on every change; an empty list has
// no array. New records go at the end, a removed record's place closes up.
// Appends a record; false, with the list unchanged, without memory.
bool AppendPlacementRecord(BuildingType& type, PlacementRecord record);
// Removes the record at `index` (nothing for an index outside the list). Without memory
// for the shorter array the records close up inside the old one.
void ErasePlacementRecord(BuildingType& type, std::int32_t index);
