// Where the camera stands: eye point and look-at target in world units (y up), and the
// heading in radians. The horizontal forward direction is (-sin heading, 0, cos heading);
// right is (cos heading, 0, sin heading). The camera motions (app/camera.h) move them; the
// sound listener, the draw passes and the interface read and set them.
#pragma once

#include "platform/d3dx/d3dx8math.h"

extern D3DXVECTOR3 CameraEye;
extern D3DXVECTOR3 CameraTarget;
extern float CameraHeading;
