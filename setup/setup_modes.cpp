#include "setup/setup_modes.h"

// The listing of adapters, devices and modes joins here once the display-device list is
// shared with the game; until then the dialog reports that no device was found.
SetupDeviceList ListSetupDevices() { return {}; }
