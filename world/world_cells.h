// The living world's shared reckoning of cells and directions: which cell a point lies on,
// the ground of a cell, the building standing there, and a forward step turned by a tilt and
// a heading.
#pragma once

#include <cmath>
#include <cstdint>

#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "platform/d3dx/d3dx8math.h"

namespace world_cells {

// The plain cell index of a coordinate: trunc(v / 3).
inline std::int32_t CellIndex(float v) { return TruncateToRange<std::int32_t>(v / 3.0f); }
// The shots' and falling objects' rounding: trunc(v / 3 + 0.1).
inline std::int32_t ImpactIndex(float v) { return TruncateToRange<std::int32_t>(v / 3.0f + 0.1f); }
inline std::int32_t ClampToMap(std::int32_t v) { return v < 0 ? 0 : (v > MapSize - 1 ? MapSize - 1 : v); }
inline bool OnMap(std::int32_t row, std::int32_t column) { return CellAt(row, column) != nullptr; }

inline float GroundOf(const MapCell& cell) { return static_cast<float>(cell.MAP_TIP_POLJA) * 1.6f; }

// The type of the building on a cell, null for none.
inline const BuildingType* BuildingOn(const MapCell& cell) {
  return cell.typeIndex >= 0 && cell.typeIndex < BuildingTypeCount ? BuildingTypes[cell.typeIndex] : nullptr;
}
inline float BuildingHeightOn(const MapCell& cell) {
  const BuildingType* b = BuildingOn(cell);
  return b != nullptr ? b->height : 0.0f;
}

// The anchor cell of the building covering (row, column): the cell of the same placement
// that carries the building's own state (visibility, construction, working, dock).
inline MapCell* AnchorCellOf(std::int32_t row, std::int32_t column, std::int32_t* anchorRow = nullptr,
                             std::int32_t* anchorColumn = nullptr) {
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr || cell->typeIndex < 0) return nullptr;
  constexpr std::int32_t kReach = 86;  // the widest footprint there is
  for (std::int32_t dr = 0; dr <= kReach && row - dr >= 0; ++dr)
    for (std::int32_t dc = 0; dc <= kReach && column - dc >= 0; ++dc) {
      MapCell* c = CellAt(row - dr, column - dc);
      if (c == nullptr || c->MAP_ID_POSTAVLJENIH != cell->MAP_ID_POSTAVLJENIH) {
        if (dc == 0) return nullptr;
        break;
      }
      if (c->MAP_OBJEKT == 1) {
        if (anchorRow != nullptr) *anchorRow = row - dr;
        if (anchorColumn != nullptr) *anchorColumn = column - dc;
        return c;
      }
    }
  return nullptr;
}

// (0, 0, length) turned by `tilt` about x, then by `heading` about y.
inline D3DXVECTOR3 Forward(float length, float tilt, float heading) {
  D3DXMATRIX pitch, yaw;
  D3DXMatrixRotationX(&pitch, tilt);
  D3DXMatrixRotationY(&yaw, heading);
  const D3DXMATRIX m = pitch * yaw;
  const D3DXVECTOR3 v(0.0f, 0.0f, length);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

// The end of the test step (0, 0, 0.04) that steering compares its candidates by.
inline D3DXVECTOR3 TestStepEnd(const D3DXVECTOR3& from, float tilt, float heading) {
  return from + Forward(0.04f, tilt, heading);
}

inline float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}
inline D3DXVECTOR3 Flat(const D3DXVECTOR3& v) { return D3DXVECTOR3(v.x, 0.0f, v.z); }
inline D3DXVECTOR3 NoX(const D3DXVECTOR3& v) { return D3DXVECTOR3(0.0f, v.y, v.z); }

inline bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace world_cells
