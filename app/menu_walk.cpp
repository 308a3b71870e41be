// The menu walk of the frame update: each menu offered the frame's input in list order.
#include "app/menu_walk.h"

#include <cstring>
#include <vector>

#include "app/core/game_state.h"
#include "app/game_app.h"

namespace {

// In the main menu only its screens (names beginning with '_') and the two windows it
// opens take input.
bool TakesInput(const Menu& menu) {
  if (!InMainMenu) return true;
  return menu.name[0] == '_' || std::strcmp(menu.name, "load_save") == 0 || std::strcmp(menu.name, "options") == 0;
}

}  // namespace

bool WalkMenus(GameApp& app) {
  // The walk goes over the list as it stood when the walk began: a menu put on top moves to
  // the end of the list, and following it there would end the walk early or visit a menu
  // twice.
  std::vector<Menu*> order;
  for (Menu* m = app.menus.head; m != nullptr; m = m->next) order.push_back(m);
  bool interfaceHasMouse = false;
  for (Menu* m : order) {
    if (!TakesInput(*m)) continue;  // tested anew for each menu: leaving the game changes it
    const std::int32_t result =
        m->HandleInput(app.cursorX, app.cursorY, 2 * app.mouseDx, 2 * app.mouseDy, &app.leftClick, app.leftDown,
                       app.rightDown, app.middleClick, app.menus, app.keyState, app.keyPressTime);
    if (result > 0) interfaceHasMouse = true;
    if (result == 2) break;  // the screen changed
  }
  return interfaceHasMouse;
}
