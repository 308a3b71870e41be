// The saved-game and mission-state file: one token text holding a whole running colony
// (the camera, the map grid with every cell field, the heights, the placed buildings, the
// land-texture index lists, the terrain objects, the colony's figures, the economy,
// research, loans, personnel, weapons and the scripts' message state). A saved game lives
// in "save_game" and is written and read whole; a mission state lives in "missions", is
// written by the debug key and read when its mission starts, and leaves out the money,
// the light and the message state.
//
// Writing goes through the data-file save (a temporary file that replaces the old one
// only when every write succeeded). Reading checks the whole file first and changes
// nothing unless it is accepted; only then is it applied and the map rebuilt.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "app/core/d3d_helpers.h"
#include "gamedata/terrain.h"

class BitmapFont;

// The most a file may hold where a value sizes or indexes something; a file past them is
// refused whole.
struct SaveFileLimits {
  static constexpr size_t kTokenSize = 512;           // a token: at most 511 characters
  static constexpr size_t kNameSize = 128;            // a mission or player name: 127 characters
  static constexpr std::int32_t kIndicesPerCell = 6;  // two triangles a cell, one list each
  static constexpr std::int32_t kMaxLoanMonths = 100000;
};

// The folders of the two kinds of file.
constexpr const char* kSaveGameFolder = "save_game";
constexpr const char* kMissionStateFolder = "missions";

// What reading needs beyond the globals: the terrain record, the device the buffers and
// textures go to (none in tests), the font of the loading screen, and the game object's
// fog and perspective of the loaded map.
struct SaveGameContext {
  TerrainMesh* terrain = nullptr;
  DeviceTarget target;
  BitmapFont* font = nullptr;
  std::function<void()> mapLook;
};

// The text of the current colony, written to `file`; a mission state leaves out the
// saved-game-only sections. False when there is no map or a write failed.
bool WriteSaveGame(std::FILE* file, const TerrainMesh& terrain, bool isMission);
// The same as a string (for tests and tools).
std::string SaveGameText(const TerrainMesh& terrain, bool isMission);

// Reads a text into the game. Nothing changes unless the whole text is accepted; a
// refused text gives false and the reason in `reason`.
bool ReadSaveGame(std::string_view text, bool isMission, SaveGameContext& context, std::string& reason);
// Only the check: true when ReadSaveGame would accept the text.
bool CheckSaveGame(std::string_view text, bool isMission, std::string& reason);

// The files: `fileName` is a plain file name with its three-letter extension, in the
// folder of its kind; its plain copy has the extension "dec". Saving is false when
// nothing or not all was written (the previous file is kept). Loading is false when the
// file is missing or refused; its reason goes to "launch.log" and nothing is changed.
bool SaveGameFile(const char* fileName, bool isMission, const TerrainMesh& terrain);
bool LoadGameFile(const char* fileName, bool isMission, SaveGameContext& context);
