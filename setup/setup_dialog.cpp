/*
 * Builds the layout of the setup window and moves option values between "options.inf" and its
 * controls. When the dialog opens, the file's options are read, turned into control values and
 * shown, and the display modes of the listed device fill the resolution list. On OK the control
 * values are read back, laid over the options read at opening and written out. The two hooks store
 * the running dialog's controls first, and the other handlers depend on that pointer.
 */
#include "setup/setup_dialog.h"

#include <utility>

#include "platform/msgbox/msgbox.h"

namespace {

// A small round porthole: the program's window icon, drawn here.
std::vector<std::uint32_t> IconPixels(int size) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  const float c = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = x - c, dy = y - c;
      // The squared distance is scaled so that the rim's edge is 1, which avoids a square root.
      // For size 32, c is 15.5: a corner gives 2 and stays 0, while x 8, y 8 gives 112.5 / 240.25,
      // about 0.47, and ends as glint. Later tests overwrite earlier ones, so their order matters.
      const float r2 = (dx * dx + dy * dy) / (c * c);
      std::uint32_t colour = 0;
      if (r2 <= 1.0f) colour = 0xFF2A6F8Au;                                    // brass rim
      if (r2 <= 0.7f) colour = 0xFF0B3D5Cu;                                    // deep water
      if (r2 <= 0.7f && dy < 0 && dx < 0 && r2 > 0.35f) colour = 0xFF7FD3E6u;  // glint
      pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = colour;
    }
  }
  return pixels;
}

// The check boxes and the switches they show.
struct CheckBoxBinding {
  int id;
  bool SetupControlValues::*value;
};
// One loop in DoDataExchange serves both directions through these member pointers; a check box
// without a row here is neither filled nor read back.
constexpr CheckBoxBinding kCheckBoxes[] = {
    {kIdMusic, &SetupControlValues::musicOn},
    {kIdSoundFx, &SetupControlValues::soundEffectsOn},
    {kIdWaterEffects, &SetupControlValues::causticsOn},
    {kIdParticleEffects, &SetupControlValues::particlesOn},
    {kIdDithering, &SetupControlValues::ditherOn},
    {kIdSpecular, &SetupControlValues::specularOn},
    {kIdDisableMusic, &SetupControlValues::musicDisabled},
    {kIdDisableVideo, &SetupControlValues::videoDisabled},
};

}  // namespace

const DialogTemplate& SetupDialogTemplate() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const DialogTemplate dialog = [] {
    DialogTemplate d;
    d.caption = "Setup";
    d.width = 307;
    d.height = 247;
    using K = ControlKind;
    // Each row gives id, kind, text, x, y, width and height; rows that no handler addresses carry
    // -1. The order of a drop-down's entries counts, because only the selected index is exchanged
    // with the options.
    d.controls = {
        {kIdOk, K::DefaultButton, "OK", 253, 230, 50, 14},
        {-1, K::GroupBox, "Graphics options", 13, 4, 154, 238},
        {-1, K::GroupBox, "Audio options", 180, 4, 122, 173},
        {kIdMusic, K::CheckBox, "Music", 191, 17, 55, 11},
        {kIdMusicVolume, K::Slider, "Slider1", 188, 54, 97, 25},
        {-1, K::Label, "0", 195, 40, 10, 8},
        {-1, K::Label, "100", 275, 40, 14, 8},
        {kIdSoundFx, K::CheckBox, "Sound FX", 191, 100, 59, 8},
        {kIdEffectsVolume, K::Slider, "Slider2", 187, 137, 96, 24},
        {-1, K::Label, "0", 195, 124, 10, 8},
        {-1, K::Label, "100", 275, 140, 14, 8},
        {-1, K::GroupBox, "", 180, 180, 123, 46},
        {kIdDisableMusic, K::CheckBox, "Disable music", 191, 190, 90, 12},
        {kIdDisableVideo, K::CheckBox, "Disable video", 191, 207, 96, 11},
        {kIdAdapter, K::ReadOnlyEdit, "", 24, 14, 138, 12},
        {kIdDeviceType, K::ReadOnlyEdit, "", 24, 30, 42, 12},
        {-1, K::Label, "Screen resolution", 24, 44, 113, 9},
        {kIdResolution, K::DropDownList, "", 24, 55, 115, 196},
        {-1, K::Label, "Terrain rendering", 24, 77, 73, 8},
        {kIdTerrainRendering, K::DropDownList, "Software\nHardware", 24, 87, 115, 41},
        {-1, K::Label, "Objects rendering", 24, 108, 58, 8},
        {kIdObjectsRendering, K::DropDownList, "Software\nHardware", 24, 119, 115, 43},
        {-1, K::Label, "Texture filtering", 24, 141, 54, 10},
        {kIdFiltering, K::DropDownList, "Point (Low Quality)\nLinear (Medium Quality)\nAnisotropic (High Quality)", 24,
         151, 115, 53},
        {kIdWaterEffects, K::CheckBox, "Water effects", 24, 176, 59, 10},
        {kIdParticleEffects, K::CheckBox, "Particle effects", 24, 192, 63, 10},
        {kIdDithering, K::CheckBox, "Dithering", 24, 206, 44, 10},
        {kIdSpecular, K::CheckBox, "Specular highlights", 24, 222, 75, 10},
    };
    d.iconSize = 32;
    d.iconPixels = IconPixels(32);
    return d;
  }();
  return dialog;
}

SetupDialog::SetupDialog(std::function<SetupDeviceList()> listDevices)
    : listDevices_(std::move(listDevices)), icon_(SetupDialogTemplate().iconPixels) {}

int SetupDialog::DoModal() { return RunModalDialog(SetupDialogTemplate(), *this, nullptr); }

void SetupDialog::OnInit(DialogControls& controls) {
  controls_ = &controls;
  OnInitDialog();
}

// This is the dialog layer's hook; OnOK, which differs only in case, does the work, and its result
// decides whether the dialog closes.
bool SetupDialog::OnOk(DialogControls& controls) {
  controls_ = &controls;
  return OnOK();
}

BOOL SetupDialog::OnInitDialog() {
  DialogControls& c = *controls_;
  // Kept unchanged while the dialog is open, as the base OnOK starts from.
  read_ = ReadSetupOptions();
  values_ = OptionsToControls(read_);
  for (int slider : {kIdMusicVolume, kIdEffectsVolume}) {
    c.SliderSetRange(slider, 0, 100);
    c.SliderSetTickFrequency(slider, 20);
  }
  c.SliderSetPosition(kIdMusicVolume, values_.musicPosition);
  c.SliderSetPosition(kIdEffectsVolume, values_.effectsPosition);
  c.ListSetSelection(kIdFiltering, values_.filteringIndex);
  c.ListSetSelection(kIdTerrainRendering, values_.terrainIndex);
  c.ListSetSelection(kIdObjectsRendering, values_.objectsIndex);
  // Must run before the steps below: the saved resolution can only be selected once the list has
  // rows, and DoDataExchange shows the two texts set here.
  EnumerateDisplayModes();
  if (devices_.found)
    c.ListSelectPrefix(kIdResolution, 0, ModeLabel({read_.screenWidth, read_.screenHeight, read_.screenBpp}));
  DoDataExchange(false);
  return TRUE;
}

void SetupDialog::DoDataExchange(bool saveAndValidate) {
  DialogControls& c = *controls_;
  for (const CheckBoxBinding& b : kCheckBoxes) {
    if (saveAndValidate)
      values_.*b.value = c.GetCheck(b.id);
    else
      c.SetCheck(b.id, values_.*b.value);
  }
  for (auto [id, text] : {std::pair{kIdAdapter, &adapterDescription_}, std::pair{kIdDeviceType, &deviceType_}}) {
    if (saveAndValidate)
      *text = c.GetText(id);
    else
      c.SetText(id, *text);
  }
}

void SetupDialog::EnumerateDisplayModes() {
  DialogControls& c = *controls_;
  devices_ = listDevices_ ? listDevices_() : SetupDeviceList{};
  // List and texts are emptied before the device check, so a failed listing leaves nothing stale
  // behind.
  c.ListReset(kIdResolution);
  adapterDescription_.clear();
  deviceType_.clear();
  if (!devices_.found) {
    MessageBoxA(nullptr, "No compatible devices were found!", "Warning!", MB_OK);
    return;
  }
  deviceType_ = devices_.deviceType;
  adapterDescription_ = devices_.adapterDescription;
  // One row per mode in the order of devices_.modes, because OnOK passes the selected row together
  // with that same vector.
  for (const SetupMode& mode : devices_.modes) c.ListAdd(kIdResolution, ModeLabel(mode));
  c.ListSetSelection(kIdResolution, 0);
}

bool SetupDialog::OnOK() {
  DialogControls& c = *controls_;
  DoDataExchange(true);
  values_.musicPosition = c.SliderPosition(kIdMusicVolume);
  values_.effectsPosition = c.SliderPosition(kIdEffectsVolume);
  values_.filteringIndex = c.ListSelection(kIdFiltering);
  values_.terrainIndex = c.ListSelection(kIdTerrainRendering);
  values_.objectsIndex = c.ListSelection(kIdObjectsRendering);
  // Working on a copy keeps read_ intact if the write fails and OK is pressed again.
  OptionValues out = read_;
  ControlsToOptions(values_, out);
  if (devices_.found) ApplySelectedMode(devices_.modes, c.ListSelection(kIdResolution), out);
  if (!WriteSetupOptions(out)) {
    MessageBoxA(nullptr, "The options could not be saved: \"options.inf\" cannot be written in this folder.", "Setup",
                MB_OK | MB_ICONEXCLAMATION);
    // False keeps the dialog open, so the choices are not lost.
    return false;
  }
  return true;
}

void SetupDialog::OnPaint() {}

BOOL SetupApp::InitInstance() {
  SetupDialog dialog(listDevices_);
  // Points at a local object, so it is cleared again before the dialog is destroyed.
  mainWindow = &dialog;
  dialog.DoModal();
  mainWindow = nullptr;
  return FALSE;
}
