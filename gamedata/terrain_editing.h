// Reshaping the sea floor and finding the cell under the mouse. The raise and lower tools
// move one corner or the whole cell by a level, digging sinks a cell into a flat pit, and
// the debug paint key moves a cell to another land texture. Every tool first needs the cell
// under the cursor: a ray marched from the camera in steps of one unit until it meets the
// ground (or the top of a building, depending on the tool). GameApp's operations of the
// same names call these over its terrain record; the colony's funds and the demolition of
// buildings that an edit would leave off their level are asked of the game-data host.
#pragma once

#include <cstdint>

#include "app/core/d3d_helpers.h"
#include "gamedata/terrain.h"

// What an edit costs: raising or lowering in the modes that charge, and digging (the
// treasure hunt tests the funds against the same figure before it digs).
constexpr float kTerrainEditCost = 100.0f;
constexpr float kDigCost = 250.0f;

// The corner of cell (r, c) that an edit moves: the whole cell (0), corner (r, c) (1),
// (r + 1, c) (2), (r + 1, c + 1) (3), (r, c + 1) (4); and, for lowering only, the first
// corner the whole-cell rule would move, without cost and without sound (5).
enum TerrainEditMode : std::int32_t {
  kEditWholeCell = 0,
  kEditCorner1 = 1,
  kEditCorner2 = 2,
  kEditCorner3 = 3,
  kEditCorner4 = 4,
  kEditFirstCornerFree = 5,
};

// The directions of an edit: raising, and lowering or digging.
constexpr std::int32_t kRaiseDirection = 1;
constexpr std::int32_t kLowerDirection = -1;

// Where the cursor is on a screen of the given size.
struct PickView {
  std::int32_t cursorX;
  std::int32_t cursorY;
  std::int32_t screenWidth;
  std::int32_t screenHeight;
};
// Where a picking ray met the ground, in world x and z.
struct PickPoint {
  float x;
  float z;
};

// Marches a ray from CameraEye through the cursor: the pitch of the view turned by the
// cursor's height on the screen (0.375 rad at the edges), the heading turned by its side
// (0.49 rad at the edges). A step onto a cell hits when it is no higher than the cell's
// ground plus 0.5, a building counted in full with no tool and at 0.6 of its height with the
// demolish tool, the whole lowered to 0.8 on a sloped cell. On a hit CursorCell is that cell
// and `point` where it was met; true. Steps off the map are skipped; after 2000 steps, or
// without a map or a screen, nothing changes and the result is false.
bool PickCellUnderCursor(const PickView& view, PickPoint& point);

// The level an edit of the cell in a direction starts from (the lowest corner's level to
// raise, the highest's to lower or dig) and the level it makes of it (one above or below).
struct EditLevels {
  float now;
  float target;
};
EditLevels EditedLevels(const TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t direction);
// How much further from the ground at `level` the edit leaves the edited cell (negative
// when it comes closer).
float LevelGapGrowth(const EditLevels& edit, std::int32_t level);

// Whether the cell (row, column) may be raised (direction +1) or lowered or dug (-1): 0 when
// a building that keeps its ground in the 3 x 3 block around it would be left further off
// its level, 1 when such buildings are near but the edit brings the ground closer to them,
// 2 when none is near.
std::int32_t CanTerraform(const TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t direction);

// Raise and lower the cell in a mode: refused (false, nothing changed, nothing charged,
// no sound) on the two outer rings of the map, without the funds the mode charges, when
// CanTerraform forbids it, or for a mode that moves no corner. Otherwise the buildings the
// edit would leave off their level are demolished first, the corners move, the normals,
// levels and vertex buffers follow, and the modes that charge cost kTerrainEditCost and
// play "terrain_up.wav" or "terrain_down.wav".
bool RaiseTerrain(TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t mode);
bool LowerTerrain(TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t mode);
// Digs the cell into a flat pit two levels below its lowest corner (its anchor flag
// cleared) for kDigCost, without a sound; refused like an edit, and without the funds.
bool DigTerrain(TerrainMesh& terrain, std::int32_t row, std::int32_t column);

// Moves the cell's two triangles from whichever land-texture list holds them into the list
// of terrain.currentLandTexture, and makes both lists' index buffers again on the target's
// device (a list left empty gets none). A cell already in that list, or in none, is left
// as it is; row and column are taken into the map.
void PaintTerrainTexture(TerrainMesh& terrain, const DeviceTarget& target, std::int32_t row, std::int32_t column);
