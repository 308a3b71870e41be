// The demo folder's building types with their graphics in a game folder in memory, and a
// colony of them spread over the whole map, for frame tests and benchmarks: row bands of
// three cells filled with the types in table order, every so many slots taken so that the
// count asked for spreads over the map; some going up, some not working, some switched off.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cstring>
#include <initializer_list>

#include "app/core/camera_view.h"
#include "app/game_app.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/files/memory_files.h"
#include "tests/support/gl_frame.h"
#include "tests/support/placed_buildings.h"

namespace sample {

// A file or sub-folder of the built demo game folder, copied to the same place under
// `root` of the file system in memory.
inline void CopyFromGameFolder(MemoryFileSystem& fs, const std::string& gameFolder, const std::string& root,
                               const std::string& name) {
  const std::filesystem::path source = std::filesystem::path(gameFolder) / name;
  if (std::filesystem::is_directory(source)) {
    CopyRealFolder(fs, source, root + "/" + name);
    return;
  }
  std::ifstream in(source, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  fs.AddFile(root + "/" + name, bytes.str());
}

// `count` buildings of the loaded types over the current map (at most as many as fit);
// the number placed.
inline int PlaceDemoColony(int count) {
  struct Slot {
    std::int32_t type;
    int row, column;
  };
  std::vector<Slot> slots;
  std::int32_t next = 0;
  for (int row = 1; row + 3 < MapSize && BuildingTypeCount > 0; row += 3) {
    for (int column = 1; column + 3 < MapSize;) {
      const BuildingType& type = *BuildingTypes[next];
      const int across = static_cast<int>(type.sizeX / kCellSize), deep = static_cast<int>(type.sizeZ / kCellSize);
      if (column + across >= MapSize || deep > 3) break;
      slots.push_back({next, row, column});
      column += across;
      next = (next + 1) % BuildingTypeCount;
    }
  }
  int placed = 0;
  for (size_t i = 0; i < slots.size() && placed < count; ++i) {
    // Slot i is taken when the share of the count reached so far grows past a whole one.
    if ((i + 1) * static_cast<size_t>(count) / slots.size() == i * static_cast<size_t>(count) / slots.size()) continue;
    const Slot& s = slots[i];
    const int k = placed;
    Placement p{s.type, s.row, s.column};
    p.phase = k % 10 == 3 ? k % 3 : 3;
    p.enabled = k % 13 != 8;
    p.working = p.enabled && k % 7 != 5;
    if (PlaceBuilding(p) != nullptr) ++placed;
  }
  return placed;
}

// One-cell buildings side by side on the first flat row of the map long enough for them,
// placed as the building tools place them; false when the map has no such row.
inline bool PlaceInAFlatRow(GameApp& app, std::initializer_list<const char*> stems) {
  const int n = static_cast<int>(stems.size());
  auto type = [](const char* stem) {
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
      if (std::strcmp(BuildingTypes[i]->modelStem, stem) == 0) return i;
    return -1;
  };
  for (int r = 2; r < MapSize - 2; ++r) {
    for (int c = 2; c + n < MapSize - 2; ++c) {
      CameraEye = D3DXVECTOR3((static_cast<float>(c) + n / 2.0f) * 3.0f, 30.0f, (static_cast<float>(r) + 0.5f) * 3.0f);
      bool flat = true;
      for (int k = 0; k < n && flat; ++k) flat = app.CanPlaceBuilding(type("b1"), r, c + k, 0) == 1;
      if (!flat) continue;
      int k = 0;
      for (const char* stem : stems)
        if (app.PlaceBuilding(type(stem), r, c + k++, 0) != 1) return false;
      return true;
    }
  }
  return false;
}

}  // namespace sample
