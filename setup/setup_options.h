// The setup program's side of "options.inf": its own defaults, the mapping between the
// option values and the dialog's controls, and the file read and write.
#pragma once

#include <string>
#include <vector>

#include "common/options_file.h"

// The values the setup program assumes when the file or a key is missing.
OptionValues SetupDefaults();

// The dialog's view of the options. An index of -1 means nothing is selected.
struct SetupControlValues {
  bool musicOn = false, soundEffectsOn = false;
  bool causticsOn = false, particlesOn = false, ditherOn = false, specularOn = false;
  bool musicDisabled = false, videoDisabled = false;
  int musicPosition = 0, effectsPosition = 0;  // sliders 0..100
  int filteringIndex = -1, terrainIndex = -1, objectsIndex = -1;
};

// Slider positions of the volumes (integer division, kept within 0..100) and back.
int MusicSliderPosition(int musicVolume);
int MusicVolumeFromSlider(int position);
int EffectsSliderPosition(int effectsVolume);
int EffectsVolumeFromSlider(int position);

SetupControlValues OptionsToControls(const OptionValues& options);
// Takes the controls into `options`. A list with nothing selected (the file held a value
// no entry offers) keeps the value that was read.
void ControlsToOptions(const SetupControlValues& controls, OptionValues& options);

// One display mode of the resolution list.
struct SetupMode {
  int width, height, bitsPerPixel;
};
std::string ModeLabel(const SetupMode& mode);  // "%d x %d x %d"

// The screen size to write: the selected mode, or (no device or no selection) the size read.
void ApplySelectedMode(const std::vector<SetupMode>& modes, int selection, OptionValues& options);

// Reads "options.inf" of the current folder over the setup defaults.
OptionValues ReadSetupOptions();
// Writes "options.inf" in the current folder; the old file survives a failed write.
bool WriteSetupOptions(const OptionValues& options);
