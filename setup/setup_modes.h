// The display modes the setup program offers: the first adapter's first device.
#pragma once

#include "platform/gfx/d3d8.h"
#include "setup/setup_dialog.h"

// The setup's acceptance rule: hardware vertex processing is refused, the rest accepted.
HRESULT ConfirmVertexProcessing(const D3DCAPS8& caps, DWORD behaviorFlags, D3DFORMAT format);

SetupDeviceList ListSetupDevices();
