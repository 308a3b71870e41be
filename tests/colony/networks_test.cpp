// The utility networks and activation: switching every demo building on and off again
// leaves the colony as it was, the join's ring and the relay's reach, merging, taking a
// network down, the supply test, the requirement totals and the research check.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "colony/modifiers.h"
#include "tests/colony/colony_map_fixture.h"

namespace {

using namespace colony_test;
using NetworksTest = ColonyMapFixture;

// Puts a cell into a network by hand, with no building on it: only the id and the electricity
// total are given, and the other three totals start at 0.
void SetNetwork(MapCell& cell, std::int32_t id, std::int32_t electricity) {
  cell.MAP_ID_GRUPE = id;
  cell.MAP_SPOJENO_S = electricity;
  cell.MAP_SPOJENO_V = cell.MAP_SPOJENO_K = cell.MAP_SPOJENO_LJ = 0;
}

// The pump at (5, 5) shares an edge with one cell of each network. Network 7 keeps its id and
// takes in 4, so the totals add up to 10 + 20 = 30.
TEST_F(NetworksTest, TheRingJoinsTheFirstNetworkMetAndMergesTheRestLeavingCornersOut) {
  // Networks 4 (above) and 7 (to the right) around (5, 5), and one cell of each far away.
  SetNetwork(Cell(4, 5), 4, 10);
  SetNetwork(Cell(15, 15), 4, 10);
  SetNetwork(Cell(5, 6), 7, 20);
  SetNetwork(Cell(16, 16), 7, 20);
  SetNetwork(Cell(4, 4), 9, 99);  // a corner of the ring
  // The pump is placed but not switched on, so the merged total stays at 30 with none of its own
  // use taken off.
  ASSERT_EQ(PlaceBuilding(kPump, 5, 5, 0), 1);
  // Each cell holds its own copy of its network's id and totals. A merge therefore has to rewrite
  // (15, 15) and (16, 16) too, far from the ring, or the copies would disagree.
  for (const auto& [row, column] : {std::pair{5, 5}, {4, 5}, {15, 15}, {5, 6}, {16, 16}}) {
    SCOPED_TRACE(testing::Message() << row << "," << column);
    EXPECT_EQ(Cell(row, column).MAP_ID_GRUPE, 7);
    EXPECT_EQ(Cell(row, column).MAP_SPOJENO_S, 30);
  }
  EXPECT_EQ(Cell(4, 4).MAP_ID_GRUPE, 9);
  EXPECT_EQ(Cell(4, 4).MAP_SPOJENO_S, 99);

  // A neighbour only at a corner leaves a building in a network of its own.
  ColonyState.networkIds = 40;
  ASSERT_EQ(PlaceBuilding(kPump, 5, 8, 0), 1);  // no cell of its ring in a network
  // The id counter is raised before it is used: from 40 the first new network gets 41 and the next
  // 42.
  EXPECT_EQ(Cell(5, 8).MAP_ID_GRUPE, 41);
  ASSERT_EQ(PlaceBuilding(kPump, 6, 9, 0), 1);  // diagonal to (5, 8)
  EXPECT_EQ(Cell(6, 9).MAP_ID_GRUPE, 42);
  EXPECT_EQ(Cell(6, 9).MAP_SPOJENO_S, 0);
}

struct ReachCase {
  const char* name;
  int row, column;  // the second relay; the first stands at (10, 10)
  bool joins;
};

// The reach is measured on rows and columns separately, so it covers a square: five up and five
// left still joins, while one axis at six is enough to fail.
TEST_F(NetworksTest, RelaysReachOtherRelaysFiveCellsAwayEachWay) {
  const ReachCase cases[] = {
      {"five to the right", 10, 15, true},
      {"six to the right", 10, 16, false},
      {"five up and five left", 5, 5, true},
      {"five down and six right", 15, 16, false},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new map for each case. Otherwise the relay left at (10, 10) would block the next placement
    // there.
    TearDown();
    SetUp();
    ASSERT_EQ(PlaceBuilding(kRelay, 10, 10, 0), 1);
    ASSERT_EQ(PlaceBuilding(kRelay, c.row, c.column, 0), 1);
    EXPECT_EQ(Cell(c.row, c.column).MAP_ID_GRUPE == Cell(10, 10).MAP_ID_GRUPE, c.joins);
  }
  // Other buildings in reach are not reached, however networked.
  TearDown();
  SetUp();
  // The generator stands three columns away, inside the relay's reach but outside its ring, so
  // only a reach that ignored the type could join the two.
  ASSERT_EQ(PlaceBuilding(kGen, 10, 13, 0), 1);
  ASSERT_EQ(PlaceBuilding(kRelay, 10, 10, 0), 1);
  EXPECT_NE(Cell(10, 10).MAP_ID_GRUPE, Cell(10, 13).MAP_ID_GRUPE);
}

TEST_F(NetworksTest, ARelayOfTwoCellsJoinsWithItsWholeFootprint) {
  // A cell is 3 units wide, so a size of 6 covers two columns: 10 and 11 for the first relay, 14
  // and 15 for the second.
  Type(kRelay).sizeX = 6.0f;
  ASSERT_EQ(PlaceBuilding(kRelay, 10, 10, 0), 1);
  ASSERT_EQ(PlaceBuilding(kRelay, 10, 14, 0), 1);  // four cells away: only by the reach
  EXPECT_EQ(Cell(10, 14).MAP_ID_GRUPE, Cell(10, 10).MAP_ID_GRUPE);
  // The second relay's other cell must carry the id as well, not only the anchor it was placed by.
  EXPECT_EQ(Cell(10, 15).MAP_ID_GRUPE, Cell(10, 10).MAP_ID_GRUPE);
}

// An id of -1 marks a cell in no network. If a merge took it for a real network, nearly the whole
// empty map would be joined to network 5, so either argument being -1 must leave all cells alone.
TEST_F(NetworksTest, MergingNeedsTwoNetworks) {
  SetNetwork(Cell(2, 2), 5, 1);
  MergeNetworks(5, -1, 8, 8, 8, 8);
  MergeNetworks(-1, 5, 8, 8, 8, 8);
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) ASSERT_EQ(Cell(r, c).MAP_ID_GRUPE, r == 2 && c == 2 ? 5 : -1) << r << "," << c;
  EXPECT_EQ(Cell(2, 2).MAP_SPOJENO_S, 1);
}

TEST_F(NetworksTest, TakingANetworkDownSwitchesOffItsWorkingBuildingsAndFreesTheirCells) {
  Build(kGen, 8, 8);
  Build(kPump, 8, 9);
  ASSERT_EQ(PlaceBuilding(kHall, 9, 8, 0), 1);  // under construction, in the same network
  // The id is kept here because the takedown resets the generator's cell to -1, while the hall's
  // cells are still checked against it afterwards.
  const std::int32_t network = Cell(8, 8).MAP_ID_GRUPE;
  ASSERT_EQ(Cell(8, 9).MAP_ID_GRUPE, network);
  // The hall covers columns 8 to 10, so this is its far column, which touches neither working
  // building: the network is written over the whole footprint.
  ASSERT_EQ(Cell(9, 10).MAP_ID_GRUPE, network);
  // The generator gives 60 and the pump takes 10, which leaves 50. The unfinished hall adds and
  // takes nothing.
  ASSERT_EQ(Cell(9, 10).MAP_SPOJENO_S, 50);
  ASSERT_EQ(Cell(9, 10).MAP_SPOJENO_V, 50);

  // Without a network there is nothing to take down.
  for (std::int32_t none : {-1, 0}) DisconnectNetwork(none);
  EXPECT_EQ(Type(kGen).activeCount, 1);

  DisconnectNetwork(network);
  EXPECT_EQ(Type(kGen).activeCount, 0);
  EXPECT_EQ(Type(kPump).activeCount, 0);
  EXPECT_EQ(ColonyState.electricity, 0);
  EXPECT_EQ(ColonyState.water, 0);
  for (const auto& [row, column] : {std::pair{8, 8}, {8, 9}}) {
    EXPECT_EQ(Cell(row, column).MAP_WORKING, 0);
    EXPECT_EQ(Cell(row, column).MAP_ID_GRUPE, -1);
  }
  // The hall keeps the network, whose totals are back to nothing.
  EXPECT_EQ(Cell(9, 10).MAP_ID_GRUPE, network);
  // Switching off returns both shares: 50 - 60 + 10 = 0 for electricity, and 50 - 50 = 0 for
  // water.
  EXPECT_EQ(Cell(9, 10).MAP_SPOJENO_S, 0);
  EXPECT_EQ(Cell(9, 10).MAP_SPOJENO_V, 0);
}

TEST_F(NetworksTest, ABuildingInNoNetworkChangesNoOtherCellsTotals) {
  ASSERT_EQ(PlaceBuilding(kGen, 8, 8, 0), 1);
  // The empty cells hold -1 too. Matching cells by this id alone would spread the generator's 60
  // over the whole map.
  Cell(8, 8).MAP_ID_GRUPE = -1;
  ActivateBuilding(kGen, 8, 8);
  // The colony's own figure still rises, since it does not depend on a network.
  EXPECT_EQ(ColonyState.electricity, 60);
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) ASSERT_EQ(Cell(r, c).MAP_SPOJENO_S, 0) << r << "," << c;
  // Nor does a type outside the table change anything.
  ActivateBuilding(kRosterCount, 8, 8);
  // The two indices tried lie just outside the table, one past its last entry and one before its
  // first.
  DeactivateBuilding(-1, 8, 8);
  EXPECT_EQ(ColonyState.electricity, 60);
}

struct SupplyCase {
  const char* name;
  std::int32_t electricity, water, oxygen, people;  // the cell's totals
  std::int32_t supplied;
};

TEST_F(NetworksTest, ANetworkSuppliesABuildingWhenEveryPositiveRequirementIsCovered) {
  ASSERT_EQ(PlaceBuilding(kHab, 5, 5, 0), 1);  // takes electricity 8, water 6, oxygen 10
  // The first case sets the people total to -50, below even this -3, so it passes only if
  // requirements under 0 are skipped rather than compared.
  Type(kHab).resourceReq.people = -3;          // a requirement below 0 always passes
  const SupplyCase cases[] = {
      {"exactly covered", 8, 6, 10, -50, 1}, {"electricity short", 7, 6, 10, 0, 0}, {"water short", 8, 5, 10, 0, 0},
      {"oxygen short", 8, 6, 9, 0, 0},       {"plenty", 100, 100, 100, 100, 1},
  };
  for (const SupplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    MapCell& cell = Cell(5, 5);
    cell.MAP_SPOJENO_S = c.electricity;
    cell.MAP_SPOJENO_V = c.water;
    cell.MAP_SPOJENO_K = c.oxygen;
    cell.MAP_SPOJENO_LJ = c.people;
    // A total equal to the requirement is enough, and one less in a single utility fails:
    // electricity 8 against 8 passes, 7 against 8 does not.
    EXPECT_EQ(NetworkSuppliesBuilding(5, 5), c.supplied);
  }
  // The other totals are still 100 from the last case, so the missing person alone makes the
  // supply fail.
  Type(kHab).resourceReq.people = 1;
  Cell(5, 5).MAP_SPOJENO_LJ = 0;
  EXPECT_EQ(NetworkSuppliesBuilding(5, 5), 0);
  EXPECT_EQ(NetworkSuppliesBuilding(6, 6), 0);  // no building
  EXPECT_EQ(NetworkSuppliesBuilding(-1, 0), 0);
}

TEST_F(NetworksTest, RequirementsCountEveryPlacedBuildingAndDeficitsTheIdleOnes) {
  Build(kGen, 5, 5);
  Build(kPump, 5, 6);
  ASSERT_EQ(PlaceBuilding(kHab, 12, 12, 0), 1);  // not working yet
  RecomputeRequirements();
  // The order is people, electricity, water, oxygen. Electricity is the pump's 10 plus the
  // habitat's 8, counted although the habitat is idle.
  const std::int32_t required[kUtilityCount] = {0, 18, 6, 10};
  // Each figure is the present balance less what the idle buildings would take. The pump's 10 is
  // already inside the balance of 50, so only the habitat's 8 comes off, leaving 42. Below 0 means
  // a shortage, as with oxygen.
  const std::int32_t deficits[kUtilityCount] = {0, 50 - 8, 50 - 6, 0 - 10};
  for (int k = 0; k < kUtilityCount; ++k) {
    EXPECT_EQ(ColonyState.requirements[k], required[k]) << k;
    EXPECT_EQ(ColonyState.deficits[k], deficits[k]) << k;
  }
}

struct ResearchCase {
  const char* name;
  const char* required;  // "[REQUIRED_BUILDINGS]" numbers
  float cost;
  std::int32_t state;  // after the check
};

TEST_F(NetworksTest, ResearchOpensWhenFundsCoverItAndItsFirstBuildingWorks) {
  Build(kGen, 5, 5);  // id 3 works; the pump (id 5) stands idle
  ASSERT_EQ(PlaceBuilding(kPump, 12, 12, 0), 1);
  // In the last two cases the second id would give the opposite answer, which shows that it is not
  // consulted.
  const ResearchCase cases[] = {
      {"no building needed", "-1", 1000.0f, 0},
      {"too dear", "-1", 2000000.0f, -1},
      {"its building works", "3 -1", 1000.0f, 0},
      {"its building idle", "5 -1", 1000.0f, -1},
      {"only the first building counts", "5 3 -1", 1000.0f, -1},
      {"a first id of no type", "77 5 -1", 1000.0f, 0},
  };
  std::string text;
  for (const ResearchCase& c : cases) {
    text += std::string("[RESEARCH_TYPE] r [RESEARCH_ID] 1 [BASIC_COST] ") + std::to_string(c.cost) +
            " [REQUIRED_BUILDINGS] " + c.required + " ";
  }
  ReadResearchTypes(text + "[END]");
  // The entries all share one name and id, so the checks below pair them with the cases by
  // position, which needs equal counts.
  ASSERT_EQ(ResearchTypeCount, static_cast<std::int32_t>(std::size(cases)));
  // Everything starts closed at -1, so a 0 afterwards can only come from the check.
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) ResearchTypes[i].state = -1;
  UnlockResearch();
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i)
    EXPECT_EQ(ResearchTypes[i].state, cases[i].state) << cases[i].name;
  // A bought research stays bought.
  ResearchTypes[0].state = 2;
  // This research is affordable and needs no building, so a check that did not look at the state
  // first would set it back to 0.
  UnlockResearch();
  EXPECT_EQ(ResearchTypes[0].state, 2);
}

// The demo folder's tables, read from their plain texts.
class DemoNetworksTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    // The base set-up has filled in the small test roster, which must go before the demo's tables
    // take its place.
    FreeBuildingTypes();
    FreeDataTables(Economy);
    const std::filesystem::path data(BRINEMOOR_CONTENT_DATA);
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty text
    // here, not an error.
    auto plain = [&](const char* name) {
      std::ifstream in(data / name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    };
    ReadEffectTable(plain("effects.inf"));
    ReadPersonnelTypes(plain("personel_type.inf"));
    ReadWeaponTypes(plain("weapons.inf"));
    ReadResearchTypes(plain("research_type.inf"));
    ReadResourceTypes(plain("resource_type.txt"), Economy);
    ReadTreasureTypes(plain("treasure_type.inf"), Economy);
    ASSERT_EQ(ReadBuildingTypes(plain("buildings.inf"), DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    // Guards against a nearly empty table, with which the loop over all types would pass having
    // tested little.
    ASSERT_GT(BuildingTypeCount, 20);
  }
};

// Everything a building's switch changes, to compare before and after.
struct ColonySnapshot {
  ColonyFiguresState colony;
  // Both lists are flat and filled in a fixed order, so two snapshots match entry by entry only
  // while the tables keep their sizes.
  std::vector<std::int32_t> ints;
  std::vector<float> floats;

  static ColonySnapshot Take() {
    ColonySnapshot s{ColonyState, {}, {}};
    const ColonyEconomy& e = Economy;
    s.ints = {e.prisoners, e.prisonersBase, e.maxPrisoners, e.maxPrisonersBase, e.tourists, e.touristsBase};
    s.floats = {e.prisonersPercent, e.maxPrisonersPercent, e.touristsPercent, e.storage, e.stored};
    for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) s.ints.push_back(PersonnelTypes[i].employed);
    for (std::int32_t i = 0; i < WeaponTypeCount; ++i) {
      s.floats.push_back(WeaponTypes[i].productionAbsolute);
      s.floats.push_back(WeaponTypes[i].productionPercent);
    }
    for (std::int32_t i = 0; i < e.resourceCount; ++i) {
      const ResourceType& r = e.resources[i];
      s.floats.insert(s.floats.end(), {r.priceAbsolute, r.pricePercent, r.extractionAbsolute, r.extractionPercent});
    }
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
      const BuildingType& t = *BuildingTypes[i];
      const CostTimeLife& c = t.costTimeLife;
      s.ints.insert(s.ints.end(), {t.activeCount, c.buildTime.current, c.buildTime.absolute, c.serviceLife.current,
                                   c.serviceLife.absolute});
      s.floats.insert(s.floats.end(),
                      {c.cost.current, c.cost.percent, c.cost.absolute, c.buildTime.percent, c.serviceLife.percent});
    }
    // All cells are recorded, not just the building's own, so a share left behind in the
    // neighbouring generator's cells shows up as well.
    for (int r = 0; r < MapSize; ++r) {
      for (int c = 0; c < MapSize; ++c) {
        const MapCell& cell = MapCells[r][c];
        s.ints.insert(s.ints.end(), {cell.MAP_ID_GRUPE, cell.MAP_SPOJENO_S, cell.MAP_SPOJENO_V, cell.MAP_SPOJENO_K,
                                     cell.MAP_SPOJENO_LJ});
      }
    }
    return s;
  }
};

// For such types the funds cannot be compared: 10 percent added to 100 gives 110, and 10 percent
// off that gives 99.
bool HasPercentFunds(const BuildingType& type) {
  for (std::int32_t i = 0; i < type.modifierCount; ++i)
    if (ModifierNameIs(type.modifiers[i].name, "Funds") && type.modifiers[i].isPercent) return true;
  return false;
}

TEST_F(DemoNetworksTest, SwitchingEveryDemoBuildingOnAndOffLeavesTheColonyAsItWas) {
  for (std::int32_t type = 0; type < BuildingTypeCount; ++type) {
    // Beside a working generator, so that the network has totals of its own.
    TearDown();
    SetUp();
    // Taken only after SetUp, which frees the old types and reads new ones; a reference from
    // before would dangle.
    const BuildingType& t = *BuildingTypes[type];
    SCOPED_TRACE(t.modelStem);
    Build(FindBuildingTypeById(3), 6, 5);  // the tidal generator
    ASSERT_EQ(PlaceBuilding(type, 6, 6, 0), 1);
    // Taken after the placement, whose cost and new network are not part of what switching off has
    // to undo.
    const ColonySnapshot before = ColonySnapshot::Take();
    // Compared relative to this count, which is already 1 when the type under test is the
    // generator itself.
    const std::int32_t working = BuildingTypes[type]->activeCount;
    ActivateBuilding(type, 6, 6);
    EXPECT_EQ(BuildingTypes[type]->activeCount, working + 1);
    DeactivateBuilding(type, 6, 6);
    const ColonySnapshot after = ColonySnapshot::Take();
    EXPECT_EQ(after.ints, before.ints);
    // The floats are compared exactly, so even a small rounding remainder from adding and taking
    // off a modifier fails.
    EXPECT_EQ(after.floats, before.floats);
    const ColonyFiguresState &a = after.colony, &b = before.colony;
    EXPECT_EQ(std::vector<std::int32_t>(a.balances, a.balances + 4),
              std::vector<std::int32_t>(b.balances, b.balances + 4));
    EXPECT_EQ((std::vector<std::int32_t>{a.people, a.electricity, a.water, a.oxygen, a.populationCapacity}),
              (std::vector<std::int32_t>{b.people, b.electricity, b.water, b.oxygen, b.populationCapacity}));
    EXPECT_EQ(std::vector<float>(a.baseStats, a.baseStats + 3), std::vector<float>(b.baseStats, b.baseStats + 3));
    EXPECT_EQ(std::vector<float>(a.percent, a.percent + 8), std::vector<float>(b.percent, b.percent + 8));
    // A percentage of the funds is not taken back by its opposite.
    if (!HasPercentFunds(t)) {
      EXPECT_EQ(a.funds, b.funds);
    }
  }
}

}  // namespace
