// The movers' steps: the time step's cap, the dock modes inside buildings, docking with a
// building's dock, the lamps at night, and movers where the map gives them nothing to do.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/living_world_fixture.h"

namespace {

class MoversTest : public LivingWorldFixture {
 protected:
  void SetUp() override {
    LivingWorldFixture::SetUp();
    Start(
        "[OBJECT_START] [ID] 3 [MODEL_NAME] hall [WALK_THROUGH] 1 "
        "[OBJECT_START] [ID] 4 [MODEL_NAME] lab [WALK_THROUGH] 1 "
        "[OBJECT_START] [ID] 5 [MODEL_NAME] silo [END]",
        // 0: a crew member of the hall in each dock mode (entries 0 .. 5 of building 3).
        "[OBJECT_BEGIN] [MODEL_NAME] crew [INSIDE_BUILDING] 1 [DOCK_WITH] "
        "3 0 1 0 1 2 0 1  3 1 1 0 1 2 0 1  3 2 1 0 1 2 0 1  3 3 1 0 1 0 0 0  3 4 0 0 1 2 0 1  3 5 0 0 1 2 0 1 -1 "
        // 1: a submarine that docks at the hall; 2: a fish with a lamp; 3: a visitor.
        "[OBJECT_BEGIN] [MODEL_NAME] sub [OBJECT_TYPE] 1 [AUTOGENERATE] 0 [DOCK_WITH] 3 1 1 0 1 1 0 2 -1 "
        "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 [ACTIVE_LIGHT] 1 "
        "[OBJECT_BEGIN] [MODEL_NAME] diver [OBJECT_TYPE] 1 [MOVE_NEAR_BY] 3 4 -1 [END]");
  }
};

TEST_F(MoversTest, ALongPauseMovesNoFartherThanTwoHundredMilliseconds) {
  const float pauses[] = {200.0f, 5000.0f};
  float travelled[2] = {};
  for (int i = 0; i < 2; ++i) {
    TerrainObject* fish = Mover(2, 90.0f, 20.0f, 90.0f);
    fish->altitude = 20.0f;
    const D3DXVECTOR3 from = fish->position;
    Pass(2, pauses[i]);
    const D3DXVECTOR3 d = fish->position - from;
    travelled[i] = D3DXVec3Length(&d);
    TerrainObjects.Remove(fish);
  }
  EXPECT_GT(travelled[0], 0.1f);
  EXPECT_FLOAT_EQ(travelled[1], travelled[0]);
}

TEST_F(MoversTest, TheDockModesMoveObjectsInsideTheirBuilding) {
  Stand(0, 10, 10, 1);
  TerrainObjects.SpawnDockedObjects(10, 10, 3);
  ASSERT_EQ(ListLength(1), 1);
  TerrainObject* crew = TerrainObjects.Head(1);
  const D3DXVECTOR3 g = crew->targetPoint;
  auto inMode = [&](int entry) {
    crew->state = entry;
    TerrainObjects.NudgeDockPoint(crew, 0, 0, 0, 0);  // placed by the entry
  };

  // Mode 0 stays on A and keeps its matrix; mode 1 runs straight along its vector.
  inMode(0);
  const D3DXVECTOR3 a = crew->position;
  crew->matrix._11 = 7.0f;
  Pass(1);
  EXPECT_EQ(crew->position, a);
  EXPECT_EQ(crew->matrix._11, 7.0f);
  inMode(1);
  D3DXVECTOR3 before = crew->position;
  Pass(1, 100.0f);
  EXPECT_NEAR(crew->position.x - before.x, crew->moveVector.x * crew->speed, 1e-5f);
  EXPECT_GT(crew->position.x, before.x);

  // Mode 4 that has overshot B is put back on B, turned round, heading for A.
  inMode(4);
  crew->position = g + crew->pointB + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  const float heading = crew->heading;
  Pass(1, 0.0f);
  EXPECT_EQ(crew->position, g + crew->pointB);
  EXPECT_NEAR(crew->heading, heading + 3.1415927f, 1e-5f);
  const D3DXVECTOR3 toA = crew->pointA - crew->pointB;
  EXPECT_GT(D3DXVec3Dot(&crew->moveVector, &toA), 0.0f);

  // Mode 5 past its run starts again at A.
  inMode(5);
  crew->position = g + crew->pointB + D3DXVECTOR3(5.0f, 0.0f, 0.0f);
  Pass(1, 0.0f);
  EXPECT_EQ(crew->position, g + crew->pointA);

  // Mode 3 circles; a circle of no radius turns without breaking the numbers.
  inMode(3);
  before = crew->position;
  Pass(1, 100.0f);
  EXPECT_TRUE(Finite(*crew));
  EXPECT_NE(crew->position, before);

  // Mode 2 turns back at the edge of walk-through ground and re-homes onto another
  // walk-through building's anchor, where it stays visible.
  inMode(2);
  crew->heading = 1.5707964f;  // towards +x
  crew->moveVector = D3DXVECTOR3(0.02f, 0.0f, 0.0f);
  crew->position = D3DXVECTOR3(32.9f, 0.0f, 31.5f);
  Pass(1, 0.0f);  // the cell ahead has no building
  EXPECT_LT(crew->moveVector.x, 0.0f);
  MapCells[10][9].typeIndex = 1;
  MapCells[10][9].MAP_ID = 4;
  MapCells[10][9].MAP_ID_POSTAVLJENIH = 2;
  MapCells[10][8].typeIndex = 1;
  MapCells[10][8].MAP_ID = 4;
  MapCells[10][8].MAP_ID_POSTAVLJENIH = 2;
  MapCells[10][8].MAP_OBJEKT = 1;
  MapCells[10][8].MAP_VIDLJIV = 1;
  MapCells[10][8].MAP_FAZA_IZGRADNJE = 3;
  crew->position = D3DXVECTOR3(30.1f, 0.0f, 31.5f);
  crew->moveVector = D3DXVECTOR3(-0.02f, 0.0f, 0.0f);
  Pass(1, 0.0f);
  EXPECT_FLOAT_EQ(crew->targetPoint.x, 24.0f);  // the anchor at column 8, not the cell ahead
  EXPECT_FLOAT_EQ(crew->targetPoint.z, 30.0f);
  CameraEye = crew->position + D3DXVECTOR3(0.0f, 2.0f, -5.0f);
  CameraTarget = crew->position;
  Pass(1, 0.0f);
  EXPECT_EQ(crew->visible, 1);
}

TEST_F(MoversTest, ADockerRunsItsStatesInOrderAndFindsATakenDockBusy) {
  Stand(0, 10, 10, 1);
  MapCell& anchor = MapCells[10][10];
  random = platform::ScriptedRandom({0});  // R mod 6 = 0; leaves the dock at once
  TerrainObject* sub = Mover(1, 90.0f, 10.0f, 90.0f);
  ASSERT_EQ(sub->state, 1);
  Pass(2);
  ASSERT_EQ(sub->state, 12);
  EXPECT_EQ(sub->dockBuildingTypeId, 3);
  EXPECT_EQ(sub->dockEntry, 0);
  // The approach point lies 12 out from the dock's A (31, 31), away from B (31, 32).
  EXPECT_NEAR(std::hypot(sub->pointA.x - 31.0f, sub->pointA.z - 31.0f), 12.0f, 1e-3f);
  EXPECT_LT(sub->pointA.z, 31.0f);
  EXPECT_NEAR(sub->pointB.z, 32.0f, 1e-4f);
  const D3DXVECTOR3 dockA = sub->pointA;

  // A taken dock sends it back to choosing.
  anchor.MAP_DOCKING = 1;
  sub->position = dockA + D3DXVECTOR3(0.5f, 0.0f, 0.0f);
  Pass(2, 1.0f);
  EXPECT_EQ(sub->state, 1);
  EXPECT_EQ(anchor.MAP_DOCKING, 1);

  anchor.MAP_DOCKING = 0;
  sub->position = D3DXVECTOR3(90.0f, 10.0f, 90.0f);
  Pass(2, 1.0f);
  ASSERT_EQ(sub->state, 12);
  sub->position = sub->pointA + D3DXVECTOR3(0.5f, 0.0f, 0.0f);
  Pass(2, 1.0f);
  ASSERT_EQ(sub->state, 13);
  EXPECT_EQ(anchor.MAP_DOCKING, 1);
  // A is now the dock point A itself (the approach offset dropped).
  EXPECT_NEAR(std::hypot(sub->pointA.x - 31.0f, sub->pointA.z - 31.0f), 0.0f, 1e-3f);
  sub->position = sub->pointA + D3DXVECTOR3(0.0f, 0.0f, 0.2f);
  Pass(2, 1.0f);
  ASSERT_EQ(sub->state, 14);
  sub->position = sub->pointB + D3DXVECTOR3(0.0f, 0.0f, -0.1f);
  Pass(2, 1.0f);
  ASSERT_EQ(sub->state, 15);
  const D3DXVECTOR3 docked = sub->position;
  Pass(2, 1.0f);
  EXPECT_EQ(sub->state, 16);
  EXPECT_EQ(sub->position, docked);  // docked objects keep to the dock
  sub->position = sub->pointA + D3DXVECTOR3(0.0f, 0.0f, 0.5f);
  Pass(2, 1.0f);
  EXPECT_EQ(sub->state, 1);
  EXPECT_EQ(anchor.MAP_DOCKING, 0);

  // The building gone while docked frees the dock.
  sub->state = 15;
  sub->dockBuildingTypeId = 3;
  anchor.MAP_DOCKING = 1;
  anchor.typeIndex = -1;
  Pass(2, 1.0f);
  EXPECT_EQ(sub->state, 1);
  EXPECT_TRUE(Finite(*sub));
}

TEST_F(MoversTest, LampsShineOnlyInTheDark) {
  TerrainObject* fish = Mover(2, 90.0f, 20.0f, 90.0f);
  ASSERT_GE(fish->lightIndex, FirstLightIndex);
  const struct {
    float level;
    BOOL on;
  } cases[] = {{0.5f, TRUE}, {0.6f, FALSE}, {2.55f, FALSE}, {2.6f, TRUE}};
  for (const auto& c : cases) {
    lightLevel = c.level;
    Pass(2);
    BOOL on = !c.on;
    ASSERT_EQ(device->GetLightEnable(static_cast<DWORD>(fish->lightIndex), &on), D3D_OK);
    EXPECT_EQ(on, c.on) << c.level;
  }
  D3DLIGHT8 light{};
  lightLevel = 0.2f;
  const D3DXVECTOR3 at = fish->position, move = fish->moveVector;  // the lamp is set before the move
  Pass(2);
  ASSERT_EQ(device->GetLight(static_cast<DWORD>(fish->lightIndex), &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_SPOT);
  EXPECT_FLOAT_EQ(light.Range, 18.0f);
  EXPECT_FLOAT_EQ(light.Position.x, at.x);
  EXPECT_FLOAT_EQ(light.Direction.y, move.y - 0.03f);
}

TEST_F(MoversTest, MoversAtTheGridsEdgeOrOnAMapWithoutBuildingsStayWhole) {
  // No listed building stands anywhere: visitors and dockers keep choosing, R mod 5 and
  // mod 6 both 0.
  random = platform::ScriptedRandom({30});
  TerrainObject* diver = Mover(3, 90.0f, 10.0f, 90.0f);
  TerrainObject* sub = Mover(1, 60.0f, 10.0f, 60.0f);
  // Objects at the grid's corners, far outside the map, and an arrival of no length.
  TerrainObject* corners[] = {Mover(2, -60.0f, 5.0f, -60.0f), Mover(2, 300.0f, 5.0f, 300.0f),
                              Mover(2, -59.0f, 5.0f, 290.0f)};
  TerrainObject* arrival = Mover(2, 40.0f, 5.0f, 40.0f);
  arrival->state = 30;
  arrival->pointA = arrival->pointB = D3DXVECTOR3(40.0f, 5.0f, 40.0f);
  for (int i = 0; i < 100; ++i) Pass(2, 50.0f);
  EXPECT_EQ(diver->state, 1);
  EXPECT_EQ(sub->state, 1);
  for (TerrainObject* o = TerrainObjects.Head(2); o != nullptr; o = o->next) EXPECT_TRUE(Finite(*o));
  (void)corners;
  EXPECT_EQ(arrival->state, 0);
}

}  // namespace
