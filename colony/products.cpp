/*
 * Lets the building under the cursor make its product and charges the colony's funds for it.
 * MakeButtonState only reads the cell to decide whether the button shows; MakeBuildingProduct
 * stamps the cell's last make time, works out the path and hands it with the model name to the
 * caller's maker. SpawnBuildingProduct fits that maker's signature, and its negative result leaves
 * the funds alone.
 */
#include "colony/products.h"

#include <cmath>
#include <cstring>

#include "app/core/d3d_helpers.h"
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
  // `type` is set only past this test, while row and column are written either way, so callers
  // check the cell before they use the type.
  if (cell == nullptr || cell->typeIndex < 0 || cell->typeIndex >= BuildingTypeCount) return nullptr;
  type = BuildingTypes[cell->typeIndex];
  return cell;
}

bool HasProduct(const BuildingType& type) { return std::strcmp(type.childObject, "NONE") != 0; }

constexpr float kQuarterTurn = 1.5707964f;
// The state of a terrain object that travels from a building's point A to its point B.
constexpr std::int32_t kArrivingFromBuilding = 30;

}  // namespace

std::int32_t MakeButtonState(std::int32_t current) {
  const BuildingType* type = nullptr;
  std::int32_t row = 0, column = 0;
  const MapCell* cell = CursorBuilding(type, row, column);
  if (cell == nullptr) return current;
  const bool ready = std::fabs(GameClock - cell->lastMakeTime) >= kMakeInterval;
  return cell->MAP_WORKING != 0 && ready && HasProduct(*type) ? 0 : -1;
}

ProductPath BuildingProductPath(const BuildingType& type, std::int32_t row, std::int32_t column, std::int32_t rotation,
                                std::int32_t level) {
  const bool quarter = rotation == 1 || rotation == 3;
  D3DXMATRIX toCentre, turn, back, placement;
  // The turn is about the origin, so the footprint's centre is moved there first; the two height
  // shifts cancel out, as a turn about Y leaves y alone.
  D3DXMatrixTranslation(&toCentre, -type.sizeX * 0.5f, -type.height * 0.5f, -type.sizeZ * 0.5f);
  D3DXMatrixRotationY(&turn, static_cast<float>(rotation) * kQuarterTurn);
  // An odd turn swaps the footprint's sides. With sizeX 4, sizeZ 2 and rotation 1, the point x 4,
  // z 1 becomes 2, 0 about the centre, turns to 0, -2 and comes back at 1, 0, inside the 2 by 4
  // footprint.
  if (quarter) {
    D3DXMatrixTranslation(&back, type.sizeZ * 0.5f, type.height * 0.5f, type.sizeX * 0.5f);
  } else {
    D3DXMatrixTranslation(&back, type.sizeX * 0.5f, type.height * 0.5f, type.sizeZ * 0.5f);
  }
  D3DXMatrixMultiply(&placement, &toCentre, &turn);
  D3DXMatrixMultiply(&placement, &placement, &back);
  const D3DXVECTOR3 base(static_cast<float>(column) * kCellSize, static_cast<float>(level) * kLevelHeight,
                         static_cast<float>(row) * kCellSize);
  ProductPath path{};
  TransformPointSilent(&path.pointA, &type.childStart, &placement);
  TransformPointSilent(&path.pointB, &type.childEnd, &placement);
  path.pointA += base;
  path.pointB += base;
  return path;
}

void MakeBuildingProduct(const ProductMaker& make) {
  std::int32_t row = TruncateToRange<std::int32_t>(CursorCell.row);
  std::int32_t column = TruncateToRange<std::int32_t>(CursorCell.column);
  MapCell* stamped = CellAt(row, column);
  if (stamped == nullptr || std::fabs(GameClock - stamped->lastMakeTime) <= kMakeInterval) return;
  // Stamped before the building is checked, so a try that makes nothing also starts the wait.
  stamped->lastMakeTime = GameClock;
  const BuildingType* type = nullptr;
  MapCell* cell = CursorBuilding(type, row, column);
  if (cell == nullptr || !cell->MAP_WORKING || !HasProduct(*type)) return;
  const ProductPath path = BuildingProductPath(*type, row, column, cell->MAP_ROTIRAN, cell->MAP_TIP_POLJA);
  const float cost = make(type->childObject, path);
  if (cost >= 0.0f) ColonyState.funds -= cost;
}

float SpawnBuildingProduct(const char* model, const ProductPath& path) {
  TerrainObject* product = TerrainObjects.SpawnByModelName(0, 0, model, 0, 0);
  if (product == nullptr) return -1.0f;
  product->position = path.pointA;
  product->pointA = path.pointA;
  product->pointB = path.pointB;
  product->tilt = 0.0f;
  product->heading = 0.0f;
  product->state = kArrivingFromBuilding;
  // Called after the position is set, since the grid slot is taken where the path starts.
  PlaceLaunched(TerrainObjects, *product, true);
  return TerrainObjects.GetCost(product);
}
