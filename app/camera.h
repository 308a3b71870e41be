// The camera: eye point and look-at target in world units (y up), and the heading in
// radians. The horizontal forward direction is (-sin heading, 0, cos heading).
#pragma once

#include "platform/gfx/d3dx8math.h"

extern D3DXVECTOR3 CameraEye;
extern D3DXVECTOR3 CameraTarget;
extern float CameraHeading;
