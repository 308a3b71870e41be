// Placing, demolishing, destroying and removing buildings on a small flat map: the
// placement test's codes in their order, the fields a placement writes, build-over, the
// money and ratings of demolition against destruction, cells the records do not know, the
// connection pieces re-chosen by their neighbours, and the neighbours a terrain edit takes
// down.
#include <cmath>
#include <cstring>

#include "tests/colony/colony_map_fixture.h"

namespace {

using namespace colony_test;
using PlacementTest = ColonyMapFixture;

struct CanPlaceCase {
  const char* name;
  std::function<void(PlacementTest&)> arrange;
  std::int32_t type, row, column, rotation;
  std::int32_t expected;
};

TEST_F(PlacementTest, ThePlacementTestGivesTheFirstFailingCellsCodeThenFundsThenDistance) {
  const CanPlaceCase cases[] = {
      {"a free flat cell in view", [](PlacementTest&) {}, kGen, 10, 10, 0, 1},
      {"no type below the table", [](PlacementTest&) {}, -1, 10, 10, 0, -1},
      {"no type past the table", [](PlacementTest&) {}, kRosterCount, 10, 10, 0, -1},
      {"the landmark once placed", [](PlacementTest&) { ASSERT_EQ(PlaceBuilding(kLandmark, 2, 2, 0), 1); }, kLandmark,
       10, 10, 0, -1},
      {"the hall's third column off the map", [](PlacementTest&) {}, kHall, 10, 19, 0, -3},
      {"turned, the hall fits there", [](PlacementTest&) {}, kHall, 10, 19, 1, 1},
      {"off the map at a negative row", [](PlacementTest&) {}, kGen, -1, 10, 0, -3},
      {"an occupied first cell decides before a later cell off the map",
       [](PlacementTest&) { ASSERT_EQ(PlaceBuilding(kGen, 10, 19, 0), 1); }, kHall, 10, 19, 0, -2},
      {"a sloped first cell decides before a later cell off the map",
       [](PlacementTest& t) { t.RaiseCorner(10, 19, 0.3f); }, kHall, 10, 19, 0, -1},
      {"a corner gap of exactly 0.2 stands", [](PlacementTest& t) { t.RaiseCorner(10, 10, 0.2f); }, kGen, 10, 10, 0, 1},
      {"a building that cannot be built over", [](PlacementTest&) { ASSERT_EQ(PlaceBuilding(kPump, 11, 11, 0), 1); },
       kHall, 10, 10, 0, -2},
      {"a corridor is built over", [](PlacementTest&) { ASSERT_EQ(PlaceBuilding(kCorridor, 11, 11, 0), 1); }, kHall, 10,
       10, 0, 1},
      {"but not by another corridor", [](PlacementTest&) { ASSERT_EQ(PlaceBuilding(kCorridor, 10, 10, 0), 1); },
       kCorridor, 10, 10, 0, -2},
      {"funds just short", [](PlacementTest&) { ColonyState.funds = 8999.0f; }, kGen, 10, 10, 0, -4},
      {"funds exactly the cost", [](PlacementTest&) { ColonyState.funds = 9000.0f; }, kGen, 10, 10, 0, 1},
      {"funds short but off the map", [](PlacementTest&) { ColonyState.funds = 0.0f; }, kGen, 21, 0, 0, -3},
      // The ground of level 3 lies at 4.8; the camera straight above the footprint's centre.
      {"straight above, within the view distance less 6",
       [](PlacementTest&) { CameraEye = D3DXVECTOR3(31.5f, 4.8f + 94.0f, 31.5f); }, kGen, 10, 10, 0, 1},
      {"straight above, higher than that", [](PlacementTest&) { CameraEye = D3DXVECTOR3(31.5f, 4.8f + 94.5f, 31.5f); },
       kGen, 10, 10, 0, -5},
  };
  for (const CanPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(*this);
    const float funds = ColonyState.funds;
    EXPECT_EQ(CanPlaceBuilding(c.type, c.row, c.column, c.rotation), c.expected);
    EXPECT_EQ(ColonyState.funds, funds);
    if (c.expected < 0) {
      // Placing gives the same code and changes nothing.
      const std::int32_t ids = ColonyState.placedIds;
      EXPECT_EQ(PlaceBuilding(c.type, c.row, c.column, c.rotation), c.expected);
      EXPECT_EQ(ColonyState.funds, funds);
      EXPECT_EQ(ColonyState.placedIds, ids);
    }
  }
}

TEST_F(PlacementTest, APlacedBuildingFillsItsCellsRecordFundsAndEvent) {
  ColonyState.day = 1234.0f;
  ASSERT_NE(TerrainObjects.SpawnByModelName(5, 7, "kelp", 0, 1), nullptr);
  ASSERT_NE(TerrainObjects.SpawnByModelName(5, 7, "kelp", 0, 0), nullptr);
  ASSERT_NE(TerrainObjects.SpawnByModelName(15, 15, "kelp", 0, 0), nullptr);
  ASSERT_EQ(PlaceBuilding(kHall, 4, 6, 1), 1);  // turned: three rows, two columns
  EXPECT_EQ(ColonyState.funds, 1000000.0f - 20000.0f);
  EXPECT_EQ(ColonyState.placedIds, 1);
  ASSERT_EQ(Type(kHall).placedCount, 1);
  EXPECT_EQ(Type(kHall).placedPositions[0].column, 6);
  EXPECT_EQ(Type(kHall).placedPositions[0].row, 4);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{kTriggerBuildAtLocation, "6", "4"}}));
  const std::int32_t network = Cell(4, 6).MAP_ID_GRUPE;
  EXPECT_GE(network, 1);
  for (int r = 3; r <= 8; ++r) {
    for (int c = 5; c <= 8; ++c) {
      SCOPED_TRACE(testing::Message() << r << "," << c);
      const MapCell& cell = Cell(r, c);
      const bool inside = r >= 4 && r <= 6 && c >= 6 && c <= 7;
      EXPECT_EQ(cell.typeIndex, inside ? kHall : -1);
      if (!inside) continue;
      EXPECT_EQ(cell.MAP_ID, 30);
      EXPECT_EQ(cell.MAP_ID_POSTAVLJENIH, 1);
      EXPECT_EQ(cell.MAP_ID_GRUPE, network);
      EXPECT_EQ(cell.MAP_VRIJEME_POSTAVLJANJA, 1234.0f);
      EXPECT_EQ(cell.MAP_ROTIRAN, 1);
      EXPECT_EQ(cell.MAP_OBJEKT, r == 4 && c == 6);
    }
  }
  const MapCell& anchor = Cell(4, 6);
  EXPECT_EQ(anchor.MAP_FAZA_IZGRADNJE, 0);
  EXPECT_EQ(anchor.MAP_WORKING, 0);
  EXPECT_EQ(anchor.MAP_WORKING_ENABLED, 1);
  // A quarter turn, then to the footprint's centre (its x extent is the hall's z size),
  // 0.04 above the ground of level 3.
  const D3DXMATRIX& m = anchor.worldMatrix;
  EXPECT_NEAR(m._11, 0.0f, 1e-6f);
  EXPECT_NEAR(m._13, -1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m._41, 6 * 3.0f + 3.0f);
  EXPECT_FLOAT_EQ(m._42, 4.8f + 0.04f);
  EXPECT_FLOAT_EQ(m._43, 4 * 3.0f + 4.5f);
  // The small scenery near the footprint went, except what its maker marked to stay.
  EXPECT_EQ(Objects("kelp"), 2);
  EXPECT_EQ(TerrainObjects.Head(0)->callerValue, 1);
}

TEST_F(PlacementTest, BuildingOverABuildingRemovesAllOfItEvenOutsideTheNewFootprint) {
  Type(kHall).flags.buildOver = 1;
  ASSERT_EQ(PlaceBuilding(kHall, 5, 5, 0), 1);
  ASSERT_EQ(PlaceBuilding(kHall, 12, 12, 0), 1);
  // Objects living at the cell built over, and at an empty cell built on later.
  TerrainObjects.SpawnDockedObjects(6, 7, 30);
  TerrainObjects.SpawnDockedObjects(2, 2, 30);
  ASSERT_EQ(DockedAt(6, 7), 1);
  ASSERT_EQ(DockedAt(2, 2), 1);
  steps.clear();
  ASSERT_EQ(PlaceBuilding(kGen, 6, 7, 0), 1);  // over the first hall's last cell
  for (int r = 5; r <= 6; ++r) {
    for (int c = 5; c <= 7; ++c) {
      const bool generator = r == 6 && c == 7;
      EXPECT_EQ(Cell(r, c).typeIndex, generator ? kGen : -1) << r << "," << c;
      EXPECT_EQ(Cell(r, c).MAP_OBJEKT, generator ? 1 : 0) << r << "," << c;
    }
  }
  ASSERT_EQ(Type(kHall).placedCount, 1);  // the other hall stays
  EXPECT_EQ(Type(kHall).placedPositions[0].row, 12);
  // The new anchor held a building: the objects docked there went first.
  EXPECT_EQ(DockedAt(6, 7), 0);
  ASSERT_EQ(PlaceBuilding(kGen, 2, 2, 0), 1);
  EXPECT_EQ(DockedAt(2, 2), 1);
}

struct RemovalCase {
  const char* name;
  bool demolish;
  float ageDays;
  std::int32_t visible;
  bool removed;
  float fundsChange;
  float moraleChange;
};

TEST_F(PlacementTest, DemolitionPaysByAgeAndCostsRatingsWhereDestructionDoesNot) {
  const RemovalCase cases[] = {
      // The generator: build time 10, refunds 4500 before and 1000 after, penalty 200.
      {"demolished on completion day", true, 10.0f, 1, true, 4500.0f - 200.0f, -1.0f},
      {"demolished a day later", true, 11.0f, 1, true, 1000.0f - 200.0f, -1.0f},
      {"not demolished unseen", true, 11.0f, 0, false, 0.0f, 0.0f},
      {"destroyed unseen", false, 11.0f, 0, true, 0.0f, 0.0f},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ColonyState.day = 500.0f;
    ASSERT_EQ(PlaceBuilding(kGen, 7, 7, 0), 1);
    Cell(7, 7).MAP_VRIJEME_POSTAVLJANJA = ColonyState.day - c.ageDays;
    Cell(7, 7).MAP_VIDLJIV = c.visible;
    TakeEvents();
    steps.clear();
    // The objects of the building completed last, elsewhere on the map.
    TerrainObjects.SpawnDockedObjects(15, 15, 3);
    ASSERT_NE(DockedObjectSlots[0], nullptr);
    const float funds = ColonyState.funds;
    if (c.demolish) {
      DemolishBuilding(7, 7);
    } else {
      DestroyBuilding(7, 7);
    }
    EXPECT_FLOAT_EQ(ColonyState.funds - funds, c.fundsChange);
    EXPECT_FLOAT_EQ(ColonyState.baseStats[kMorale], c.moraleChange);
    EXPECT_FLOAT_EQ(ColonyState.baseStats[kAttraction], 2.0f * c.moraleChange);
    EXPECT_FLOAT_EQ(ColonyState.baseStats[kEnvironment], 3.0f * c.moraleChange);
    EXPECT_EQ(Type(kGen).placedCount, c.removed ? 0 : 1);
    EXPECT_EQ(Cell(7, 7).typeIndex, c.removed ? -1 : kGen);
    const std::vector<Event> removed = {{kTriggerBuildingDemolished, "3", c.demolish ? "1" : "0"}};
    EXPECT_EQ(TakeEvents(), c.removed ? removed : std::vector<Event>{});
    // Sparks, smoke and one explosion sprite, and the ruin on its one cell.
    const std::vector<std::int32_t> effects = {2, 9, 7};
    EXPECT_EQ(EffectKinds(), c.removed ? effects : std::vector<std::int32_t>());
    EXPECT_EQ(Objects("demolished"), c.removed ? 1 : 0);
    EXPECT_EQ(DockedObjectSlots[0] == nullptr, c.removed);
  }
}

TEST_F(PlacementTest, ATallBuildingLeavesAColumnOfDebrisAndARuinOnEveryCell) {
  // 0.8 x 22.5 - 3 = 15: debris may stand at 6, 10.2 and 14.4 over every cell, each by
  // a chance of 40 in 100.
  const struct {
    int random;
    int effects;
  } cases[] = {{39, 2 + 6 * (1 + 3)}, {40, 2 + 6 * 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.random);
    TearDown();
    SetUp();
    Type(kHall).height = 22.5f;
    ASSERT_EQ(PlaceBuilding(kHall, 3, 3, 0), 1);
    steps.clear();
    random = platform::ScriptedRandom({c.random});
    DestroyBuilding(4, 5);  // a cell of its second row
    EXPECT_EQ(Type(kHall).placedCount, 0);
    EXPECT_EQ(Objects("demolished"), 6);
    EXPECT_EQ(EffectKinds().size(), static_cast<size_t>(c.effects));
  }
}

TEST_F(PlacementTest, RemovingAWorkingBuildingTakesItsShareOffTheColony) {
  Build(kGen, 8, 8);
  ASSERT_EQ(Cell(8, 8).MAP_WORKING, 1);
  ASSERT_EQ(ColonyState.electricity, 60);
  // Even a working building in no network (as a saved game may hold it).
  Build(kGen, 12, 12);
  Cell(12, 12).MAP_ID_GRUPE = -1;
  DestroyBuilding(8, 8);
  DestroyBuilding(12, 12);
  EXPECT_EQ(ColonyState.electricity, 0);
  EXPECT_EQ(Type(kGen).activeCount, 0);
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kEnvironment], 0.0f);
}

TEST_F(PlacementTest, ACellNoRecordCoversIsClearedAndNoLongerBlocks) {
  // A saved game may leave a cell that names a type no record of which covers it.
  Cell(6, 6).typeIndex = kPump;
  Cell(6, 6).MAP_ID = 5;
  ASSERT_EQ(CanPlaceBuilding(kGen, 6, 6, 0), -2);
  DestroyBuilding(6, 6);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(Cell(6, 6).typeIndex, -1);
  EXPECT_EQ(Cell(6, 6).MAP_TIP_POLJA, 3);  // the level again from the corners
  EXPECT_EQ(CanPlaceBuilding(kGen, 6, 6, 0), 1);
  // A type index past the table is no building to demolish.
  Cell(7, 7).typeIndex = kRosterCount + 5;
  DemolishBuilding(7, 7);
  DestroyBuilding(7, 7);
  EXPECT_EQ(Cell(7, 7).typeIndex, kRosterCount + 5);
}

TEST_F(PlacementTest, DemolishingTheBuildingTheViewIsInsideEndsThatView) {
  ASSERT_EQ(PlaceBuilding(kHall, 3, 3, 0), 1);
  Cell(3, 3).MAP_VIDLJIV = 1;
  InsideBuildingMode = 1;
  CursorCell = {4.0f, 5.0f};  // another cell of the same hall
  DemolishBuilding(3, 4);
  EXPECT_EQ(InsideBuildingMode, 0);
}

struct PieceCase {
  const char* name;
  std::vector<std::pair<int, int>> neighbours;  // other corridors, placed first
  std::int32_t type, rotation;                  // the piece at (10, 10)
  std::int32_t expectedType, expectedRotation;
};

TEST_F(PlacementTest, ConnectionPiecesFollowTheirNeighbours) {
  const PieceCase cases[] = {
      {"a straight piece with a left and a lower neighbour becomes a crossing",
       {{10, 9}, {11, 10}},
       kCorridor,
       0,
       kJunction,
       0},
      {"a crossing with neighbours left and right becomes a straight piece across",
       {{10, 9}, {10, 11}},
       kJunction,
       0,
       kCorridor,
       1},
      {"a crossing with a neighbour above becomes a straight piece along", {{9, 10}}, kJunction, 0, kCorridor, 0},
      {"a straight piece across with a neighbour below turns along", {{11, 10}}, kCorridor, 1, kCorridor, 0},
      {"a straight piece along with a right neighbour turns across", {{10, 11}}, kCorridor, 2, kCorridor, 1},
      {"a lone crossing stays", {}, kJunction, 0, kJunction, 0},
      {"a crossing with neighbours both ways stays", {{10, 9}, {9, 10}}, kJunction, 0, kJunction, 0},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The neighbours are pumps, which no re-choice turns.
    for (const auto& [row, column] : c.neighbours) ASSERT_EQ(PlaceBuilding(kPump, row, column, 0), 1);
    steps.clear();
    ASSERT_EQ(PlaceBuilding(c.type, 10, 10, c.rotation), 1);
    EXPECT_EQ(Cell(10, 10).typeIndex, c.expectedType);
    EXPECT_EQ(Cell(10, 10).MAP_ROTIRAN, c.expectedRotation);
    EXPECT_EQ(Cell(10, 10).MAP_ID, Type(c.expectedType).id);
    EXPECT_EQ(Type(c.expectedType).placedCount, 1);
    EXPECT_EQ(Type(c.type == kCorridor ? kJunction : kCorridor).placedCount, c.expectedType == c.type ? 0 : 1);
    const bool replaced = c.expectedType != c.type || c.expectedRotation != c.rotation;
    EXPECT_EQ(DockedAt(10, 10), replaced ? 1 : 0);
    EXPECT_FLOAT_EQ(Cell(10, 10).worldMatrix._41, 31.5f);
    EXPECT_FLOAT_EQ(Cell(10, 10).worldMatrix._43, 31.5f);
  }
}

TEST_F(PlacementTest, AWorkingPieceThatChangesTypeTakesItsWorkingCountWithIt) {
  Build(kCorridor, 10, 10);
  ASSERT_EQ(Cell(10, 10).MAP_WORKING, 1);
  ASSERT_EQ(Type(kCorridor).activeCount, 1);
  Build(kPump, 10, 9);
  Build(kPump, 11, 10);  // neighbours both ways: the corridor becomes a junction
  ASSERT_EQ(Cell(10, 10).typeIndex, kJunction);
  EXPECT_EQ(Cell(10, 10).MAP_WORKING, 1);
  EXPECT_EQ(Type(kCorridor).activeCount, 0);
  EXPECT_EQ(Type(kJunction).activeCount, 1);
  // Destroyed as a junction, it leaves no count behind.
  DestroyBuilding(10, 10);
  EXPECT_EQ(Type(kJunction).activeCount, 0);
  EXPECT_EQ(Type(kCorridor).activeCount, 0);
}

TEST_F(PlacementTest, APlacementWithoutMemoryForItsRecordLeavesNothingBehind) {
  SetTableAllocator([](size_t) -> void* { return nullptr; });
  EXPECT_EQ(PlaceBuilding(kHall, 3, 3, 0), -1);
  SetTableAllocator(nullptr);
  EXPECT_EQ(ColonyState.funds, 1000000.0f);
  EXPECT_EQ(Type(kHall).placedCount, 0);
  EXPECT_EQ(Cell(3, 3).typeIndex, -1);
  EXPECT_EQ(Cell(4, 5).typeIndex, -1);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(PlaceBuilding(kHall, 3, 3, 0), 1);
}

}  // namespace

namespace {

TEST_F(PlacementTest, ATerrainEditTakesDownTheNeighboursItWouldLeaveOffTheirLevel) {
  // The map at level 5 but for the cell (10, 10), sunk to 3, so that the edited cell (9, 9)
  // has corners at 5, 5, 5 and 3. Around it two habitats that go with the ground, at 5 and
  // at 3, and a generator that keeps its ground, at 5.
  Flatten(5);
  for (int r = 10; r <= 11; ++r)
    for (int c = 10; c <= 11; ++c) terrain.terrainVertices[r * (MapSize + 1) + c].y = 3 * 1.6f;
  UpdateCellLevels(terrain);
  Type(kHab).flags.terraform = 1;
  Build(kHab, 8, 8);
  Build(kHab, 10, 10);
  Build(kGen, 8, 10);
  ASSERT_EQ(Cell(10, 10).MAP_TIP_POLJA, 3);
  const float funds = ColonyState.funds;
  const std::int32_t required = ColonyState.requirements[1];
  // Kelp beside the habitat at 8,8 and beside the one at 10,10, each too far from the
  // other habitat's cells to be cleared with it.
  const std::int32_t nearLow = TerrainObjects.SpawnByModelName(7, 7, "kelp", 0, 0)->id;
  const std::int32_t nearHigh = TerrainObjects.SpawnByModelName(11, 11, "kelp", 0, 0)->id;
  steps.clear();
  TakeEvents();

  // Lowering from the highest corner (5 to 4) widens the gap of the habitat at 5 and
  // narrows that of the one at 3; the generator is not the editor's to take down (the
  // permission forbids such edits near it). The habitat's scenery goes with it, and the
  // edited cell's own, whose level (5) moves away.
  DemolishOffLevelNeighbours(9, 9, -1);
  EXPECT_EQ(Cell(8, 8).typeIndex, -1);
  EXPECT_EQ(Cell(10, 10).typeIndex, kHab);
  EXPECT_EQ(Cell(8, 10).typeIndex, kGen);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_LT(ColonyState.requirements[1], required);
  EXPECT_EQ(TerrainObjects.FindById(nearLow), nullptr);
  EXPECT_NE(TerrainObjects.FindById(nearHigh), nullptr);

  // Raising from the lowest corner (3 to 4) widens the gap of the habitat at 3, and
  // narrows the edited cell's own: only the habitat's scenery goes.
  steps.clear();
  DemolishOffLevelNeighbours(9, 9, 1);
  EXPECT_EQ(Cell(10, 10).typeIndex, -1);
  EXPECT_EQ(Cell(8, 10).typeIndex, kGen);
  EXPECT_EQ(TerrainObjects.FindById(nearHigh), nullptr);

  // Off the map, nothing is asked.
  steps.clear();
  DemolishOffLevelNeighbours(-3, 40, -1);
  EXPECT_TRUE(steps.empty());
}

}  // namespace
