// The display modes the setup program offers: the first adapter's first device.
#pragma once

#include "setup/setup_dialog.h"

SetupDeviceList ListSetupDevices();
