/*
 * Makes a random map and turns it into what the device draws. Strokes and noise set the cells'
 * levels, BuildTerrainVertices raises the vertex array from them, and UpdateCellLevels and
 * ComputeTerrainNormals later write levels back from the vertex heights. The vertex array and the
 * index lists stay in memory and the device buffers are copies, so a display change can rebuild
 * the buffers from them. Buffers have to be made before they are filled, vertex buffers before
 * index buffers, and index lists before land index buffers.
 */
#include "gamedata/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "gamedata/building_graphics.h"
#include "gamedata/data_tables.h"
#include "gamedata/game_data_host.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"

char LandTexturePrefix[kTexturePrefixSize] = "";
char CausticTexturePrefix[kTexturePrefixSize] = "";
char SurfaceTexturePrefix[kTexturePrefixSize] = "";

// Indices into the vertices FillTerrainVertexBuffers lays out, in that order: 0 to 23 are the
// floor, five per row but four in the middle one, and 24 to 27 the water corners. The four quads
// around the left-out middle vertex have no triangles, which is the hole the terrain fills.
// Reordering the vertices there means rewriting this table.
const WORD kEnvironmentIndices[kEnvironmentIndexCount] = {
    0,  5,  6,  0,  6,  1,  1,  6,  7,  1,  7,  2,  2,  7,  8,  2,  8,  3,  3,  8,  9,  3,  9,  4,  5,  10,
    11, 5,  11, 6,  8,  12, 13, 8,  13, 9,  10, 14, 15, 10, 15, 11, 12, 17, 18, 12, 18, 13, 14, 19, 20, 14,
    20, 15, 15, 20, 21, 15, 21, 16, 16, 21, 22, 16, 22, 17, 17, 22, 23, 17, 23, 18, 24, 27, 26, 24, 25, 27};

namespace {

constexpr DWORD kSoftwareUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
constexpr DWORD kLandTexturePriority = 3;
constexpr float kFloorTextureScale = 8.0f;

int Coin() { return platform::rand() % 2; }

// Locks the whole buffer and lets `write` fill it; nothing is written when there is no
// buffer or the lock fails.
template <typename Buffer, typename Write>
bool WriteBuffer(Buffer* buffer, UINT size, Write write) {
  if (buffer == nullptr) return false;
  BYTE* data = nullptr;
  if (FAILED(buffer->Lock(0, size, &data, 0)) || data == nullptr) return false;
  write(data);
  buffer->Unlock();
  return true;
}

// One row of a ridge or valley stroke: the column offsets it covers, and the steps in which
// a rise above `above` is redrawn as a coin plus `coinAdd`.
struct StrokeRow {
  int kFrom, kTo;
  unsigned softSteps;  // bit s set: softened in step s
  int above, coinAdd;
};

// A ridge (sign +1) or valley (-1): four steps down the rows from a random start inside
// the border, each with a drift of -1, 0 or 1 columns per row.
struct StrokeShape {
  // The rise at column offset k is base minus |k| plus a coin, at most cap. A ridge so rises 3
  // from its middle out to offset 2 and 0 or 1 at offset 5; a valley sinks 2 in the middle and 1
  // or 2 at offset 2.
  int sign, cap, base;
  const StrokeRow* rows;
  int rowCount;
};

// Only the first two rows of step 0 and the last two of step 3 are softened, so a ridge of 12 rows
// tapers at both ends: its outermost rows rise by at most 2.
constexpr StrokeRow kRidgeRows[] = {
    {-5, 5, 1u << 0, 1, 1}, {-5, 4, (1u << 0) | (1u << 3), 2, 2}, {-4, 5, 1u << 3, 1, 1}};
constexpr StrokeRow kValleyRows[] = {{-2, 2, 1u << 0, 1, 0}, {-2, 2, 1u << 3, 1, 0}};
constexpr StrokeShape kRidge{1, 3, 5, kRidgeRows, 3};
constexpr StrokeShape kValley{-1, 2, 3, kValleyRows, 2};
constexpr int kStrokeSteps = 4;

// The row only grows, while the drift, drawn once per step, shifts a ridge by up to 3 columns in
// that step. The start is drawn from 5 to n - 6, which needs n above 10.
void Stroke(const StrokeShape& shape) {
  const int n = MapSize;
  int row = platform::rand() % (n - 10) + 5;
  int column = platform::rand() % (n - 10) + 5;
  for (int step = 0; step < kStrokeSteps; ++step) {
    const int drift = platform::rand() % 3 - 1;
    for (int r = 0; r < shape.rowCount; ++r) {
      if (row >= n) return;  // the stroke has left the map
      const StrokeRow& strip = shape.rows[r];
      for (int k = strip.kFrom; k <= strip.kTo; ++k) {
        int h = std::min(shape.cap, Coin() + shape.base - std::abs(k));
        if ((strip.softSteps & (1u << step)) != 0 && h > strip.above) h = Coin() + strip.coinAdd;
        // Strokes add to what is there, so crossing ridges pile up and valleys cut into them;
        // columns beside the map have no cell and are passed over.
        if (MapCell* cell = CellAt(row, column + k)) cell->MAP_TIP_POLJA += shape.sign * h;
      }
      ++row;
      column += drift;
    }
  }
}

bool MeshExists(const TerrainMesh& terrain) { return terrain.terrainVertices != nullptr && MapExists(); }

// The map size buffers are made for: 0 for a size no map can have, so that no size read
// from a file makes the buffer arithmetic overflow.
int BufferMapSize() { return IsAcceptedMapSize(MapSize) ? MapSize : 0; }

}  // namespace

// All draws come from one sequence seeded with the clock, so their order and number, here and in
// ScatterResourcesAndTreasure, decide the map a seed gives. The two parameters are kept even when
// there is no map.
void GenerateRandomTerrain(TerrainMesh& terrain, int a, int b, const ResourceTables& goods) {
  terrain.randomMapParams[0] = a;
  terrain.randomMapParams[1] = b;
  if (!MapExists()) return;
  const double clock = GameClock;
  // Converting a double outside the range of unsigned is undefined, so a negative, huge or NaN
  // clock seeds with 0.
  platform::srand(clock >= 0.0 && clock < 4294967296.0 ? static_cast<unsigned>(clock) : 0u);
  const int n = MapSize;
  for (int i = 0; i < n / 7; ++i) Stroke(kRidge);
  for (int i = 0; i < n / 12; ++i) Stroke(kValley);

  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      MapCell& cell = MapCells[row][column];
      const int noise = platform::rand();
      // Draws of 0 to 299 raise the cell one level and 301 to 599 lower it; 300 and the rest leave
      // it.
      if (noise < 300) {
        ++cell.MAP_TIP_POLJA;
      } else if (noise > 300 && noise < 600) {
        --cell.MAP_TIP_POLJA;
      }
      // The sunken border: the outer ring at level 0, the ring inside it at level 1.
      if (row == 1 || column == 1 || row == n - 2 || column == n - 2) cell.MAP_TIP_POLJA = 1;
      // Set after the inner ring so that it wins where both tests hold: cell (0, 1) is first put
      // to 1 and ends at 0.
      if (row == 0 || column == 0 || row == n - 1 || column == n - 1) cell.MAP_TIP_POLJA = 0;

      cell.MAP_POLJE_NAKOSENO = 0;
      cell.MAP_VRIJEME_POSTAVLJANJA = 0.0f;
      cell.MAP_FAZA_IZGRADNJE = 0;
      cell.MAP_WORKING = 0;
      cell.MAP_SPOJENO_S = cell.MAP_SPOJENO_V = cell.MAP_SPOJENO_K = cell.MAP_SPOJENO_LJ = 0;
      cell.MAP_KUT_ANTENA = 0.0f;
      cell.MAP_ROTIRAN = 0;
      cell.MAP_D = 0.0f;
      cell.MAP_VIDLJIV = 0;
      cell.MAP_VRIJEME_POMAKA = 0.0f;
      cell.MAP_FAZA_REKLAME = 0;
      cell.MAP_FAZA_REKLAME_S = 0;
      cell.MAP_TRENUNTNA_TEXTURA_NIGHT = 0;
      cell.MAP_INDEX_INFO = 0;
      cell.MAP_TREASURE_VISIBLE = 0;
      cell.MAP_DOCKING = 0;
      cell.lastMakeTime = 0.0f;
      // -1 is no building; ComputeTerrainNormals takes an index from 0 up as one.
      cell.typeIndex = -1;
      cell.MAP_ID = -1;
      cell.MAP_ID_GRUPE = -1;
      cell.MAP_WORKING_ENABLED = 1;
      std::memcpy(cell.MAP_TREASURE, "-1", 3);
      cell.MAP_VRIJEME_REKLAME = static_cast<float>(platform::rand() % 4000);
      cell.MAP_VRIJEME_REKLAME_S = static_cast<float>(platform::rand() % 4000);
      cell.MAP_VRIJEME_TEXTURE_NIGHT = static_cast<float>(platform::rand() % 4000);
    }
  }
  ScatterResourcesAndTreasure(terrain, goods);
}

// Works in separate walks, because a deposit spreads into neighbours whose arrays must already be
// made and seeded. Treasure goes in with the arrays, then deposits are seeded at 1.0, then spread.
void ScatterResourcesAndTreasure(const TerrainMesh& terrain, const ResourceTables& goods) {
  if (!MapExists()) return;
  const int n = MapSize;
  const int types = std::max(goods.resourceCount, 0);
  MapCellResourceCount = types;
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      MapCell& cell = MapCells[row][column];
      // Frees the amounts of an earlier map, so the pointer has to be null or an owned array. A
      // failed allocation below leaves null, which the later walks test for.
      delete[] cell.MAP_KOLICINA_RESURSA;
      cell.MAP_KOLICINA_RESURSA = types > 0 ? new (std::nothrow) float[types]() : nullptr;
      // Without treasure types there is no treasure to bury.
      if (platform::rand() % 100 < 3 && goods.treasureCount > 0 && goods.treasures != nullptr) {
        const ResourceType& treasure = goods.treasures[platform::rand() % goods.treasureCount];
        // The key may fill its array without a terminator, so the length is bounded and the copy
        // cut to leave room for one.
        const size_t length = strnlen(treasure.key, sizeof treasure.key);
        const size_t kept = std::min(length, sizeof cell.MAP_TREASURE - 1);
        std::memcpy(cell.MAP_TREASURE, treasure.key, kept);
        cell.MAP_TREASURE[kept] = '\0';
        cell.MAP_TREASURE_VISIBLE = platform::rand() % 100 < 5 ? 1 : 0;
      }
    }
  }
  // The second parameter widens the band of draws that seed a deposit: 0 leaves 3301 to 3499, 199
  // values, and 1 leaves 3301 to 4299, 999 values.
  const int richUpper = terrain.randomMapParams[1] * 800 + 3500;
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      float* amounts = MapCells[row][column].MAP_KOLICINA_RESURSA;
      for (int t = 0; t < types; ++t) {
        const int a = platform::rand();
        if (amounts != nullptr) amounts[t] = (a > 3300 && a < richUpper) ? 1.0f : 0.0f;
      }
    }
  }
  // Spreads a deposit over the block of the given radius around (row, column): cells still
  // empty get `low`, or `high` with the given chance in percent.
  auto spread = [n](int row, int column, int t, int radius, float low, float high, int chance) {
    for (int r = std::max(row - radius, 0); r <= std::min(row + radius, n - 1); ++r) {
      for (int c = std::max(column - radius, 0); c <= std::min(column + radius, n - 1); ++c) {
        float* amounts = MapCells[r][c].MAP_KOLICINA_RESURSA;
        // Cells that hold anything are kept, the deposit itself among them, so a later spread does
        // not lower an earlier one.
        if (amounts == nullptr || amounts[t] > 0.0f) continue;
        amounts[t] = low;
        if (platform::rand() % 100 < chance) amounts[t] = high;
      }
    }
  };
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      for (int t = 0; t < types; ++t) {
        float* amounts = MapCells[row][column].MAP_KOLICINA_RESURSA;
        // The inner block is filled first with 0.81 or 1.0, leaving the wider spread only the ring
        // around it for 0.5 or 0.65. A neighbour raised to 1.0 and reached later in this walk
        // spreads in its turn, so one seed can grow into a field.
        if (amounts != nullptr && amounts[t] == 1.0f) {
          spread(row, column, t, 1, 0.81f, 1.0f, 50);
          spread(row, column, t, 2, 0.5f, 0.65f, 30);
        }
        if (platform::rand() < 600 && amounts != nullptr && amounts[t] < 0.8f) amounts[t] = 0.15f;
        // The number is dropped, but the draw moves the sequence on; without it a seed would give
        // another map.
        platform::rand();
      }
    }
  }
}

// A vertex takes the level of the cell whose smallest row and column it marks. The extra last row
// and column of vertices have no such cell and repeat the level of the last one. Normals point
// straight up until ComputeTerrainNormals tilts them.
void BuildTerrainVertices(TerrainMesh& terrain) {
  if (!MeshExists(terrain)) return;
  const int n = MapSize;
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c <= n; ++c) {
      const MapCell& cell = MapCells[std::min(r, n - 1)][std::min(c, n - 1)];
      TerrainVertex& v = terrain.terrainVertices[r * (n + 1) + c];
      v.x = kCellSize * static_cast<float>(c);
      v.y = kLevelHeight * static_cast<float>(cell.MAP_TIP_POLJA);
      v.z = kCellSize * static_cast<float>(r);
      v.nx = 0.0f;
      v.ny = 1.0f;
      v.nz = 0.0f;
      v.u = static_cast<float>(c);
      v.v = static_cast<float>(r);
      v.s = 0.05f * static_cast<float>(c);
      v.t = 0.05f * static_cast<float>(r);
    }
  }
}

void FillTerrainVertexBuffers(TerrainMesh& terrain) {
  const int n = BufferMapSize();
  terrain.vertexCount = (n + 1) * (n + 1);
  if (MeshExists(terrain)) {
    const UINT count = static_cast<UINT>(terrain.vertexCount);
    const TerrainVertex* vertices = terrain.terrainVertices;
    // Each vertex is split over two streams: position, normal and u, v go here, the s, t pair into
    // its own buffer. The copies rely on those members lying together in TerrainVertex, these
    // eight at its start.
    auto firstEight = [vertices, count](BYTE* data) {
      for (UINT i = 0; i < count; ++i) std::memcpy(data + i * kTerrainVertexStride, &vertices[i], 8 * sizeof(float));
    };
    WriteBuffer(terrain.terrainSoftVB, count * kTerrainVertexStride, firstEight);
    WriteBuffer(terrain.terrainUv2VB, count * kTerrainUv2Stride, [vertices, count](BYTE* data) {
      for (UINT i = 0; i < count; ++i) std::memcpy(data + i * kTerrainUv2Stride, &vertices[i].s, 2 * sizeof(float));
    });
    WriteBuffer(terrain.terrainVB, count * kTerrainVertexStride, firstEight);
  }

  // The floor around the map in five rows, with the square the terrain covers left open
  // in the middle row, and the water surface high above.
  struct EnvironmentVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  EnvironmentVertex env[kEnvironmentVertexCount];
  for (EnvironmentVertex& v : env) v = {0, 0, 0, 0, 1, 0, 0, 0};
  // Half the map's width: at 100 cells e is 150, the floor runs from -150 to 450 and its hole from
  // 0 to 300, where the terrain lies.
  const float e = 1.5f * static_cast<float>(n);
  int next = 0;
  for (int row = 0; row < 5; ++row) {
    for (int k = 0; k < 5; ++k) {
      if (row == 2 && k == 2) continue;
      EnvironmentVertex& v = env[next++];
      v.x = e * static_cast<float>(k - 1);
      v.z = e * static_cast<float>(row - 1);
      v.u = static_cast<float>(k) * kFloorTextureScale;
      v.v = static_cast<float>(row) * kFloorTextureScale;
    }
  }
  const float corners[4][4] = {{-e, -e, 0, 0}, {3 * e, -e, 4, 0}, {-e, 3 * e, 0, 4}, {3 * e, 3 * e, 4, 4}};
  for (const auto& corner : corners) {
    EnvironmentVertex& v = env[next++];
    v.x = corner[0];
    v.y = kWaterSurfaceHeight;
    v.z = corner[1];
    v.u = corner[2];
    v.v = corner[3];
  }
  WriteBuffer(terrain.environmentVB, sizeof env, [&env](BYTE* data) { std::memcpy(data, env, sizeof env); });
}

namespace {

// The heights of the cell's four corners, for a cell inside the mesh.
void CornerHeightsOf(const TerrainVertex* v, int row, int column, float (&heights)[4]) {
  const int w = MapSize + 1;
  heights[0] = v[row * w + column].y;
  heights[1] = v[(row + 1) * w + column].y;
  heights[2] = v[(row + 1) * w + column + 1].y;
  heights[3] = v[row * w + column + 1].y;
}

// The same for any cell; false outside the map or without a mesh.
bool CornerHeights(const TerrainMesh& terrain, int row, int column, float (&heights)[4]) {
  if (!MeshExists(terrain) || row < 0 || column < 0 || row >= MapSize || column >= MapSize) return false;
  CornerHeightsOf(terrain.terrainVertices, row, column, heights);
  return true;
}

}  // namespace

float GetMaxCornerHeight(const TerrainMesh& terrain, int row, int column) {
  float h[4];
  return CornerHeights(terrain, row, column, h) ? std::max({h[0], h[1], h[2], h[3]}) : 0.0f;
}

float GetMinCornerHeight(const TerrainMesh& terrain, int row, int column) {
  float h[4];
  return CornerHeights(terrain, row, column, h) ? std::min({h[0], h[1], h[2], h[3]}) : 0.0f;
}

namespace {

// The level and slope flag of each cell of one row from its corners.
void UpdateRowLevels(const TerrainVertex* v, int row) {
  MapCell* cells = MapCells[row];
  for (int column = 0; column < MapSize; ++column) {
    MapCell& cell = cells[column];
    float h[4];
    CornerHeightsOf(v, row, column, h);
    const float high = std::max({h[0], h[1], h[2], h[3]});
    const float low = std::min({h[0], h[1], h[2], h[3]});
    // Corners within 0.01 of each other count as level, so rounding makes no slope. The flag is
    // set here but not cleared.
    if (high - low > 0.01f) cell.MAP_POLJE_NAKOSENO = 1;
    // The highest corner decides. The 0.01 away from zero keeps truncation from losing a level to
    // rounding: 3.2 gives 2.01 and so 2, -1.6 gives -1.01 and so -1.
    const float level = high >= 0.0f ? high * 0.625f + 0.01f : high * 0.625f - 0.01f;
    // Heights may come from a saved game: converted within the level's range.
    cell.MAP_TIP_POLJA = TruncateToRange<std::int32_t>(level);
  }
}

// The treasure objects settle on the cells' new levels.
void ReseatTreasureObjects() {
  if (GameDataHost* host = ActiveGameDataHost()) host->ReseatTreasure();
}

}  // namespace

void UpdateCellLevels(TerrainMesh& terrain) {
  if (!MeshExists(terrain)) return;
  for (int row = 0; row < MapSize; ++row) UpdateRowLevels(terrain.terrainVertices, row);
  ReseatTreasureObjects();
}

// Refreshes the cells' levels too, so UpdateCellLevels need not be called beside it. The tilt
// comes from height differences between neighbouring vertices; ny is left as it was.
void ComputeTerrainNormals(TerrainMesh& terrain) {
  if (!MeshExists(terrain)) return;
  const int n = MapSize;
  const int w = n + 1;
  TerrainVertex* v = terrain.terrainVertices;
  // The levels of a row of cells and the slopes along z that read the same row's building
  // types, in one walk over the cells; neither reads what the other writes, and the slopes
  // go row after row as before.
  for (int row = 0; row < n; ++row) {
    UpdateRowLevels(v, row);
    const int i = row + 1;
    // The last cell row gets its levels only: its slope would read a vertex row beyond the grid.
    if (i > n - 1) continue;
    for (int j = 0; j <= n - 1; ++j) {
      // The slope is written one vertex row ahead of the building test. Row i got its slope in the
      // previous turn, and 0.7 now replaces it where cell (i - 1, j) holds a building; walking the
      // rows backwards would let the slope wipe that out. A rise of 1.6 from row i to i + 1 gives
      // -0.8.
      v[(i + 1) * w + j].nz = -(v[(i + 1) * w + j].y - v[i * w + j].y) * 0.5f;
      if (MapCells[i - 1][j].typeIndex >= 0) v[i * w + j].nz = 0.7f;
    }
  }
  ReseatTreasureObjects();
  for (int i = 1; i <= n - 2; ++i) {
    // Here i is the column and j the row, the other way round from above. Ground rising towards
    // higher columns gives a negative nx.
    for (int j = 0; j <= n - 1; ++j) v[j * w + i].nx = (v[j * w + i].y - v[j * w + i + 1].y) * 0.375f;
  }
  // The far rows keep the normals computed for them like every other row: the grid has no
  // border ring of extra vertices behind it that would be lit flat.
}

// Gives each cell to one land texture at random, as two triangles in that texture's list. A second
// call deals the textures out anew.
void BuildTerrainIndexLists(TerrainMesh& terrain) {
  const int lists = std::clamp(terrain.landTextureCount, 0, kLandTextureCount);
  for (TerrainIndexList& indexList : terrain.terrainIndexLists) {
    delete[] indexList.indices;
    indexList = {nullptr, 0};
  }
  if (!MapExists() || lists == 0) return;
  const int n = MapSize;
  const int w = n + 1;
  std::vector<WORD> staged[kLandTextureCount];
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int k = platform::rand() % lists;
      const int corner[4] = {r * w + c, (r + 1) * w + c, (r + 1) * w + c + 1, r * w + c + 1};
      // Both triangles share the diagonal from corner 0 to corner 2: on a 100-cell map cell (0, 0)
      // gives 0, 101, 102 and 0, 102, 1. A 16-bit index reaches 65535, so maps up to 255 cells
      // fit.
      for (int index : {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]})
        staged[k].push_back(static_cast<WORD>(index));
    }
  }
  for (int k = 0; k < lists; ++k) {
    if (staged[k].empty()) continue;
    TerrainIndexList& indexList = terrain.terrainIndexLists[k];
    indexList.indices = new (std::nothrow) WORD[staged[k].size()];
    if (indexList.indices == nullptr) continue;
    std::copy(staged[k].begin(), staged[k].end(), indexList.indices);
    indexList.count = static_cast<std::int32_t>(staged[k].size());
  }
}

void CreateTerrainIndexBuffers(TerrainMesh& terrain, const DeviceTarget& target) {
  IDirect3DDevice8* device = target.device;
  for (int k = 0; k < kLandTextureCount; ++k)
    MakeLandIndexBuffer(terrain, device, k, D3DUSAGE_WRITEONLY, target.bufferPool[3], true);

  const int n = BufferMapSize();
  // Both directions have n + 1 lines of n segments with two ends each, which makes 40400 words at
  // 100 cells.
  const UINT gridWords = static_cast<UINT>(4 * n * (n + 1));
  ReleaseAndClear(terrain.environmentIB);
  ReleaseAndClear(terrain.gridLineIB);
  if (device != nullptr) {
    if (FAILED(device->CreateIndexBuffer(sizeof kEnvironmentIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         target.bufferPool[1], &terrain.environmentIB)))
      terrain.environmentIB = nullptr;
    if (n > 0 && FAILED(device->CreateIndexBuffer(gridWords * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                  target.bufferPool[1], &terrain.gridLineIB)))
      terrain.gridLineIB = nullptr;
  }
  LaunchLine("nib3");
  WriteBuffer(terrain.environmentIB, sizeof kEnvironmentIndices,
              [](BYTE* data) { std::memcpy(data, kEnvironmentIndices, sizeof kEnvironmentIndices); });

  // The grid: a line along every vertex row, then along every vertex column.
  std::vector<WORD> lines;
  lines.reserve(gridWords);
  const int w = n + 1;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j < n; ++j) {
      lines.push_back(static_cast<WORD>(i * w + j));
      lines.push_back(static_cast<WORD>(i * w + j + 1));
    }
  }
  LaunchLine("nib4");
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j < n; ++j) {
      lines.push_back(static_cast<WORD>(j * w + i));
      lines.push_back(static_cast<WORD>((j + 1) * w + i));
    }
  }
  LaunchLine("nib5");
  WriteBuffer(terrain.gridLineIB, gridWords * sizeof(WORD),
              [&lines](BYTE* data) { std::memcpy(data, lines.data(), lines.size() * sizeof(WORD)); });
  LaunchLine("nib6");
}

void MakeLandIndexBuffer(TerrainMesh& terrain, IDirect3DDevice8* device, int k, DWORD usage, D3DPOOL pool,
                         bool checkpoints) {
  IDirect3DIndexBuffer8*& buffer = terrain.landIndexBuffers[k];
  ReleaseAndClear(buffer);
  const TerrainIndexList& indexList = terrain.terrainIndexLists[k];
  // A list without cells gets no buffer (a zero-length buffer cannot be made).
  const UINT size = static_cast<UINT>(indexList.count) * sizeof(WORD);
  if (device != nullptr && indexList.indices != nullptr && indexList.count > 0) {
    if (FAILED(device->CreateIndexBuffer(size, usage, D3DFMT_INDEX16, pool, &buffer))) buffer = nullptr;
  }
  if (checkpoints) LaunchLine("nib1");
  WriteBuffer(buffer, size, [&indexList, size](BYTE* data) { std::memcpy(data, indexList.indices, size); });
  if (checkpoints) LaunchLine("nib2");
}

// Only makes the buffers; FillTerrainVertexBuffers has to write them. The environment and land
// index buffers are released as well, so CreateTerrainIndexBuffers has to follow.
void CreateTerrainVertexBuffers(TerrainMesh& terrain, const DeviceTarget& target, bool checkpoints) {
  const int n = BufferMapSize();
  const UINT count = static_cast<UINT>((n + 1) * (n + 1));
  auto create = [&target, n](IDirect3DVertexBuffer8*& buffer, UINT size, DWORD usage, DWORD format, D3DPOOL pool) {
    ReleaseAndClear(buffer);
    if (target.device != nullptr && n > 0 &&
        FAILED(target.device->CreateVertexBuffer(size, usage, format, pool, &buffer)))
      buffer = nullptr;
  };
  const D3DPOOL* pools = target.bufferPool;
  create(terrain.terrainVB, count * kTerrainVertexStride, D3DUSAGE_WRITEONLY, kTerrainVertexFormat, pools[1]);
  if (checkpoints) LaunchLine("pm11");
  create(terrain.terrainSoftVB, count * kTerrainVertexStride, kSoftwareUsage, kTerrainVertexFormat, pools[0]);
  if (checkpoints) LaunchLine("pm12");
  // Format 0, as this stream holds only a texture pair and is no complete vertex on its own.
  create(terrain.terrainUv2VB, count * kTerrainUv2Stride, kSoftwareUsage, 0, pools[0]);
  if (checkpoints) LaunchLine("pm13");
  ReleaseAndClear(terrain.environmentIB);
  create(terrain.environmentVB, kEnvironmentVertexCount * kTerrainVertexStride, D3DUSAGE_WRITEONLY,
         kTerrainVertexFormat, pools[1]);
  for (IDirect3DIndexBuffer8*& buffer : terrain.landIndexBuffers) ReleaseAndClear(buffer);
}

void CreateProcessedTerrainBuffer(TerrainMesh& terrain, const DeviceTarget& target) {
  const int n = BufferMapSize();
  const UINT count = static_cast<UINT>((n + 1) * (n + 1));
  ReleaseAndClear(terrain.terrainProcessedVB);
  if (target.device != nullptr && n > 0 &&
      FAILED(target.device->CreateVertexBuffer(count * kProcessedTerrainStride, kSoftwareUsage,
                                               kProcessedTerrainVertexFormat, target.bufferPool[3],
                                               &terrain.terrainProcessedVB)))
    terrain.terrainProcessedVB = nullptr;
}

void ReloadTerrainAfterModeChange(TerrainMesh& terrain) {
  GameDataHost* host = ActiveGameDataHost();
  if (host != nullptr && host->FramesRun()) {
    host->SetPaused(true);
    if (FAILED(host->ChangeDisplayMode())) {
      // The change has shown its box and the game closes (the host's part): it stays
      // paused, so that no frame runs on a device the change may have released.
      return;
    }
    // The change may have made a new device: the terrain is made on the one it left.
    const DeviceTarget target = host->Target();
    if (MapExists()) {
      // BuildTerrainVertices and BuildTerrainIndexLists are not called here: they would put the
      // heights back on whole levels and deal the textures out anew. Normals come before the fill,
      // which copies them, and index buffers last, because making the vertex buffers releases
      // them.
      CreateTerrainVertexBuffers(terrain, target);
      ComputeTerrainNormals(terrain);
      FillTerrainVertexBuffers(terrain);
      CreateProcessedTerrainBuffer(terrain, target);
      CreateTerrainIndexBuffers(terrain, target);
    }
    LaunchLine("Terrain indices loaded - OK");
    if (MapExists()) {
      LoadLandTextures(terrain, target.device);
    } else {
      LaunchLine("land graphics - OK");
    }
    ReloadBuildingPictures(target.device);
    host->SetPaused(false);
  }
  LaunchLine("desc.p. graphics - OK");
}

// Device buffers are left alone. With the vertices gone MeshExists is false, so the mesh functions
// do nothing until a new array is set.
void FreeTerrainArrays(TerrainMesh& terrain) {
  for (TerrainIndexList& indexList : terrain.terrainIndexLists) {
    delete[] indexList.indices;
    indexList = {nullptr, 0};
  }
  delete[] terrain.terrainVertices;
  terrain.terrainVertices = nullptr;
}

void LoadLandTextures(TerrainMesh& terrain, IDirect3DDevice8* device) {
  struct Series {
    IDirect3DTexture8** slots;
    int count, first;
    const char* pattern;
    const char* prefix;
    UINT mipLevels;
    bool prioritised;
  };
  // Land pictures are numbered from 1, the other two series from 0; caustic frame 7 is looked up
  // as 07.
  const Series series[] = {
      {terrain.landTextures, std::clamp(terrain.landTextureCount, 0, kLandTextureCount), 1, "%s%d.bmp",
       LandTexturePrefix, 3, true},
      {terrain.animatedTextures, kAnimatedTextureCount, 0, "%s%d.bmp", SurfaceTexturePrefix, 1, false},
      {terrain.causticTextures, std::clamp(terrain.causticFrameCount, 0, kCausticFrameCount), 0, "%s%02d.bmp",
       CausticTexturePrefix, 3, false},
  };
  EnterGameFolder("land_graphics");
  for (const Series& s : series) {
    for (int i = 0; i < s.count; ++i) {
      IDirect3DTexture8*& slot = s.slots[i];
      ReleaseAndClear(slot);
      if (device == nullptr) continue;
      char name[kTexturePrefixSize + 16];
      std::snprintf(name, sizeof name, s.pattern, s.prefix, s.first + i);
      if (FAILED(LoadTexture(device, name, &slot, s.mipLevels))) slot = nullptr;
      if (slot != nullptr && s.prioritised) slot->SetPriority(kLandTexturePriority);
      // Entered again so that the next name is looked up here whatever directory the load left
      // current.
      EnterGameFolder("land_graphics");
    }
  }
  EnterRootFolder();
  LaunchLine("land graphics - OK");
}
