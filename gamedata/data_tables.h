// The game-data tables read once at start: named effects, personnel kinds, research items,
// resources and treasures, weapons and leader characters, with their description texts.
// Records are addressed by their index everywhere else, in the order of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/d3d8.h"

constexpr int kModifierTextSize = 65;
constexpr int kModifierNameSize = 67;
constexpr int kSkillCount = 5;  // charm, smarts, compassion, strength, leadership

// One named effect, and one modifier line of a research item, a skill or a building type.
struct Modifier {
  char text[kModifierTextSize];
  char name[kModifierNameSize];
  float value;
  std::int32_t targetTypeId;
  std::int32_t isPercent;
};

struct PersonnelType {
  std::int32_t employed;
  char name[128];
  char* description;
  IDirect3DTexture8* picture;
};

struct ResearchType {
  char name[64];
  std::int32_t id;
  IDirect3DTexture8* picture;
  float basicCost;
  std::int32_t* requiredBuildings;
  std::int32_t requiredBuildingCount;
  Modifier* modifiers;
  std::int32_t modifierCount;
  char* description;
  std::int32_t state;  // -1 unavailable, 0 available, > 0 purchased
};

constexpr int kMarketCount = 3;

// A resource or a treasure.
struct ResourceType {
  char name[64];
  float stock;
  float basePrices[kMarketCount];
  float prices[kMarketCount];
  float pricePercent, priceAbsolute;
  float sold[kMarketCount];
  float extractionAbsolute, extractionPercent;
  std::int32_t extracted;
  std::uint8_t listed;
  char key[67];
};

// The resource and treasure tables. The colony's economy holds them as its own
// (ColonyEconomy, colony/economy.h); the game-data loader fills them, the new map's
// deposits and treasure are dealt from them.
struct ResourceTables {
  std::int32_t resourceCount = 0;
  ResourceType* resources = nullptr;
  std::int32_t treasureCount = 0;
  ResourceType* treasures = nullptr;
};

struct WeaponType {
  char name[128];
  float fireRate;
  float damage;
  float shotCost;
  std::int32_t stock;
  float productionAbsolute, productionPercent;
};

struct CharacterType {
  IDirect3DTexture8* portrait;
  std::int32_t id;
  char title[128];
  char* description;
  std::int32_t skillPoints;
  std::int32_t levels[kSkillCount];
  std::int32_t costs[kSkillCount];
  Modifier* modifiers[kSkillCount];
  std::int32_t modifierCounts[kSkillCount];
};

extern Modifier* EffectTable;
extern std::int32_t EffectCount;
extern PersonnelType* PersonnelTypes;
extern std::int32_t PersonnelTypeCount;
extern ResearchType* ResearchTypes;
extern std::int32_t ResearchTypeCount;
extern WeaponType* WeaponTypes;
extern std::int32_t WeaponTypeCount;
extern CharacterType* CharacterTypes;
extern std::int32_t CharacterTypeCount;

// Readers of the tables from their plain texts. Each frees its old table first, counts the
// record keys up to "[END]" or the end of the text, allocates that many records with their
// initial values and fills them in a second pass that never goes past that count. A word
// too long for its field is skipped (the field is left empty); long texts and
// descriptions are cut to their fields. Without memory a table stays empty (null, 0).
constexpr int kDescriptionSize = 1024;        // a description holds at most 1023 characters
constexpr int kRequiredBuildingsLimit = 100;  // numbers of a list, its terminator included

// The most records each table takes, far past what the game's panels show: a file with
// more record keys is refused as a whole, its table left empty as when the file cannot be
// read. Resources are held tightest, as every map cell keeps an amount of each; every
// building type keeps a number for each personnel type.
struct DataTableLimits {
  static constexpr std::int32_t kEffects = 4096;
  static constexpr std::int32_t kPersonnelTypes = 256;
  static constexpr std::int32_t kResearchTypes = 4096;
  static constexpr std::int32_t kResourceTypes = 64;
  static constexpr std::int32_t kTreasureTypes = 1024;
  static constexpr std::int32_t kWeaponTypes = 1024;
  static constexpr std::int32_t kCharacterTypes = 1024;
  // Modifier lines a research item or one skill of a character keeps; the lines past them
  // are read and dropped, as a line is when there is no memory for it.
  static constexpr std::int32_t kModifiersPerList = 256;
};
void ReadEffectTable(std::string_view text);
void ReadPersonnelTypes(std::string_view text);
void ReadResearchTypes(std::string_view text);                          // modifier texts from the effect table
void ReadResourceTypes(std::string_view text, ResourceTables& tables);  // into tables.resources
void ReadTreasureTypes(std::string_view text, ResourceTables& tables);  // into tables.treasures
void ReadWeaponTypes(std::string_view text);
void ReadCharacterTypes(std::string_view text);  // modifier texts from the effect table

// Loads every table from its data file in the game folder (OneTimeSceneInit, through
// GameApp::LoadDataTypes): effects, personnel, research with their description texts,
// the resources and treasures into `tables`, weapons, the personnel descriptions, the
// characters with theirs. A missing file leaves its table empty.
void LoadDataTypes(ResourceTables& tables);

// A description as stored: the text up to its first NUL, without carriage returns, cut to
// capacity - 1 characters (1023 unless said), in an owned heap copy; null when that
// leaves it empty.
char* CopyDescriptionText(std::string_view text, size_t capacity = kDescriptionSize);

// The effect table's texts by effect name, the first effect of a name standing for it:
// one look-up a modifier line instead of a walk through the table. Made over the table as
// it is; it holds pointers into it.
class EffectTexts {
 public:
  EffectTexts();
  const char* Find(const char* name) const;

 private:
  std::unordered_map<std::string_view, const char*> texts_;
};

class TokenReader;
// One modifier line "%s %f %d %d": the name, the amount, the percent flag and the target;
// a value that does not begin a number ends the line there, leaving the rest at the
// initial values. The text is that of the first effect of the same name.
void ReadModifierLine(TokenReader& reader, const EffectTexts& effects, Modifier& modifier);
// One more modifier at the end of a list. The list's array holds room for the next power
// of two of entries (lists are made only here), so it is moved to a larger one only when
// its count reaches a power of two: the entries are copied, the new ones set to their
// initial values, and the line is read into the entry after the last. Without memory, or
// past DataTableLimits::kModifiersPerList, the list keeps its entries and the line is
// read and dropped.
void AddModifier(TokenReader& reader, const EffectTexts& effects, Modifier*& list, std::int32_t& count);
// A modifier with its initial values: name "NONE", no text, target -1.
void InitialModifier(Modifier& modifier);
// Allocates through the tables' allocator (see SetTableAllocator).
void* AllocateTableMemory(size_t bytes);

// The table frees, each leaving its table null with count 0 (FinalCleanup calls them at
// their places); FreeDataTables frees them all.
void FreeEffectTable();
void FreeWeaponTypes();
void FreePersonnelTypes();
void FreeResearchTypes();
void FreeCharacterTypes();
void FreeResourceTables(ResourceTables& tables);
void FreeDataTables(ResourceTables& tables);

// The pictures of the personnel, research and character records, from the current folder
// ("other_graphics"): "%s.bmp" by personnel name, "x_r%d_p.bmp" and "character_pic_%d.bmp"
// by id, colour key opaque black, one mip level; a failed load leaves the picture null.
void LoadDataTablePictures(IDirect3DDevice8* device);
void ReleaseDataTablePictures();

// Every allocation of the tables, their lists and texts goes through this function:
// std::malloc unless a test installs another (null restores it).
using TableAllocator = void* (*)(size_t bytes);
void SetTableAllocator(TableAllocator allocator);
