/*
 * Defines the single eye, target and heading that all users share.
 */
#include "app/core/camera_view.h"

D3DXVECTOR3 CameraEye;
D3DXVECTOR3 CameraTarget;
float CameraHeading = 0.0f;
