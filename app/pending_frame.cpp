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


void RunHiddenKeySequences(GameApp&) { PendingStep("HiddenKeySequences"); }
void RunDebugKeys(GameApp&) { PendingStep("DebugKeys"); }
void RunMapDebugKeys(GameApp&, bool) { PendingStep("MapDebugKeys"); }
void RunWorldTools(GameApp&, bool) { PendingStep("WorldTools"); }
void RunCameraKeys(GameApp&) { PendingStep("CameraKeys"); }
void RunMapClick(GameApp&, bool) { PendingStep("MapClick"); }
void RunTopView(GameApp&) { PendingStep("TopView"); }
void RunCoasting(GameApp&) { PendingStep("Coasting"); }
void RunInsideBuildingView(GameApp&, bool) { PendingStep("InsideBuildingView"); }
