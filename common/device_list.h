// The display device list: every adapter with its hardware and reference devices and the
// display modes each can use, in the display-mode order. The game and the setup program
// build it with the same listing, each with its own acceptance rule for vertex processing.
#pragma once

#include <array>
#include <functional>

#include "platform/gfx/d3d8.h"

constexpr DWORD kMaxAdapters = 10;
constexpr DWORD kMaxDevicesPerAdapter = 5;
constexpr DWORD kMaxModesPerDevice = 150;

struct ModeInfo {
  DWORD width = 0, height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  DWORD behaviorFlags = 0;
  D3DFORMAT depthStencilFormat = D3DFMT_UNKNOWN;  // 0 when no depth buffer is wanted
};

struct DeviceInfo {
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  D3DCAPS8 caps{};
  const char* description = nullptr;  // "HAL" or "REF"
  BOOL canDoWindowed = 0;
  DWORD modeCount = 0;
  std::array<ModeInfo, kMaxModesPerDevice> modes{};
  DWORD currentMode = 0;
  BOOL windowed = 0;
  D3DMULTISAMPLE_TYPE multiSampleType = D3DMULTISAMPLE_NONE;
};

struct AdapterInfo {
  D3DADAPTER_IDENTIFIER8 identifier{};
  D3DDISPLAYMODE desktopMode{};
  DWORD deviceCount = 0;
  std::array<DeviceInfo, kMaxDevicesPerAdapter> devices{};
  DWORD currentDevice = 0;
};

// The display-mode order: format descending (so the 16-bit formats come before the 32-bit
// ones), then width ascending, then height ascending. Returns -1, 0 or 1.
int CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);

// What differs between the listings of the game and of the setup program.
struct DeviceListRules {
  // 0 accepts the behaviour flags for the format; a negative code rejects them.
  using AcceptRule = std::function<HRESULT(const D3DCAPS8& caps, DWORD behaviorFlags, D3DFORMAT format)>;
  AcceptRule acceptDevice;
  // Depth/stencil search per format (off: the depth format stays 0).
  bool useDepthBuffer = false;
  int minDepthBits = 16, minStencilBits = 0;
  // The screen size the current mode is chosen by; 0 x 0 chooses the first mode.
  int screenWidth = 0, screenHeight = 0, screenBpp = 0;
  // Capacities: adapters, collected modes and formats per adapter.
  DWORD maxAdapters = kMaxAdapters, maxCollectedModes = 100, maxFormats = 20;
};

// Facts noted while listing, for the warning shown when only the reference device renders
// windowed.
struct DeviceListFacts {
  bool halFormatPassed = false;     // a hardware device type took some format full screen
  bool halCanWindowed = false;      // the hardware device reports that it renders windowed
  bool halDesktopWindowed = false;  // ... and it took the desktop's format
  bool halGotMode = false;          // a hardware device got at least one mode
};

// The list as the framework keeps it.
struct DeviceList {
  std::array<AdapterInfo, kMaxAdapters> adapters{};
  DWORD adapterCount = 0;
  DWORD currentAdapter = 0;
  DeviceListFacts facts;

  AdapterInfo& CurrentAdapter() { return adapters[currentAdapter]; }
  DeviceInfo& CurrentDevice() { return CurrentAdapter().devices[CurrentAdapter().currentDevice]; }
  ModeInfo& CurrentMode() { return CurrentDevice().modes[CurrentDevice().currentMode]; }
};

// Lists the adapters of `d3d` into `list` (emptied first): adapters without a device with a
// mode and devices without a mode are left out.
void ListDisplayDevices(IDirect3D8& d3d, const DeviceListRules& rules, DeviceList& list);

// The first depth/stencil format with at least the minimum bits that the adapter takes for
// `adapterFormat` and that matches it as render target; false when there is none.
bool ChooseDepthStencilFormat(IDirect3D8& d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, int minDepthBits,
                              int minStencilBits, D3DFORMAT* format);
