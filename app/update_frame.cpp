// The game's per-frame update. In one call it reads the clock and the input devices,
// offers the input to the menus, performs the one game command the interface posted,
// runs the timed steps of the colony world while a map is played, lets the player type a
// name, and hands over to the world input with the day-light cycle, setting the view
// last.
#include <cmath>
#include <cstring>

#include "app/camera.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "app/daylight.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "app/menu_walk.h"
#include "app/text_entry.h"
#include "app/world_input.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "platform/clock/clock.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

constexpr float kWorldStepMs = 30.0f;
constexpr float kTriggerPassMs = 250.0f;
constexpr float kDaylightStepMs = 200.0f;
constexpr float kTickStep = 0.1f;

bool Elapsed(float since, float periodMs) { return std::fabs(GameClock - since) > periodMs; }

void SetFilters(IDirect3DDevice8* device, DWORD magnification, DWORD minification) {
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, magnification);
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, minification);
  }
}

}  // namespace

HRESULT GameApp::UpdateFrame() {
  // 1. The clock and the input devices.
  PreviousGameClock = GameClock;
  GameClock = static_cast<float>(timeGetTime());
  PollKeyboard();
  PollMouse();

  // 2. The menus; they get the left click back as it was, whatever they did with it.
  bool interfaceHasMouse = false;
  const std::int32_t click = leftClick;
  if (TopViewActive == 0 && IntroState > 2) interfaceHasMouse = WalkMenus(*this);
  leftClick = click;

  // 3 to 5. The transitions performed at once.
  if (GameCommand == Command::ReturnToMainMenu) ReturnToMainMenu();
  if (GameCommand == Command::StartMissionMap) {
    StartMissionFromStateFile();
    return S_OK;
  }
  if (GameCommand == Command::NewRandomMap) NewRandomMap();

  // 6. The world's own time.
  if (!InMainMenu) RunTimedWorldSteps();

  // 7, 8. Typing, or the hidden key sequences; the debug keys of every state.
  if (TextEntryActive) {
    RunTextEntry();
  } else if (!InMainMenu) {
    RunHiddenKeySequences(*this);
  }
  RunDebugKeys(*this);

  // 9 to 12. A played map: its debug keys, its commands and the world input.
  if (!InMainMenu) {
    RunMapDebugKeys(*this, interfaceHasMouse);
    PerformMapCommands();
    // A display-mode change that failed released the device: the game is closing.
    if (device != nullptr) RunWorldInput(interfaceHasMouse);
  }

  // 13. The transitions performed late.
  if (GameCommand == Command::LoadSavedGame) {
    LoadSavedGame();
    return S_OK;
  }
  if (GameCommand == Command::LeaveMap) LeaveMap();

  // 14. The command and the mouse's one-frame values are spent.
  GameCommand = 0;
  rightDown = 0;
  mouseDirX = mouseDirY = 0;
  wheelDir = 0;
  mouseDx = mouseDy = 0;
  wheelAbs = 0;
  return S_OK;
}

void GameApp::RunTimedWorldSteps() {
  UpdateColonyClock();
  if (Elapsed(WorldStepTime, kWorldStepMs)) {
    WorldStepTime = GameClock;
    TerrainObjects.UpdateAllLists(device);
    EffectsTick = 1;
    if (GameSoundManager != nullptr) GameSoundManager->Update();
    tickCounter += kTickStep;
  }
  if (Elapsed(TriggerPassTime, kTriggerPassMs)) {
    TriggerPassTime = GameClock;
    RunTriggerPass();
  }
  if (UpdateDisasters(terrain.terrainVertices) == 1) {
    ComputeTerrainNormals();
    FillTerrainVertexBuffers();
  }
  if (middleClick) {
    ToolMode = 0;
    SelectedBuildingType = -1;
    PlacementRotation = 0;
  }
  for (float& hold : camera.cameraHold)
    if (hold > 0.0f) hold -= camera.speedStep;
  if (camera.cameraHoldAny > 0.0f) camera.cameraHoldAny -= camera.speedStep;
}

void GameApp::RunTriggerPass() {
  GameEvents.ExecuteNextAction();
  if (CampaignMissions.SpecialRequestsEnabled()) Requests.ProcessTriggerEvents(GameEvents, 0);
  Comments.ProcessTriggerEvents(GameEvents, 0);
  // Only the last list consumes the events it has looked at.
  if (CampaignMissions.HasCurrent()) {
    CampaignMissions.ProcessTriggerEvents(GameEvents, 1);
  } else {
    Advisors.ProcessTriggerEvents(GameEvents, 1);
  }
}

void GameApp::RunTextEntry() {
  const char c = ReadTypedChar();
  if (InMainMenu) {
    // Without a profile there is no name to type into.
    if (CurrentProfile != nullptr)
      EnterTypedText(c, CurrentProfile->name, sizeof CurrentProfile->name, true, keyState, keyPressTime, GameClock);
  } else {
    EnterTypedText(c, SaveGameName, sizeof SaveGameName, false, keyState, keyPressTime, GameClock);
  }
}

void GameApp::PerformMapCommands() {
  if (GameCommand == Command::RotatePlacement) {
    PlacementRotation = (PlacementRotation + 1) % 4;
    if (GameSoundManager != nullptr) GameSoundManager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1);
  }
  if (GameCommand == Command::ChangeVideoMode) {
    ReloadTerrainAfterModeChange();
    if (device == nullptr) return;
  }
  if (GameCommand == Command::ApplyViewDistance) ApplyViewDistance();
  if (GameCommand == Command::ToggleSpecular) {
    SpecularOn = 1 - SpecularOn;
    device->SetRenderState(D3DRS_SPECULARENABLE, static_cast<DWORD>(SpecularOn));
  }
  if (GameCommand == Command::ToggleDither && (deviceCaps.RasterCaps & D3DPRASTERCAPS_DITHER) != 0) {
    DitherOn = 1 - DitherOn;
    device->SetRenderState(D3DRS_DITHERENABLE, static_cast<DWORD>(DitherOn));
  }
  if (GameCommand == Command::CycleTextureFilter) CycleTextureFilter();
  const bool mixed = (behaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) != 0;
  if (GameCommand == Command::ToggleTerrainHw && mixed) {
    ToggleTerrainProcessing();
  } else if (GameCommand == Command::ToggleObjectsHw && mixed) {
    ObjectsHw = 1 - ObjectsHw;
  }
  if (GameCommand == Command::SaveCurrentGame) {
    SaveGame(SaveGameName, 0);
    TextEntryActive = 0;
  }
}

void GameApp::ToggleTerrainProcessing() {
  TerrainHw = 1 - TerrainHw;
  const DWORD usage = TerrainHw == 1 ? D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING : D3DUSAGE_WRITEONLY;
  const D3DPOOL pool = TerrainHw == 1 ? bufferPool[1] : bufferPool[0];
  const int lists = terrain.landTextureCount < kLandTextureCount ? terrain.landTextureCount : kLandTextureCount;
  // An empty list (a land texture no cell uses) has no buffer to make again.
  for (int k = 0; k < lists; ++k) MakeLandIndexBuffer(terrain, device, k, usage, pool, false);
}

void GameApp::CycleTextureFilter() {
  TextureFiltering = TextureFiltering % 3 + 1;
  const DWORD caps = deviceCaps.TextureFilterCaps;
  if (TextureFiltering == 1) {
    if (caps & D3DPTFILTERCAPS_MAGFPOINT) SetFilters(device, D3DTEXF_POINT, D3DTEXF_POINT);
  } else if (TextureFiltering == 2) {
    if (caps & D3DPTFILTERCAPS_MAGFLINEAR) {
      SetFilters(device, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    } else {
      SetFilters(device, D3DTEXF_POINT, D3DTEXF_POINT);
      TextureFiltering = 1;
    }
  } else if (TextureFiltering == 3) {
    const bool magnification = (caps & D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0;
    const bool minification = (caps & D3DPTFILTERCAPS_MINFANISOTROPIC) != 0;
    if (magnification || minification) {
      for (DWORD stage = 0; stage < 2; ++stage) {
        if (magnification) device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
        if (minification) device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
      }
    } else {
      SetFilters(device, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
      TextureFiltering = 2;
    }
  }
}

void GameApp::ApplyViewDistance() {
  ComputeProjection();
  fogStart = 15.0f;
  // The fog ends 10 units short of the far plane here (15 after a device reset).
  fogEnd = UsableViewDistance(EffectsViewDistance) - 10.0f;
  fogDensity = 2.3f / fogEnd;
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(fogStart));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(fogEnd));
  device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fogDensity));
  device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
}

void GameApp::RunWorldInput(bool interfaceHasMouse) {
  RunWorldTools(*this, interfaceHasMouse);
  if (TopViewActive == 0) {
    RunCameraKeys(*this);
    RunMapClick(*this, interfaceHasMouse);
  } else {
    RunTopView(*this);
  }
  StepDaylightAndNightLight();
  RunCoasting(*this);
  RunInsideBuildingView(*this, interfaceHasMouse);
  SetViewFromCamera();
}

void GameApp::StepDaylightAndNightLight() {
  if (Elapsed(DaylightStepTime, kDaylightStepMs)) {
    DaylightStepTime = GameClock;
    StepDaylight(ColonyState.light, CampaignMissions.CurrentLight(), light0, WorldMaterial, Daylight);
    device->SetLight(0, &light0);
    device->SetMaterial(&WorldMaterial);
  }
  if (NightLightOn(ColonyState.light)) {
    light1.Position = CameraEye;
    D3DXVECTOR3 direction = CameraTarget - CameraEye;
    D3DXVec3Normalize(&direction, &direction);
    light1.Direction = direction;
    device->SetLight(1, &light1);
    device->LightEnable(1, TRUE);
  } else {
    device->LightEnable(1, FALSE);
  }
}

void GameApp::SetViewFromCamera() {
  D3DXMatrixLookAtLH(&viewMatrix, &CameraEye, &CameraTarget, &up);
  device->SetTransform(D3DTS_VIEW, &viewMatrix);
}
