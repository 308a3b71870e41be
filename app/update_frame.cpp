// The game's per-frame update. It reads the game clock and polls the input devices; the
// menus, game commands, timed world steps and world input join it with their systems.
#include "app/game_app.h"
#include "app/core/game_clock.h"
#include "platform/clock/clock.h"

HRESULT GameApp::UpdateFrame() {
  PreviousGameClock = GameClock;
  GameClock = static_cast<float>(timeGetTime());
  PollKeyboard();
  PollMouse();
  // Added with the menus, game commands and the colony: the menu walk, the pending
  // command, the timed world steps, text entry and the world input.
  return S_OK;
}
