/*
 * Lets the user pick a display setup and writes it back to the device list. The handler works on
 * its own copy of the choice: opening fills it from the list, a selection edits it, and Refill
 * rebuilds the boxes from it. The list changes only when OK finds a difference from the opening
 * choice. Nothing here touches the running device, so the caller has to rebuild it after
 * kDialogOk.
 */
#include "app/device_dialog.h"

#include <cstdio>
#include <string>

namespace {

// The dialog labels 20, 21 and 22 as 32 bits and every other format as 16.
long DialogBits(D3DFORMAT f) { return f == D3DFMT_R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 ? 32 : 16; }

}  // namespace

const DialogTemplate& DeviceDialogTemplate() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The id -1 marks group boxes and labels, which the handler does not address.
  static const DialogTemplate dialog = [] {
    DialogTemplate d;
    d.caption = "Select Device";
    d.width = 267;
    d.height = 138;
    using K = ControlKind;
    d.controls = {
        {-1, K::GroupBox, "Rendering device", 5, 5, 200, 45},
        {-1, K::Label, "&Adapter:", 22, 17, 65, 10},
        {kIdAdapterCombo, K::DropDownList, "", 90, 15, 105, 100},
        {-1, K::Label, "&Device:", 22, 32, 65, 10},
        {kIdDeviceCombo, K::DropDownList, "", 90, 30, 105, 100},
        {-1, K::GroupBox, "Rendering mode", 5, 52, 200, 45},
        // "Use desktop &window" is never shown: the game runs full screen.
        {kIdWindowedRadio, K::RadioButton, "Use desktop &window", 10, 64, 180, 10, false},
        {kIdFullscreenRadio, K::RadioButton, "&Fullscreen mode:", 10, 79, 75, 10},
        {kIdModeCombo, K::DropDownList, "", 90, 77, 105, 204},
        {-1, K::GroupBox, "Multisample", 5, 101, 200, 28},
        {-1, K::Label, "&Multisample Type:", 22, 113, 62, 10},
        {kIdMultisampleCombo, K::DropDownList, "", 90, 111, 105, 100},
        {kDialogOk, K::DefaultButton, "OK", 210, 10, 50, 14},
        {kDialogCancel, K::CancelButton, "Cancel", 210, 30, 50, 14},
    };
    return d;
  }();
  return dialog;
}

void DeviceDialog::OnInit(DialogControls& controls) {
  const AdapterInfo& adapter = list_.CurrentAdapter();
  const DeviceInfo& device = list_.CurrentDevice();
  choice_ = {list_.currentAdapter, adapter.currentDevice, device.currentMode, device.windowed, device.multiSampleType};
  // Taken before Refill, which may replace a multisample type the mode does not support. Such a
  // replacement then counts as a change when OK compares the two.
  opening_ = choice_;
  stored_ = false;
  Refill(controls);
}

void DeviceDialog::TakeSelection(DialogControls& controls, int id) { TakeIndex(id, controls.ListSelection(id)); }

// Applies one box's selection to the choice. A negative index means no selection, and an index
// past the end is ignored. A new adapter brings its own current device and mode, and a new device
// its current mode, because the old indices belong to other lists. The multisample type is carried
// over for Refill to check.
void DeviceDialog::TakeIndex(int id, int selection) {
  if (selection < 0) return;
  const DWORD index = DWORD(selection);
  if (id == kIdAdapterCombo && index < list_.adapterCount && index != choice_.adapter) {
    const AdapterInfo& a = list_.adapters[index];
    const DeviceInfo& d = a.devices[a.currentDevice];
    choice_.adapter = index;
    choice_.device = a.currentDevice;
    choice_.mode = d.currentMode;
    choice_.windowed = d.windowed;
  } else if (id == kIdDeviceCombo && index < list_.adapters[choice_.adapter].deviceCount && index != choice_.device) {
    const DeviceInfo& d = list_.adapters[choice_.adapter].devices[index];
    choice_.device = index;
    choice_.mode = d.currentMode;
    choice_.windowed = d.windowed;
  } else if (id == kIdModeCombo && index < list_.adapters[choice_.adapter].devices[choice_.device].modeCount) {
    choice_.mode = index;
  } else if (id == kIdMultisampleCombo && index < offeredSamples_.size()) {
    // The index counts offered entries, not samples: with "none", 2 and 4 on offer, index 2 means
    // 4 samples.
    choice_.multiSample = offeredSamples_[index];
  }
}

void DeviceDialog::OnSelectionChange(DialogControls& controls, int id) {
  choice_.windowed = 0;
  TakeSelection(controls, id);
  // Taking a new adapter or device copies its windowed flag, so the flag is cleared again before
  // Refill, which picks the format for the multisample check by it.
  choice_.windowed = 0;
  Refill(controls);
}

bool DeviceDialog::OnOk(DialogControls& controls) {
  choice_.windowed = 0;
  // Selections the toolkit did not report one by one are taken now. A box below one that
  // changed showed the lists of the old choice, so its selection no longer applies.
  const int ids[] = {kIdAdapterCombo, kIdDeviceCombo, kIdModeCombo, kIdMultisampleCombo};
  int selections[4];
  for (int i = 0; i < 4; ++i) selections[i] = controls.ListSelection(ids[i]);
  for (int i = 0; i < 4; ++i) {
    const Choice before = choice_;
    TakeIndex(ids[i], selections[i]);
    choice_.windowed = 0;
    if ((i == 0 && before.adapter != choice_.adapter) || (i == 1 && before.device != choice_.device)) break;
  }
  // Has to run before the comparison below, since it can change the multisample type of the
  // choice.
  Refill(controls);
  // Unchanged means the same adapter, device, mode and multisample type: the windowed flag
  // at opening comes from the switch to the window that precedes the dialog.
  Choice unchangedWindowed = opening_;
  unchangedWindowed.windowed = 0;
  stored_ = !(choice_ == unchangedWindowed);
  // OK returns true with or without a change; stored_ is what tells the two cases apart for
  // RunDeviceDialog.
  if (!stored_) return true;
  list_.currentAdapter = choice_.adapter;
  AdapterInfo& adapter = list_.adapters[choice_.adapter];
  adapter.currentDevice = choice_.device;
  DeviceInfo& device = adapter.devices[choice_.device];
  device.currentMode = choice_.mode;
  device.windowed = choice_.windowed;
  device.multiSampleType = choice_.multiSample;
  return true;
}

// Rebuilds the boxes from the top down, as each list depends on the choice above it: adapter,
// device, mode, then the multisample types that the chosen format supports. The indices in choice_
// must be valid here, because they are used without a check.
void DeviceDialog::Refill(DialogControls& controls) {
  controls.ListReset(kIdAdapterCombo);
  for (DWORD a = 0; a < list_.adapterCount; ++a)
    controls.ListAdd(kIdAdapterCombo, list_.adapters[a].identifier.Description);
  controls.ListSetSelection(kIdAdapterCombo, int(choice_.adapter));

  const AdapterInfo& adapter = list_.adapters[choice_.adapter];
  controls.ListReset(kIdDeviceCombo);
  for (DWORD d = 0; d < adapter.deviceCount; ++d) controls.ListAdd(kIdDeviceCombo, adapter.devices[d].description);
  controls.ListSetSelection(kIdDeviceCombo, int(choice_.device));

  const DeviceInfo& device = adapter.devices[choice_.device];
  controls.ListReset(kIdModeCombo);
  char label[64];
  for (DWORD m = 0; m < device.modeCount; ++m) {
    const ModeInfo& mode = device.modes[m];
    std::snprintf(label, sizeof label, "%ld x %ld x %ld", long(mode.width), long(mode.height), DialogBits(mode.format));
    controls.ListAdd(kIdModeCombo, label);
  }
  controls.ListSetSelection(kIdModeCombo, int(choice_.mode));

  const D3DFORMAT format = choice_.windowed ? adapter.desktopMode.Format : device.modes[choice_.mode].format;
  controls.ListReset(kIdMultisampleCombo);
  offeredSamples_.clear();
  int selected = 0;
  // Type 1 is skipped because Direct3D 8 has no such multisample type. Type 0 is added without
  // asking the driver, so the list is never empty and index 0 is a valid fallback. If the choice
  // was 4 samples and the new mode offers "none" and 2, selected stays 0 and the choice becomes
  // "none".
  for (DWORD samples = 0; samples <= 16; ++samples) {
    if (samples == 1) continue;
    const auto type = D3DMULTISAMPLE_TYPE(samples);
    if (samples != 0 && FAILED(d3d_.CheckDeviceMultiSampleType(device.caps.AdapterOrdinal, device.deviceType, format,
                                                               choice_.windowed, type)))
      continue;
    if (type == choice_.multiSample) selected = int(offeredSamples_.size());
    offeredSamples_.push_back(type);
    // The "none" format has no placeholder; printf-style functions ignore the surplus argument.
    std::snprintf(label, sizeof label, samples == 0 ? "none" : "%d samples", int(samples));
    controls.ListAdd(kIdMultisampleCombo, label);
  }
  controls.ListSetSelection(kIdMultisampleCombo, selected);
  choice_.multiSample = offeredSamples_[size_t(selected)];
  controls.EnableControl(kIdMultisampleCombo, offeredSamples_.size() > 1);
  controls.EnableControl(kIdModeCombo, true);
  controls.SetCheck(kIdWindowedRadio, false);
  controls.SetCheck(kIdFullscreenRadio, true);
}

int RunDeviceDialog(DeviceFramework& fw) {
  if (fw.direct3D == nullptr) return kDialogCancel;
  DeviceDialog dialog(fw.list, *fw.direct3D);
  const int result = RunModalDialog(DeviceDialogTemplate(), dialog, fw.window);
  return result == kDialogOk && dialog.Stored() ? kDialogOk : kDialogCancel;
}
