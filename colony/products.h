// The products a working building makes on the player's word ("make"): an object of the
// living world named by its type's [CHILD_OBJECT] that leaves the building from its child
// start towards its child end, paid from the colony's funds; one every 16 seconds a
// building.
#pragma once

#include <cstdint>
#include <functional>

#include "gamedata/building_types.h"
#include "platform/d3dx/d3dx8math.h"

// The milliseconds of GameClock between two products of one building.
constexpr float kMakeInterval = 16000.0f;

// The state of the "make" button for the building under the cursor (CursorCell): 0 (shown)
// when it works, may make again and has a product, else -1 (hidden); `current` stays
// without a map, with the cursor off the map or on a cell without a building.
std::int32_t MakeButtonState(std::int32_t current);

// Where a building's product starts and where it heads: it arrives from the building,
// travelling from point A to point B.
struct ProductPath {
  D3DXVECTOR3 pointA;
  D3DXVECTOR3 pointB;
};
// The path of the product of the building of type `type` anchored at (row, column) with
// its quarter turns and level: the type's child points turned with the building about its
// footprint's centre, from the cell's corner.
ProductPath BuildingProductPath(const BuildingType& type, std::int32_t row, std::int32_t column, std::int32_t rotation,
                                std::int32_t level);
// Makes the product of model `model` on its path as a terrain object arriving from a
// building: the cost of its type, or a negative value when none was made.
using ProductMaker = std::function<float(const char* model, const ProductPath& path)>;
// The game's maker: the object store's instance of the model made at cell (0, 0) without a
// sound and put on the path, arriving from a building, with its matrix, emitter and grid
// slot where the path starts.
float SpawnBuildingProduct(const char* model, const ProductPath& path);
// "make" on the cursor cell (CursorCell): once in kMakeInterval a cell, the cell stamped and,
// for a working building with a product, the product made by `make` and its cost taken
// from the funds.
void MakeBuildingProduct(const ProductMaker& make);
