#include "world/pending.h"

#include "app/core/pending_step.h"

void CreateTerrainObjectEmitter(IDirect3DDevice8*, std::int32_t) { PendingStep("TerrainObject::CreateEmitter"); }
void LoadTerrainObjectEmitterTexture(IDirect3DDevice8*, std::int32_t) {
  PendingStep("TerrainObject::LoadEmitterTexture");
}
void DestroyTerrainObjectEmitter(std::int32_t) { PendingStep("TerrainObject::DestroyEmitter"); }
void RestoreEmitterTextures() { PendingStep("TerrainObjectManager::RestoreEmitterTextures"); }

void MoveDockedObject(std::int32_t) { PendingStep("TerrainObjectManager::MoveDockedObject"); }
void StepMoverOrFighter(std::int32_t) { PendingStep("TerrainObjectManager::StepMoverOrFighter"); }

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

bool SpawnPlayerShot(const char*, std::int32_t, std::int32_t, const ProjectileLaunch&, float) {
  PendingStep("TerrainObjectManager::SpawnByModelName");
  return false;
}
