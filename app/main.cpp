// The game program. The start of the entry sequence: the game folder, the debug switch
// and the two logs. The window, the device and the game loop come next.
#include <cstdio>

#include "app/logs.h"
#include "app/root_path.h"

int main() {
  CaptureRootPath();
  if (RootPath[0] == '\0') {
    // Every file access starts from RootPath; without it files would land elsewhere.
    std::fprintf(stderr, "Brinemoor: the path of the game folder is too long.\n");
    return 0;
  }
  ReadDebugSwitch();
  StartLogs();
  std::printf("Brinemoor: game folder %s (debug %d). The game itself does not start yet.\n", RootPath,
              static_cast<int>(DebugMode));
  return 0;
}
