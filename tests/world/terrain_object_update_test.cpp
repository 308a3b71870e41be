/*
 * Checks how terrain objects are shown, updated and removed, on the map and recording device that
 * WorldFixture sets up. The fixture here adds four object types, whose indexes 0 to 3 the tests
 * use directly, and a camera looking along +z. Each test places objects with At, sets map cells,
 * the clock or the scripted random numbers, runs an update and reads the objects or the list
 * lengths back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/pending_step.h"
#include "tests/world/world_fixture.h"

namespace {

class TerrainObjectUpdateTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    NewMap();
    Types(
        "[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECT_BEGIN] [MODEL_NAME] demolished "
        "[OBJECT_BEGIN] [MODEL_NAME] crew [INSIDE_BUILDING] 1 [DOCK_WITH] 3 0 1 0 1 1 0 1 5 2 1 0 1 1 0 1 -1 "
        "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 [END]");
    for (int t = 0; t < TerrainObjects.typeCount; ++t) TypeAt(t).graphicsLoaded = 1;
    // The eye is at z = 0 looking towards +z, so at x = 30 an object's z is its signed distance
    // ahead of the camera.
    CameraEye = D3DXVECTOR3(30.0f, 10.0f, 0.0f);
    CameraTarget = D3DXVECTOR3(30.0f, 10.0f, 1.0f);
    EffectsViewDistance = 100.0f;
    TopViewActive = 0;
  }
  // The view flag is a global that the visibility test leaves at 1, so it is cleared again for
  // whatever runs next.
  void TearDown() override {
    TopViewActive = 0;
    WorldFixture::TearDown();
  }
  // The 0.02f given here is the amount the ruins test expects one update to add to animPhase.
  TerrainObject* At(int type, float x, float y, float z) {
    return TerrainObjects.AddInstance(type, 0, x, y, z, 0, 0, 0.02f, 0, 0, 0, 0);
  }
};

TEST_F(TerrainObjectUpdateTest, VisibilityFollowsTheCameraTheViewAndTheBuriedTreasure) {
  const struct {
    const char* name;
    D3DXVECTOR3 at;
    bool visible;
  } cases[] = {
      {"ahead", {30.0f, 10.0f, 40.0f}, true},
      {"behind, far", {30.0f, 10.0f, -40.0f}, false},
      {"behind, within 8", {30.0f, 10.0f, -7.0f}, true},
      {"past the view distance less 3", {30.0f, 10.0f, 97.5f}, false},
  };
  // With a view distance of 100 the limit is 97, so 97.5 is hidden, while 7 behind still counts as
  // near.
  for (const auto& c : cases) {
    TerrainObject* o = At(0, c.at.x, c.at.y, c.at.z);
    o->UpdateVisibility(TerrainObjects.types, TerrainObjects.typeCount);
    EXPECT_EQ(o->visible != 0, c.visible) << c.name;
  }
  // A named object is seen whatever the direction.
  TerrainObject* named = At(0, 30.0f, 10.0f, -40.0f);
  std::strcpy(named->name, "d2");
  named->UpdateVisibility(TerrainObjects.types, TerrainObjects.typeCount);
  EXPECT_EQ(named->visible, 1);
  // Scenery on a cell whose treasure is still buried is hidden.
  TerrainObject* chest = At(0, 31.5f, 10.0f, 31.5f);
  // Cells are 3 units wide, so 31.5 / 3 = 10.5 puts the chest in cell [10][10]. It stands in front
  // of the camera, so only the treasure can hide it.
  std::strcpy(MapCells[10][10].MAP_TREASURE, "amphora");
  MapCells[10][10].MAP_TREASURE_VISIBLE = 0;
  chest->UpdateVisibility(TerrainObjects.types, TerrainObjects.typeCount);
  EXPECT_EQ(chest->visible, 0);
  MapCells[10][10].MAP_TREASURE_VISIBLE = 1;
  chest->UpdateVisibility(TerrainObjects.types, TerrainObjects.typeCount);
  EXPECT_EQ(chest->visible, 1);
  // The treasure is uncovered by now, so the top view alone accounts for the change back to
  // hidden.
  TopViewActive = 1;
  chest->UpdateVisibility(TerrainObjects.types, TerrainObjects.typeCount);
  EXPECT_EQ(chest->visible, 0);
}

TEST_F(TerrainObjectUpdateTest, RuinsGoTogetherAndObjectsLeaveWithTheirBuilding) {
  At(1, 10, 0, 10);
  At(1, 20, 0, 20);
  TerrainObject* kelp = At(0, 30, 0, 30);
  const float phase = kelp->animPhase;
  // Assigning to the member keeps its address, which the fixture registered as the random source.
  // A draw of 150 leaves both ruins standing; 149 removes both in one update.
  random = platform::ScriptedRandom({150});
  TerrainObjects.UpdateAllLists(device);
  EXPECT_EQ(ListLength(0), 3);
  EXPECT_FLOAT_EQ(kelp->animPhase, phase + 0.02f);
  random = platform::ScriptedRandom({149});
  TerrainObjects.UpdateAllLists(device);
  EXPECT_EQ(ListLength(0), 1);

  // Two crews live in a building of type 3 at (10, 10); the mode-2 wanderer stays in any
  // building, the other leaves with its own.
  MapCells[10][10].typeIndex = 0;
  MapCells[10][10].MAP_ID = 3;
  TerrainObjects.SpawnDockedObjects(10, 10, 3);
  // The cell's MAP_ID is 3, yet this spawn passes 5, the number that opens the mode-2 record, and
  // so yields the wanderer.
  TerrainObjects.SpawnDockedObjects(10, 10, 5);
  ASSERT_EQ(ListLength(1), 2);
  TerrainObject* still = TerrainObjects.Head(1);
  TerrainObject* wanderer = still->next;
  ASSERT_EQ(wanderer->state, 1);
  const D3DXVECTOR3 stillAt = still->position, wandererAt = wanderer->position;
  still->matrix._11 = 7.0f;  // a rebuilt matrix would lose it
  GameClock += 100.0f;
  TerrainObjects.UpdateAllLists(device);
  EXPECT_EQ(ListLength(1), 2);
  // Only the wanderer moves; the still one at point A keeps its place and its matrix.
  EXPECT_EQ(still->position, stillAt);
  EXPECT_EQ(still->matrix._11, 7.0f);
  EXPECT_NE(wanderer->position, wandererAt);
  MapCells[10][10].MAP_ID = 9;
  TerrainObjects.UpdateAllLists(device);
  EXPECT_EQ(ListLength(1), 1);
  EXPECT_EQ(TerrainObjects.Head(1)->state, 1);  // the wanderer
  // With no building left in the cell even the wanderer goes.
  MapCells[10][10].typeIndex = -1;
  TerrainObjects.UpdateAllLists(device);
  EXPECT_EQ(ListLength(1), 0);
}

TEST_F(TerrainObjectUpdateTest, TheWorldMatrixTurnsTiltsAndMoves) {
  TerrainObject* fish = At(3, 5, 6, 7);
  // A quarter turn, so forward (0, 0, 1) ends near (5.955, 6 ± 0.296, 7) once moved to the fish's
  // place.
  fish->heading = 1.5707964f;
  fish->tilt = 0.3f;
  fish->UpdateWorldMatrix(true);
  D3DXVECTOR3 ahead(0, 0, 1), out;
  D3DXVec3TransformCoord(&out, &ahead, &fish->matrix);
  // Forward turns to +x and rises by the tilt... pitched about the turned x axis.
  EXPECT_NEAR(out.x, 5.0f + std::cos(0.3f), 1e-4f);
  EXPECT_NEAR(std::fabs(out.y - 6.0f), std::sin(0.3f), 1e-4f);
  EXPECT_NEAR(out.z, 7.0f, 1e-4f);
  random = platform::ScriptedRandom({700});
  fish->UpdateWorldMatrix(false);
  // Passing false draws a new heading: 700 % 629 = 71, which gives 0.71.
  EXPECT_FLOAT_EQ(fish->heading, (700 % 629) * 0.01f);
}

}  // namespace
