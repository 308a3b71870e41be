// The camera: eye point and look-at target in world units (y up), and the heading in
// radians. The horizontal forward direction is (-sin heading, 0, cos heading); right is
// (cos heading, 0, sin heading). The camera operations are GameApp's (app/camera.cpp).
#pragma once

#include "platform/d3dx/d3dx8math.h"

extern D3DXVECTOR3 CameraEye;
extern D3DXVECTOR3 CameraTarget;
extern float CameraHeading;

// The motion slots of GameApp.cameraSpeed and GameApp.cameraHold, one per camera motion.
enum CameraSlot : int {
  kSlotMoveLeft = 0,
  kSlotMoveRight = 1,
  kSlotMoveForward = 2,
  kSlotMoveBack = 3,
  kSlotRaise = 4,
  kSlotLower = 5,
  kSlotOrbitLeft = 6,
  kSlotOrbitRight = 7,
  kSlotZoomIn = 8,
  kSlotZoomOut = 9,
};

// The height of the ground (its level x 1.6) and of the building under the world point
// (x, z). False (both left alone) when the point is outside the map, where each camera
// operation uses a floor of its own.
bool GroundAndBuildingHeight(float x, float z, float* ground, float* building);
// The height of a building of the given type-table index; 0 for -1 (no building).
float BuildingTypeHeight(int typeIndex);
