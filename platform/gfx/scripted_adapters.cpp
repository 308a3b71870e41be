/*
 * Answers adapter and device queries from a table that a test fills in, without asking any real
 * driver. Most queries first look up the device by adapter number and type, then compare the
 * request with the lists stored for it. Nothing is cached, so a change to the table shows in the
 * next answer. BeforeCreate also counts attempts and returns the result scripted for the device.
 */
#include "platform/gfx/scripted_adapters.h"

#include <algorithm>

#include "platform/gfx/device_core.h"

D3DCAPS8 ScriptedAdapters::WindowedCaps(bool hardwareTnL, bool pure) {
  D3DCAPS8 caps = gfx::DeviceCore::CommonCaps();
  // Replaces all the common device capability bits, so only the two chosen here can be set.
  caps.DevCaps = (hardwareTnL ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0u) | (pure ? D3DDEVCAPS_PUREDEVICE : 0u);
  return caps;
}

// Gives the first device of that type, or null for an unknown adapter or type. The pointer leads
// into the table and does not outlast a change to its vectors.
const ScriptedAdapters::Device* ScriptedAdapters::Find(UINT adapter, D3DDEVTYPE type) const {
  if (adapter >= adapters.size()) return nullptr;
  for (const Device& d : adapters[adapter].devices)
    if (d.type == type) return &d;
  return nullptr;
}

HRESULT ScriptedAdapters::Identifier(UINT adapter, D3DADAPTER_IDENTIFIER8& id) {
  if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
  id = {};
  CopyIdentifierText(id.Description, adapters[adapter].description);
  CopyIdentifierText(id.Driver, "scripted");
  return D3D_OK;
}

HRESULT ScriptedAdapters::DesktopMode(UINT adapter, D3DDISPLAYMODE& mode) {
  if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
  mode = adapters[adapter].desktop;
  return D3D_OK;
}

std::vector<D3DDISPLAYMODE> ScriptedAdapters::Modes(UINT adapter) {
  return adapter < adapters.size() ? adapters[adapter].modes : std::vector<D3DDISPLAYMODE>{};
}

HRESULT ScriptedAdapters::Caps(UINT adapter, D3DDEVTYPE type, D3DCAPS8& caps) {
  const Device* d = Find(adapter, type);
  // Tells a missing adapter from an existing one that lacks this device type.
  if (d == nullptr) return adapter < adapters.size() ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
  caps = d->caps;
  // Overwrites whatever the table holds, so the caps always match the request.
  caps.DeviceType = type;
  caps.AdapterOrdinal = adapter;
  return D3D_OK;
}

HRESULT ScriptedAdapters::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                          D3DFORMAT backBufferFormat, BOOL windowed) {
  const Device* d = Find(adapter, type);
  if (d == nullptr) return D3DERR_NOTAVAILABLE;
  if (backBufferFormat != displayFormat) return D3DERR_NOTAVAILABLE;
  // In a window the format must also be the desktop's, as no mode change can supply another.
  if (windowed) return d->windowed && displayFormat == adapters[adapter].desktop.Format ? D3D_OK : D3DERR_NOTAVAILABLE;
  const auto& f = d->fullScreenFormats;
  return std::find(f.begin(), f.end(), displayFormat) != f.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ScriptedAdapters::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                            D3DFORMAT checkFormat) {
  const Device* d = Find(adapter, type);
  if (d == nullptr) return D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    const auto& f = d->depthFormats;
    return std::find(f.begin(), f.end(), checkFormat) != f.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  // Any other usage follows one texture format rule, the same for every device in the table.
  return IsTextureFormatOfGl(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ScriptedAdapters::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                 D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
  if (renderTargetFormat != adapterFormat) return D3DERR_NOTAVAILABLE;
  // Once the target matches the adapter format, only the device's depth format list decides.
  return CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depthStencilFormat);
}

HRESULT ScriptedAdapters::CheckMultiSample(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                           D3DMULTISAMPLE_TYPE samples) {
  const Device* d = Find(adapter, type);
  if (d == nullptr) return D3DERR_NOTAVAILABLE;
  // No multisampling is accepted without being listed.
  if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
  const auto& m = d->multiSamples;
  return std::find(m.begin(), m.end(), samples) != m.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ScriptedAdapters::BeforeCreate(UINT adapter, D3DDEVTYPE type) {
  // Counted before the lookup, so failed attempts are included.
  ++creates;
  const Device* d = Find(adapter, type);
  if (d == nullptr) return D3DERR_INVALIDCALL;
  return d->createResult;
}
