// The camera motions: free look, raise and lower, orbit about the target, the four
// horizontal moves and zooming along the view, over the camera's position (CameraEye,
// CameraTarget, CameraHeading of app/core/camera_view.h) and its motion record
// (CameraMotion, which GameApp holds as GameApp.camera; its operations of the same names
// call these with the mouse and wheel input they read).
#pragma once

#include "app/core/camera_view.h"
#include "platform/d3dx/d3dx8math.h"

constexpr int kCameraAxisCount = 10;

// The motion slots of CameraMotion.cameraSpeed and CameraMotion.cameraHold, one per camera
// motion.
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

// The motion and coasting state of the camera. The fields keep the names of the game
// object's camera fields (GameApp.cameraSpeed is GameApp.camera.cameraSpeed).
struct CameraMotion {
  // Speed and hold of each slot: a motion steps by speed x hold x cameraFrameFactor; the
  // frame update ramps the speeds by speedStep and lets the holds decay.
  float cameraSpeed[kCameraAxisCount] = {};
  float cameraHold[kCameraAxisCount] = {};
  // 1 when an operation starts the raise motion itself.
  float cameraHoldAny = 0.0f;
  float speedStep = 0.02f;
  // The horizontal distance from the eye to the target.
  float cameraDistance = 0.0f;
  float cameraFrameFactor = 0.1f;
};

// To stop a motion slot: its speed and hold to 0.
void StopCameraSlot(CameraMotion& camera, int slot);
// A slot's step this frame: speed x hold x the frame factor.
float CameraStep(const CameraMotion& camera, int slot);
// The motion of `failedSlot` ran into the ground: stop it and raise the camera instead.
void StartRaisingCamera(CameraMotion& camera, int failedSlot);
// The target one unit ahead of the eye (mode 0) or where the view meets the ground
// (mode 1); nothing without a map or with the target far off the map.
void UpdateCamera(CameraMotion& camera, int mode);
// Free look by the mouse's movement this frame.
void RotateCamera(CameraMotion& camera, int mouseDx, int mouseDy);
// One step of each motion. None but RaiseCamera moves without a map or inside a building.
void RaiseCamera(CameraMotion& camera);
void LowerCamera(CameraMotion& camera);
void OrbitCameraLeft(CameraMotion& camera);
void OrbitCameraRight(CameraMotion& camera);
void MoveCameraForward(CameraMotion& camera);
void MoveCameraBack(CameraMotion& camera);
void MoveCameraLeft(CameraMotion& camera);
void MoveCameraRight(CameraMotion& camera);
// The zooms step by the wheel's absolute movement this frame.
void ZoomCameraIn(CameraMotion& camera, int wheelAbs);
void ZoomCameraOut(CameraMotion& camera, int wheelAbs);

// The height of the ground (its level x 1.6) and of the building under the world point
// (x, z). False (both left alone) when the point is outside the map, where each camera
// operation uses a floor of its own.
bool GroundAndBuildingHeight(float x, float z, float* ground, float* building);
// The height of a building of the given type-table index; 0 for -1 (no building).
float BuildingTypeHeight(int typeIndex);
