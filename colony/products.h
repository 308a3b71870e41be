// The products a working building makes on the player's word ("make"): an object of the
// living world named by its type's [CHILD_OBJECT] that leaves the building from its child
// start towards its child end, paid from the colony's funds; one every 16 seconds a
// building.
#pragma once

#include <cstdint>

// The milliseconds of GameClock between two products of one building.
constexpr float kMakeInterval = 16000.0f;

// The state of the "make" button for the building under the cursor (CursorCell): 0 (shown)
// when it works, may make again and has a product, else -1 (hidden); `current` stays
// without a map, with the cursor off the map or on a cell without a building.
std::int32_t MakeButtonState(std::int32_t current);

// The product of the building under the cursor made: when more than kMakeInterval has
// passed since the cell's last make, the cell is stamped and, for a working building with
// a product, the product's object is made at the child start (turned with the building),
// travelling to its child end, and its cost taken from the funds.
void MakeBuildingProduct();
