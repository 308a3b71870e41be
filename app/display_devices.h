// The game's side of the display device list: its acceptance rule, the listing with the
// choice of the windowed start-up device, and the device statistics text.
#pragma once

#include <string>

#include "common/device_list.h"

// The game rejects hardware vertex processing (mixed or software is used instead).
HRESULT GameAcceptDevice(const D3DCAPS8& caps, DWORD behaviorFlags, D3DFORMAT format);

// The result of the game's listing: the status (0, 0x82000003 no usable adapter,
// 0x82000004 no device renders windowed) and, when only the reference device renders
// windowed, the warning code to show (0x82000005..0x82000009; 0 otherwise).
struct EnumerationResult {
  HRESULT status = S_OK;
  HRESULT referenceWarning = S_OK;
};

// Lists with the game's rules and makes the first device that renders windowed current
// (setting `windowed`).
EnumerationResult EnumerateDisplayDevices(IDirect3D8& d3d, const DeviceListRules& rules, DeviceList& list,
                                          BOOL& windowed);

// "HAL (mixed vp): <adapter>" and the like.
std::string DeviceStatsText(D3DDEVTYPE type, DWORD behaviorFlags, const char* adapterDescription);
