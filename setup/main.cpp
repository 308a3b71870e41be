// The setup program: run in the game folder, it shows the "Setup" dialog and writes
// "options.inf" there when the player presses OK.
#include "setup/setup_dialog.h"
#include "setup/setup_modes.h"

int main() { return RunSetup(&ListSetupDevices); }
