// The building types: every key of "buildings.inf" into its field, the initial values of
// absent keys, the blocks, the two boxes with their answers, the description and info
// texts of "building_desc", the lookup by id, the availability test, and the demo folder's
// roster.
#include "gamedata/building_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/data_tables.h"
#include "platform/msgbox/msgbox.h"
#include "platform/msgbox/recorded_message_boxes.h"
#include "tests/support/memory_game_folder.h"

namespace {

// This made-up handle is passed around and compared, so a box owned by the game window can be told
// from a box without an owner.
const HWND kGameWindow = reinterpret_cast<HWND>(0x4711);

// A name's position here is its index in a type's disaster list: "Raid 15 Seaquake -5" in
// kEveryKey ends up as {-5, 0, 15}.
const char* const kDisasterNames[] = {"Seaquake", "Hull_breach", "Raid"};
// The count must match the length of kDisasterNames, because the reader gets the names through the
// index alone. The lambda needs no capture, since the array has static storage.
DisasterNames ThreeDisasters() {
  return DisasterNames{3, [](std::int32_t i) { return kDisasterNames[i]; }};
}

// Gives the tests an in-memory game folder, recorded message boxes and small lookup tables. Tests
// either parse a string with Read or store files and go through LoadBuildingTypes.
class BuildingTypesTest : public MemoryGameFolder {
 protected:
  // The base class runs first because it prepares the folder that the next lines use. The small
  // tables have to be read before buildings are parsed, since the parser turns weapon, personnel
  // and effect names into indexes and titles.
  void SetUp() override {
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/building_desc");
    SetMessageBoxBackend(&boxes);
    ReadEffectTable(
        "[EFFECT] People [TITLE] Living space [TITLE_END] [EFFECT] Cost [TITLE] Building cost [TITLE_END] [END]");
    // The order sets the slots of personnelProduced: Engineers is 0 and Guards is 1, whatever
    // order a building names them in.
    ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [PERSONEL_TYPE] [BEGIN] Guards [END]");
    // Harpoon_bolt is listed twice on purpose. A building that names it must get index 1, the
    // first match, and index 0 is the value of a building without a weapon.
    ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [WEAPON] Harpoon_bolt 3 1 1 [END]");
    ReadResearchTypes("[RESEARCH_TYPE] Deep_drilling [RESEARCH_ID] 3 [RESEARCH_TYPE] Sonar [RESEARCH_ID] 4 [END]");
  }
  // The building and data tables outlive a test, so they are emptied here for the next one. The
  // backend is unset because it points at the fixture's own boxes member, which is destroyed with
  // the fixture.
  void TearDown() override {
    FreeBuildingTypes();
    FreeDataTables(goods);
    SetMessageBoxBackend(nullptr);
    MemoryGameFolder::TearDown();
  }
  // There is no range check, so a test asserts BuildingTypeCount before it indexes. The reference
  // is good until the next FreeBuildingTypes.
  BuildingType& Type(int i) { return *BuildingTypes[i]; }
  // Parses text directly, without a file, a working folder or description texts. Tests that need
  // those call LoadBuildingTypes instead.
  BuildingReadResult Read(const std::string& text) { return ReadBuildingTypes(text, ThreeDisasters(), kGameWindow); }
  // The plain copies left in the game folder and its description folder.
  std::vector<std::string> DecCopies() {
    std::vector<std::string> copies;
    for (const char* folder : {"/game", "/game/building_desc"}) {
      // The length test comes first because size() - 4 would wrap around for a shorter name and
      // make substr throw.
      for (const std::string& name : fs.FilesIn(folder))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dec") copies.push_back(name);
    }
    return copies;
  }

  RecordedMessageBoxes boxes;
  ResourceTables goods;
};

// One record with its keys out of field order, plus traps: words before the first record, a
// repeated [COST], a repeated prerequisite list, an unknown personnel name, a junk word among the
// modifiers, a record with no keys, and a record after [END].
constexpr const char* kEveryKey = R"(
[ID] 99 [COST] 5 stray words before any record are skipped
[OBJECT_START]
[ID] 12 [MODEL_NAME] drone_bay [OBJECT_NAME] Survey   Drone Bay [OBJECT_NAME_END]
[COST] 2500.0 [BUILD_TIME] 14 [SERVICE_LIFE] 7200
[COST_DEMOLISH_BEFORE] 1250.5 [COST_DEMOLISH_AFTER] 300 [DEMOLISH_PENALTY_COST] 75
[DEMOLISH_PENALTY_MORALE] 4 [DEMOLISH_PENALTY_ATTRACTION] -2 [DEMOLISH_PENALTY_ENVIRONMENT] 7
[GROUP] 6 [ABILITY_TO_TERRAFORM] 1 [PLAYER_BUILDABLE] 0 [ENABLE_FOR_AUTOMAP] 1 [ABILITY_TO_BUILD_OVER] 258
[PRE_REQ_ELASPED_MONTHS] 2 [PRE_REQ_POPULATION] 30 [PRE_REQ_RESEARCH_TYPE] Deep_drilling
[PRE_REQ_BUILDINGS] 3 7 -1 [PRE_REQ_BUILDINGS] 11 -1
[RESOURCE_REQ_PEOPLE] 4 [RESOURCE_REQ_ELECTRICITY] 10 [RESOURCE_REQ_WATER] 2 [RESOURCE_REQ_OXYGEN] 6
[RESOURCE_REQ_PRIORITY] 3 [FUNCTION_CODE] Resource_probe
[PERSONEL_PRODUCED] Guards 3 Pilots 9 Engineers 2 [PERSONEL_PRODUCED_END]
[DISASTERS_MODIFIER] Raid 15 Seaquake -5 [DISASTERS_MODIFIER_END]
[EFFECT_MORALE] 1 [EFFECT_ATTRACTION] -1 [EFFECT_ENVIRONMENT] 3
[MODIFIERS] junk [MODIFIER_BEGIN] People 40.0 0 -1 [MODIFIER_BEGIN] Cost -5 1 8 [MODIFIER_BEGIN] _Oxygen 12 0 -1 [MODIFIERS_END]
[WEAPON] Harpoon_bolt [ENEMY] 1 [TARGET_FOR_ENEMIES] 1
[CHILD_OBJECT] Survey_drone [CHILD_START] 0 1.2 -0.5 [CHILD_END] 2 4 6.25 [WALK_THROUGH] 1
[COST] 3000
[OBJECT_START]
[END]
[OBJECT_START] [ID] 5
)";

// The first record is checked against kEveryKey value by value. The second has no keys, so it
// shows what a type holds before anything is read into it.
TEST_F(BuildingTypesTest, EveryKeyFillsItsFieldAndAbsentKeysKeepTheirDefaults) {
  ASSERT_EQ(Read(kEveryKey), BuildingReadResult::kComplete);
  ASSERT_EQ(BuildingTypeCount, 2);  // nothing after "[END]" is read
  EXPECT_TRUE(boxes.shown.empty());
  const BuildingType& t = Type(0);
  EXPECT_EQ(t.id, 12);
  EXPECT_STREQ(t.modelStem, "drone_bay");
  // The source has three blanks between "Survey" and "Drone". The block is read word by word and
  // joined with single blanks, so the spacing of the file is lost.
  EXPECT_STREQ(t.name, "Survey Drone Bay");
  // A later "[COST]" replaces both the basic and the current cost.
  EXPECT_FLOAT_EQ(t.costTimeLife.cost.basic, 3000.0f);
  EXPECT_FLOAT_EQ(t.costTimeLife.cost.current, 3000.0f);
  EXPECT_EQ(t.costTimeLife.buildTime.basic, 14);
  EXPECT_EQ(t.costTimeLife.buildTime.current, 14);
  EXPECT_EQ(t.costTimeLife.serviceLife.basic, 7200);
  EXPECT_EQ(t.costTimeLife.serviceLife.current, 7200);
  EXPECT_FLOAT_EQ(t.demolishCosts.beforeCompletion, 1250.5f);
  EXPECT_FLOAT_EQ(t.demolishCosts.afterCompletion, 300.0f);
  EXPECT_FLOAT_EQ(t.demolishCosts.penalty, 75.0f);
  EXPECT_EQ(t.demolishPenalties.morale, 4);
  EXPECT_EQ(t.demolishPenalties.attraction, -2);
  EXPECT_EQ(t.demolishPenalties.environment, 7);
  EXPECT_EQ(t.group, 6);
  // The flags in any order, each in its own byte (258 stored in a byte is 2).
  EXPECT_EQ(t.flags.enableForAutomap, 1);
  EXPECT_EQ(t.flags.playerBuildable, 0);
  EXPECT_EQ(t.flags.buildOver, 2);
  EXPECT_EQ(t.flags.terraform, 1);
  EXPECT_EQ(t.preReqMonths, 2);
  EXPECT_EQ(t.preReqPopulation, 30);
  EXPECT_STREQ(t.preReqResearch, "Deep_drilling");
  ASSERT_EQ(t.preReqBuildingCount, 3);  // a repeated key appends
  // The two lists "3 7 -1" and "11 -1" join into 3, 7, 11. The -1 ends a list and is not stored.
  EXPECT_EQ(std::vector<int>(t.preReqBuildings, t.preReqBuildings + 3), (std::vector<int>{3, 7, 11}));
  EXPECT_EQ(t.resourceReq.people, 4);
  EXPECT_EQ(t.resourceReq.electricity, 10);
  EXPECT_EQ(t.resourceReq.water, 2);
  EXPECT_EQ(t.resourceReq.oxygen, 6);
  EXPECT_EQ(t.resourceReqPriority, 3);
  EXPECT_STREQ(t.functionCode, "Resource_probe");
  // By the personnel table's order; "Pilots" is no personnel type, so its number is skipped.
  ASSERT_EQ(t.personnelProducedCount, 2);
  EXPECT_EQ(t.personnelProduced[0], 2);
  EXPECT_EQ(t.personnelProduced[1], 3);
  ASSERT_EQ(t.disastersModifierCount, 3);
  // Hull_breach is not in the block, so its slot holds 0. The list has a slot for each known
  // disaster, not for each one named.
  EXPECT_EQ(std::vector<int>(t.disastersModifier, t.disastersModifier + 3), (std::vector<int>{-5, 0, 15}));
  EXPECT_EQ(t.effects.morale, 1);
  EXPECT_EQ(t.effects.attraction, -1);
  EXPECT_EQ(t.effects.environment, 3);
  // "junk" stands before the first [MODIFIER_BEGIN] and makes no entry. The three numbers after a
  // name are the value, the percent flag and the target type id.
  ASSERT_EQ(t.modifierCount, 3);
  EXPECT_STREQ(t.modifiers[0].name, "People");
  EXPECT_STREQ(t.modifiers[0].text, "Living space ");
  EXPECT_FLOAT_EQ(t.modifiers[0].value, 40.0f);
  // -1 as target id is stored as it stands, and so is the 8 of the next modifier, although no type
  // with id 8 is loaded.
  EXPECT_EQ(t.modifiers[0].targetTypeId, -1);
  EXPECT_STREQ(t.modifiers[1].text, "Building cost ");
  EXPECT_EQ(t.modifiers[1].isPercent, 1);
  EXPECT_EQ(t.modifiers[1].targetTypeId, 8);
  // The underscore stays part of the stored name. The effect table of this fixture has no such
  // entry, so the text is empty and not null.
  EXPECT_STREQ(t.modifiers[2].name, "_Oxygen");
  EXPECT_STREQ(t.modifiers[2].text, "");
  EXPECT_EQ(t.weapon, 1);  // the first weapon of that name
  EXPECT_EQ(t.enemyFlags.enemy, 1);
  EXPECT_EQ(t.enemyFlags.targetForEnemies, 1);
  EXPECT_STREQ(t.childObject, "Survey_drone");
  EXPECT_FLOAT_EQ(t.childStart.y, 1.2f);
  EXPECT_FLOAT_EQ(t.childStart.z, -0.5f);
  EXPECT_FLOAT_EQ(t.childEnd.z, 6.25f);
  EXPECT_EQ(t.walkThrough, 1);

  const BuildingType& d = Type(1);
  // A record without [ID] has the id -1, the same number that FindBuildingTypeById returns when it
  // finds nothing.
  EXPECT_EQ(d.id, -1);
  EXPECT_STREQ(d.name, "");
  EXPECT_STREQ(d.modelStem, "");
  EXPECT_FLOAT_EQ(d.sizeX, 3.0f);
  EXPECT_FLOAT_EQ(d.height, 1.6f);
  EXPECT_FLOAT_EQ(d.sizeZ, 3.0f);
  EXPECT_EQ(d.flags.playerBuildable, 1);
  EXPECT_EQ(d.flags.buildOver, 0);
  EXPECT_STREQ(d.preReqResearch, "NONE");
  EXPECT_STREQ(d.functionCode, "NONE");
  EXPECT_STREQ(d.childObject, "NONE");
  EXPECT_EQ(d.resourceReqPriority, 1);
  EXPECT_EQ(d.weapon, 0);
  // Lists that were not given are null pointers, not empty allocations, so code that walks them
  // has to go by the counts.
  EXPECT_EQ(d.preReqBuildings, nullptr);
  EXPECT_EQ(d.personnelProduced, nullptr);
  EXPECT_EQ(d.modifiers, nullptr);
  EXPECT_EQ(d.texts.description, nullptr);
  // The sum checks five starting values at once. The availability test relies on zero counts: a
  // landmark with placedCount 0 may still be built.
  EXPECT_EQ(d.available + d.placedCount + d.activeCount + d.armed + d.graphicsLoaded, 0);
}

// The text is the inside of one record: the loop puts [OBJECT_START] before it and [END] after it,
// and check gets the resulting type.
struct BlockCase {
  const char* name;
  std::string text;
  std::function<void(const BuildingType&)> check;
};

// Many cases end with an [ID] whose value is checked too. It shows that after an odd or oversized
// value the reader is back in step and takes the next key correctly.
TEST_F(BuildingTypesTest, BlocksAndWordsNeverOutgrowTheirFields) {
  const std::string longWord(300, 'w');
  // 127 characters is the longest name that fits. Two such words joined by a blank are cut back to
  // exactly the first one, while a single word of 128 is dropped whole.
  const std::string block127(127, 'b');
  const BlockCase cases[] = {
      {"three words joined by single blanks", "[OBJECT_NAME] Deep  Sea\tLab [OBJECT_NAME_END]",
       [](const BuildingType& t) { EXPECT_STREQ(t.name, "Deep Sea Lab"); }},
      {"an empty name block", "[OBJECT_NAME] [OBJECT_NAME_END] [ID] 4",
       [](const BuildingType& t) {
         EXPECT_STREQ(t.name, "");
         // The closing key must not be taken as a word of the name, or the [ID] after it would be
         // lost.
         EXPECT_EQ(t.id, 4);
       }},
      {"a name longer than its field is cut", "[OBJECT_NAME] " + block127 + " " + block127 + " [OBJECT_NAME_END]",
       [&block127](const BuildingType& t) { EXPECT_EQ(std::string(t.name), block127); }},
      {"a word too long for a block is left out", "[OBJECT_NAME] A " + std::string(128, 'x') + " B [OBJECT_NAME_END]",
       [](const BuildingType& t) { EXPECT_STREQ(t.name, "A B"); }},
      {"an overlong code leaves its field empty", "[FUNCTION_CODE] " + std::string(64, 'c') + " [ID] 2",
       [](const BuildingType& t) {
         // A code that does not fit is not shortened. The field becomes empty, which differs from
         // the "NONE" of a record without the key.
         EXPECT_STREQ(t.functionCode, "");
         EXPECT_EQ(t.id, 2);
       }},
      {"a 255-character stem is no field's size", "[MODEL_NAME] " + longWord + " [ID] 3",
       [](const BuildingType& t) {
         EXPECT_STREQ(t.modelStem, "");
         EXPECT_EQ(t.id, 3);
       }},
      {"the number -1 alone leaves the list empty", "[PRE_REQ_BUILDINGS] -1 [ID] 8",
       [](const BuildingType& t) {
         EXPECT_EQ(t.preReqBuildingCount, 0);
         // A list that ends at once allocates nothing, so it looks the same as a list that was not
         // given.
         EXPECT_EQ(t.preReqBuildings, nullptr);
         EXPECT_EQ(t.id, 8);
       }},
      {"a word that is no number ends the list and is read as a key", "[PRE_REQ_BUILDINGS] 4 -2 [ID] 6",
       [](const BuildingType& t) {
         // Only -1 is the end mark here: -2 is stored like other numbers. The list has no -1, so
         // [ID] ends it and must still be handled as a key.
         ASSERT_EQ(t.preReqBuildingCount, 2);
         EXPECT_EQ(t.preReqBuildings[1], -2);
         EXPECT_EQ(t.id, 6);
       }},
      {"a repeated personnel block replaces the first",
       "[PERSONEL_PRODUCED] Guards 5 [PERSONEL_PRODUCED_END] "
       "[PERSONEL_PRODUCED] Engineers 1 [PERSONEL_PRODUCED_END]",
       [](const BuildingType& t) {
         ASSERT_EQ(t.personnelProducedCount, 2);
         EXPECT_EQ(t.personnelProduced[0], 1);
         // Guards had 5 from the first block and is back to 0, so the second block starts from a
         // cleared list. This is unlike [PRE_REQ_BUILDINGS], where a repeated key appends.
         EXPECT_EQ(t.personnelProduced[1], 0);
       }},
      {"a weapon of no name leaves the field", "[WEAPON] Laser", [](const BuildingType& t) { EXPECT_EQ(t.weapon, 0); }},
      {"an unknown key and its value are words", "[COLOUR] red [ID] 7",
       [](const BuildingType& t) { EXPECT_EQ(t.id, 7); }},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading fills one global table, so it is emptied before each case. The count of 1 and
    // Type(0) then belong to the case at hand.
    FreeBuildingTypes();
    ASSERT_EQ(Read("[OBJECT_START] " + c.text + " [END]"), BuildingReadResult::kComplete);
    ASSERT_EQ(BuildingTypeCount, 1);
    c.check(Type(0));
  }
}

// An empty roster is a valid file: the result is complete, the table pointer is null and the user
// is not asked anything.
TEST_F(BuildingTypesTest, AFileWithOnlyEndGivesNoTypesAndNoBox) {
  EXPECT_EQ(Read("[END]"), BuildingReadResult::kComplete);
  EXPECT_EQ(BuildingTypeCount, 0);
  EXPECT_EQ(BuildingTypes, nullptr);
  EXPECT_TRUE(boxes.shown.empty());
}

// No buildings.inf is stored here, so the load fails before parsing. The fixture's own tables are
// still filled.
TEST_F(BuildingTypesTest, AMissingFileShowsItsBoxAndLeavesTheTableEmpty) {
  LoadBuildingTypes(ThreeDisasters(), kGameWindow);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error loading objects data!\nCan't find buildings.inf");
  EXPECT_EQ(boxes.shown[0].caption, "Brinemoor");
  // This box has no owner although the load was given kGameWindow. The box for an early end of
  // file does use it.
  EXPECT_EQ(boxes.shown[0].owner, nullptr);
  // The mask leaves the button set alone, so icon and default-button bits may change without
  // breaking the test.
  EXPECT_EQ(boxes.shown[0].type & MB_TYPEMASK, MB_OK);
  EXPECT_EQ(BuildingTypeCount, 0);
  EXPECT_EQ(Cwd(), "/game");
}

// None of the texts has an [END]. Answering No does not cancel the load, so the same question
// returns until Yes, and the record being read at that point stays in the table.
TEST_F(BuildingTypesTest, AFileEndingEarlyAsksUntilYesAndKeepsWhatWasRead) {
  struct EarlyEnd {
    const char* name;
    const char* text;
    int types;
  };
  const EarlyEnd cases[] = {
      {"between records", "[OBJECT_START] [ID] 1 [MODEL_NAME] hab [OBJECT_START] [ID] 2", 2},
      {"inside a name block", "[OBJECT_START] [ID] 1 [MODEL_NAME] hab [OBJECT_NAME] Half a", 1},
      {"inside the modifiers", "[OBJECT_START] [MODEL_NAME] hab [MODIFIERS] [MODIFIER_BEGIN] People 4", 1},
      {"after a key without its value", "[OBJECT_START] [MODEL_NAME] hab [COST]", 1},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.name);
    FreeBuildingTypes();
    // The recorder lives as long as the test, so the three boxes of the previous case would
    // otherwise be counted again.
    boxes.shown.clear();
    AddStored("/game/buildings.inf", c.text);
    // The description exists on purpose: a null description further down then means that the load
    // stopped before the texts, not that the file was absent.
    AddStored("/game/building_desc/hab.txt", "A dome.");
    // No, No, Yes has to give exactly three boxes, one for each queued answer.
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDYES);
    LoadBuildingTypes(ThreeDisasters(), kGameWindow);
    ASSERT_EQ(boxes.shown.size(), 3u);
    for (const RecordedMessageBoxes::Shown& box : boxes.shown) {
      EXPECT_EQ(box.text, "Check data format!\nCancel loading data?");
      EXPECT_EQ(box.caption, "Error: End Of File!");
      EXPECT_EQ(box.owner, kGameWindow);
      EXPECT_EQ(box.type & MB_TYPEMASK, MB_YESNO);
    }
    // The unfinished record counts as well. "[OBJECT_NAME] Half a" breaks off inside a name, yet
    // its type is kept with the stem read before it.
    ASSERT_EQ(BuildingTypeCount, c.types);
    EXPECT_STREQ(Type(0).modelStem, "hab");
    // Loading stopped at once: no texts were read, and no plain copy is left.
    EXPECT_EQ(Type(0).texts.description, nullptr);
    EXPECT_TRUE(DecCopies().empty());
    EXPECT_EQ(Cwd(), "/game");
  }
}

// The five types stand for five situations: good files, empty or oddly ended files, missing files,
// overlong files, and a stem that leaves the folder. The stem gives both names, "hab.txt" and
// "hab_inf.txt".
TEST_F(BuildingTypesTest, DescriptionAndInfoTextsComeFromTheModelStem) {
  const std::string longText(3000, 'z');
  AddStored("/game/buildings.inf",
            "[OBJECT_START] [MODEL_NAME] hab [OBJECT_START] [MODEL_NAME] empty [OBJECT_START] [MODEL_NAME] gone "
            "[OBJECT_START] [MODEL_NAME] long [OBJECT_START] [MODEL_NAME] ../hab [END]");
  AddStored("/game/building_desc/hab.txt", "Habitat Dome\r\nForty people live here.\r\n");
  AddStored("/game/building_desc/hab_inf.txt",
            "[TXT] Living space for 40. [TXT_END] stray [TXT] Needs power, [NL] water and air. [TXT_END] "
            "[TXT] Damp. [TXT_END] [END] [TXT] after the end [TXT_END]");
  AddStored("/game/building_desc/empty.txt", "");
  // "[END]" inside a block ends the count: the second block finds no slot.
  AddStored("/game/building_desc/empty_inf.txt", "[TXT] one [END] two [TXT_END] [TXT] three [TXT_END]");
  AddStored("/game/building_desc/long.txt", longText);
  AddStored("/game/building_desc/long_inf.txt", "[TXT] " + longText + " [TXT_END] [END]");
  // This is where "building_desc/../hab.txt" would lead. If the stem "../hab" were followed, the
  // last type would show this text.
  AddStored("/game/hab.txt", "outside the folder");

  LoadBuildingTypes(ThreeDisasters(), kGameWindow);
  ASSERT_EQ(BuildingTypeCount, 5);
  EXPECT_TRUE(boxes.shown.empty());

  // The description keeps its line structure, but each CR LF pair arrives as a single newline.
  EXPECT_STREQ(Type(0).texts.description, "Habitat Dome\nForty people live here.\n");
  // Three blocks stand before [END]. The word "stray" between two blocks belongs to neither, and
  // the block after [END] is not counted.
  ASSERT_EQ(Type(0).texts.infoCount, 3);
  EXPECT_STREQ(Type(0).texts.info[0], "Living space for 40. ");
  // Words are copied with a blank after each, which explains the trailing blank. [NL] turns into a
  // newline without a blank, so "water" starts its line directly.
  EXPECT_STREQ(Type(0).texts.info[1], "Needs power, \nwater and air. ");
  EXPECT_STREQ(Type(0).texts.info[2], "Damp. ");

  EXPECT_EQ(Type(1).texts.description, nullptr);  // an empty file: no text
  ASSERT_EQ(Type(1).texts.infoCount, 1);
  // One [TXT] precedes [END], so there is one slot. While that slot is filled, [END] is an
  // ordinary word and only [TXT_END] closes the text.
  EXPECT_STREQ(Type(1).texts.info[0], "one [END] two ");

  ASSERT_NE(Type(2).texts.description, nullptr);  // a missing file: an empty text
  EXPECT_STREQ(Type(2).texts.description, "");
  EXPECT_EQ(Type(2).texts.info, nullptr);
  EXPECT_EQ(Type(2).texts.infoCount, 0);

  // The 3000 characters are cut to 2023, and the same limit holds for a single info text below.
  EXPECT_EQ(std::string(Type(3).texts.description), std::string(2023, 'z'));
  ASSERT_EQ(Type(3).texts.infoCount, 1);
  EXPECT_EQ(std::string(Type(3).texts.info[0]).size(), 2023u);

  // A stem that names another folder reads nothing from there.
  EXPECT_STREQ(Type(4).texts.description, "");
  EXPECT_EQ(Type(4).texts.infoCount, 0);

  EXPECT_TRUE(DecCopies().empty());
  EXPECT_EQ(Cwd(), "/game");
}

// Limits are handled in two ways: too many types or info texts lose the whole set, while too many
// prerequisites are cut and the first ones kept.
TEST_F(BuildingTypesTest, MoreThanTheReaderTakesIsRefusedOrCut) {
  std::string many;
  // The loop runs up to and including kTypes, which makes one record more than is allowed.
  for (int i = 0; i <= BuildingTypeLimits::kTypes; ++i) many += "[OBJECT_START] [ID] " + std::to_string(i) + " ";
  AddStored("/game/buildings.inf", many + "[END]");
  LoadBuildingTypes(ThreeDisasters(), kGameWindow);
  // Not even the records within the limit are kept, and the user sees the same box as for a
  // missing file.
  EXPECT_EQ(BuildingTypeCount, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error loading objects data!\nCan't find buildings.inf");
  // Exactly the limit is taken, with its prerequisites cut and an info file of too many texts.
  std::string limit, numbers, infos;
  // One record fewer than the limit, because the record with the long list is added below as the
  // last.
  for (int i = 0; i < BuildingTypeLimits::kTypes - 1; ++i) limit += "[OBJECT_START] ";
  // The numbers run from 100 to 249, so a value shows its position: the entry at index k must be
  // 100 + k.
  for (int i = 0; i < 150; ++i) numbers += std::to_string(i + 100) + " ";
  for (int i = 0; i <= BuildingTypeLimits::kInfoTexts; ++i) infos += "[TXT] t [TXT_END] ";
  // The second list adds 7 when the first is already full, so it must not be stored. The [ID]
  // behind it shows that the surplus numbers were consumed.
  AddStored("/game/buildings.inf", limit + "[OBJECT_START] [MODEL_NAME] hab [PRE_REQ_BUILDINGS] " + numbers +
                                       "-1 [PRE_REQ_BUILDINGS] 7 -1 [ID] 3 [END]");
  AddStored("/game/building_desc/hab_inf.txt", infos + "[END]");
  boxes.shown.clear();
  LoadBuildingTypes(ThreeDisasters(), kGameWindow);
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(BuildingTypeCount, BuildingTypeLimits::kTypes);
  const BuildingType& last = Type(BuildingTypeCount - 1);
  ASSERT_EQ(last.preReqBuildingCount, BuildingTypeLimits::kPrerequisites);
  EXPECT_EQ(last.preReqBuildings[0], 100);
  EXPECT_EQ(last.preReqBuildings[BuildingTypeLimits::kPrerequisites - 1], 100 + BuildingTypeLimits::kPrerequisites - 1);
  EXPECT_EQ(last.id, 3);
  // One info text too many leaves none at all, not the first kInfoTexts of them.
  EXPECT_EQ(last.texts.infoCount, 0);
  EXPECT_EQ(last.texts.info, nullptr);
}

// The first type owns a modifier list and the second owns nothing, yet both must log the same
// steps. A step is therefore reported even when there was nothing to release.
TEST_F(BuildingTypesTest, FreeingWritesEveryStepOfEveryType) {
  ASSERT_EQ(Read("[OBJECT_START] [MODIFIERS] [MODIFIER_BEGIN] Cost 1 0 -1 [MODIFIERS_END] [OBJECT_START] [END]"),
            BuildingReadResult::kComplete);
  std::string log;
  // The pieces are joined into one string, so the test fixes the text and its order but not how it
  // is split into calls.
  FreeBuildingTypes([&](const char* line) { log += line; });
  const std::string steps =
      "polozaj_na_mapi deleted OK\ntextura_d deleted OK\ntextura_s deleted OK\ntextura_night deleted OK\n"
      "pre_req_buildings deleted OK\npersonel_produced deleted OK\ndisasters_modifier deleted OK\n"
      "modifier deleted OK\ndesc deleted OK\nn_info_text deleted OK\ninfo_text deleted OK\nDeleted\n";
  // The number in front of the steps is the type's index in the table, not its id.
  EXPECT_EQ(log, "0.\n" + steps + "1.\n" + steps);
  EXPECT_EQ(BuildingTypeCount, 0);
  EXPECT_EQ(BuildingTypes, nullptr);
}

// The result is an index: id 7 stands at 0 and at 2, and the first wins. An unknown id gives -1,
// so callers have to test for it before indexing.
TEST_F(BuildingTypesTest, FindByIdTakesTheFirstOfAnId) {
  ASSERT_EQ(Read("[OBJECT_START] [ID] 7 [OBJECT_START] [ID] 3 [OBJECT_START] [ID] 7 [END]"),
            BuildingReadResult::kComplete);
  EXPECT_EQ(FindBuildingTypeById(7), 0);
  EXPECT_EQ(FindBuildingTypeById(3), 1);
  EXPECT_EQ(FindBuildingTypeById(4), -1);
  EXPECT_EQ(FindBuildingTypeById(-1), -1);
}

// arrange changes type 0 of a freshly read table, then the answer for type 0 is compared. The
// colony holds funds, age in days and population, in that order.
struct AvailabilityCase {
  const char* name;
  std::function<void(BuildingType&)> arrange;
  ColonyFigures colony;
  bool available;
};

// The base type costs 1000 and has no other condition, so a refusal comes from the one thing its
// case changes.
TEST_F(BuildingTypesTest, AvailabilityTestsEveryPrerequisite) {
  // The figures sit on the boundary. Funds of 1000 just cover the cost, and 90 days make three
  // months of 30 days: three months pass, while four would need 120 days.
  const ColonyFigures rich{1000.0f, 90.0f, 50};
  const AvailabilityCase cases[] = {
      {"funds that just cover the cost", [](BuildingType&) {}, rich, true},
      {"funds below the cost", [](BuildingType&) {}, {999.0f, 90.0f, 50}, false},
      {"the landmark not yet placed", [](BuildingType& t) { std::strcpy(t.modelStem, "b0"); }, rich, true},
      {"the landmark placed once",
       [](BuildingType& t) {
         std::strcpy(t.modelStem, "b0");
         // The stem "b0" may be placed once. A different stem with placedCount 3 stays available,
         // so the limit belongs to this stem and not to the count.
         t.placedCount = 1;
       },
       rich, false},
      {"another stem placed", [](BuildingType& t) { t.placedCount = 3; }, rich, true},
      {"not buildable by the player", [](BuildingType& t) { t.flags.playerBuildable = 0; }, rich, false},
      {"three months of the colony in its 90 days", [](BuildingType& t) { t.preReqMonths = 3; }, rich, true},
      {"months not reached", [](BuildingType& t) { t.preReqMonths = 4; }, rich, false},
      {"research bought, named in another case",
       [](BuildingType& t) {
         std::strcpy(t.preReqResearch, "deep_DRILLING");
         // The research table is not read again between cases, so this state stays set. The next
         // case therefore writes 0 itself.
         ResearchTypes[0].state = 1;
       },
       rich, true},
      {"research not bought",
       [](BuildingType& t) {
         std::strcpy(t.preReqResearch, "Deep_drilling");
         ResearchTypes[0].state = 0;
       },
       rich, false},
      {"research of no name does not hold it back", [](BuildingType& t) { std::strcpy(t.preReqResearch, "Warp"); },
       rich, true},
      {"\"none\" in any case", [](BuildingType& t) { std::strcpy(t.preReqResearch, "none"); }, rich, true},
      {"population too small", [](BuildingType& t) { t.preReqPopulation = 51; }, rich, false},
      {"a prerequisite without a working building",
       [](BuildingType& t) {
         // The type owns the list from here on: FreeBuildingTypes releases it with the type, so
         // the test must not free it.
         t.preReqBuildings = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t)));
         // Prerequisites are ids, not indexes. Id 2 is the type at index 1, whose activeCount is
         // still 0, so type 0 is held back.
         t.preReqBuildings[0] = 2;
         t.preReqBuildingCount = 1;
       },
       rich, false},
      {"a prerequisite working",
       [this](BuildingType& t) {
         t.preReqBuildings = static_cast<std::int32_t*>(std::malloc(2 * sizeof(std::int32_t)));
         t.preReqBuildings[0] = 3;
         // An id that no type has does not block the building, just as an unknown research name
         // does not.
         t.preReqBuildings[1] = 42;  // names no type
         t.preReqBuildingCount = 2;
         // Index 2 holds the type with id 3, the first prerequisite. The case captures this in
         // order to reach Type.
         Type(2).activeCount = 1;
       },
       rich, true},
  };
  for (const AvailabilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Freeing and reading again undoes what the last case did to the building types, including
    // stems, counts and flags.
    FreeBuildingTypes();
    ASSERT_EQ(
        Read("[OBJECT_START] [ID] 1 [MODEL_NAME] x [COST] 1000 [OBJECT_START] [ID] 2 [OBJECT_START] [ID] 3 [END]"),
        BuildingReadResult::kComplete);
    c.arrange(Type(0));
    EXPECT_EQ(IsBuildingTypeAvailable(0, c.colony), c.available);
  }
  // The last case leaves three types, so -1 and 3 are just outside the table on either side. Both
  // must give false, which lets a failed id lookup be passed on directly.
  EXPECT_FALSE(IsBuildingTypeAvailable(-1, rich));
  EXPECT_FALSE(IsBuildingTypeAvailable(3, rich));
}

// The demo folder's roster, stored as the content builder stores it.
class DemoBuildingTypes : public BuildingTypesTest {
 protected:
  // The base set-up still runs for the folder, the boxes and the small tables. The demo tables are
  // read after it and before the test loads the buildings, whose names refer to them.
  void SetUp() override {
    BuildingTypesTest::SetUp();
    namespace fsys = std::filesystem;
    const fsys::path data(BRINEMOOR_CONTENT_DATA);
    // Binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
    // opened gives an empty string and no error here.
    auto plain = [](const fsys::path& path) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    };
    ReadEffectTable(plain(data / "effects.inf"));
    ReadPersonnelTypes(plain(data / "personel_type.inf"));
    ReadWeaponTypes(plain(data / "weapons.inf"));
    ReadResearchTypes(plain(data / "research_type.inf"));
    AddStored("/game/buildings.inf", plain(data / "buildings.inf"));
    for (const auto& entry : fsys::directory_iterator(data / "building_desc"))
      AddStored("/game/building_desc/" + entry.path().filename().string(), plain(entry.path()));
  }
};

// Checks the shipped data, not the parser: ids and stems are unique, texts are present, references
// resolve, and the features the game handles occur somewhere in the roster.
TEST_F(DemoBuildingTypes, TheRosterLoadsWithItsTextsAndCoversTheGame) {
  LoadBuildingTypes(ThreeDisasters(), kGameWindow);
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_GT(BuildingTypeCount, 0);
  std::set<int> groups, ids;
  std::set<std::string> codes, stems, modifierNames;
  int landmarks = 0, armed = 0, children = 0, byResearch = 0, byBuilding = 0, withPersonnel = 0;
  for (int i = 0; i < BuildingTypeCount; ++i) {
    const BuildingType& t = Type(i);
    SCOPED_TRACE(t.modelStem);
    // insert reports false in second when the value was there already. A duplicate id would hide
    // the later type, since the lookup returns the first match.
    EXPECT_TRUE(ids.insert(t.id).second) << "ids are unique";
    EXPECT_TRUE(stems.insert(t.modelStem).second) << "stems are unique";
    // This one must stop the test, because strlen on the next line cannot take a null pointer. An
    // empty description file would give one.
    ASSERT_NE(t.texts.description, nullptr);
    // A missing description file gives an empty text, not null, so the length is what catches it.
    EXPECT_GT(std::strlen(t.texts.description), 20u);
    EXPECT_GE(t.texts.infoCount, 1);
    // A line break is a word of its own: one glued to the text around it shows as it is.
    EXPECT_EQ(std::strstr(t.texts.description, "[NL]"), nullptr) << t.texts.description;
    for (int k = 0; k < t.texts.infoCount; ++k) {
      EXPECT_GT(std::strlen(t.texts.info[k]), 5u);
      EXPECT_EQ(std::strstr(t.texts.info[k], "[NL]"), nullptr) << t.texts.info[k];
    }
    EXPECT_NE(std::string(t.name), "");
    groups.insert(t.group);
    codes.insert(t.functionCode);
    for (int m = 0; m < t.modifierCount; ++m) {
      std::string name = t.modifiers[m].name;
      // Names with and without the underscore count as the same kind, and a percent modifier gets
      // a mark: "_Cost" with the percent flag is collected as "Cost%".
      if (name[0] == '_') name = name.substr(1);
      modifierNames.insert(name + (t.modifiers[m].isPercent ? "%" : ""));
    }
    // The comparisons in these lines add 1 or 0, so each total is the number of types that meet
    // its condition.
    landmarks += std::string(t.modelStem) == "b0";
    armed += t.weapon > 0 && t.enemyFlags.targetForEnemies != 0;
    children += std::string(t.childObject) != "NONE";
    byResearch += std::string(t.preReqResearch) != "NONE";
    byBuilding += t.preReqBuildingCount > 0;
    for (int k = 0; k < t.personnelProducedCount; ++k) withPersonnel += t.personnelProduced[k] > 0;
    // A prerequisite id that no type has would be ignored by the availability test, so a typing
    // error in the data would show up only here.
    for (int k = 0; k < t.preReqBuildingCount; ++k) EXPECT_GE(FindBuildingTypeById(t.preReqBuildings[k]), 0);
  }
  // Every group the economy counts, every function code, every kind of modifier.
  EXPECT_EQ(groups, (std::set<int>{0, 1, 2, 3, 4, 6, 8, 9, 13, 16, 17, 18, 19, 20, 21, 23, 24, 25}));
  // These codes must occur, but others may too. The groups above are compared as whole sets, so an
  // additional group fails the test as much as a missing one.
  for (const char* code : {"Connection_2", "Connection_4", "Connection_u", "Resource_probe", "Treasure_probe",
                           "Nuclear_energy", "Storage", "Resource_info"})
    EXPECT_TRUE(codes.count(code)) << code;
  // A name with "%" is the percent form and one without it the plain amount, so both have to be
  // present where both are listed.
  for (const char* name : {"Cost",
                           "Cost%",
                           "Build_time",
                           "Build_time%",
                           "Service_life",
                           "Service_life%",
                           "Tourists",
                           "Tourists%",
                           "Prisoners",
                           "Prisoners%",
                           "Maxprisoners",
                           "Morale",
                           "Morale%",
                           "Attraction",
                           "Attraction%",
                           "Environment",
                           "Environment%",
                           "Storage",
                           "Storage%",
                           "Funds",
                           "Funds%",
                           "People",
                           "Electricity",
                           "Water",
                           "Oxygen",
                           "Manganese_nodules",
                           "Rare_earth_sand",
                           "Alloy_plate",
                           "Kelp_cakes",
                           "Kelp_cakes_price",
                           "Manganese_nodules_price%",
                           "Rare_earth_sand_extraction%",
                           "Harpoon_bolt_production",
                           "Harpoon_bolt_production%"})
    EXPECT_TRUE(modifierNames.count(name)) << name;
  // Exactly one type may have the landmark stem. The totals below just need one example each.
  EXPECT_EQ(landmarks, 1);
  EXPECT_GE(armed, 1);
  EXPECT_GE(children, 1);
  EXPECT_GE(byResearch, 1);
  EXPECT_GE(byBuilding, 1);
  EXPECT_GE(withPersonnel, 1);
  // The research of the demo folder names these buildings.
  for (int i = 0; i < ResearchTypeCount; ++i)
    for (int k = 0; k < ResearchTypes[i].requiredBuildingCount; ++k)
      EXPECT_GE(FindBuildingTypeById(ResearchTypes[i].requiredBuildings[k]), 0) << ResearchTypes[i].name;
  // Every research a building waits for exists.
  for (int i = 0; i < BuildingTypeCount; ++i) {
    // The comparison is exact, so a "none" in other letters is treated as a research name here and
    // fails, although the availability test accepts it.
    if (std::string(Type(i).preReqResearch) == "NONE") continue;
    bool found = false;
    // An unknown research name does not hold a building back, so a misspelt one would make it
    // available from the start. The match here is also case-sensitive, which is stricter than in
    // the game.
    for (int r = 0; r < ResearchTypeCount; ++r) found |= std::string(ResearchTypes[r].name) == Type(i).preReqResearch;
    EXPECT_TRUE(found) << Type(i).preReqResearch;
  }
  // After a complete load with texts for the whole roster, neither folder may still hold a ".dec"
  // file.
  EXPECT_TRUE(DecCopies().empty());
}

}  // namespace
