// The frame's building loop: the colony steps every placed building and the frame draws
// each right after its step.
#include "app/game_app.h"
#include "app/pending_frame.h"
#include "colony/building_lifecycle.h"

void GameApp::RunBuildingLoop() {
  ::RunBuildingLoop(BuildingLoopHooks{
      // Before the buildings of a type: its graphics loaded on first use and its main
      // texture set in stage 0.
      [this](std::int32_t type) { PrepareBuildingTypeForDrawing(*this, type); },
      // After a building's step, while it stands: its body, p and r parts drawn.
      [this](std::int32_t type, std::int32_t row, std::int32_t column) {
        DrawPlacedBuilding(*this, type, row, column);
      },
  });
}
