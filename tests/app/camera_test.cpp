// The camera operations on a tiny map (11 x 11 level cells, 33 units a side) with one
// hill cell and one tall cell: the limits of each motion, the hand-over to the raise
// motion, the bounds of the horizontal moves, the target search of UpdateCamera, and a
// view straight down that never yields NaN.
#include "app/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/core/game_state.h"
#include "gamedata/map_grid.h"

namespace {

constexpr int kSize = 11;
constexpr int kHillRow = 4, kHillColumn = 6;  // level 5: 8 units high
constexpr int kTallRow = 2, kTallColumn = 2;  // level 10: 16 units high

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSize_ = MapSize;
    MapCells = nullptr;
    MapSize = kSize;
    ASSERT_TRUE(AllocateMapGrid());
    MapCells[kHillRow][kHillColumn].MAP_TIP_POLJA = 5;
    MapCells[kTallRow][kTallColumn].MAP_TIP_POLJA = 10;
    grid_ = MapCells;
    InsideBuildingMode = 0;
    camera.cameraFrameFactor = 1.0f;
    for (int k = 0; k < kCameraAxisCount; ++k) {
      camera.cameraSpeed[k] = 1.0f;
      camera.cameraHold[k] = 1.0f;
    }
    camera.cameraHoldAny = 0.0f;
    wheelAbs = 90;  // a zoom step f of 90 x 1 x 1 / 150 = 0.6
  }
  void TearDown() override {
    // A test may hide the grid to show the camera without a map.
    MapCells = grid_;
    FreeMapGrid();
    MapSize = savedSize_;
    InsideBuildingMode = 0;
  }
  static void Place(D3DXVECTOR3 eye, D3DXVECTOR3 target, float heading) {
    CameraEye = eye;
    CameraTarget = target;
    CameraHeading = heading;
  }
  // Every motion that needs a map and stays put inside a building, on this fixture's
  // camera and input.
  std::vector<std::function<void()>> Motions() {
    return {[this] { ZoomCameraIn(camera, wheelAbs); },
            [this] { ZoomCameraOut(camera, wheelAbs); },
            [this] { OrbitCameraLeft(camera); },
            [this] { OrbitCameraRight(camera); },
            [this] { MoveCameraForward(camera); },
            [this] { MoveCameraBack(camera); },
            [this] { MoveCameraLeft(camera); },
            [this] { MoveCameraRight(camera); },
            [this] { LowerCamera(camera); }};
  }
  bool SlotStopped(int slot) const { return camera.cameraSpeed[slot] == 0.0f && camera.cameraHold[slot] == 0.0f; }

  CameraMotion camera;
  int wheelAbs = 0;
  int mouseDx = 0, mouseDy = 0;

 private:
  MapCell** grid_ = nullptr;
  std::int32_t savedSize_ = 0;
};

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, GroundAndBuildingHeightsComeFromTheCellUnderThePoint) {
  float ground = -1.0f, building = -1.0f;
  ASSERT_TRUE(GroundAndBuildingHeight(kHillColumn * 3.0f + 1.0f, kHillRow * 3.0f + 2.9f, &ground, &building));
  EXPECT_FLOAT_EQ(ground, 8.0f);
  EXPECT_EQ(building, 0.0f);
  // The last row and column count only up to their near edge (x / 3 <= MapSize - 1).
  EXPECT_TRUE(GroundAndBuildingHeight(30.0f, 30.0f, &ground, &building));
  EXPECT_FALSE(GroundAndBuildingHeight(30.1f, 15.0f, &ground, &building));
  EXPECT_FALSE(GroundAndBuildingHeight(-0.1f, 15.0f, &ground, &building));
  MapCells = nullptr;
  EXPECT_FALSE(GroundAndBuildingHeight(15.0f, 15.0f, &ground, &building));
}

TEST_F(CameraTest, RaiseStopsAtFortyFive) {
  Place({15, 44.8f, 10}, {15, 43.8f, 11}, 0.0f);
  RaiseCamera(camera);
  EXPECT_FLOAT_EQ(CameraEye.y, 45.3f);
  EXPECT_FALSE(SlotStopped(kSlotRaise));
  RaiseCamera(camera);
  EXPECT_FLOAT_EQ(CameraEye.y, 45.3f);
  EXPECT_TRUE(SlotStopped(kSlotRaise));
  // Inside a building the raise does nothing at all.
  camera.cameraSpeed[kSlotRaise] = camera.cameraHold[kSlotRaise] = 1.0f;
  Place({15, 10, 10}, {15, 9, 11}, 0.0f);
  InsideBuildingMode = 1;
  RaiseCamera(camera);
  EXPECT_FLOAT_EQ(CameraEye.y, 10.0f);
}

TEST_F(CameraTest, LowerStopsAboveTheTallCell) {
  // Over the tall cell the floor is 16 + 2.4.
  Place({7.5f, 18.6f, 7.5f}, {7.5f, 17.6f, 8.5f}, 0.0f);
  LowerCamera(camera);
  EXPECT_FLOAT_EQ(CameraEye.y, 18.1f);
  LowerCamera(camera);
  EXPECT_FLOAT_EQ(CameraEye.y, 18.1f);
  EXPECT_TRUE(SlotStopped(kSlotLower));
}

TEST_F(CameraTest, ZoomOutLimits) {
  struct Case {
    const char* what;
    D3DXVECTOR3 eye, target;
    bool moves;
  };
  const Case cases[] = {
      {"an ordinary step backs away and rises with the view", {15, 20, 10}, {15, 10, 20}, true},
      {"never starts at 40 or above", {15, 40, 10}, {15, 30, 20}, false},
      {"never ends above 60", {15, 39, 10}, {15, 0, 10.2f}, false},
      {"never from a horizontal distance over 60", {15, 30, -20.6f}, {15, 0, 40.5f}, false},
      {"never back into the hill", {19.5f, 7.9f, 15.3f}, {19.5f, 7.8f, 25.3f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera.cameraSpeed[kSlotZoomOut] = camera.cameraHold[kSlotZoomOut] = 1.0f;
    Place(c.eye, c.target, 0.0f);
    ZoomCameraOut(camera, wheelAbs);
    if (c.moves) {
      const float slope = (c.eye.y - c.target.y) / std::hypot(c.eye.x - c.target.x, c.eye.z - c.target.z);
      ExpectNear(CameraEye, c.eye + D3DXVECTOR3(0, slope * 0.6f, -0.6f));
      ExpectNear(CameraTarget, c.target + D3DXVECTOR3(0, slope * 0.6f, -0.6f));
      EXPECT_FALSE(SlotStopped(kSlotZoomOut));
    } else {
      ExpectNear(CameraEye, c.eye);
      ExpectNear(CameraTarget, c.target);
      EXPECT_TRUE(SlotStopped(kSlotZoomOut));
    }
  }
  // With the target beyond the map's margin nothing happens, not even the slot stop.
  Place({15, 45, 10}, {15, 0, 41.5f}, 0.0f);
  camera.cameraSpeed[kSlotZoomOut] = camera.cameraHold[kSlotZoomOut] = 1.0f;
  ZoomCameraOut(camera, wheelAbs);
  EXPECT_FALSE(SlotStopped(kSlotZoomOut));
}

TEST_F(CameraTest, ZoomInLimits) {
  struct Case {
    const char* what;
    D3DXVECTOR3 eye, target;
    bool moves;
  };
  const Case cases[] = {
      {"an ordinary step goes forward and down the view", {15, 20, 5}, {15, 10, 15}, true},
      {"not once the eye is level with the target", {15, 10.05f, 5}, {15, 10, 15}, false},
      {"not within 2 + 1.4 of the ground", {15, 3.3f, 5}, {15, 0, 15}, false},
      {"not within 2 + 1.4 of the hill", {19.5f, 11.3f, 13.5f}, {19.5f, 0, 20}, false},
      {"not from outside the map below 13.4", {-1, 13.3f, 5}, {-1, 0, 15}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera.cameraSpeed[kSlotZoomIn] = camera.cameraHold[kSlotZoomIn] = 1.0f;
    Place(c.eye, c.target, 0.0f);
    ZoomCameraIn(camera, wheelAbs);
    if (c.moves) {
      const float slope = (c.eye.y - c.target.y) / std::hypot(c.eye.x - c.target.x, c.eye.z - c.target.z);
      ExpectNear(CameraEye, c.eye + D3DXVECTOR3(0, -slope * 0.6f, 0.6f));
      EXPECT_FALSE(SlotStopped(kSlotZoomIn));
    } else {
      ExpectNear(CameraEye, c.eye);
      EXPECT_TRUE(SlotStopped(kSlotZoomIn));
    }
  }
}

TEST_F(CameraTest, OrbitIntoTheHillUndoesAndStartsRaising) {
  // The orbit puts the target on the ground first (15, -0.66, 15.66), then a turn of
  // 10 x pi/32 would carry the eye into the hill cell.
  camera.cameraFrameFactor = 10.0f;
  camera.cameraSpeed[kSlotRaise] = 0.0f;
  camera.cameraHold[kSlotRaise] = 0.0f;
  Place({15, 5, 10}, {15, 0, 15}, 0.0f);
  OrbitCameraLeft(camera);
  EXPECT_FLOAT_EQ(CameraHeading, 0.0f);
  EXPECT_NEAR(CameraEye.x, 15.0f, 1e-4f);
  EXPECT_NEAR(CameraEye.z, 10.0f, 1e-3f);
  EXPECT_TRUE(SlotStopped(kSlotOrbitLeft));
  EXPECT_FLOAT_EQ(camera.cameraSpeed[kSlotRaise], 0.02f);
  EXPECT_EQ(camera.cameraHold[kSlotRaise], 1.0f);
  EXPECT_EQ(camera.cameraHoldAny, 1.0f);
  EXPECT_FLOAT_EQ(CameraEye.y, 5.0f + 0.5f * 0.02f * 10.0f);

  // The same turn the other way is free: the eye circles the ground point it looks at.
  camera.cameraSpeed[kSlotOrbitRight] = camera.cameraHold[kSlotOrbitRight] = 1.0f;
  Place({15, 5, 10}, {15, 0, 15}, 0.0f);
  OrbitCameraRight(camera);
  const float turn = 10.0f * 0.09817477f;
  EXPECT_FLOAT_EQ(CameraHeading, -turn);
  const D3DXVECTOR3 pivot(15.0f, 5.0f - 8 * std::sqrt(0.5f), 10.0f + 8 * std::sqrt(0.5f));
  const float radius = pivot.z - 10.0f;
  EXPECT_NEAR(CameraEye.x, pivot.x - std::sin(turn) * radius, 1e-3f);
  EXPECT_NEAR(CameraEye.z, pivot.z - std::cos(turn) * radius, 1e-3f);
  EXPECT_FLOAT_EQ(CameraEye.y, 5.0f);
}

TEST_F(CameraTest, MovesAgainstTheBoundsAndTheGround) {
  // Heading pi/4: forward is (-0.707, 0.707). Past x = -10 the x part is taken back and
  // the z part stays.
  const float h = 0.785398163f, s = std::sin(h), c = std::cos(h);
  Place({-9.5f, 20, 5}, {-9.8f, 19, 6}, h);
  MoveCameraForward(camera);
  ExpectNear(CameraEye, {-9.5f, 20, 5 + c});
  ExpectNear(CameraTarget, {-9.8f, 19, 6 + c});
  EXPECT_FALSE(SlotStopped(kSlotMoveForward));

  struct Case {
    const char* what;
    void (*move)(CameraMotion&);
    D3DXVECTOR3 delta;
  };
  const Case cases[] = {
      {"forward", &MoveCameraForward, {-s, 0, c}},
      {"back", &MoveCameraBack, {s, 0, -c}},
      {"left", &MoveCameraLeft, {-c, 0, -s}},
      {"right", &MoveCameraRight, {c, 0, s}},
  };
  for (const Case& m : cases) {
    SCOPED_TRACE(m.what);
    Place({15, 20, 15}, {15, 10, 20}, h);
    m.move(camera);
    ExpectNear(CameraEye, D3DXVECTOR3(15, 20, 15) + m.delta);
    ExpectNear(CameraTarget, D3DXVECTOR3(15, 10, 20) + m.delta);
  }

  // Low over flat ground, a move right at heading 0 would reach the tall cell (floor
  // 16 + 1.4): the eye stays and the raise motion starts.
  camera.cameraSpeed[kSlotRaise] = 0.0f;
  Place({5.5f, 3, 7.5f}, {5.5f, 2, 8.5f}, 0.0f);
  camera.cameraSpeed[kSlotMoveLeft] = camera.cameraHold[kSlotMoveLeft] = 1.0f;
  MoveCameraLeft(camera);  // x 5.5 -> 4.5: column 1, still flat
  EXPECT_NEAR(CameraEye.x, 4.5f, 1e-5f);
  MoveCameraRight(camera);  // back to 5.5
  MoveCameraRight(camera);  // 6.5: column 2 of row 2, the tall cell
  EXPECT_NEAR(CameraEye.x, 5.5f, 1e-5f);
  EXPECT_NEAR(CameraTarget.x, 5.5f, 1e-5f);
  EXPECT_TRUE(SlotStopped(kSlotMoveRight));
  EXPECT_EQ(camera.cameraHold[kSlotRaise], 1.0f);
  EXPECT_GT(CameraEye.y, 3.0f);
}

TEST_F(CameraTest, UpdateCameraFindsTheGroundOrStopsInTheSky) {
  // Looking down at 45 degrees: the target ends on the first step at or below the ground.
  Place({15, 10, 3}, {15, 9, 4}, 0.0f);
  UpdateCamera(camera, 1);
  const float r = std::sqrt(0.5f);
  ExpectNear(CameraTarget, {15, 10 - 15 * r, 3 + 15 * r});
  EXPECT_NEAR(camera.cameraDistance, 15 * r, 1e-4f);

  // Mode 0: one unit ahead of the eye.
  Place({15, 10, 3}, {15, 9, 4}, 0.0f);
  UpdateCamera(camera, 0);
  ExpectNear(CameraTarget, {15, 10 - r, 3 + r});

  // Looking at the sky: 50 units along the view ray ...
  Place({15, 10, 15}, {15, 11, 15.1f}, 0.0f);
  D3DXVECTOR3 d(0, 1, 0.1f);
  D3DXVec3Normalize(&d, &d);
  UpdateCamera(camera, 1);
  ExpectNear(CameraTarget, CameraEye + d * 50.0f, 1e-3f);
  // ... or 0.1 along it when that point lies beyond the map's 8-unit margin.
  Place({15, 10, 15}, {15, 11, 16}, 0.0f);
  UpdateCamera(camera, 1);
  ExpectNear(CameraTarget, {15, 10 + 0.1f * r, 15 + 0.1f * r});

  // A target outside the margin, or no map: nothing changes.
  Place({15, 10, 15}, {15, 0, 41.5f}, 0.0f);
  UpdateCamera(camera, 1);
  ExpectNear(CameraTarget, {15, 0, 41.5f});
  MapCells = nullptr;
  Place({15, 10, 3}, {15, 9, 4}, 0.0f);
  UpdateCamera(camera, 1);
  ExpectNear(CameraTarget, {15, 9, 4});
}

TEST_F(CameraTest, RotateTurnsFromTheHeadingBeforeTheChange) {
  Place({15, 10, 15}, {15, 10, 16}, 0.3f);
  mouseDx = 10;
  mouseDy = 0;
  RotateCamera(camera, mouseDx, mouseDy);
  EXPECT_FLOAT_EQ(CameraHeading, 0.2f);
  // UpdateCamera (0) made the distance 1; the target comes from the old heading 0.3.
  EXPECT_NEAR(CameraTarget.x, 15 - std::sin(0.3f), 1e-5f);
  EXPECT_NEAR(CameraTarget.z, 15 + std::cos(0.3f), 1e-5f);

  // Pitching down past 0.95 below the eye is refused.
  Place({15, 10, 15}, {15, 9.04f, 15.1f}, 0.0f);
  mouseDx = 0;
  mouseDy = 5;
  RotateCamera(camera, mouseDx, mouseDy);
  EXPECT_LT(CameraTarget.y, 10 - 0.95f);
  EXPECT_GT(CameraTarget.y, 9.0f);
}

struct PitchCase {
  const char* name;
  float heading;
  D3DXVECTOR3 look;  // the view direction before the step
  int mouseDy;
  int inside;
  float lowest, highest;  // the rise of the view direction after the step
};

// The rise of the view direction (its y over its length) and whether it still looks the
// way it did horizontally.
float Rise() {
  D3DXVECTOR3 d = CameraTarget - CameraEye;
  D3DXVec3Normalize(&d, &d);
  return d.y;
}

TEST_F(CameraTest, AFastMouseNeverPitchesPastTheLimits) {
  const float s = std::sin(1.0f), c = std::cos(1.0f);
  const PitchCase cases[] = {
      {"up from level", 0.0f, {0, 0, 1}, -500, 0, 0.949f, 0.9501f},
      {"down from level", 0.0f, {0, 0, 1}, 500, 0, -0.9501f, -0.949f},
      {"down inside a building", 0.0f, {0, 0, 1}, 500, 1, -0.4501f, -0.449f},
      {"up along another heading", 1.0f, {-s, 0, c}, -400, 0, 0.949f, 0.9501f},
      {"a small step is not bounded", 0.0f, {0, 0, 1}, -10, 0, std::sin(0.1f) - 1e-4f, std::sin(0.1f) + 1e-4f},
      // A view already steeper than the limit may come back, one step at a time.
      {"back up from below the limit", 0.0f, {0, -0.99f, 0.141f}, 5, 0, -1.0f, -0.95f},
      {"back from below, upwards", 0.0f, {0, -0.99f, 0.141f}, -5, 0, -0.99f, -0.95f},
  };
  for (const PitchCase& k : cases) {
    SCOPED_TRACE(k.name);
    InsideBuildingMode = k.inside;
    D3DXVECTOR3 look = k.look;
    D3DXVec3Normalize(&look, &look);
    Place({15, 20, 15}, D3DXVECTOR3(15, 20, 15) + look, k.heading);
    RotateCamera(camera, 0, k.mouseDy);
    EXPECT_GE(Rise(), k.lowest);
    EXPECT_LE(Rise(), k.highest);
    // Never over the top: the view still faces the way it did.
    const D3DXVECTOR3 d = CameraTarget - CameraEye;
    EXPECT_GT(d.x * look.x + d.z * look.z, 0.0f);
  }
  // Coming back from below the limit moves by the step only, not at once to the limit.
  InsideBuildingMode = 0;
  Place({15, 20, 15}, {15, 19.01f, 15.141f}, 0.0f);
  const float before = Rise();
  RotateCamera(camera, 0, -5);
  EXPECT_GT(Rise(), before);
  EXPECT_LT(Rise(), -0.95f);
}

TEST_F(CameraTest, AViewStraightDownNeverYieldsNan) {
  mouseDx = 3;
  mouseDy = 2;
  std::vector<std::function<void()>> operations = Motions();
  operations.push_back([this] { RaiseCamera(camera); });
  operations.push_back([this] { RotateCamera(camera, mouseDx, mouseDy); });
  for (const std::function<void()>& op : operations) {
    for (int k = 0; k < kCameraAxisCount; ++k) camera.cameraSpeed[k] = camera.cameraHold[k] = 1.0f;
    Place({15, 20, 15}, {15, 10, 15}, 0.4f);
    camera.cameraDistance = 5.0f;  // stale: the real horizontal distance is 0
    op();
    for (float v : {CameraEye.x, CameraEye.y, CameraEye.z, CameraTarget.x, CameraTarget.y, CameraTarget.z,
                    CameraHeading, camera.cameraDistance}) {
      EXPECT_TRUE(std::isfinite(v));
    }
  }
  // Zooming out backs straight up the view; zooming in stops.
  Place({15, 20, 15}, {15, 10, 15}, 0.4f);
  camera.cameraSpeed[kSlotZoomOut] = camera.cameraHold[kSlotZoomOut] = 1.0f;
  ZoomCameraOut(camera, wheelAbs);
  ExpectNear(CameraEye, {15, 20.6f, 15});
  ExpectNear(CameraTarget, {15, 10.6f, 15});
  camera.cameraSpeed[kSlotZoomIn] = camera.cameraHold[kSlotZoomIn] = 1.0f;
  camera.cameraDistance = 5.0f;
  ZoomCameraIn(camera, wheelAbs);
  ExpectNear(CameraEye, {15, 20.6f, 15});
  EXPECT_TRUE(SlotStopped(kSlotZoomIn));
}

TEST_F(CameraTest, NothingMovesWithoutAMapOrInsideABuilding) {
  for (int inside : {1, 0}) {
    InsideBuildingMode = inside;
    if (!inside) MapCells = nullptr;
    for (const std::function<void()>& op : Motions()) {
      Place({15, 20, 10}, {15, 10, 20}, 0.0f);
      op();
      ExpectNear(CameraEye, {15, 20, 10});
      ExpectNear(CameraTarget, {15, 10, 20});
    }
  }
}

}  // namespace
