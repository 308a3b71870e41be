/*
 * Holds the option globals and moves them to and from the options file as one record. Reading
 * copies the globals into a record, lets the file change it and copies it back; writing passes a
 * new record to the file. A new option needs a line in both copy functions.
 */
#include "app/core/options.h"

#include "app/core/root_path.h"

// The starting values, which stay in force for options the file does not set.
std::int32_t TerrainHw = 1;
std::int32_t ObjectsHw = 1;
std::int32_t CausticsOn = 1;
std::int32_t ParticlesOn = 1;
std::int32_t TextureFiltering = 0;
std::int32_t DitherOn = 0;
std::int32_t SpecularOn = 0;
std::int32_t MusicVolume = 0;
std::int32_t EffectsVolume = 0;
float EffectsViewDistance = 100.0f;
std::int32_t CameraLock = 1;
std::int32_t SoundEffectsOn = 1;
std::int32_t MusicOn = 1;
std::int32_t MusicDisabled = 0;
std::int32_t VideoDisabled = 0;

// A global left out here would not reach the file, and ReadOptions would hand ApplyOptions a value
// that did not come from it.
OptionValues CurrentOptions(const ScreenSize& screen) {
  OptionValues v;
  v.screenWidth = screen.width;
  v.screenHeight = screen.height;
  v.screenBpp = screen.bpp;
  v.terrainHw = TerrainHw;
  v.objectsHw = ObjectsHw;
  v.causticsOn = CausticsOn;
  v.particlesOn = ParticlesOn;
  v.textureFiltering = TextureFiltering;
  v.ditherOn = DitherOn;
  v.specularOn = SpecularOn;
  v.musicVolume = MusicVolume;
  v.effectsVolume = EffectsVolume;
  v.effectsViewDistance = EffectsViewDistance;
  v.cameraLock = CameraLock;
  v.soundEffectsOn = SoundEffectsOn;
  v.musicOn = MusicOn;
  v.musicDisabled = MusicDisabled;
  v.videoDisabled = VideoDisabled;
  return v;
}

// Overwrites every option and the screen size without checking ranges, so the record must be
// completely filled.
void ApplyOptions(const OptionValues& v, ScreenSize& screen) {
  screen.width = v.screenWidth;
  screen.height = v.screenHeight;
  screen.bpp = v.screenBpp;
  TerrainHw = v.terrainHw;
  ObjectsHw = v.objectsHw;
  CausticsOn = v.causticsOn;
  ParticlesOn = v.particlesOn;
  TextureFiltering = v.textureFiltering;
  DitherOn = v.ditherOn;
  SpecularOn = v.specularOn;
  MusicVolume = v.musicVolume;
  EffectsVolume = v.effectsVolume;
  EffectsViewDistance = v.effectsViewDistance;
  CameraLock = v.cameraLock;
  SoundEffectsOn = v.soundEffectsOn;
  MusicOn = v.musicOn;
  MusicDisabled = v.musicDisabled;
  VideoDisabled = v.videoDisabled;
}

void ReadOptions(ScreenSize& screen) {
  // Starting from the current values is what preserves options absent from the file: without a
  // line for the view distance, 100 goes into the record and comes back as 100.
  OptionValues values = CurrentOptions(screen);
  ReadOptionsFile(RootPath, values);
  ApplyOptions(values, screen);
}

bool WriteOptions(const ScreenSize& screen) { return WriteOptionsFile(RootPath, CurrentOptions(screen)); }
