#include "app/pending_frame.h"

#include "app/core/pending_step.h"

bool WalkMenus(GameApp&) {
  PendingStep("Menu::HandleInput");
  return false;
}

std::int32_t LoadGame(const char*, std::int32_t) {
  PendingStep("LoadGame");
  return 0;
}
std::int32_t SaveGame(const char*, std::int32_t) {
  PendingStep("SaveGame");
  return 0;
}

void ReleaseParticleTextures() { PendingStep("ParticleSystem::ReleaseTextures"); }
void RestoreParticleTextures(IDirect3DDevice8*) { PendingStep("ParticleSystem::RestoreTextures"); }
