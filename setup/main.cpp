// The setup program: run in the game folder, it shows the "Setup" dialog and writes
// "options.inf" there when the player presses OK.
#include <cstdio>

#include "platform/dialogs/dialogs.h"
#include "platform/window/window.h"
#include "setup/setup_dialog.h"
#include "setup/setup_modes.h"

namespace {
SetupApp TheApp(&ListSetupDevices);
}  // namespace

int main() {
  if (!DialogDisplayAvailable()) {
    std::fprintf(stderr,
                 "brinemoor-setup: no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
                 "(QT_QPA_PLATFORM=offscreen with SDL_VIDEODRIVER=offscreen runs it without one, showing nothing)\n");
    return 1;
  }
  // The dialog is Qt's: Ctrl+C and SIGTERM end the program, as they end any dialog program.
  LeaveSignalsToTheirDefault();
  TheApp.InitInstance();
  return 0;
}
