// The game program. The entry sequence so far: the game folder, the debug switch and the two
// logs. The framework's start-up (D3DAppFramework::Startup) and its message loop follow once
// device creation (Initialize3DEnvironment) can be plugged into the application object.
#include <cstdio>

#include "app/framework.h"
#include "app/root_path.h"

int main() {
  if (!EnterProgram()) return 0;
  std::printf("Brinemoor: game folder %s (debug %d). The game itself does not start yet.\n", RootPath,
              static_cast<int>(DebugMode));
  return 0;
}
