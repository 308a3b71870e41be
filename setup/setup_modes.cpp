/*
 * Lists the first adapter's first device and its display modes for the setup dialog, filtering
 * devices through a rule callback.
 */
#include "setup/setup_modes.h"

#include <memory>

#include "common/device_list.h"
#include "platform/gfx/adapters.h"

// Refuses any behaviour that includes hardware vertex processing and accepts the rest; the
// capabilities and format play no part.
HRESULT ConfirmVertexProcessing(const D3DCAPS8&, DWORD behaviorFlags, D3DFORMAT) {
  return (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? E_FAIL : S_OK;
}

SetupDeviceList ListSetupDevices() {
  SetupDeviceList result;
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (d3d == nullptr) return result;
  DeviceListRules rules;
  rules.acceptDevice = ConfirmVertexProcessing;
  auto list = std::make_unique<DeviceList>();
  ListDisplayDevices(*d3d, rules, *list);
  d3d->Release();
  // With no adapter, found is still false, which makes the dialog show its warning.
  if (list->adapterCount == 0) return result;
  const AdapterInfo& adapter = list->adapters[0];
  const DeviceInfo& device = adapter.devices[0];
  result.found = true;
  result.adapterDescription = adapter.identifier.Description;
  result.deviceType = device.description;
  for (DWORD m = 0; m < device.modeCount; ++m) {
    const ModeInfo& mode = device.modes[m];
    result.modes.push_back({int(mode.width), int(mode.height), FormatBitsPerPixel(mode.format)});
  }
  return result;
}
