// Device creation, reset, the switch between windowed and full-screen presentation and the
// display-mode change, over the framework's device fields. The framework keeps a
// `DeviceFramework` and gives its slots (object life cycle, window work, the dialog) as a
// `DeviceSlots`; the checkpoint lines go to the logs as the framework's other steps do.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/device_list.h"

// The framework's device fields.
struct DeviceFramework {
  DeviceList list;
  BOOL windowed = 0, ready = 0, active = 0;
  D3DPRESENT_PARAMETERS presentParams{};
  HWND window = nullptr, focusWindow = nullptr;
  IDirect3D8* direct3D = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DCAPS8 deviceCaps{};
  D3DSURFACE_DESC backBufferDesc{};
  DWORD behaviorFlags = 0;
  RECT windowRect{}, clientRect{};
  BOOL useDepthBuffer = 1;
  int minDepthBits = 16, minStencilBits = 0;
  BOOL showCursorFullscreen = 0;
  std::string deviceStatsText;
  int screenWidth = 0, screenHeight = 0, screenBpp = 0;
  BOOL frameMoving = 1, singleStep = 0;
};

// What the device code calls back in the framework.
class DeviceSlots {
 public:
  virtual ~DeviceSlots() = default;
  virtual HRESULT AcceptDevice(const D3DCAPS8&, DWORD, D3DFORMAT) { return S_OK; }
  virtual HRESULT PrepareWindow() { return S_OK; }
  virtual HRESULT InitDeviceObjects() { return S_OK; }
  virtual HRESULT RestoreDeviceObjects() { return S_OK; }
  virtual HRESULT InvalidateDeviceObjects() { return S_OK; }
  virtual HRESULT DeleteDeviceObjects() { return S_OK; }
  // Puts the window back to the framework's window rectangle (not topmost, shown).
  virtual void RestoreWindowPlacement() {}
  // Makes the class icon the device cursor and shows it.
  virtual void ShowDeviceCursor() {}
  // The modal "Select Device" dialog; kDialogOk (1) when a new choice was stored.
  virtual int RunDeviceDialog() { return 2; }
  // The framework's error box (kind 1: the program exits; kind 2: switching to the
  // reference device). Returns the code.
  virtual HRESULT ShowError(HRESULT code, int kind);
};

HRESULT Initialize3DEnvironment(DeviceFramework& fw, DeviceSlots& slots);
HRESULT ResetDevice(DeviceFramework& fw, DeviceSlots& slots);
HRESULT SwitchScreenMode(DeviceFramework& fw, DeviceSlots& slots);
HRESULT SwitchToWindowedDevice(DeviceFramework& fw, DeviceSlots& slots);
HRESULT ChangeDisplayMode(DeviceFramework& fw, DeviceSlots& slots);
// The start-up switch from the windowed device to full screen in the chosen mode. A failure
// is returned (and must end start-up): running on with no frames would hide it.
HRESULT EnterFullScreenAtStartup(DeviceFramework& fw, DeviceSlots& slots);
// The same over a given screen-mode switch (the framework's overridable one).
HRESULT EnterFullScreenAtStartup(DeviceFramework& fw, const std::function<HRESULT()>& switchScreenMode);
