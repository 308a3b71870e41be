// The data texts of the panels, drawn through a recording font: which text, colour and font
// each family of names shows for the figures set up, and when nothing is shown at all.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/core/bitmap_font.h"
#include "app/core/options.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/loans.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "tests/ui/ui_fixture.h"
#include "ui/panel_text.h"
#include "world/terrain_objects.h"

namespace {

// One call of the panel text writer. The fixture points WritePanelText at Record, so a button that
// draws its data text adds an entry here, and the tests then compare the text, colour, font
// address and pixel position.
struct Written {
  BitmapFont* font;
  float x, y;
  D3DCOLOR colour;
  std::string text;
};
// Kept at file scope because Record is a free function with no object to write into. Drawing only
// appends, so it has to be cleared before each draw whose texts are counted.
std::vector<Written> Recorded;
void Record(BitmapFont* font, float x, float y, D3DCOLOR colour, const char* text) {
  // The text is copied into a std::string, so the entry stays valid after the caller's buffer is
  // reused.
  Recorded.push_back({font, x, y, colour, text});
}

// IDs 10 and 11 share group 19 and ID 12 is in group 4, so a count by group can be told from a
// count of all buildings. The order here is also the order of BuildingTypes: ID 10 is index 0.
constexpr const char* kTypes =
    "[OBJECT_START] [ID] 10 [GROUP] 19 [MODEL_NAME] b1 [COST] 100 "
    "[OBJECT_START] [ID] 11 [GROUP] 19 [MODEL_NAME] b2 [COST] 100 "
    "[OBJECT_START] [ID] 12 [GROUP] 4 [MODEL_NAME] b3 [COST] 100 [END]";

// The model names serve as button names in the case table: kelp shows a count, while wreck, read
// with DISABLE 1, shows nothing.
constexpr const char* kScenery =
    "[OBJECT_BEGIN] [MODEL_NAME] kelp "
    "[OBJECT_BEGIN] [MODEL_NAME] wreck [DISABLE] 1 [END]";

// The font a row expects. kNone goes with the rows that show nothing, where no font is compared.
enum class Font { kNone, kNormal, kSmall };

// Draws single buttons by name through Button::DrawData and keeps what the writer was given. The
// figures live in globals, so set-up and tear-down have to rebuild and free them around each test.
class PanelTextTest : public ColonyPanelTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes the device and the colony that the following steps build on.
    ColonyPanelTest::SetUp();
    // The order matters, since TearDown puts these back by index.
    saved_ = {ParticlesOn, TextureFiltering, MusicVolume, EffectsVolume};
    ResetFigures();
    menu_ = &AddMenu("panel", 0.1f, 0.2f);
    WritePanelText = Record;
    Recorded.clear();
  }
  void TearDown() override {
    WritePanelText = writer_;
    // The base's FreeColony frees building types, data tables and loans but makes no call for the
    // scenery types, so they are cleaned up here.
    TerrainObjects.FinalCleanup();
    ParticlesOn = saved_[0], TextureFiltering = saved_[1], MusicVolume = saved_[2], EffectsVolume = saved_[3];
    ColonyPanelTest::TearDown();
  }
  // A new colony of three resources, a treasure, three building types and two scenery types.
  void ResetFigures() {
    // NewColony resets Economy, so it has to run before the resource and treasure tables are read
    // into it.
    NewColony();
    ReadResourceTypes("[RESOURCE] Manganese_nodules 1 40.0 [RESOURCE] Coral_sand 1 65.0 [RESOURCE] Kelp 1 5.0 [END]",
                      Economy);
    ReadTreasureTypes("[TREASURE] amphora Old_amphora 500.0 [END]", Economy);
    ASSERT_EQ(Economy.resourceCount, 3);
    ASSERT_EQ(Economy.treasureCount, 1);
    ASSERT_EQ(ReadBuildingTypes(kTypes, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    TerrainObjects.TakeTypes(kScenery);
  }
  // The counterpart of ResetFigures for use inside a test: freeing and rebuilding between two rows
  // keeps a stock or a placed count set by one row from reaching the next.
  void FreeFigures() {
    TerrainObjects.FinalCleanup();
    FreeColony();
  }

  // What one button of that name shows: nothing, or one text.
  std::vector<Written> Show(const char* name, std::int32_t visibleRows = 5, std::int32_t listScroll = 0) {
    Button& b = *menu_->AddButton(name, 0.25f, 0.5f, 0.1f, 0.05f);
    // Set by hand so that what appears depends on the name and the figures alone, not on the state
    // a new button starts with.
    b.state = kButtonNormal;
    Recorded.clear();
    b.DrawData(device, menu_->x, menu_->y, &font_, &small_, visibleRows, listScroll, *menu_);
    // The button goes after each call, so the menu never holds more than the one under test and b
    // must not be used from here on.
    menu_->DeleteButtons();
    // Returned as a copy, so a later Show, which clears Recorded, leaves the caller's result
    // intact.
    return Recorded;
  }
  // Gives the first text written, or "(none)" when the writer was not called. A text that was
  // written but is empty comes back as an empty string, so the two cases stay apart.
  std::string TextOf(const char* name, std::int32_t visibleRows = 5, std::int32_t listScroll = 0) {
    const std::vector<Written> written = Show(name, visibleRows, listScroll);
    return written.empty() ? "(none)" : written[0].text;
  }
  ResourceType& Resource(int i) { return Economy.resources[i]; }
  // Goes through the current loan table on each call, so it must not be used after FreeLoanTable.
  LoanSlot& Loan(int k) { return ColonyState.loanTable->slots[k]; }

  // The tests tell the two fonts apart by address, not by their sizes.
  BitmapFont font_{"Arial", 16, 0};
  BitmapFont small_{"Arial", 12, 0};
  Menu* menu_ = nullptr;
  // Read while the fixture object is built, before SetUp installs Record, so it still holds the
  // former writer for TearDown to put back.
  PanelTextWriter writer_ = WritePanelText;
  std::array<std::int32_t, 4> saved_ = {};
};

// One row per family: the name, the figures set before it is shown, and what it shows.
struct Case {
  const char* name;
  // Runs after the figures have been rebuilt, so it changes only what its row needs.
  std::function<void()> setup;
  const char* text;  // null: nothing shown
  // Zero in the rows that show nothing, where it is not compared.
  D3DCOLOR colour;
  Font font;
};

// Each row is checked against fresh figures. The rows also pin down how names match:
// "Colony_funds" shows nothing, so letter case counts there, while "ITEM_0_PRICE_1" does show its
// price. A deficit field shows 0 and -12 but stays silent at 5.
TEST_F(PanelTextTest, EachFamilyShowsItsTextColourAndFont) {
  // Some figures worked out: day 400 is one year of 360 days and 40 more, so the second month of
  // year 1; funds of 1234.6 round to 1235; 1000 of storage less 250 stored leaves 750; group 19
  // counts 3 + 2 = 5 and leaves out the 7 of group 4.
  const std::vector<Case> cases = {
      {"colony_time", [] { ColonyState.day = 400.0f; }, "February 1", kPanelFigure, Font::kSmall},
      {"colony_funds", [] { ColonyState.funds = 1234.6f; }, "$1235", kPanelFigure, Font::kSmall},
      {"Colony_funds", [] { ColonyState.funds = 1234.6f; }, nullptr, 0, Font::kNone},
      {"colony_morale", [] { ColonyState.morale = -12.4f; }, "-12", kPanelFigure, Font::kNormal},
      // A small negative value rounds to a plain zero, without printf's sign.
      {"colony_environment", [] { ColonyState.environment = -0.4f; }, "0", kPanelFigure, Font::kNormal},
      {"colony_funds", [] { ColonyState.funds = -0.3f; }, "$0", kPanelFigure, Font::kSmall},
      {"status_landfill_environment", [] { Economy.categoryStats[kLandfillCategory].environment = -0.2f; }, "0",
       kPanelStatistic, Font::kNormal},
      {"_total_colony_population", [] { ColonyState.populationCapacity = 300; }, "300", kPanelFigure, Font::kNormal},
      {"colony_oxygen", [] { ColonyState.oxygen = -7; }, "-7", kPanelFigure, Font::kNormal},
      {"colony_water_s", [] { ColonyState.deficits[kWater] = 5; }, nullptr, 0, Font::kNone},
      {"colony_water_s", [] { ColonyState.deficits[kWater] = 0; }, "0", kPanelDeficit, Font::kNormal},
      {"colony_oxygen_s", [] { ColonyState.deficits[kOxygen] = -12; }, "-12", kPanelDeficit, Font::kNormal},
      {"colony_AS", [] { Economy.colonyASIncome = 99.5f; }, "100", kPanelMoney, Font::kNormal},
      {"colony_ads_percent", [] { Economy.sliderFactors[kAdsFactor] = 0.7f; }, "70.0 %", 0xFF4CB232u, Font::kNormal},
      {"colony_sea_trans_percent", [] { Economy.transportRates[kSeaTransport] = 0.25f; }, "25.0 %", kPanelStatistic,
       Font::kNormal},
      {"colony_number_tourists", [] { Economy.tourists = 42; }, "42", kPanelMoney, Font::kNormal},
      {"status_attraction", [] { ColonyState.attraction = 40.5f; }, "Excellent", 0xFF0AFF0Au, Font::kNormal},
      {"ITEM_0_PRICE_1", [] { Economy.resources[0].stock = 1.0f, Economy.resources[0].prices[1] = 41.0f; }, "41",
       kPanelMarket, Font::kSmall},
      {"item_0_sold_2", [] { Economy.resources[0].stock = 1.0f, Economy.resources[0].sold[2] = 600.0f; }, "600",
       kPanelMarket, Font::kSmall},
      {"item_0_price_3", [] { Economy.resources[0].stock = 1.0f; }, nullptr, 0, Font::kNone},
      {"item_5", [] { Economy.resources[0].stock = 1.0f; }, nullptr, 0, Font::kNone},  // past the visible rows
      {"storage_0", [] { Economy.resources[0].stock = 1500.0f; }, "1500", kPanelMoney, Font::kSmall},
      {"item_0", [] { Economy.resources[0].stock = 1.0f; }, "Manganese nodules", kPanelGoodsName, Font::kSmall},
      {"auto_sell", [] { Economy.autoSell = 1; }, "ON", kPanelStatistic, Font::kNormal},
      {"storage_available", [] { Economy.storage = 1000.0f, Economy.stored = 250.0f; }, "750", kPanelStatistic,
       Font::kNormal},
      {"status_landfill_environment", [] { Economy.categoryStats[kLandfillCategory].environment = -3.0f; }, "-3",
       kPanelStatistic, Font::kNormal},
      {"_total_environment_buildings", [] { Economy.environmentBuildingCount = 4; }, "4", kPanelStatistic,
       Font::kNormal},
      {"kelp", [] {}, "0", kPanelStatistic, Font::kNormal},
      {"wreck", [] {}, nullptr, 0, Font::kNone},  // a disabled type
      {"options_particle", [] { ParticlesOn = 0; }, "OFF", kPanelMoney, Font::kNormal},
      {"options_filtering", [] { TextureFiltering = 2; }, "Linear (Medium Quality)", kPanelMoney, Font::kNormal},
      {"options_filtering", [] { TextureFiltering = 0; }, nullptr, 0, Font::kNone},
      {"options_filtering", [] { TextureFiltering = 4; }, nullptr, 0, Font::kNone},
      {"options_music", [] { MusicVolume = -10000; }, "0 %", kPanelMoney, Font::kNormal},
      {"options_music", [] { MusicVolume = 0; }, "100 %", kPanelMoney, Font::kNormal},
      {"options_effects", [] { EffectsVolume = -2400; }, "50 %", kPanelMoney, Font::kNormal},
      {"loan_interest", [] {}, "12.0", kPanelMoney, Font::kNormal},
      {"loan_max_amount", [] {}, "200000", kPanelMoney, Font::kNormal},
      {"loan_amount_1", [] {}, nullptr, 0, Font::kNone},  // an inactive slot
      {"expenses_fireprotection_percent", [] { Economy.sliderFactors[kFireFactor] = 1.0f; }, "100.0 %", 0xFF00FF32u,
       Font::kNormal},
      {"expenses_tax", [] { Economy.taxExpense = 12.0f; }, "12", kPanelMoney, Font::kNormal},
      {"no_bld_id_10", [] { BuildingTypes[0]->placedCount = 3; }, "3", kPanelMoney, Font::kNormal},
      {"no_bld_group_19",
       [] { BuildingTypes[0]->placedCount = 3, BuildingTypes[1]->placedCount = 2, BuildingTypes[2]->placedCount = 7; },
       "5", kPanelMoney, Font::kNormal},
      {"no_bld_id_99", [] {}, nullptr, 0, Font::kNone},
      {"no_bld_id", [] {}, nullptr, 0, Font::kNone},  // no number: nothing read past the name
      {"no_bld_group", [] {}, nullptr, 0, Font::kNone},
      {"security_maxprisoners", [] { Economy.maxPrisoners = 20; }, "20", kPanelMoney, Font::kNormal},
      {"security_military_expense_percent", [] { Economy.sliderFactors[kMilitaryFactor] = 0.0f; }, "0.0  %",
       0xFFFF0032u, Font::kNormal},
      {"options_distance", [] { EffectsViewDistance = 150.4f; }, "150", kPanelMoney, Font::kNormal},
      {"no_such_field", [] {}, nullptr, 0, Font::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the tables of the previous row, or those of SetUp on the first pass, before they are
    // read again.
    FreeFigures();
    ResetFigures();
    // Has to follow ResetFigures: the lambdas reach through BuildingTypes and Economy.resources,
    // which must already be the new tables.
    c.setup();
    const std::vector<Written> written = Show(c.name);
    if (c.text == nullptr) {
      // The streamed part is evaluated only if the check fails, that is when there is an entry, so
      // indexing the vector here never touches an empty one.
      EXPECT_TRUE(written.empty()) << written[0].text;
      continue;
    }
    // Fatal on purpose, as the lines below index the first entry. It also fails if one button
    // writes two texts.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].text, c.text);
    EXPECT_EQ(written[0].colour, c.colour) << std::hex << written[0].colour;
    EXPECT_EQ(written[0].font, c.font == Font::kSmall ? &small_ : &font_);
    // Just right of the button's left edge, at its top.
    EXPECT_FLOAT_EQ(written[0].x, (0.25f + 0.1f + 0.002f) * 800.0f);
    // Button and menu places are fractions of the screen that add up: x is 0.352 of 800, or 281.6,
    // and y is 0.7 of 600, or 420.
    EXPECT_FLOAT_EQ(written[0].y, (0.5f + 0.2f) * 600.0f);
  }
}

// Both buttons carry the same name and so the same figure, which leaves their state as the only
// thing that can decide which one is drawn.
TEST_F(PanelTextTest, HiddenButtonsAndMinimisedMenusShowNothing) {
  ColonyState.funds = 10.0f;
  Button& shown = *menu_->AddButton("colony_funds", 0.0f, 0.0f, 0.1f, 0.1f);
  Button& hidden = *menu_->AddButton("colony_funds", 0.0f, 0.2f, 0.1f, 0.1f);
  shown.state = kButtonNormal;
  hidden.state = kButtonHidden;
  menu_->Draw(device, &font_, &small_);
  ASSERT_EQ(Recorded.size(), 1u);
  // The menu lies at 0.2 and the shown button at 0.0 within it, so y is 120. The hidden button
  // would have given 0.4 of the height, or 240.
  EXPECT_FLOAT_EQ(Recorded[0].y, 0.2f * 600.0f);  // the shown one's place

  // Draw adds to the list, so without this the text of the first draw would still be there.
  Recorded.clear();
  menu_->savedSize[0] = menu_->w, menu_->savedSize[1] = menu_->h;
  menu_->minimised = 1;
  menu_->Draw(device, &font_, &small_);
  EXPECT_TRUE(Recorded.empty());
}

// Months have 30 days and years 360, both counted from zero: 29.9 is still January, 30 is
// February, and 359 / 30 gives 11 whole months, December. A day before the start is shown as
// January 0 instead of picking a month before the first.
TEST_F(PanelTextTest, CalendarAtMonthAndYearBoundaries) {
  const struct {
    float day;
    const char* text;
  } days[] = {{0.0f, "January 0"},    {29.9f, "January 0"},  {30.0f, "February 0"},
              {359.0f, "December 0"}, {360.0f, "January 1"}, {-5.0f, "January 0"}};
  for (const auto& d : days) {
    SCOPED_TRACE(d.day);
    ColonyState.day = d.day;
    EXPECT_EQ(TextOf("colony_time"), d.text);
    // A loan's due day is told the same way.
    Loan(0).active = 1;
    // Slot 0 stays active through the loop, so from one pass to the next only its due day changes.
    Loan(0).dueDay = d.day;
    const std::vector<Written> due = Show("loan_payoff_0");
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].text, d.text);
    EXPECT_EQ(due[0].font, &small_);
  }
}

// Both limits of 40 belong to the milder word: -40 is Poor and only less is Terrible, 40 is Good
// and only more is Excellent. Zero already counts as Good.
TEST_F(PanelTextTest, RatingWordsAtTheirEdges) {
  const struct {
    float rating;
    const char* word;
  } ratings[] = {{-40.5f, "Terrible"}, {-40.0f, "Poor"}, {-0.1f, "Poor"},
                 {0.0f, "Good"},       {40.0f, "Good"},  {40.5f, "Excellent"}};
  for (const auto& r : ratings) {
    SCOPED_TRACE(r.rating);
    // One value for both figures, to show that the two fields share a scale.
    ColonyState.morale = ColonyState.environment = r.rating;
    EXPECT_EQ(TextOf("status_morale"), r.word);
    EXPECT_EQ(TextOf("status_environment"), r.word);
  }
}

// Red falls as 255 * (1 - f), green rises as 255 * f, and blue stays at 50.
TEST_F(PanelTextTest, SliderGradientTruncatesBothParts) {
  EXPECT_EQ(SliderGradient(0.0f), 0xFFFF0032u);
  // The exact parts are 76.5 and 178.5. Rounding up would give 77 and 179, so this value tells
  // cutting off from rounding.
  EXPECT_EQ(SliderGradient(0.7f), 0xFF000000u | (76u << 16) | (178u << 8) | 50u);
  EXPECT_EQ(SliderGradient(1.0f), 0xFF00FF32u);
  // Past the slider's end the parts wrap, as bytes do: -127 and 382.
  EXPECT_EQ(SliderGradient(1.5f), 0xFF000000u | (129u << 16) | (126u << 8) | 50u);
}

// A row number plus the scroll picks an entry of the list, counted from 0, and goods that were
// never in stock take no entry.
TEST_F(PanelTextTest, GoodsListKeepsWhatWasOnceShown) {
  // Resources A (3), B (0, never shown), C (1), then treasure T (2): the list is A, C, T.
  Resource(0).stock = 3.0f;
  Resource(1).stock = 0.0f;
  Resource(2).stock = 1.0f;
  Economy.treasures[0].stock = 2.0f;
  // Row 0 with a scroll of 2 is entry 2, the treasure, which follows the resources.
  EXPECT_EQ(TextOf("item_0", 5, 2), "Old amphora");
  // Entry 3, one past the end of the list.
  EXPECT_EQ(TextOf("item_1", 5, 2), "(none)");
  // Entry 1 is Kelp and not Coral sand, which has had no stock and is skipped.
  EXPECT_EQ(TextOf("item_1", 5, 0), "Kelp");
  // The test has written only stocks so far, so it is drawing the list that sets this flag, and
  // only for goods with stock.
  EXPECT_FALSE(Resource(1).listed);
  EXPECT_TRUE(Economy.treasures[0].listed);
  // The shown name leaves the stored one as it was: saves and modifiers key on it.
  EXPECT_STREQ(Economy.treasures[0].name, "Old_amphora");

  // Sold out, the treasure keeps its row; the resource that never had stock still has none.
  Economy.treasures[0].stock = 0.0f;
  // The stock is 0 now, so it is the listed flag that keeps the entry.
  EXPECT_EQ(TextOf("item_2", 5, 0), "Old amphora");
  // Storage fields use the same row numbers as the names, so a row's name and amount stay
  // together.
  EXPECT_EQ(TextOf("storage_2", 5, 0), "0");
  EXPECT_EQ(TextOf("item_3", 5, 0), "(none)");
  // A scroll before the list's start shows nothing rather than a row before it.
  EXPECT_EQ(TextOf("item_0", 5, -1), "(none)");
}

TEST_F(PanelTextTest, CategoryTotalsLeaveOperationsOut) {
  Economy.categoryStats[kColonyCategory].morale = 4.0f;
  Economy.categoryStats[kTourismCategory].morale = 6.0f;
  // 4 of colony and 6 of tourism.
  EXPECT_EQ(TextOf("status_total_morale"), "10");
  Economy.categoryStats[kOperationsCategory].morale = 50.0f;
  // Unchanged by the 50 of operations, which the next check finds in that category's own field.
  EXPECT_EQ(TextOf("status_total_morale"), "10");
  EXPECT_EQ(TextOf("status_operations_morale"), "50");
  EXPECT_EQ(TextOf("status_colony_morale"), "4");
  // One letter short of the field above: the figure's name has to match as a whole.
  EXPECT_EQ(TextOf("status_colony_moral"), "(none)");
}

TEST_F(PanelTextTest, LoanFiguresOfTheOfferAndOfTakenLoans) {
  // The offer: 50000 at 12 % over 60 months costs 80000, 1333 a month.
  EXPECT_EQ(TextOf("loan_amount"), "50000");
  // Interest is simple: 12 % of 50000 over five years is 30000, on top of the 50000 borrowed.
  EXPECT_EQ(TextOf("loan_total_years"), "80000");
  // 80000 / 60 is 1333.33, shown without its fraction.
  EXPECT_EQ(TextOf("loan_monthly_payback"), "1333");
  // An offer of no months (a saved one can hold that) has no instalment to show.
  Loan(kOfferSlot).months = 0.0f;
  // Dividing the total by zero months would give no usable figure, so the field stays empty.
  EXPECT_EQ(TextOf("loan_monthly_payback"), "(none)");

  // Starts the slot from the standard loan of 50000, so only the figures of a running loan need
  // setting below.
  Loan(1) = FreeLoanSlot();
  Loan(1).active = 1;
  Loan(1).remaining = 60000.0f;
  Loan(1).instalment = 1333.3f;
  Loan(2).remaining = 99999.0f;  // not active: owes nothing
  EXPECT_EQ(TextOf("loan_amount_1"), "50000");
  EXPECT_EQ(TextOf("loan_amount_due_1"), "60000");
  EXPECT_EQ(TextOf("loan_monthly_payback_1"), "1333");
  // The total cost less what remains: 80000 - 60000.
  EXPECT_EQ(TextOf("loan_amount_paid_1"), "20000");
  // Only slot 1 counts. With the 99999 of the inactive slot 2 the sum would be 159999.
  EXPECT_EQ(TextOf("colony_loans"), "60000");
  EXPECT_EQ(TextOf("loan_amount_2"), "(none)");
  EXPECT_EQ(TextOf("loan_amount_3"), "(none)");  // the offer has its own fields

  // Without a loan table no loan field shows anything.
  FreeLoanTable();
  // TearDown frees the loan table again through FreeColony, so freeing one that is already gone
  // has to stay allowed.
  EXPECT_EQ(TextOf("colony_loans"), "(none)");
  EXPECT_EQ(TextOf("loan_amount"), "(none)");
}

}  // namespace
