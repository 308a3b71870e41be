// The "Select Device" dialog: adapter, device, full-screen mode and multisample type chosen
// from the display device list. The choice lives in the handler; the four boxes are filled
// again from it after opening and after every selection change.
#pragma once

#include <vector>

#include "app/device_framework.h"
#include "platform/dialogs/dialogs.h"

enum DeviceDialogControlId {
  kIdDeviceCombo = 1000,
  kIdAdapterCombo = 1002,
  kIdModeCombo = 1003,
  kIdMultisampleCombo = 1005,
  kIdWindowedRadio = 1016,
  kIdFullscreenRadio = 1018,
};

const DialogTemplate& DeviceDialogTemplate();

class DeviceDialog final : public DialogHandler {
 public:
  struct Choice {
    DWORD adapter = 0, device = 0, mode = 0;
    BOOL windowed = 0;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
    bool operator==(const Choice&) const = default;
  };

  DeviceDialog(DeviceList& list, IDirect3D8& d3d) : list_(list), d3d_(d3d) {}
  void OnInit(DialogControls& controls) override;
  bool OnOk(DialogControls& controls) override;
  // A selection ended in one of the four boxes.
  void OnSelectionChange(DialogControls& controls, int id) override;

  const Choice& Current() const { return choice_; }
  // Whether OK stored a new choice (OK without any change counts as Cancel).
  bool Stored() const { return stored_; }

 private:
  void TakeSelection(DialogControls& controls, int id);
  void TakeIndex(int id, int selection);
  void Refill(DialogControls& controls);

  DeviceList& list_;
  IDirect3D8& d3d_;
  Choice choice_, opening_;
  std::vector<D3DMULTISAMPLE_TYPE> offeredSamples_;
  bool stored_ = false;
};

// Shows the dialog over the framework's window; kDialogOk only when a new choice was stored.
int RunDeviceDialog(DeviceFramework& fw);
