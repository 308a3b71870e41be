/*
 * Builds the display list by asking Direct3D what each adapter supports. ListDisplayDevices
 * gathers an adapter's distinct modes and their formats, sorts the modes, then has ListDevice test
 * every format for the hardware and the reference device and keep the modes whose format passed.
 * Adapters and devices are filled in place in the next free slot, and the count moves on only when
 * the entry is kept, so a rejected one is overwritten by its successor. The facts gather over all
 * adapters listed.
 */
#include "common/device_list.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/adapters.h"

// The refresh rate takes no part, so modes that differ only in it compare equal. Formats go by
// enum value: D3DFMT_R5G6B5 (23) comes before D3DFMT_X8R8G8B8 (22).
int CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  if (a.Format != b.Format) return a.Format > b.Format ? -1 : 1;
  if (a.Width != b.Width) return a.Width < b.Width ? -1 : 1;
  if (a.Height != b.Height) return a.Height < b.Height ? -1 : 1;
  return 0;
}

// Takes the first fit in a fixed order, not the deepest. With minimums of 24 and 8, D16 and D15S1
// fail on depth and D24X8 on stencil, so D24S8 is the first one the adapter is asked about.
// `format` may be null for a plain yes or no, and is left untouched on false.
bool ChooseDepthStencilFormat(IDirect3D8& d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, int minDepthBits,
                              int minStencilBits, D3DFORMAT* format) {
  static constexpr D3DFORMAT kOrder[] = {D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D24X8,
                                         D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
  for (D3DFORMAT candidate : kOrder) {
    const DepthStencilBits bits = DepthStencilFormatBits(candidate);
    if (bits.depth < minDepthBits || bits.stencil < minStencilBits) continue;
    if (FAILED(d3d.CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate)))
      continue;
    if (FAILED(d3d.CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat, candidate))) continue;
    if (format != nullptr) *format = candidate;
    return true;
  }
  return false;
}

namespace {

// The behaviour flags to try for a device, most hardware first.
std::vector<DWORD> BehaviourCandidates(const D3DCAPS8& caps) {
  if (!(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) return {D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  std::vector<DWORD> order;
  // A pure device is only valid together with hardware vertex processing, hence the combined
  // flags.
  if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) order.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
  order.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING);
  order.push_back(D3DCREATE_MIXED_VERTEXPROCESSING);
  order.push_back(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  return order;
}

// The verdict on one format, worked out once and then shared by all modes of that format.
struct FormatChoice {
  D3DFORMAT format;
  bool usable = false;
  DWORD behaviorFlags = 0;
  D3DFORMAT depth = D3DFMT_UNKNOWN;
};

// Fills `device` for one device type; returns whether it got a mode.
bool ListDevice(IDirect3D8& d3d, UINT adapter, const AdapterInfo& info, D3DDEVTYPE type,
                const std::vector<D3DDISPLAYMODE>& modes, const std::vector<D3DFORMAT>& formats,
                const DeviceListRules& rules, DeviceListFacts& facts, DeviceInfo& device) {
  device = DeviceInfo{};
  device.deviceType = type;
  d3d.GetDeviceCaps(adapter, type, &device.caps);
  device.description = type == D3DDEVTYPE_HAL ? "HAL" : "REF";
  const bool hal = type == D3DDEVTYPE_HAL;
  const bool rendersWindowed = (device.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
  bool desktopUsable = false;

  std::vector<FormatChoice> choices;
  for (D3DFORMAT format : formats) {
    FormatChoice choice{format};
    if (FAILED(d3d.CheckDeviceType(adapter, type, format, format, FALSE))) {
      choices.push_back(choice);
      continue;
    }
    if (hal) {
      // Noted before the acceptance rule and the depth search run, so these facts can hold for a
      // device that ends up without a mode.
      facts.halFormatPassed = true;
      if (rendersWindowed) {
        facts.halCanWindowed = true;
        if (format == info.desktopMode.Format) facts.halDesktopWindowed = true;
      }
    }
    for (DWORD flags : BehaviourCandidates(device.caps)) {
      // The first flags accepted win; without a rule that is the first candidate.
      if (rules.acceptDevice && FAILED(rules.acceptDevice(device.caps, flags, format))) continue;
      choice.usable = true;
      choice.behaviorFlags = flags;
      break;
    }
    // A format without a fitting depth buffer is dropped even though its behaviour flags were
    // accepted.
    if (choice.usable && rules.useDepthBuffer &&
        !ChooseDepthStencilFormat(d3d, adapter, type, format, rules.minDepthBits, rules.minStencilBits, &choice.depth))
      choice.usable = false;
    if (choice.usable && format == info.desktopMode.Format) desktopUsable = true;
    choices.push_back(choice);
  }

  for (const D3DDISPLAYMODE& mode : modes) {
    if (device.modeCount >= kMaxModesPerDevice) break;
    // A mode whose format was left out of `formats` at the capacity limit finds no choice here and
    // is skipped.
    auto it = std::find_if(choices.begin(), choices.end(),
                           [&](const FormatChoice& c) { return c.format == mode.Format && c.usable; });
    if (it == choices.end()) continue;
    device.modes[device.modeCount++] = {mode.Width, mode.Height, mode.Format, it->behaviorFlags, it->depth};
    if (hal) facts.halGotMode = true;
  }

  // The current mode: the first of the screen size with its bits per pixel, else the last
  // of that size, else the first.
  for (DWORD m = 0; m < device.modeCount; ++m) {
    const ModeInfo& mode = device.modes[m];
    if (int(mode.width) != rules.screenWidth || int(mode.height) != rules.screenHeight) continue;
    device.currentMode = m;
    // Asked for 1024 x 768 at 32 bits, the 16-bit mode of that size comes first in the order and
    // is recorded, then the 32-bit one replaces it and ends the search.
    if (FormatBitsPerPixel(mode.format) == rules.screenBpp) break;
  }

  // A window shares the desktop's format, so that format must have passed as well as the caps bit.
  if (desktopUsable && rendersWindowed) {
    device.canDoWindowed = 1;
    device.windowed = 1;
  }
  return device.modeCount > 0;
}

}  // namespace

void ListDisplayDevices(IDirect3D8& d3d, const DeviceListRules& rules, DeviceList& list) {
  list.adapterCount = 0;
  list.currentAdapter = 0;
  list.facts = {};
  const UINT adapters = d3d.GetAdapterCount();
  for (UINT a = 0; a < adapters && list.adapterCount < std::min(rules.maxAdapters, kMaxAdapters); ++a) {
    AdapterInfo& info = list.adapters[list.adapterCount];
    info = AdapterInfo{};
    d3d.GetAdapterIdentifier(a, 0, &info.identifier);
    d3d.GetAdapterDisplayMode(a, &info.desktopMode);

    std::vector<D3DDISPLAYMODE> modes;
    // The desktop format is tested even if no listed mode uses it, because windowed use depends on
    // it.
    std::vector<D3DFORMAT> formats{info.desktopMode.Format};
    const UINT modeCount = d3d.GetAdapterModeCount(a);
    for (UINT m = 0; m < modeCount; ++m) {
      D3DDISPLAYMODE mode{};
      if (FAILED(d3d.EnumAdapterModes(a, m, &mode))) continue;
      if (mode.Width < 800 || mode.Height < 600) continue;
      mode.RefreshRate = 0;
      // With the rate ignored, 1024 x 768 at 60 Hz and at 75 Hz in one format become a single
      // entry.
      if (std::any_of(modes.begin(), modes.end(),
                      [&](const D3DDISPLAYMODE& c) { return CompareDisplayModes(c, mode) == 0; }))
        continue;
      if (modes.size() >= rules.maxCollectedModes) continue;
      modes.push_back(mode);
      if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end() && formats.size() < rules.maxFormats)
        formats.push_back(mode.Format);
    }
    std::stable_sort(modes.begin(), modes.end(),
                     [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) { return CompareDisplayModes(x, y) < 0; });

    // Hardware goes first, so when it is kept it has index 0, which is where currentDevice starts.
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
      if (info.deviceCount >= kMaxDevicesPerAdapter) break;
      if (ListDevice(d3d, a, info, type, modes, formats, rules, list.facts, info.devices[info.deviceCount]))
        ++info.deviceCount;
    }
    if (info.deviceCount > 0) ++list.adapterCount;
  }
}
