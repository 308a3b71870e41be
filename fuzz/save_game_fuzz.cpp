// Any text as a saved game (or, for inputs of odd length, a mission state) over the demo's
// tables, in a game folder in memory: a refused text changes nothing (the colony writes the
// same text as before); an accepted one leaves a map of an accepted size with every
// placement on it and every index list inside its vertices, and a colony whose own text is
// accepted again.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "platform/files/memory_files.h"
#include "save/save_game.h"
#include "tests/support/demo_save_colony.h"

namespace {

struct Game {
  Game() {
    fs.AddFolder("/game/save_game");
    SetFileSystem(&fs);
    SetCurrentDirectoryA("/game");
    std::strcpy(RootPath, "/game");
    LogEnabled = 0;
    sample::ReadDemoTables(BRINEMOOR_CONTENT_DATA);
    MakeDefaultProfile();
    MapSize = 11;
    CreateRandomMap(terrain, DeviceTarget{nullptr, pools}, Economy);
    text = SaveGameText(terrain, false);
  }
  MemoryFileSystem fs;
  const D3DPOOL pools[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};
  TerrainMesh terrain;
  std::string text;  // the current colony's
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static Game game;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool isMission = size % 2 == 1;
  SaveGameContext context;
  context.terrain = &game.terrain;
  std::string reason;
  if (!ReadSaveGame(input, isMission, context, reason)) {
    if (reason.empty() || SaveGameText(game.terrain, false) != game.text) __builtin_trap();
    return 0;
  }
  if (!MapExists() || !IsAcceptedMapSize(MapSize) || game.terrain.vertexCount != (MapSize + 1) * (MapSize + 1))
    __builtin_trap();
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    for (std::int32_t p = 0; p < type.placedCount; ++p)
      if (CellAt(type.placedPositions[p].row, type.placedPositions[p].column) == nullptr) __builtin_trap();
  }
  for (const TerrainIndexList& list : game.terrain.terrainIndexLists)
    for (std::int32_t n = 0; n < list.count; ++n)
      if (list.indices[n] >= game.terrain.vertexCount) __builtin_trap();
  game.text = SaveGameText(game.terrain, false);
  if (!CheckSaveGame(game.text, false, reason)) __builtin_trap();
  return 0;
}
