#include "world/pending.h"

#include "app/core/pending_step.h"

std::int32_t MorphToVariants(std::int32_t) {
  PendingStep("TerrainObjectManager::MorphToVariants");
  return 0;
}
void UnloadTerrainObjectTypeModels() { PendingStep("TerrainObjectManager::UnloadTypeModels"); }
void RemoveAllTerrainObjects() { PendingStep("TerrainObjectManager::RemoveAll"); }
void PopulateNewMap() { PendingStep("TerrainObjectManager::PopulateNewMap"); }
void SpawnDockedObjects(std::int32_t, std::int32_t, std::int32_t) {
  PendingStep("TerrainObjectManager::SpawnDockedObjects");
}
void LoadTerrainObjectModelsInUse(IDirect3DDevice8*, BitmapFont*) {
  PendingStep("TerrainObjectManager::LoadModelsInUse");
}
void RestoreEmitterTextures() { PendingStep("TerrainObjectManager::RestoreEmitterTextures"); }
void UpdateAllTerrainObjectLists(IDirect3DDevice8*) { PendingStep("TerrainObjectManager::UpdateAllLists"); }
void ClearDockedObjectSlots() { PendingStep("DockedObjectSlots::Clear"); }

void RemoveDockedObjectsAt(std::int32_t, std::int32_t) { PendingStep("TerrainObjectManager::RemoveDockedObjectsAt"); }
void ClearSceneryNear(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  PendingStep("TerrainObjectManager::ClearSceneryNear");
}
void SpawnRuin(float, float, float) { PendingStep("TerrainObjectManager::SpawnRuin"); }
std::int32_t CountFreeEnemiesNear(float, float, float) {
  PendingStep("TerrainObjectManager::CountFreeEnemiesNear");
  return 0;
}
bool SpawnBuildingProjectile(const char*, std::int32_t, std::int32_t, const ProjectileLaunch&) {
  PendingStep("TerrainObjectManager::SpawnByModelName");
  return false;
}
bool SpawnArrivingObject(const char*, const std::function<ObjectArrival()>&) {
  PendingStep("TerrainObjectManager::SpawnByModelName");
  return false;
}
void SpawnEffect(std::int32_t, std::int32_t, std::int32_t, float, float, float, float) {
  PendingStep("GameApp::SpawnEffect");
}

std::int32_t SpawnByModelName(std::int32_t, std::int32_t, const char*, std::int32_t, std::int32_t) {
  PendingStep("TerrainObjectManager::SpawnByModelName");
  return 0;
}
bool SpawnPlayerShot(const char*, std::int32_t, std::int32_t, const ProjectileLaunch&, float) {
  PendingStep("TerrainObjectManager::SpawnByModelName");
  return false;
}
bool DockedObjectSlotFilled(std::int32_t) {
  PendingStep("DockedObjectSlots::Get");
  return false;
}
void NudgeDockPoint(std::int32_t, float, float, float, std::int32_t) {
  PendingStep("TerrainObjectManager::NudgeDockPoint");
}
