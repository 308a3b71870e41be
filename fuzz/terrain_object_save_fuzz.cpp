// Any text as the terrain objects' section of a saved game, each block handed to the block
// reader as the save-file reader hands it over: every object made has finite measures, a
// grid slot on the grid, an id and a light of its own (a light only when its type has
// one), and what is then written reads back to as many objects.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "common/tokens.h"
#include "gamedata/light_indices.h"
#include "tests/world/save_section_types.h"
#include "world/terrain_objects.h"

namespace {

// Reads every block of the text; the number of objects made.
int LoadAll(std::string_view text) {
  TerrainObjects.RemoveAll();
  NextLightIndex = FirstLightIndex;
  TokenReader in(text);
  std::string token;
  int made = 0;
  while (in.Next(token))
    if (token == "[TERRAIN_OBJECT]" && TerrainObjects.LoadInstance(in) != nullptr) ++made;
  return made;
}

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The checks over every object in the lists; the number of objects the writer writes.
int Check() {
  std::set<std::int32_t> ids, lights;
  int written = 0, enemies = 0;
  for (int list = 0; list < kTerrainObjectLists; ++list)
    for (const TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next) {
      const TerrainObjectType* type = TerrainObjects.Type(o->typeIndex);
      if (type == nullptr || type->disabled != 0) __builtin_trap();
      if (!Finite(o->position) || !Finite(o->moveVector) || !Finite(o->pointA) || !Finite(o->pointB) ||
          !Finite(o->targetPoint) || !std::isfinite(o->tilt) || !std::isfinite(o->heading))
        __builtin_trap();
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          if (!std::isfinite(o->matrix.m[r][c])) __builtin_trap();
      if (o->gridRow < 0 || o->gridRow >= TerrainObjectManager::kGridSize || o->gridColumn < 0 ||
          o->gridColumn >= TerrainObjectManager::kGridSize)
        __builtin_trap();
      if (std::memchr(o->name, '\0', sizeof o->name) == nullptr) __builtin_trap();
      if (!ids.insert(o->id).second) __builtin_trap();
      if (type->activeLight == 0 ? o->lightIndex != -1
                                 : o->lightIndex < FirstLightIndex || !lights.insert(o->lightIndex).second ||
                                       o->lightIndex >= NextLightIndex)
        __builtin_trap();
      enemies += type->enemy != 0;
      written += type->insideBuilding == 0;
    }
  if (enemies != EnemyCount) __builtin_trap();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool ready = [] {
    TerrainObjects.TakeTypes(kSaveSectionTypes);
    return true;
  }();
  (void)ready;
  LoadAll(std::string_view(reinterpret_cast<const char*>(data), size));
  const int written = Check();
  std::string saved;
  TerrainObjects.SaveInstances(saved);
  if (LoadAll(saved) != written) __builtin_trap();
  Check();
  TerrainObjects.ResetIdCounter();
  TerrainObjects.RestartLoopSounds();
  TerrainObjects.RemoveAll();
  return 0;
}
