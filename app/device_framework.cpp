/*
 * Builds, resets and replaces the Direct3D device from the current entries of the device list.
 * Initialize3DEnvironment creates a device and its objects, ResetDevice keeps the device and
 * renews what a reset loses, and the mode switches choose between the two ways. The slots are
 * called in pairs around this: init and restore after creation, invalidate and delete before
 * release. Success and failure travel through HRESULTs and the ready flag, which the message loop
 * tests before it draws.
 */
#include "app/device_framework.h"

#include <cstdio>

#include "app/core/error_message.h"
#include "app/core/logs.h"
#include "app/display_devices.h"
#include "platform/gfx/adapters.h"

HRESULT DeviceSlots::ShowError(HRESULT code, int kind) { return ShowErrorMessage(code, kind); }

namespace {

constexpr int kDialogOkResult = 1;

void ExitLog(const char* line) { AppendLogLine(line, 0); }
void LaunchLog(const char* line) { AppendLogLine(line, 1); }

void ReadBackBufferDesc(DeviceFramework& fw) {
  IDirect3DSurface8* back = nullptr;
  // GetBackBuffer adds a reference to the surface. It has to be released at once, since a held
  // back buffer makes a later Reset fail.
  if (SUCCEEDED(fw.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && back != nullptr) {
    back->GetDesc(&fw.backBufferDesc);
    back->Release();
  }
}

void ShowCursorWhenFullScreen(DeviceFramework& fw, DeviceSlots& slots) {
  if (fw.showCursorFullscreen && !fw.windowed) slots.ShowDeviceCursor();
}

// Back-buffer size and format for windowed or full-screen presentation.
void PresentSize(DeviceFramework& fw, const AdapterInfo& adapter, const ModeInfo& mode) {
  D3DPRESENT_PARAMETERS& pp = fw.presentParams;
  if (fw.windowed) {
    pp.BackBufferWidth = UINT(fw.clientRect.right - fw.clientRect.left);
    pp.BackBufferHeight = UINT(fw.clientRect.bottom - fw.clientRect.top);
    // A windowed Direct3D 8 back buffer has to use the desktop's format and the default
    // presentation interval; full screen below takes both size and format from the listed mode.
    pp.BackBufferFormat = adapter.desktopMode.Format;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  } else {
    pp.BackBufferWidth = mode.width;
    pp.BackBufferHeight = mode.height;
    pp.BackBufferFormat = mode.format;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  }
}

// Releases the device; returns the references left by others.
DWORD ReleaseDevice(DeviceFramework& fw) {
  // Release returns the remaining count, so 0 means that the device is really gone. The pointer is
  // cleared in either case, and callers have to test the count before they create another device.
  DWORD left = fw.device != nullptr ? fw.device->Release() : 0;
  fw.device = nullptr;
  return left;
}

}  // namespace

// Creates the device for the current list entry, then its objects. If a HAL device fails at any
// step, the reference device of the first adapter is made current and the function calls itself.
// The second pass runs with a reference device and cannot enter that branch again, so the
// recursion ends after one retry.
HRESULT Initialize3DEnvironment(DeviceFramework& fw, DeviceSlots& slots) {
  ExitLog("Initialize3DEnvironment - entering");
  AdapterInfo& adapter = fw.list.CurrentAdapter();
  DeviceInfo& device = fw.list.CurrentDevice();
  const ModeInfo& mode = fw.list.CurrentMode();
  slots.PrepareWindow();

  D3DPRESENT_PARAMETERS& pp = fw.presentParams;
  pp = {};
  // This flag comes from the list while PresentSize goes by fw.windowed, so callers must have made
  // the two agree before the call.
  pp.Windowed = device.windowed;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = device.multiSampleType;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = fw.useDepthBuffer;
  pp.AutoDepthStencilFormat = mode.depthStencilFormat;
  pp.hDeviceWindow = fw.window;
  PresentSize(fw, adapter, mode);
  pp.FullScreen_RefreshRateInHz = 0;
  ExitLog("param. - ok");

  // The list keeps only adapters with a usable device, so its index may differ from the
  // Direct3D ordinal; the caps record the ordinal they were read for.
  HRESULT hr = fw.direct3D != nullptr ? fw.direct3D->CreateDevice(device.caps.AdapterOrdinal, device.deviceType,
                                                                  fw.focusWindow, mode.behaviorFlags, &pp, &fw.device)
                                      : E_FAIL;
  ExitLog("D3DDevice created");
  if (SUCCEEDED(hr) && fw.device != nullptr) {
    if (fw.windowed) slots.RestoreWindowPlacement();
    fw.device->GetDeviceCaps(&fw.deviceCaps);
    fw.behaviorFlags = mode.behaviorFlags;
    fw.deviceStatsText = DeviceStatsText(device.deviceType, mode.behaviorFlags, adapter.identifier.Description);
    ReadBackBufferDesc(fw);
    ShowCursorWhenFullScreen(fw, slots);
    hr = slots.InitDeviceObjects();
    ExitLog("InitDeviceObjects ok");
    if (SUCCEEDED(hr)) {
      hr = slots.RestoreDeviceObjects();
      ExitLog("RestoreDeviceObjects ok");
    }
    if (SUCCEEDED(hr)) {
      fw.active = 1;
      return S_OK;
    }
    // Undoes a partly finished setup while the device still exists; the slots therefore have to
    // cope with objects that were never made.
    slots.InvalidateDeviceObjects();
    slots.DeleteDeviceObjects();
    ReleaseDevice(fw);
  } else if (SUCCEEDED(hr)) {
    // A success code without a device would pass the callers' FAILED tests, so it is turned into
    // an error.
    hr = E_FAIL;
  }

  if (device.deviceType == D3DDEVTYPE_HAL) {
    slots.ShowError(hr, 2);
    fw.list.currentAdapter = 0;
    AdapterInfo& first = fw.list.adapters[0];
    for (DWORD d = 0; d < first.deviceCount; ++d) {
      if (first.devices[d].deviceType != D3DDEVTYPE_REF) continue;
      first.currentDevice = d;
      fw.windowed = first.devices[d].windowed;
      break;
    }
    if (first.devices[first.currentDevice].deviceType == D3DDEVTYPE_REF) hr = Initialize3DEnvironment(fw, slots);
  }
  ExitLog("Init3denv - ok");
  return hr;
}

// Invalidation comes first because Reset fails while default-pool resources are still held. An
// error at any step returns at once and leaves the objects unrestored, so the caller must not go
// on drawing.
HRESULT ResetDevice(DeviceFramework& fw, DeviceSlots& slots) {
  if (fw.device == nullptr) return E_FAIL;
  HRESULT hr = slots.InvalidateDeviceObjects();
  if (FAILED(hr)) return hr;
  hr = fw.device->Reset(&fw.presentParams);
  if (FAILED(hr)) return hr;
  ReadBackBufferDesc(fw);
  ShowCursorWhenFullScreen(fw, slots);
  hr = slots.RestoreDeviceObjects();
  if (FAILED(hr)) return hr;
  // With frame movement stopped, one step is requested so that the scene is updated once after the
  // reset.
  if (!fw.frameMoving) fw.singleStep = 1;
  return S_OK;
}

HRESULT SwitchScreenMode(DeviceFramework& fw, DeviceSlots& slots) {
  AdapterInfo& adapter = fw.list.CurrentAdapter();
  DeviceInfo& device = fw.list.CurrentDevice();
  const ModeInfo& mode = fw.list.CurrentMode();
  // Leaving full screen on a device that cannot render windowed needs another device, which a
  // reset cannot provide.
  if (!fw.windowed && !device.canDoWindowed) return SwitchToWindowedDevice(fw, slots);

  // Stays 0 if the switch fails, which keeps frames from being drawn on a half-switched device.
  fw.ready = 0;
  fw.windowed = !fw.windowed;
  device.windowed = fw.windowed;
  slots.PrepareWindow();

  D3DPRESENT_PARAMETERS& pp = fw.presentParams;
  pp.Windowed = fw.windowed;
  pp.hDeviceWindow = fw.window;
  pp.MultiSampleType = device.multiSampleType;
  pp.AutoDepthStencilFormat = mode.depthStencilFormat;
  PresentSize(fw, adapter, mode);
  if (!fw.windowed) {
    // "options.inf" records the mode in use.
    fw.screenWidth = int(mode.width);
    fw.screenHeight = int(mode.height);
    fw.screenBpp = FormatBitsPerPixel(mode.format);
  }

  if (SUCCEEDED(ResetDevice(fw, slots))) {
    if (fw.windowed) slots.RestoreWindowPlacement();
    fw.ready = 1;
    return S_OK;
  }
  // Failing to enter full screen is reported to the caller, while failing to leave it gets a
  // second try with a newly created windowed device.
  if (!fw.windowed) return E_FAIL;
  return SwitchToWindowedDevice(fw, slots);
}

// Keeps the current device if it can render windowed, otherwise takes the first one in list order
// that can. With none, it returns before anything is released, so the old device survives.
HRESULT SwitchToWindowedDevice(DeviceFramework& fw, DeviceSlots& slots) {
  if (!fw.list.CurrentDevice().canDoWindowed) {
    bool found = false;
    for (DWORD a = 0; a < fw.list.adapterCount && !found; ++a) {
      AdapterInfo& adapter = fw.list.adapters[a];
      for (DWORD d = 0; d < adapter.deviceCount && !found; ++d) {
        if (!adapter.devices[d].canDoWindowed) continue;
        fw.list.currentAdapter = a;
        adapter.currentDevice = d;
        found = true;
      }
    }
    if (!found) return E_FAIL;
  }
  fw.list.CurrentDevice().windowed = 1;
  fw.windowed = 1;
  fw.ready = 0;
  slots.InvalidateDeviceObjects();
  slots.DeleteDeviceObjects();
  HRESULT hr = kAppErrNonZeroRefCount;
  // A count above 0 means something still refers to the old device; the error set above then
  // stands and no new device is created.
  if (ReleaseDevice(fw) == 0) {
    hr = Initialize3DEnvironment(fw, slots);
    if (SUCCEEDED(hr)) {
      fw.ready = 1;
      return S_OK;
    }
  }
  slots.ShowError(hr, 1);
  return hr;
}

HRESULT ChangeDisplayMode(DeviceFramework& fw, DeviceSlots& slots) {
  LaunchLog("CHANGING DISPLAY MODE");
  // The dialog runs from windowed presentation, and a failed switch skips it. SwitchScreenMode
  // toggles, so the call after a cancel leads to full screen even if the program was windowed to
  // begin with.
  bool ok = fw.windowed || SUCCEEDED(SwitchScreenMode(fw, slots));
  if (ok && slots.RunDeviceDialog() != kDialogOkResult) {
    // Cancelled (or nothing changed): back to full screen in the old mode.
    if (SUCCEEDED(SwitchScreenMode(fw, slots))) return S_OK;
    ok = false;
  }
  if (!ok) {
    slots.ShowError(kAppErrResetFailed, 1);
    return E_FAIL;
  }

  const DeviceInfo& device = fw.list.CurrentDevice();
  const ModeInfo& mode = fw.list.CurrentMode();
  fw.windowed = device.windowed;
  fw.screenWidth = int(mode.width);
  fw.screenHeight = int(mode.height);
  fw.screenBpp = FormatBitsPerPixel(mode.format);
  // The new choice may name another adapter or device, which Reset cannot change, so the old
  // device is torn down completely and a new one is created.
  slots.InvalidateDeviceObjects();
  slots.DeleteDeviceObjects();
  if (DWORD left = ReleaseDevice(fw); left > 0) {
    char line[48];
    std::snprintf(line, sizeof line, "REFERENCE(S) = %ld", long(left));
    ExitLog(line);
    return slots.ShowError(kAppErrNonZeroRefCount, 1);
  }
  if (HRESULT hr = Initialize3DEnvironment(fw, slots); FAILED(hr)) return slots.ShowError(hr, 1);
  if (!fw.frameMoving) fw.singleStep = 1;
  LaunchLog("DISPLAY MODE CHANGED");
  return S_OK;
}

HRESULT EnterFullScreenAtStartup(DeviceFramework& fw, DeviceSlots& slots) {
  return EnterFullScreenAtStartup(fw, [&] { return SwitchScreenMode(fw, slots); });
}

HRESULT EnterFullScreenAtStartup(DeviceFramework& fw, const std::function<HRESULT()>& switchScreenMode) {
  fw.ready = 1;
  HRESULT hr = switchScreenMode();
  // Clears the flag whatever the given switch left in it, so a failed start cannot look ready.
  if (FAILED(hr)) fw.ready = 0;
  return hr;
}
