// Any text as "terrain_objects.inf": no type's word or name outgrows its field, no list
// outgrows its limit, every child and weapon index names a type or weapon, and the types'
// look-ups, variant links and clean-up run over whatever was read.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/table_checks.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "world/terrain_objects.h"

using table_checks::CheckField;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static bool tablesRead = false;
  if (!tablesRead) {
    tablesRead = true;
    ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [END]");
    ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] x [WEAPON] Harpoon_bolt [END]", DisasterNames{}, nullptr);
  }
  TerrainObjects.TakeTypes(text);
  const std::int32_t n = TerrainObjects.typeCount;
  if (n > TerrainObjectTypeLimits::kTypes || (n > 0) != (TerrainObjects.types != nullptr)) __builtin_trap();
  for (std::int32_t i = 0; i < n; ++i) {
    const TerrainObjectType& t = *TerrainObjects.types[i];
    CheckField(t.name);
    CheckField(t.modelStem);
    CheckField(t.textureStem);
    CheckField(t.soundName);
    CheckField(t.particlesTexture);
    CheckField(t.childObject);
    if (t.dockWith.size() > TerrainObjectTypeLimits::kListEntries) __builtin_trap();
    if (t.moveNearBy.size() > TerrainObjectTypeLimits::kListEntries) __builtin_trap();
    if (t.childType < -1 || t.childType >= n) __builtin_trap();
    if (t.weapon < 0 || t.weapon >= WeaponTypeCount) __builtin_trap();
    TerrainObjects.FindTypeByModelName(t.modelStem);
    TerrainObjects.CountByModelName(t.childObject);
    TerrainObjects.ClassifyType(i);
  }
  TerrainObjects.LinkVariantTypes();
  for (std::int32_t i = 0; i < n; ++i)
    for (const std::int32_t v : TerrainObjects.types[i]->variants)
      if (v < -1 || v >= n || v == i) __builtin_trap();
  TerrainObjects.FinalCleanup();
  return 0;
}
