// The game commands that change the map being played: back to the main menu, a new random
// map, a mission started from its state file, a saved game loaded, and leaving the map.
#include <cmath>
#include <cstdio>

#include "app/camera.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "app/game_app.h"
#include "colony/colony_state.h"
#include "colony/leader_skills.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "platform/clock/clock.h"
#include "save/save_game.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

// The name of a mission's state file.
constexpr size_t kMissionFileNameSize = 128;
// The construction phase of a complete building.
constexpr std::int32_t kPhaseComplete = 3;

void DeleteAllSounds() {
  if (GameSoundManager != nullptr) GameSoundManager->DeleteAll();
}

// The colony clock and the game clock start from now, so that the time the transition
// took is not counted.
void RestartClocks() {
  GameClock = static_cast<float>(timeGetTime());
  ColonyClock.lastTick = GameClock;
}

}  // namespace

std::int32_t GameApp::SaveGame(const char* name, std::int32_t isMission) {
  return SaveGameFile(name, isMission != 0, terrain) ? 1 : 0;
}

std::int32_t GameApp::LoadGame(const char* name, std::int32_t isMission) {
  SaveGameContext context;
  context.terrain = &terrain;
  context.target = MapTarget();
  context.font = font;
  context.mapLook = [this] {
    if (device == nullptr || !MapExists()) return;
    ComputeProjection();
    device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
    SetFog();
  };
  return LoadGameFile(name, isMission != 0, context) ? 1 : 0;
}

void GameApp::DiscardManagedResources() {
  if (device != nullptr) device->ResourceManagerDiscardBytes(0);
}

void GameApp::SpawnDockedObjectsOfCompleteBuildings() {
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    for (std::int32_t p = 0; p < type.placedCount; ++p) {
      const PlacementRecord& place = type.placedPositions[p];
      // Placements come from files: one that lies off the map has no anchor to look at.
      const MapCell* anchor = CellAt(place.row, place.column);
      if (anchor != nullptr && anchor->MAP_FAZA_IZGRADNJE == kPhaseComplete)
        TerrainObjects.SpawnDockedObjects(place.row, place.column, type.id);
    }
  }
}

void GameApp::ReturnToMainMenu() {
  ReleaseGameMenuTextures(menus, 0);
  ReleaseMainMenuTextures(menus);
  TerrainObjects.UnloadTypeModels();
  Effects.Anchor().ReleaseTextures();
  DeleteAllSounds();
  EnterRootFolder();
  CampaignMissions.SetResult(0);
  NewColony();
  // The map, if there is one, stays until it is replaced or the game ends.
  InMainMenu = 1;
}

void GameApp::StartMissionFromStateFile() {
  ReleaseMainMenuTextures(menus);
  ReleaseGameMenuTextures(menus, 0);
  DeleteAllSounds();
  GameCommand = 0;
  TerrainObjects.RemoveAll();
  LoadFromMainMenu = 0;

  char name[kMissionFileNameSize];
  std::snprintf(name, sizeof name, "%s.msf", CampaignMissions.GetCurrentName());
  if (LoadGame(name, 1) == 0) {
    // A refused state file changed nothing: back to the main menu.
    ReturnToMainMenu();
    return;
  }
  LaunchLine("sm1");
  DiscardManagedResources();
  EnterRootFolder();
  SpawnDockedObjectsOfCompleteBuildings();
  LaunchLine("sm2");
  TerrainObjects.LoadModelsInUse(device, font);
  TerrainObjects.RestoreEmitterTextures();
  Effects.Anchor().RestoreTextures(device);
  EnterRootFolder();
  TextEntryActive = 0;
  LaunchLine("sm3");
  UpdateCellLevels();
  LaunchLine("sm4");
  // The mission sets its own map size: the grid built is the state file's.
  const std::int32_t mapSize = MapSize;
  CampaignMissions.StartMission();
  MapSize = mapSize;
  RestartClocks();
  DiscardManagedResources();
  // The state file replaced the colony: the leader's skills apply to it again.
  ApplyLeaderSkills(CurrentProfile != nullptr ? CurrentProfile->characterIndex : -1);
}

void GameApp::NewRandomMap() {
  ReleaseMainMenuTextures(menus);
  ReleaseGameMenuTextures(menus, 0);
  DeleteAllSounds();
  DiscardManagedResources();
  LaunchLine("RS1");
  TerrainObjects.RemoveAll();
  LaunchLine("RS2");
  DeleteAllSounds();

  const float n = static_cast<float>(MapSize);
  CameraEye = D3DXVECTOR3(1.5f * n, 25.0f, 0.9f * n);
  CameraTarget = D3DXVECTOR3(1.5f * n, 24.5f, 0.9f * n + 0.866f);
  eye = CameraEye;
  at = CameraTarget;
  up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  CameraHeading = 0.0f;
  camera.cameraDistance = std::hypot(CameraTarget.x - CameraEye.x, CameraTarget.z - CameraEye.z);
  D3DXMatrixIdentity(&worldMatrix);
  D3DXMatrixLookAtLH(&viewMatrix, &CameraEye, &CameraTarget, &up);
  ComputeProjection();

  LaunchLine("RS3");
  LaunchLine("RS4");
  LaunchLine("RS5");
  CreateRandomMap();
  LaunchLine("RS6");
  TerrainObjects.PopulateNewMap();
  SpawnDockedObjectsOfCompleteBuildings();
  LaunchLine("RS7");
  TerrainObjects.LoadModelsInUse(device, font);
  TerrainObjects.RestoreEmitterTextures();
  Effects.Anchor().RestoreTextures(device);
  LaunchLine("RS8");
  EnterRootFolder();
  RestartClocks();
  UpdateCellLevels();
  LaunchLine("RS9");
}

void GameApp::LoadSavedGame() {
  ReleaseMainMenuTextures(menus);
  ReleaseGameMenuTextures(menus, 0);
  TerrainObjects.UnloadTypeModels();
  ReleaseBuildingTypeGraphics();
  Effects.Anchor().ReleaseTextures();
  DeleteAllSounds();
  DiscardManagedResources();
  GameCommand = 0;
  TerrainObjects.RemoveAll();
  if (LoadFromMainMenu == 0) {
    // A map is being played: it goes first.
    DeleteAllSounds();
    EnterRootFolder();
    CampaignMissions.SetResult(0);
    NewColony();
    FreeMap();
  }
  LoadFromMainMenu = 0;
  if (LoadGame(SaveGameName, 0) == 0) {
    // A refused file changed nothing; the map played before is gone: back to the main menu.
    TextEntryActive = 0;
    ReturnToMainMenu();
    return;
  }
  EnterRootFolder();
  SpawnDockedObjectsOfCompleteBuildings();
  TerrainObjects.RestoreEmitterTextures();
  Effects.Anchor().RestoreTextures(device);
  EnterRootFolder();
  TextEntryActive = 0;
  UpdateCellLevels();
  RestartClocks();
}

void GameApp::LeaveMap() {
  TerrainObjects.UnloadTypeModels();
  ReleaseBuildingTypeGraphics();
  ReleaseMainMenuTextures(menus);
  ReleaseGameMenuTextures(menus, 0);
  Effects.Anchor().ReleaseTextures();
  TerrainObjects.RemoveAll();
  DeleteAllSounds();
  EnterRootFolder();
  CampaignMissions.SetResult(0);
  NewColony();
  FreeMap();
  InMainMenu = 1;
  DiscardManagedResources();
}
