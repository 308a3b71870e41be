// "options.inf": the player's display, rendering and sound options, a plain text file in
// the game folder that the game and the setup program both read and write whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct OptionValues {
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  std::int32_t screenBpp = 16;
  std::int32_t terrainHw = 1;
  std::int32_t objectsHw = 1;
  std::int32_t causticsOn = 1;
  std::int32_t particlesOn = 1;
  std::int32_t textureFiltering = 0;  // 1 point, 2 linear, 3 anisotropic
  std::int32_t ditherOn = 0;
  std::int32_t specularOn = 0;
  std::int32_t musicVolume = 0;    // -10000 .. 0, hundredths of a decibel
  std::int32_t effectsVolume = 0;  // -4800 .. 0
  float effectsViewDistance = 100.0f;
  std::int32_t cameraLock = 1;
  std::int32_t soundEffectsOn = 1;
  std::int32_t musicOn = 1;
  std::int32_t musicDisabled = 0;
  std::int32_t videoDisabled = 0;
};

inline constexpr const char* kOptionsFileName = "options.inf";
// The largest "options.inf" that is read; a larger one is treated as unreadable.
inline constexpr size_t kMaxOptionsFileBytes = size_t{64} << 20;

// How "[EFFECTS_VIEW_DISTANCE]" is scanned: as a float ("%f", the game) or as an integer
// ("%d", the setup program, which keeps the distance as a whole number).
enum class ViewDistanceScan { Float, Integer };

// Reads the keys of an options text into `values`. Keys and values that are missing or
// do not scan leave what `values` held; unknown tokens are skipped; "[END]" ends it.
void ParseOptionsText(std::string_view text, OptionValues& values,
                      ViewDistanceScan viewDistance = ViewDistanceScan::Float);
// The file's text for `values`: fifteen lines in the fixed order.
std::string FormatOptionsText(const OptionValues& values);
// The view distance as the file holds it: the nearest whole number within the 32-bit
// range, which both scans take back (a larger distance is kept at the range's end).
std::int32_t WholeViewDistance(float distance);

// Reads "options.inf" in `folder` (which becomes the current directory). A file that does
// not open leaves every value as it was.
void ReadOptionsFile(const char* folder, OptionValues& values, ViewDistanceScan viewDistance = ViewDistanceScan::Float);
// Writes "options.inf" in `folder` whole. The new text goes to a temporary file that then
// replaces the old one, so a failed write leaves the previous file intact. False on failure.
bool WriteOptionsFile(const char* folder, const OptionValues& values);
