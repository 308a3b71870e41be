/*
 * Applies the game's own policy to the general device listing. EnumerateDisplayDevices fills the
 * list, then walks adapters and devices in order and makes the first windowed one current. Finding
 * only a reference device is still a success, with a warning kept apart from the status so that
 * the caller can show it and go on.
 */
#include "app/display_devices.h"

#include "app/core/error_message.h"

HRESULT GameAcceptDevice(const D3DCAPS8&, DWORD behaviorFlags, D3DFORMAT) {
  return (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? E_FAIL : S_OK;
}

EnumerationResult EnumerateDisplayDevices(IDirect3D8& d3d, const DeviceListRules& rules, DeviceList& list,
                                          BOOL& windowed) {
  EnumerationResult result;
  ListDisplayDevices(d3d, rules, list);
  if (list.adapterCount == 0) {
    result.status = kAppErrNoCompatibleDevices;
    return result;
  }
  for (DWORD a = 0; a < list.adapterCount; ++a) {
    AdapterInfo& adapter = list.adapters[a];
    for (DWORD d = 0; d < adapter.deviceCount; ++d) {
      if (!adapter.devices[d].windowed) continue;
      list.currentAdapter = a;
      adapter.currentDevice = d;
      windowed = 1;
      if (adapter.devices[d].deviceType == D3DDEVTYPE_REF) {
        const DeviceListFacts& f = list.facts;
        // The first unmet condition decides the warning, from the broadest to the narrowest. If a
        // HAL device passed the format test and got a mode but cannot render windowed, the result
        // is kAppErrNoWindowedHal, whatever the desktop fact says.
        result.referenceWarning = !f.halFormatPassed      ? kAppErrNoHardwareDevice
                                  : !f.halGotMode         ? kAppErrHalNotCompatible
                                  : !f.halCanWindowed     ? kAppErrNoWindowedHal
                                  : !f.halDesktopWindowed ? kAppErrNoDesktopHal
                                                          : kAppErrNoHalThisMode;
      }
      return result;
    }
  }
  result.status = kAppErrNoWindowableDevices;
  return result;
}

std::string DeviceStatsText(D3DDEVTYPE type, DWORD behaviorFlags, const char* adapterDescription) {
  std::string text = type == D3DDEVTYPE_REF ? "REF" : type == D3DDEVTYPE_HAL ? "HAL" : "SW";
  const char* simulated = type == D3DDEVTYPE_HAL ? "" : "simulated ";
  // A pure device also carries the hardware flag, so this test has to precede the plain hardware
  // one. A reference device with both flags gives "REF (simulated pure hw vp)".
  if ((behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (behaviorFlags & D3DCREATE_PUREDEVICE))
    text += std::string(" (") + simulated + "pure hw vp)";
  else if (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
    text += std::string(" (") + simulated + "hw vp)";
  else if (behaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)
    text += std::string(" (") + simulated + "mixed vp)";
  else if (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
    text += " (sw vp)";
  if (type == D3DDEVTYPE_HAL) {
    text += ": ";
    text += adapterDescription != nullptr ? adapterDescription : "";
  }
  return text;
}
