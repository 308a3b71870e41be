// The actions of a running game's buttons, by name, in the order the names are tested.
#include "ui/menu_actions.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/event_queue.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "save/profile_file.h"
#include "ui/colony_actions.h"
#include "ui/main_menu_actions.h"
#include "ui/menu_input.h"
#include "world/terrain_objects.h"

const GameSpeedButton kGameSpeedButtons[5] = {{"gamespeed_0", 100000000.0f},
                                              {"gamespeed_1", 6000.0f},
                                              {"gamespeed_2", 1500.0f},
                                              {"gamespeed_3", 500.0f},
                                              {"gamespeed_4", 100.0f}};

namespace {

constexpr float kInsideEyeHeight = 0.8f;

bool Begins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The leading number of at most `count` characters of the text; 0 when there is none.
std::int32_t LeadingNumber(const char* text, size_t count) {
  std::int32_t value = 0;
  for (size_t i = 0; i < count && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

BuildingType* TypeAt(std::int32_t index) {
  return index >= 0 && index < BuildingTypeCount && BuildingTypes != nullptr ? BuildingTypes[index] : nullptr;
}

// The building on the cursor cell, with its cell; null off the map or on a cell without a
// building of the table.
BuildingType* CursorBuilding(MapCell** cellOut) {
  MapCell* cell = CursorMapCell();
  if (cellOut != nullptr) *cellOut = cell;
  return cell != nullptr ? TypeAt(cell->typeIndex) : nullptr;
}

// ---- The actions ----

// A category button "mc<N>": the menu's building buttons of group N shown, the others
// hidden; each remembers the type it stands for.
void ChooseCategory(Menu& menu, Button& category) {
  const std::int32_t group = LeadingNumber(category.name + 2, 2);
  for (Button* t = menu.buttons; t != nullptr; t = t->next) {
    const std::int32_t k = BuildingButtonNumber(t->name);
    if (k < 0) continue;
    const std::int32_t index = BuildingTypeOfButtonNumber(k);
    if (index < 0) continue;  // a button whose model is missing keeps its state
    t->dataIndex = index;
    if (BuildingTypes[index]->group == group) {
      t->state = kButtonNormal;
      t->linkDepth = category.linkDepth + 1;
    } else {
      HideButton(*t);
    }
  }
}

// A building button: its type chosen when the colony may build it. A "may not" is not
// written back: the availability stays latched once reached, so that the colony's refresh
// does not announce the type (and "ALL") again when it becomes buildable once more.
void ChooseBuilding(const Button& button) {
  BuildingType* type = TypeAt(button.dataIndex);
  if (type == nullptr) return;
  if (!IsBuildingTypeAvailableGlobal(button.dataIndex)) return;
  SelectedBuildingType = button.dataIndex;
  type->available = 1;
}

// "inf_build": another building like the one under the cursor, when it may be built.
void BuildLikeCursorBuilding() {
  MapCell* cell = nullptr;
  if (CursorBuilding(&cell) == nullptr || !IsBuildingTypeAvailableGlobal(cell->typeIndex)) return;
  ToolMode = 1;
  SelectedBuildingType = cell->typeIndex;
}

// Hides the description windows when M is one (its background is the description's).
void HideDescriptionsOf(const Menu& menu, MenuList& menus) {
  if (std::strcmp(menu.texture, "backer1.bmp") != 0) return;
  for (Menu* m = menus.head; m != nullptr; m = m->next)
    if (Named(*m, "desc")) HideMenu(*m);
}

void CloseDescription(Menu& menu, MenuList& menus) {
  PlayInterfaceSound("close.wav");
  ActiveMenuId = -1;
  ActivePopupMenu = nullptr;
  TextEntryActive = 0;
  HideDescriptionsOf(menu, menus);
  HideUnlessDefault(menu);
}

void CloseWindow(Menu& menu, MenuList& menus) {
  PlayInterfaceSound("close.wav");
  SelectedBuildingType = 0;
  ToolMode = 0;
  ActiveMenuId = -1;
  TextEntryActive = 0;
  ActivePopupMenu = nullptr;
  HideUnlessDefault(menu);
  if (Named(menu, "treasure")) FoundTreasureType = -1;
  if (Named(menu, "production")) CloseProductionWindow(menu);
  HideDescriptionsOf(menu, menus);
  for (Menu* m = menus.head; m != nullptr; m = m->next)
    for (Button* b = m->buttons; b != nullptr; b = b->next)
      if (!b->onByDefault) HideButton(*b);
}

// "back_main" and "back2main": the profile kept, the map left by the frame update.
void LeaveGame(Menu& menu, MenuList& menus, bool mainMenuAtOnce) {
  if (!InMainMenu) {
    SavePlayerProfile(1);
    if (mainMenuAtOnce) InMainMenu = 1;
  }
  GameCommand = Command::LeaveMap;
  HideUnlessDefault(menu);
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    m->listScroll = 0;
    HideUnlessDefault(*m);
    for (Button* b = m->buttons; b != nullptr; b = b->next)
      if (!b->onByDefault) HideButton(*b);
  }
}

void SetGameSpeed(float millisecondsPerDay) {
  ColonyState.gameSpeed = millisecondsPerDay;
  ColonyClock.lastTick = GameClock;
}

// "inf_on" and "inf_off": the cursor cell's switch, and the event of its building.
void SwitchCursorBuilding(std::int32_t on) {
  MapCell* cell = CursorMapCell();
  if (cell == nullptr) return;
  cell->MAP_WORKING_ENABLED = on;
  const BuildingType* type = TypeAt(cell->typeIndex);
  if (type == nullptr) return;
  char id[16];
  std::snprintf(id, sizeof id, "%ld", static_cast<long>(type->id));
  GameEvents.Post(kTriggerPowerOnOffBuilding, id, on ? "1" : "0", "", 0);
}

void LaunchDisasterOfButton(Menu& menu, const Button& button) {
  if (Disasters.Launch(button.name) == 0) return;
  HideUnlessDefault(menu);
  ActiveMenuId = -1;
}

// ---- The table ----

struct ActionCall {
  Menu& menu;
  Button& button;
  MenuList& menus;
  std::int32_t result = kGoOn;  // an action that ends the call sets it
};

enum class Match { kExact, kPrefix, kBuildingButton, kMenu, kScreens };

struct ClickedAction {
  Match match;
  const char* name;  // the button's name or prefix, or the menu's name
  void (*act)(ActionCall& call);
};

bool Matches(const ClickedAction& entry, const Menu& menu, const Button& button) {
  switch (entry.match) {
    case Match::kExact:
      return std::strcmp(button.name, entry.name) == 0;
    case Match::kPrefix:
      return Begins(button.name, entry.name);
    case Match::kBuildingButton:
      return BuildingButtonNumber(button.name) >= 0;
    case Match::kMenu:
      return std::strcmp(menu.name, entry.name) == 0;
    case Match::kScreens:
      return IsSharedScreenAction(menu, button);
  }
  return false;
}

// In the order the names are tested; the first that matches acts. The places where the
// research, personnel, market, option, character, loan, message, mission and load and
// save buttons join are marked.
const ClickedAction kClickedActions[] = {
    {Match::kPrefix, "mc", [](ActionCall& c) { ChooseCategory(c.menu, c.button); }},
    {Match::kPrefix, "x_r", [](ActionCall& c) { ChooseResearch(c.button.name, c.menu, c.menus); }},
    {Match::kExact, "research_status", [](ActionCall&) { BuyChosenResearch(); }},
    {Match::kBuildingButton, "t", [](ActionCall& c) { ChooseBuilding(c.button); }},
    {Match::kExact, "desc_build",
     [](ActionCall&) {
       if (IsBuildingTypeAvailableGlobal(SelectedBuildingType)) ToolMode = 1;
     }},
    {Match::kExact, "inf_build", [](ActionCall&) { BuildLikeCursorBuilding(); }},
    {Match::kExact, "inf_details_1",
     [](ActionCall&) {
       if (const MapCell* cell = CursorMapCell()) SelectedBuildingType = cell->typeIndex;
     }},
    {Match::kExact, "desc_x", [](ActionCall& c) { CloseDescription(c.menu, c.menus); }},
    {Match::kExact, "back_main", [](ActionCall& c) { LeaveGame(c.menu, c.menus, false); }},
    {Match::kExact, "back2main", [](ActionCall& c) { LeaveGame(c.menu, c.menus, true); }},
    {Match::kExact, "gamespeed_0", [](ActionCall&) { SetGameSpeed(kGameSpeedButtons[0].millisecondsPerDay); }},
    {Match::kExact, "gamespeed_1", [](ActionCall&) { SetGameSpeed(kGameSpeedButtons[1].millisecondsPerDay); }},
    {Match::kExact, "gamespeed_2", [](ActionCall&) { SetGameSpeed(kGameSpeedButtons[2].millisecondsPerDay); }},
    {Match::kExact, "gamespeed_3", [](ActionCall&) { SetGameSpeed(kGameSpeedButtons[3].millisecondsPerDay); }},
    {Match::kExact, "gamespeed_4", [](ActionCall&) { SetGameSpeed(kGameSpeedButtons[4].millisecondsPerDay); }},
    {Match::kExact, "_top_view",
     [](ActionCall&) {
       if (!InsideBuildingMode) GameCommand = Command::TopView;
     }},
    {Match::kExact, "rotate", [](ActionCall&) { GameCommand = Command::RotatePlacement; }},
    {Match::kExact, "hunting", [](ActionCall&) { ToolMode = -3; }},
    {Match::kExact, "inf_on", [](ActionCall&) { SwitchCursorBuilding(1); }},
    {Match::kExact, "inf_off", [](ActionCall&) { SwitchCursorBuilding(0); }},
    {Match::kExact, "button_x", [](ActionCall& c) { CloseWindow(c.menu, c.menus); }},
    {Match::kPrefix, "butt_", [](ActionCall& c) { ChoosePersonnel(c.menu, c.button.name); }},
    {Match::kExact, "auto_sell", [](ActionCall&) { ToggleAutoSell(); }},
    {Match::kExact, "mm13", [](ActionCall&) { ToolMode = 2; }},
    {Match::kExact, "mm14", [](ActionCall&) { ToolMode = -2; }},
    {Match::kExact, "mm15", [](ActionCall&) { GridOverlayOn = GridOverlayOn ? 0 : 1; }},
    {Match::kExact, "mm16", [](ActionCall&) { ToolMode = -1; }},
    {Match::kMenu, "disasters", [](ActionCall& c) { LaunchDisasterOfButton(c.menu, c.button); }},
    {Match::kExact, "loan_accept", [](ActionCall& c) { RunLoanAction(c.button.name); }},
    {Match::kPrefix, "loan_paybackall_", [](ActionCall& c) { RunLoanAction(c.button.name); }},
    {Match::kExact, "loan_amount_up", [](ActionCall& c) { RunLoanAction(c.button.name); }},
    {Match::kExact, "loan_amount_down", [](ActionCall& c) { RunLoanAction(c.button.name); }},
    {Match::kExact, "comments_latest", [](ActionCall& c) { RunCommentsAction(c.button.name); }},
    {Match::kExact, "comments_summary", [](ActionCall& c) { RunCommentsAction(c.button.name); }},
    {Match::kExact, "special_yes", [](ActionCall& c) { AnswerSpecialRequest(c.button.name, c.menu, c.menus); }},
    {Match::kExact, "special_no", [](ActionCall& c) { AnswerSpecialRequest(c.button.name, c.menu, c.menus); }},
    // The profile screen's character and skill buttons, the mission and sandbox choice, the
    // option switches and commands, and the load and save window (names of their own, so
    // their place among the others changes nothing).
    {Match::kScreens, "", [](ActionCall& c) { c.result = RunSharedScreenAction(c.menu, c.button, c.menus); }},
    {Match::kExact, "enter_bld", [](ActionCall&) { EnterBuildingOnCursorCell(); }},
    {Match::kExact, "make", [](ActionCall&) { MakeBuildingProduct(SpawnBuildingProduct); }},
    {Match::kExact, "neutral",
     [](ActionCall& c) {
       ToolMode = 0;
       SelectedBuildingType = 0;
       CloseNonDefaultMenusAndButtons(c.menus);
     }},
    {Match::kExact, "b1", [](ActionCall&) { SelectedBuildingType = -1; }},
    {Match::kExact, "b2", [](ActionCall&) { SelectedBuildingType = -1; }},
    {Match::kExact, "b3", [](ActionCall&) { SelectedBuildingType = -1; }},
    {Match::kExact, "b4", [](ActionCall&) { SelectedBuildingType = -1; }},
};

struct HeldAction {
  const char* name;
  std::int32_t command;
};
// Every frame while held, with no repeat delay.
constexpr HeldAction kHeldActions[] = {
    {"orbit_l", Command::OrbitLeft},  {"orbit_r", Command::OrbitRight}, {"move_up", Command::MoveUp},
    {"move_down", Command::MoveDown}, {"zoomin", Command::ZoomIn},      {"zoomout", Command::ZoomOut},
};

}  // namespace

std::int32_t RunClickedAction(Menu& menu, Button& button, MenuList& menus) {
  for (const ClickedAction& entry : kClickedActions) {
    if (!Matches(entry, menu, button)) continue;
    ActionCall call{menu, button, menus};
    entry.act(call);
    return call.result;
  }
  return kGoOn;
}

void RunHeldAction(const Button& button) {
  for (const HeldAction& held : kHeldActions)
    if (std::strcmp(button.name, held.name) == 0) GameCommand = held.command;
}

void RunRepeatedAction(Menu& menu, Button& button, MenuList&) {
  // The options' value steps and the load and save window's scrolling.
  if (RunHeldScreenAction(menu, button)) return;
  if (StepBudgetSlider(button.name)) return;
  if (std::strcmp(button.name, "scroll_up") == 0) return ScrollGoodsRows(menu, -1);
  if (std::strcmp(button.name, "scroll_down") == 0) return ScrollGoodsRows(menu, 1);
  if (std::strcmp(button.name, "comments_up") == 0 || std::strcmp(button.name, "comments_down") == 0) {
    RunCommentsAction(button.name);
    return;
  }
  SellGoodsRow(menu, button.name);
}

std::int32_t BuildingButtonNumber(const char* name) {
  if (name == nullptr || name[0] != 't' || name[1] == '\0') return -1;
  for (const char* c = name + 1; *c != '\0'; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return -1;
  return LeadingNumber(name + 1, 3);
}

std::int32_t BuildingTypeOfButtonNumber(std::int32_t k) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "b%d", static_cast<int>(k));
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    if (strcasecmp(BuildingTypes[i]->modelStem, stem) == 0) return i;
  return -1;
}

void EnterBuildingOnCursorCell() {
  MapCell* cell = nullptr;
  const BuildingType* type = CursorBuilding(&cell);
  if (type == nullptr || !cell->MAP_WORKING || type->weapon <= 0) return;
  InsideBuildingMode = 1;
  ToolMode = 0;
  const bool quarter = cell->MAP_ROTIRAN == 1 || cell->MAP_ROTIRAN == 3;
  const float alongX = quarter ? type->sizeZ : type->sizeX;
  const float alongZ = quarter ? type->sizeX : type->sizeZ;
  CameraEye.x = CursorCell.column * kCellSize + alongX * 0.5f;
  CameraEye.z = CursorCell.row * kCellSize + alongZ * 0.5f;
  CameraEye.y = static_cast<float>(cell->MAP_TIP_POLJA) * kLevelHeight + type->height * kInsideEyeHeight;
  CameraTarget = D3DXVECTOR3(CameraEye.x, CameraEye.y, CameraEye.z + 1.0f);
  CameraHeading = 0.0f;
}
