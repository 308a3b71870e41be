#include "gamedata/building_types.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/core/data_file.h"
#include "app/core/root_path.h"
#include "common/tokens.h"
#include "platform/files/files.h"
#include "platform/msgbox/msgbox.h"

BuildingType** BuildingTypes = nullptr;
std::int32_t BuildingTypeCount = 0;

namespace {

constexpr const char* kMissingFileText = "Error loading objects data!\nCan't find buildings.inf";
constexpr const char* kMissingFileCaption = "Brinemoor";
constexpr const char* kEndOfFileText = "Check data format!\nCancel loading data?";
constexpr const char* kEndOfFileCaption = "Error: End Of File!";

// The table's storage: BuildingTypes and BuildingTypeCount always describe it. It is never
// destroyed, so that the application object's own destruction at exit may still free it.
std::vector<BuildingType*>& Table() {
  static auto* table = new std::vector<BuildingType*>;
  return *table;
}

void Publish() {
  BuildingTypes = Table().empty() ? nullptr : Table().data();
  BuildingTypeCount = static_cast<std::int32_t>(Table().size());
}

void CopyField(const std::string& word, char* field, size_t capacity) {
  // A word too long for its field leaves the field empty, as every reader of the game does.
  if (word.size() >= capacity) {
    field[0] = '\0';
    return;
  }
  std::memcpy(field, word.c_str(), word.size() + 1);
}

// The words of "buildings.inf". At the end of the text, before "[END]", the player is
// asked whether to stop loading; "No" reads on, which at the end of the text asks again.
class BuildingFileReader {
 public:
  BuildingFileReader(std::string_view text, HWND owner) : reader_(text), owner_(owner) {}

  // The next word; false once the text has ended and the player chose to stop.
  bool Next(std::string& word) {
    if (stopped_) return false;
    if (reader_.Next(word)) return true;
    while (MessageBoxA(owner_, kEndOfFileText, kEndOfFileCaption, MB_YESNO) == IDNO) {
    }
    stopped_ = true;
    return false;
  }
  // A number in scanf's way: false (value unchanged, nothing consumed) when the next
  // characters do not begin one or the text has ended; the next word read then asks.
  bool ScanInt(std::int32_t& value) { return !stopped_ && reader_.ScanInt(value); }
  bool ScanFloat(float& value) { return !stopped_ && reader_.ScanFloat(value); }
  // A word read into a field of `capacity` bytes.
  bool NextInto(char* field, size_t capacity) {
    std::string word;
    if (!Next(word)) return false;
    CopyField(word, field, capacity);
    return true;
  }
  bool Stopped() const { return stopped_; }
  TokenReader& Tokens() { return reader_; }

 private:
  TokenReader reader_;
  HWND owner_;
  bool stopped_ = false;
};

// An owned list of numbers, replaced by `values`; null (count 0) when empty or without memory.
void StoreNumbers(const std::vector<std::int32_t>& values, std::int32_t*& list, std::int32_t& count) {
  std::free(list);
  list = nullptr;
  count = 0;
  if (values.empty()) return;
  list = static_cast<std::int32_t*>(AllocateTableMemory(values.size() * sizeof(std::int32_t)));
  if (list == nullptr) return;
  std::memcpy(list, values.data(), values.size() * sizeof(std::int32_t));
  count = static_cast<std::int32_t>(values.size());
}

// "[OBJECT_NAME]" words up to "[OBJECT_NAME_END]", joined by single blanks and cut to the
// name's field; a word too long for a block is left out.
void ReadName(BuildingFileReader& reader, BuildingType& type) {
  std::string name, word;
  while (reader.Next(word) && word != "[OBJECT_NAME_END]") {
    if (word.size() >= kBuildingBlockWordSize) continue;
    name += word;
    name += ' ';
  }
  if (!name.empty()) name.pop_back();
  if (name.size() > kBuildingNameSize - 1) name.resize(kBuildingNameSize - 1);
  std::memcpy(type.name, name.c_str(), name.size() + 1);
}

// A block of (name, number) pairs up to `endKey`: each name equal to one of `count`
// names (the first match) puts the number after it at that name's index; any other word
// is skipped (so the number after an unknown name is skipped as a word too).
template <class NameAt>
void ReadNamedNumbers(BuildingFileReader& reader, const char* endKey, std::int32_t count, NameAt nameAt,
                      std::int32_t*& list, std::int32_t& listCount) {
  std::vector<std::int32_t> values(count > 0 ? static_cast<size_t>(count) : 0, 0);
  std::string word;
  while (reader.Next(word) && word != endKey) {
    if (word.size() >= kBuildingBlockWordSize) continue;
    for (std::int32_t i = 0; i < count; ++i) {
      const char* name = nameAt(i);
      if (name != nullptr && word == name) {
        reader.ScanInt(values[static_cast<size_t>(i)]);
        break;
      }
    }
  }
  StoreNumbers(values, list, listCount);
  // The count follows the table, also when there was no memory for the numbers.
  if (list == nullptr) listCount = 0;
}

void ReadModifiers(BuildingFileReader& reader, const EffectTexts& effects, BuildingType& type) {
  std::string word;
  while (reader.Next(word) && word != "[MODIFIERS_END]") {
    if (word == "[MODIFIER_BEGIN]") AddModifier(reader.Tokens(), effects, type.modifiers, type.modifierCount);
  }
}

// "[PRE_REQ_BUILDINGS]": numbers up to the number -1, appended to the list. A word that is
// no number ends the list there and is read as the next key.
void ReadPrerequisites(BuildingFileReader& reader, BuildingType& type) {
  std::vector<std::int32_t> values(type.preReqBuildings, type.preReqBuildings + type.preReqBuildingCount);
  const size_t before = values.size();
  std::int32_t value = 0;
  while (reader.ScanInt(value) && value != -1)
    if (values.size() < BuildingTypeLimits::kPrerequisites) values.push_back(value);
  if (values.size() != before) StoreNumbers(values, type.preReqBuildings, type.preReqBuildingCount);
}

void ReadWeapon(BuildingFileReader& reader, BuildingType& type) {
  std::string word;
  if (!reader.Next(word) || word.size() >= kBuildingBlockWordSize) return;
  for (std::int32_t i = 0; i < WeaponTypeCount; ++i) {
    if (word == WeaponTypes[i].name) {
      type.weapon = i;
      return;
    }
  }
}

void ReadFlag(BuildingFileReader& reader, std::uint8_t& flag) {
  std::int32_t value = 0;
  if (reader.ScanInt(value)) flag = static_cast<std::uint8_t>(value);
}

void ReadPoint(BuildingFileReader& reader, D3DXVECTOR3& point) {
  if (reader.ScanFloat(point.x) && reader.ScanFloat(point.y)) reader.ScanFloat(point.z);
}

// One key of the last record; words that are no key are skipped.
void ReadKey(BuildingFileReader& reader, const std::string& key, BuildingType& t, const DisasterNames& disasters,
             const EffectTexts& effects) {
  CostTimeLife& ctl = t.costTimeLife;
  if (key == "[ID]") {
    reader.ScanInt(t.id);
  } else if (key == "[MODEL_NAME]") {
    reader.NextInto(t.modelStem, sizeof t.modelStem);
  } else if (key == "[OBJECT_NAME]") {
    ReadName(reader, t);
  } else if (key == "[COST]") {
    if (reader.ScanFloat(ctl.cost.basic)) ctl.cost.current = ctl.cost.basic;
  } else if (key == "[BUILD_TIME]") {
    if (reader.ScanInt(ctl.buildTime.basic)) ctl.buildTime.current = ctl.buildTime.basic;
  } else if (key == "[SERVICE_LIFE]") {
    if (reader.ScanInt(ctl.serviceLife.basic)) ctl.serviceLife.current = ctl.serviceLife.basic;
  } else if (key == "[COST_DEMOLISH_BEFORE]") {
    reader.ScanFloat(t.demolishCosts.beforeCompletion);
  } else if (key == "[COST_DEMOLISH_AFTER]") {
    reader.ScanFloat(t.demolishCosts.afterCompletion);
  } else if (key == "[DEMOLISH_PENALTY_COST]") {
    reader.ScanFloat(t.demolishCosts.penalty);
  } else if (key == "[DEMOLISH_PENALTY_MORALE]") {
    reader.ScanInt(t.demolishPenalties.morale);
  } else if (key == "[DEMOLISH_PENALTY_ATTRACTION]") {
    reader.ScanInt(t.demolishPenalties.attraction);
  } else if (key == "[DEMOLISH_PENALTY_ENVIRONMENT]") {
    reader.ScanInt(t.demolishPenalties.environment);
  } else if (key == "[GROUP]") {
    reader.ScanInt(t.group);
  } else if (key == "[ENABLE_FOR_AUTOMAP]") {
    ReadFlag(reader, t.flags.enableForAutomap);
  } else if (key == "[PLAYER_BUILDABLE]") {
    ReadFlag(reader, t.flags.playerBuildable);
  } else if (key == "[ABILITY_TO_BUILD_OVER]") {
    ReadFlag(reader, t.flags.buildOver);
  } else if (key == "[ABILITY_TO_TERRAFORM]") {
    ReadFlag(reader, t.flags.terraform);
  } else if (key == "[PRE_REQ_ELASPED_MONTHS]") {
    reader.ScanInt(t.preReqMonths);
  } else if (key == "[PRE_REQ_POPULATION]") {
    reader.ScanInt(t.preReqPopulation);
  } else if (key == "[PRE_REQ_RESEARCH_TYPE]") {
    reader.NextInto(t.preReqResearch, sizeof t.preReqResearch);
  } else if (key == "[PRE_REQ_BUILDINGS]") {
    ReadPrerequisites(reader, t);
  } else if (key == "[RESOURCE_REQ_PEOPLE]") {
    reader.ScanInt(t.resourceReq.people);
  } else if (key == "[RESOURCE_REQ_ELECTRICITY]") {
    reader.ScanInt(t.resourceReq.electricity);
  } else if (key == "[RESOURCE_REQ_WATER]") {
    reader.ScanInt(t.resourceReq.water);
  } else if (key == "[RESOURCE_REQ_OXYGEN]") {
    reader.ScanInt(t.resourceReq.oxygen);
  } else if (key == "[RESOURCE_REQ_PRIORITY]") {
    reader.ScanInt(t.resourceReqPriority);
  } else if (key == "[FUNCTION_CODE]") {
    reader.NextInto(t.functionCode, sizeof t.functionCode);
  } else if (key == "[PERSONEL_PRODUCED]") {
    ReadNamedNumbers(
        reader, "[PERSONEL_PRODUCED_END]", PersonnelTypeCount, [](std::int32_t i) { return PersonnelTypes[i].name; },
        t.personnelProduced, t.personnelProducedCount);
  } else if (key == "[DISASTERS_MODIFIER]") {
    const std::int32_t count = disasters.nameAt ? disasters.count : 0;
    ReadNamedNumbers(
        reader, "[DISASTERS_MODIFIER_END]", count, [&](std::int32_t i) { return disasters.nameAt(i); },
        t.disastersModifier, t.disastersModifierCount);
  } else if (key == "[EFFECT_MORALE]") {
    reader.ScanInt(t.effects.morale);
  } else if (key == "[EFFECT_ATTRACTION]") {
    reader.ScanInt(t.effects.attraction);
  } else if (key == "[EFFECT_ENVIRONMENT]") {
    reader.ScanInt(t.effects.environment);
  } else if (key == "[MODIFIERS]") {
    ReadModifiers(reader, effects, t);
  } else if (key == "[WEAPON]") {
    ReadWeapon(reader, t);
  } else if (key == "[ENEMY]") {
    reader.ScanInt(t.enemyFlags.enemy);
  } else if (key == "[TARGET_FOR_ENEMIES]") {
    reader.ScanInt(t.enemyFlags.targetForEnemies);
  } else if (key == "[CHILD_OBJECT]") {
    reader.NextInto(t.childObject, sizeof t.childObject);
  } else if (key == "[CHILD_START]") {
    ReadPoint(reader, t.childStart);
  } else if (key == "[CHILD_END]") {
    ReadPoint(reader, t.childEnd);
  } else if (key == "[WALK_THROUGH]") {
    reader.ScanInt(t.walkThrough);
  }
}

void FreeText(char*& text) {
  std::free(text);
  text = nullptr;
}

void FreeInfoTexts(BuildingTexts& texts) {
  for (std::int32_t i = 0; i < texts.infoCount; ++i) std::free(texts.info[i]);
  std::free(texts.info);
  texts.info = nullptr;
  texts.infoCount = 0;
}

template <class T>
void FreeList(T*& list, std::int32_t& count) {
  std::free(list);
  list = nullptr;
  count = 0;
}

// The owned heap copy of a text of at most 2023 characters; null without memory.
char* CopyText(const std::string& text) {
  const size_t length = std::min(text.size(), size_t{kBuildingTextSize - 1});
  char* copy = static_cast<char*>(AllocateTableMemory(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), length);
  copy[length] = '\0';
  return copy;
}

// The "[TXT]" blocks of an info file: counted up to "[END]" first; then each "[TXT]" up
// to that count starts a text of its words, each followed by a blank, "[NL]" a line break.
void ReadInfoTexts(std::string_view text, BuildingTexts& texts) {
  TokenReader reader(text);
  std::int32_t count = 0;
  std::string word;
  while (reader.Next(word) && word != "[END]")
    if (word == "[TXT]" && ++count > BuildingTypeLimits::kInfoTexts) return;
  if (count == 0) return;
  auto** info = static_cast<char**>(AllocateTableMemory(static_cast<size_t>(count) * sizeof(char*)));
  if (info == nullptr) return;
  for (std::int32_t i = 0; i < count; ++i) info[i] = nullptr;
  texts.info = info;
  texts.infoCount = count;
  reader.Rewind();
  std::int32_t next = 0;
  while (next < count && reader.Next(word) && word != "[END]") {
    if (word != "[TXT]") continue;
    std::string body;
    reader.ReadLongText("[TXT_END]", body, true);
    info[next++] = CopyText(body);
  }
}

// One type with its lists and texts, each step followed by its shutdown line.
template <class Line>
void FreeType(BuildingType* type, Line line) {
  FreeList(type->placedPositions, type->placedCount);
  line("polozaj_na_mapi deleted OK\n");
  // The graphics are normally released with the device objects; whatever is left goes here.
  ReleaseModelSet(type->models);
  ReleaseAndClear(type->picture);
  line("textura_d deleted OK\n");
  line("textura_s deleted OK\n");
  line("textura_night deleted OK\n");
  FreeList(type->preReqBuildings, type->preReqBuildingCount);
  line("pre_req_buildings deleted OK\n");
  FreeList(type->personnelProduced, type->personnelProducedCount);
  line("personel_produced deleted OK\n");
  FreeList(type->disastersModifier, type->disastersModifierCount);
  line("disasters_modifier deleted OK\n");
  FreeList(type->modifiers, type->modifierCount);
  line("modifier deleted OK\n");
  FreeText(type->texts.description);
  line("desc deleted OK\n");
  FreeInfoTexts(type->texts);
  line("n_info_text deleted OK\n");
  line("info_text deleted OK\n");
  delete type;
  line("Deleted\n");
}

void FreeType(BuildingType* type) {
  FreeType(type, [](const char*) {});
}

}  // namespace

void InitialBuildingType(BuildingType& type) {
  type = BuildingType{};
  type.sizeX = 3.0f;
  type.height = 1.6f;
  type.sizeZ = 3.0f;
  type.flags.playerBuildable = 1;
  std::strcpy(type.preReqResearch, "NONE");
  type.id = -1;
  type.resourceReqPriority = 1;
  std::strcpy(type.functionCode, "NONE");
  std::strcpy(type.childObject, "NONE");
}

BuildingReadResult ReadBuildingTypes(std::string_view text, const DisasterNames& disasters, HWND owner) {
  BuildingFileReader reader(text, owner);
  const EffectTexts effects;
  const size_t first = Table().size();
  BuildingType* last = nullptr;
  std::string word;
  while (reader.Next(word)) {
    if (word == "[END]") return BuildingReadResult::kComplete;
    if (word == "[OBJECT_START]") {
      if (Table().size() - first >= BuildingTypeLimits::kTypes) {
        // Refused whole: the types of this text go again.
        for (size_t i = first; i < Table().size(); ++i) FreeType(Table()[i]);
        Table().resize(first);
        Publish();
        return BuildingReadResult::kRefused;
      }
      auto* type = new (std::nothrow) BuildingType;
      if (type == nullptr) {
        last = nullptr;  // without memory the record's keys are read and dropped
        continue;
      }
      InitialBuildingType(*type);
      Table().push_back(type);
      Publish();
      last = type;
    } else if (last != nullptr) {
      ReadKey(reader, word, *last, disasters, effects);
    }
    // Keys before the first record have no record to fill: they are skipped like any word.
  }
  return BuildingReadResult::kStopped;
}

void LoadBuildingTexts() {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    BuildingType& type = *BuildingTypes[i];
    FreeText(type.texts.description);
    FreeInfoTexts(type.texts);
    // A stem is a file name inside "building_desc": one that names another folder has no texts.
    const bool plainName = IsPlainFileName(type.modelStem);
    const std::string stem = type.modelStem;
    std::string text;
    if (plainName && LoadDataFile("building_desc", (stem + ".txt").c_str(), (stem + ".dec").c_str(), text)) {
      type.texts.description = CopyDescriptionText(text, kBuildingTextSize);
    } else {
      // A missing file gives an empty text, not none.
      type.texts.description = static_cast<char*>(AllocateTableMemory(1));
      if (type.texts.description != nullptr) type.texts.description[0] = '\0';
    }
    if (plainName && LoadDataFile("building_desc", (stem + "_inf.txt").c_str(), (stem + "_inf.dec").c_str(), text))
      ReadInfoTexts(text, type.texts);
  }
  EnterRootFolder();
}

void LoadBuildingTypes(const DisasterNames& disasters, HWND owner) {
  std::string text;
  if (!LoadDataFile(nullptr, "buildings.inf", "buildings.dec", text)) {
    MessageBoxA(nullptr, kMissingFileText, kMissingFileCaption, MB_OK);
    EnterRootFolder();
    return;
  }
  const BuildingReadResult read = ReadBuildingTypes(text, disasters, owner);
  if (read == BuildingReadResult::kRefused) MessageBoxA(nullptr, kMissingFileText, kMissingFileCaption, MB_OK);
  if (read == BuildingReadResult::kComplete) LoadBuildingTexts();
  EnterRootFolder();
}

void FreeBuildingTypes(const std::function<void(const char*)>& checkpoint) {
  auto line = [&](const char* text) {
    if (checkpoint) checkpoint(text);
  };
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%d.\n", static_cast<int>(i));
    line(number);
    FreeType(BuildingTypes[i], line);
  }
  Table().clear();
  Table().shrink_to_fit();
  Publish();
}

void ClearBuildingPlacements() {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    BuildingType& type = *BuildingTypes[i];
    FreeList(type.placedPositions, type.placedCount);
    type.activeCount = 0;
  }
}

std::int32_t FindBuildingTypeById(std::int32_t id) {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    if (BuildingTypes[i]->id == id) return i;
  return -1;
}

bool IsBuildingTypeAvailable(std::int32_t typeIndex, const ColonyFigures& colony) {
  if (typeIndex < 0 || typeIndex >= BuildingTypeCount) return false;
  const BuildingType& type = *BuildingTypes[typeIndex];
  if (colony.funds < type.costTimeLife.cost.current) return false;
  if (std::strcmp(type.modelStem, "b0") == 0 && type.placedCount >= 1) return false;
  if (type.flags.playerBuildable == 0) return false;
  if (colony.daysFromStart / 30.0f < static_cast<float>(type.preReqMonths)) return false;
  if (strcasecmp(type.preReqResearch, "NONE") != 0) {
    for (std::int32_t i = 0; i < ResearchTypeCount; ++i) {
      if (strcasecmp(ResearchTypes[i].name, type.preReqResearch) != 0) continue;
      if (ResearchTypes[i].state <= 0) return false;
      break;
    }
  }
  if (colony.people < type.preReqPopulation) return false;
  for (std::int32_t i = 0; i < type.preReqBuildingCount; ++i) {
    // An id that names no type does not hold the building back.
    const std::int32_t required = FindBuildingTypeById(type.preReqBuildings[i]);
    if (required >= 0 && BuildingTypes[required]->activeCount < 1) return false;
  }
  return true;
}
