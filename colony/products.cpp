#include "colony/products.h"

#include <cmath>
#include <cstring>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "colony/colony_state.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "world/terrain_objects.h"

namespace {

// The cell under the cursor with the building type on it; null when there is none.
MapCell* CursorBuilding(const BuildingType*& type, std::int32_t& row, std::int32_t& column) {
  row = TruncateToRange<std::int32_t>(CursorCell.row);
  column = TruncateToRange<std::int32_t>(CursorCell.column);
  MapCell* cell = CellAt(row, column);
  if (cell == nullptr || cell->typeIndex < 0 || cell->typeIndex >= BuildingTypeCount) return nullptr;
  type = BuildingTypes[cell->typeIndex];
  return cell;
}

bool HasProduct(const BuildingType& type) { return std::strcmp(type.childObject, "NONE") != 0; }

}  // namespace

std::int32_t MakeButtonState(std::int32_t current) {
  const BuildingType* type = nullptr;
  std::int32_t row = 0, column = 0;
  const MapCell* cell = CursorBuilding(type, row, column);
  if (cell == nullptr) return current;
  const bool ready = std::fabs(GameClock - cell->lastMakeTime) >= kMakeInterval;
  return cell->MAP_WORKING != 0 && ready && HasProduct(*type) ? 0 : -1;
}

void MakeBuildingProduct() {
  const std::int32_t row = TruncateToRange<std::int32_t>(CursorCell.row);
  const std::int32_t column = TruncateToRange<std::int32_t>(CursorCell.column);
  MapCell* stamped = CellAt(row, column);
  if (stamped == nullptr || !(std::fabs(stamped->lastMakeTime - GameClock) > kMakeInterval)) return;
  stamped->lastMakeTime = GameClock;
  const BuildingType* type = nullptr;
  std::int32_t r = 0, c = 0;
  MapCell* cell = CursorBuilding(type, r, c);
  if (cell == nullptr || cell->MAP_WORKING == 0 || !HasProduct(*type)) return;

  D3DXMATRIX in, turn, out, m;
  D3DXMatrixTranslation(&in, -type->sizeX * 0.5f, -type->height * 0.5f, -type->sizeZ * 0.5f);
  D3DXMatrixRotationY(&turn, static_cast<float>(cell->MAP_ROTIRAN) * 1.5707964f);
  const bool across = cell->MAP_ROTIRAN == 1 || cell->MAP_ROTIRAN == 3;
  D3DXMatrixTranslation(&out, (across ? type->sizeZ : type->sizeX) * 0.5f, type->height * 0.5f,
                        (across ? type->sizeX : type->sizeZ) * 0.5f);
  m = in * turn * out;
  TerrainObject* product = TerrainObjects.SpawnByModelName(0, 0, type->childObject, 0, 0);
  if (product == nullptr) return;
  const D3DXVECTOR3 base(static_cast<float>(column) * 3.0f, static_cast<float>(cell->MAP_TIP_POLJA) * 1.6f,
                         static_cast<float>(row) * 3.0f);
  D3DXVECTOR3 start, end;
  D3DXVec3TransformCoord(&start, &type->childStart, &m);
  D3DXVec3TransformCoord(&end, &type->childEnd, &m);
  product->position = start + base;
  product->pointA = start + base;
  product->pointB = end + base;
  product->tilt = 0.0f;
  product->heading = 0.0f;
  product->state = 30;
  product->UpdateWorldMatrix(true);
  ColonyState.funds -= TerrainObjects.GetCost(product);
}
