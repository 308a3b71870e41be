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
