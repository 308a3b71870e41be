/*
 * Every body here leaves its arguments unnamed and only hands one fixed operation name to
 * PendingStep, so no device is touched, no emitter is made and no effect starts.
 */
#include "world/pending.h"

#include "app/core/pending_step.h"

void CreateTerrainObjectEmitter(IDirect3DDevice8*, std::int32_t) { PendingStep("TerrainObject::CreateEmitter"); }
void LoadTerrainObjectEmitterTexture(IDirect3DDevice8*, std::int32_t) {
  PendingStep("TerrainObject::LoadEmitterTexture");
}
void DestroyTerrainObjectEmitter(std::int32_t) { PendingStep("TerrainObject::DestroyEmitter"); }
void RestoreEmitterTextures() { PendingStep("TerrainObjectManager::RestoreEmitterTextures"); }

void SpawnEffect(std::int32_t, std::int32_t, std::int32_t, float, float, float, float) {
  PendingStep("GameApp::SpawnEffect");
}
