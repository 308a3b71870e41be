/*
 * Turns a cursor position into a map cell and reshapes or repaints cells. Picking reads the shared
 * camera, map and ToolMode and leaves its hit in CursorCell. The height edits follow one path:
 * every refusal comes before any change, then off-level buildings are demolished, corners move in
 * the vertex array, levels, normals and buffers are derived from that array, and the charge comes
 * last. Painting leaves the vertices alone and moves six indices from one land-texture list to
 * another.
 */
#include "gamedata/terrain_editing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/core/camera_view.h"
#include "app/core/game_state.h"
#include "app/core/sound_manager.h"
#include "gamedata/building_types.h"
#include "gamedata/game_data_host.h"
#include "gamedata/map_grid.h"

namespace {

constexpr int kMaxPickSteps = 2000;
constexpr float kPickGroundLift = 0.5f;
constexpr float kDemolishToolHeight = 0.6f;
constexpr float kSlopedGround = 0.8f;
constexpr float kPitchRange = 0.375f;
constexpr float kHeadingRange = -0.49f;
// Keeps the pitch division away from zero when the camera stands straight above its target.
constexpr float kMinHorizontalDistance = 0.01f;
// Corners whose levels lie closer than this count as one level for the whole-cell edits.
constexpr float kSameLevel = 0.2f;
constexpr float kPitDepth = 2.0f;

// A height in levels: 1.6 units a level.
float Level(float height) { return height * 0.625f; }

bool ValidType(std::int32_t type) { return type >= 0 && type < BuildingTypeCount && BuildingTypes != nullptr; }

// Whether the vertex array is the one of the map there is now.
bool MeshOfMap(const TerrainMesh& terrain) {
  // The count ties the mesh to the current MapSize: for 100 it must be 101 * 101 = 10201. Corner
  // computes its index from MapSize, so an array built for another size would be indexed wrongly.
  return terrain.terrainVertices != nullptr && MapExists() && terrain.vertexCount == (MapSize + 1) * (MapSize + 1);
}

// The vertex of corner (row, column) of the grid.
TerrainVertex& Corner(TerrainMesh& terrain, int row, int column) {
  // Corners lie row by row, MapSize + 1 to a row. There is no range check here; the edits pass
  // Editable first.
  return terrain.terrainVertices[row * (MapSize + 1) + column];
}

// The cells an edit may touch: not the two outer rings, whose ground stays the map's rim.
bool Editable(const TerrainMesh& terrain, std::int32_t row, std::int32_t column) {
  // With MapSize 100, rows and columns 1 to 98 pass, so the far corners at row + 1 and column + 1
  // are at most 99 and exist.
  return MeshOfMap(terrain) && row >= 1 && column >= 1 && row <= MapSize - 2 && column <= MapSize - 2;
}

// Without a host the funds read as 0, which refuses every edit that costs something.
float Funds() {
  GameDataHost* host = ActiveGameDataHost();
  return host != nullptr ? host->Funds() : 0.0f;
}

void Charge(float amount) {
  if (GameDataHost* host = ActiveGameDataHost()) host->ChargeFunds(amount);
}

void DemolishOffLevel(std::int32_t row, std::int32_t column, std::int32_t direction) {
  if (GameDataHost* host = ActiveGameDataHost()) host->DemolishOffLevelNeighbours(row, column, direction);
}

void Play(const char* sound) {
  if (GameSoundManager != nullptr) GameSoundManager->Play2D(sound, 0, -1, 0, GUID_NULL, 1);
}

// The corners of cell (r, c) in the order the whole-cell edits visit them.
struct CornerAt {
  int row, column;
};
// The order matters to kEditFirstCornerFree, which stops at the first corner that matches.
void WholeCellCorners(int r, int c, CornerAt out[4]) {
  out[0] = {r, c};
  out[1] = {r, c + 1};
  out[2] = {r + 1, c};
  out[3] = {r + 1, c + 1};
}
// The corner a mode 1 to 4 moves.
CornerAt ModeCorner(int r, int c, std::int32_t mode) {
  switch (mode) {
    case kEditCorner1:
      return {r, c};
    case kEditCorner2:
      return {r + 1, c};
    case kEditCorner3:
      return {r + 1, c + 1};
    default:
      return {r, c + 1};
  }
}

// The mesh after an edit: levels, slopes and normals, and the buffers drawn from it.
void Refresh(TerrainMesh& terrain) {
  // The normals must come first: the buffers are filled from the vertex array they are written
  // into.
  ComputeTerrainNormals(terrain);
  FillTerrainVertexBuffers(terrain);
}

// Modes 0 to 4. RaiseTerrain also uses this as its test for a valid mode, so mode 5 can only
// lower.
bool Charges(std::int32_t mode) { return mode >= kEditWholeCell && mode <= kEditCorner4; }

// With any tool other than 0 and -1 the building adds nothing, so the ray passes through it to the
// ground.
float BuildingHeightUnderPick(const MapCell& cell) {
  if (!ValidType(cell.typeIndex)) return 0.0f;
  const float height = BuildingTypes[cell.typeIndex]->height;
  if (ToolMode == 0) return height;
  if (ToolMode == -1) return height * kDemolishToolHeight;
  return 0.0f;
}

}  // namespace

bool PickCellUnderCursor(const PickView& view, PickPoint& point) {
  if (!MapExists() || view.screenWidth <= 0 || view.screenHeight <= 0) return false;
  const float dx = CameraEye.x - CameraTarget.x, dz = CameraEye.z - CameraTarget.z;
  const float horizontal = std::max(std::sqrt(dx * dx + dz * dz), kMinHorizontalDistance);
  const float pitch = std::atan((CameraEye.y - CameraTarget.y) / horizontal);
  const float halfW = static_cast<float>(view.screenWidth) / 2.0f;
  const float halfH = static_cast<float>(view.screenHeight) / 2.0f;
  // A larger angle looks further down. On a screen 600 high, cursorY 0 gives pitch - 0.375 and
  // cursorY 450 gives pitch + 0.1875.
  const float down = pitch - ((halfH - static_cast<float>(view.cursorY)) / halfH) * kPitchRange;
  // The negative range makes the right half positive: at width 800, cursorX 600 gives (400 - 600)
  // * -0.49 / 400 = 0.245.
  const float side = ((halfW - static_cast<float>(view.cursorX)) * kHeadingRange) / halfW;

  D3DXMATRIX pitchTurn, headingTurn, turn;
  D3DXMatrixRotationX(&pitchTurn, down);
  D3DXMatrixRotationY(&headingTurn, -CameraHeading);
  // Pitch is applied before heading; the other way round the view would tilt about the world's x
  // axis whatever way the camera faces.
  D3DXMatrixMultiply(&turn, &pitchTurn, &headingTurn);
  const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f), upright(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 d, u;
  TransformPointSilent(&d, &ahead, &turn);
  TransformPointSilent(&u, &upright, &turn);
  D3DXMATRIX sideTurn;
  // The sideways turn goes about the view's own upright axis, not the world's, so it stays
  // sideways on the screen when the camera looks down.
  D3DXMatrixRotationAxis(&sideTurn, &u, side);
  const D3DXVECTOR3 straight = d;
  TransformPointSilent(&d, &straight, &sideTurn);

  D3DXVECTOR3 p = CameraEye;
  const float size = static_cast<float>(MapSize);
  for (int step = 0; step < kMaxPickSteps; ++step) {
    p += d;
    const float column = p.x / kCellSize, row = p.z / kCellSize;
    // Tested as floats before the casts, since -0.5 would truncate to cell 0. The ray goes on
    // rather than stopping, because an eye outside the map can still look into it.
    if (!(column >= 0.0f && row >= 0.0f && column < size && row < size)) continue;
    const MapCell* cell = CellOfExistingMap(static_cast<int>(row), static_cast<int>(column));
    if (cell == nullptr) continue;
    float ground = static_cast<float>(cell->MAP_TIP_POLJA) * kLevelHeight + kPickGroundLift;
    ground += BuildingHeightUnderPick(*cell);
    // The factor covers the whole sum, lift and building included: level 5 without a building
    // gives (5 * 1.6 + 0.5) * 0.8 = 6.8.
    if (cell->MAP_POLJE_NAKOSENO) ground *= kSlopedGround;
    if (p.y <= ground) {
      point = PickPoint{column * kCellSize, row * kCellSize};
      CursorCell = CellUnderCursor{std::trunc(row), std::trunc(column)};
      return true;
    }
  }
  return false;
}

// Corners at heights 3.2 and 4.8 are levels 2 and 3: raising goes from 2 to 3, lowering from 3 to
// 2.
EditLevels EditedLevels(const TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t direction) {
  if (direction < 0) {
    const float now = Level(GetMaxCornerHeight(terrain, row, column));
    return {now, now - 1.0f};
  }
  const float now = Level(GetMinCornerHeight(terrain, row, column));
  return {now, now + 1.0f};
}

float LevelGapGrowth(const EditLevels& edit, std::int32_t level) {
  const float ground = static_cast<float>(level);
  // For an edit from 3 to 4, a building on level 3 gives 1 - 0 = 1 (further off), one on level 5
  // gives 1 - 2 = -1 (closer).
  return std::fabs(edit.target - ground) - std::fabs(edit.now - ground);
}

std::int32_t CanTerraform(const TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t direction) {
  std::int32_t result = 2;
  const EditLevels edit = EditedLevels(terrain, row, column, direction);
  // The block includes the edited cell itself. One building left further off decides the answer at
  // once; a gap that stays equal is allowed and counts as 1.
  for (std::int32_t i = row - 1; i <= row + 1; ++i) {
    for (std::int32_t j = column - 1; j <= column + 1; ++j) {
      const MapCell* cell = CellAt(i, j);
      if (cell == nullptr || !ValidType(cell->typeIndex) || BuildingTypes[cell->typeIndex]->flags.terraform != 0)
        continue;
      if (LevelGapGrowth(edit, cell->MAP_TIP_POLJA) > 0.0f) return 0;
      result = 1;
    }
  }
  return result;
}

bool RaiseTerrain(TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t mode) {
  if (!Editable(terrain, row, column) || !Charges(mode) || Funds() < kTerrainEditCost) return false;
  if (CanTerraform(terrain, row, column, kRaiseDirection) == 0) return false;
  // Nothing below can refuse the edit any more, so no building is lost to an edit that does not
  // happen.
  DemolishOffLevel(row, column, kRaiseDirection);
  const float low = Level(GetMinCornerHeight(terrain, row, column));
  if (mode == kEditWholeCell) {
    CornerAt corners[4];
    WholeCellCorners(row, column, corners);
    for (const CornerAt& at : corners) {
      TerrainVertex& v = Corner(terrain, at.row, at.column);
      // Only the lowest corners rise, so a slope is levelled first: levels 2, 2, 3, 3 become 3, 3,
      // 3, 3, and the next raise lifts all four. `low` was read before the loop, so moved corners
      // do not shift the goal.
      if (std::fabs(Level(v.y) - low) < kSameLevel) v.y = (low + 1.0f) * kLevelHeight;
    }
  } else {
    const CornerAt at = ModeCorner(row, column, mode);
    // The neighbouring cells share this corner, so their ground tilts with it.
    Corner(terrain, at.row, at.column).y += kLevelHeight;
  }
  Refresh(terrain);
  Charge(kTerrainEditCost);
  Play("terrain_up.wav");
  return true;
}

bool LowerTerrain(TerrainMesh& terrain, std::int32_t row, std::int32_t column, std::int32_t mode) {
  if (!Editable(terrain, row, column) || mode < kEditWholeCell || mode > kEditFirstCornerFree) return false;
  // The free mode skips the funds test, but the building check below still applies to it.
  if (Charges(mode) && Funds() < kTerrainEditCost) return false;
  if (CanTerraform(terrain, row, column, kLowerDirection) == 0) return false;
  DemolishOffLevel(row, column, kLowerDirection);
  const float high = Level(GetMaxCornerHeight(terrain, row, column));
  if (mode == kEditWholeCell || mode == kEditFirstCornerFree) {
    CornerAt corners[4];
    WholeCellCorners(row, column, corners);
    for (const CornerAt& at : corners) {
      TerrainVertex& v = Corner(terrain, at.row, at.column);
      if (std::fabs(Level(v.y) - high) < kSameLevel) {
        v.y = (high - 1.0f) * kLevelHeight;
        // One corner per call: levels 3, 3, 2, 2 become 2, 3, 2, 2.
        if (mode == kEditFirstCornerFree) break;
      }
    }
  } else {
    const CornerAt at = ModeCorner(row, column, mode);
    Corner(terrain, at.row, at.column).y -= kLevelHeight;
  }
  Refresh(terrain);
  if (Charges(mode)) {
    Charge(kTerrainEditCost);
    Play("terrain_down.wav");
  }
  return true;
}

bool DigTerrain(TerrainMesh& terrain, std::int32_t row, std::int32_t column) {
  // The dig is charged here, so it tests the funds here too, whoever asks for it.
  if (!Editable(terrain, row, column) || Funds() < kDigCost) return false;
  if (CanTerraform(terrain, row, column, kLowerDirection) == 0) return false;
  DemolishOffLevel(row, column, kLowerDirection);
  // Taken once before any corner moves, as each write would change the minimum. Corner levels 2,
  // 3, 3, 4 all end at level 0.
  const float pit = (Level(GetMinCornerHeight(terrain, row, column)) - kPitDepth) * kLevelHeight;
  CornerAt corners[4];
  WholeCellCorners(row, column, corners);
  for (const CornerAt& at : corners) Corner(terrain, at.row, at.column).y = pit;
  MapCells[row][column].MAP_OBJEKT = 0;
  Refresh(terrain);
  Charge(kDigCost);
  return true;
}

void PaintTerrainTexture(TerrainMesh& terrain, const DeviceTarget& target, std::int32_t row, std::int32_t column) {
  if (!MeshOfMap(terrain)) return;
  // The count is a plain field of the record, so it is held to the size of the list array before
  // it bounds any index.
  const int lists = std::clamp(terrain.landTextureCount, 0, kLandTextureCount);
  const int paint = terrain.currentLandTexture;
  if (paint < 0 || paint >= lists) return;
  row = std::clamp(row, 0, MapSize - 1);
  column = std::clamp(column, 0, MapSize - 1);
  const D3DPOOL pool = target.bufferPool != nullptr ? target.bufferPool[0] : D3DPOOL_SYSTEMMEM;
  const int w = MapSize + 1;
  // The cell's corners in the order its triangles use them. With MapSize 100, row 2 and column 3
  // they are a = 205, b = 306, c = 307, d = 206.
  const WORD a = static_cast<WORD>(row * w + column);
  const WORD b = static_cast<WORD>((row + 1) * w + column);
  const WORD c = static_cast<WORD>((row + 1) * w + column + 1);
  const WORD d = static_cast<WORD>(row * w + column + 1);

  for (int k = 0; k < lists; ++k) {
    if (k == paint) continue;
    TerrainIndexList& from = terrain.terrainIndexLists[k];
    if (from.indices == nullptr) continue;
    // Positions counted in full: a list of a large map holds far more than 65535 indices.
    std::int64_t at = -1;
    // Each cell takes a block of six indices, a, b, c, a, c, d, so the first triangle at a
    // multiple of six identifies it.
    for (std::int64_t p = 0; p + 6 <= from.count; p += 6) {
      if (from.indices[p] == a && from.indices[p + 1] == b && from.indices[p + 2] == c) {
        at = p;
        break;
      }
    }
    if (at < 0) continue;

    TerrainIndexList& to = terrain.terrainIndexLists[paint];
    // The target list grows before the source shrinks; if memory runs out, both lists are still as
    // they were and the cell keeps its texture.
    WORD* grown = new (std::nothrow) WORD[static_cast<size_t>(to.count) + 6];
    if (grown == nullptr) return;
    if (to.indices != nullptr && to.count > 0) std::memcpy(grown, to.indices, sizeof(WORD) * to.count);
    // Written in the order the search above expects, so the cell can be found and painted again.
    const WORD block[6] = {a, b, c, a, c, d};
    std::memcpy(grown + to.count, block, sizeof block);
    delete[] to.indices;
    to.indices = grown;
    to.count += 6;
    MakeLandIndexBuffer(terrain, target.device, paint, D3DUSAGE_WRITEONLY, pool, false);

    // The ranges may overlap, hence memmove. With 18 indices and the cell at 6, the six from 12 on
    // move down to 6.
    std::memmove(from.indices + at, from.indices + at + 6, sizeof(WORD) * (from.count - at - 6));
    from.count -= 6;
    // An emptied list goes back to a null array with count 0, the state the search skips and for
    // which no index buffer is made.
    if (from.count == 0) {
      delete[] from.indices;
      from.indices = nullptr;
    }
    MakeLandIndexBuffer(terrain, target.device, k, D3DUSAGE_WRITEONLY, pool, false);
    return;
  }
}
