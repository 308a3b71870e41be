// The "Setup" dialog: its template, and what it does when it opens and on OK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "setup/setup_options.h"

// Control ids of the dialog.
enum SetupControlId {
  kIdOk = 1,
  kIdMusic = 1000,
  kIdSoundFx = 1001,
  kIdMusicVolume = 1002,
  kIdEffectsVolume = 1003,
  kIdWaterEffects = 1005,
  kIdParticleEffects = 1006,
  kIdDithering = 1007,
  kIdSpecular = 1008,
  kIdFiltering = 1009,
  kIdTerrainRendering = 1010,
  kIdObjectsRendering = 1011,
  kIdResolution = 1012,
  kIdAdapter = 1013,
  kIdDeviceType = 1014,
  kIdDisableMusic = 1016,
  kIdDisableVideo = 1017,
};

// The first adapter's first device as the dialog shows it.
struct SetupDeviceList {
  bool found = false;
  std::string adapterDescription;
  std::string deviceType;  // "HAL" or "REF"
  std::vector<SetupMode> modes;
};

const DialogTemplate& SetupDialogTemplate();

class SetupDialog final : public DialogHandler {
 public:
  explicit SetupDialog(std::function<SetupDeviceList()> listDevices) : listDevices_(std::move(listDevices)) {}
  void OnInit(DialogControls& controls) override;
  bool OnOk(DialogControls& controls) override;

  const OptionValues& ReadValues() const { return read_; }

 private:
  std::function<SetupDeviceList()> listDevices_;
  OptionValues read_;
  SetupDeviceList devices_;
};

// Runs the program: the dialog over the options file of the current folder.
int RunSetup(std::function<SetupDeviceList()> listDevices);
