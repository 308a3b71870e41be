// The screens' panel texts: the selected building type's description and effect list, the
// building under the cursor, personnel, research, the leader character, the typed names'
// cursor, the treasure found, the file lists and the summary.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "tests/ui/ui_fixture.h"
#include "ui/colony_actions.h"
#include "ui/panel_text.h"
#include "ui/panel_text_groups.h"

namespace {

// 0: a habitat of 40 days' build and 20 years' life; 1: a probe; 2: a store.
constexpr const char* kTypes =
    "[OBJECT_START] [ID] 1 [MODEL_NAME] hab [OBJECT_NAME] Habitat_dome [OBJECT_NAME_END] [COST] 900 "
    "[BUILD_TIME] 40 [SERVICE_LIFE] 20 [RESOURCE_REQ_WATER] 6 [RESOURCE_REQ_PEOPLE] 2 [FUNCTION_CODE] NONE "
    "[OBJECT_START] [ID] 2 [MODEL_NAME] probe [OBJECT_NAME] Deep_probe [OBJECT_NAME_END] [BUILD_TIME] 1 "
    "[FUNCTION_CODE] resource_PROBE "
    "[MODIFIERS] [MODIFIER_BEGIN] _Iron 1 0 -1 [MODIFIER_BEGIN] iron 1 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 3 [MODEL_NAME] store [BUILD_TIME] 1 [FUNCTION_CODE] Storage [END]";

// Builds a modifier with the rest of its fields zeroed. The name is what the code matches on and
// the text is what a panel shows. snprintf cuts an overlong string to the field and still
// terminates it.
Modifier MakeModifier(const char* name, const char* text, float value, bool percent) {
  Modifier m{};
  std::snprintf(m.name, sizeof m.name, "%s", name);
  std::snprintf(m.text, sizeof m.text, "%s", text);
  m.value = value;
  m.isPercent = percent ? 1 : 0;
  return m;
}

// Composes a field's text directly with ComposePanelText, without drawing it, so the tests can
// look at the text, colour, font choice and drawing kind. The tables, the map and the cursor are
// globals that SetUp fills and TearDown empties.
class ScreenTextTest : public ColonyPanelTest {
 protected:
  void SetUp() override {
    ColonyPanelTest::SetUp();
    // Read after the base set-up, whose NewColony resets Economy.
    ReadResourceTypes("[RESOURCE] Iron 1 40.0 [RESOURCE] Sand 1 65.0 [END]", Economy);
    ReadTreasureTypes("[TREASURE] bell Bronze_bell 800.0 [END]", Economy);
    ASSERT_EQ(ReadBuildingTypes(kTypes, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    // The tests use the type indices 0 to 2 directly, so a table of another length has to stop
    // them here.
    ASSERT_EQ(BuildingTypeCount, 3);
    savedSize_ = MapSize;
    // AllocateMapGrid takes no size of its own, so this has to be set first.
    MapSize = 11;
    ASSERT_TRUE(AllocateMapGrid());
    // Has to name the same cell as Cell(), since the inf_ fields read the building under the
    // cursor.
    CursorCell = {2.0f, 3.0f};
    // Mode 2 leaves the building details empty, so the tests start from 0.
    ToolMode = 0;
    menu_ = &AddMenu("panel");
  }
  void TearDown() override {
    // Freed while MapSize still holds the size the grid was made with.
    FreeMapGrid();
    MapSize = savedSize_;
    CursorCell = {0.0f, 0.0f};
    FreeCurrentProfile();
    FoundTreasureType = -1;
    TextEntryActive = 0;
    SaveGameName[0] = '\0';
    ColonyPanelTest::TearDown();
  }
  // Composes one field with the menu's current rows and scroll. An empty optional means the name
  // shows nothing.
  std::optional<PanelText> Field(const char* name) {
    Button& b = *menu_->AddButton(name, 0, 0, 0.1f, 0.1f);
    b.state = kButtonNormal;
    std::optional<PanelText> text = ComposePanelText(b, menu_->visibleRows, menu_->listScroll, *menu_);
    // The button is gone before the result is returned, so a PanelText must not point into it.
    menu_->DeleteButtons();
    return text;
  }
  // The text, "(none)" when the field shows nothing.
  std::string TextOf(const char* name) {
    // A missing result and an empty text both read as "(none)" here. A test that has to tell them
    // apart, or needs the colour, calls Field.
    const std::optional<PanelText> text = Field(name);
    return text && !text->text.empty() ? text->text : "(none)";
  }
  MapCell& Cell() { return MapCells[2][3]; }

  std::int32_t savedSize_ = 0;
  Menu* menu_ = nullptr;
};

// Values are padded to seven characters, so "+5" gets five spaces and "+10%" three. "-123456"
// fills the column exactly, and a longer value pushes its text to the right instead of being cut.
// Positive values carry a plus sign.
TEST_F(ScreenTextTest, EffectListAlignsItsTextsInOneColumn) {
  // The third name begins with an underscore, which keeps that modifier out of the list.
  const Modifier modifiers[] = {
      MakeModifier("Morale", "Morale", 5.0f, false), MakeModifier("Funds", "Income", 10.0f, true),
      MakeModifier("_Hidden", "Not shown", 3.0f, false), MakeModifier("Oxygen", "Oxygen", -123456.0f, false),
      MakeModifier("Water", "Water", 1234567.0f, true)};
  EXPECT_EQ(EffectList(modifiers, 5),
            "+5     Morale\n"
            "+10%   Income\n"
            "-123456Oxygen\n"
            "+1234567%Water\n");
  // The count of 3 must not lead to a read when there is no array.
  EXPECT_EQ(EffectList(nullptr, 3), "");
}

// The desc_ fields follow SelectedBuildingType, which can hold a value that names no type, so an
// index below or past the three types has to show nothing.
TEST_F(ScreenTextTest, DescriptionFollowsTheSelectedType) {
  SelectedBuildingType = -1;
  EXPECT_EQ(TextOf("desc_cost"), "(none)");
  SelectedBuildingType = 7;  // past the table
  EXPECT_EQ(TextOf("desc_cost"), "(none)");
  SelectedBuildingType = 0;
  EXPECT_EQ(TextOf("desc_cost"), "900");
  EXPECT_EQ(TextOf("desc_life"), "20");
  EXPECT_EQ(TextOf("desc_water"), "6");
  // Field rather than TextOf, because the font choice is checked too.
  const std::optional<PanelText> name = Field("desc_name");
  ASSERT_TRUE(name.has_value());
  // The underscore stays in this field, unlike in the research and treasure names.
  EXPECT_EQ(name->text, "Habitat_dome");
  EXPECT_TRUE(name->small);
  EXPECT_EQ(TextOf("desc_desc"), "(none)");  // no description text
}

// While the build time runs the status is a percentage, and after that it tells whether the
// building works. Being switched off is shown as OFF even when the working flag is still set.
TEST_F(ScreenTextTest, InfoStatusThroughConstructionAndSwitchOff) {
  Cell().typeIndex = 0;
  // The day the building was placed, from which the progress and the life left are counted.
  Cell().MAP_VRIJEME_POSTAVLJANJA = 100.0f;
  Cell().MAP_WORKING_ENABLED = 1;
  struct Case {
    float day;
    std::int32_t working, enabled;
    const char* status;
  };
  // With 40 days of build time, day 120 is 20 / 40, or 50 %. Day 80 lies 20 days before the
  // placing and gives 50 % too, so the distance counts and not its sign.
  const Case cases[] = {{100.0f, 0, 1, "0 %"},         {120.0f, 0, 1, "50 %"}, {140.0f, 1, 1, "Working"},
                        {140.0f, 0, 1, "Not Working"}, {500.0f, 1, 0, "OFF"},  {80.0f, 0, 1, "50 %"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    ColonyState.day = c.day;
    Cell().MAP_WORKING = c.working;
    Cell().MAP_WORKING_ENABLED = c.enabled;
    EXPECT_EQ(TextOf("inf_status"), c.status);
  }
  // The life left: 20 years less the whole years since placing.
  ColonyState.day = 100.0f + 3.5f * 360.0f;
  // Three and a half years have passed and only the three whole ones count, so 20 - 3 is left.
  EXPECT_EQ(TextOf("inf_life"), "17");
  // Off the map or on empty ground nothing shows.
  Cell().typeIndex = -1;
  EXPECT_EQ(TextOf("inf_name"), "(none)");
  Cell().typeIndex = 0;
  // The cell holds a building again, so only the cursor, outside the 11 cells of the map, can
  // empty the field.
  CursorCell = {40.0f, 3.0f};
  EXPECT_EQ(TextOf("inf_name"), "(none)");
}

// The red colour needs both conditions: the cell gets less than the type requires, and the
// building is not working.
TEST_F(ScreenTextTest, InfoRequirementIsRedOnlyWhileShortAndNotWorking) {
  Cell().typeIndex = 0;
  Cell().MAP_SPOJENO_V = 2;  // less water than the 6 it needs
  Cell().MAP_SPOJENO_LJ = 2;
  Cell().MAP_WORKING = 0;
  std::optional<PanelText> water = Field("inf_water");
  ASSERT_TRUE(water.has_value());
  EXPECT_EQ(water->text, "6");
  EXPECT_EQ(water->colour, 0xFFFF1919u);
  // Two of the two people needed: an exact match is enough and keeps the normal colour.
  EXPECT_EQ(Field("inf_people")->colour, 0xFFC8C8FFu);  // enough people
  Cell().MAP_WORKING = 1;
  // The water is still 2 of 6, but a working building is not marked.
  EXPECT_EQ(Field("inf_water")->colour, 0xFFC8C8FFu);
}

// What the details show depends on the type's function code: a probe lists resources, a store its
// usage, and other buildings one of their info texts.
TEST_F(ScreenTextTest, InfoDetailsByFunction) {
  Cell().MAP_WORKING = 1;
  // A probe: one line per modifier naming a resource, "_Iron" and "iron" alike.
  Cell().typeIndex = 1;
  const std::string probe = TextOf("inf_details");
  // Finding the text at position 0 means it starts with it. The figure behind the colon is left
  // unchecked.
  EXPECT_EQ(probe.rfind("Iron: ", 0), 0u) << probe;
  // One line for each of the two modifiers: a leading underscore and the letter case make no
  // difference when a name is matched to the resource Iron.
  EXPECT_EQ(std::count(probe.begin(), probe.end(), '\n'), 2);
  EXPECT_EQ(probe.find("Sand"), std::string::npos);
  ToolMode = 2;
  EXPECT_EQ(TextOf("inf_details"), "(none)");
  ToolMode = 0;
  // A store at half use; a store of no capacity shows none used.
  Cell().typeIndex = 2;
  Economy.storage = 400.0f;
  Economy.stored = 200.0f;
  EXPECT_EQ(TextOf("inf_details"), "Usage: 50%");
  // The stored amount stays at 200, so the 0% below comes from the check for no capacity and not
  // from an empty store.
  Economy.storage = 0.0f;
  EXPECT_EQ(TextOf("inf_details"), "Usage: 0%");
  // Other buildings: the info text the cell's index picks, any index (a saved one) taken
  // round the texts; none without texts.
  Cell().typeIndex = 0;
  EXPECT_EQ(TextOf("inf_details"), "(none)");
  BuildingTexts& texts = BuildingTypes[0]->texts;
  // Writable arrays, because the info table holds char pointers and not const ones.
  char first[] = "first", second[] = "second";
  char* info[] = {first, second};
  char** savedInfo = texts.info;
  const std::int32_t savedCount = texts.infoCount;
  texts.info = info;
  texts.infoCount = 2;
  // With two texts an index is taken modulo 2 and always lands on 0 or 1: 3 gives 1, -1 gives 1
  // and -4 gives 0. The C++ remainder of -1 by 2 is -1, so a bare % would not do for negative
  // ones.
  for (const auto& [index, text] : {std::pair{0, "first"}, {3, "second"}, {-1, "second"}, {-4, "first"}}) {
    SCOPED_TRACE(index);
    Cell().MAP_INDEX_INFO = index;
    EXPECT_EQ(TextOf("inf_details"), text);
  }
  // The arrays are local to this test, so the type must stop pointing at them before TearDown
  // frees the building types.
  texts.info = savedInfo;
  texts.infoCount = savedCount;
  Cell().MAP_WORKING = 0;
  EXPECT_EQ(TextOf("inf_details"), "(none)");
}

TEST_F(ScreenTextTest, ResearchFieldsOfTheChosenItem) {
  // The required buildings are IDs, not table indices, and -1 ends their list. The first item asks
  // for an ID no type has, the second for ID 2, the probe.
  ReadResearchTypes(
      "[RESEARCH_TYPE] Deep_drills [RESEARCH_ID] 3 [BASIC_COST] 1500 [REQUIRED_BUILDINGS] 77 -1 "
      "[RESEARCH_TYPE] Sonar [RESEARCH_ID] 4 [REQUIRED_BUILDINGS] 2 -1");
  ASSERT_EQ(ResearchTypeCount, 2);
  SelectedResearch = 0;
  EXPECT_EQ(TextOf("research_name"), "Deep drills");
  EXPECT_EQ(TextOf("research_cost"), "1500");
  EXPECT_EQ(TextOf("research_required"), "NONE");  // no type has [ID] 77
  EXPECT_EQ(TextOf("research_bonus_1"), "(none)");
  struct Status {
    std::int32_t state;
    const char* word;
    D3DCOLOR colour;
  };
  // The three words and colours follow the item's state alone, so the loop changes nothing else.
  for (const Status& s : {Status{-1, "Unavailable", 0xFFFF3719u}, Status{0, "Available", 0xFF14FF19u},
                          Status{2, "Purchased", 0xFF5055FFu}}) {
    ResearchTypes[0].state = s.state;
    const std::optional<PanelText> status = Field("research_status");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->text, s.word);
    EXPECT_EQ(status->colour, s.colour);
  }
  SelectedResearch = 1;
  // ID 2 is the type at index 1, so a lookup by index would have named the store.
  EXPECT_EQ(TextOf("research_required"), "Deep_probe");
  // A choice that names no item, or no table at all, shows nothing.
  SelectedResearch = 2;
  // Two items were read, so 2 is the first index past them.
  EXPECT_EQ(TextOf("research_name"), "(none)");
  FreeResearchTypes();
  SelectedResearch = 0;
  // The index is in range again, so it is the freed table that has to be noticed.
  EXPECT_EQ(TextOf("research_status"), "(none)");
}

// The leader's fields join the profile, which holds levels and points, with the character type it
// names by index. That index has to be checked against the table before any of them is read.
TEST_F(ScreenTextTest, CharacterBonusGrowsWithTheSkillLevel) {
  MakeDefaultProfile();
  ASSERT_NE(CurrentProfile, nullptr);
  std::snprintf(CurrentProfile->name, sizeof CurrentProfile->name, "Ada_Reef");
  EXPECT_EQ(TextOf("player"), "Ada Reef");
  // The spaces are put into the shown text only, and the profile keeps its underscore.
  EXPECT_STREQ(CurrentProfile->name, "Ada_Reef");
  // No character table: the index names nothing, and nothing is read.
  CurrentProfile->characterIndex = 0;
  EXPECT_EQ(TextOf("character_title"), "(none)");

  // The underscore in the first text is shown as a space, hence the leading blank in the line
  // expected below.
  Modifier charm[] = {MakeModifier("Morale", "_Morale", 5.0f, false), MakeModifier("Funds", "Income", 2.0f, true)};
  // Zeroed first, so the skills not filled in below have no modifiers, and the smarts bonus shows
  // nothing.
  CharacterType character{};
  std::snprintf(character.title, sizeof character.title, "Sea_captain");
  character.costs[0] = 3;
  character.modifiers[0] = charm;
  character.modifierCounts[0] = 2;
  // The global table now points at a local object, so it has to be cleared again before the test
  // returns.
  CharacterTypes = &character;
  CharacterTypeCount = 1;
  CurrentProfile->levels[0] = 2;
  CurrentProfile->skillPoints = 7;
  EXPECT_EQ(TextOf("character_title"), "Sea captain");
  EXPECT_EQ(TextOf("character_skill_points"), "7");
  EXPECT_EQ(TextOf("character_charm_cost"), "3");
  // At level 2 a bonus is three times its value: 5 becomes 15, and the 2 % of the next modifier
  // becomes 6 %.
  EXPECT_EQ(TextOf("character_charm_bonus_1"), " Morale  +15");
  EXPECT_EQ(TextOf("character_charm_bonus_2"), "Income  +6%");
  EXPECT_EQ(TextOf("character_smarts_bonus_1"), "(none)");
  CurrentProfile->characterIndex = 1;  // past the table
  EXPECT_EQ(TextOf("character_title"), "(none)");
  CharacterTypes = nullptr;
  CharacterTypeCount = 0;
}

// The cursor is an underscore after the name, and composing the field is what advances its
// blinking, so each call of TextOf matters here.
TEST_F(ScreenTextTest, TypedNamesBlinkTheirCursor) {
  MakeDefaultProfile();
  ASSERT_NE(CurrentProfile, nullptr);
  std::snprintf(CurrentProfile->name, sizeof CurrentProfile->name, "Ada");
  std::snprintf(SaveGameName, sizeof SaveGameName, "reef");
  // Each blink shows or hides the cursor once more than 250 ms passed; the player name's
  // only while text entry is on, the save name's always.
  TextEntryActive = 0;
  std::string player, save;
  for (int step = 0; step < 4; ++step) {
    // More than the 250 ms of a blink, so each pass changes the save name's cursor once.
    GameClock += 300.0f;
    player += TextOf("standard_player") + "|";
    save += TextOf("ls_enter") + "|";
  }
  EXPECT_EQ(player, "Ada|Ada|Ada|Ada|");
  // Either order is accepted, because the test does not fix whether the cursor starts shown or
  // hidden.
  EXPECT_TRUE(save == "reef_|reef|reef_|reef|" || save == "reef|reef_|reef|reef_|") << save;
  TextEntryActive = 1;
  const std::string a = TextOf("standard_player");
  GameClock += 100.0f;  // too soon to change
  EXPECT_EQ(TextOf("standard_player"), a);
  GameClock += 200.0f;
  // Together with the 100 before, 300 ms have passed since the first reading, which is enough for
  // one change.
  EXPECT_NE(TextOf("standard_player"), a);
}

// Each of these fields picks its text by an index or a value that may name nothing, and then has
// to stay empty.
TEST_F(ScreenTextTest, TreasureListsAndSummary) {
  FoundTreasureType = -1;
  EXPECT_EQ(TextOf("treasure_desc"), "(none)");
  FoundTreasureType = 0;
  EXPECT_EQ(TextOf("treasure_desc"),
            "Congratulations! You have found\nBronze bell.\nIf you wish, you can sell your\ntreasure in the Market.");
  // Only one treasure type was read, so 3 lies past the table.
  FoundTreasureType = 3;
  EXPECT_EQ(TextOf("treasure_desc"), "(none)");

  // The rows of the menu's file list from its scroll, without the extension.
  const auto row = [this](const char* name, std::int32_t scroll) {
    menu_->fileList = {"first_save.sav", "second.sav"};
    menu_->fileCount = 2;
    menu_->listScroll = scroll;
    return TextOf(name);
  };
  // Row 0 plus a scroll of 1 is the second file.
  EXPECT_EQ(row("ls_item_0", 1), "second");
  EXPECT_EQ(row("ls_item_0", 0), "first save");
  // The row is one the menu shows, but there are only two files.
  EXPECT_EQ(row("ls_item_2", 0), "(none)");
  EXPECT_EQ(row("ls_item_5", 0), "(none)");  // past the rows the menu shows

  Economy.summary.medal = kSilverMedal;
  Economy.summary.population = 120;
  ColonyState.monthsCounter = 14;
  EXPECT_EQ(TextOf("summary_rating"), "Silver");
  EXPECT_EQ(TextOf("summary_population"), "120");
  EXPECT_EQ(TextOf("summary_elapsed"), "14");
  Economy.summary.medal = kNoMedal;
  // The population and months are still set, so the missing medal alone empties the rating.
  EXPECT_EQ(TextOf("summary_rating"), "(none)");
  // The message texts draw their own lines.
  EXPECT_EQ(Field("comments_text")->draw, PanelDraw::kCommentsLog);
  EXPECT_EQ(Field("special_text")->draw, PanelDraw::kRequestText);
}

TEST_F(ScreenTextTest, PersonnelCountsAndDescription) {
  ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [PERSONEL_TYPE] [BEGIN] Divers [END]");
  // Index 1 is Divers, the second type read.
  PersonnelTypes[1].employed = 9;
  // The prefix and the type name match whatever their letter case: "BUTT_divers" finds Divers.
  EXPECT_EQ(TextOf("BUTT_divers"), "9");
  EXPECT_EQ(TextOf("butt_cooks"), "(none)");
  SelectedPersonnel = -1;
  EXPECT_EQ(TextOf("personnel_desc"), "(none)");
  // Past the two types read, as -1 lies before them: both show nothing.
  SelectedPersonnel = 5;
  EXPECT_EQ(TextOf("personnel_desc"), "(none)");
  FreePersonnelTypes();
}

}  // namespace
