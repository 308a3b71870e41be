// The adapters' headless twin: a table of adapters for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/adapters.h"

// The headless adapters: a table of adapters with their modes, caps per device type, the
// formats each device type takes, and creations that fail.
class ScriptedAdapters final : public AdapterSource {
 public:
  struct Device {
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS8 caps{};
    // Display formats the device takes full screen (back buffer in the same format).
    std::vector<D3DFORMAT> fullScreenFormats;
    // Whether it renders into a window of the desktop's format.
    bool windowed = true;
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
    std::vector<D3DMULTISAMPLE_TYPE> multiSamples;
    HRESULT createResult = D3D_OK;
  };
  struct Adapter {
    std::string description;
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;
    std::vector<Device> devices;
  };
  std::vector<Adapter> adapters;
  int creates = 0;

  // Caps of a device that renders windowed, with or without hardware transform and lighting.
  static D3DCAPS8 WindowedCaps(bool hardwareTnL, bool pure = false);

  UINT AdapterCount() override { return UINT(adapters.size()); }
  HRESULT Identifier(UINT adapter, D3DADAPTER_IDENTIFIER8& id) override;
  HRESULT DesktopMode(UINT adapter, D3DDISPLAYMODE& mode) override;
  std::vector<D3DDISPLAYMODE> Modes(UINT adapter) override;
  HRESULT Caps(UINT adapter, D3DDEVTYPE type, D3DCAPS8& caps) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthStencilFormat) override;
  HRESULT CheckMultiSample(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                           D3DMULTISAMPLE_TYPE samples) override;
  HRESULT BeforeCreate(UINT adapter, D3DDEVTYPE type) override;

 private:
  const Device* Find(UINT adapter, D3DDEVTYPE type) const;
};
