// The menu input's tests: the interface's fixture with the game state the input reads set
// back around each test, a small map, building types read from a text, the mouse of one
// frame, and the steps of systems still to come that the input reached.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/pending_step.h"
#include "colony/colony_state.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menu_actions.h"
#include "ui/menu_input.h"

// The mouse of one frame: the cursor, the movement it made (doubled, as the cursor moves),
// and the buttons.
struct Mouse {
  int x = 0, y = 0;
  int dx2 = 0, dy2 = 0;
  std::int32_t click = 0, left = 0, right = 0, middle = 0;
};

class InputTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InMainMenu = 0;
    ResetGameState();
    SetPendingStepListener([this](const char* name) { pending.emplace_back(name); });
  }
  void TearDown() override {
    SetPendingStepListener({});
    SetMissionOutcomeSource({});
    ClearMessageLists();
    GameEvents.Clear();
    FreeMapGrid();
    MapSize = 61;
    FreeBuildingTypes();
    ResetGameState();
    UiTest::TearDown();
  }
  static void ResetGameState() {
    ToolMode = 0;
    SelectedBuildingType = 0;
    InsideBuildingMode = 0;
    FoundTreasureType = -1;
    GameCommand = 0;
    LayoutEditMode = MenuDragMode = 0;
    GridOverlayOn = 0;
    DraggedButton = nullptr;
    SummaryShown = 0;
    ButtonRepeatTime = 0.0f;
    GameClock = 100000.0f;
    CursorCell = CellUnderCursor{-1.0f, -1.0f};
    ColonyState = ColonyFiguresState{};
    ColonyClock = ColonyClockState{};
    SaveGameName[0] = '\0';
  }

  // One menu's call with the frame's mouse and keys.
  std::int32_t Input(Menu& menu, const Mouse& m) {
    std::int32_t click = m.click;
    return menu.HandleInput(m.x, m.y, m.dx2, m.dy2, &click, m.left, m.right, m.middle, menus, keys, pressTimes);
  }
  // Every menu's call in list order, over the list as it stood at the start, as the frame's
  // walk does; the results in that order.
  std::vector<std::int32_t> Walk(const Mouse& m) {
    std::vector<Menu*> order;
    for (Menu* menu = menus.head; menu != nullptr; menu = menu->next) order.push_back(menu);
    std::int32_t click = m.click;
    std::vector<std::int32_t> results;
    for (Menu* menu : order)
      results.push_back(
          menu->HandleInput(m.x, m.y, m.dx2, m.dy2, &click, m.left, m.right, m.middle, menus, keys, pressTimes));
    return results;
  }
  static Mouse ClickAt(int x, int y) {
    Mouse m;
    m.x = x, m.y = y, m.click = 1;
    return m;
  }
  static Mouse At(int x, int y) {
    Mouse m;
    m.x = x, m.y = y;
    return m;
  }

  // A map of 11 x 11 cells (the smallest), all empty.
  static void SmallMap() {
    MapSize = 11;
    ASSERT_TRUE(AllocateMapGrid());
  }
  // Building types read from their keys; "[OBJECT_START]" opens each.
  static void Types(const std::string& text) {
    ASSERT_EQ(ReadBuildingTypes(text + " [END]", DisasterNames{}, nullptr), BuildingReadResult::kComplete);
  }
  // A building of type `type` on the cell, its anchor.
  static MapCell& Building(int row, int column, std::int32_t type, std::int32_t working = 1) {
    MapCell& cell = MapCells[row][column];
    cell.typeIndex = type;
    cell.MAP_WORKING = working;
    cell.MAP_WORKING_ENABLED = 1;
    return cell;
  }
  static void PointAtCell(int row, int column) {
    CursorCell = CellUnderCursor{static_cast<float>(row), static_cast<float>(column)};
  }
  int Count(const char* step) const {
    int n = 0;
    for (const std::string& s : pending) n += s == step;
    return n;
  }

  BYTE keys[256] = {};
  float pressTimes[256] = {};
  std::vector<std::string> pending;
};
