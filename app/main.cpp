// The game program: the one application object, built before main like the game's other
// globals, and the entry function that runs it with GDI text drawn on the real window.
#include "app/game_app.h"
#include "platform/window/window_surfaces.h"

namespace {
GameApp TheApp;
}  // namespace

int main() {
  SetWindowSurfaces(&SdlWindowSurfaces());
  const int result = WinMain(TheApp, nullptr);
  SetWindowSurfaces(nullptr);
  return result;
}
