#include "colony/pending.h"

#include "app/core/pending_step.h"

void ClearActiveDisasters() { PendingStep("DisasterManager::ClearActive"); }
std::int32_t UpdateDisasters(TerrainVertex*) {
  PendingStep("DisasterManager::Update");
  return 0;
}

void LaunchDisasterGlobal(const char*) { PendingStep("DisasterManager::Launch"); }
