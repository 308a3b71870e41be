// The frame's menu walk: every menu offered the input once, in the order the list had when
// the walk began, though a menu put on top moves to the list's end; in the main menu only
// its screens and its two windows.
#include <gtest/gtest.h>

#include "app/core/game_state.h"
#include "app/game_app.h"
#include "app/menu_walk.h"
#include "colony/messages.h"
#include "ui/menu_input.h"

namespace {

class MenuWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiScreenWidth = 800;
    UiScreenHeight = 600;
    ToolMode = 0;
    ActivePopupMenu = nullptr;
  }
  void TearDown() override {
    app.menus.Clear();
    ClearMessageLists();
    ActivePopupMenu = nullptr;
    InMainMenu = 1;
    ToolMode = 0;
    TextEntryActive = 0;
  }
  Menu& Add(const char* name, std::int32_t state, std::int32_t onByDefault) {
    Menu& m = *app.menus.Append();
    m.SetName(name);
    m.w = m.h = 1.0f;
    m.state = state;
    m.onByDefault = onByDefault;
    return m;
  }
  GameApp app;
};

TEST_F(MenuWalkTest, AMenuPutOnTopDuringTheWalkEndsItNeitherEarlyNorTwice) {
  InMainMenu = 0;
  Add("bar", kMenuShown, 1);
  Menu& request = Add("special_requests", kMenuHidden, 0);
  request.w = request.h = 0.1f;
  Menu& tools = Add("tools", kMenuShown, 1);
  Button& raise = *tools.AddButton("mm13", 0.5f, 0.5f, 0.1f, 0.1f);
  raise.onByDefault = 1;
  Requests.queue.push_back(QueuedMessage{0, 0.0f});
  app.cursorX = 420;
  app.cursorY = 320;
  app.leftClick = 1;
  // The request's window opens and moves to the end; the tools after it still get the
  // click, once.
  EXPECT_TRUE(WalkMenus(app));
  EXPECT_EQ(request.state, kMenuShown);
  EXPECT_EQ(request.next, nullptr);
  EXPECT_EQ(ToolMode, 2);
}

TEST_F(MenuWalkTest, TheMainMenuOffersTheInputOnlyToItsScreensAndWindows) {
  InMainMenu = 1;
  Menu& tools = Add("tools", kMenuShown, 1);
  tools.AddButton("mm13", 0.0f, 0.0f, 1.0f, 1.0f)->onByDefault = 1;
  Add("_mainmenu", kMenuShown, 1);
  app.cursorX = app.cursorY = 10;
  app.leftClick = 1;
  EXPECT_TRUE(WalkMenus(app));  // the main-menu screen has the mouse
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(tools.buttons->state, kButtonNormal);  // never hit-tested
}

}  // namespace
