// The terrain over the grid: the relief of a scripted and of a seeded map, the deposits and
// treasure, the index lists, the environment, the grid lines, the level and slope table,
// the normals, the buffers' contents and the reload after a display-mode change.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/window/window.h"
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
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    app.ClearMap();
    app.GenerateRandomTerrain(1, 1);
    const int start = 1000 % (c.size - 10) + 5;
    EXPECT_EQ(MapCells[start][start].MAP_TIP_POLJA, 3 + c.ridges);
    EXPECT_EQ(MapCells[start + 1][start].MAP_TIP_POLJA, 3 + 2 * c.ridges - 2 * c.valleys);
    EXPECT_EQ(MapCells[start - 1][start].MAP_TIP_POLJA, 3);
    // Every cell of the map dealt to the one list 1000 % 17: the others get no buffer.
    for (int k = 0; k < 17; ++k) {
      EXPECT_EQ(app.terrainIndexLists[k].count, k == 1000 % 17 ? 6 * c.size * c.size : 0);
      EXPECT_EQ(app.landIndexBuffers[k] != nullptr, k == 1000 % 17);
    }
    app.FreeMap();
    platform::SetRandomSource(nullptr);
  }
}

TEST_F(TerrainTest, SeededMapsHaveTheirBorderRingsAndValidLevels) {
  for (std::int32_t size : {11, 61, 97}) {
    for (float clock : {1.0f, 777.0f, 4.0e6f}) {
      SCOPED_TRACE(testing::Message() << size << " at " << clock);
      MapSize = size;
      GameClock = clock;
      app.CreateRandomMap();
      ASSERT_TRUE(MapExists());
      // After the mesh pass every level is the truncated level of the cell's highest corner.
      for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
          const float high = app.GetMaxCornerHeight(r, c);
          ASSERT_EQ(MapCells[r][c].MAP_TIP_POLJA, static_cast<int>(high * 0.625f + (high < 0 ? -0.01f : 0.01f)));
        }
      }
      // The relief itself sinks the two outer rings whatever the ridges did.
      app.ClearMap();
      app.GenerateRandomTerrain(1, 1);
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
      app.FreeMap();
    }
  }
}

TEST_F(TerrainTest, TheSameClockGivesTheSameMap) {
  MapSize = 31;
  GameClock = 4242.0f;
  app.CreateRandomMap();
  std::vector<int> first;
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 31; ++c) first.push_back(MapCells[r][c].MAP_TIP_POLJA);
  app.FreeMap();
  app.CreateRandomMap();
  std::vector<int> second;
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 31; ++c) second.push_back(MapCells[r][c].MAP_TIP_POLJA);
  EXPECT_EQ(first, second);
  EXPECT_NE(std::set<int>(first.begin(), first.end()).size(), 1u);
}

TEST_F(TerrainTest, DepositsAndTreasureComeFromTheEconomysTables) {
  GameClock = 99.0f;
  app.CreateRandomMap();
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
  Economy.treasureCount = 0;
  app.CreateRandomMap();
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) ASSERT_STREQ(MapCells[r][c].MAP_TREASURE, "-1");
  app.FreeMap();

  std::memset(Economy.treasures[0].key, 'k', sizeof Economy.treasures[0].key);  // not even terminated
  std::memset(Economy.treasures[1].key, 'k', sizeof Economy.treasures[1].key);
  Economy.treasureCount = 2;
  app.CreateRandomMap();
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
    app.CreateRandomMap();
    std::map<int, int> cells;
    int total = 0;
    for (int k = 0; k < 17; ++k) {
      const TerrainIndexList& list = app.terrainIndexLists[k];
      ASSERT_EQ(list.count % 6, 0);
      total += list.count;
      const std::vector<WORD> buffer = Contents<WORD>(app.landIndexBuffers[k]);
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
    app.FreeMap();
  }
}

struct EnvironmentVertex {
  float x, y, z, nx, ny, nz, u, v;
};

TEST_F(TerrainTest, EnvironmentFloorSurroundsTheMapAndTheWaterCoversAll) {
  MapSize = 20;
  app.CreateRandomMap();
  const std::vector<EnvironmentVertex> v = Contents<EnvironmentVertex>(app.environmentVB);
  const std::vector<WORD> indices = Contents<WORD>(app.environmentIB);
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
    app.CreateRandomMap();
    const std::vector<WORD> lines = Contents<WORD>(app.gridLineIB);
    ASSERT_EQ(lines.size(), static_cast<size_t>(4 * n * (n + 1)));
    std::set<std::pair<int, int>> pairs;
    for (size_t i = 0; i < lines.size(); i += 2) {
      const int a = lines[i], b = lines[i + 1];
      ASSERT_TRUE((b - a == 1 && a % (n + 1) != n) || b - a == n + 1) << a << "-" << b;
      pairs.insert({a, b});
    }
    EXPECT_EQ(pairs.size(), static_cast<size_t>(2 * n * (n + 1)));
    app.FreeMap();
  }
}

struct LevelCase {
  const char* name;
  float corners[4];
  int level, sloped;
};

TEST_F(TerrainTest, LevelsAndSlopesComeFromTheCorners) {
  MapSize = 11;
  app.CreateRandomMap();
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
    for (int k = 0; k < 4; ++k) app.terrainVertices[corner[k]].y = c.corners[k];
    app.UpdateCellLevels();
    EXPECT_EQ(MapCells[5][5].MAP_TIP_POLJA, c.level);
    EXPECT_EQ(MapCells[5][5].MAP_POLJE_NAKOSENO, c.sloped);
  }
  // Levelled again, the cell stays flagged until a reset.
  for (int k : {5 * w + 5, 6 * w + 5, 6 * w + 6, 5 * w + 6}) app.terrainVertices[k].y = 1.6f;
  MapCells[5][5].MAP_POLJE_NAKOSENO = 0;
  app.terrainVertices[6 * w + 6].y = 3.2f;
  app.UpdateCellLevels();
  app.terrainVertices[6 * w + 6].y = 1.6f;
  app.UpdateCellLevels();
  EXPECT_EQ(MapCells[5][5].MAP_POLJE_NAKOSENO, 1);
  EXPECT_FLOAT_EQ(app.GetMaxCornerHeight(5, 5), 1.6f);
}

TEST_F(TerrainTest, NormalsFollowTheSlopesAndTheBufferHoldsTheVertices) {
  MapSize = 11;
  app.CreateRandomMap();
  const int w = 12;
  for (int i = 0; i < app.vertexCount; ++i) app.terrainVertices[i].y = 0.0f;
  app.terrainVertices[3 * w + 4].y = 1.6f;
  app.terrainVertices[10 * w + 5].y = 1.6f;  // a bump in the far rows
  MapCells[2][7].typeIndex = 0;  // a building: the vertex below its cell leans toward it
  app.ComputeTerrainNormals();
  app.FillTerrainVertexBuffers();
  EXPECT_FLOAT_EQ(app.terrainVertices[3 * w + 4].nz, -0.8f);
  EXPECT_FLOAT_EQ(app.terrainVertices[4 * w + 4].nz, 0.8f);
  EXPECT_FLOAT_EQ(app.terrainVertices[3 * w + 4].nx, 0.6f);
  EXPECT_FLOAT_EQ(app.terrainVertices[3 * w + 3].nx, -0.6f);
  EXPECT_FLOAT_EQ(app.terrainVertices[3 * w + 7].nz, 0.7f);
  for (int i = 0; i < app.vertexCount; ++i) ASSERT_EQ(app.terrainVertices[i].ny, 1.0f);
  // The far rows are lit by their slopes like the rest of the grid.
  EXPECT_FLOAT_EQ(app.terrainVertices[10 * w + 5].nz, -0.8f);
  EXPECT_FLOAT_EQ(app.terrainVertices[11 * w + 5].nz, 0.8f);
  EXPECT_FLOAT_EQ(app.terrainVertices[10 * w + 5].nx, 0.6f);
  EXPECT_FLOAT_EQ(app.terrainVertices[10 * w + 4].nx, -0.6f);
  EXPECT_FLOAT_EQ(app.terrainVertices[9 * w + 9].nz, 0.0f);
  const std::vector<float> hw = Contents<float>(app.terrainVB);
  const std::vector<float> uv2 = Contents<float>(app.terrainUv2VB);
  ASSERT_EQ(hw.size(), 144u * 8);
  ASSERT_EQ(uv2.size(), 144u * 2);
  for (int i = 0; i < 144; ++i) {
    const TerrainVertex& v = app.terrainVertices[i];
    ASSERT_EQ(std::vector<float>(hw.begin() + 8 * i, hw.begin() + 8 * i + 8),
              (std::vector<float>{v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}));
    ASSERT_EQ(uv2[2 * i], v.s);
    ASSERT_EQ(uv2[2 * i + 1], v.t);
  }
  EXPECT_EQ(Contents<float>(app.terrainSoftVB), hw);
  EXPECT_FLOAT_EQ(app.terrainVertices[5 * w + 7].s, 0.35f);
  EXPECT_FLOAT_EQ(app.terrainVertices[5 * w + 7].u, 7.0f);
}

TEST_F(TerrainTest, ReloadAfterAModeChangeRemakesTheTerrain) {
  MapSize = 11;
  app.CreateRandomMap();
  app.active = 1;
  app.ready = 1;
  PauseCount = 0;
  // The mode change released everything device-dependent.
  app.DeleteDeviceObjects();
  EXPECT_EQ(app.terrainVB, nullptr);
  StartLogs();
  app.ReloadTerrainAfterModeChange();
  EXPECT_EQ(app.modeChanges, 1);
  EXPECT_EQ(PauseCount, 0);
  EXPECT_EQ(app.ready, 1);
  EXPECT_NE(app.terrainVB, nullptr);
  EXPECT_NE(app.terrainProcessedVB, nullptr);
  EXPECT_NE(app.gridLineIB, nullptr);
  EXPECT_NE(app.landTextures[0], nullptr);
  const std::vector<std::string> lines = LaunchLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "pm11"), 0);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"land graphics - OK", "desc.p. graphics - OK"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Terrain indices loaded - OK"), 1);

  // A failed change returns at once and closes the game, paused so that no frame runs on.
  app.modeChangeResult = E_FAIL;
  StartLogs();
  app.ReloadTerrainAfterModeChange();
  EXPECT_EQ(PauseCount, 1);
  EXPECT_EQ(app.ready, 0);
  EXPECT_TRUE(LaunchLines().empty());
  MSG posted{};
  ASSERT_TRUE(PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE));
  app.SetPaused(FALSE);

  // Inactive: nothing but the last line.
  app.active = 0;
  StartLogs();
  app.ReloadTerrainAfterModeChange();
  EXPECT_EQ(app.modeChanges, 2);
  EXPECT_EQ(LaunchLines(), std::vector<std::string>{"desc.p. graphics - OK"});
}

}  // namespace
