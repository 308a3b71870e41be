// The actions of the buttons of a running game, bound to their names: the building
// choice, the tools, switching a building, entering it and making its product, game
// speed, the camera, closing windows and leaving. One ordered table holds the clicked
// buttons' actions: the first entry that matches the button acts. The same names are
// tested in the main menu, where most find nothing to act on.
#pragma once

#include <cstdint>
#include <functional>

#include "colony/products.h"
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

// "enter_bld": the view from inside the working armed building on the cursor cell.
void EnterBuildingOnCursorCell();
