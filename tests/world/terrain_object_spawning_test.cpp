/*
 * Checks how terrain objects enter a map and change there: populating a new map, spawning by model
 * name, objects docked inside buildings, ruins and disaster objects, variants, treasure heights
 * and loading of graphics. A test reads a small type table through Types, and a type's place in
 * that text is the index the checks use. It then prepares map cells, calls TerrainObjects and
 * inspects the object lists, the grid and counters such as EnemyCount. These are globals, so the
 * order matters: weapon and building tables come before the types that refer to them, types before
 * spawning, and LinkVariantTypes before morphing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gamedata/data_tables.h"
#include "gamedata/terrain.h"
#include "platform/random/random.h"
#include "tests/world/world_fixture.h"

namespace {

// Counts the draws of the game's random numbers, each 7.
class CountingRandom final : public platform::RandomSource {
 public:
  // A constant value makes a drawn cell or heading predictable, so a test can work out the result
  // by hand as well as count the draws.
  int Next() override {
    ++draws;
    return 7;
  }
  // Seeding changes nothing, so the sequence stays constant whoever seeds it.
  void Seed(unsigned) override {}
  long draws = 0;
};

class SpawningTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    NewMap();
    ASSERT_TRUE(MapExists());
  }
  // A map level is 1.6 units high: a cell with level 5 has its ground at 8.0.
  static float Ground(int row, int column) { return static_cast<float>(MapCells[row][column].MAP_TIP_POLJA) * 1.6f; }
  // Gathers instances across all the lists, so a check on a type does not depend on which list
  // that type belongs to. Within a list the order is head to tail.
  static std::vector<TerrainObject*> OfType(int type) {
    std::vector<TerrainObject*> out;
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next)
        if (o->typeIndex == type) out.push_back(o);
    return out;
  }
};

// Each type in the table differs in one respect that decides whether, where or how often
// populating places it. Types 3 to 7 must stay absent, each for a reason of its own: depth, living
// in a building, being left out of generated maps, being disabled, or a morale range that does not
// hold.
TEST_F(SpawningTest, ANewMapIsPopulatedWithinItsAppearanceRanges) {
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECTS_ON_MAP] 60 [ALTITUDE] 0.5 "                                     // 0
      "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 [OBJECTS_ON_MAP] 30 [ALTITUDE] 10 [MOVE_NEAR_BY] 3 -1 "  // 1
      "[OBJECT_BEGIN] [MODEL_NAME] deep [APPEAR_AT] 50 [APPEAR_AT_MAX] 50 [OBJECTS_ON_MAP] 3 "                   // 2
      "[OBJECT_BEGIN] [MODEL_NAME] deeper [APPEAR_AT] 51 [APPEAR_AT_MAX] 60 "                                    // 3
      "[OBJECT_BEGIN] [MODEL_NAME] worker [INSIDE_BUILDING] 1 "                                                  // 4
      "[OBJECT_BEGIN] [MODEL_NAME] placed [ENABLE_FOR_AUTOGENERATE_MAP] 0 "                                      // 5
      "[OBJECT_BEGIN] [MODEL_NAME] gone [DISABLE] 1 "                                                            // 6
      "[OBJECT_BEGIN] [MODEL_NAME] bloom [PREREQUISIT_MORALE] 5 10 "                                             // 7
      "[OBJECT_BEGIN] [MODEL_NAME] treasure [ENABLE_FOR_AUTOGENERATE_MAP] 0 [ALTITUDE] 0.2 [END]");              // 8
  // The fixture's generator gives the same number at every draw, which would put all objects of a
  // type in one cell. The position ranges need varied draws, and the fixed seed keeps them
  // repeatable.
  platform::SetRandomSource(nullptr);
  platform::srand(20261219);
  // A cell number splits into row and column by the map width of 61: 200 is row 3, column 17, and
  // 1500 is row 24, column 36.
  for (const int cell : {3, 200, 1500}) std::strcpy(MapCells[cell / 61][cell % 61].MAP_TREASURE, "amphora");
  int treasureCells = 0;
  // The new map may hold treasures of its own, so they are counted instead of assuming the three
  // just written. The text "-1" marks a cell without one.
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) treasureCells += std::strcmp(MapCells[r][c].MAP_TREASURE, "-1") != 0;
  ASSERT_GE(treasureCells, 3);

  TerrainObjects.PopulateNewMap();
  const std::vector<TerrainObject*> kelp = OfType(0), fish = OfType(1);
  ASSERT_EQ(kelp.size(), 60u);
  ASSERT_EQ(fish.size(), 30u);
  // APPEAR_AT and APPEAR_AT_MAX are both inclusive: a range of 50 to 50 still matches a map of
  // depth 50.
  EXPECT_EQ(OfType(2).size(), 3u);
  for (int t = 3; t <= 7; ++t) EXPECT_TRUE(OfType(t).empty()) << t;
  // Treasure ignores its own autogenerate flag of 0 here, because its number follows the cells
  // that hold a treasure, one object for each.
  EXPECT_EQ(static_cast<int>(OfType(8).size()), treasureCells);
  for (const TerrainObject* o : kelp) {
    // Cells are 3 units wide, z runs along the rows and x along the columns, so dividing and
    // cutting off the fraction gives back the cell the object was placed in.
    const int row = static_cast<int>(o->position.z / 3.0f), column = static_cast<int>(o->position.x / 3.0f);
    EXPECT_GE(row, 2);
    // Rows and columns run from 0 to 60, so 2 to 58 leaves a margin of two cells on every side.
    EXPECT_LE(row, 58);
    EXPECT_GE(column, 2);
    EXPECT_LE(column, 58);
    // Scenery stands at the centre of its cell: column 9 gives 9.5 * 3 = 28.5.
    EXPECT_FLOAT_EQ(o->position.x, (column + 0.5f) * 3.0f);
    EXPECT_FLOAT_EQ(o->position.y, Ground(row, column) + 0.5f);
    // Populating draws cells until it finds one where this field is 0; the next test covers a map
    // that has none.
    EXPECT_EQ(MapCells[row][column].MAP_POLJE_NAKOSENO, 0);
    EXPECT_EQ(o->state, 0);
  }
  for (const TerrainObject* o : fish) {
    const int row = static_cast<int>(o->position.z / 3.0f), column = static_cast<int>(o->position.x / 3.0f);
    // Movers keep a wider margin than scenery, five cells from each edge.
    EXPECT_GE(std::min(row, column), 5);
    EXPECT_LE(std::max(row, column), 55);
    // The altitude of a mover is spread by up to a tenth of the type's value, here 10 give or take
    // 1. The small tolerance absorbs float rounding at both ends.
    EXPECT_GE(o->altitude, 9.0f - 1e-4f);
    EXPECT_LE(o->altitude, 11.0f + 1e-4f);
    // A mover's height is measured from a fixed base of 8.0 and not from the ground of the cell
    // below it, unlike the kelp above.
    EXPECT_FLOAT_EQ(o->position.y, o->altitude + 8.0f);
    // The direction is drawn, but the length of the step is the same for every fish.
    EXPECT_NEAR(D3DXVec3Length(&o->moveVector), 0.02f, 1e-6f);
    EXPECT_EQ(o->state, 1);  // it will choose a building to visit
    // The slot recorded in the object and the slot that holds it must agree, since the grid is
    // searched through one and cleared through the other.
    EXPECT_EQ(TerrainObjects.GridSlot(o->gridRow, o->gridColumn), o);
  }
  // The same map one level deeper.
  TerrainObjects.RemoveAll();
  // Type 2 ends at depth 50 and type 3 starts at 51, so the two change places. Type 3 names no
  // OBJECTS_ON_MAP and therefore gets the initial count of 1.
  MapDepth = 51;
  TerrainObjects.PopulateNewMap();
  EXPECT_TRUE(OfType(2).empty());
  EXPECT_EQ(OfType(3).size(), 1u);
}

// The search for a flat cell has to end even when there is none. It is bounded, and the object is
// then made anyway on the last cell drawn.
TEST_F(SpawningTest, SceneryOnAMapWithoutAFlatCellStandsOnItsLastDraw) {
  Types("[OBJECT_BEGIN] [MODEL_NAME] kelp [END]");
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) MapCells[r][c].MAP_POLJE_NAKOSENO = 1;
  // Installed after the types are read, so that only the draws of PopulateNewMap are counted.
  CountingRandom counting;
  platform::SetRandomSource(&counting);
  TerrainObjects.PopulateNewMap();
  // Four draws make the object, 30,001 cells of two draws are tried, one gives its heading.
  EXPECT_EQ(counting.draws, 4 + 2 * 30001 + 1);
  ASSERT_EQ(ListLength(0), 1);
  // A column is drawn as the remainder by 57 plus 2, which gives the range 2 to 58. With every
  // draw 7 it is column 9, so x is 28.5.
  EXPECT_FLOAT_EQ(TerrainObjects.Head(0)->position.x, (7 % 57 + 2 + 0.5f) * 3.0f);
  // The counting source is local to this test, so the fixture's own generator must be back in
  // place before it goes out of scope.
  platform::SetRandomSource(&random);
}

TEST_F(SpawningTest, ObjectsMadeByNameTakeTheirInitialStateStockAndDamage) {
  // A shot type finds its weapon by sharing its name: the second number of Harpoon_bolt, 15, is
  // the damage expected below.
  ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [END]");
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] treasure [ALTITUDE] 0.25 "
      "[OBJECT_BEGIN] [MODEL_NAME] Harpoon_bolt [PATH_TYPE] 7 [OBJECT_TYPE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] dud [PATH_TYPE] 6 [OBJECT_TYPE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] visitor [MOVE_NEAR_BY] 3 -1 [OBJECT_TYPE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] docker [DOCK_WITH] 3 1 0 0 0 1 1 1 -1 [MOVE_NEAR_BY] 3 -1 [OBJECT_TYPE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] diver [PATH_TYPE] 9 [DOCK_WITH] 3 1 0 0 0 1 1 1 -1 [OBJECT_TYPE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] raider [ENEMY] 1 [AMUNITION] 12 [NO_CHILD_OBJECTS] 3 [OBJECT_TYPE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] bomber [PATH_TYPE] 11 "
      "[OBJECT_BEGIN] [MODEL_NAME] hunter [PATH_TYPE] 12 [ENEMY] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] ghost [DISABLE] 1 [END]");
  // Row -5 and column 99 are clamped to row 0 and column 60. The capital letter in the name does
  // not stop it from finding the type "treasure".
  TerrainObject* t = TerrainObjects.SpawnByModelName(-5, 99, "Treasure", 1, 7);
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->position.x, 60 * 3.0f + 1.5f);  // clamped to the map
  EXPECT_FLOAT_EQ(t->position.z, 1.5f);
  EXPECT_FLOAT_EQ(t->position.y, Ground(0, 60) + 0.25f);
  EXPECT_EQ(t->callerValue, 7);
  EXPECT_FLOAT_EQ(t->heading, 0.0f);
  EXPECT_FLOAT_EQ(TerrainObjects.SpawnByModelName(3, 3, "Harpoon_bolt", 0, 0)->damage, 15.0f);
  // No weapon is called "dud", so the object exists but does no damage.
  EXPECT_FLOAT_EQ(TerrainObjects.SpawnByModelName(3, 3, "dud", 0, 0)->damage, 0.0f);
  // A disabled type and an unknown name both yield null, so callers have to check the result.
  EXPECT_EQ(TerrainObjects.SpawnByModelName(3, 3, "ghost", 0, 0), nullptr);
  EXPECT_EQ(TerrainObjects.SpawnByModelName(3, 3, "nothing", 0, 0), nullptr);

  // The initial state comes from the type's keys. MOVE_NEAR_BY gives 1, with or without DOCK_WITH
  // beside it, while path type 12 gives the hunter 40 although it is an enemy like the raider,
  // which gets 20.
  const struct {
    const char* model;
    std::int32_t state;
  } cases[] = {{"visitor", 1}, {"docker", 1}, {"diver", 20}, {"raider", 20}, {"bomber", 20}, {"hunter", 40}};
  for (const auto& c : cases)
    EXPECT_EQ(TerrainObjects.SpawnByModelName(4, 4, c.model, 0, 0)->state, c.state) << c.model;
  // The raider and the hunter. Spawning by name raises the count itself, whereas AddInstance
  // leaves that to its caller.
  EXPECT_EQ(EnemyCount, 2);
  // List 3 holds enemy movers, and new objects join at the tail, so the raider is at its head.
  const TerrainObject* raider = TerrainObjects.Head(3);
  EXPECT_EQ(raider->ammunition, 12);
  EXPECT_EQ(raider->childrenLeft, 3);
  FreeWeaponTypes();
}

// A dock entry is eight numbers: building id, mode, point A and point B. A -1 in the place of a
// building id ends the list. Walker has an entry for building 8 before the one for building 3, so
// the match is not simply its first entry.
constexpr const char* kWorkers =
    "[OBJECT_BEGIN] [MODEL_NAME] keeper [INSIDE_BUILDING] 1 [DOCK_WITH] 3 0 1 0.5 2 0 0 0 -1 "
    "[OBJECT_BEGIN] [MODEL_NAME] walker [INSIDE_BUILDING] 1 [DOCK_WITH] 8 1 0 0 0 0 0 0 3 1 1 0 1 3 2 1 -1 "
    "[OBJECT_BEGIN] [MODEL_NAME] circler [INSIDE_BUILDING] 1 [DOCK_WITH] 3 3 2 1 2 1.5 -1 0 -1 "
    "[OBJECT_BEGIN] [MODEL_NAME] elsewhere [INSIDE_BUILDING] 1 [DOCK_WITH] 8 1 0 0 0 1 1 1 -1 "
    "[OBJECT_BEGIN] [MODEL_NAME] picky [INSIDE_BUILDING] 1 [PREREQUISIT_MORALE] 5 10 "
    "[DOCK_WITH] 3 1 0 0 0 1 1 1 -1 [END]";

// Of the five types, "elsewhere" has no entry for building 3 and the morale range of "picky" does
// not hold, so three objects are expected. Their places follow from the mode and points of the
// matching entry.
TEST_F(SpawningTest, AFinishedBuildingGetsTheObjectsThatLiveInIt) {
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [ID] 3 [MODEL_NAME] hall [END]", DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  // The footprint is set by hand because the quarter turn below depends on it. Three different
  // sizes would show up a mixed-up axis.
  BuildingTypes[0]->sizeX = 6.0f;
  BuildingTypes[0]->height = 3.0f;
  BuildingTypes[0]->sizeZ = 9.0f;
  Types(kWorkers);
  TerrainObjects.SpawnDockedObjects(10, 20, 3);
  ASSERT_EQ(ListLength(1), 3);  // keeper, walker (its second entry), circler
  // Dock points are offsets from the corner of the cell, not from its centre: column 20 and row 10
  // give x 60 and z 30.
  const D3DXVECTOR3 g(20 * 3.0f, Ground(10, 20), 10 * 3.0f);
  TerrainObject* keeper = TerrainObjects.Head(1);
  TerrainObject* walker = keeper->next;
  TerrainObject* circler = walker->next;
  // The slots hold the objects of the latest call in the order they were made, and the slot after
  // the last one is null.
  EXPECT_EQ(DockedObjectSlots[0], keeper);
  EXPECT_EQ(DockedObjectSlots[1], walker);
  EXPECT_EQ(DockedObjectSlots[2], circler);
  EXPECT_EQ(DockedObjectSlots[3], nullptr);
  // Mode 0 at A; mode 1 between A and B along its direction; mode 3 beside A at B.x, on the
  // side of B.y's sign.
  EXPECT_EQ(keeper->position, g + D3DXVECTOR3(1.0f, 0.5f, 2.0f));
  // The target point keeps the base of the home cell, which is how these objects are later found
  // when their building goes.
  EXPECT_EQ(keeper->targetPoint, g);
  // For an object inside a building, state is the index of its dock entry; the walker uses its
  // second.
  EXPECT_EQ(walker->state, 1);
  // A is (1, 0, 1) and B is (3, 2, 1), so the point halfway is (2, 1, 1).
  EXPECT_EQ(walker->position, g + D3DXVECTOR3(2.0f, 1.0f, 1.0f));
  EXPECT_NEAR(walker->heading, 1.5707964f, 1e-3f);  // along +x, rising at 45 degrees
  EXPECT_NEAR(walker->tilt, 0.7853982f, 1e-3f);
  EXPECT_NEAR(circler->position.x, g.x + 2.0f + 1.5f, 1e-5f);
  EXPECT_NEAR(circler->position.y, g.y + 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(circler->heading, 0.0f);

  // A quarter turn: A turned about the footprint's centre, the heading of a still object
  // with it; the next building's objects take the slots.
  MapCells[30][30].MAP_ROTIRAN = 1;
  // The first building's objects stay in the list, which grows from three to six; only the slots
  // are filled afresh.
  TerrainObjects.SpawnDockedObjects(30, 30, 3);
  const D3DXVECTOR3 g2(90.0f, Ground(30, 30), 90.0f);
  ASSERT_EQ(ListLength(1), 6);
  TerrainObject* turned = DockedObjectSlots[0];
  // On a footprint 6 wide, a quarter turn takes A's x and z to z and 6 - x: (1, 2) becomes (2, 5),
  // with the height unchanged.
  EXPECT_NEAR(turned->position.x, g2.x + 2.0f, 1e-4f);
  EXPECT_NEAR(turned->position.y, g2.y + 0.5f, 1e-4f);
  EXPECT_NEAR(turned->position.z, g2.z + 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(turned->heading, 1.5707964f);
  EXPECT_EQ(DockedObjectSlots[1], turned->next);
  EXPECT_EQ(DockedObjectSlots[3], nullptr);

  // The developer's nudge moves the entry's point for the object and for later ones; an
  // entry the type does not have is left alone.
  TerrainObjects.NudgeDockPoint(turned, 0.05f, 0.0f, 0.0f, 0);
  // The nudge is applied to the unturned point in the type. A.x goes from 1 to 1.05, and after the
  // turn that lowers z from 5 to 4.95.
  EXPECT_NEAR(turned->position.z, g2.z + 5.0f - 0.05f, 1e-4f);
  EXPECT_FLOAT_EQ(TypeAt(0).dockWith[0].pointA.x, 1.05f);
  // Keeper has one dock entry, so index 4 lies outside its list. The nudge must neither read nor
  // write there, and B.x stays 0.
  turned->state = 4;
  TerrainObjects.NudgeDockPoint(turned, 1.0f, 1.0f, 1.0f, 1);
  EXPECT_FLOAT_EQ(TypeAt(0).dockWith[0].pointB.x, 0.0f);
  FreeBuildingTypes();
}

TEST_F(SpawningTest, RuinsAndDisasterObjectsStandWhereTheyAreAsked) {
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] Demolished "
      "[OBJECT_BEGIN] [MODEL_NAME] disaster_9 [ALTITUDE] 2 [ENEMY] 1 [OBJECT_TYPE] 1 [END]");
  // The height of 99 is not used: a ruin stands just above the ground of its cell, and at the
  // cell's centre, not at the point passed in.
  TerrainObjects.SpawnRuin(12.0f, 99.0f, 21.0f);
  ASSERT_EQ(ListLength(0), 1);
  const TerrainObject* ruin = TerrainObjects.Head(0);
  // Its cell rounds to the nearest: row 7, column 4.
  EXPECT_EQ(ruin->position, D3DXVECTOR3(13.5f, Ground(7, 4) + 0.05f, 22.5f));
  EXPECT_FLOAT_EQ(ruin->altitude, 0.05f);

  // The number selects the type by name, and there is no "disaster_0" or "disaster_8" in the
  // table.
  EXPECT_EQ(TerrainObjects.SpawnDisasterObject(1, 2, 3, 0), -1);
  EXPECT_EQ(TerrainObjects.SpawnDisasterObject(1, 2, 3, 8), -1);
  const std::int32_t id = TerrainObjects.SpawnDisasterObject(40.0f, 20.0f, 50.0f, 9);
  const TerrainObject* d = TerrainObjects.FindById(id);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "d9");
  // Unlike a ruin, a disaster object keeps the exact point it is given. The type's altitude of 2
  // is recorded but not added to the height.
  EXPECT_EQ(d->position, D3DXVECTOR3(40.0f, 20.0f, 50.0f));
  EXPECT_FLOAT_EQ(d->altitude, 2.0f);
  EXPECT_EQ(d->state, 20);
  EXPECT_EQ(EnemyCount, 1);
  std::int32_t row = 0, column = 0;
  // The slot is worked out from the position because a named object stays out of the grid; it must
  // not be found there.
  TerrainObjects.GridSlotOf(40.0f, 50.0f, row, column);
  EXPECT_NE(TerrainObjects.GridSlot(row, column), d);
}

// Types belong together when their names match apart from a "_1" or "_2" ending. The slots list
// the others in the order plain, _1, _2, leaving out the type itself, and -1 marks an empty slot.
// The second kelp_2 is passed over, rock works without a plain type, the disabled coral_1 does not
// count, and a bare "_1" has no name to share.
TEST_F(SpawningTest, VariantsAreLinkedByTheirNames) {
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECT_BEGIN] [MODEL_NAME] kelp_1 [OBJECT_BEGIN] [MODEL_NAME] kelp_2 "
      "[OBJECT_BEGIN] [MODEL_NAME] kelp_2 [OBJECT_BEGIN] [MODEL_NAME] rock_1 [OBJECT_BEGIN] [MODEL_NAME] rock_2 "
      "[OBJECT_BEGIN] [MODEL_NAME] coral [OBJECT_BEGIN] [MODEL_NAME] coral_1 [DISABLE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] _1 [END]");
  TerrainObjects.LinkVariantTypes();
  const struct {
    int type, first, second;
  } cases[] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {4, 5, -1}, {5, 4, -1}, {6, -1, -1}, {8, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(TypeAt(c.type).variants[0], c.first) << c.type;
    EXPECT_EQ(TypeAt(c.type).variants[1], c.second) << c.type;
  }
}

TEST_F(SpawningTest, ObjectsMorphIntoTheirVariantsWithTheirListsAndCounts) {
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] kelp "                                                                     // 0
      "[OBJECT_BEGIN] [MODEL_NAME] kelp_1 [RANDOM_MAE] 1 [ALTITUDE] 1 "                                       // 1
      "[OBJECT_BEGIN] [MODEL_NAME] kelp_2 [RANDOM_MAE] 1 "                                                    // 2
      "[OBJECT_BEGIN] [MODEL_NAME] eel [PREREQUISIT_MORALE] 5 10 [OBJECT_TYPE] 1 "                            // 3
      "[OBJECT_BEGIN] [MODEL_NAME] eel_1 [PREREQUISIT_MORALE] 20 30 "                                         // 4
      "[OBJECT_BEGIN] [MODEL_NAME] eel_2 [ENEMY] 1 [OBJECT_TYPE] 1 "                                          // 5
      "[OBJECT_BEGIN] [MODEL_NAME] crew [INSIDE_BUILDING] 1 [DOCK_WITH] 3 1 0 0 0 1 1 1 3 2 0 0 0 1 1 1 -1 "  // 6
      "[OBJECT_BEGIN] [MODEL_NAME] crew_1 [INSIDE_BUILDING] 1 [END]");                                        // 7
  // Fills the variant slots that both morphing modes choose from; without it no type would have
  // anything to change into.
  TerrainObjects.LinkVariantTypes();
  TerrainObject* seen = TerrainObjects.SpawnByModelName(5, 5, "kelp", 0, 0);
  TerrainObject* hidden = TerrainObjects.SpawnByModelName(6, 6, "kelp", 0, 0);
  hidden->visible = 0;
  // Random mode: only what is out of sight changes.
  EXPECT_EQ(TerrainObjects.MorphToVariants(1), 1);
  EXPECT_EQ(seen->typeIndex, 0);
  EXPECT_EQ(hidden->typeIndex, 1);  // every draw is 50: slot 0
  // The altitude is drawn again from the new type, within a tenth of its value of 1.
  EXPECT_NEAR(hidden->altitude, 1.0f, 0.1f + 1e-6f);

  // Prerequisite mode: an eel whose morale range no longer holds becomes its first variant
  // that holds (not eel_1), and moves to the enemies' list with the count.
  TerrainObject* eel = TerrainObjects.SpawnByModelName(8, 8, "eel", 0, 0);
  // The eel starts as a harmless mover in list 2, so the change to type 5 also has to move it
  // between lists.
  ASSERT_EQ(TerrainObjects.Head(2), eel);
  // The result is the number of objects changed. Eel_1 needs a morale of 20 to 30 and is passed
  // over; eel_2 sets no range and therefore holds.
  EXPECT_EQ(TerrainObjects.MorphToVariants(0), 1);
  EXPECT_EQ(eel->typeIndex, 5);
  EXPECT_EQ(TerrainObjects.Head(2), nullptr);
  EXPECT_EQ(TerrainObjects.Head(3), eel);
  EXPECT_EQ(EnemyCount, 1);
  EXPECT_EQ(TerrainObjects.MorphToVariants(0), 0);  // nothing more to change
  // Removing an enemy lowers the count, so a morph that did not raise it would leave it wrong
  // here.
  TerrainObjects.Remove(eel);
  EXPECT_EQ(EnemyCount, 0);

  // An object inside a building that turns into a variant with fewer dock entries keeps
  // its place; its frames start again.
  TerrainObjects.SpawnDockedObjects(12, 12, 3);
  TerrainObject* crew = TerrainObjects.Head(1);
  ASSERT_NE(crew, nullptr);
  // Index 1 is the crew's second dock entry, while crew_1 has no entries at all. Placing the
  // object again from that index would read outside the list.
  crew->state = 1;
  crew->textureFrame = 5;
  const D3DXVECTOR3 before = crew->position;
  TerrainObjects.MorphInstance(crew, 7);
  EXPECT_EQ(crew->typeIndex, 7);
  EXPECT_EQ(crew->position, before);
  EXPECT_EQ(crew->textureFrame, 0);
  // -1 is the value of an empty variant slot, so it is accepted and changes nothing.
  TerrainObjects.MorphInstance(crew, -1);
  EXPECT_EQ(crew->typeIndex, 7);
}

// MAP_TREASURE_VISIBLE decides the height: 1 sets the object on its cell, 0 buries it, and another
// value leaves it where it is.
TEST_F(SpawningTest, TreasureSettlesOnItsCellOrIsBuriedUnderIt) {
  Types("[OBJECT_BEGIN] [MODEL_NAME] treasure [ALTITUDE] 0.3 [END]");
  TerrainObject* shown = TerrainObjects.SpawnByModelName(10, 10, "treasure", 0, 0);
  TerrainObject* buried = TerrainObjects.SpawnByModelName(20, 20, "treasure", 0, 0);
  TerrainObject* odd = TerrainObjects.SpawnByModelName(30, 30, "treasure", 0, 0);
  MapCells[10][10].MAP_TREASURE_VISIBLE = 1;
  // The level is changed after spawning, so the check only passes if the height is worked out
  // again from the cell: 4 * 1.6 + 0.3 = 6.7.
  MapCells[10][10].MAP_TIP_POLJA = 4;
  MapCells[20][20].MAP_TREASURE_VISIBLE = 0;
  MapCells[30][30].MAP_TREASURE_VISIBLE = 2;
  const float oddY = odd->position.y;
  TerrainObjects.ReseatTreasure();
  EXPECT_FLOAT_EQ(shown->position.y, 4 * 1.6f + 0.3f);
  // Buried means 3.2, or two levels, below the lowest corner, so a sloping cell hides it as well.
  EXPECT_FLOAT_EQ(buried->position.y, GetMinCornerHeight(terrain, 20, 20) - 3.2f);
  // The matrix carries its own copy of the height and has to be updated along with the position.
  EXPECT_FLOAT_EQ(buried->matrix._42, buried->position.y);
  EXPECT_FLOAT_EQ(odd->position.y, oddY);
}

TEST_F(SpawningTest, LoadingTheTypesInUseShowsAFrameForEachTypeLoaded) {
  Types("[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECT_BEGIN] [MODEL_NAME] rock [OBJECT_BEGIN] [MODEL_NAME] unused [END]");
  TerrainObjects.SpawnByModelName(1, 1, "kelp", 0, 0);
  TerrainObjects.SpawnByModelName(2, 2, "rock", 0, 0);
  TerrainObjects.SpawnByModelName(3, 3, "kelp", 0, 0);
  // Taken as a difference, so frames shown before the call do not count.
  const int presents = graphics.presents;
  TerrainObjects.LoadModelsInUse(device, nullptr);
  // Three objects but two types: the second kelp finds its type already loaded and shows no
  // further frame.
  EXPECT_EQ(graphics.presents - presents, 2);
  ASSERT_FALSE(graphics.clears.empty());
  EXPECT_EQ(graphics.clears.back().color, 0x11111111u);
  EXPECT_EQ(TypeAt(0).graphicsLoaded, 1);
  EXPECT_EQ(TypeAt(2).graphicsLoaded, 0);
}

}  // namespace
