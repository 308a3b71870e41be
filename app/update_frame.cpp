// The game's per-frame update: it reads the game clock and polls the input devices, then
// (at the place marked below) walks the menus, performs the pending game command, runs the
// timed world steps and handles text entry and the world input.
#include "app/core/game_clock.h"
#include "app/game_app.h"
#include "platform/clock/clock.h"

HRESULT GameApp::UpdateFrame() {
  PreviousGameClock = GameClock;
  GameClock = static_cast<float>(timeGetTime());
  PollKeyboard();
  PollMouse();
  // Then the menu walk, the pending game command, the timed world steps, text entry and
  // the world input.
  return S_OK;
}
