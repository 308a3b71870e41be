// The cell under the cursor as the overlays and the world tools use it: CursorCell
// truncated, and whether it lies on the current map (it may not: nothing was picked yet,
// or a smaller map replaced the one it was picked on). GameApp's overlay operations
// (RenderMouseCursor, RenderTileCursor, RenderPlacementBox, RenderFootprintBox and the tool
// overlays of the frame) are in app/overlays.cpp.
#pragma once

#include <cstdint>

struct CursorCellOnMap {
  std::int32_t row;
  std::int32_t column;
  bool onMap;
};
CursorCellOnMap CursorCellNow();
