// Calls of the interface into parts that later work builds: the disasters and the player
// profile's file. Each
// stands where it is called, under the name of the operation it stands for, and reports
// that name (PendingStep) until its part fills it.
#include "ui/pending.h"

#include "app/core/pending_step.h"

std::int32_t LaunchDisaster(const char*) {
  PendingStep("DisasterManager::Launch");
  return 0;
}
