/*
 * Parses the game's text tables into heap arrays held in global pointer and count pairs, or in the
 * caller's ResourceTables. Each reader frees its old table, then hands ReadTable a record key and
 * two callbacks: one takes the words right after the key, the other the keyed lines that follow.
 * LoadDataTypes runs the readers, effects first, because research and character modifiers copy
 * their texts from the effect table. Descriptions and pictures come after the records, since their
 * file names are built from a record's name or id. Pictures have their own load and release
 * functions, apart from the table frees.
 */
#include "gamedata/data_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/core/data_file.h"
#include "app/core/texture_loaders.h"
#include "common/tokens.h"
#include "gamedata/map_grid.h"
#include "platform/files/files.h"

Modifier* EffectTable = nullptr;
std::int32_t EffectCount = 0;
PersonnelType* PersonnelTypes = nullptr;
std::int32_t PersonnelTypeCount = 0;
ResearchType* ResearchTypes = nullptr;
std::int32_t ResearchTypeCount = 0;
WeaponType* WeaponTypes = nullptr;
std::int32_t WeaponTypeCount = 0;
CharacterType* CharacterTypes = nullptr;
std::int32_t CharacterTypeCount = 0;

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;

// Null selects std::malloc. Blocks from either source are given back with std::free, so an
// installed allocator must return memory that std::free accepts.
TableAllocator tableAllocator = nullptr;

void* Allocate(size_t bytes) { return AllocateTableMemory(bytes); }

// An array of `count` records, each set to its initial values; null for no records or
// without memory.
template <class Record>
Record* AllocateRecords(std::int32_t count, void (*initial)(Record&)) {
  if (count <= 0) return nullptr;
  // The block is raw memory and no constructor runs, so Record must be a plain struct and
  // `initial` must set all of it, pointers included: the frees later rely on unset pointers being
  // null.
  Record* records = static_cast<Record*>(Allocate(static_cast<size_t>(count) * sizeof(Record)));
  if (records)
    for (std::int32_t i = 0; i < count; ++i) initial(records[i]);
  return records;
}

void InitialPersonnel(PersonnelType& p) { std::memset(&p, 0, sizeof p); }

// The memset leaves id 0, so a research item without a "[RESEARCH_ID]" line counts as id 0 when
// its file names are built.
void InitialResearch(ResearchType& r) {
  std::memset(&r, 0, sizeof r);
  r.state = -1;
}

void InitialResource(ResourceType& r) {
  std::memset(&r, 0, sizeof r);
  for (int market = 0; market < kMarketCount; ++market) r.basePrices[market] = r.prices[market] = 1.0f;
}

void InitialWeapon(WeaponType& w) {
  std::memset(&w, 0, sizeof w);
  std::snprintf(w.name, sizeof w.name, "-1");
  w.fireRate = 10.0f;
  w.damage = 12.0f;
}

// The id starts at -1 where research starts at 0, and each skill costs 1 until a "_COST]" line
// says otherwise.
void InitialCharacter(CharacterType& c) {
  std::memset(&c, 0, sizeof c);
  c.id = -1;
  for (int skill = 0; skill < kSkillCount; ++skill) c.costs[skill] = 1;
}

// The first pass: the number of record keys up to "[END]" or the end of the text, or -1
// when there are more than `limit`.
std::int32_t CountRecords(TokenReader& reader, const char* recordKey, std::int32_t limit) {
  // The limit itself is still accepted: with a limit of 64, the 64th key passes and the 65th
  // returns -1 at once, before anything is allocated.
  std::int32_t count = 0;
  std::string token;
  while (reader.Next(token) && token != "[END]")
    if (token == recordKey && ++count > limit) return -1;
  return count;
}

// Both passes over a table's text. `readRecord` is called for every record key with the
// record it starts, `readKey` for every other word once a record has started, with that
// record (words that are no key of the file it ignores, so they are skipped). Words before
// the first record key are skipped. A second pass that meets more record keys than the
// first counted stops there.
template <class Record, class ReadRecord, class ReadKey>
void ReadTable(std::string_view text, const char* recordKey, std::int32_t limit, void (*initial)(Record&),
               Record*& table, std::int32_t& tableCount, ReadRecord readRecord, ReadKey readKey) {
  // The caller must have freed the old table, because the pointer is overwritten below without
  // being looked at.
  TokenReader reader(text);
  const std::int32_t count = CountRecords(reader, recordKey, limit);
  if (count < 0) return;  // refused: the table stays empty
  reader.Rewind();
  table = AllocateRecords(count, initial);
  // The count follows the pointer, so a failed allocation gives null with 0 and loops over the
  // table run zero times instead of reading through null.
  tableCount = table ? count : 0;
  if (!table) return;
  std::int32_t index = -1;
  std::string token;
  while (reader.Next(token) && token != "[END]") {
    if (token == recordKey) {
      // The callbacks consume words themselves, so the second pass can see the keys differently
      // from the first; this check keeps the index inside the array whatever they consumed.
      if (++index >= count) break;
      readRecord(reader, table[index]);
    } else if (index >= 0) {
      readKey(reader, token, table[index]);
    }
  }
}

// "%ld" numbers ended by the first negative one (or by the end of the text, or by a word
// that is no number, which is left for the key reader). At most 99 numbers are kept; the
// rest of a longer list is read and dropped. A list without numbers leaves the field as
// it was.
void ReadRequiredBuildings(TokenReader& reader, ResearchType& research) {
  std::int32_t numbers[kRequiredBuildingsLimit - 1];
  std::int32_t count = 0;
  std::int32_t value = 0;
  // The negative number ends the list and is not stored: "3 7 -1" keeps 3 and 7 with a count of 2.
  // Zero is a valid entry.
  while (reader.ScanInt(value) && value >= 0)
    if (count < kRequiredBuildingsLimit - 1) numbers[count++] = value;
  if (count == 0) return;
  auto* list = static_cast<std::int32_t*>(Allocate(static_cast<size_t>(count) * sizeof(std::int32_t)));
  // A repeated "[REQUIRED_BUILDINGS]" key replaces the earlier list rather than adding to it. When
  // the new block could not be allocated the earlier list goes too, leaving null with count 0.
  std::free(research.requiredBuildings);
  research.requiredBuildings = list;
  research.requiredBuildingCount = list ? count : 0;
  if (list) std::memcpy(list, numbers, static_cast<size_t>(count) * sizeof(std::int32_t));
}

// "%s %f": a resource or treasure price, stored as every base and current price; a price
// that is not read leaves them at 1.
void ReadPrice(TokenReader& reader, ResourceType& r) {
  // Relies on InitialResource having set the price to 1 beforehand. A price of 2.5 ends up in all
  // three base prices and all three current ones.
  reader.ScanFloat(r.basePrices[0]);
  for (int market = 0; market < kMarketCount; ++market) r.basePrices[market] = r.prices[market] = r.basePrices[0];
}

// For tables whose whole record stands right after its key: the words left over before the next
// record key are dropped.
template <class Record>
void NoKeys(TokenReader&, const std::string&, Record&) {}

// Frees the array alone. Lists and texts that its records own must be freed before this call, as
// their pointers are lost with it. A null array is fine, since std::free ignores null.
template <class Record>
void FreeArray(Record*& array, std::int32_t& count) {
  std::free(array);
  array = nullptr;
  count = 0;
}

void FreeText(char*& text) {
  std::free(text);
  text = nullptr;
}

void ReleasePicture(IDirect3DTexture8*& picture) {
  if (picture) picture->Release();
  picture = nullptr;
}

// The old texture is released first, so pictures can be loaded again over a filled table without
// leaking a reference.
void LoadPicture(IDirect3DDevice8* device, const std::string& name, IDirect3DTexture8*& picture) {
  ReleasePicture(picture);
  if (FAILED(LoadTextureKeyed(device, name.c_str(), &picture, kOpaqueBlack, 1))) picture = nullptr;
}

// A description file read whole from a sub-folder; null when missing or empty.
char* LoadDescription(const char* folder, const std::string& storedName, const std::string& plainName) {
  std::string text;
  if (!LoadDataFile(folder, storedName.c_str(), plainName.c_str(), text)) return nullptr;
  return CopyDescriptionText(text);
}

std::string LoadTable(const char* storedName, const char* plainName) {
  std::string text;
  // The result is not checked here: an empty text holds no record key, so its reader ends with a
  // null table and count 0.
  LoadDataFile(nullptr, storedName, plainName, text);
  return text;
}

}  // namespace

void SetTableAllocator(TableAllocator allocator) { tableAllocator = allocator; }

void* AllocateTableMemory(size_t bytes) { return tableAllocator ? tableAllocator(bytes) : std::malloc(bytes); }

void InitialModifier(Modifier& m) {
  std::memset(&m, 0, sizeof m);
  std::snprintf(m.name, sizeof m.name, "NONE");
  m.targetTypeId = -1;
}

// The keys are views of the names inside EffectTable, not copies. An EffectTexts must therefore be
// gone before the effect table is freed or read again; the readers below keep theirs as a local.
// The emplace call ignores a name already present, which is what makes the first effect win.
EffectTexts::EffectTexts() {
  texts_.reserve(static_cast<size_t>(EffectCount));
  for (std::int32_t i = 0; i < EffectCount; ++i) texts_.emplace(EffectTable[i].name, EffectTable[i].text);
}

const char* EffectTexts::Find(const char* name) const {
  const auto found = texts_.find(name);
  return found == texts_.end() ? nullptr : found->second;
}

void ReadModifierLine(TokenReader& reader, const EffectTexts& effects, Modifier& m) {
  reader.Next(m.name, sizeof m.name);
  // The && chain stops at the first value that fails, so "Food 5 x" sets the value to 5 and leaves
  // isPercent at 0 and targetTypeId at -1.
  if (reader.ScanFloat(m.value) && reader.ScanInt(m.isPercent)) reader.ScanInt(m.targetTypeId);
  // The text is copied, so a modifier stays valid after the effect table is freed. An unknown name
  // leaves the text empty.
  if (const char* text = effects.Find(m.name)) std::snprintf(m.text, sizeof m.text, "%s", text);
}

void AddModifier(TokenReader& reader, const EffectTexts& effects, Modifier*& list, std::int32_t& count) {
  // A power of two has a single bit set, so count & (count - 1) is 0 exactly then: 4 & 3 is 0, the
  // array is full and grows to 8; 5 & 4 is 4, so there is still room. This replaces a stored
  // capacity, and holds only while every list grows through this function.
  const bool full = count == 0 || (count & (count - 1)) == 0;
  Modifier* grown = list;
  if (count < DataTableLimits::kModifiersPerList && full)
    grown = AllocateRecords<Modifier>(count == 0 ? 1 : count * 2, InitialModifier);
  // The line is still read, into a throwaway record, so that its words are consumed and not taken
  // for keys by the table loop.
  if (count >= DataTableLimits::kModifiersPerList || !grown) {
    Modifier dropped;
    InitialModifier(dropped);
    ReadModifierLine(reader, effects, dropped);
    return;
  }
  // The old array is freed only after its entries are copied. A plain memcpy will do because a
  // Modifier owns no memory.
  if (grown != list) {
    if (count > 0) std::memcpy(grown, list, static_cast<size_t>(count) * sizeof(Modifier));
    std::free(list);
    list = grown;
  }
  // The entry already holds its initial values from AllocateRecords, so a short line leaves sound
  // defaults. The count goes up only once the entry is filled.
  ReadModifierLine(reader, effects, list[count]);
  ++count;
}

char* CopyDescriptionText(std::string_view text, size_t capacity) {
  // Without a NUL, find gives npos and substr keeps the whole text. The cut comes after the
  // carriage returns are dropped, so they do not use up capacity.
  std::string stored = DropCarriageReturns(text.substr(0, text.find('\0')));
  // Must come before the next line, where capacity - 1 would wrap round to the largest size_t for
  // 0.
  if (capacity == 0) return nullptr;
  if (stored.size() > capacity - 1) stored.resize(capacity - 1);
  if (stored.empty()) return nullptr;
  char* copy = static_cast<char*>(Allocate(stored.size() + 1));
  if (copy) std::memcpy(copy, stored.c_str(), stored.size() + 1);
  return copy;
}

// Effects reuse the Modifier record, but only name and text are filled; value, percent flag and
// target keep their initial values.
void ReadEffectTable(std::string_view text) {
  FreeEffectTable();
  ReadTable<Modifier>(
      text, "[EFFECT]", DataTableLimits::kEffects, InitialModifier, EffectTable, EffectCount,
      [](TokenReader& reader, Modifier& effect) {
        reader.Next(effect.name, sizeof effect.name);
        std::string word;
        // The word after the name opens the title; any other word is dropped.
        if (reader.Next(word) && word == "[TITLE]")
          reader.ReadLongText("[TITLE_END]", effect.text, sizeof effect.text, false);
      },
      NoKeys<Modifier>);
}

void ReadPersonnelTypes(std::string_view text) {
  FreePersonnelTypes();
  ReadTable<PersonnelType>(
      text, "[PERSONEL_TYPE]", DataTableLimits::kPersonnelTypes, InitialPersonnel, PersonnelTypes, PersonnelTypeCount,
      [](TokenReader&, PersonnelType&) {},
      [](TokenReader&, const std::string& word, PersonnelType& personnel) {
        // Every word but "[BEGIN]" names the record; the last one before the next record stays.
        if (word == "[BEGIN]") return;
        // The field holds 127 characters and the NUL. A word of 128 or more empties the name
        // instead of being cut, and also wipes a name set by an earlier word.
        std::snprintf(personnel.name, sizeof personnel.name, "%s",
                      word.size() < sizeof personnel.name ? word.c_str() : "");
      });
}

void ReadResearchTypes(std::string_view text) {
  FreeResearchTypes();
  // Built from the effect table as it stands now, so ReadEffectTable must have run before;
  // otherwise the modifiers get no text.
  const EffectTexts effects;
  ReadTable<ResearchType>(
      text, "[RESEARCH_TYPE]", DataTableLimits::kResearchTypes, InitialResearch, ResearchTypes, ResearchTypeCount,
      [](TokenReader& reader, ResearchType& research) { reader.Next(research.name, sizeof research.name); },
      [&effects](TokenReader& reader, const std::string& key, ResearchType& research) {
        // Each key reads its own values here. A word that matches none of them falls through and
        // the table loop goes on with the next one.
        if (key == "[BASIC_COST]")
          reader.ScanFloat(research.basicCost);
        else if (key == "[RESEARCH_ID]")
          reader.ScanInt(research.id);
        else if (key == "[REQUIRED_BUILDINGS]")
          ReadRequiredBuildings(reader, research);
        else if (key == "[MODIFIER]")
          AddModifier(reader, effects, research.modifiers, research.modifierCount);
      });
}

void ReadResourceTypes(std::string_view text, ResourceTables& tables) {
  FreeArray(tables.resources, tables.resourceCount);
  ReadTable<ResourceType>(
      text, "[RESOURCE]", DataTableLimits::kResourceTypes, InitialResource, tables.resources, tables.resourceCount,
      [](TokenReader& reader, ResourceType& resource) {
        reader.Next(resource.name, sizeof resource.name);
        // The price is read only when the extracted flag was a number; otherwise all prices stay
        // at 1.
        if (reader.ScanInt(resource.extracted)) ReadPrice(reader, resource);
      },
      NoKeys<ResourceType>);
}

void ReadTreasureTypes(std::string_view text, ResourceTables& tables) {
  FreeArray(tables.treasures, tables.treasureCount);
  ReadTable<ResourceType>(
      text, "[TREASURE]", DataTableLimits::kTreasureTypes, InitialResource, tables.treasures, tables.treasureCount,
      [](TokenReader& reader, ResourceType& treasure) {
        // Map generation copies the key into a cell's treasure field: it must fit there.
        reader.Next(treasure.key, kTreasureKeySize);
        reader.Next(treasure.name, sizeof treasure.name);
        ReadPrice(reader, treasure);
      },
      NoKeys<ResourceType>);
}

void ReadWeaponTypes(std::string_view text) {
  FreeWeaponTypes();
  ReadTable<WeaponType>(
      text, "[WEAPON]", DataTableLimits::kWeaponTypes, InitialWeapon, WeaponTypes, WeaponTypeCount,
      [](TokenReader& reader, WeaponType& weapon) {
        reader.Next(weapon.name, sizeof weapon.name);
        // Values come in the order rate, damage, shot cost. The first that is no number ends the
        // reading, so the later ones keep 12 for damage and 0 for shot cost.
        if (reader.ScanFloat(weapon.fireRate) && reader.ScanFloat(weapon.damage)) reader.ScanFloat(weapon.shotCost);
      },
      NoKeys<WeaponType>);
}

void ReadCharacterTypes(std::string_view text) {
  FreeCharacterTypes();
  const EffectTexts effects;
  // The skills in their fixed order: charm, smarts, compassion, strength, leadership.
  static const char* const kSkillNames[kSkillCount] = {"CHARM", "SMARTS", "COMPASSION", "STRENGTH", "LEADERSHIP"};
  ReadTable<CharacterType>(
      text, "[CHARACTER_TITLE]", DataTableLimits::kCharacterTypes, InitialCharacter, CharacterTypes, CharacterTypeCount,
      [](TokenReader& reader, CharacterType& character) { reader.Next(character.title, sizeof character.title); },
      [&effects](TokenReader& reader, const std::string& key, CharacterType& character) {
        if (key == "[SKILL_POINTS]") {
          reader.ScanInt(character.skillPoints);
          return;
        }
        if (key == "[CHARACTER_ID]") {
          reader.ScanInt(character.id);
          return;
        }
        for (int skill = 0; skill < kSkillCount; ++skill) {
          // Keys are put together from the skill's name: for skill 1 the loop looks for
          // "[SMARTS_LEVEL]", "[SMARTS_COST]" and "[SMARTS_MODIFIER]" and stores under index 1.
          // The order of kSkillNames therefore fixes which array slot each skill uses.
          const std::string prefix = std::string("[") + kSkillNames[skill];
          if (key == prefix + "_LEVEL]")
            reader.ScanInt(character.levels[skill]);
          else if (key == prefix + "_COST]")
            reader.ScanInt(character.costs[skill]);
          else if (key == prefix + "_MODIFIER]")
            AddModifier(reader, effects, character.modifiers[skill], character.modifierCounts[skill]);
        }
      });
}

void FreeEffectTable() { FreeArray(EffectTable, EffectCount); }

void FreeWeaponTypes() { FreeArray(WeaponTypes, WeaponTypeCount); }

// Descriptions go before the array that points to them. Pictures are not released here:
// ReleaseDataTablePictures finds them through these records, so it has to run while the table
// still exists. The same holds for research and character types.
void FreePersonnelTypes() {
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) FreeText(PersonnelTypes[i].description);
  FreeArray(PersonnelTypes, PersonnelTypeCount);
}

void FreeResearchTypes() {
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) {
    ResearchType& research = ResearchTypes[i];
    FreeArray(research.requiredBuildings, research.requiredBuildingCount);
    FreeArray(research.modifiers, research.modifierCount);
    FreeText(research.description);
  }
  FreeArray(ResearchTypes, ResearchTypeCount);
}

void FreeCharacterTypes() {
  for (std::int32_t i = 0; i < CharacterTypeCount; ++i) {
    CharacterType& character = CharacterTypes[i];
    // Each skill has its own modifier array and count, so all of them are freed before the
    // character records.
    for (int skill = 0; skill < kSkillCount; ++skill)
      FreeArray(character.modifiers[skill], character.modifierCounts[skill]);
    FreeText(character.description);
  }
  FreeArray(CharacterTypes, CharacterTypeCount);
}

void FreeResourceTables(ResourceTables& tables) {
  FreeArray(tables.resources, tables.resourceCount);
  FreeArray(tables.treasures, tables.treasureCount);
}

// The order among these calls is free, as no table holds pointers into another; modifiers carry
// copies of their effect texts.
void FreeDataTables(ResourceTables& tables) {
  FreeEffectTable();
  FreeWeaponTypes();
  FreePersonnelTypes();
  FreeResearchTypes();
  FreeCharacterTypes();
  FreeResourceTables(tables);
}

void LoadDataTablePictures(IDirect3DDevice8* device) {
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) {
    PersonnelType& personnel = PersonnelTypes[i];
    // The name becomes part of a file name, so one that is not a plain file name gets no picture,
    // and a picture loaded earlier is dropped.
    if (IsPlainFileName(personnel.name))
      LoadPicture(device, std::string(personnel.name) + ".bmp", personnel.picture);
    else
      ReleasePicture(personnel.picture);
  }
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i)
    LoadPicture(device, "x_r" + std::to_string(ResearchTypes[i].id) + "_p.bmp", ResearchTypes[i].picture);
  for (std::int32_t i = 0; i < CharacterTypeCount; ++i)
    LoadPicture(device, "character_pic_" + std::to_string(CharacterTypes[i].id) + ".bmp", CharacterTypes[i].portrait);
}

void ReleaseDataTablePictures() {
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) ReleasePicture(PersonnelTypes[i].picture);
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) ReleasePicture(ResearchTypes[i].picture);
  for (std::int32_t i = 0; i < CharacterTypeCount; ++i) ReleasePicture(CharacterTypes[i].portrait);
}

void LoadDataTypes(ResourceTables& tables) {
  // Comes first, because the research and character readers look up their modifier texts in this
  // table.
  ReadEffectTable(LoadTable("effects.inf", "effects.dec"));
  ReadPersonnelTypes(LoadTable("personel_type.inf", "personel_type.dec"));
  // The disaster table ("disasters.inf") is read at this place: the colony owns it
  // (DisasterManager::Load), and the game data reach it through their host
  // (gamedata/game_data_host.h).
  ReadResearchTypes(LoadTable("research_type.inf", "research_type.dec"));
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) {
    // The ids are known only after the table is read, hence the second loop: id 12 gives
    // "x_r12_p.txt", or "x_r12_p.dec" as the plain name.
    const std::string stem = "x_r" + std::to_string(ResearchTypes[i].id) + "_p";
    FreeText(ResearchTypes[i].description);
    ResearchTypes[i].description = LoadDescription("other_graphics", stem + ".txt", stem + ".dec");
  }
  ReadResourceTypes(LoadTable("resource_type.txt", "resource_type.dec"), tables);
  ReadTreasureTypes(LoadTable("treasure_type.inf", "treasure_type.dec"), tables);
  ReadWeaponTypes(LoadTable("weapons.inf", "weapons.dec"));
  // Descriptions are found by the record's name here, not by id, with the same file name check as
  // for pictures.
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) {
    PersonnelType& personnel = PersonnelTypes[i];
    FreeText(personnel.description);
    if (IsPlainFileName(personnel.name))
      personnel.description =
          LoadDescription("building_desc", std::string(personnel.name) + ".txt", std::string(personnel.name) + ".dec");
  }
  ReadCharacterTypes(LoadTable("characters.inf", "characters.dec"));
  for (std::int32_t i = 0; i < CharacterTypeCount; ++i) {
    // A character without an id line keeps -1 and so asks for "chr_-1.txt".
    const std::string stem = "chr_" + std::to_string(CharacterTypes[i].id);
    FreeText(CharacterTypes[i].description);
    CharacterTypes[i].description = LoadDescription("other_graphics", stem + ".txt", stem + ".dec");
  }
}
