// Any text as "buildings.inf" (after a record whose stem is "x") and as the description
// and info texts of "x": no record, list or text outgrows its field or array, every count
// stands for an array, and a file that ends early is answered Yes. With the last byte
// odd, every third table allocation fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/root_path.h"
#include "common/data_file_codec.h"
#include "fuzz/table_checks.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "platform/files/memory_files.h"
#include "platform/msgbox/msgbox.h"
#include "platform/msgbox/recorded_message_boxes.h"

namespace {

using table_checks::CheckArray;
using table_checks::CheckField;

// Stores the input as three files in a memory file system, loads them with LoadBuildingTypes, then
// walks the global BuildingTypes table and traps on the first broken rule. Stored puts text
// through the data file codec, because the loader expects files in their stored form. The effect,
// personnel and weapon tables are read once and shared by all runs, while the building table is
// freed at the end of each.
std::string Stored(std::string_view plain) {
  std::string bytes(plain);
  TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  return bytes;
}

const char* const kDisasters[] = {"Seaquake", "Raid"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static bool tablesRead = false;
  // Read before the failing allocator can be installed, so these tables never have gaps. The
  // weapon check below needs at least one weapon to be present.
  if (!tablesRead) {
    tablesRead = true;
    ReadEffectTable("[EFFECT] People [TITLE] Living space [TITLE_END] [END]");
    ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [PERSONEL_TYPE] [BEGIN] Guards [END]");
    ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [END]");
  }
  MemoryFileSystem files;
  files.AddFolder("/game/building_desc");
  files.AddFile("/game/buildings.inf", Stored("[OBJECT_START] [MODEL_NAME] x " + std::string(text)));
  files.AddFile("/game/building_desc/x.txt", Stored(text));
  files.AddFile("/game/building_desc/x_inf.txt", Stored(text));
  SetFileSystem(&files);
  std::strcpy(RootPath, "/game");
  RecordedMessageBoxes boxes;  // every box gets its first button: Yes, stop loading
  SetMessageBoxBackend(&boxes);
  table_checks::ResetAllocations();
  // The size test comes first, because an empty input has no last byte. A last byte of 0x31 makes
  // allocations 3, 6 and 9 fail; 0x32 leaves the default allocator. The counter was just reset, so
  // the same input fails at the same places on every run.
  SetTableAllocator(size > 0 && (data[size - 1] & 1) ? table_checks::FailingEveryThird : nullptr);

  LoadBuildingTypes(DisasterNames{2, [](std::int32_t i) { return kDisasters[i]; }}, nullptr);

  // Checked before the loop, which dereferences the array.
  CheckArray(BuildingTypes, BuildingTypeCount);
  if (BuildingTypeCount > BuildingTypeLimits::kTypes) __builtin_trap();
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    const BuildingType& t = *BuildingTypes[i];
    CheckField(t.name);
    CheckField(t.modelStem);
    CheckField(t.preReqResearch);
    CheckField(t.functionCode);
    CheckField(t.childObject);
    CheckArray(t.preReqBuildings, t.preReqBuildingCount);
    if (t.preReqBuildingCount > BuildingTypeLimits::kPrerequisites) __builtin_trap();
    CheckArray(t.modifiers, t.modifierCount);
    for (std::int32_t m = 0; m < t.modifierCount; ++m) {
      CheckField(t.modifiers[m].name);
      CheckField(t.modifiers[m].text);
    }
    // This list runs parallel to the personnel table: it is absent, or has one entry per personnel
    // type. The disasters list follows the same rule, with the 2 names passed to the loader.
    if (t.personnelProducedCount != 0 && t.personnelProducedCount != PersonnelTypeCount) __builtin_trap();
    if (t.disastersModifierCount != 0 && t.disastersModifierCount != 2) __builtin_trap();
    if (t.weapon < 0 || t.weapon >= WeaponTypeCount) __builtin_trap();
    CheckArray(t.texts.info, t.texts.infoCount);
    if (t.texts.infoCount > BuildingTypeLimits::kInfoTexts) __builtin_trap();
    // A missing text is null and passes. One that is present may have at most kBuildingTextSize -
    // 1 characters, which leaves room for the terminator.
    if (t.texts.description && std::strlen(t.texts.description) >= kBuildingTextSize) __builtin_trap();
    for (std::int32_t k = 0; k < t.texts.infoCount; ++k)
      if (t.texts.info[k] && std::strlen(t.texts.info[k]) >= kBuildingTextSize) __builtin_trap();
    // The results are ignored; these calls only have to run without a fault on whatever id and
    // requirements the text gave.
    FindBuildingTypeById(t.id);
    IsBuildingTypeAvailable(i, ColonyFigures{1.0e6f, 1000.0f, 100});
  }

  FreeBuildingTypes();
  // The globals still point at the local files and boxes, so they are cleared before those go out
  // of scope.
  SetTableAllocator(nullptr);
  SetMessageBoxBackend(nullptr);
  SetFileSystem(nullptr);
  RootPath[0] = '\0';
  return 0;
}
