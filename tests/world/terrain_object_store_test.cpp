#include <gtest/gtest.h>

#include <string>

#include "tests/world/world_fixture.h"

namespace {

// Scenery 0, a box too big to clear 1, a worker inside buildings 2, an inside-building
// enemy 3, a mover 4, an enemy mover 5, a disabled type sharing the mover's name 6, a lit
// object 7, one with ranges 8.
constexpr const char* kStoreTypes =
    "[OBJECT_BEGIN] [MODEL_NAME] kelp [COST] 12.5 "
    "[OBJECT_BEGIN] [MODEL_NAME] wreck "
    "[OBJECT_BEGIN] [MODEL_NAME] worker [INSIDE_BUILDING] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] intruder [INSIDE_BUILDING] 1 [ENEMY] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] fish [DISABLE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] lamp [ACTIVE_LIGHT] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] bloom [PREREQUISIT_MORALE] 0 10 [PREREQUISIT_ATTRACTION] -5 5 "
    "[PREREQUISIT_ENVIRONMENT] 2 3 [END]";

class TerrainObjectStoreTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Types(kStoreTypes);
    TypeAt(1).extents = D3DXVECTOR3(4.0f, 15.5f, 4.0f);
  }
  TerrainObject* Add(int type, float x, float z, float y = 0.0f) {
    return TerrainObjects.AddInstance(type, 0.0f, x, y, z, 0.0f, 0.0f, 0.02f, 0, 0, 0.0f, 0);
  }
};

TEST_F(TerrainObjectStoreTest, EachTypeGoesToItsListAtTheTail) {
  const struct { int type, list; } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(TerrainObjects.ListOfType(c.type), c.list);
    TerrainObject* first = Add(c.type, 30, 30);
    TerrainObject* second = Add(c.type, 40, 40);
    ASSERT_NE(second, nullptr);
    TerrainObject* o = TerrainObjects.Head(c.list);
    while (o->next != nullptr) o = o->next;
    EXPECT_EQ(o, second);
    EXPECT_NE(first, second);
  }
  EXPECT_EQ(TerrainObjects.AddInstance(99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
  // Adding counts no enemy: its caller does.
  EXPECT_EQ(EnemyCount, 0);
  // A new instance's fields: ids from the colony's counter, the owner and source itself.
  TerrainObject* o = Add(0, 5, 5);
  EXPECT_EQ(o->id, nextId);
  EXPECT_EQ(o->owner, o->id);
  EXPECT_EQ(o->source, o->id);
  EXPECT_EQ(o->targetId, -1);
  EXPECT_EQ(o->dockBuildingTypeId, -1);
  EXPECT_FLOAT_EQ(o->hitPoints, 10.0f);
  EXPECT_FLOAT_EQ(o->tweenPhase, 50 * 0.0625f);  // every draw of the fixture's generator is 50
  EXPECT_FLOAT_EQ(o->animPhase, 0.5f);
  EXPECT_FLOAT_EQ(o->heading, 0.5f);  // scenery gets a random heading: 50 x 0.01
}

TEST_F(TerrainObjectStoreTest, GridSlotsAreClampedAndFullSlotsFallBackToTheirNeighbours) {
  TerrainObjects.RemoveAll();
  TerrainObject* first = Add(4, 30, 30);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(TerrainObjects.CellSize(), (61 + 40) * 3.0f / 100.0f);
  std::int32_t row = 0, column = 0;
  TerrainObjects.GridSlotOf(-100.0f, 1.0e9f, row, column);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 99);
  TerrainObjects.GridSlotOf(30.0f, 30.0f, row, column);
  EXPECT_EQ(TerrainObjects.GridSlot(row, column), first);
  EXPECT_EQ(first->gridRow, row);
  // A second object in the same slot takes the first free one of the 3 x 3 block, row by
  // row, and its slot is recorded.
  TerrainObject* second = Add(4, 30, 30);
  EXPECT_EQ(second->gridRow, row - 1);
  EXPECT_EQ(second->gridColumn, column - 1);
  EXPECT_EQ(TerrainObjects.GridSlot(row - 1, column - 1), second);
  for (int i = 0; i < 7; ++i) Add(4, 30, 30);
  // The block is full: the tenth stays out of the grid.
  TerrainObject* tenth = Add(4, 30, 30);
  tenth->gridRow = tenth->gridColumn = 0;
  for (int r = row - 1; r <= row + 1; ++r)
    for (int c = column - 1; c <= column + 1; ++c) EXPECT_NE(TerrainObjects.GridSlot(r, c), tenth);
  // Moving on frees the old slot; a slot index from a file outside the grid is only
  // replaced.
  second->position = D3DXVECTOR3(150.0f, 0.0f, 150.0f);
  TerrainObjects.PlaceInGrid(second);
  EXPECT_EQ(TerrainObjects.GridSlot(row - 1, column - 1), nullptr);
  second->gridRow = 5000;
  second->gridColumn = -3;
  TerrainObjects.PlaceInGrid(second);
  EXPECT_EQ(TerrainObjects.GridSlot(second->gridRow, second->gridColumn), second);
  // A named object (a disaster's) never enters the grid.
  TerrainObject* named = Add(4, 90, 90);
  TerrainObjects.RemoveFromGrid(named);
  std::snprintf(named->name, sizeof named->name, "d9");
  TerrainObjects.PlaceInGrid(named);
  TerrainObjects.GridSlotOf(90.0f, 90.0f, row, column);
  EXPECT_EQ(TerrainObjects.GridSlot(row, column), nullptr);
}

TEST_F(TerrainObjectStoreTest, RemovalClearsTargetsSlotsDockSlotsAndTheEnemyCount) {
  TerrainObject* shooter = Add(4, 10, 10);
  TerrainObject* raider = Add(5, 20, 20);
  ++EnemyCount;
  shooter->target = raider;
  shooter->targetId = raider->id;
  shooter->targetLocked = 1;
  DockedObjectSlots[4] = raider;
  std::int32_t row = 0, column = 0;
  TerrainObjects.GridSlotOf(20.0f, 20.0f, row, column);
  ASSERT_EQ(TerrainObjects.GridSlot(row, column), raider);
  TerrainObjects.Remove(raider);
  EXPECT_EQ(shooter->target, nullptr);
  EXPECT_EQ(shooter->targetLocked, 0);
  EXPECT_EQ(shooter->targetId, -1);
  EXPECT_EQ(TerrainObjects.GridSlot(row, column), nullptr);
  EXPECT_EQ(DockedObjectSlots[4], nullptr);
  EXPECT_EQ(EnemyCount, 0);
  EXPECT_EQ(TerrainObjects.Head(3), nullptr);
  // By id: only the instance of that id; an unknown id does nothing.
  const std::int32_t id = shooter->id;
  TerrainObjects.RemoveById(id + 1000);
  EXPECT_EQ(TerrainObjects.FindById(id), shooter);
  TerrainObjects.RemoveById(id);
  EXPECT_EQ(TerrainObjects.FindById(id), nullptr);
  EXPECT_EQ(TerrainObjects.GetPositionById(id), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  // Everything: grid, lists, slots and count.
  Add(5, 1, 1);
  DockedObjectSlots[0] = Add(2, 1, 1);
  EnemyCount = 1;
  TerrainObjects.RemoveAll();
  for (int list = 0; list < kTerrainObjectLists; ++list) EXPECT_EQ(TerrainObjects.Head(list), nullptr);
  EXPECT_EQ(DockedObjectSlots[0], nullptr);
  EXPECT_EQ(EnemyCount, 0);
  EXPECT_EQ(TerrainObjects.GridSlot(0, 0), nullptr);
}

TEST_F(TerrainObjectStoreTest, ObjectsInsideABuildingGoWithItsCell) {
  auto docked = [this](int row, int column) {
    TerrainObject* o = Add(2, column * 3.0f + 1.0f, row * 3.0f + 1.0f);
    o->targetPoint = D3DXVECTOR3(column * 3.0f, 4.8f, row * 3.0f);  // the home cell's base
    return o;
  };
  docked(4, 5);
  TerrainObject* other = docked(4, 6);
  docked(4, 5);
  TerrainObjects.RemoveDockedObjectsAt(4, 5);
  EXPECT_EQ(TerrainObjects.Head(1), other);
  EXPECT_EQ(other->next, nullptr);
}

struct ClearCase {
  const char* name;
  int type;
  float x, z;
  std::int32_t callerValue, includeMarked;
  bool cleared;
};

TEST_F(TerrainObjectStoreTest, SceneryNearARectangleOfCellsIsCleared) {
  // The rectangle: rows 10 and 11, columns 10 to 12; the nearest cell centre of a point
  // right of it is (37.5, 31.5).
  const ClearCase cases[] = {
      {"small scenery just inside 6.3 of a centre", 0, 37.5f + 6.29f, 31.5f, 0, 0, true},
      {"from 6.3 on it stays", 0, 37.5f + 6.31f, 31.5f, 0, 0, false},
      {"marked by its maker it stays", 0, 34.5f, 31.5f, 1, 0, false},
      {"unless the marked are asked for", 0, 34.5f, 31.5f, 1, 1, true},
      {"a box taller than 15 is never cleared", 1, 34.5f, 31.5f, 0, 1, false},
      {"objects inside buildings are not scenery", 2, 34.5f, 31.5f, 0, 1, false},
      {"movers are not scenery", 4, 34.5f, 31.5f, 0, 1, false},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainObjects.RemoveAll();
    TerrainObject* o = Add(c.type, c.x, c.z);
    o->callerValue = c.callerValue;
    const std::int32_t id = o->id;
    TerrainObjects.ClearSceneryNear(10, 10, 2, 3, c.includeMarked);
    EXPECT_EQ(TerrainObjects.FindById(id) == nullptr, c.cleared);
  }
}

TEST_F(TerrainObjectStoreTest, LookUpsCountAndClassify) {
  Add(4, 1, 1);
  Add(4, 2, 2);
  Add(0, 3, 3);
  // The disabled "fish" is counted by name too: the first type of the name decides the list.
  EXPECT_EQ(TerrainObjects.CountByModelName("fish"), 2);
  EXPECT_EQ(TerrainObjects.CountByModelName("none"), 0);
  EXPECT_FLOAT_EQ(TerrainObjects.GetCost(TerrainObjects.Head(0)), 12.5f);
  EXPECT_FLOAT_EQ(TerrainObjects.GetCost(nullptr), 0.0f);

  // Ranges: minimum inclusive, maximum exclusive.
  const struct {
    ColonyRatings r;
    std::int32_t expected;
  } cases[] = {
      {{0.0f, -5.0f, 2.0f}, 1}, {{9.99f, 4.99f, 2.99f}, 1}, {{10.0f, 0.0f, 2.0f}, 0},
      {{5.0f, 5.0f, 2.0f}, 0},  {{5.0f, 0.0f, 3.0f}, 0},    {{-0.01f, 0.0f, 2.5f}, 0},
  };
  for (const auto& c : cases) {
    ratings = c.r;
    EXPECT_EQ(TerrainObjects.ClassifyType(8), c.expected) << c.r.morale << " " << c.r.attraction;
  }
  EXPECT_EQ(TerrainObjects.ClassifyType(-1), -1);

  // Free enemies: within 60, not claimed by another shooter.
  TerrainObject* near = Add(5, 50, 50, 10);
  Add(5, 50, 110.5f, 10);
  EXPECT_EQ(TerrainObjects.CountFreeEnemiesNear(50, 10, 50), 1);
  near->takenMark = 1;
  EXPECT_EQ(TerrainObjects.CountFreeEnemiesNear(50, 10, 50), 0);
}

TEST_F(TerrainObjectStoreTest, IdsOnlyRiseAndObjectLightsAreHandedOutAndSwitchedOff) {
  TerrainObject* a = Add(0, 1, 1);
  Add(0, 2, 2);
  nextId = 1;
  TerrainObjects.ResetIdCounter();
  EXPECT_EQ(nextId, a->id + 2);
  nextId = 500;
  TerrainObjects.ResetIdCounter();
  EXPECT_EQ(nextId, 500);

  TerrainObject* lamp = Add(7, 5, 5);
  EXPECT_EQ(lamp->lightIndex, 10);
  EXPECT_EQ(NextLightIndex, 11);
  EXPECT_EQ(Add(7, 6, 6)->lightIndex, 11);
  device->LightEnable(10, TRUE);
  device->LightEnable(3, TRUE);
  TerrainObjects.Remove(lamp);
  BOOL on = TRUE;
  device->GetLightEnable(10, &on);
  EXPECT_FALSE(on);
  // A light index below the map's lights (one read from a file) leaves the scene light on.
  TerrainObject* odd = Add(0, 7, 7);
  odd->lightIndex = 3;
  TerrainObjects.Remove(odd);
  device->GetLightEnable(3, &on);
  EXPECT_TRUE(on);
  // After the device is gone, lit objects still go quietly.
  TerrainObjects.DeleteDeviceObjects();
  TerrainObjects.RemoveAll();
}

TEST_F(TerrainObjectStoreTest, ADockingObjectGivesItsDockBackWhenDestroyed) {
  NewMap();
  TerrainObject* sub = Add(4, 30, 30);
  sub->state = 14;
  sub->dockBuildingTypeId = 3;
  sub->targetPoint = D3DXVECTOR3(6 * 3.0f, 0.0f, 4 * 3.0f);
  MapCells[4][6].MAP_DOCKING = 1;
  TerrainObjects.Remove(sub);
  EXPECT_EQ(MapCells[4][6].MAP_DOCKING, 0);
}

}  // namespace
