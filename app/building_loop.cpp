// The frame's building loop: the colony steps every placed building and the frame draws
// each right after its step.
#include "app/game_app.h"
#include "colony/building_lifecycle.h"
#include "gamedata/building_draw.h"

void GameApp::RunBuildingLoop() {
  const BuildingDrawContext context = BuildingDraw();
  ::RunBuildingLoop(BuildingLoopHooks{
      // Before the buildings of a type: its graphics loaded on first use (loading leaves
      // hardware processing set: the objects' rule again) and its main texture in stage 0.
      [this](std::int32_t type) {
        if (!BuildingTypes[type]->graphicsLoaded) {
          LoadBuildingTypeGraphics(type);
          UseObjectProcessing();
        }
        device->SetTexture(0, BuildingTypes[type]->models.texture);
      },
      // After a building's step, while it stands: its body, p and r parts drawn.
      [&context](std::int32_t type, std::int32_t row, std::int32_t column) {
        DrawBuildingBody(context, type, row, column);
      },
  });
}
