// The "Setup" dialog: its template, and what it does when it opens and on OK.
#pragma once

#include <cstdint>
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

// The "Setup" dialog over the dialog layer: the file fills the controls when it opens, and
// OK writes them back to the file.
class SetupDialog final : private DialogHandler {
 public:
  explicit SetupDialog(std::function<SetupDeviceList()> listDevices);
  // Shows the dialog modally; kDialogOk or kDialogCancel.
  int DoModal();

  // Reads "options.inf" into the controls and lists the display modes.
  BOOL OnInitDialog();
  // The check boxes and the two texts to the dialog's values (`saveAndValidate`) or back.
  void DoDataExchange(bool saveAndValidate);
  // Fills the resolution list and the adapter and device texts from the first adapter's
  // first device; without one the warning box shows and they stay empty.
  void EnumerateDisplayModes();
  // Takes the controls and writes "options.inf"; true when the dialog closes.
  bool OnOK();
  // A minimised dialog shows its icon, which the desktop draws from the window icon the
  // template carries; the open dialog is drawn by its controls, so nothing is drawn here.
  void OnPaint();
  // The dialog's icon, also what is shown while it is dragged minimised.
  const std::vector<std::uint32_t>& OnQueryDragIcon() const { return icon_; }

 private:
  // The dialog layer's hooks: they take the running dialog's controls, then run the
  // handlers above.
  void OnInit(DialogControls& controls) override;
  bool OnOk(DialogControls& controls) override;

  std::function<SetupDeviceList()> listDevices_;
  std::vector<std::uint32_t> icon_;
  DialogControls* controls_ = nullptr;  // while the dialog runs
  OptionValues read_;
  SetupDeviceList devices_;
  // The values the check boxes show, and the two texts.
  SetupControlValues values_;
  std::string adapterDescription_, deviceType_;
};

// The setup program's application object: its one instance runs the dialog.
class SetupApp {
 public:
  explicit SetupApp(std::function<SetupDeviceList()> listDevices) : listDevices_(std::move(listDevices)) {}
  // Shows the dialog as the program's main window; FALSE: the program ends when it closes.
  BOOL InitInstance();

  SetupDialog* mainWindow = nullptr;  // while the dialog runs

 private:
  std::function<SetupDeviceList()> listDevices_;
};
