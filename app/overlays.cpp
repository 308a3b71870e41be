// The overlays that show where the mouse is and what the world tool will do: the cursor
// sprite, the highlighted tile under the terrain and treasure tools, the wire box over the
// building under the cursor, the placement box (green where the building may stand, red
// where it may not) with the additive ghost of the building being placed, and the small
// models that mark the demolish, raise, lower and hunting tools.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/screen_drawing.h"
#include "app/game_app.h"
#include "app/overlays.h"
#include "gamedata/placed_buildings.h"
#include "platform/base/checked_convert.h"

namespace {

constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
// The ambient colour that the drawing functions here put back after using their own.
// render_frame.cpp holds a constant of the same name and value for the world passes, so the two
// have to change together.
constexpr DWORD kSceneAmbient = 0x00666666u;
constexpr DWORD kTileAmbient = 0x0000FF00u;
constexpr DWORD kBoxAmbient = 0xAAFFFFFFu;
constexpr float kCursorWidthShare = 0.019f;
constexpr float kCursorHeightShare = 0.04f;
// The lifts raise an overlay slightly off the ground it lies on; at the same depth the two
// surfaces would flicker through each other.
constexpr float kTileLift = 0.1f;
constexpr float kBoxLift = 0.1f;
constexpr float kGhostLift = 0.1f;
// A quarter turn in radians, so a rotation of 3 becomes 3 * 1.5707964, about 4.712.
constexpr float kHalfPi = 1.5707964f;
// Corners whose heights differ by more than this make a cell too steep to build on.
constexpr float kSteepCell = 0.2f;

const D3DCOLORVALUE kGreen{0.1f, 1.0f, 0.1f, 0.0f};
const D3DCOLORVALUE kRed{1.0f, 0.1f, 0.1f, 0.0f};

// Eight floats, 32 bytes: position, normal and one pair of texture coordinates. The assertion
// below ties the struct to the stride given to SetStreamSource, so a field cannot be added here
// alone.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(MeshVertex) == kMeshVertexSize);

// Copies the data to the start of the buffer; the size is in bytes, not vertices. It returns false
// for a null buffer or a failed lock, and callers then skip their draw. boxVB is shared by the
// tile quad and the boxes, so it has to be filled again before each use, or the draw would show
// the previous shape.
bool FillVertices(IDirect3DVertexBuffer8* buffer, const void* data, UINT bytes) {
  if (buffer == nullptr) return false;
  BYTE* target = nullptr;
  if (FAILED(buffer->Lock(0, bytes, &target, 0)) || target == nullptr) return false;
  std::memcpy(target, data, bytes);
  buffer->Unlock();
  return true;
}

// Guards the lookups in BuildingTypes throughout this file; a cell or selection holding a negative
// type counts as having no building.
bool ValidType(std::int32_t type) { return type >= 0 && type < BuildingTypeCount && BuildingTypes != nullptr; }

// The eight corners of a box from (x0, yb, z0) to (x0 + dx, yb + height, z0 + dz).
void BoxVertices(float x0, float z0, float dx, float dz, float yb, float height, MeshVertex out[8]) {
  // Vertices 0 to 3 run round the bottom face and 4 to 7 lie directly above them in the same
  // order. DrawOverlayBox relies on this: the first four, drawn as a fan, fill the bottom.
  const float x1 = x0 + dx, z1 = z0 + dz, yt = yb + height;
  const float xs[4] = {x0, x0, x1, x1}, zs[4] = {z0, z1, z1, z0};
  const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    out[i] = {xs[i], yb, zs[i], 0, 1, 0, us[i], vs[i]};
    out[i + 4] = {xs[i], yt, zs[i], 0, 1, 0, us[i], vs[i]};
  }
}

// A material lit only by its ambient and emissive colour.
D3DMATERIAL8 GlowMaterial(const D3DCOLORVALUE& colour) {
  // Zeroing the struct leaves diffuse and specular black, so the directional light adds nothing
  // and the box has the same colour from every side.
  D3DMATERIAL8 m{};
  m.Ambient = colour;
  m.Emissive = colour;
  return m;
}

D3DMATERIAL8 ToolMaterial(const D3DCOLORVALUE& diffuse, const D3DCOLORVALUE& ambient) {
  // Unlike GlowMaterial, this one reacts to the lights through its diffuse colour and gives off no
  // light of its own.
  D3DMATERIAL8 m{};
  m.Diffuse = diffuse;
  m.Ambient = ambient;
  return m;
}

}  // namespace

CursorCellOnMap CursorCellNow() {
  // Truncation drops the fraction, so a row of 5.9 becomes 5. The row and column may index
  // MapCells only when onMap is true; without a map the flag is false whatever the numbers are.
  CursorCellOnMap at{TruncateToRange<std::int32_t>(CursorCell.row), TruncateToRange<std::int32_t>(CursorCell.column),
                     false};
  at.onMap = MapExists() && at.row >= 0 && at.column >= 0 && at.row < MapSize && at.column < MapSize;
  return at;
}

void GameApp::UseHardwareOnMixedDevice() {
  // Undoes the switch to software that the overlay draws make. Only a device created with mixed
  // processing can change between the two at run time, so other devices are left alone.
  if (MixedDevice()) device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
}

// Draws a textured quad whose top left corner is the cursor position. Both the menu and the world
// drawing call it after their menus, which puts the cursor on top of them.
void GameApp::RenderMouseCursor() {
  BeginScreenDrawing(device);

  // 1.9 % of the screen's width by 4 % of its height, whatever the display mode.
  const float w = static_cast<float>(screenWidth) * kCursorWidthShare;
  // On an 800 by 600 screen the sprite is 15.2 by 24 pixels.
  const float h = static_cast<float>(screenHeight) * kCursorHeightShare;
  const float x = static_cast<float>(cursorX), y = static_cast<float>(cursorY);
  // The corners go round the quad, as a fan needs: its two triangles are 0-1-2 and 0-2-3.
  const CursorVertex quad[4] = {
      {x, y, 0.0f, 0.5f, kOpaqueWhite, 0, 0.0f, 0.0f},
      {x + w, y, 0.0f, 0.5f, kOpaqueWhite, 0, 1.0f, 0.0f},
      {x + w, y + h, 0.0f, 0.5f, kOpaqueWhite, 0, 1.0f, 1.0f},
      {x, y + h, 0.0f, 0.5f, kOpaqueWhite, 0, 0.0f, 1.0f},
  };
  if (FillVertices(cursorQuadVB, quad, sizeof quad)) {
    device->SetTexture(0, cursorTexture);
    device->SetVertexShader(kCursorVertexFormat);
    device->SetStreamSource(0, cursorQuadVB, sizeof(CursorVertex));
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  }

  // Runs even when the quad could not be filled, because the screen drawing begun above has to be
  // ended either way.
  EndScreenDrawing(device);
  // Hardware processing again on a mixed device; a software device keeps to software.
  if (!MixedDevice()) device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
}

// Lays a quad over one terrain tile, taking the corner heights and texture coordinates from the
// terrain vertices so that it follows the slope. The vertex count has to match the current map,
// since corners are found by row * (MapSize + 1) + column; a 64-cell map needs 65 * 65 = 4225
// vertices.
void GameApp::RenderTileCursor(std::int32_t row, std::int32_t column) {
  if (!MapExists() || terrain.terrainVertices == nullptr || terrain.vertexCount != (MapSize + 1) * (MapSize + 1))
    return;
  // Clamping to MapSize - 1 keeps row + 1 and column + 1 within the last line of vertices.
  row = std::clamp(row, 0, MapSize - 1);
  column = std::clamp(column, 0, MapSize - 1);
  const int w = MapSize + 1;
  // The corners in fan order: (r, c), (r + 1, c), (r + 1, c + 1), (r, c + 1), which are the
  // corners of the edit modes 1 to 4; the mode's corner faces away from the light.
  const int corners[4][2] = {{row, column}, {row + 1, column}, {row + 1, column + 1}, {row, column + 1}};
  const D3DXVECTOR3 light(light0.Direction.x, light0.Direction.y, light0.Direction.z);
  MeshVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    // On a 64-cell map the tile at row 2, column 3 has its second corner at (3, 3), which is
    // vertex 3 * 65 + 3 = 198.
    const TerrainVertex& corner = terrain.terrainVertices[corners[i][0] * w + corners[i][1]];
    // Modes 1 to 4 darken one corner; with any other mode all four normals face the light.
    const bool dark = terrain.terrainCornerMode == i + 1;
    const D3DXVECTOR3 normal = dark ? light : -light;
    // Columns run along x and rows along z, so the corner's second index gives x.
    quad[i] = {kCellSize * static_cast<float>(corners[i][1]),
               corner.y + kTileLift,
               kCellSize * static_cast<float>(corners[i][0]),
               normal.x,
               normal.y,
               normal.z,
               corner.u,
               corner.v};
  }
  // Leaving here is harmless to later passes because no device state has been changed yet.
  if (!FillVertices(boxVB, quad, sizeof quad)) return;
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_AMBIENT, kTileAmbient);
  // A paint index outside the texture array draws the tile without a texture instead of reading
  // past the end.
  const int paint = terrain.currentLandTexture;
  device->SetTexture(0, paint >= 0 && paint < kLandTextureCount ? terrain.landTextures[paint] : nullptr);
  device->SetVertexShader(kMeshVertexFormat);
  device->SetStreamSource(0, boxVB, kMeshVertexSize);
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  // The ambient, the processing mode and the texture go back here for whatever is drawn next, such
  // as the tool model.
  device->SetRenderState(D3DRS_AMBIENT, kSceneAmbient);
  UseHardwareOnMixedDevice();
  device->SetTexture(0, nullptr);
}

// Draws the box that the caller has just put in boxVB. The vertices are already in world
// coordinates, so the world transform has to be the identity; RenderWorld sets it before the
// overlays.
void GameApp::DrawOverlayBox(const D3DCOLORVALUE& colour, bool filledBottom) {
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
  const D3DMATERIAL8 glow = GlowMaterial(colour);
  device->SetMaterial(&glow);
  device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_AMBIENT, kBoxAmbient);
  ClearTextures();
  device->SetVertexShader(kMeshVertexFormat);
  device->SetStreamSource(0, boxVB, kMeshVertexSize);
  // Without the index buffer the wires are left out, but the filled bottom can still be drawn.
  if (boxIB != nullptr) {
    device->SetIndices(boxIB, 0);
    // Twelve edges over eight vertices, so the index buffer has to supply 24 indices.
    device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 8, 0, 12);
  }
  // Uses the first four vertices, the bottom ring written by BoxVertices.
  if (filledBottom) device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  device->SetRenderState(D3DRS_AMBIENT, kSceneAmbient);
  // The emissive source and the material go back to their world values; otherwise the next lit
  // models would take on the box's settings.
  device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  device->SetMaterial(&WorldMaterial);
  UseHardwareOnMixedDevice();
}

// Fits the footprint to the map, tests its cells, draws the box and returns its lower corner,
// which DrawPlacementGhost uses to stand the building inside it. Without a map or a valid type it
// draws nothing and returns the given cell at height 0.
D3DXVECTOR3 GameApp::RenderPlacementBox(std::int32_t row, std::int32_t column) {
  const D3DXVECTOR3 nothing(kCellSize * static_cast<float>(column), 0.0f, kCellSize * static_cast<float>(row));
  if (!MapExists() || !ValidType(SelectedBuildingType)) return nothing;
  const BuildingType& type = *BuildingTypes[SelectedBuildingType];
  // The extents give the size of the drawn box and the footprint gives the cells to test. Both are
  // taken for the same rotation, so the box and the test cover the same ground.
  const FootprintExtents extents = BuildingExtents(type, PlacementRotation);
  const Footprint cells = BuildingFootprint(type, PlacementRotation);
  // The footprint inside the map: shifted back from the far edges, and never before the
  // first row or column, even for a footprint wider than the map.
  row = std::max(row, 0);
  column = std::max(column, 0);
  // On a 64-row map a footprint of 3 rows asked for at row 62 moves to 61 and covers 61 to 63. One
  // of 66 rows would give -2, which the second clamp brings back to 0.
  if (row + cells.rows >= MapSize) row = MapSize - cells.rows;
  if (column + cells.columns >= MapSize) column = MapSize - cells.columns;
  row = std::max(row, 0);
  column = std::max(column, 0);

  // The tests below can turn the colour red but never back to green, so their order does not
  // matter and one failing cell is enough.
  D3DCOLORVALUE colour = kGreen;
  float bottom = static_cast<float>(MapCells[row][column].MAP_TIP_POLJA) * kLevelHeight + kBoxLift;
  // The loops stop at the map's edge as well, which matters for a footprint larger than the map.
  for (std::int32_t r = row; r < row + cells.rows && r < MapSize; ++r) {
    for (std::int32_t c = column; c < column + cells.columns && c < MapSize; ++c) {
      const MapCell& cell = MapCells[r][c];
      const float ground = static_cast<float>(cell.MAP_TIP_POLJA) * kLevelHeight;
      // Raises the box to clear higher ground under the footprint. The comparison is with the
      // lifted height, so a cell no more than 0.1 above the earlier base does not move it.
      if (ground > bottom) bottom = ground + kBoxLift;
      if (std::fabs(GetMaxCornerHeight(r, c) - GetMinCornerHeight(r, c)) > kSteepCell) colour = kRed;
      // A standing building blocks the cell unless its type may be built over; a cell without a
      // valid type passes.
      if (ValidType(cell.typeIndex) && BuildingTypes[cell.typeIndex]->flags.buildOver == 0) colour = kRed;
    }
  }
  if (!IsBuildingTypeAvailable(SelectedBuildingType)) colour = kRed;

  const float x0 = kCellSize * static_cast<float>(column), z0 = kCellSize * static_cast<float>(row);
  MeshVertex box[8];
  BoxVertices(x0, z0, extents.x, extents.z, bottom, type.height, box);
  // The corner is returned even if the box could not be drawn, so the ghost still gets its place.
  if (FillVertices(boxVB, box, sizeof box)) DrawOverlayBox(colour, true);
  return D3DXVECTOR3(x0, bottom, z0);
}

// Boxes the building under the cursor and then moves CursorCell to that building's anchor, so code
// that reads CursorCell afterwards gets the anchor, not the cell pointed at. With no building
// there, or in InsideBuildingMode, CursorCell stays as it was.
void GameApp::RenderFootprintBox(std::int32_t row, std::int32_t column) {
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr || !ValidType(cell->typeIndex) || InsideBuildingMode) return;
  const BuildingType& type = *BuildingTypes[cell->typeIndex];
  const FootprintExtents extents = BuildingExtents(type, cell->MAP_ROTIRAN);
  const Footprint cells = BuildingFootprint(type, cell->MAP_ROTIRAN);
  // The building's anchor among the cells it may reach from here; a building whose anchor
  // is not found keeps the box on the cell under the cursor.
  std::int32_t anchorRow = row, anchorColumn = column;
  float bottom = static_cast<float>(cell->MAP_TIP_POLJA) * kLevelHeight + kBoxLift;
  // The cursor may be on any cell of the building, so the search reaches back by the footprint and
  // forward by the footprint less one. For 2 by 3 cells at row 10, column 20, it covers rows 8 to
  // 11 and columns 17 to 22.
  for (std::int32_t r = std::max(row - cells.rows, 0); r <= row + cells.rows - 1 && r < MapSize; ++r) {
    for (std::int32_t c = std::max(column - cells.columns, 0); c <= column + cells.columns - 1 && c < MapSize; ++c) {
      const MapCell& other = MapCells[r][c];
      // Compares the placed building's id, not its type, so a neighbour of the same type is not
      // mistaken for part of this one.
      if (other.MAP_ID_POSTAVLJENIH != cell->MAP_ID_POSTAVLJENIH) continue;
      // The search goes on after finding the anchor, because the remaining cells can still raise
      // the bottom of the box.
      if (other.MAP_OBJEKT) {
        anchorRow = r;
        anchorColumn = c;
      }
      const float ground = static_cast<float>(other.MAP_TIP_POLJA) * kLevelHeight;
      if (ground > bottom) bottom = ground + kBoxLift;
    }
  }
  MeshVertex box[8];
  BoxVertices(kCellSize * static_cast<float>(anchorColumn), kCellSize * static_cast<float>(anchorRow), extents.x,
              extents.z, bottom, type.height, box);
  if (FillVertices(boxVB, box, sizeof box)) DrawOverlayBox(kGreen, false);
  // Whole numbers are stored, so CursorCellNow gives back exactly this cell when the demolish
  // marker asks for it.
  CursorCell = CellUnderCursor{static_cast<float>(anchorRow), static_cast<float>(anchorColumn)};
}

// Draws a tool's untextured model with the given look and place, then its tweened part if it has
// one. On return the world transform is the identity and the ambient and material are the world's,
// as the following passes expect.
void GameApp::DrawToolModel(const BuildingType* tool, const D3DMATERIAL8& look, DWORD ambient,
                            const D3DXMATRIX& world) {
  if (tool == nullptr) return;
  device->SetTexture(0, nullptr);
  device->SetMaterial(&look);
  device->SetRenderState(D3DRS_AMBIENT, ambient);
  SetWorldTransform(world);
  device->SetVertexShader(kMeshVertexFormat);
  DrawMeshPart(device, tool->models.main);
  if (TweenPresent(tool->models.tween)) {
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
    device->SetVertexShader(vertexShaders[1]);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    // The sine runs from -1 to 1 and is mapped to 0 to 1, so the part swings between its two
    // shapes; a sine of 0 gives 0.5. Render states take a DWORD, so the float goes in as its bit
    // pattern, not as a converted number.
    device->SetRenderState(D3DRS_TWEENFACTOR, FloatBits((std::sin(tickCounter) + 1.0f) * 0.5f));
    DrawTweenSet(device, tool->models.tween, false);
    // Left on, tweening would apply to the ordinary meshes drawn next, which have no second shape.
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    if (MixedDevice() && ObjectsHw == 1) device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
  }
  D3DXMATRIX identity;
  SetWorldTransform(*D3DXMatrixIdentity(&identity));
  device->SetRenderState(D3DRS_AMBIENT, kSceneAmbient);
  device->SetMaterial(&WorldMaterial);
}

// Takes the corner returned by RenderPlacementBox, so box and ghost agree after the footprint has
// been shifted to fit the map.
void GameApp::DrawPlacementGhost(const D3DXVECTOR3& corner) {
  if (!ValidType(SelectedBuildingType)) return;
  const BuildingType& type = *BuildingTypes[SelectedBuildingType];
  const FootprintExtents extents = BuildingExtents(type, PlacementRotation);
  D3DXMATRIX turn, move, world;
  D3DXMatrixRotationY(&turn, static_cast<float>(PlacementRotation) * kHalfPi);
  // Half the extents takes the model's origin from the corner to the middle: corner (30, 12) with
  // extents 6 by 3 gives x 33 and z 13.5. The turn has to come first in the product, or the model
  // would swing round the world's origin.
  D3DXMatrixTranslation(&move, corner.x + extents.x / 2.0f, corner.y + kGhostLift, corner.z + extents.z / 2.0f);
  D3DXMatrixMultiply(&world, &turn, &move);
  SetWorldTransform(world);
  // The ghost leaves no depth behind, so it cannot hide things drawn later. Each source colour is
  // multiplied by itself and added to the picture: 0.5 adds 0.25 and black adds nothing.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  device->SetVertexShader(kMeshVertexFormat);
  device->SetTexture(0, type.models.texture);
  for (const MeshPart* part : {&type.models.main, &type.models.p, &type.models.t, &type.models.r})
    DrawMeshPart(device, *part);
  // Puts back the colour operation, depth writes and blending, but not the blend factors; a pass
  // that turns blending on has to choose its own.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  D3DXMATRIX identity;
  SetWorldTransform(*D3DXMatrixIdentity(&identity));
}

// Picks the overlay for the current tool. It runs late in RenderWorld, with the world transform at
// the identity and stage 1 off.
void GameApp::RenderToolOverlays() {
  // A cell under the cursor that lies off the map (a smaller map replaced a larger one,
  // or nothing was picked yet) shows no overlay.
  const CursorCellOnMap cell = CursorCellNow();
  // Mode 1 without a selected type goes on to the switch, where no case matches and nothing is
  // drawn.
  if (ToolMode == 1 && SelectedBuildingType >= 0) {
    if (!ValidType(SelectedBuildingType) || !cell.onMap) return;
    // Graphics are loaded when the type is first shown, and before the ghost needs its models.
    if (!BuildingTypes[SelectedBuildingType]->graphicsLoaded) LoadBuildingTypeGraphics(SelectedBuildingType);
    // The box is drawn first, as the argument, and its corner then places the ghost.
    DrawPlacementGhost(RenderPlacementBox(cell.row, cell.column));
    return;
  }
  if (!cell.onMap) return;
  const float level = static_cast<float>(MapCells[cell.row][cell.column].MAP_TIP_POLJA) * kLevelHeight + kTileLift;
  D3DXMATRIX onCell;
  D3DXMatrixTranslation(&onCell, kCellSize * static_cast<float>(cell.column) + 1.5f, level,
                        kCellSize * static_cast<float>(cell.row) + 1.5f);
  const D3DMATERIAL8 green = ToolMaterial({0.1f, 0.8f, 0.1f, 0.0f}, {0.1f, 1.0f, 0.1f, 0.0f});
  switch (ToolMode) {
    case 0:
      RenderFootprintBox(cell.row, cell.column);
      break;
    case -1: {
      RenderFootprintBox(cell.row, cell.column);
      // The marker spans the building the box has just moved the cursor cell to.
      const CursorCellOnMap anchor = CursorCellNow();
      if (!anchor.onMap) break;
      const MapCell& under = MapCells[anchor.row][anchor.column];
      float sx = 1.0f, sz = 1.0f;
      if (ValidType(under.typeIndex)) {
        const FootprintExtents extents = BuildingExtents(*BuildingTypes[under.typeIndex], under.MAP_ROTIRAN);
        // The added 0.1 keeps a width of two whole cells just above 2, so that rounding cannot
        // make the integer cast below give 1.
        sx = (extents.x + 0.1f) / kCellSize;
        sz = (extents.z + 0.1f) / kCellSize;
      }
      D3DXMATRIX scale, tilt, move, world;
      // The depth scale goes on y because the quarter turn about x that follows turns the model's
      // y axis into z.
      D3DXMatrixScaling(&scale, 1.1f * sx, 1.1f * sz, 1.0f);
      D3DXMatrixRotationX(&tilt, kHalfPi);
      D3DXMatrixTranslation(
          &move, kCellSize * static_cast<float>(anchor.column) + static_cast<float>(static_cast<int>(sx)) * 1.5f,
          static_cast<float>(under.MAP_TIP_POLJA) * kLevelHeight + kTileLift,
          kCellSize * static_cast<float>(anchor.row));
      // Scale, tilt and move have to be multiplied in this order. D3DXMatrixMultiply allows the
      // result to be one of its operands, as in the second call.
      D3DXMatrixMultiply(&world, &scale, &tilt);
      D3DXMatrixMultiply(&world, &world, &move);
      DrawToolModel(heldModels.toolModels[2], ToolMaterial({0.8f, 0.0f, 0.1f, 0.0f}, {0.8f, 0.1f, 0.1f, 0.0f}),
                    0x99555555u, world);
      break;
    }
    case 2:
    case -2:
      RenderTileCursor(cell.row, cell.column);
      DrawToolModel(heldModels.toolModels[ToolMode == 2 ? 0 : 1], green, 0xAA555555u, onCell);
      break;
    case 3:
    case -3:
      RenderTileCursor(cell.row, cell.column);
      DrawToolModel(heldModels.huntingModel, ToolMaterial({0.9f, 0.9f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}),
                    0xAA888800u, onCell);
      break;
    default:
      break;
  }
}
