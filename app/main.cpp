// The game program: the one application object, built before main like the game's other
// globals, and the entry function that runs it with GDI text drawn on the real window.
#include <cstdio>
#include <string>

#include "app/game_app.h"
#include "platform/window/window.h"
#include "platform/window/window_surfaces.h"

namespace {
GameApp TheApp;
}  // namespace

int main() {
  // Without a display the game would run unseen: it says so and stops before it starts.
  std::string why;
  if (!OpenDisplay(why)) {
    std::fprintf(stderr, "brinemoor: %s\n", why.c_str());
    return 1;
  }
  SetWindowSurfaces(&SdlWindowSurfaces());
  const int result = WinMain(TheApp, nullptr);
  SetWindowSurfaces(nullptr);
  return result;
}
