#include "world/pending.h"

#include "app/core/pending_step.h"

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
bool SpawnPlayerShot(const char*, std::int32_t, std::int32_t, const ProjectileLaunch&, float) {
  PendingStep("TerrainObjectManager::SpawnByModelName");
  return false;
}
