/*
 * Converts the game's option values to and from what the setup dialog shows. Values start as
 * defaults, are overlaid from the options file, become control states through OptionsToControls,
 * and return through ControlsToOptions and ApplySelectedMode before being written. The functions
 * share no state: the caller carries one OptionValues through the whole path, so fields that have
 * no control survive the round trip.
 */
#include "setup/setup_options.h"

#include <algorithm>
#include <cstdio>

OptionValues SetupDefaults() {
  OptionValues v;
  v.screenWidth = 800;
  v.screenHeight = 600;
  v.screenBpp = 16;
  v.terrainHw = v.objectsHw = v.causticsOn = v.particlesOn = 1;
  v.textureFiltering = v.ditherOn = v.specularOn = 1;
  v.cameraLock = v.soundEffectsOn = v.musicOn = 1;
  v.musicVolume = v.effectsVolume = 0;
  // The game cannot draw with a view distance of 0: without the key, its own 100 stands.
  v.effectsViewDistance = 100.0f;
  v.musicDisabled = v.videoDisabled = 0;
  return v;
}

// Maps -10000..0 to 0..100 in steps of 100. Division drops the remainder: -5050 gives 4950 / 100 =
// 49, which turns back into -5100.
int MusicSliderPosition(int musicVolume) { return std::clamp((musicVolume + 10000) / 100, 0, 100); }
int MusicVolumeFromSlider(int position) { return std::clamp(position, 0, 100) * 100 - 10000; }
// Same scheme over -4800..0 with 48 per step: -100 gives 4700 / 48 = 97, and back -144.
int EffectsSliderPosition(int effectsVolume) { return std::clamp((effectsVolume + 4800) / 48, 0, 100); }
int EffectsVolumeFromSlider(int position) { return std::clamp(position, 0, 100) * 48 - 4800; }

namespace {
int IndexIfListed(int value, int count) { return value >= 0 && value < count ? value : -1; }
}  // namespace

SetupControlValues OptionsToControls(const OptionValues& o) {
  SetupControlValues c;
  c.musicOn = o.musicOn != 0;
  c.soundEffectsOn = o.soundEffectsOn != 0;
  c.causticsOn = o.causticsOn != 0;
  c.particlesOn = o.particlesOn != 0;
  c.ditherOn = o.ditherOn != 0;
  c.specularOn = o.specularOn != 0;
  c.musicDisabled = o.musicDisabled != 0;
  c.videoDisabled = o.videoDisabled != 0;
  c.musicPosition = MusicSliderPosition(o.musicVolume);
  c.effectsPosition = EffectsSliderPosition(o.effectsVolume);
  // Filtering values count from 1 and list entries from 0, so 1..3 become 0..2 and a stored 0
  // becomes -1.
  c.filteringIndex = IndexIfListed(o.textureFiltering - 1, 3);
  c.terrainIndex = IndexIfListed(o.terrainHw, 2);
  c.objectsIndex = IndexIfListed(o.objectsHw, 2);
  return c;
}

// Pass the options that were read, not a fresh set: the screen size and view distance are not
// touched here.
void ControlsToOptions(const SetupControlValues& c, OptionValues& o) {
  o.musicOn = c.musicOn;
  o.soundEffectsOn = c.soundEffectsOn;
  o.causticsOn = c.causticsOn;
  o.particlesOn = c.particlesOn;
  o.ditherOn = c.ditherOn;
  o.specularOn = c.specularOn;
  o.musicDisabled = c.musicDisabled;
  o.videoDisabled = c.videoDisabled;
  // Volumes are rewritten even if the slider never moved, so a stored value is rounded to its step
  // and limited to the slider's range.
  o.musicVolume = MusicVolumeFromSlider(c.musicPosition);
  o.effectsVolume = EffectsVolumeFromSlider(c.effectsPosition);
  if (c.filteringIndex >= 0) o.textureFiltering = c.filteringIndex + 1;
  if (c.terrainIndex >= 0) o.terrainHw = c.terrainIndex;
  if (c.objectsIndex >= 0) o.objectsHw = c.objectsIndex;
}

std::string ModeLabel(const SetupMode& mode) {
  // Three ints of at most 11 characters plus two separators of 3 need 39 characters, so 64 is
  // enough.
  char text[64];
  std::snprintf(text, sizeof text, "%d x %d x %d", mode.width, mode.height, mode.bitsPerPixel);
  return text;
}

void ApplySelectedMode(const std::vector<SetupMode>& modes, int selection, OptionValues& options) {
  // Rejects -1 and any index into an empty list before the casts to size_t below.
  if (selection < 0 || selection >= static_cast<int>(modes.size())) return;
  options.screenWidth = modes[static_cast<size_t>(selection)].width;
  options.screenHeight = modes[static_cast<size_t>(selection)].height;
  options.screenBpp = modes[static_cast<size_t>(selection)].bitsPerPixel;
}

OptionValues ReadSetupOptions() {
  OptionValues v = SetupDefaults();
  ReadOptionsFile(".", v, ViewDistanceScan::Integer);
  return v;
}

// The file holds the view distance as a whole number, which is how the setup program
// keeps it.
bool WriteSetupOptions(const OptionValues& options) { return WriteOptionsFile(".", options); }
