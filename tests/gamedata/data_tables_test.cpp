// The game-data tables: every key of every file through LoadDataTypes in a game folder in
// memory, missing files, the record-count guard, the field bounds, the list and modifier
// rules, allocation failure, the pictures, and the demo content.
#include "gamedata/data_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/data_file.h"
#include "gamedata/map_grid.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/d3dx_device_fixture.h"
#include "tests/support/memory_game_folder.h"

namespace {

// The resource and treasure tables the tests read into.
ResourceTables Goods;

class DataTables : public MemoryGameFolder {
 protected:
  void TearDown() override {
    FreeDataTables(Goods);
    SetTableAllocator(nullptr);
    MemoryGameFolder::TearDown();
  }
  // A data file in its stored form, as the content builder writes it.
  void AddStored(const std::string& path, const std::string& plain) {
    std::string bytes = plain;
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    fs.AddFile(path, bytes);
  }
  static void ExpectEveryTableEmpty() {
    EXPECT_EQ(EffectTable, nullptr);
    EXPECT_EQ(PersonnelTypes, nullptr);
    EXPECT_EQ(ResearchTypes, nullptr);
    EXPECT_EQ(WeaponTypes, nullptr);
    EXPECT_EQ(CharacterTypes, nullptr);
    EXPECT_EQ(Goods.resources, nullptr);
    EXPECT_EQ(Goods.treasures, nullptr);
    EXPECT_EQ(EffectCount + PersonnelTypeCount + ResearchTypeCount + WeaponTypeCount + CharacterTypeCount +
                  Goods.resourceCount + Goods.treasureCount,
              0);
  }
  std::vector<int> RequiredBuildings(const ResearchType& r) {
    return std::vector<int>(r.requiredBuildings, r.requiredBuildings + r.requiredBuildingCount);
  }
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST_F(DataTables, EveryKeyOfEveryTableFillsItsField) {
  AddStored("/game/effects.inf",
            "[EFFECT] Cost [TITLE] Building cost [TITLE_END]\n"
            "[EFFECT] Morale [TITLE] Colony morale [TITLE_END]\n[END]\n");
  AddStored("/game/personel_type.inf", "[PERSONEL_TYPE] [BEGIN] Engineers\n[PERSONEL_TYPE] [BEGIN] Guards\n[END]\n");
  AddStored("/game/research_type.inf",
            "[RESEARCH_TYPE] Hulls\n[RESEARCH_ID] 4\n[BASIC_COST] 1500.5\n[REQUIRED_BUILDINGS] 7 3 -1\n"
            "[MODIFIER] Cost -10.0 1 -1\n[MODIFIER] Morale 2.5 0 12\n[END]\n");
  AddStored("/game/resource_type.txt", "[RESOURCE] Nodules 1 120.5\n[RESOURCE] Plate 0 450\n[END]\n");
  AddStored("/game/treasure_type.inf", "[TREASURE] bell Bronze_bell 4000.0\n[END]\n");
  AddStored("/game/weapons.inf", "[WEAPON] No_weapon 1 0 0\n[WEAPON] Harpoon 2.5 15 5.25\n[END]\n");
  AddStored("/game/characters.inf",
            "[CHARACTER_TITLE] Captain\n[CHARACTER_ID] 2\n[SKILL_POINTS] 10\n"
            "[CHARM_LEVEL] 1 [SMARTS_LEVEL] 2 [COMPASSION_LEVEL] 3 [STRENGTH_LEVEL] 4 [LEADERSHIP_LEVEL] 5\n"
            "[CHARM_COST] 6 [SMARTS_COST] 7 [COMPASSION_COST] 8 [STRENGTH_COST] 9 [LEADERSHIP_COST] 10\n"
            "[CHARM_MODIFIER] Morale 1 0 -1\n[SMARTS_MODIFIER] Cost -2 1 -1\n"
            "[COMPASSION_MODIFIER] Morale 3 0 -1\n[STRENGTH_MODIFIER] Unknown 4 0 5\n"
            "[LEADERSHIP_MODIFIER] Cost -5 1 -1\n[LEADERSHIP_MODIFIER] Morale 6 1 -1\n[END]\n");
  AddStored("/game/other_graphics/x_r4_p.txt", "Hulls\nStronger walls.\n");
  AddStored("/game/other_graphics/chr_2.txt", "The captain.");
  AddStored("/game/building_desc/Engineers.txt", "They fix things.\n");

  LoadDataTypes(Goods);

  ASSERT_EQ(EffectCount, 2);
  EXPECT_STREQ(EffectTable[0].name, "Cost");
  EXPECT_STREQ(EffectTable[0].text, "Building cost ");
  EXPECT_STREQ(EffectTable[1].text, "Colony morale ");
  EXPECT_EQ(EffectTable[1].targetTypeId, -1);

  ASSERT_EQ(PersonnelTypeCount, 2);
  EXPECT_STREQ(PersonnelTypes[0].name, "Engineers");
  EXPECT_STREQ(PersonnelTypes[0].description, "They fix things.\n");
  EXPECT_STREQ(PersonnelTypes[1].name, "Guards");
  EXPECT_EQ(PersonnelTypes[1].description, nullptr);
  EXPECT_EQ(PersonnelTypes[1].employed, 0);

  ASSERT_EQ(ResearchTypeCount, 1);
  const ResearchType& r = ResearchTypes[0];
  EXPECT_STREQ(r.name, "Hulls");
  EXPECT_EQ(r.id, 4);
  EXPECT_FLOAT_EQ(r.basicCost, 1500.5f);
  EXPECT_EQ(RequiredBuildings(r), (std::vector<int>{7, 3}));
  ASSERT_EQ(r.modifierCount, 2);
  EXPECT_STREQ(r.modifiers[0].name, "Cost");
  EXPECT_STREQ(r.modifiers[0].text, "Building cost ");
  EXPECT_FLOAT_EQ(r.modifiers[0].value, -10.0f);
  EXPECT_EQ(r.modifiers[0].isPercent, 1);
  EXPECT_EQ(r.modifiers[0].targetTypeId, -1);
  EXPECT_EQ(r.modifiers[1].isPercent, 0);
  EXPECT_EQ(r.modifiers[1].targetTypeId, 12);
  EXPECT_STREQ(r.description, "Hulls\nStronger walls.\n");
  EXPECT_EQ(r.state, -1);
  EXPECT_EQ(r.picture, nullptr);

  ASSERT_EQ(Goods.resourceCount, 2);
  EXPECT_STREQ(Goods.resources[0].name, "Nodules");
  EXPECT_EQ(Goods.resources[0].extracted, 1);
  EXPECT_EQ(Goods.resources[1].extracted, 0);
  for (int m = 0; m < kMarketCount; ++m) {
    EXPECT_FLOAT_EQ(Goods.resources[0].basePrices[m], 120.5f);
    EXPECT_FLOAT_EQ(Goods.resources[0].prices[m], 120.5f);
    EXPECT_FLOAT_EQ(Goods.resources[0].sold[m], 0.0f);
  }
  ASSERT_EQ(Goods.treasureCount, 1);
  EXPECT_STREQ(Goods.treasures[0].key, "bell");
  EXPECT_STREQ(Goods.treasures[0].name, "Bronze_bell");
  for (int m = 0; m < kMarketCount; ++m) {
    EXPECT_FLOAT_EQ(Goods.treasures[0].basePrices[m], 4000.0f);
    EXPECT_FLOAT_EQ(Goods.treasures[0].prices[m], 4000.0f);
  }

  ASSERT_EQ(WeaponTypeCount, 2);
  EXPECT_STREQ(WeaponTypes[1].name, "Harpoon");
  EXPECT_FLOAT_EQ(WeaponTypes[1].fireRate, 2.5f);
  EXPECT_FLOAT_EQ(WeaponTypes[1].damage, 15.0f);
  EXPECT_FLOAT_EQ(WeaponTypes[1].shotCost, 5.25f);
  EXPECT_EQ(WeaponTypes[1].stock, 0);

  ASSERT_EQ(CharacterTypeCount, 1);
  const CharacterType& c = CharacterTypes[0];
  EXPECT_STREQ(c.title, "Captain");
  EXPECT_EQ(c.id, 2);
  EXPECT_EQ(c.skillPoints, 10);
  for (int s = 0; s < kSkillCount; ++s) {
    EXPECT_EQ(c.levels[s], s + 1);
    EXPECT_EQ(c.costs[s], s + 6);
  }
  EXPECT_EQ(c.modifierCounts[0], 1);
  EXPECT_EQ(c.modifierCounts[4], 2);
  EXPECT_STREQ(c.modifiers[1][0].text, "Building cost ");
  EXPECT_STREQ(c.modifiers[3][0].name, "Unknown");
  EXPECT_STREQ(c.modifiers[3][0].text, "");
  EXPECT_EQ(c.modifiers[3][0].targetTypeId, 5);
  EXPECT_STREQ(c.modifiers[4][1].name, "Morale");
  EXPECT_FLOAT_EQ(c.modifiers[4][1].value, 6.0f);
  EXPECT_STREQ(c.description, "The captain.");

  // Every plain copy is gone and the current directory is back at the root.
  for (const char* folder : {"/game", "/game/other_graphics", "/game/building_desc"})
    for (const std::string& name : fs.FilesIn(folder)) EXPECT_EQ(name.find(".dec"), std::string::npos) << name;
  EXPECT_EQ(Cwd(), "/game");

  FreeDataTables(Goods);
  ExpectEveryTableEmpty();
}

TEST_F(DataTables, MissingFilesLeaveEveryTableEmpty) {
  // Tables of an earlier load are replaced by empty ones.
  ReadWeaponTypes("[WEAPON] a 1 1 1 [WEAPON] b 1 1 1");
  ReadEffectTable("[EFFECT] Cost");
  LoadDataTypes(Goods);
  ExpectEveryTableEmpty();
  EXPECT_EQ(Cwd(), "/game");
}

// An "[END]" or a record key read as a value in the second pass lets it see record keys
// the first pass never counted: the table keeps the first pass's count.
TEST_F(DataTables, SecondPassNeverOutgrowsTheFirstCount) {
  struct Case {
    const char* text;
    std::function<void(std::string_view)> read;
    const std::int32_t* count;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"[EFFECT] [END] [TITLE] a [TITLE_END] [EFFECT] b [EFFECT] c", ReadEffectTable, &EffectCount, 1},
      {"[EFFECT] a [TITLE] [END] [TITLE_END] [EFFECT] b", ReadEffectTable, &EffectCount, 1},
      {"[RESEARCH_TYPE] [END] [RESEARCH_TYPE] b [MODIFIER] Cost 1 0 -1", ReadResearchTypes, &ResearchTypeCount, 1},
      {"[RESEARCH_TYPE] a [MODIFIER] [END] 1 0 -1 [RESEARCH_TYPE] b", ReadResearchTypes, &ResearchTypeCount, 1},
      {"[RESOURCE] [END] 1 2 [RESOURCE] b 1 2", [](std::string_view t) { ReadResourceTypes(t, Goods); },
       &Goods.resourceCount, 1},
      {"[TREASURE] k [END] 5 [TREASURE] b c 1", [](std::string_view t) { ReadTreasureTypes(t, Goods); },
       &Goods.treasureCount, 1},
      {"[WEAPON] [END] 1 2 3 [WEAPON] b 1 2 3 [WEAPON] c", ReadWeaponTypes, &WeaponTypeCount, 1},
      {"[CHARACTER_TITLE] [END] [CHARACTER_TITLE] b [CHARM_MODIFIER] Cost 1 0 -1", ReadCharacterTypes,
       &CharacterTypeCount, 1},
  };
  for (const Case& c : cases) {
    c.read(c.text);
    EXPECT_EQ(*c.count, c.expected) << c.text;
  }
  EXPECT_STREQ(WeaponTypes[0].name, "[END]");
  EXPECT_FLOAT_EQ(WeaponTypes[0].damage, 2.0f);
}

TEST_F(DataTables, NoWordOverrunsItsField) {
  // A word too long for its field is skipped (the field is left empty); one that fits is
  // kept whole.
  struct Case {
    const char* key;
    size_t width;  // characters the field holds
    std::function<void(std::string_view)> read;
    std::function<const char*()> field;
  };
  const Case cases[] = {
      {"[EFFECT] ", 66, ReadEffectTable, [] { return EffectTable[0].name; }},
      {"[PERSONEL_TYPE] [BEGIN] ", 127, ReadPersonnelTypes, [] { return PersonnelTypes[0].name; }},
      {"[RESEARCH_TYPE] ", 63, ReadResearchTypes, [] { return ResearchTypes[0].name; }},
      {"[RESEARCH_TYPE] a [MODIFIER] ", 66, ReadResearchTypes, [] { return ResearchTypes[0].modifiers[0].name; }},
      {"[RESOURCE] ", 63, [](std::string_view t) { ReadResourceTypes(t, Goods); },
       [] { return Goods.resources[0].name; }},
      {"[TREASURE] key ", 63, [](std::string_view t) { ReadTreasureTypes(t, Goods); },
       [] { return Goods.treasures[0].name; }},
      // The key goes into a map cell's 32-character treasure field.
      {"[TREASURE] ", kTreasureKeySize - 1, [](std::string_view t) { ReadTreasureTypes(t, Goods); },
       [] { return Goods.treasures[0].key; }},
      {"[WEAPON] ", 127, ReadWeaponTypes, [] { return WeaponTypes[0].name; }},
      {"[CHARACTER_TITLE] ", 127, ReadCharacterTypes, [] { return CharacterTypes[0].title; }},
  };
  for (const Case& c : cases) {
    const std::string fits = Repeat('w', c.width);
    c.read(std::string(c.key) + fits);
    EXPECT_EQ(c.field(), fits) << c.key;
    c.read(std::string(c.key) + fits + "w");
    EXPECT_STREQ(c.field(), "") << c.key;
  }
  // Long texts are cut to their field.
  ReadEffectTable("[EFFECT] a [TITLE] " + Repeat('t', 40) + " " + Repeat('u', 40) + " [TITLE_END]");
  EXPECT_EQ(std::string(EffectTable[0].text), Repeat('t', 40) + " " + Repeat('u', 23));
  // An effect text copied into a modifier fits the modifier's own field.
  ReadResearchTypes("[RESEARCH_TYPE] r [MODIFIER] a 1 0 -1");
  EXPECT_EQ(std::string(ResearchTypes[0].modifiers[0].text), std::string(EffectTable[0].text));
}

TEST_F(DataTables, DescriptionsAreCutAndStoredAsRead) {
  struct Case {
    std::string text;
    const char* stored;  // null: no description
  };
  const std::string full = Repeat('d', 1023);
  const Case cases[] = {
      {"", nullptr},
      {std::string("\0tail", 5), nullptr},
      {"Line one\r\nLine two\n", "Line one\nLine two\n"},
      {std::string("kept\0dropped", 12), "kept"},
      {full, full.c_str()},
      {full + "overflow", full.c_str()},
  };
  for (const Case& c : cases) {
    char* copy = CopyDescriptionText(c.text);
    if (c.stored == nullptr)
      EXPECT_EQ(copy, nullptr);
    else
      EXPECT_STREQ(copy, c.stored);
    std::free(copy);
  }
  // An empty text file leaves the description null; a long one is cut.
  AddStored("/game/research_type.inf", "[RESEARCH_TYPE] a [RESEARCH_ID] 1 [RESEARCH_TYPE] b [RESEARCH_ID] 2");
  AddStored("/game/other_graphics/x_r1_p.txt", "");
  AddStored("/game/other_graphics/x_r2_p.txt", Repeat('x', 5000));
  LoadDataTypes(Goods);
  ASSERT_EQ(ResearchTypeCount, 2);
  EXPECT_EQ(ResearchTypes[0].description, nullptr);
  ASSERT_NE(ResearchTypes[1].description, nullptr);
  EXPECT_EQ(std::strlen(ResearchTypes[1].description), 1023u);
}

TEST_F(DataTables, RequiredBuildingLists) {
  struct Case {
    std::string list;  // after "[REQUIRED_BUILDINGS]"
    std::vector<int> expected;
    int id;  // the "[RESEARCH_ID] 9" after the list is read when the list ends before it
  };
  std::string hundredFifty;
  std::vector<int> firstNinetyNine;
  for (int i = 0; i < 150; ++i) {
    hundredFifty += std::to_string(i) + " ";
    if (i < kRequiredBuildingsLimit - 1) firstNinetyNine.push_back(i);
  }
  const Case cases[] = {
      {"-1", {}, 9},        {"4 0 7 -3", {4, 0, 7}, 9}, {"5 -1 6", {5}, 9}, {hundredFifty + "-1", firstNinetyNine, 9},
      {"3 abc -1", {3}, 9},  // a word that is no number ends the list and is skipped
      {"2 8", {2, 8}, 9},    // the key after the numbers ends it too
  };
  for (const Case& c : cases) {
    ReadResearchTypes("[RESEARCH_TYPE] a [REQUIRED_BUILDINGS] " + c.list + " [RESEARCH_ID] 9");
    ASSERT_EQ(ResearchTypeCount, 1);
    EXPECT_EQ(RequiredBuildings(ResearchTypes[0]), c.expected) << c.list;
    EXPECT_EQ(ResearchTypes[0].requiredBuildings == nullptr, c.expected.empty()) << c.list;
    EXPECT_EQ(ResearchTypes[0].id, c.id) << c.list;
  }
  // A list at the end of the file ends there; a later "-1" alone keeps the earlier list.
  ReadResearchTypes("[RESEARCH_TYPE] a [REQUIRED_BUILDINGS] 1 2");
  EXPECT_EQ(RequiredBuildings(ResearchTypes[0]), (std::vector<int>{1, 2}));
  ReadResearchTypes("[RESEARCH_TYPE] a [REQUIRED_BUILDINGS] 1 2 -1 [REQUIRED_BUILDINGS] -1");
  EXPECT_EQ(RequiredBuildings(ResearchTypes[0]), (std::vector<int>{1, 2}));
  ReadResearchTypes("[RESEARCH_TYPE] a [REQUIRED_BUILDINGS] 1 2 -1 [REQUIRED_BUILDINGS] 5 -1");
  EXPECT_EQ(RequiredBuildings(ResearchTypes[0]), (std::vector<int>{5}));
}

TEST_F(DataTables, ModifierLinesGrowInFileOrderWithTheFirstMatchingText) {
  ReadEffectTable(
      "[EFFECT] Cost [TITLE] First [TITLE_END] [EFFECT] Cost [TITLE] Second [TITLE_END] "
      "[EFFECT] Morale [TITLE] Spirit [TITLE_END]");
  ReadResearchTypes(
      "[RESEARCH_TYPE] a [MODIFIER] Cost 1 0 -1 [MODIFIER] Morale 2 1 3 [MODIFIER] cost 3 0 -1 "
      "[RESEARCH_TYPE] b [MODIFIER] Morale 4");
  ASSERT_EQ(ResearchTypeCount, 2);
  const ResearchType& a = ResearchTypes[0];
  ASSERT_EQ(a.modifierCount, 3);
  EXPECT_STREQ(a.modifiers[0].name, "Cost");
  EXPECT_STREQ(a.modifiers[0].text, "First ");
  EXPECT_FLOAT_EQ(a.modifiers[0].value, 1.0f);
  EXPECT_STREQ(a.modifiers[1].text, "Spirit ");
  EXPECT_EQ(a.modifiers[1].isPercent, 1);
  EXPECT_EQ(a.modifiers[1].targetTypeId, 3);
  EXPECT_STREQ(a.modifiers[2].name, "cost");  // names match with exact case
  EXPECT_STREQ(a.modifiers[2].text, "");
  // A line cut short by the end of the file keeps the initial values it did not read.
  ASSERT_EQ(ResearchTypes[1].modifierCount, 1);
  EXPECT_FLOAT_EQ(ResearchTypes[1].modifiers[0].value, 4.0f);
  EXPECT_EQ(ResearchTypes[1].modifiers[0].isPercent, 0);
  EXPECT_EQ(ResearchTypes[1].modifiers[0].targetTypeId, -1);
}

// A list grown line by line keeps every entry intact and in order; past its limit the
// lines are read and dropped, and what follows them is still read as keys.
TEST_F(DataTables, ModifierListsStopAtTheirLimit) {
  ReadEffectTable("[EFFECT] Cost [TITLE] Building cost [TITLE_END]");
  const int lines = DataTableLimits::kModifiersPerList * 80;
  std::string research = "[RESEARCH_TYPE] a";
  std::string character = "[CHARACTER_TITLE] a";
  for (int i = 0; i < lines; ++i) {
    research += " [MODIFIER] Cost " + std::to_string(i) + " 1 -1";
    character += " [SMARTS_MODIFIER] Cost " + std::to_string(i) + " 1 -1";
  }
  ReadResearchTypes(research + " [RESEARCH_ID] 9 [RESEARCH_TYPE] b [MODIFIER] Cost 5 0 -1");
  ReadCharacterTypes(character + " [CHARACTER_ID] 3");
  ASSERT_EQ(ResearchTypeCount, 2);
  ASSERT_EQ(ResearchTypes[0].modifierCount, DataTableLimits::kModifiersPerList);
  for (int i = 0; i < DataTableLimits::kModifiersPerList; ++i) {
    EXPECT_FLOAT_EQ(ResearchTypes[0].modifiers[i].value, static_cast<float>(i));
    EXPECT_STREQ(ResearchTypes[0].modifiers[i].text, "Building cost ");
  }
  EXPECT_EQ(ResearchTypes[0].id, 9);
  EXPECT_EQ(ResearchTypes[1].modifierCount, 1);
  ASSERT_EQ(CharacterTypeCount, 1);
  EXPECT_EQ(CharacterTypes[0].modifierCounts[1], DataTableLimits::kModifiersPerList);
  EXPECT_FLOAT_EQ(CharacterTypes[0].modifiers[1][DataTableLimits::kModifiersPerList - 1].value,
                  static_cast<float>(DataTableLimits::kModifiersPerList - 1));
  EXPECT_EQ(CharacterTypes[0].id, 3);
}

// A table of more records than its limit is refused whole, as a file that cannot be read.
TEST_F(DataTables, TablesPastTheirLimitStayEmpty) {
  const struct {
    const char* record;
    std::int32_t limit;
    void (*read)(std::string_view);
    const std::int32_t* count;
  } tables[] = {
      {"[EFFECT] e", DataTableLimits::kEffects, ReadEffectTable, &EffectCount},
      {"[PERSONEL_TYPE] p", DataTableLimits::kPersonnelTypes, ReadPersonnelTypes, &PersonnelTypeCount},
      {"[RESEARCH_TYPE] r", DataTableLimits::kResearchTypes, ReadResearchTypes, &ResearchTypeCount},
      {"[RESOURCE] r 1 1", DataTableLimits::kResourceTypes, [](std::string_view t) { ReadResourceTypes(t, Goods); },
       &Goods.resourceCount},
      {"[TREASURE] k t 1", DataTableLimits::kTreasureTypes, [](std::string_view t) { ReadTreasureTypes(t, Goods); },
       &Goods.treasureCount},
      {"[WEAPON] w 1 1 1", DataTableLimits::kWeaponTypes, ReadWeaponTypes, &WeaponTypeCount},
      {"[CHARACTER_TITLE] c", DataTableLimits::kCharacterTypes, ReadCharacterTypes, &CharacterTypeCount},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.record);
    std::string text;
    for (std::int32_t i = 0; i < t.limit; ++i) text += std::string(t.record) + "\n";
    t.read(text + "[END] " + t.record);
    EXPECT_EQ(*t.count, t.limit);
    t.read(text + t.record);
    EXPECT_EQ(*t.count, 0);
  }
  ExpectEveryTableEmpty();
}

TEST_F(DataTables, RecordRulesOfTheFormats) {
  // The word after an effect's name that is not "[TITLE]" is dropped, not read as a key.
  ReadEffectTable("[EFFECT] a [EFFECT] [TITLE] x [TITLE_END] [EFFECT] b [TITLE] y [TITLE_END]");
  ASSERT_EQ(EffectCount, 3);
  EXPECT_STREQ(EffectTable[0].name, "a");
  EXPECT_STREQ(EffectTable[0].text, "");
  EXPECT_STREQ(EffectTable[1].name, "b");
  EXPECT_STREQ(EffectTable[1].text, "y ");
  EXPECT_STREQ(EffectTable[2].name, "NONE");

  // The last word before the next record names a personnel type; "[BEGIN]" is skipped.
  ReadPersonnelTypes("Stray [PERSONEL_TYPE] [BEGIN] First Second [PERSONEL_TYPE] [BEGIN] [END] [PERSONEL_TYPE] x");
  ASSERT_EQ(PersonnelTypeCount, 2);
  EXPECT_STREQ(PersonnelTypes[0].name, "Second");
  EXPECT_STREQ(PersonnelTypes[1].name, "");

  // Keys before the first record and keys in lower case are skipped.
  ReadResearchTypes("[BASIC_COST] 5 [RESEARCH_TYPE] a [basic_cost] 7 [RESEARCH_ID] 3");
  EXPECT_FLOAT_EQ(ResearchTypes[0].basicCost, 0.0f);
  EXPECT_EQ(ResearchTypes[0].id, 3);

  // A character without a cost line keeps cost 1; its id stays -1 without "[CHARACTER_ID]".
  ReadCharacterTypes("[CHARACTER_TITLE] a [SMARTS_COST] 4 [CHARACTER_TITLE] b");
  ASSERT_EQ(CharacterTypeCount, 2);
  EXPECT_EQ(CharacterTypes[0].costs[0], 1);
  EXPECT_EQ(CharacterTypes[0].costs[1], 4);
  EXPECT_EQ(CharacterTypes[1].id, -1);

  // A weapon line stops at its first value that is no number; the rest keep their initial
  // values. Reading the table again replaces it.
  ReadWeaponTypes("[WEAPON] a 1 1 1 [WEAPON] b 2 3 4 [WEAPON] c");
  ReadWeaponTypes("[WEAPON] Dart 4 x 9 [WEAPON] Bolt");
  ASSERT_EQ(WeaponTypeCount, 2);
  EXPECT_FLOAT_EQ(WeaponTypes[0].fireRate, 4.0f);
  EXPECT_FLOAT_EQ(WeaponTypes[0].damage, 12.0f);
  EXPECT_FLOAT_EQ(WeaponTypes[0].shotCost, 0.0f);
  EXPECT_STREQ(WeaponTypes[1].name, "Bolt");
  EXPECT_FLOAT_EQ(WeaponTypes[1].fireRate, 10.0f);

  // A treasure whose price is missing keeps price 1 on every market.
  ReadTreasureTypes("[TREASURE] amphora Amphora [TREASURE] bell Bronze_bell 500.0", Goods);
  ASSERT_EQ(Goods.treasureCount, 2);
  EXPECT_FLOAT_EQ(Goods.treasures[0].prices[2], 1.0f);
  EXPECT_FLOAT_EQ(Goods.treasures[1].basePrices[2], 500.0f);
  EXPECT_FLOAT_EQ(Goods.treasures[1].prices[1], 500.0f);
}

// Without memory a table, list or text is missing, never a count without its array.
TEST_F(DataTables, AllocationFailureLeavesEmptyTables) {
  static int allowed;
  SetTableAllocator([](size_t bytes) -> void* { return allowed-- > 0 ? std::malloc(bytes) : nullptr; });

  allowed = 0;
  ReadEffectTable("[EFFECT] a");
  ReadResearchTypes("[RESEARCH_TYPE] a");
  ReadCharacterTypes("[CHARACTER_TITLE] a");
  ReadResourceTypes("[RESOURCE] a 1 1", Goods);
  ReadTreasureTypes("[TREASURE] a b 1", Goods);
  ReadWeaponTypes("[WEAPON] a 1 1 1");
  ReadPersonnelTypes("[PERSONEL_TYPE] a");
  EXPECT_EQ(EffectTable, nullptr);
  EXPECT_EQ(EffectCount + ResearchTypeCount + CharacterTypeCount + Goods.resourceCount + Goods.treasureCount +
                WeaponTypeCount + PersonnelTypeCount,
            0);
  EXPECT_EQ(CopyDescriptionText("text"), nullptr);

  // The table and two modifiers succeed; the third modifier and the list fail: the list
  // stays empty and the first two modifiers are kept.
  allowed = 3;
  ReadResearchTypes(
      "[RESEARCH_TYPE] a [MODIFIER] x 1 0 -1 [MODIFIER] y 2 0 -1 [MODIFIER] z 3 0 -1 "
      "[REQUIRED_BUILDINGS] 4 -1 [RESEARCH_ID] 6");
  ASSERT_EQ(ResearchTypeCount, 1);
  ASSERT_EQ(ResearchTypes[0].modifierCount, 2);
  EXPECT_STREQ(ResearchTypes[0].modifiers[1].name, "y");
  EXPECT_EQ(ResearchTypes[0].requiredBuildings, nullptr);
  EXPECT_EQ(ResearchTypes[0].requiredBuildingCount, 0);
  EXPECT_EQ(ResearchTypes[0].id, 6);
}

class DataTablePictures : public D3dxDeviceTest {
 protected:
  void TearDown() override {
    FreeDataTables(Goods);
    D3dxDeviceTest::TearDown();
  }
};

TEST_F(DataTablePictures, LoadedByNameAndIdAndReleased) {
  const std::string bmp = MakeBmp(BmpSpec{}, std::string(2 * 12, '\x40'));
  for (const char* name : {"Engineers.bmp", "x_r3_p.bmp", "character_pic_2.bmp"})
    fs.AddFile(std::string("/data/") + name, bmp);
  fs.AddFile("/sub.bmp", bmp);
  ReadPersonnelTypes("[PERSONEL_TYPE] Engineers [PERSONEL_TYPE] Guards [PERSONEL_TYPE] ../sub");
  ReadResearchTypes("[RESEARCH_TYPE] a [RESEARCH_ID] 3 [RESEARCH_TYPE] b [RESEARCH_ID] 4");
  ReadCharacterTypes("[CHARACTER_TITLE] a [CHARACTER_ID] 2");

  LoadDataTablePictures(device);
  EXPECT_NE(PersonnelTypes[0].picture, nullptr);
  EXPECT_EQ(PersonnelTypes[1].picture, nullptr);
  EXPECT_EQ(PersonnelTypes[2].picture, nullptr);  // names never reach outside the folder
  EXPECT_NE(ResearchTypes[0].picture, nullptr);
  EXPECT_EQ(ResearchTypes[1].picture, nullptr);
  EXPECT_NE(CharacterTypes[0].portrait, nullptr);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 3);

  // Loading again (a new device's InitDeviceObjects) replaces the pictures.
  LoadDataTablePictures(device);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 3);
  ReleaseDataTablePictures();
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);
  EXPECT_EQ(PersonnelTypes[0].picture, nullptr);
  EXPECT_EQ(CharacterTypes[0].portrait, nullptr);
}

// The demo content from content/data, stored as the content builder stores it.
TEST_F(DataTables, DemoContentLoads) {
  const std::string content = BRINEMOOR_CONTENT_DATA;
  const char* files[] = {"effects.inf",
                         "personel_type.inf",
                         "research_type.inf",
                         "resource_type.txt",
                         "treasure_type.inf",
                         "weapons.inf",
                         "characters.inf",
                         "other_graphics/chr_1.txt",
                         "other_graphics/chr_2.txt",
                         "building_desc/Engineers.txt",
                         "building_desc/Scientists.txt",
                         "building_desc/Guards.txt"};
  std::vector<std::string> paths(std::begin(files), std::end(files));
  for (int id = 1; id <= 5; ++id) paths.push_back("other_graphics/x_r" + std::to_string(id) + "_p.txt");
  for (const std::string& path : paths) {
    std::ifstream in(content + "/" + path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    AddStored("/game/" + path, text.str());
  }
  LoadDataTypes(Goods);

  EXPECT_GE(EffectCount, 15);
  ASSERT_EQ(PersonnelTypeCount, 3);
  const char* personnel[] = {"Engineers", "Scientists", "Guards"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(PersonnelTypes[i].name, personnel[i]);
    EXPECT_NE(PersonnelTypes[i].description, nullptr) << personnel[i];
  }
  ASSERT_EQ(ResearchTypeCount, 5);
  for (int i = 0; i < 5; ++i) {
    const ResearchType& r = ResearchTypes[i];
    EXPECT_EQ(r.id, i + 1);
    EXPECT_GT(r.basicCost, 0.0f);
    EXPECT_NE(r.description, nullptr) << r.name;
    EXPECT_GE(r.modifierCount, 1) << r.name;
    // Every research modifier names an effect, so each has a text to show.
    for (int m = 0; m < r.modifierCount; ++m) EXPECT_STRNE(r.modifiers[m].text, "") << r.modifiers[m].name;
  }
  ASSERT_EQ(Goods.resourceCount, 4);
  const char* resources[] = {"Manganese_nodules", "Rare_earth_sand", "Alloy_plate", "Kelp_cakes"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(Goods.resources[i].name, resources[i]);
    EXPECT_EQ(Goods.resources[i].extracted != 0, i < 2) << resources[i];
  }
  ASSERT_EQ(Goods.treasureCount, 2);
  EXPECT_STREQ(Goods.treasures[0].key, "amphora");
  EXPECT_STREQ(Goods.treasures[0].name, "Amphora");
  EXPECT_STREQ(Goods.treasures[1].key, "bell");
  EXPECT_STREQ(Goods.treasures[1].name, "Bronze_bell");
  ASSERT_GE(WeaponTypeCount, 2);
  EXPECT_STREQ(WeaponTypes[0].name, "No_weapon");
  EXPECT_STREQ(WeaponTypes[1].name, "Harpoon_bolt");
  ASSERT_EQ(CharacterTypeCount, 2);
  for (int i = 0; i < 2; ++i) {
    const CharacterType& c = CharacterTypes[i];
    EXPECT_EQ(c.id, i + 1);
    EXPECT_NE(c.description, nullptr);
    for (int s = 0; s < kSkillCount; ++s) {
      EXPECT_GE(c.modifierCounts[s], 1) << c.title << " skill " << s;
      for (int m = 0; m < c.modifierCounts[s]; ++m) EXPECT_STRNE(c.modifiers[s][m].text, "") << c.modifiers[s][m].name;
    }
  }
  EXPECT_NE(std::memcmp(CharacterTypes[0].levels, CharacterTypes[1].levels, sizeof CharacterTypes[0].levels), 0);
}

}  // namespace
