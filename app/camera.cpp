#include "app/camera.h"

D3DXVECTOR3 CameraEye;
D3DXVECTOR3 CameraTarget;
float CameraHeading = 0.0f;

#include "app/game_app.h"

void GameApp::UpdateCamera(int) {}
void GameApp::RotateCamera() {}
void GameApp::RaiseCamera() {}
void GameApp::LowerCamera() {}
void GameApp::OrbitCameraLeft() {}
void GameApp::OrbitCameraRight() {}
void GameApp::MoveCameraForward() {}
void GameApp::MoveCameraBack() {}
void GameApp::MoveCameraLeft() {}
void GameApp::MoveCameraRight() {}
void GameApp::ZoomCameraIn() {}
void GameApp::ZoomCameraOut() {}
