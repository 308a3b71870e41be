// The input side of the interface: what Menu::HandleInput keeps between frames, what it
// asks of the missions, and the helpers its steps share with the buttons' actions.
#pragma once

#include <cstdint>
#include <functional>

#include "gamedata/map_grid.h"
#include "ui/menu.h"

// The button the layout editor moves; none while none is picked.
extern Button* DraggedButton;
// The state the menu named "summary" had when it was last handled.
extern std::int32_t SummaryShown;
// GameClock of the last repeat step of a held button.
extern float ButtonRepeatTime;

// Held buttons repeat their step every this many ms.
constexpr float kButtonRepeatMs = 200.0f;
// Escape acts again only after this many ms.
constexpr float kEscapeRepeatMs = 200.0f;

// The campaign mission as the forced popups follow it: its result (below 0 failed, above 0
// won, 0 undecided) and whether one is current. The mission list's own unless a test
// installs another (an empty function restores it).
struct MissionOutcome {
  std::int32_t result;
  bool current;
};
using MissionOutcomeSource = std::function<MissionOutcome()>;
void SetMissionOutcomeSource(MissionOutcomeSource source);
MissionOutcome CurrentMissionOutcome();

// The repeat clock of held buttons: true (and the clock set) when more than
// kButtonRepeatMs have passed since its last step.
bool ButtonRepeatDue();

// ---- Shared by the input's steps and the buttons' actions ----

bool Named(const UiElement& element, const char* name);
// Hidden: state 0 and link depth 0 for a menu, state -1 and link depth 0 for a button.
void HideMenu(Menu& menu);
void HideButton(Button& button);
// The menu hidden unless it is on by default.
void HideUnlessDefault(Menu& menu);
// Every menu that is not on by default hidden, and in the others every button that is
// not on by default.
void CloseNonDefaultMenusAndButtons(MenuList& menus);
// The goods the market window lists: every resource and treasure in stock.
void ListStockedGoods();
// One of the interface's sounds, played once.
void PlayInterfaceSound(const char* wave);
// The cell under the cursor when it lies on a map, else null.
MapCell* CursorMapCell();
