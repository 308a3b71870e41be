// The camera operations: free look, raise and lower, orbit about the target, the four
// horizontal moves and zooming along the view. Each keeps the eye above the ground and
// the buildings, and the target near the map; a motion that hits a limit zeroes its slot
// (or hands over to the raise motion when it ran into the ground).
#include "app/camera.h"

#include <algorithm>
#include <cmath>

#include "app/core/d3d_helpers.h"
#include "app/core/game_state.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"

namespace {

constexpr float kOrbitAngleStep = 0.09817477f;  // pi / 32 a unit of step
constexpr float kZoomScale = 0.006666667f;
constexpr float kMapMargin = 8.0f;
constexpr float kMoveMargin = 10.0f;
constexpr float kRaiseCeiling = 45.0f;
constexpr float kZoomOutStartCeiling = 40.0f;
constexpr float kZoomOutCeiling = 60.0f;
constexpr float kZoomOutMaxDistance = 60.0f;
// Below this horizontal distance the view counts as vertical: the zoom slope
// (height difference over horizontal distance) is not used there.
constexpr float kMinZoomDistance = 0.1f;
constexpr int kGroundSearchSteps = 50;

float MapExtent() { return static_cast<float>(MapSize) * kCellSize; }

bool WithinMargin(float v, float margin) { return v >= -margin && v < MapExtent() + margin; }

// Whether the target lies within the map's 8-unit margin, the range the target may take.
bool TargetNearMap() { return WithinMargin(CameraTarget.x, kMapMargin) && WithinMargin(CameraTarget.z, kMapMargin); }

float HorizontalDistance() { return std::hypot(CameraEye.z - CameraTarget.z, CameraEye.x - CameraTarget.x); }

// The floor under the eye: ground + building + `above`, or `outside` beyond the map.
float FloorUnderEye(float above, float outside) {
  float ground = 0.0f, building = 0.0f;
  if (!GroundAndBuildingHeight(CameraEye.x, CameraEye.z, &ground, &building)) return outside;
  return ground + building + above;
}

// The pitch step of the free look, bounded so that the view never passes the limits the
// free look tests before a step (its rise 0.95 of its length up or down, 0.45 down inside
// a building): a fast mouse would otherwise carry it past vertical in one step. A view
// already beyond a limit may come back but not go further. A positive step lowers a view
// that looks along the heading (-s, 0, c).
float BoundedPitchStep(const D3DXVECTOR3& view, float s, float c, float step) {
  const float length = D3DXVec3Length(&view);
  if (!(length > 0.0f)) return step;
  const float elevation = std::asin(std::clamp(view.y / length, -1.0f, 1.0f));
  const float along = view.z * c - view.x * s >= 0.0f ? 1.0f : -1.0f;
  const float top = std::asin(0.95f);
  const float bottom = -std::asin(InsideBuildingMode ? 0.45f : 0.95f);
  float next = elevation - along * step;
  if (next > elevation) next = std::min(next, std::max(elevation, top));
  if (next < elevation) next = std::max(next, std::min(elevation, bottom));
  return along * (elevation - next);
}

}  // namespace

float BuildingTypeHeight(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= BuildingTypeCount) return 0.0f;
  return BuildingTypes[typeIndex]->height;
}

bool GroundAndBuildingHeight(float x, float z, float* ground, float* building) {
  const float last = static_cast<float>(MapSize - 1);
  const float column = x / kCellSize, row = z / kCellSize;
  if (!(column >= 0.0f && column <= last && row >= 0.0f && row <= last)) return false;
  const MapCell* cell = CellAt(static_cast<int>(row), static_cast<int>(column));
  if (cell == nullptr) return false;
  *ground = static_cast<float>(cell->MAP_TIP_POLJA) * kLevelHeight;
  *building = BuildingTypeHeight(cell->typeIndex);
  return true;
}

void StopCameraSlot(CameraMotion& camera, int slot) {
  camera.cameraSpeed[slot] = 0.0f;
  camera.cameraHold[slot] = 0.0f;
}

float CameraStep(const CameraMotion& camera, int slot) {
  return camera.cameraSpeed[slot] * camera.cameraHold[slot] * camera.cameraFrameFactor;
}

void StartRaisingCamera(CameraMotion& camera, int failedSlot) {
  StopCameraSlot(camera, failedSlot);
  if (camera.cameraSpeed[kSlotRaise] < 1.0f) camera.cameraSpeed[kSlotRaise] += camera.speedStep;
  camera.cameraHold[kSlotRaise] = 1.0f;
  camera.cameraHoldAny = 1.0f;
  RaiseCamera(camera);
}

namespace {

// Whether the motions may run now: a map, not inside a building.
bool CameraMayMove() { return !InsideBuildingMode && MapExists(); }

}  // namespace

void UpdateCamera(CameraMotion& camera, int mode) {
  if (!MapExists()) return;
  D3DXVECTOR3 d = CameraTarget - CameraEye;
  D3DXVec3Normalize(&d, &d);
  if (!TargetNearMap()) return;
  D3DXVECTOR3 p = CameraEye;
  if (mode == 0) {
    p = CameraEye + d;
  } else {
    for (int i = 0; i < kGroundSearchSteps; ++i) {
      p += d;
      if (WithinMargin(p.x, 0.0f) && WithinMargin(p.z, 0.0f)) {
        const MapCell* cell = CellAt(static_cast<int>(p.z / kCellSize), static_cast<int>(p.x / kCellSize));
        const float ground = cell != nullptr ? static_cast<float>(cell->MAP_TIP_POLJA) * kLevelHeight : 0.0f;
        if (p.y <= ground) break;
      } else if (p.y <= 0.0f) {
        break;
      }
    }
  }
  if (WithinMargin(p.x, kMapMargin) && WithinMargin(p.z, kMapMargin)) {
    CameraTarget = p;
  } else {
    CameraTarget = CameraEye + d * 0.1f;
  }
  camera.cameraDistance = HorizontalDistance();
}

void RotateCamera(CameraMotion& camera, int mouseDx, int mouseDy) {
  UpdateCamera(camera, 0);
  float s = 0.0f, c = 0.0f;
  SinCos(&CameraHeading, &s, &c);
  if (mouseDx != 0) {
    CameraHeading -= 0.01f * static_cast<float>(mouseDx);
    CameraTarget.z = CameraEye.z + c * camera.cameraDistance;
    CameraTarget.x = CameraEye.x - s * camera.cameraDistance;
  }
  if (mouseDy == 0) return;
  if (CameraTarget.y > CameraEye.y + 0.95f && mouseDy < 0) return;
  if (CameraTarget.y < CameraEye.y - 0.95f && mouseDy > 0) return;
  if (InsideBuildingMode && CameraTarget.y < CameraEye.y - 0.45f && mouseDy > 0) return;
  const D3DXVECTOR3 axis(c, 0.0f, s);
  const D3DXVECTOR3 view = CameraTarget - CameraEye;
  D3DXMATRIX rotation;
  D3DXMatrixRotationAxis(&rotation, &axis, BoundedPitchStep(view, s, c, 0.01f * static_cast<float>(mouseDy)));
  D3DXVECTOR3 turned = view;
  TransformPoint(&turned, &view, &rotation);
  CameraTarget = CameraEye + turned;
  UpdateCamera(camera, 1);
}

void RaiseCamera(CameraMotion& camera) {
  if (InsideBuildingMode) return;
  if (CameraEye.y >= kRaiseCeiling) {
    StopCameraSlot(camera, kSlotRaise);
    return;
  }
  UpdateCamera(camera, 1);
  CameraEye.y += 0.5f * CameraStep(camera, kSlotRaise);
  UpdateCamera(camera, 0);
}

void LowerCamera(CameraMotion& camera) {
  if (!CameraMayMove()) return;
  UpdateCamera(camera, 1);
  const float floor = FloorUnderEye(2.4f, 15.0f);
  if (CameraEye.y > floor) {
    CameraEye.y -= 0.5f * CameraStep(camera, kSlotLower);
    UpdateCamera(camera, 0);
  } else {
    StopCameraSlot(camera, kSlotLower);
  }
}

namespace {

// One orbit step of the slot: +1 left, -1 right.
void OrbitCamera(CameraMotion& camera, int slot, float direction) {
  if (!CameraMayMove()) return;
  UpdateCamera(camera, 1);
  const float turn = direction * CameraStep(camera, slot) * kOrbitAngleStep;
  CameraHeading += turn;
  camera.cameraDistance = HorizontalDistance();
  auto placeEye = [&camera] {
    CameraEye.x = CameraTarget.x + std::sin(CameraHeading) * camera.cameraDistance;
    CameraEye.z = CameraTarget.z - std::cos(CameraHeading) * camera.cameraDistance;
  };
  placeEye();
  if (CameraEye.y <= FloorUnderEye(0.0f, 3.0f)) {
    CameraHeading -= turn;
    placeEye();
    StartRaisingCamera(camera, slot);
  }
  UpdateCamera(camera, 0);
}

// One horizontal move of the slot, forward (sideways false) or to the right, times sign.
void MoveCamera(CameraMotion& camera, int slot, float sign, bool sideways) {
  if (!CameraMayMove()) return;
  const float step = sign * CameraStep(camera, slot);
  const float s = std::sin(CameraHeading), c = std::cos(CameraHeading);
  // Forward follows (-sin, cos), right follows (cos, sin); back and left are their negatives.
  const float dx = (sideways ? c : -s) * step;
  const float dz = (sideways ? s : c) * step;
  CameraEye.x += dx;
  CameraTarget.x += dx;
  CameraEye.z += dz;
  CameraTarget.z += dz;
  if (!WithinMargin(CameraTarget.x, kMoveMargin)) {
    CameraEye.x -= dx;
    CameraTarget.x -= dx;
  }
  if (!WithinMargin(CameraTarget.z, kMoveMargin)) {
    CameraEye.z -= dz;
    CameraTarget.z -= dz;
  }
  if (CameraEye.y <= FloorUnderEye(1.4f, 3.0f)) {
    CameraEye.x -= dx;
    CameraTarget.x -= dx;
    CameraEye.z -= dz;
    CameraTarget.z -= dz;
    StartRaisingCamera(camera, slot);
  }
}

}  // namespace

void OrbitCameraLeft(CameraMotion& camera) { OrbitCamera(camera, kSlotOrbitLeft, 1.0f); }
void OrbitCameraRight(CameraMotion& camera) { OrbitCamera(camera, kSlotOrbitRight, -1.0f); }

void MoveCameraForward(CameraMotion& camera) { MoveCamera(camera, kSlotMoveForward, 1.0f, false); }
void MoveCameraBack(CameraMotion& camera) { MoveCamera(camera, kSlotMoveBack, -1.0f, false); }
void MoveCameraLeft(CameraMotion& camera) { MoveCamera(camera, kSlotMoveLeft, -1.0f, true); }
void MoveCameraRight(CameraMotion& camera) { MoveCamera(camera, kSlotMoveRight, 1.0f, true); }

void ZoomCameraOut(CameraMotion& camera, int wheelAbs) {
  if (!CameraMayMove() || !TargetNearMap()) return;
  if (CameraEye.y >= kZoomOutStartCeiling) {
    StopCameraSlot(camera, kSlotZoomOut);
    return;
  }
  const float f =
      static_cast<float>(wheelAbs) * camera.cameraSpeed[kSlotZoomOut] * camera.cameraHold[kSlotZoomOut] * kZoomScale;
  const float distance = HorizontalDistance();
  camera.cameraDistance = distance;
  const float s = std::sin(CameraHeading), c = std::cos(CameraHeading);
  float dx = s * f, dz = c * f, dy = 0.0f;
  if (distance < kMinZoomDistance) {
    // Looking straight down the view has no slope: the eye backs straight up the view.
    dx = dz = 0.0f;
    dy = f;
  } else {
    dy = (CameraEye.y - CameraTarget.y) / distance * f;
  }
  const D3DXVECTOR3 move(dx, dy, -dz);
  CameraEye += move;
  CameraTarget += move;
  const float floor = FloorUnderEye(0.0f, 0.1f);
  if (CameraEye.y <= floor || CameraEye.y <= CameraTarget.y || CameraEye.y > kZoomOutCeiling ||
      distance > kZoomOutMaxDistance) {
    CameraEye -= move;
    CameraTarget -= move;
    StopCameraSlot(camera, kSlotZoomOut);
  }
  camera.cameraDistance = HorizontalDistance();
}

void ZoomCameraIn(CameraMotion& camera, int wheelAbs) {
  if (!CameraMayMove() || !TargetNearMap()) return;
  // The distance is measured before it is tested, so that a stale value never lets a
  // vertical view through to the slope below.
  const float distance = HorizontalDistance();
  camera.cameraDistance = distance;
  if (CameraEye.y <= CameraTarget.y + 0.1f || distance < kMinZoomDistance) {
    StopCameraSlot(camera, kSlotZoomIn);
    return;
  }
  const float f =
      static_cast<float>(wheelAbs) * camera.cameraSpeed[kSlotZoomIn] * camera.cameraHold[kSlotZoomIn] * kZoomScale;
  if (CameraEye.y <= FloorUnderEye(2.0f + 1.4f, 12.0f + 1.4f)) {
    StopCameraSlot(camera, kSlotZoomIn);
    return;
  }
  const float s = std::sin(CameraHeading), c = std::cos(CameraHeading);
  const D3DXVECTOR3 move(-s * f, -(CameraEye.y - CameraTarget.y) / distance * f, c * f);
  CameraEye += move;
  CameraTarget += move;
  camera.cameraDistance = HorizontalDistance();
}
