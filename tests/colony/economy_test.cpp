// The economy on a small flat map: sales in their steps, production into the store up to
// its capacity, the deposits a mine works and lowers, the expense items of a small table,
// the prices, a whole month with a fixed random sequence, the loans, the category totals,
// a new colony's reset, and months of figures that stay finite whatever the tables hold.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "colony/loans.h"
#include "colony/monthly_update.h"
#include "tests/colony/colony_map_fixture.h"

namespace {

using namespace colony_test;

// A mine of ore, works that make widgets, a store, a probe that names the ore, a reactor,
// a hotel, holding cells and a garden, after the fixture's roster.
constexpr const char* kEconomyRoster =
    "[OBJECT_START] [ID] 40 [MODEL_NAME] mine [GROUP] 4 [COST] 30000 [BUILD_TIME] 5 [SERVICE_LIFE] 20 "
    "[MODIFIERS] [MODIFIER_BEGIN] _ORE 2 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 41 [MODEL_NAME] works [GROUP] 8 [COST] 40000 [BUILD_TIME] 5 [SERVICE_LIFE] 20 "
    "[MODIFIERS] [MODIFIER_BEGIN] Widget 30 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 42 [MODEL_NAME] store [GROUP] 0 [COST] 10000 [BUILD_TIME] 5 [SERVICE_LIFE] 20 "
    "[MODIFIERS] [MODIFIER_BEGIN] Storage 100 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 43 [MODEL_NAME] probe [GROUP] 6 [COST] 5000 [BUILD_TIME] 5 [SERVICE_LIFE] 20 "
    "[FUNCTION_CODE] resource_PROBE [MODIFIERS] [MODIFIER_BEGIN] Ore 5 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 44 [MODEL_NAME] reactor [GROUP] 3 [COST] 60000 [FUNCTION_CODE] Nuclear_energy "
    "[OBJECT_START] [ID] 45 [MODEL_NAME] hotel [GROUP] 16 [COST] 20000 [EFFECT_ATTRACTION] 4 "
    "[OBJECT_START] [ID] 46 [MODEL_NAME] cells [GROUP] 24 [COST] 22000 "
    "[OBJECT_START] [ID] 47 [MODEL_NAME] garden [GROUP] 13 [COST] 7000 [END]";
// The values continue from the fixture's roster, so kMine is 9 and kGarden 16. They are indexes
// into BuildingTypes and match only while the names stand in the same order as the entries of
// kEconomyRoster; a type added in the middle of either list must be added in the other too.
enum EconomyRoster : std::int32_t { kMine = kRosterCount, kWorks, kStore, kProbe, kReactor, kHotel, kCells, kGarden };
// Follows the order of the [RESOURCE] entries read in SetUp. The same numbers index
// Economy.resources and the amounts array of each map cell.
enum Goods : std::int32_t { kOre, kWidget };

// Adds goods, a treasure, loans and deposits to the colony map. Tests write the global Economy and
// ColonyState directly, call one step or a whole month, and compare figures. The case tables call
// TearDown and SetUp themselves between cases, so both have to work repeatedly within one test.
class EconomyTest : public ColonyMapFixture {
 protected:
  // The base goes first: it makes the map, replaces Economy and ColonyState with fresh values and
  // reads the first nine building types. Goods, loans or deposits set up before it would be lost.
  void SetUp() override {
    ColonyMapFixture::SetUp();
    // This second read appends to the types already there, which is what lets kMine start at
    // kRosterCount.
    ASSERT_EQ(ReadBuildingTypes(kEconomyRoster, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    // The last number of each entry is the base price, 10 for ore and 50 for widgets. The price
    // and reset tests calculate with these.
    ReadResourceTypes("[RESOURCE] Ore 1 10 [RESOURCE] Widget 0 50 [END]", Economy);
    ReadTreasureTypes("[TREASURE] pearl Pearl 500 [END]", Economy);
    ASSERT_EQ(Economy.resourceCount, 2);
    // The base has just overwritten ColonyState, which holds the loan table's pointer, so the
    // table is set up again here before a test reads its slots.
    ResetLoanTable();
    Deposits(0.5f);
  }
  void TearDown() override {
    // Must come before the next SetUp, which overwrites ColonyState and with it the only pointer
    // to the table. One test has already freed the table when it gets here, so a second call has
    // to do no harm.
    FreeLoanTable();
    // Only the month test reads weapon types; after the other tests this runs with none loaded.
    FreeWeaponTypes();
    ColonyMapFixture::TearDown();
  }

  // Every cell holds `ore` of ore and no widgets.
  static void Deposits(float ore) {
    // Has to agree with the length of the arrays made below, because it is the bound against which
    // a resource index is checked before a cell's amounts are read.
    MapCellResourceCount = 2;
    for (int row = 0; row < MapSize; ++row) {
      for (int column = 0; column < MapSize; ++column) {
        MapCell& cell = Cell(row, column);
        // Frees what the cell held, so a test may call this again with another amount, as the pit
        // test does. Deleting a null pointer does nothing.
        delete[] cell.MAP_KOLICINA_RESURSA;
        cell.MAP_KOLICINA_RESURSA = new float[2]{ore, 0.0f};
      }
    }
  }
  static ResourceType& Good(std::int32_t index) { return Economy.resources[index]; }
  // Reads the array without a null check, so it is not for a cell whose deposits a test has
  // removed.
  static float Ore(int row, int column) { return Cell(row, column).MAP_KOLICINA_RESURSA[kOre]; }
  // A working store of capacity `capacity` holding `stored` already.
  void Store(float capacity, float stored) {
    // Stands at (1, 1), clear of the producers that the tests place further in. The two figures
    // are written after the build, so they replace whatever completing the store has set, and the
    // capacity need not be the 100 of its type.
    Build(kStore, 1, 1);
    Economy.storage = capacity;
    Economy.stored = stored;
  }
};

// Of 250 ore at 12 the first call sells 200 for 2400 and the second the last 50 for 600, which
// makes 3000. The third finds nothing and must leave the sold count alone.
TEST_F(EconomyTest, ResourcesSellTwoHundredAtATimeAndTreasuresOne) {
  Good(kOre).stock = 250.0f;
  Good(kOre).prices[1] = 12.0f;
  Good(kWidget).stock = 10.0f;
  Good(kWidget).prices[2] = 40.0f;
  // The 250 ore and 10 widgets together, so the store must come out at exactly 0 once both are
  // sold.
  Economy.stored = 260.0f;
  const float funds = ColonyState.funds;

  Economy.SellResource(kOre, 1);
  EXPECT_FLOAT_EQ(Good(kOre).stock, 50.0f);
  EXPECT_FLOAT_EQ(Good(kOre).sold[1], 200.0f);
  EXPECT_FLOAT_EQ(Economy.miningIncome, 2400.0f);
  Economy.SellResource(kOre, 1);
  EXPECT_FLOAT_EQ(Good(kOre).stock, 0.0f);
  EXPECT_FLOAT_EQ(Good(kOre).sold[1], 250.0f);
  EXPECT_FLOAT_EQ(Economy.miningIncome, 3000.0f);
  Economy.SellResource(kOre, 1);  // nothing left
  EXPECT_FLOAT_EQ(Good(kOre).sold[1], 250.0f);
  // A made resource earns manufacturing income.
  Economy.SellResource(kWidget, 2);
  EXPECT_FLOAT_EQ(Economy.manufacturingIncome, 400.0f);
  EXPECT_FLOAT_EQ(Economy.miningIncome, 3000.0f);
  EXPECT_FLOAT_EQ(Economy.stored, 0.0f);
  // 3000 for the ore and 400 for the widgets, 10 at 40.
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 3400.0f);
  // No mission has a result: the summary takes every sale.
  EXPECT_FLOAT_EQ(Economy.summary.income, 3400.0f);

  // A treasure sells one at a time, the rest of one last; it touches neither the store
  // nor an income item.
  ResourceType& pearl = Economy.treasures[0];
  pearl.stock = 2.5f;
  pearl.prices[0] = 500.0f;
  // From 2.5 the sales take 1, 1 and 0.5; the fourth finds nothing. At 500 each that makes the
  // 1250 checked below.
  for (float left : {1.5f, 0.5f, 0.0f, 0.0f}) {
    Economy.SellTreasure(0, 0);
    EXPECT_FLOAT_EQ(pearl.stock, left);
  }
  EXPECT_FLOAT_EQ(pearl.sold[0], 2.5f);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 3400.0f + 1250.0f);
  EXPECT_FLOAT_EQ(Economy.stored, 0.0f);
  EXPECT_FLOAT_EQ(Economy.miningIncome + Economy.manufacturingIncome, 3400.0f);

  // Indexes and markets from the interface's element names are checked.
  Good(kOre).stock = pearl.stock = 5.0f;
  // Resource indexes -1 and 2 lie just outside the table of two, markets -1 and 3 just outside the
  // three markets. Each pair has one bad half, so each check is tried by itself.
  for (auto [index, market] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 3}}) {
    Economy.SellResource(index, market);
    // The table holds a single treasure, so the bad indexes are moved down by one: 2 becomes 1,
    // the first past its end, and -1 becomes -2. Index 0 stays valid for the market cases.
    Economy.SellTreasure(index == 0 ? 0 : index - 1, market);
  }
  EXPECT_FLOAT_EQ(Good(kOre).stock, 5.0f);
  EXPECT_FLOAT_EQ(pearl.stock, 5.0f);
}

TEST_F(EconomyTest, SellingAllTakesTheBestPriceAndEmptiesTheStore) {
  Good(kOre).stock = 30.0f;
  Good(kWidget).stock = 4.0f;
  Economy.stored = 34.0f;
  // The best price lies in a different market for each good, 13 in market 1 for ore and 60 in
  // market 0 for widgets, so one market picked for all the stock would give the wrong sum.
  Good(kOre).prices[0] = 10.0f, Good(kOre).prices[1] = 13.0f, Good(kOre).prices[2] = 11.0f;
  Good(kWidget).prices[0] = 60.0f, Good(kWidget).prices[1] = 20.0f, Good(kWidget).prices[2] = 0.0f;
  const float funds = ColonyState.funds;
  Economy.SellAllStock();
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 30 * 13 + 4 * 60);
  EXPECT_FLOAT_EQ(Good(kOre).stock + Good(kWidget).stock + Economy.stored, 0.0f);
  // Unlike SellResource, selling everything books neither the sold count nor an income item; the
  // money shows only in the funds and the summary.
  EXPECT_FLOAT_EQ(Good(kOre).sold[1] + Economy.miningIncome + Economy.manufacturingIncome, 0.0f);
  EXPECT_FLOAT_EQ(Economy.summary.income, 30 * 13 + 4 * 60);
}

// One building, the store's state before the month, and what the good's stock and the deposit must
// be after it. The stock starts at 0, so its expected value is also the amount that went into the
// store.
struct StoreCase {
  const char* name;
  std::int32_t type;
  float capacity, stored;
  float stock;  // of the good it makes after the month's production
  float ore;    // left under it
};

TEST_F(EconomyTest, ProductionFillsTheStoreUpToItsCapacityAndOnlyAWholeYieldLowersTheDeposit) {
  const StoreCase cases[] = {
      // Works make 30 widgets; a mine on 0.5 ore mines 0.5 x 120 = 60 and lowers it by 0.02.
      {"made, all of it fits", kWorks, 200, 100, 30, 0.5f},
      {"made, 30 into 90 of 100 adds 10", kWorks, 100, 90, 10, 0.5f},
      {"made, into a full store adds none", kWorks, 100, 100, 0, 0.5f},
      {"mined, all of it fits", kMine, 200, 100, 60, 0.48f},
      {"mined, exactly filling the store", kMine, 160, 100, 60, 0.48f},
      {"mined, past the capacity: the rest fits and the deposit stays", kMine, 100, 90, 10, 0.5f},
      {"a probe mines nothing", kProbe, 200, 0, 0, 0.5f},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so each case first takes that colony down. Without
    // a fresh one the stock and the lowered deposit would carry over to the next case.
    TearDown();
    SetUp();
    Build(c.type, 5, 5);
    // A building that is not working makes nothing, and the cases that expect 0 would then pass
    // for the wrong reason.
    ASSERT_EQ(Cell(5, 5).MAP_WORKING, 1);
    Store(c.capacity, c.stored);
    Economy.MonthlyExtraction();
    // The probe is checked against ore too, as its modifier names that good although it must mine
    // none.
    const std::int32_t good = c.type == kWorks ? kWidget : kOre;
    EXPECT_FLOAT_EQ(Good(good).stock, c.stock);
    EXPECT_FLOAT_EQ(Economy.stored, c.stored + c.stock);
    EXPECT_FLOAT_EQ(Ore(5, 5), c.ore);
    // A cell beside the building keeps its deposit: only the ground under the mine is worked.
    EXPECT_FLOAT_EQ(Ore(6, 6), 0.5f);
  }
}

TEST_F(EconomyTest, AMineYieldsByItsMeanDepositAndTheExtractionPartsAndStopsAtEmpty) {
  // A pit of three cells by two, turned: two rows of three, one cell of them bare and one
  // without deposits.
  ReadBuildingTypes(
      "[OBJECT_START] [ID] 48 [MODEL_NAME] pit [COST] 100 [MODIFIERS] [MODIFIER_BEGIN] ore 50 0 -1 "
      "[MODIFIER_BEGIN] Ore 0 0 5 [MODIFIERS_END] [END]",
      DisasterNames{}, nullptr);
  // The pit is appended behind the garden, the last type read so far, which gives it index 17.
  const std::int32_t pit = kGarden + 1;
  // Two columns by three rows as defined. Rotation 1 swaps them, so built at (6, 8) it covers rows
  // 6 and 7 and columns 8 to 10.
  Type(pit).sizeX = 6.0f, Type(pit).sizeZ = 9.0f;
  Deposits(0.3f);
  Cell(7, 8).MAP_KOLICINA_RESURSA[kOre] = 0.0f;
  delete[] Cell(6, 9).MAP_KOLICINA_RESURSA;  // a cell without deposits counts as empty
  Cell(6, 9).MAP_KOLICINA_RESURSA = nullptr;
  Build(pit, 6, 8, 1);
  // Four of the six cells hold 0.3 and two count as 0: 1.2 / 6 = 0.2. The bare cells stay in the
  // divisor; leaving them out would give 0.3.
  EXPECT_NEAR(Economy.AverageDeposit(6, 8, kOre), 0.2f, 1e-6f);
  // A capacity far above the yield, so that the store does not cut it.
  Store(100000, 0);
  Good(kOre).extractionAbsolute = 30.0f;
  Good(kOre).extractionPercent = 0.1f;

  // Both modifiers name the ore: the first lowers the deposits by 0.5 at once, the second
  // (of another target) by nothing, after its yield from the emptied cells.
  Economy.MonthlyExtraction();
  // Mean deposit x (1 + percent) x (120 + absolute): 0.2 x 1.1 x 150 = 33. The second modifier
  // then finds a mean of 0 and adds nothing, which shows that the deposits are lowered between the
  // two and not at the end.
  EXPECT_NEAR(Good(kOre).stock, 0.2f * 1.1f * 150.0f, 1e-3f);
  for (int row = 6; row < 8; ++row) {
    for (int column = 8; column < 11; ++column) {
      if (const float* amounts = Cell(row, column).MAP_KOLICINA_RESURSA) {
        // 0.3 less 0.5 stops at 0 instead of going negative. The null test above passes over the
        // cell whose array was removed.
        EXPECT_FLOAT_EQ(amounts[kOre], 0.0f);
      }
    }
  }
  // The first row below the pit and the first column to its right keep their ore, so the turned
  // footprint is used for lowering as well.
  EXPECT_FLOAT_EQ(Ore(8, 8), 0.3f);
  EXPECT_FLOAT_EQ(Ore(6, 11), 0.3f);
  // A worked-out pit gives a true 0. The 0.0001 below is a different answer, given when there is
  // no building, no such cell or no such resource to measure.
  EXPECT_FLOAT_EQ(Economy.AverageDeposit(6, 8, kOre), 0.0f);

  // Resources the tables do not hold, cells without a building.
  EXPECT_FLOAT_EQ(Economy.AverageDeposit(6, 8, -1), 0.0001f);
  EXPECT_FLOAT_EQ(Economy.AverageDeposit(6, 8, 2), 0.0001f);
  EXPECT_FLOAT_EQ(Economy.AverageDeposit(0, 0, kOre), 0.0001f);
  EXPECT_FLOAT_EQ(Economy.AverageDeposit(-3, 40, kOre), 0.0001f);
  MapCellResourceCount = 1;  // a map made with one resource: its cells hold only the ore
  // The widget is a known good, below resourceCount, yet outside what the cells hold, so both
  // bounds have to be checked.
  EXPECT_FLOAT_EQ(Economy.AverageDeposit(6, 8, kWidget), 0.0001f);
  // A building stands on (1, 1), so here it is the resource index alone that must stop the call.
  // The next call has a valid index but no building on its cell.
  for (std::int32_t index : {-1, 1, 2}) Economy.DepleteDeposits(1, 1, index, 1.0f);  // the store's cell
  Economy.DepleteDeposits(0, 0, kOre, 1.0f);
  EXPECT_FLOAT_EQ(Ore(0, 0), 0.3f);
  EXPECT_FLOAT_EQ(Ore(1, 1), 0.3f);
}

TEST_F(EconomyTest, OnlyWorkingBuildingsProduce) {
  Store(1000, 0);
  ASSERT_EQ(PlaceBuilding(kWorks, 5, 5, 0), 1);  // under construction
  Build(kWorks, 7, 7);
  Build(kWorks, 9, 9);
  Cell(9, 9).MAP_WORKING_ENABLED = 0;  // switched off
  // The switch takes effect in the life-cycle step; activeCount, asserted next, has dropped by
  // then from two to one.
  UpdateBuildingLifecycle(kWorks, 9, 9);
  ASSERT_EQ(Type(kWorks).activeCount, 1);
  Economy.MonthlyExtraction();
  EXPECT_FLOAT_EQ(Good(kWidget).stock, 30.0f);
}

// The number of people with the two transport rates and the three expenses that depend on it; the
// buildings and factors stay the same for every case.
struct ExpenseCase {
  std::int32_t people;
  float publicRate, seaRate;
  float publicTransport, seaTransport, unemployment;
};

TEST_F(EconomyTest, TheExpensesComeFromThePlacedAndWorkingBuildingsAndThePeople) {
  // The roster goes first so that the four types below take indexes 0 to 3 and nothing else adds
  // to the sums.
  FreeBuildingTypes();
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [ID] 1 [MODEL_NAME] bubble [GROUP] 16 [COST] 10000 "
                              "[OBJECT_START] [ID] 2 [MODEL_NAME] cells [GROUP] 24 [COST] 20000 "
                              "[OBJECT_START] [ID] 3 [MODEL_NAME] reactor [GROUP] 3 [COST] 50000 "
                              "[FUNCTION_CODE] Nuclear_energy "
                              "[OBJECT_START] [ID] 4 [MODEL_NAME] other [GROUP] 19 [COST] 1000 "
                              "[FUNCTION_CODE] nuclear_energy [END]",
                              DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  // Placed and working counts: 2/1, 1/1, 2/2, 1/1; the cells are 6 x 2 x 3.
  const std::int32_t counts[4][2] = {{2, 1}, {1, 1}, {2, 2}, {1, 1}};
  // The counts are written straight into the types, with nothing on the map. Placed and working
  // differ for the first type so that an expense using the wrong count gives another figure.
  for (int i = 0; i < 4; ++i) Type(i).placedCount = counts[i][0], Type(i).activeCount = counts[i][1];
  Type(1).sizeX = 6.0f, Type(1).height = 2.0f;
  float* f = Economy.sliderFactors;
  f[kPrisonFactor] = 0.5f, f[kMilitaryFactor] = 0.6f, f[kMaintenanceFactor] = 0.8f, f[kFireFactor] = 0.9f;
  f[kUnemploymentFactor] = 1.0f, f[kAdsFactor] = 0.4f, f[kEcologyFactor] = 0.3f, f[kNuclearFactor] = 0.2f;
  Economy.prisoners = 8;

  // The buildings' items: all cost 121000 + 20000 = 141000, volume 5 x 14.4 + 36 = 108,
  // tourism cost (groups 16 to 19) 21000, two reactors working, 20000 of security working.
  ColonyState.people = 15;
  Economy.ComputeExpenses();
  const ColonyEconomy& e = Economy;
  // Built on placed buildings: 2 x 10000 + 20000 + 2 x 50000 + 1000 = 141000, whether or not they
  // work.
  EXPECT_FLOAT_EQ(e.maintenanceExpense, 141000 * 0.8f * 0.0051f);
  EXPECT_FLOAT_EQ(e.fireProtectionExpense, 108 * 0.9f * 0.016f);
  EXPECT_NEAR(e.ecologyExpense, (108 * 0.009f + 141000 * 0.0016f) * 0.3f, 1e-3f);
  // Also by placed count: two bubbles at 10000 and the other building at 1000 make 21000. With
  // working ones alone it would be 11000.
  EXPECT_FLOAT_EQ(e.adsExpense, 21000 * 0.4f * 0.002f);
  // Only the two reactors count: 2 x 0.2 x 220 = 88. The fourth type spells its code with a small
  // n and must not match.
  EXPECT_FLOAT_EQ(e.nuclearExpense, 2 * 0.2f * 220);
  EXPECT_FLOAT_EQ(e.militaryExpense, 20000 * 0.6f * 0.013f);
  EXPECT_FLOAT_EQ(e.prisonExpense, 0.5f * 1.25f * 8);
  // This count takes working buildings: one of the two bubbles and the one of group 19.
  EXPECT_EQ(e.tourismBuildings, 2);
  EXPECT_FLOAT_EQ(e.researchExpense + e.taxExpense, 0.0f);

  // Unemployment is linear, 1.113 a head at factor 1: 15 people give 16.695 and -5 give -5.565.
  // The last row takes the smallest integer, which has no positive counterpart in 32 bits.
  const ExpenseCase cases[] = {
      {15, 0.0102f, 0.0215279f, 0.339660f, 0.393960f, 16.695f},
      {0, 0.0042f, 0.0202693f, 0.0f, 0.0f, 0.0f},
      // A balance below 0 for a moment: the roots take 0, nothing becomes NaN.
      {-5, 0.0022f, 0.0198308f, -0.024420f, -0.120968f, -5.565f},
      {std::numeric_limits<std::int32_t>::min(), 0.0022f, 0.0012f, -10488310.0f, -3143916.0f, -2.3901493e9f},
  };
  for (const ExpenseCase& c : cases) {
    SCOPED_TRACE(c.people);
    ColonyState.people = c.people;
    Economy.ComputeExpenses();
    EXPECT_NEAR(e.transportRates[kPublicTransport], c.publicRate, 1e-6f);
    EXPECT_NEAR(e.transportRates[kSeaTransport], c.seaRate, 1e-6f);
    // The tolerance grows with the expected figure, which runs from a few hundredths to ten
    // million. The added 1e-6 leaves some room where 0 is expected.
    EXPECT_NEAR(e.publicTransportExpense, c.publicTransport, std::fabs(c.publicTransport) * 1e-4f + 1e-6f);
    EXPECT_NEAR(e.seaTransportExpense, c.seaTransport, std::fabs(c.seaTransport) * 1e-4f + 1e-6f);
    EXPECT_NEAR(e.unemploymentExpense, c.unemployment, std::fabs(c.unemployment) * 1e-5f);
  }
}

TEST_F(EconomyTest, PricesFollowTheDaysSineAndTheRandomPartWithTheirModifiers) {
  // Each part is draw x 0.009 - 0.18, so 37 gives 0.153 and 0 gives -0.18. Three draws serve one
  // good, one for each market, so the script of three starts over with every good.
  random = platform::ScriptedRandom{{37, 0, 19}};  // parts +0.153, -0.18, -0.009
  ColonyState.day = 1000.0f;
  Good(kOre).pricePercent = 0.1f;
  Good(kOre).priceAbsolute = 2.0f;
  // Even the highest sum, 0.153 + 0.4 + 1 - 3, is below 0 in each market.
  Good(kWidget).pricePercent = -3.0f;  // far below 0: the price stops at 0
  Economy.UpdatePrices();
  const float noise[3] = {0.153f, -0.18f, -0.009f}, phase[3] = {0.0f, 30.0f, -30.0f};
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    // Day 1000 enters the sine as 300, in radians, shifted by the market's phase; the wave moves
    // the price by at most 0.4 of its base.
    const float wave = std::sin(300.0f + phase[m]) * 0.4f;
    // The percent part joins the sum that multiplies the base price of 10, while the absolute part
    // is added afterwards and does not scale.
    EXPECT_NEAR(Good(kOre).prices[m], (noise[m] + wave + 1.1f) * 10.0f + 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Good(kWidget).prices[m], 0.0f);
    // The pearl, the first treasure, takes the phases of index 0; the draws repeat.
    EXPECT_NEAR(Economy.treasures[0].prices[m], (noise[m] + wave + 1.0f) * 500.0f, 0.05f);
  }
}

TEST_F(EconomyTest, AMonthRunsItsStepsInOrderWithAFixedRandomSequence) {
  random = platform::ScriptedRandom{{57}};  // the visitors' factor 1.07; every price part -0.027
  ReadWeaponTypes("[WEAPON] None 1 0 0 [WEAPON] Bolt 2 15 5 [END]");
  // One below the limit: with 3 more made, the stock must stop at 10000000.
  WeaponTypes[0].stock = 9999999;
  WeaponTypes[0].productionAbsolute = 3.0f;
  WeaponTypes[1].stock = 5;
  WeaponTypes[1].productionAbsolute = 5.0f;
  WeaponTypes[1].productionPercent = 0.1f;
  ColonyState.people = 20;
  ColonyState.baseStats[kMorale] = 10.0f;
  ColonyState.baseStats[kAttraction] = 5.0f;
  ColonyState.baseStats[kEnvironment] = 2.0f;
  // With the factor 1.07 and fractions dropped, 50 visitors become 53, 10 prisoners stay 10 (10.7)
  // and room for 20 becomes 21 (21.4).
  Economy.touristsBase = 50;
  Economy.prisonersBase = 10;
  Economy.maxPrisonersBase = 20;
  Economy.ComputeExpenses();  // the transport rates the ratings read
  // Left over from the month before; the update must clear all three.
  Economy.miningIncome = Economy.manufacturingIncome = Economy.militaryIncome = 99.0f;
  // A loan of 50000 whose last instalment falls due, and ore sold by the automatic sale.
  AcceptLoanOffer();
  LoanSlot& loan = ColonyState.loanTable->slots[0];
  // 50000 with its interest is 80000, spread over 60 months.
  ASSERT_NEAR(loan.instalment, 80000.0f / 60.0f, 1e-2f);
  // Slightly more than one instalment, so about 0.17 is left after the payment. The slot must
  // close all the same, not wait another month for the rest.
  loan.remaining = 1333.5f;
  Economy.autoSell = 1;
  Good(kOre).stock = Economy.stored = 30.0f;
  Good(kOre).prices[1] = 12.0f;
  // Taken after the loan was paid out, so the difference below holds the month's own movements
  // only.
  const float funds = ColonyState.funds;
  steps.clear();

  MonthlyUpdate();

  EXPECT_NEAR(ColonyState.morale, 14.391729f, 1e-4f);
  EXPECT_NEAR(ColonyState.attraction, 8.159420f, 1e-4f);
  EXPECT_NEAR(ColonyState.environment, 3.12f, 1e-5f);
  EXPECT_EQ(Economy.tourists, 53);
  EXPECT_EQ(Economy.prisoners, 10);
  EXPECT_EQ(Economy.maxPrisoners, 21);
  EXPECT_EQ(WeaponTypes[0].stock, 10000000);
  EXPECT_EQ(WeaponTypes[1].stock, 10);
  EXPECT_NEAR(Economy.colonyASIncome, 15.007420f, 1e-3f);
  EXPECT_NEAR(Economy.tourismIncome, 111.908371f, 1e-3f);
  EXPECT_NEAR(Economy.prisonIncome, 91.356400f, 1e-3f);
  EXPECT_FLOAT_EQ(Economy.miningIncome + Economy.manufacturingIncome + Economy.militaryIncome, 0.0f);
  // Prison 8.75, unemployment 15.582, the transports 0.535 and 0.505, the instalment.
  EXPECT_NEAR(Economy.expenseTotal, 25.371719f + 1333.3334f, 1e-2f);
  // Incomes 218.27 less the expenses, and 30 ore at 12.
  EXPECT_NEAR(ColonyState.funds - funds, 218.272191f - 1358.705119f + 360.0f, 0.1f);
  // Income alone: the expenses lower the funds but do not enter this figure.
  EXPECT_NEAR(Economy.summary.income, 218.272191f + 360.0f, 1e-2f);
  EXPECT_FLOAT_EQ(Good(kOre).stock + Economy.stored, 0.0f);
  // The new prices: the sine of day 1000 and the random part.
  EXPECT_NEAR(Good(kOre).prices[0], (-0.027f + std::sin(300.0f) * 0.4f + 1.0f) * 10.0f, 1e-3f);
  // The loan is repaid and its slot closed.
  EXPECT_EQ(loan.active, 0);
  // A loan run down by instalments leaves its slot all 0. Paying one back early sets the slot to
  // the standard amount instead, as the loans test checks.
  EXPECT_FLOAT_EQ(loan.remaining + loan.amount + loan.instalment + loan.dueDay, 0.0f);

  // Without automatic selling the stock stays.
  Economy.autoSell = 0;
  Good(kOre).stock = Economy.stored = 30.0f;
  MonthlyUpdate();
  EXPECT_FLOAT_EQ(Good(kOre).stock, 30.0f);
}

TEST_F(EconomyTest, LoansTakeTheLowestFreeSlotRepayMonthlyAndArePaidBackWithoutInterest) {
  LoanTable& table = *ColonyState.loanTable;
  ColonyState.day = 1000.0f;
  const float funds = ColonyState.funds;
  for (int i = 0; i < 4; ++i) AcceptLoanOffer();  // the fourth finds no free slot
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 150000.0f);
  for (int i = 0; i < 3; ++i) {
    const LoanSlot& slot = table.slots[i];
    EXPECT_EQ(slot.active, 1);
    EXPECT_FLOAT_EQ(slot.remaining, 80000.0f);
    // 60 months of 30 days.
    EXPECT_FLOAT_EQ(slot.dueDay, 1000.0f + 1800.0f);
    EXPECT_NEAR(slot.instalment, 1333.3334f, 1e-3f);
  }
  EXPECT_EQ(table.slots[kOfferSlot].active, 0);
  EXPECT_NEAR(LoanInstalments(), 4000.0f, 1e-2f);

  // A month's instalment off each; the payoff is what remains without its interest.
  AdvanceLoans();
  EXPECT_NEAR(table.slots[1].remaining, 78666.67f, 0.05f);
  // The payoff is 49166.67, so the call must refuse and leave both the loan and the funds as they
  // are.
  ColonyState.funds = 49166.0f;  // one short of 78666.67 / 1.6
  PayBackLoan(1);
  EXPECT_EQ(table.slots[1].active, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, 49166.0f);
  ColonyState.funds = 60000.0f;
  PayBackLoan(1);
  EXPECT_EQ(table.slots[1].active, 0);
  EXPECT_NEAR(ColonyState.funds, 60000.0f - 49166.67f, 1e-2f);
  EXPECT_FLOAT_EQ(table.slots[1].amount, 50000.0f);  // a free slot again
  PayBackLoan(1);                                    // free: nothing
  // Loans occupy slots 0 to 2. The others are no loans, and the offer's own slot cannot be paid
  // back.
  for (std::int32_t slot : {-1, 3, 4}) PayBackLoan(slot);
  EXPECT_NEAR(ColonyState.funds, 60000.0f - 49166.67f, 1e-2f);
  AcceptLoanOffer();  // the freed slot is the lowest
  EXPECT_EQ(table.slots[1].active, 1);

  // The offer moves in steps between 10000 and its limit.
  LoanSlot& offer = table.slots[kOfferSlot];
  // More steps than needed to reach either end, so the amount has to stop there and not run past.
  for (int i = 0; i < 20; ++i) ChangeLoanOffer(kLoanOfferStep);
  EXPECT_FLOAT_EQ(offer.amount, 200000.0f);
  for (int i = 0; i < 25; ++i) ChangeLoanOffer(-kLoanOfferStep);
  EXPECT_FLOAT_EQ(offer.amount, 10000.0f);
}

TEST_F(EconomyTest, LoanTermsFromASavedGameNeverMakeEndlessFigures) {
  LoanTable& table = *ColonyState.loanTable;
  LoanSlot& offer = table.slots[kOfferSlot];
  const float funds = ColonyState.funds;
  // The instalment is the sum divided by the months: 0 would make it infinite and a negative term
  // negative. Such an offer is refused before any money is paid out.
  for (float months : {0.0f, -12.0f}) {
    offer.months = months;
    AcceptLoanOffer();
    EXPECT_EQ(table.slots[0].active, 0);
    EXPECT_FLOAT_EQ(ColonyState.funds, funds);
  }
  offer.months = 60.0f;
  AcceptLoanOffer();
  ASSERT_EQ(table.slots[0].active, 1);
  // A rate that would make the payoff's divisor 0 or negative takes no interest off.
  for (float rate : {-0.2f, -1.0f}) {
    // The payoff takes the rate from the offer's slot and not from the loan. Its divisor is 1 +
    // rate x years, five here: -0.2 gives 0 and -1 gives -4. Without a usable divisor the whole
    // 80000 is due, so 79999 is not enough.
    offer.rate = rate;
    ColonyState.funds = 79999.0f;
    PayBackLoan(0);
    EXPECT_EQ(table.slots[0].active, 1);
  }
  // Funds equal to the payoff are enough.
  ColonyState.funds = 80000.0f;
  PayBackLoan(0);
  EXPECT_EQ(table.slots[0].active, 0);
  EXPECT_NEAR(ColonyState.funds, 0.0f, 0.05f);
  // Without a loan table nothing happens.
  FreeLoanTable();
  AcceptLoanOffer();
  PayBackLoan(0);
  ChangeLoanOffer(kLoanOfferStep);
  AdvanceLoans();
  EXPECT_FLOAT_EQ(LoanInstalments(), 0.0f);
}

struct CategoryCase {
  std::int32_t group;
  BuildingCategory category;
};

TEST_F(EconomyTest, CategoryTotalsAddTheWorkingBuildingsEffectsByGroup) {
  const CategoryCase groups[] = {
      {0, kOperationsCategory},   {1, kColonyCategory},     {2, kUtilitiesCategory},  {3, kUtilitiesCategory},
      {4, kProductionCategory},   {5, kNoCategory},         {6, kProductionCategory}, {7, kNoCategory},
      {8, kProductionCategory},   {9, kProductionCategory}, {10, kNoCategory},        {12, kNoCategory},
      {13, kEnvironmentCategory}, {14, kNoCategory},        {16, kTourismCategory},   {17, kEnvironmentCategory},
      {18, kTourismCategory},     {19, kLandfillCategory},  {20, kColonyCategory},    {21, kEnvironmentCategory},
      {22, kNoCategory},          {23, kSecurityCategory},  {24, kSecurityCategory},  {25, kLandmarkCategory},
      {26, kNoCategory},          {-1, kNoCategory},
  };
  // The group is printed on a failure, since every row fails on this same line.
  for (const CategoryCase& c : groups) EXPECT_EQ(CategoryOfGroup(c.group), c.category) << c.group;

  FreeBuildingTypes();
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] a [GROUP] 13 [EFFECT_MORALE] 1 [EFFECT_ATTRACTION] 2 "
                              "[EFFECT_ENVIRONMENT] 5 "
                              "[OBJECT_START] [MODEL_NAME] b [GROUP] 21 [EFFECT_ENVIRONMENT] 3 "
                              "[OBJECT_START] [MODEL_NAME] c [GROUP] 25 [EFFECT_MORALE] 6 [EFFECT_ATTRACTION] 10 "
                              "[EFFECT_ENVIRONMENT] 7 "
                              "[OBJECT_START] [MODEL_NAME] d [GROUP] 0 [EFFECT_MORALE] 2 [MODIFIERS] "
                              "[MODIFIER_BEGIN] Morale 4 0 -1 [MODIFIER_BEGIN] _Morale 50 1 -1 "
                              "[MODIFIER_BEGIN] Morale 9 0 3 [MODIFIER_BEGIN] Attraction 9 0 -1 [MODIFIERS_END] "
                              "[OBJECT_START] [MODEL_NAME] e [GROUP] 13 [EFFECT_ENVIRONMENT] 100 "
                              "[OBJECT_START] [MODEL_NAME] f [GROUP] 11 [EFFECT_MORALE] 100 "
                              "[OBJECT_START] [MODEL_NAME] g [GROUP] 4 [EFFECT_MORALE] 1 [MODIFIERS] "
                              "[MODIFIER_BEGIN] Morale 4 0 -1 [MODIFIERS_END] [END]",
                              DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  // Working buildings of the types a to g, in the order they were read.
  const std::int32_t working[] = {3, 2, 1, 2, 0, 5, 1};
  for (int i = 0; i < 7; ++i) Type(i).activeCount = working[i];
  // Nothing in this roster belongs to security, so the figure returns to 0 only if the totals are
  // cleared before adding.
  Economy.categoryStats[kSecurityCategory].morale = 50.0f;  // last month's
  ColonyState.baseStats[kMorale] = 8.0f;
  Economy.TotalCategories();
  const CategoryTotals& environment = Economy.categoryStats[kEnvironmentCategory];
  EXPECT_FLOAT_EQ(environment.morale, 3.0f);
  EXPECT_FLOAT_EQ(environment.attraction, 6.0f);
  // Three of type a at 5 and two of type b at 3: both groups, 13 and 21, fall into one category.
  EXPECT_FLOAT_EQ(environment.environment, 15.0f + 6.0f);  // e has no working building
  EXPECT_EQ(Economy.environmentBuildingCount, 5);
  // The landmark's environment stays 0.
  EXPECT_FLOAT_EQ(Economy.categoryStats[kLandmarkCategory].morale, 6.0f);
  EXPECT_FLOAT_EQ(Economy.categoryStats[kLandmarkCategory].attraction, 10.0f);
  EXPECT_FLOAT_EQ(Economy.categoryStats[kLandmarkCategory].environment, 0.0f);
  // Operations: 2 x 2, and once the type's own morale modifiers: 4 and 50 % of 8.
  EXPECT_FLOAT_EQ(Economy.categoryStats[kOperationsCategory].morale, 4.0f + 4.0f + 4.0f);
  EXPECT_FLOAT_EQ(Economy.categoryStats[kOperationsCategory].attraction, 0.0f);
  // Other categories count no modifiers; the totals start again.
  EXPECT_FLOAT_EQ(Economy.categoryStats[kProductionCategory].morale, 1.0f);
  EXPECT_FLOAT_EQ(Economy.categoryStats[kSecurityCategory].morale, 0.0f);
}

TEST_F(EconomyTest, ANewColonysResetKeepsTheGoodsTablesAndAutomaticSelling) {
  ResourceType& ore = Good(kOre);
  ore.stock = 5.0f, ore.prices[2] = 3.0f, ore.sold[1] = 7.0f, ore.pricePercent = 0.5f, ore.priceAbsolute = 2.0f;
  ore.extractionAbsolute = 1.0f, ore.extractionPercent = 0.2f, ore.listed = 1;
  Economy.treasures[0].stock = 2.0f;
  Economy.treasures[0].prices[0] = 1.0f;
  Economy.sliderFactors[kAdsFactor] = 0.1f;
  Economy.maintenanceExpense = Economy.tourismIncome = Economy.storage = Economy.stored = 9.0f;
  Economy.touristsBase = 4, Economy.prisonersPercent = 0.3f, Economy.tourismBuildings = 2;
  Economy.categoryStats[kColonyCategory].morale = 1.0f, Economy.environmentBuildingCount = 3;
  Economy.summary.income = 10.0f, Economy.enemyScore = 12.0f, Economy.autoSell = 1;
  Economy.transportRates[kSeaTransport] = 0.5f;
  ColonyState.monthsCounter = 14;

  Economy.Reset();
  EXPECT_EQ(Economy.resourceCount, 2);
  EXPECT_EQ(Economy.treasureCount, 1);
  EXPECT_FLOAT_EQ(ore.stock + ore.sold[1] + ore.pricePercent + ore.priceAbsolute, 0.0f);
  EXPECT_FLOAT_EQ(ore.extractionAbsolute + ore.extractionPercent, 0.0f);
  EXPECT_EQ(ore.listed, 0);
  // Prices return to the base price from the table and not to 0, so goods can be sold before the
  // first month has set new ones.
  EXPECT_FLOAT_EQ(ore.prices[2], 10.0f);
  EXPECT_FLOAT_EQ(Economy.treasures[0].stock, 0.0f);
  EXPECT_FLOAT_EQ(Economy.treasures[0].prices[0], 500.0f);
  for (float factor : Economy.sliderFactors) EXPECT_FLOAT_EQ(factor, 0.7f);
  EXPECT_FLOAT_EQ(Economy.maintenanceExpense + Economy.tourismIncome + Economy.storage + Economy.stored, 0.0f);
  EXPECT_EQ(Economy.touristsBase + Economy.tourismBuildings + Economy.environmentBuildingCount, 0);
  EXPECT_FLOAT_EQ(Economy.prisonersPercent + Economy.transportRates[kSeaTransport], 0.0f);
  EXPECT_FLOAT_EQ(Economy.categoryStats[kColonyCategory].morale, 0.0f);
  EXPECT_FLOAT_EQ(Economy.summary.income + Economy.enemyScore, 0.0f);
  EXPECT_EQ(Economy.autoSell, 1);
  // The month counter lives in ColonyState, outside Economy, but this reset clears it too.
  EXPECT_EQ(ColonyState.monthsCounter, 0);
}

// Tables and a saved game pushed to the ends of the floats and integers.
struct HostileCase {
  const char* name;
  // Receives the test as an argument so that a case can call Build. It runs after the fresh SetUp;
  // anything arranged earlier would be wiped.
  std::function<void(EconomyTest&)> arrange;
};

TEST_F(EconomyTest, MonthsOfExtremeTablesAndSavedFiguresStayFinite) {
  constexpr float kMax = FLT_MAX;
  const HostileCase cases[] = {
      {"prices and their parts at the largest float",
       [](EconomyTest&) {
         for (ResourceType* r : {&Good(kOre), &Good(kWidget), &Economy.treasures[0]}) {
           for (int m = 0; m < 3; ++m) r->basePrices[m] = r->prices[m] = kMax;
           // Price and stock are both at the limit, so their plain product would be infinite and
           // one sale would spoil the funds.
           r->pricePercent = kMax, r->priceAbsolute = kMax, r->stock = kMax;
         }
         Economy.autoSell = 1;
       }},
      {"prices pulling both ways",
       [](EconomyTest&) {
         // The base times the percent part overflows downwards while the absolute part pulls up.
         // Infinities of opposite sign would add up to NaN.
         Good(kOre).basePrices[0] = kMax, Good(kOre).pricePercent = -kMax, Good(kOre).priceAbsolute = kMax;
         Good(kOre).stock = kMax, Economy.stored = -kMax;
       }},
      {"ratings and their parts at both ends",
       [](EconomyTest&) {
         ColonyState.baseStats[kMorale] = kMax, ColonyState.baseStats[kAttraction] = -kMax;
         ColonyState.baseStats[kEnvironment] = kMax;
         ColonyState.percent[1] = kMax, ColonyState.percent[2] = -kMax, ColonyState.percent[3] = -kMax;
         for (float& f : Economy.sliderFactors) f = kMax;
         Economy.transportRates[kPublicTransport] = kMax, Economy.transportRates[kSeaTransport] = -kMax;
       }},
      {"people, visitors and factors at the ends",
       [](EconomyTest&) {
         ColonyState.people = std::numeric_limits<std::int32_t>::min();
         // Any factor above 1 takes these past what a 32-bit integer holds when they are converted
         // back.
         Economy.touristsBase = Economy.prisonersBase = Economy.maxPrisonersBase = INT32_MAX;
         Economy.touristsPercent = kMax;
         for (float& f : Economy.sliderFactors) f = -kMax;
         ColonyState.funds = -kMax;
       }},
      {"buildings of the largest cost and size",
       [](EconomyTest&) {
         for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
           Type(i).costTimeLife.cost.current = kMax;
           // (The producers' records are walked; the others' counts alone are read.)
           if (i != kMine && i != kWorks) Type(i).placedCount = INT32_MAX;
           // A volume is the product of the three, far past the largest float before the counts
           // multiply it.
           Type(i).sizeX = Type(i).sizeZ = Type(i).height = kMax;
           Type(i).activeCount = INT32_MAX;
         }
         Type(kReactor).group = 24;
       }},
      {"production and storage at the largest float",
       [](EconomyTest& t) {
         t.Build(kWorks, 5, 5);
         t.Build(kMine, 7, 7);
         t.Build(kStore, 9, 9);
         Economy.storage = kMax;
         Good(kWidget).extractionAbsolute = kMax, Good(kWidget).extractionPercent = kMax;
         Good(kOre).extractionAbsolute = -kMax, Good(kOre).extractionPercent = kMax;
         // The deposit under the mine just built; the loop reads the same cell after every month
         // to see that lowering it leaves a number.
         Cell(7, 7).MAP_KOLICINA_RESURSA[kOre] = kMax;
       }},
      {"loans of the largest terms",
       [](EconomyTest&) {
         LoanSlot* slots = ColonyState.loanTable->slots;
         // The 1 at the end marks the slot as active, so these loans take part in every monthly
         // instalment.
         for (int i = 0; i < 3; ++i) slots[i] = LoanSlot{kMax, kMax, kMax, kMax, kMax, kMax, kMax, 1};
         slots[kOfferSlot] = LoanSlot{kMax, kMax, kMax, 0.0f, 0.0f, 0.0f, kMax, 0};
         ColonyState.funds = kMax;
       }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(*this);
    for (int month = 0; month < 24; ++month) {
      ColonyState.day += 31.0f;
      MonthlyUpdate();
      // Months 0 to 5 go through all six pairs of good and market, and the rest of the two years
      // repeats them.
      Economy.SellResource(month % 2, month % 3);
      Economy.SellTreasure(0, month % 3);
      // Paying back in month 5 and borrowing in month 6 passes the extreme terms through a payoff
      // and a new loan in the middle of the run.
      if (month == 5) PayBackLoan(0);
      if (month == 6) AcceptLoanOffer();
      ChangeLoanOffer(month % 2 ? kLoanOfferStep : -kLoanOfferStep);
      const ColonyEconomy& e = Economy;
      std::vector<float> figures = {ColonyState.funds,
                                    ColonyState.morale,
                                    ColonyState.attraction,
                                    ColonyState.environment,
                                    e.expenseTotal,
                                    e.colonyASIncome,
                                    e.tourismIncome,
                                    e.prisonIncome,
                                    e.maintenanceExpense,
                                    e.ecologyExpense,
                                    e.publicTransportExpense,
                                    e.seaTransportExpense,
                                    e.stored,
                                    e.summary.income,
                                    e.categoryStats[0].morale};
      for (ResourceType* r : {&Good(kOre), &Good(kWidget), &e.treasures[0]}) {
        figures.insert(figures.end(), {r->prices[0], r->prices[1], r->prices[2], r->stock, r->sold[0]});
      }
      for (const LoanSlot& slot : ColonyState.loanTable->slots) {
        figures.insert(figures.end(), {slot.amount, slot.remaining, slot.instalment, slot.dueDay});
      }
      for (size_t i = 0; i < figures.size(); ++i) {
        // Stops at the first bad figure, as NaN or infinity would spread to the others in later
        // months. The number is the position in the list: 0 to 14 are the named figures, then five
        // for each good from 15 and four for each loan slot from 30. Figure 18 is the ore's stock,
        // figure 33 the due day of slot 0.
        ASSERT_TRUE(std::isfinite(figures[i])) << "month " << month << ", figure " << i;
      }
      ASSERT_TRUE(std::isfinite(Ore(7, 7)));
    }
  }
}

}  // namespace
