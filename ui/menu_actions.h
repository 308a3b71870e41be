// The actions of the buttons of a running game, bound to their names: the building
// choice, the tools, switching a building, entering it and making its product, game
// speed, the camera, closing windows and leaving. One ordered table holds the clicked
// buttons' actions: the first entry that matches the button acts. The same names are
// tested in the main menu, where most find nothing to act on.
#pragma once

#include <cstdint>
#include <functional>

#include "gamedata/building_types.h"
#include "platform/d3dx/d3dx8math.h"
#include "ui/menu.h"

// An action's result: go on with the rest of the input's call, or end it with this result.
constexpr std::int32_t kGoOn = -1;

// The action of a clicked button B of menu M; kGoOn when none ends the call.
std::int32_t RunClickedAction(Menu& menu, Button& button, MenuList& menus);
// The actions of a held button in every frame (the camera buttons), and its repeating
// ones, run once per repeat step.
void RunHeldAction(const Button& button);
void RunRepeatedAction(Menu& menu, Button& button, MenuList& menus);

// The number a building button "t<k>" stands for (its first three digits); -1 for a name
// that is not "t" followed by digits only.
std::int32_t BuildingButtonNumber(const char* name);
// The table index of the building type whose model stem is "b<k>" (any case); -1 none.
std::int32_t BuildingTypeOfButtonNumber(std::int32_t k);

// Milliseconds of a game day for "gamespeed_0" .. "gamespeed_4" (their clicks set it, the
// lit one shows it).
struct GameSpeedButton {
  const char* name;
  float millisecondsPerDay;
};
extern const GameSpeedButton kGameSpeedButtons[5];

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
// "make" on the cursor cell: once in 16 s a cell, a working building's product made and
// charged.
void MakeBuildingProduct(const ProductMaker& make);
// "enter_bld": the view from inside the working armed building on the cursor cell.
void EnterBuildingOnCursorCell();
