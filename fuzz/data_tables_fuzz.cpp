// Any text read as every game-data table and as a description: no record, list or text
// outgrows its array or field, and every count stands for an array. With the last byte
// odd, every third allocation fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz/table_checks.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"

namespace {

using table_checks::CheckArray;
using table_checks::CheckField;

// The same text goes through every table reader in turn, and only then are the results checked, so
// damage done by a later reader to an earlier table also shows. Effects, research and character
// skills share the modifier check; resources and treasures share the other. All tables are freed
// before the next run.
void CheckModifiers(const Modifier* list, std::int32_t count) {
  CheckArray(list, count);
  for (std::int32_t i = 0; i < count; ++i) {
    CheckField(list[i].name);
    CheckField(list[i].text);
  }
}

void CheckResources(const ResourceType* table, std::int32_t count) {
  CheckArray(table, count);
  for (std::int32_t i = 0; i < count; ++i) {
    CheckField(table[i].name);
    // strnlen stops at the limit, so a key without a terminator is caught without reading past it.
    if (strnlen(table[i].key, kTreasureKeySize) >= kTreasureKeySize) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ResourceTables goods;
  table_checks::ResetAllocations();
  SetTableAllocator(size > 0 && (data[size - 1] & 1) ? table_checks::FailingEveryThird : nullptr);

  ReadEffectTable(text);
  ReadPersonnelTypes(text);
  ReadResearchTypes(text);
  // Resources and treasures are both read into the local goods, not into globals, which is why
  // FreeDataTables needs it.
  ReadResourceTypes(text, goods);
  ReadTreasureTypes(text, goods);
  ReadWeaponTypes(text);
  ReadCharacterTypes(text);
  char* description = CopyDescriptionText(text);
  // Null is accepted, but an empty string is not: a text without a description has to give null.
  // The copy belongs to the caller, and freeing null is harmless.
  if (description && (description[0] == '\0' || std::strlen(description) >= kDescriptionSize)) __builtin_trap();
  std::free(description);

  CheckModifiers(EffectTable, EffectCount);
  CheckArray(PersonnelTypes, PersonnelTypeCount);
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) CheckField(PersonnelTypes[i].name);
  CheckArray(ResearchTypes, ResearchTypeCount);
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) {
    const ResearchType& r = ResearchTypes[i];
    CheckField(r.name);
    CheckModifiers(r.modifiers, r.modifierCount);
    CheckArray(r.requiredBuildings, r.requiredBuildingCount);
    // The limit itself is already too many here, unlike the prerequisites of a building type,
    // where a count equal to the limit passes.
    if (r.requiredBuildingCount >= kRequiredBuildingsLimit) __builtin_trap();
    for (std::int32_t k = 0; k < r.requiredBuildingCount; ++k)
      if (r.requiredBuildings[k] < 0) __builtin_trap();
  }
  CheckResources(goods.resources, goods.resourceCount);
  CheckResources(goods.treasures, goods.treasureCount);
  CheckArray(WeaponTypes, WeaponTypeCount);
  for (std::int32_t i = 0; i < WeaponTypeCount; ++i) CheckField(WeaponTypes[i].name);
  CheckArray(CharacterTypes, CharacterTypeCount);
  for (std::int32_t i = 0; i < CharacterTypeCount; ++i) {
    CheckField(CharacterTypes[i].title);
    // The lists and their counts are parallel arrays indexed by skill, and each pair is checked by
    // itself, so a skill without modifiers needs a null list and a count of 0.
    for (int s = 0; s < kSkillCount; ++s)
      CheckModifiers(CharacterTypes[i].modifiers[s], CharacterTypes[i].modifierCounts[s]);
  }

  FreeDataTables(goods);
  SetTableAllocator(nullptr);
  return 0;
}
