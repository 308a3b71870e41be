// One menu's share of the frame's input, step by step: the layout editor, the popups the
// game state holds open, the information window that follows the cursor cell, cancelling
// and Escape, the previous frame's hit point, popups covering the menus under them,
// dragging up to the border, held buttons, and the links of a clicked button.
#include "tests/ui/input_fixture.h"

namespace {

constexpr BYTE kDown = 0x80;
constexpr int kEscape = 1;

TEST_F(InputTest, TheLayoutEditorPicksDragsAndDropsAButtonOncePerFrameWithoutActions) {
  LayoutEditMode = 1;
  Menu& tools = AddMenu("tools");
  Button& raise = AddButton(tools, "mm13", 0.0f, 0.0f, 0.1f, 0.1f);
  Menu& hidden = AddMenu("desc");
  hidden.state = kMenuHidden;
  Menu& view = AddMenu("view", 0.5f, 0.5f);

  // Hovering picks the button; the last shown menu of the walk holds the drag.
  EXPECT_EQ(Walk(At(10, 10)), (std::vector<std::int32_t>{1, 0, 1}));
  EXPECT_EQ(DraggedButton, &raise);
  EXPECT_EQ(ActiveMenuId, view.id);
  // Held and moved by 8 and 6 pixels: it follows once, in that menu's call.
  Mouse drag = At(18, 16);
  drag.dx2 = 8, drag.dy2 = 6, drag.left = 1;
  EXPECT_EQ(Walk(drag), (std::vector<std::int32_t>{1, 0, 1}));
  EXPECT_FLOAT_EQ(raise.x, 0.01f);
  EXPECT_FLOAT_EQ(raise.y, 0.01f);
  // The release drops it; the button's action never ran.
  Walk(ClickAt(18, 16));
  EXPECT_EQ(DraggedButton, nullptr);
  EXPECT_EQ(ToolMode, 0);
}

TEST_F(InputTest, AWaitingRequestHoldsItsWindowOpenAndBlocksTheMenusNotOnByDefault) {
  Menu& build = AddMenu("r");
  build.onByDefault = 1;
  AddButton(build, "build", 0.0f, 0.0f, 0.1f, 0.05f);
  Button& category = AddButton(build, "mc2", 0.0f, 0.1f, 0.1f, 0.05f, false);
  category.AddEnableLink("build");
  Menu& market = AddMenu("production", 0.5f, 0.5f, 0.4f, 0.4f);
  AddButton(market, "button_x", 0.0f, 0.0f, 0.1f, 0.1f);
  Menu& request = AddMenu("special_requests", 0.3f, 0.0f, 0.2f, 0.2f);
  request.state = kMenuHidden;
  Requests.queue.push_back(QueuedMessage{0, 0.0f});

  // The market window's close button is swallowed; the request window opens on top.
  const std::vector<std::int32_t> results = Walk(ClickAt(405, 305));
  EXPECT_EQ(results[1], 1);
  EXPECT_EQ(market.state, kMenuShown);
  EXPECT_EQ(request.state, kMenuShown);
  EXPECT_EQ(ActivePopupMenu, &request);
  EXPECT_EQ(menus.head->next->next, &request);  // last in the list
  // The build menu, on by default, still works, and what its click showed stays shown in
  // the frames that follow while the request waits.
  Walk(ClickAt(10, 10));
  EXPECT_EQ(category.state, kButtonNormal);
  EXPECT_EQ(category.linkDepth, 1);
  for (int frame = 0; frame < 3; ++frame) Walk(At(700, 500));
  EXPECT_EQ(category.state, kButtonNormal);
  EXPECT_EQ(request.state, kMenuShown);
}

struct EndOfMission {
  std::int32_t result;
  const char* popup;
  const char* other;
};

TEST_F(InputTest, AfterAMissionTheSummaryAndThenItsEndPopupAloneStayOpen) {
  const EndOfMission cases[] = {{-1, "mission_failed", "mission_complete"}, {1, "mission_complete", "mission_failed"}};
  for (const EndOfMission& c : cases) {
    SCOPED_TRACE(c.popup);
    menus.Clear();
    SummaryShown = 0;
    SetMissionOutcomeSource([&c] { return MissionOutcome{c.result, true}; });
    Menu& summary = AddMenu("summary");
    Menu& bar = AddMenu("bar");
    bar.onByDefault = 1;
    Menu& desc = AddMenu("desc");
    Menu& popup = AddMenu(c.popup);
    popup.state = kMenuHidden;
    Menu& other = AddMenu(c.other);
    other.state = kMenuHidden;

    // The summary blocks everything else and closes what is not on by default.
    EXPECT_EQ(Walk(At(10, 10)), (std::vector<std::int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(SummaryShown, 1);
    EXPECT_EQ(desc.state, kMenuHidden);
    EXPECT_EQ(popup.state, kMenuHidden);
    // Once the summary is closed, the end popup of the result opens and stays.
    summary.state = kMenuHidden;
    for (int frame = 0; frame < 2; ++frame) {
      Walk(At(10, 10));
      EXPECT_EQ(SummaryShown, 0);
      EXPECT_EQ(popup.state, kMenuShown);
      EXPECT_EQ(other.state, kMenuHidden);
      EXPECT_EQ(bar.state, kMenuShown);
    }
    desc.state = kMenuShown;
    EXPECT_EQ(Input(desc, ClickAt(10, 10)), 1);
    EXPECT_EQ(desc.state, kMenuHidden);
  }
}

// The end popup's summary button opens the summary, which stays open (everything else is
// blocked meanwhile) although the popup comes before it in the walk; closing the summary
// brings the popup back.
TEST_F(InputTest, TheEndPopupOpensTheSummaryAndTheSummaryClosesBackToIt) {
  SetMissionOutcomeSource([] { return MissionOutcome{1, true}; });
  Menu& bar = AddMenu("bar", 0.0f, 0.0f, 1.0f, 0.05f);
  bar.onByDefault = 1;
  Menu& summary = AddMenu("summary", 0.1f, 0.1f, 0.6f, 0.8f);
  summary.AddEnableLink("end_summary");
  AddButton(summary, "button_x", 0.5f, 0.0f, 0.05f, 0.05f);
  summary.state = kMenuHidden;
  Menu& popup = AddMenu("mission_complete", 0.3f, 0.3f, 0.4f, 0.3f);
  AddButton(popup, "end_summary", 0.05f, 0.1f, 0.2f, 0.05f);
  popup.state = kMenuHidden;

  Walk(At(10, 100));
  ASSERT_EQ(popup.state, kMenuShown);
  // The popup's button lies at (0.35 .. 0.55, 0.4 .. 0.45) of the 800 x 600 screen.
  Walk(ClickAt(360, 250));
  for (int frame = 0; frame < 3; ++frame) {
    Walk(At(360, 250));
    EXPECT_EQ(summary.state, kMenuShown);
    EXPECT_EQ(popup.state, kMenuHidden);
  }
  EXPECT_EQ(SummaryShown, 1);
  // The summary's close button, at (0.6 .. 0.65, 0.1 .. 0.15): the popup is back.
  Walk(ClickAt(500, 70));
  for (int frame = 0; frame < 2; ++frame) Walk(At(10, 100));
  EXPECT_EQ(summary.state, kMenuHidden);
  EXPECT_EQ(SummaryShown, 0);
  EXPECT_EQ(popup.state, kMenuShown);
}

struct InformationCase {
  const char* what;
  std::int32_t tool;
  float row, column;
  std::int32_t stateBefore;
  std::int32_t result;
  std::int32_t stateAfter;
};

TEST_F(InputTest, TheInformationWindowFollowsTheBuildingUnderTheCursor) {
  Types("[OBJECT_START] [MODEL_NAME] b1");
  SmallMap();
  Building(2, 3, 0);
  Menu& inf = AddMenu("inf", 0.5f, 0.5f, 0.4f, 0.4f);
  const InformationCase cases[] = {
      {"a tool", 1, 2, 3, kMenuShown, 0, kMenuHidden},
      {"an empty cell", 0, 1, 1, kMenuShown, 0, kMenuHidden},
      {"a building", 0, 2, 3, kMenuHidden, 0, kMenuShown},
      {"off the map, shown", 0, -1, 3, kMenuShown, 0, kMenuShown},
      {"off the map, hidden", 0, 2, 11, kMenuHidden, 0, kMenuHidden},
  };
  for (const InformationCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolMode = c.tool;
    CursorCell = CellUnderCursor{c.row, c.column};
    inf.state = c.stateBefore;
    EXPECT_EQ(Input(inf, At(10, 10)), c.result);
    EXPECT_EQ(inf.state, c.stateAfter);
  }
  // Over the window itself it takes the mouse.
  PointAtCell(2, 3);
  EXPECT_EQ(Input(inf, At(500, 400)), 1);
}

struct CancelCase {
  const char* what;
  std::int32_t tool;
  std::int32_t right, middle;
  std::int32_t toolAfter, selectedAfter;
  bool popupClosed;
};

TEST_F(InputTest, TheRightButtonWithoutAToolOrAMiddleClickCancelsAndClosesThePopups) {
  const CancelCase cases[] = {
      {"right, no tool", 0, 1, 0, 0, -1, true},
      {"right with a tool", 1, 1, 0, 1, 5, false},
      {"middle with a tool", 1, 0, 1, 0, -1, true},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    menus.Clear();
    ToolMode = c.tool;
    SelectedBuildingType = 5;
    TextEntryActive = 1;
    Menu& bar = AddMenu("bar");
    bar.onByDefault = 1;
    Button& linked = AddButton(bar, "mc1", 0.0f, 0.0f, 0.1f, 0.1f, false);
    linked.state = kButtonNormal;
    Menu& market = AddMenu("production");
    ActivePopupMenu = &market;
    Mouse m = At(700, 500);
    m.right = c.right, m.middle = c.middle;
    Walk(m);
    EXPECT_EQ(ToolMode, c.toolAfter);
    EXPECT_EQ(SelectedBuildingType, c.selectedAfter);
    EXPECT_EQ(market.state == kMenuHidden, c.popupClosed);
    EXPECT_EQ(linked.state == kButtonHidden, c.popupClosed);
    EXPECT_EQ(bar.state, kMenuShown);
    EXPECT_EQ(ActivePopupMenu == nullptr, c.popupClosed);
  }
}

TEST_F(InputTest, EscapeDropsTheToolOnceInTwoHundredMilliseconds) {
  Menu& tools = AddMenu("tools");
  tools.onByDefault = 1;
  Button& linked = AddButton(tools, "mc1", 0.0f, 0.0f, 0.1f, 0.1f, false);
  linked.state = kButtonNormal;
  Menu& desc = AddMenu("desc");
  ToolMode = 1;
  SelectedBuildingType = 4;
  keys[kEscape] = kDown;
  EXPECT_EQ(Walk(At(700, 500)), (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(SelectedBuildingType, 0);  // where a cancel leaves -1
  EXPECT_EQ(desc.state, kMenuHidden);
  EXPECT_EQ(linked.state, kButtonHidden);
  EXPECT_FLOAT_EQ(pressTimes[kEscape], 100000.0f);
  // Held on 150 ms later, it does nothing; after 250 ms it acts again.
  ToolMode = 1;
  GameClock = 100150.0f;
  Walk(At(700, 500));
  EXPECT_EQ(ToolMode, 1);
  GameClock = 100250.0f;
  Walk(At(700, 500));
  EXPECT_EQ(ToolMode, 0);
}

TEST_F(InputTest, EscapeWithoutAToolOpensTheLoadAndSaveWindowWithTheSavedGames) {
  fs.AddFolder("/game/save_game");
  fs.AddFile("/game/save_game/harbour.sav", "x");
  fs.AddFile("/game/save_game/notes.txt", "x");
  Menu& tools = AddMenu("tools");
  tools.onByDefault = 1;
  Menu& desc = AddMenu("desc");
  Menu& window = AddMenu("load_save");
  window.state = kMenuHidden;
  Menu& after = AddMenu("production");
  std::snprintf(SaveGameName, sizeof SaveGameName, "old");
  keys[kEscape] = kDown;
  Walk(At(700, 500));
  EXPECT_EQ(window.state, kMenuShown);
  EXPECT_EQ(ActivePopupMenu, &window);
  ASSERT_EQ(window.fileCount, 1);
  EXPECT_EQ(window.fileList[0], "harbour.sav");
  EXPECT_STREQ(SaveGameName, "");
  EXPECT_EQ(TextEntryActive, 1);
  EXPECT_EQ(keys[kEscape], 0);  // consumed
  EXPECT_EQ(desc.state, kMenuHidden);
  EXPECT_EQ(after.state, kMenuHidden);  // the whole list, though the window moved to its end
  EXPECT_EQ(tools.state, kMenuShown);
  EXPECT_EQ(Cwd(), "/game");
}

TEST_F(InputTest, EscapeInsideABuildingLeavesTheViewAboveIt) {
  Types("[OBJECT_START] [MODEL_NAME] b23");
  BuildingTypes[0]->height = 4.0f;
  SmallMap();
  Building(2, 3, 0).MAP_TIP_POLJA = 2;
  Menu& bar = AddMenu("bar");
  struct Case {
    int row, column;
    float eyeY, targetY;
  };
  // On the building: above its roof; elsewhere on the map 10 units higher; off the map as
  // it was.
  const Case cases[] = {
      {2, 3, 2 * 1.6f + 4.0f + 6.0f, 2 * 1.6f + 4.0f + 5.0f}, {1, 1, 15.0f, 3.0f}, {-1, 0, 5.0f, 3.0f}};
  for (const Case& c : cases) {
    InsideBuildingMode = 1;
    FoundTreasureType = 2;
    CameraEye = D3DXVECTOR3(1.0f, 5.0f, 1.0f);
    CameraTarget = D3DXVECTOR3(1.0f, 3.0f, 2.0f);
    PointAtCell(c.row, c.column);
    keys[kEscape] = kDown;
    pressTimes[kEscape] = 0.0f;
    EXPECT_EQ(Input(bar, At(700, 500)), 1);
    EXPECT_EQ(InsideBuildingMode, 0);
    EXPECT_EQ(FoundTreasureType, -1);
    EXPECT_EQ(keys[kEscape], 0);
    EXPECT_FLOAT_EQ(CameraEye.y, c.eyeY);
    EXPECT_FLOAT_EQ(CameraTarget.y, c.targetY);
  }
}

TEST_F(InputTest, TheHitPointIsWhereTheCursorStoodBeforeThisFramesMovement) {
  Menu& bar = AddMenu("bar", 0.0f, 0.0f, 1.0f, 1.0f);
  Button& b = AddButton(bar, "rotate", 0.125f, 0.1666667f, 0.1f, 0.1f);  // pixels 100..180, 100..160
  Mouse m = At(105, 105);
  m.dx2 = 10;  // came from 95: not over the button yet
  Input(bar, m);
  EXPECT_EQ(b.state, kButtonNormal);
  Input(bar, At(105, 105));
  EXPECT_EQ(b.state, kButtonHovered);
  m = At(185, 105);
  m.dx2 = 10;  // came from 175: still over it, though the cursor has left
  Input(bar, m);
  EXPECT_EQ(b.state, kButtonHovered);
}

TEST_F(InputTest, AnOpenPopupCoversTheMenusUnderIt) {
  Menu& tools = AddMenu("tools", 0.0f, 0.0f, 1.0f, 1.0f);
  tools.onByDefault = 1;
  AddButton(tools, "mm13", 0.0f, 0.0f, 0.25f, 0.25f);
  Menu& window = AddMenu("production", 0.0f, 0.0f, 0.5f, 0.5f);
  window.state = kMenuHidden;
  ShowMenu(&window, menus);
  ASSERT_EQ(ActivePopupMenu, &window);
  EXPECT_EQ(Input(tools, ClickAt(10, 10)), 1);  // over the menu, but covered: no hit, no action
  EXPECT_EQ(ToolMode, 0);
  window.x = 0.6f;
  EXPECT_EQ(Input(tools, ClickAt(10, 10)), 1);
  EXPECT_EQ(ToolMode, 2);
}

TEST_F(InputTest, ADraggedMenuStopsAtTheScreensBorder) {
  Menu& window = AddMenu("research", 0.0f, 0.0f, 1.0f, 1.0f);
  window.clickable = 1;
  Menu& bar = AddMenu("bar", 0.0f, 0.0f, 1.0f, 1.0f);
  struct Case {
    int x;
    bool moves;
  };
  const Case cases[] = {{0, false}, {1, true}, {400, true}, {798, true}, {799, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    window.y = 0.0f;
    Mouse m = At(c.x, 306);
    m.dy2 = 6, m.left = 1;
    Input(window, m);
    EXPECT_FLOAT_EQ(window.y, c.moves ? 0.01f : 0.0f);
  }
  // A menu that may not be dragged follows only in the drag mode of the debug keys.
  Mouse m = At(400, 306);
  m.dy2 = 6, m.left = 1;
  Input(bar, m);
  EXPECT_FLOAT_EQ(bar.y, 0.0f);
  MenuDragMode = 1;
  Input(bar, m);
  EXPECT_FLOAT_EQ(bar.y, 0.01f);
}

TEST_F(InputTest, AHeldButtonRepeatsFiveTimesASecondAndACameraButtonActsEveryFrame) {
  Menu& view = AddMenu("view", 0.0f, 0.0f, 1.0f, 1.0f);
  AddButton(view, "orbit_l", 0.0f, 0.0f, 0.5f, 0.5f);
  int repeats = 0, commands = 0, frames = 0;
  for (float t = 100000.0f; t < 101000.0f; t += 10.0f) {
    GameClock = t;
    Mouse held = At(10, 10);
    held.left = 1;
    GameCommand = 0;
    Input(view, held);
    repeats += ButtonRepeatTime == t ? 1 : 0;  // a repeat step ran in this frame
    commands += GameCommand == Command::OrbitLeft ? 1 : 0;
    ++frames;
  }
  EXPECT_EQ(repeats, 5);
  EXPECT_EQ(commands, frames);
  // The release frame is a click, not a hold.
  GameCommand = 0;
  Input(view, ClickAt(10, 10));
  EXPECT_EQ(GameCommand, 0);
}

TEST_F(InputTest, AClickShowsItsLinkedButtonsAndMenusAndSpendsTheClickForTheMenusAfter) {
  Menu& build = AddMenu("r", 0.0f, 0.0f, 0.5f, 0.5f);
  build.onByDefault = 1;
  AddButton(build, "details", 0.0f, 0.0f, 0.1f, 0.1f);
  Button& category = AddButton(build, "mc4", 0.0f, 0.2f, 0.1f, 0.1f, false);
  category.AddEnableLink("details");
  Menu& desc = AddMenu("desc", 0.5f, 0.5f);
  desc.state = kMenuHidden;
  desc.AddEnableLink("details");
  Menu& under = AddMenu("tools", 0.0f, 0.0f, 1.0f, 1.0f);
  under.onByDefault = 1;
  AddButton(under, "mm16", 0.0f, 0.0f, 0.2f, 0.2f).SetTooltip("Demolish ");

  Walk(ClickAt(10, 10));
  EXPECT_EQ(category.state, kButtonNormal);
  EXPECT_EQ(category.linkDepth, 1);
  EXPECT_EQ(desc.state, kMenuShown);
  EXPECT_EQ(ActivePopupMenu, &desc);
  // The tools' button under the point is hovered (its tooltip is the last one written) but
  // saw no click.
  EXPECT_EQ(ToolMode, 0);
  EXPECT_STREQ(PendingTooltip, "Demolish ");
}

TEST_F(InputTest, MinimiseAndMaximiseToggleTheMenu) {
  Menu& news = AddMenu("comments", 0.0f, 0.0f, 0.5f, 0.4f);
  AddButton(news, "minimize", 0.0f, 0.0f, 0.02f, 0.02f);
  Input(news, ClickAt(2, 2));
  EXPECT_EQ(news.minimised, 1);
  EXPECT_FLOAT_EQ(news.w, 0.025f);
  Input(news, ClickAt(2, 2));
  EXPECT_EQ(news.minimised, 0);
  EXPECT_FLOAT_EQ(news.w, 0.5f);
}

}  // namespace
