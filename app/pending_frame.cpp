/*
 * Both calls report their names through PendingStep and return 0, touching no file.
 */
#include "app/pending_frame.h"

#include "app/core/pending_step.h"

std::int32_t LoadGame(const char*, std::int32_t) {
  PendingStep("LoadGame");
  return 0;
}
std::int32_t SaveGame(const char*, std::int32_t) {
  PendingStep("SaveGame");
  return 0;
}
