// The terrain over the grid: the relief of a scripted and of a seeded map, the deposits and
// treasure, the index lists, the environment, the grid lines, the level and slope table,
// the normals, the buffers' contents and the reload after a display-mode change.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "gamedata/game_data_host.h"
#include "tests/gamedata/map_fixture.h"

namespace {

using TerrainTest = MapFixture;

struct StrokeCase {
  std::int32_t size;
  int ridges, valleys;
};

// With every random value 1000 (coins 0, drift 0, no noise) every ridge and valley starts at
// the same cell and runs straight down the rows, so their numbers add up in its levels:
// the first row of a ridge's first step rises by 1 (softened), its second row by 2
// (softened), a valley's first row sinks by 0 (softened) and its second row by 2.
TEST_F(TerrainTest, RidgeAndValleyCountsFollowTheMapSize) {
  for (const StrokeCase& c : {StrokeCase{61, 8, 5}, StrokeCase{84, 12, 7}, StrokeCase{20, 2, 1}}) {
    SCOPED_TRACE(c.size);
    platform::ScriptedRandom random({1000});
    platform::SetRandomSource(&random);
    MapSize = c.size;
    NewMap();
    ASSERT_TRUE(MapExists());
    ClearMap();
    GenerateRandomTerrain(terrain, 1, 1, goods);
    const int start = 1000 % (c.size - 10) + 5;
    EXPECT_EQ(MapCells[start][start].MAP_TIP_POLJA, 3 + c.ridges);
    EXPECT_EQ(MapCells[start + 1][start].MAP_TIP_POLJA, 3 + 2 * c.ridges - 2 * c.valleys);
    EXPECT_EQ(MapCells[start - 1][start].MAP_TIP_POLJA, 3);
    // Every cell of the map dealt to the one list 1000 % 17: the others get no buffer.
    for (int k = 0; k < 17; ++k) {
      EXPECT_EQ(terrain.terrainIndexLists[k].count, k == 1000 % 17 ? 6 * c.size * c.size : 0);
      EXPECT_EQ(terrain.landIndexBuffers[k] != nullptr, k == 1000 % 17);
    }
    FreeMap(terrain, device);
    platform::SetRandomSource(nullptr);
  }
}

TEST_F(TerrainTest, SeededMapsHaveTheirBorderRingsAndValidLevels) {
  for (std::int32_t size : {11, 61, 97}) {
    for (float clock : {1.0f, 777.0f, 4.0e6f}) {
      SCOPED_TRACE(testing::Message() << size << " at " << clock);
      MapSize = size;
      GameClock = clock;
      NewMap();
      ASSERT_TRUE(MapExists());
      // After the mesh pass every level is the truncated level of the cell's highest corner.
      for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
          const float high = GetMaxCornerHeight(terrain, r, c);
          ASSERT_EQ(MapCells[r][c].MAP_TIP_POLJA, static_cast<int>(high * 0.625f + (high < 0 ? -0.01f : 0.01f)));
        }
      }
      // The relief itself sinks the two outer rings whatever the ridges did.
      ClearMap();
      GenerateRandomTerrain(terrain, 1, 1, goods);
      for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
          const int ring = std::min({r, c, size - 1 - r, size - 1 - c});
          if (ring == 0) {
            ASSERT_EQ(MapCells[r][c].MAP_TIP_POLJA, 0) << r << "," << c;
          } else if (ring == 1) {
            ASSERT_EQ(MapCells[r][c].MAP_TIP_POLJA, 1) << r << "," << c;
          }
        }
      }
      FreeMap(terrain, device);
    }
  }
}

TEST_F(TerrainTest, TheSameClockGivesTheSameMap) {
  MapSize = 31;
  GameClock = 4242.0f;
  NewMap();
  std::vector<int> first;
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 31; ++c) first.push_back(MapCells[r][c].MAP_TIP_POLJA);
  FreeMap(terrain, device);
  NewMap();
  std::vector<int> second;
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 31; ++c) second.push_back(MapCells[r][c].MAP_TIP_POLJA);
  EXPECT_EQ(first, second);
  EXPECT_NE(std::set<int>(first.begin(), first.end()).size(), 1u);
}

TEST_F(TerrainTest, DepositsAndTreasureComeFromTheEconomysTables) {
  GameClock = 99.0f;
  NewMap();
  const std::set<float> amounts = {0.0f, 0.15f, 0.5f, 0.65f, 0.81f, 1.0f};
  std::map<float, int> seen;
  int treasure = 0;
  for (int r = 0; r < MapSize; ++r) {
    for (int c = 0; c < MapSize; ++c) {
      const MapCell& cell = MapCells[r][c];
      for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(amounts.count(cell.MAP_KOLICINA_RESURSA[t]), 1u) << cell.MAP_KOLICINA_RESURSA[t];
        ++seen[cell.MAP_KOLICINA_RESURSA[t]];
      }
      const std::string key = cell.MAP_TREASURE;
      ASSERT_TRUE(key == "-1" || key == "amphora" || key == "bell") << key;
      treasure += key != "-1";
    }
  }
  EXPECT_EQ(seen.size(), amounts.size());  // every kind of amount occurs on a map of 61
  EXPECT_GT(treasure, 30);                 // about 3 % of 3721 cells
  EXPECT_LT(treasure, 200);
}

TEST_F(TerrainTest, NoTreasureTableMeansNoTreasureAndLongKeysAreCut) {
  goods.treasureCount = 0;
  NewMap();
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) ASSERT_STREQ(MapCells[r][c].MAP_TREASURE, "-1");
  FreeMap(terrain, device);

  std::memset(goods.treasures[0].key, 'k', sizeof goods.treasures[0].key);  // not even terminated
  std::memset(goods.treasures[1].key, 'k', sizeof goods.treasures[1].key);
  goods.treasureCount = 2;
  NewMap();
  int buried = 0;
  for (int r = 0; r < MapSize; ++r) {
    for (int c = 0; c < MapSize; ++c) {
      if (std::strcmp(MapCells[r][c].MAP_TREASURE, "-1") == 0) continue;
      ++buried;
      ASSERT_EQ(std::string(MapCells[r][c].MAP_TREASURE), std::string(31, 'k'));
    }
  }
  EXPECT_GT(buried, 0);
}

TEST_F(TerrainTest, EveryCellIsInExactlyOneListWithItsSixCorners) {
  for (std::int32_t n : {11, 61}) {
    SCOPED_TRACE(n);
    MapSize = n;
    NewMap();
    std::map<int, int> cells;
    int total = 0;
    for (int k = 0; k < 17; ++k) {
      const TerrainIndexList& list = terrain.terrainIndexLists[k];
      ASSERT_EQ(list.count % 6, 0);
      total += list.count;
      const std::vector<WORD> buffer = Contents<WORD>(terrain.landIndexBuffers[k]);
      ASSERT_EQ(buffer, std::vector<WORD>(list.indices, list.indices + list.count));
      for (int i = 0; i < list.count; i += 6) {
        const int r = list.indices[i] / (n + 1), c = list.indices[i] % (n + 1);
        const int w = n + 1;
        const std::vector<WORD> corners(list.indices + i, list.indices + i + 6);
        ASSERT_EQ(corners, (std::vector<WORD>{WORD(r * w + c), WORD((r + 1) * w + c), WORD((r + 1) * w + c + 1),
                                              WORD(r * w + c), WORD((r + 1) * w + c + 1), WORD(r * w + c + 1)}));
        ++cells[r * n + c];
      }
    }
    EXPECT_EQ(total, 6 * n * n);
    EXPECT_EQ(static_cast<int>(cells.size()), n * n);
    for (const auto& [cell, count] : cells) ASSERT_EQ(count, 1) << cell;
    FreeMap(terrain, device);
  }
}

struct EnvironmentVertex {
  float x, y, z, nx, ny, nz, u, v;
};

TEST_F(TerrainTest, EnvironmentFloorSurroundsTheMapAndTheWaterCoversAll) {
  MapSize = 20;
  NewMap();
  const std::vector<EnvironmentVertex> v = Contents<EnvironmentVertex>(terrain.environmentVB);
  const std::vector<WORD> indices = Contents<WORD>(terrain.environmentIB);
  ASSERT_EQ(v.size(), 28u);
  ASSERT_EQ(indices.size(), 78u);
  const float e = 1.5f * 20, side = 3.0f * 20;
  double floorArea = 0, waterArea = 0;
  for (size_t t = 0; t < 26; ++t) {
    const EnvironmentVertex& a = v[indices[3 * t]];
    const EnvironmentVertex& b = v[indices[3 * t + 1]];
    const EnvironmentVertex& c = v[indices[3 * t + 2]];
    const double area = std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2;
    ASSERT_GT(area, 0.0) << "triangle " << t;
    if (t < 24) {
      ASSERT_TRUE(a.y == 0 && b.y == 0 && c.y == 0);
      // No floor triangle reaches into the square the terrain covers.
      const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
      const float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
      ASSERT_TRUE(maxX <= 0 || minX >= side || maxZ <= 0 || minZ >= side) << "triangle " << t;
      floorArea += area;
    } else {
      ASSERT_TRUE(a.y == 50 && b.y == 50 && c.y == 50);
      waterArea += area;
    }
  }
  EXPECT_DOUBLE_EQ(floorArea, 16.0 * e * e - side * side);
  EXPECT_DOUBLE_EQ(waterArea, 16.0 * e * e);
  // The floor repeats its texture 8 times per step of e; the water 4 times over all.
  EXPECT_EQ(v[6].u, 8.0f);
  EXPECT_EQ(v[6].v, 8.0f);
  EXPECT_EQ(v[12].u, 24.0f);
  EXPECT_EQ(v[27].u, 4.0f);
  for (const EnvironmentVertex& vertex : v) EXPECT_EQ(vertex.ny, 1.0f);
}

TEST_F(TerrainTest, GridLinesJoinEveryPairOfNeighbouringCornersOnce) {
  for (std::int32_t n : {11, 61}) {
    SCOPED_TRACE(n);
    MapSize = n;
    NewMap();
    const std::vector<WORD> lines = Contents<WORD>(terrain.gridLineIB);
    ASSERT_EQ(lines.size(), static_cast<size_t>(4 * n * (n + 1)));
    std::set<std::pair<int, int>> pairs;
    for (size_t i = 0; i < lines.size(); i += 2) {
      const int a = lines[i], b = lines[i + 1];
      ASSERT_TRUE((b - a == 1 && a % (n + 1) != n) || b - a == n + 1) << a << "-" << b;
      pairs.insert({a, b});
    }
    EXPECT_EQ(pairs.size(), static_cast<size_t>(2 * n * (n + 1)));
    FreeMap(terrain, device);
  }
}

struct LevelCase {
  const char* name;
  float corners[4];
  int level, sloped;
};

TEST_F(TerrainTest, LevelsAndSlopesComeFromTheCorners) {
  MapSize = 11;
  NewMap();
  const LevelCase table[] = {
      {"flat at level 3", {4.8f, 4.8f, 4.8f, 4.8f}, 3, 0},
      {"exactly 0.01 apart", {0.0f, 0.01f, 0.0f, 0.0f}, 0, 0},
      {"a little more", {0.0f, 0.02f, 0.0f, 0.0f}, 0, 1},
      {"one corner a level up", {1.6f, 0.0f, 0.0f, 0.0f}, 1, 1},
      {"below the floor", {-1.6f, -1.6f, -1.6f, -1.6f}, -1, 0},
      {"half a level", {0.8f, 0.8f, 0.8f, 0.8f}, 0, 0},
  };
  const int w = 12;
  for (const LevelCase& c : table) {
    SCOPED_TRACE(c.name);
    MapCells[5][5].MAP_POLJE_NAKOSENO = 0;
    const int corner[4] = {5 * w + 5, 6 * w + 5, 6 * w + 6, 5 * w + 6};
    for (int k = 0; k < 4; ++k) terrain.terrainVertices[corner[k]].y = c.corners[k];
    UpdateCellLevels(terrain);
    EXPECT_EQ(MapCells[5][5].MAP_TIP_POLJA, c.level);
    EXPECT_EQ(MapCells[5][5].MAP_POLJE_NAKOSENO, c.sloped);
  }
  // Levelled again, the cell stays flagged until a reset.
  for (int k : {5 * w + 5, 6 * w + 5, 6 * w + 6, 5 * w + 6}) terrain.terrainVertices[k].y = 1.6f;
  MapCells[5][5].MAP_POLJE_NAKOSENO = 0;
  terrain.terrainVertices[6 * w + 6].y = 3.2f;
  UpdateCellLevels(terrain);
  terrain.terrainVertices[6 * w + 6].y = 1.6f;
  UpdateCellLevels(terrain);
  EXPECT_EQ(MapCells[5][5].MAP_POLJE_NAKOSENO, 1);
  EXPECT_FLOAT_EQ(GetMaxCornerHeight(terrain, 5, 5), 1.6f);
}

TEST_F(TerrainTest, NormalsFollowTheSlopesAndTheBufferHoldsTheVertices) {
  MapSize = 11;
  NewMap();
  const int w = 12;
  for (int i = 0; i < terrain.vertexCount; ++i) terrain.terrainVertices[i].y = 0.0f;
  terrain.terrainVertices[3 * w + 4].y = 1.6f;
  terrain.terrainVertices[10 * w + 5].y = 1.6f;  // a bump in the far rows
  MapCells[2][7].typeIndex = 0;                  // a building: the vertex below its cell leans toward it
  ComputeTerrainNormals(terrain);
  FillTerrainVertexBuffers(terrain);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[3 * w + 4].nz, -0.8f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[4 * w + 4].nz, 0.8f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[3 * w + 4].nx, 0.6f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[3 * w + 3].nx, -0.6f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[3 * w + 7].nz, 0.7f);
  for (int i = 0; i < terrain.vertexCount; ++i) ASSERT_EQ(terrain.terrainVertices[i].ny, 1.0f);
  // The far rows are lit by their slopes like the rest of the grid.
  EXPECT_FLOAT_EQ(terrain.terrainVertices[10 * w + 5].nz, -0.8f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[11 * w + 5].nz, 0.8f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[10 * w + 5].nx, 0.6f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[10 * w + 4].nx, -0.6f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[9 * w + 9].nz, 0.0f);
  const std::vector<float> hw = Contents<float>(terrain.terrainVB);
  const std::vector<float> uv2 = Contents<float>(terrain.terrainUv2VB);
  ASSERT_EQ(hw.size(), 144u * 8);
  ASSERT_EQ(uv2.size(), 144u * 2);
  for (int i = 0; i < 144; ++i) {
    const TerrainVertex& v = terrain.terrainVertices[i];
    ASSERT_EQ(std::vector<float>(hw.begin() + 8 * i, hw.begin() + 8 * i + 8),
              (std::vector<float>{v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}));
    ASSERT_EQ(uv2[2 * i], v.s);
    ASSERT_EQ(uv2[2 * i + 1], v.t);
  }
  EXPECT_EQ(Contents<float>(terrain.terrainSoftVB), hw);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[5 * w + 7].s, 0.35f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[5 * w + 7].u, 7.0f);
}

// The game-data host of a test: whether frames run, the pause counter, and the
// display-mode change the test gives it.
class ModeChangeHost final : public GameDataHost {
 public:
  bool FramesRun() override { return running; }
  void SetPaused(bool pause) override { pauses += pause ? 1 : -1; }
  HRESULT ChangeDisplayMode() override {
    ++changes;
    pausedAtChange = pauses > 0;
    return change();
  }
  DeviceTarget Target() override { return target(); }
  float Funds() override { return 0.0f; }
  void ChargeFunds(float) override {}
  void DemolishOffLevelNeighbours(std::int32_t, std::int32_t, std::int32_t) override {}

  bool running = true;
  int pauses = 0;
  int changes = 0;
  bool pausedAtChange = false;
  std::function<HRESULT()> change;
  std::function<DeviceTarget()> target;
};

// Every device object of the terrain, as the device objects' release before a new device.
void ReleaseDeviceObjects(TerrainMesh& terrain) {
  for (IDirect3DVertexBuffer8** buffer : {&terrain.terrainVB, &terrain.terrainSoftVB, &terrain.terrainUv2VB,
                                          &terrain.terrainProcessedVB, &terrain.environmentVB})
    ReleaseAndClear(*buffer);
  ReleaseAndClear(terrain.environmentIB);
  ReleaseAndClear(terrain.gridLineIB);
  ReleaseAndClearAll(terrain.landIndexBuffers, kLandTextureCount);
  ReleaseAndClearAll(terrain.landTextures, kLandTextureCount);
  ReleaseAndClearAll(terrain.animatedTextures, kAnimatedTextureCount);
  ReleaseAndClearAll(terrain.causticTextures, kCausticFrameCount);
}

TEST_F(TerrainTest, ReloadAfterAModeChangeRemakesTheTerrainOnTheDeviceItLeaves) {
  MapSize = 11;
  NewMap();
  ModeChangeHost host;
  host.target = [this] { return Target(); };
  // The change releases everything device-dependent and leaves a new device.
  host.change = [this] {
    ReleaseDeviceObjects(terrain);
    ReleaseAndClear(device);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    return graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &device);
  };
  SetGameDataHost(&host);
  StartLogs();
  ReloadTerrainAfterModeChange(terrain);
  EXPECT_EQ(host.changes, 1);
  EXPECT_TRUE(host.pausedAtChange);
  EXPECT_EQ(host.pauses, 0);
  ASSERT_NE(terrain.terrainVB, nullptr);
  IDirect3DDevice8* owner = nullptr;
  ASSERT_EQ(terrain.terrainVB->GetDevice(&owner), S_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
  EXPECT_NE(terrain.terrainProcessedVB, nullptr);
  EXPECT_NE(terrain.gridLineIB, nullptr);
  EXPECT_NE(terrain.landTextures[0], nullptr);
  const std::vector<std::string> lines = LaunchLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "pm11"), 0);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"land graphics - OK", "desc.p. graphics - OK"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Terrain indices loaded - OK"), 1);

  // A failed change returns at once and leaves the game paused: it is closing.
  host.change = [] { return E_FAIL; };
  StartLogs();
  ReloadTerrainAfterModeChange(terrain);
  EXPECT_EQ(host.pauses, 1);
  EXPECT_TRUE(LaunchLines().empty());
  host.pauses = 0;

  // Frames stopped, or no host: nothing but the last line.
  host.running = false;
  StartLogs();
  ReloadTerrainAfterModeChange(terrain);
  EXPECT_EQ(host.changes, 2);
  EXPECT_EQ(LaunchLines(), std::vector<std::string>{"desc.p. graphics - OK"});
  SetGameDataHost(nullptr);
  StartLogs();
  ReloadTerrainAfterModeChange(terrain);
  EXPECT_EQ(LaunchLines(), std::vector<std::string>{"desc.p. graphics - OK"});
}

}  // namespace
