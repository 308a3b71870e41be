// Calls of the interface into parts that later work builds: the panel texts, the
// disasters and the player profile's file. Each
// stands where it is called, under the name of the operation it stands for, and reports
// that name (PendingStep) until its part fills it.
#include "ui/pending.h"

#include "app/core/pending_step.h"
#include "ui/menu.h"

void Button::DrawData(IDirect3DDevice8*, float, float, BitmapFont*, BitmapFont*, std::int32_t, std::int32_t,
                      const Menu&) {
  if (state < 0) return;
  PendingStep("Button::DrawData");
}

std::int32_t LaunchDisaster(const char*) {
  PendingStep("DisasterManager::Launch");
  return 0;
}
