// The game's option globals, read from "options.inf" at start-up and written back whole
// when the device objects are deleted. The screen size lives in the application object
// and is passed in and out here.
#pragma once

#include <cstdint>

#include "common/options_file.h"

extern std::int32_t TerrainHw;
extern std::int32_t ObjectsHw;
extern std::int32_t CausticsOn;
extern std::int32_t ParticlesOn;
extern std::int32_t TextureFiltering;
extern std::int32_t DitherOn;
extern std::int32_t SpecularOn;
extern std::int32_t MusicVolume;
extern std::int32_t EffectsVolume;
extern float EffectsViewDistance;
extern std::int32_t CameraLock;
extern std::int32_t SoundEffectsOn;
extern std::int32_t MusicOn;
extern std::int32_t MusicDisabled;
extern std::int32_t VideoDisabled;

struct ScreenSize {
  std::int32_t width;
  std::int32_t height;
  std::int32_t bpp;
};

// The option globals and a screen size as one record, and back.
OptionValues CurrentOptions(const ScreenSize& screen);
void ApplyOptions(const OptionValues& values, ScreenSize& screen);

// Enters RootPath and reads "options.inf" into the globals and `screen`; what the file
// does not set keeps its current value.
void ReadOptions(ScreenSize& screen);
// Enters RootPath and writes "options.inf" from the globals and `screen`. Failure is
// silent to the player; the result says whether the file was written.
bool WriteOptions(const ScreenSize& screen);
