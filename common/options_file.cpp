/*
 * Turns the option values into keyed text and back, and moves that text to and from disk. Reading
 * loads the complete file into memory before the parser touches any value; the parser then
 * overwrites just the fields whose keys and numbers it finds, so the caller's earlier contents
 * serve as defaults. Writing formats everything first and swaps the finished file in last. Both
 * directions use relative file names and so depend on changing the current directory beforehand.
 */
#include "common/options_file.h"

#include <cstdio>
#include <cstring>

#include "common/tokens.h"
#include "platform/base/checked_convert.h"
#include "platform/files/files.h"

// Keys may come in any order, and a repeated key overwrites the earlier value. A failed scan
// consumes nothing, so the offending token is simply tried as the next key.
void ParseOptionsText(std::string_view text, OptionValues& v, ViewDistanceScan viewDistance) {
  TokenReader r(text);
  // Longer than any key; a longer token is skipped whole.
  char token[64];
  while (r.Next(token, sizeof token)) {
    if (std::strcmp(token, "[END]") == 0) break;
    if (std::strcmp(token, "[SCREEN_SIZE]") == 0) {
      // The chain stops at the first failure: "[SCREEN_SIZE] 800 x 16" sets the width to 800 and
      // keeps the old height and depth; "x" and "16" are then skipped as unknown tokens.
      r.ScanInt(v.screenWidth) && r.ScanInt(v.screenHeight) && r.ScanInt(v.screenBpp);
    } else if (std::strcmp(token, "[TERRAIN_HW]") == 0) {
      r.ScanInt(v.terrainHw);
    } else if (std::strcmp(token, "[OBJECTS_HW]") == 0) {
      r.ScanInt(v.objectsHw);
    } else if (std::strcmp(token, "[CAUSTICS]") == 0) {
      r.ScanInt(v.causticsOn);
    } else if (std::strcmp(token, "[PARTICLES]") == 0) {
      r.ScanInt(v.particlesOn);
    } else if (std::strcmp(token, "[FILTERING]") == 0) {
      r.ScanInt(v.textureFiltering);
    } else if (std::strcmp(token, "[DITHER]") == 0) {
      r.ScanInt(v.ditherOn);
    } else if (std::strcmp(token, "[SPECULAR]") == 0) {
      r.ScanInt(v.specularOn);
    } else if (std::strcmp(token, "[MUSIC_VOLUME]") == 0) {
      r.ScanInt(v.musicVolume);
    } else if (std::strcmp(token, "[EFFECTS_VOLUME]") == 0) {
      r.ScanInt(v.effectsVolume);
    } else if (std::strcmp(token, "[EFFECTS_VIEW_DISTANCE]") == 0) {
      if (viewDistance == ViewDistanceScan::Float) {
        r.ScanFloat(v.effectsViewDistance);
      } else {
        // Scanned into a local because the field is a float. "150.75" gives 150 here, and the
        // leftover ".75" is passed over as an unknown token.
        std::int32_t whole = 0;
        if (r.ScanInt(whole)) v.effectsViewDistance = static_cast<float>(whole);
      }
    } else if (std::strcmp(token, "[CAMERA_LOCK]") == 0) {
      r.ScanInt(v.cameraLock);
    } else if (std::strcmp(token, "[SFX_AND_MUSIC]") == 0) {
      r.ScanInt(v.soundEffectsOn) && r.ScanInt(v.musicOn);
    } else if (std::strcmp(token, "[DISABLE_MUSIC_AND_VIDEO]") == 0) {
      r.ScanInt(v.musicDisabled) && r.ScanInt(v.videoDisabled);
    }
  }
}

std::int32_t WholeViewDistance(float distance) { return RoundToRange<std::int32_t>(distance); }

std::string FormatOptionsText(const OptionValues& v) {
  // Eighteen values of at most 11 characters each, with the keys and separators, come to 429
  // characters, so the text is never cut.
  char text[1024];
  std::snprintf(text, sizeof text,
                "[SCREEN_SIZE] %d %d %d\n"
                "[TERRAIN_HW] %d\n"
                "[OBJECTS_HW] %d\n"
                "[CAUSTICS] %d\n"
                "[PARTICLES] %d\n"
                "[FILTERING] %d\n"
                "[DITHER] %d\n"
                "[SPECULAR] %d\n"
                "[MUSIC_VOLUME] %ld\n"
                "[EFFECTS_VOLUME] %ld\n"
                "[EFFECTS_VIEW_DISTANCE] %ld\n"
                "[CAMERA_LOCK] %d\n"
                "[SFX_AND_MUSIC] %d %d\n"
                "[DISABLE_MUSIC_AND_VIDEO] %d %d\n"
                "[END]\n",
                v.screenWidth, v.screenHeight, v.screenBpp, v.terrainHw, v.objectsHw, v.causticsOn, v.particlesOn,
                v.textureFiltering, v.ditherOn, v.specularOn, static_cast<long>(v.musicVolume),
                static_cast<long>(v.effectsVolume), static_cast<long>(WholeViewDistance(v.effectsViewDistance)),
                v.cameraLock, v.soundEffectsOn, v.musicOn, v.musicDisabled, v.videoDisabled);
  return text;
}

void ReadOptionsFile(const char* folder, OptionValues& values, ViewDistanceScan viewDistance) {
  SetCurrentDirectoryA(folder);
  FILE* file = FileOpen(kOptionsFileName, "r");
  if (!file) return;
  std::string text;
  const bool whole = ReadWholeStream(file, text, kMaxOptionsFileBytes);
  std::fclose(file);
  // A file that cannot be read whole is not read in part either.
  if (whole) ParseOptionsText(text, values, viewDistance);
}

bool WriteOptionsFile(const char* folder, const OptionValues& values) {
  SetCurrentDirectoryA(folder);
  static constexpr const char* kTemporary = "options.inf.tmp";
  FILE* file = FileOpen(kTemporary, "w");
  if (!file) return false;
  const std::string text = FormatOptionsText(values);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close comes first so that it runs even after a short write; buffered data may also fail
  // only at this point. The file must be closed before it can be deleted.
  if (!CloseChecked(file) || !written) {
    DeleteFileA(kTemporary);
    return false;
  }
  return ReplaceWithTemporary(kTemporary, kOptionsFileName);
}
