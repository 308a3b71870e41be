// The map grid's life cycle on a recording device: a new map and its buffers, the two cell
// resets as a field table, the light indices, refused sizes, freeing twice, the textures
// and the checkpoint lines.
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "tests/gamedata/map_fixture.h"

namespace {

using MapGridTest = MapFixture;

// Compares all sixteen elements exactly, without a tolerance, and stops at the first mismatch.
// That suits a matrix set directly to identity; one that reached identity through arithmetic could
// fail on rounding.
bool IsIdentity(const D3DXMATRIX& m) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      if (m(r, c) != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

// A map of 61 by 61 cells has 62 by 62 corner vertices, so 3844 vertices against 3721 cells. The
// buffer sizes below follow from the vertex count, the cell loop from the cell count.
TEST_F(MapGridTest, NewMapOf61HasItsCellsVerticesAndBuffers) {
  NewMap();
  // ASSERT rather than EXPECT, because the loops below read MapCells without checking it.
  ASSERT_TRUE(MapExists());
  EXPECT_EQ(terrain.vertexCount, 3844);
  int cells = 0;
  for (int r = 0; r < MapSize; ++r) {
    for (int c = 0; c < MapSize; ++c, ++cells) {
      const MapCell& cell = MapCells[r][c];
      // The checks in the loop are ASSERTs so that a broken grid stops at its first bad cell and
      // does not report the same failure up to 3721 times.
      ASSERT_EQ(cell.MAP_WORKING_ENABLED, 1);
      ASSERT_EQ(cell.MAP_ID_GRUPE, -1);
      ASSERT_EQ(cell.MAP_ID, -1);
      ASSERT_EQ(cell.typeIndex, -1);
      ASSERT_EQ(cell.MAP_OBJEKT, 0);
      ASSERT_TRUE(IsIdentity(cell.worldMatrix));
      ASSERT_EQ(cell.light, nullptr);
      ASSERT_NE(cell.MAP_KOLICINA_RESURSA, nullptr);
    }
  }
  EXPECT_EQ(cells, 3721);

  struct Expected {
    const char* name;
    IDirect3DVertexBuffer8* buffer;
    UINT size;
    DWORD usage, fvf;
    D3DPOOL pool;
  };
  // The three buffers expected in pools[0] and pools[3] also carry the software processing flag;
  // those in pools[1] are write-only and nothing more.
  const DWORD soft = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
  // The strides agree with the vertex formats. 0x112 is position, normal and one texture pair, 12
  // + 12 + 8 = 32 bytes. 0x2c4 is a transformed position, diffuse, specular and two texture pairs,
  // 16 + 4 + 4 + 16 = 40 bytes. The second texture pairs alone take 8 bytes and have no format
  // code. A change of vertex layout has to change both columns.
  const Expected table[] = {
      {"terrainVB", terrain.terrainVB, 3844 * 32, D3DUSAGE_WRITEONLY, 0x112, pools[1]},
      {"terrainSoftVB", terrain.terrainSoftVB, 3844 * 32, soft, 0x112, pools[0]},
      {"terrainUv2VB", terrain.terrainUv2VB, 3844 * 8, soft, 0, pools[0]},
      {"terrainProcessedVB", terrain.terrainProcessedVB, 3844 * 40, soft, 0x2c4, pools[3]},
      {"environmentVB", terrain.environmentVB, 28 * 32, D3DUSAGE_WRITEONLY, 0x112, pools[1]},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(e.buffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    e.buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Size, e.size);
    EXPECT_EQ(desc.Usage, e.usage);
    EXPECT_EQ(desc.FVF, e.fvf);
    EXPECT_EQ(desc.Pool, e.pool);
  }
  EXPECT_EQ(BufferSize(terrain.environmentIB), 78u * 2);
  // 61 * 62 * 8 = 30256 bytes. This equals the 2 * 61 * 62 edges between neighbouring vertices of
  // a 62 by 62 lattice, each with two 16-bit indices, 4 bytes an edge.
  EXPECT_EQ(BufferSize(terrain.gridLineIB), 61u * 62 * 8);

  // A second map over the first replaces every part of it.
  const int live = graphics.LiveObjects();
  // No FreeMap comes before this call, so NewMap itself has to release what the first map held. An
  // equal live count shows that no device object of the old map is left over.
  NewMap();
  EXPECT_EQ(graphics.LiveObjects(), live);
}

TEST_F(MapGridTest, WithoutLogsTheLandTexturesStillEndInTheRootFolder) {
  LogEnabled = 0;
  NewMap();
  // LogEnabled is a global, so it is put back before the check; a value left at 0 could reach the
  // tests that compare log lines.
  LogEnabled = 1;
  EXPECT_EQ(Cwd(), "/game");
}

// Every field of a cell set to a value no reset gives, so that each kept field shows.
void Dirty(MapCell& cell) {
  cell.MAP_OBJEKT = 1;
  cell.typeIndex = 4;
  cell.MAP_ID = 40;
  cell.MAP_ID_POSTAVLJENIH = 7;
  cell.MAP_TIP_POLJA = 6;
  // Both writes need a resource array of at least two floats in the cell. After NewMap the two
  // demo resources provide it; a caller that allocates the grid by itself has to attach the array
  // first.
  cell.MAP_KOLICINA_RESURSA[0] = 0.81f;
  cell.MAP_KOLICINA_RESURSA[1] = 1.0f;
  cell.MAP_POLJE_NAKOSENO = 1;
  cell.MAP_VRIJEME_POSTAVLJANJA = 12.0f;
  cell.MAP_FAZA_IZGRADNJE = 2;
  cell.MAP_SPOJENO_S = cell.MAP_SPOJENO_V = cell.MAP_SPOJENO_K = cell.MAP_SPOJENO_LJ = 9;
  cell.MAP_ID_GRUPE = 3;
  cell.MAP_KUT_ANTENA = -8.0f;
  cell.MAP_FAZA_ANIMACIJE = 0.5f;
  cell.MAP_FAZA_REKLAME = 5;
  cell.MAP_VRIJEME_REKLAME = 77.0f;
  cell.MAP_FAZA_REKLAME_S = 6;
  cell.MAP_VRIJEME_REKLAME_S = 78.0f;
  cell.MAP_VRIJEME_TEXTURE_NIGHT = -1.0f;
  cell.MAP_TRENUNTNA_TEXTURA_NIGHT = 2;
  cell.MAP_ROTIRAN = 3;
  cell.MAP_VRIJEME_POMAKA = 79.0f;
  cell.MAP_D = 33.0f;
  cell.MAP_VIDLJIV = 1;
  cell.MAP_WORKING = 1;
  cell.MAP_WORKING_ENABLED = 0;
  cell.MAP_INDEX_INFO = 4;
  std::strcpy(cell.MAP_TREASURE, "amphora");
  cell.MAP_TREASURE_VISIBLE = 1;
  cell.MAP_DOCKING = 1;
  cell.lastShotTime = 80.0f;
  cell.lastMakeTime = 81.0f;
  cell.worldMatrix = D3DXMATRIX();
  cell.MAP_INDEX_SVJETLA = 12;
  // The pointer is overwritten without a delete, so the cell must not own a light when it is
  // passed in. From here on the cell owns the new record.
  cell.light = new D3DLIGHT8{};
}

// Two neighbouring cells get the same dirty values, then one goes through ClearMapCell and the
// other through ResetMapCell. What differs between them afterwards is the difference between the
// two functions.
TEST_F(MapGridTest, ClearAndResetFollowTheirFieldTable) {
  NewMap();
  MapCell& cleared = MapCells[10][10];
  MapCell& reset = MapCells[10][11];
  Dirty(cleared);
  Dirty(reset);
  // Moved away from the fixture's 12345 after the map was made, so that the night texture times
  // checked at the end can only come from the two calls below.
  GameClock = 5000.0f;
  ClearMapCell(10, 10);
  ResetMapCell(10, 11);

  // (field, value after ClearMapCell, value after ResetMapCell); NAN: not compared here.
  struct Row {
    const char* field;
    // Each getter turns its field into a double, so that integers, floats and yes-or-no tests all
    // fit one table and one comparison.
    std::function<double(const MapCell&)> get;
    double clearValue, resetValue;
  };
  // Only the resource amounts, the treasure name and its visibility differ between the columns:
  // clearing wipes them, resetting keeps them. Rows with the dirty value in both columns, such as
  // 77 for MAP_VRIJEME_REKLAME or 80 for lastShotTime, are fields that neither function writes.
  // When a cell gets a new field, give it a value in Dirty and a row here.
  const Row table[] = {
      {"MAP_OBJEKT", [](const MapCell& c) { return c.MAP_OBJEKT; }, 0, 0},
      {"typeIndex", [](const MapCell& c) { return c.typeIndex; }, -1, -1},
      {"MAP_ID", [](const MapCell& c) { return c.MAP_ID; }, -1, -1},
      {"MAP_ID_POSTAVLJENIH", [](const MapCell& c) { return c.MAP_ID_POSTAVLJENIH; }, 0, 0},
      {"MAP_TIP_POLJA", [](const MapCell& c) { return c.MAP_TIP_POLJA; }, 3, 3},
      {"resource 0", [](const MapCell& c) { return c.MAP_KOLICINA_RESURSA[0]; }, 0, 0.81f},
      {"resource 1", [](const MapCell& c) { return c.MAP_KOLICINA_RESURSA[1]; }, 0, 1},
      {"MAP_POLJE_NAKOSENO", [](const MapCell& c) { return c.MAP_POLJE_NAKOSENO; }, 0, 0},
      {"MAP_VRIJEME_POSTAVLJANJA", [](const MapCell& c) { return c.MAP_VRIJEME_POSTAVLJANJA; }, 0, 0},
      {"MAP_FAZA_IZGRADNJE", [](const MapCell& c) { return c.MAP_FAZA_IZGRADNJE; }, 0, 0},
      {"MAP_SPOJENO_S", [](const MapCell& c) { return c.MAP_SPOJENO_S; }, 0, 0},
      {"MAP_SPOJENO_LJ", [](const MapCell& c) { return c.MAP_SPOJENO_LJ; }, 0, 0},
      {"MAP_ID_GRUPE", [](const MapCell& c) { return c.MAP_ID_GRUPE; }, -1, -1},
      {"MAP_FAZA_ANIMACIJE", [](const MapCell& c) { return c.MAP_FAZA_ANIMACIJE; }, 0.5, 0.5},
      {"MAP_FAZA_REKLAME", [](const MapCell& c) { return c.MAP_FAZA_REKLAME; }, 5, 5},
      {"MAP_VRIJEME_REKLAME", [](const MapCell& c) { return c.MAP_VRIJEME_REKLAME; }, 77, 77},
      {"MAP_FAZA_REKLAME_S", [](const MapCell& c) { return c.MAP_FAZA_REKLAME_S; }, 6, 6},
      {"MAP_VRIJEME_REKLAME_S", [](const MapCell& c) { return c.MAP_VRIJEME_REKLAME_S; }, 78, 78},
      {"MAP_TRENUNTNA_TEXTURA_NIGHT", [](const MapCell& c) { return c.MAP_TRENUNTNA_TEXTURA_NIGHT; }, 0, 0},
      {"MAP_ROTIRAN", [](const MapCell& c) { return c.MAP_ROTIRAN; }, 0, 0},
      {"MAP_VRIJEME_POMAKA", [](const MapCell& c) { return c.MAP_VRIJEME_POMAKA; }, 79, 79},
      {"MAP_D", [](const MapCell& c) { return c.MAP_D; }, 0, 0},
      {"MAP_VIDLJIV", [](const MapCell& c) { return c.MAP_VIDLJIV; }, 0, 0},
      {"MAP_WORKING", [](const MapCell& c) { return c.MAP_WORKING; }, 0, 0},
      {"MAP_WORKING_ENABLED", [](const MapCell& c) { return c.MAP_WORKING_ENABLED; }, 1, 1},
      {"MAP_INDEX_INFO", [](const MapCell& c) { return c.MAP_INDEX_INFO; }, 0, 0},
      {"MAP_TREASURE is amphora", [](const MapCell& c) { return std::strcmp(c.MAP_TREASURE, "amphora") == 0; }, 0, 1},
      {"MAP_TREASURE is -1", [](const MapCell& c) { return std::strcmp(c.MAP_TREASURE, "-1") == 0; }, 1, 0},
      {"MAP_TREASURE_VISIBLE", [](const MapCell& c) { return c.MAP_TREASURE_VISIBLE; }, 0, 1},
      {"MAP_DOCKING", [](const MapCell& c) { return c.MAP_DOCKING; }, 0, 0},
      {"lastShotTime", [](const MapCell& c) { return c.lastShotTime; }, 80, 80},
      {"lastMakeTime", [](const MapCell& c) { return c.lastMakeTime; }, 0, 0},
      {"worldMatrix identity", [](const MapCell& c) { return IsIdentity(c.worldMatrix); }, 1, 1},
      {"MAP_INDEX_SVJETLA", [](const MapCell& c) { return c.MAP_INDEX_SVJETLA; }, 0, 0},
      {"light", [](const MapCell& c) { return c.light != nullptr; }, 0, 0},
  };
  for (const Row& row : table) {
    EXPECT_FLOAT_EQ(row.get(cleared), row.clearValue) << row.field << " after ClearMapCell";
    EXPECT_FLOAT_EQ(row.get(reset), row.resetValue) << row.field << " after ResetMapCell";
  }
  // The night texture time has a random part, so only its range can be checked: from the clock,
  // 5000, up to but not including 5400. The dirty value of -1 lies outside, so a function that
  // skipped the field would fail.
  for (const MapCell* cell : {&cleared, &reset}) {
    EXPECT_GE(cell->MAP_VRIJEME_TEXTURE_NIGHT, 5000.0f);
    EXPECT_LT(cell->MAP_VRIJEME_TEXTURE_NIGHT, 5400.0f);
  }
}

// The calls alternate on purpose. With one angle shared by both functions, two resets with a clear
// in between would lie two steps apart, 0.165, and not the expected 0.0825.
TEST_F(MapGridTest, EachResetKeepsItsOwnRunningAngle) {
  NewMap();
  ResetMapCell(1, 1);
  ClearMapCell(2, 2);
  ResetMapCell(1, 2);
  ClearMapCell(2, 3);
  EXPECT_NEAR(MapCells[1][2].MAP_KUT_ANTENA - MapCells[1][1].MAP_KUT_ANTENA, 0.0825f, 1e-4);
  EXPECT_NEAR(MapCells[2][3].MAP_KUT_ANTENA - MapCells[2][2].MAP_KUT_ANTENA, 0.0825f, 1e-4);
}

// The running angle the next cleared cell gets, read by clearing a cell of a grid of the
// current size; the probe steps the angle once.
float NextClearAngle() {
  // An existing grid is kept, and one is allocated only when there is none, since ClearMapCell
  // does nothing without a map. The grid stays allocated after the return, for the caller to free.
  EXPECT_TRUE(MapExists() || AllocateMapGrid());
  ClearMapCell(0, 0);
  return MapCells[0][0].MAP_KUT_ANTENA;
}

// The one-walk forms leave what the two calls they stand for leave: the same cells, the
// same random numbers drawn, the running angle stepped once a cell and the lights handed
// out afresh.
TEST_F(MapGridTest, TheOneWalkFormsLeaveWhatClearMapAndTheGridCallsLeave) {
  // 11 is the smallest size accepted, which keeps each walk at 121 cells.
  MapSize = 11;
  struct Result {
    std::vector<MapCell> cells;
    float angleSteps;  // in steps of the running angle, the probes' own included
    int nextRandom;
  };
  // Runs one full cycle of allocating, clearing, clearing again and freeing, either through the
  // combined functions or through the separate calls. Both runs start from the same seed, clock
  // and light index, so their results can be compared directly.
  auto run = [](bool oneWalk) {
    Result result;
    // Removes the grid that the closing probe of the previous run left behind.
    FreeMapGrid();
    const float before = NextClearAngle();
    // Seeded after the probe, because clearing a cell draws a random number too and would shift
    // the sequence.
    platform::srand(77);
    GameClock = 500.0f;
    // Five past the start, so that the check for a rewound index cannot pass by chance. The same
    // is done again before the freeing half.
    NextLightIndex = FirstLightIndex + 5;
    if (oneWalk) {
      EXPECT_TRUE(AllocateClearedMapGrid());
    } else {
      EXPECT_TRUE(AllocateMapGrid());
      ClearMap();
    }
    EXPECT_EQ(NextLightIndex, FirstLightIndex);
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) result.cells.push_back(MapCells[r][c]);
    // Set only after the cells were copied, so the copies hold a null light and not a pointer to a
    // record that the freeing below deletes.
    MapCells[4][4].light = new D3DLIGHT8{};  // freed with the grid
    NextLightIndex = FirstLightIndex + 5;
    if (oneWalk) {
      ClearAndFreeMapGrid();
    } else {
      ClearMap();
      FreeMapGrid();
    }
    EXPECT_EQ(MapCells, nullptr);
    EXPECT_EQ(NextLightIndex, FirstLightIndex);
    // Drawn before the closing probe, which would use up random numbers itself. The value matches
    // between the runs only if both drew equally many numbers since the seed.
    result.nextRandom = platform::rand();
    // The opening probe's own step is already in the starting value. Two walks of 121 cells and
    // the closing probe follow, so the result should be 2 * 121 + 1 = 243 steps.
    result.angleSteps = (NextClearAngle() - before) / 0.0825f;
    return result;
  };
  const Result twoCalls = run(false);
  const Result oneWalk = run(true);
  EXPECT_EQ(oneWalk.nextRandom, twoCalls.nextRandom);
  // The angle adds up in floats, so the step count is only nearly whole. A tolerance of 0.2
  // absorbs the rounding and still notices a single step too many or too few.
  EXPECT_NEAR(oneWalk.angleSteps, 2 * 121 + 1, 0.2);
  EXPECT_NEAR(twoCalls.angleSteps, 2 * 121 + 1, 0.2);
  ASSERT_EQ(oneWalk.cells.size(), 121u);
  for (size_t k = 0; k < oneWalk.cells.size(); ++k) {
    const MapCell& a = twoCalls.cells[k];
    const MapCell& b = oneWalk.cells[k];
    SCOPED_TRACE(k);
    // The random part of each cell, and the fields no clearing writes.
    EXPECT_EQ(a.MAP_VRIJEME_TEXTURE_NIGHT, b.MAP_VRIJEME_TEXTURE_NIGHT);
    EXPECT_GE(b.MAP_VRIJEME_TEXTURE_NIGHT, 500.0f);
    // The angle runs on from one run to the next, so it is measured from the first cell of its own
    // run. Cell k lies k steps further, for example 120 * 0.0825 = 9.9 for the last, which also
    // proves the row by row order.
    EXPECT_NEAR(b.MAP_KUT_ANTENA - oneWalk.cells[0].MAP_KUT_ANTENA, 0.0825f * static_cast<float>(k), 0.02f);
    EXPECT_EQ(std::memcmp(&a.worldMatrix, &b.worldMatrix, sizeof a.worldMatrix), 0);
    EXPECT_EQ(std::memcmp(a.MAP_TREASURE, b.MAP_TREASURE, sizeof a.MAP_TREASURE), 0);
    EXPECT_EQ(b.MAP_TIP_POLJA, 3);
    EXPECT_EQ(b.typeIndex, -1);
    EXPECT_EQ(b.MAP_ID, -1);
    EXPECT_EQ(b.MAP_ID_GRUPE, -1);
    EXPECT_EQ(b.MAP_WORKING_ENABLED, 1);
    // ClearMapCell leaves this field and the next two as they are, so their zeros come from the
    // fresh allocation.
    EXPECT_EQ(b.MAP_FAZA_ANIMACIJE, 0.0f);
    EXPECT_EQ(b.MAP_VRIJEME_REKLAME, 0.0f);
    EXPECT_EQ(b.lastShotTime, 0.0f);
    EXPECT_EQ(b.MAP_KOLICINA_RESURSA, nullptr);
    EXPECT_EQ(b.light, nullptr);
  }
}

// A new grid over a retired one: the rows of a grid of the same size are taken over (a
// missing one allocated), every cell cleared with a zeroed resource array of the length
// asked for or none, what the old cells owned freed or reused.
TEST_F(MapGridTest, ANewGridOverARetiredOneReusesItsMemoryAndClearsEveryCell) {
  struct Case {
    // The resource count passed as types has three meanings here: above zero an array of that
    // length, 0 no array with the count recorded as 0, and -1 no array with the recorded count
    // left unchecked.
    const char* name;
    std::int32_t newSize, types;
    bool missingRow;
  };
  const Case cases[] = {
      {"same size, same resources", 11, 2, false},
      {"same size, more resources", 11, 3, false},
      {"same size, no arrays", 11, -1, false},
      {"same size, no resource types", 11, 0, false},
      {"a missing row", 11, 2, true},
      {"another size", 12, 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MapSize = 11;
    ASSERT_TRUE(AllocateMapGrid());
    // AllocateMapGrid attaches no resource arrays, so the test adds them by hand and records their
    // length here. The count has to agree with the arrays.
    MapCellResourceCount = 2;
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 11; ++c) {
        MapCells[r][c].MAP_KOLICINA_RESURSA = new float[2];
        Dirty(MapCells[r][c]);
        // Dirty gives every cell a light. They are removed again so that exactly one cell, set
        // below, still owns one when the grid is retired.
        delete MapCells[r][c].light;
        MapCells[r][c].light = nullptr;
      }
    MapCells[2][3].light = new D3DLIGHT8{};
    if (k.missingRow) {
      // The cells of the row own their resource arrays, so these go first; after the row is
      // deleted nothing would point to them.
      for (int c = 0; c < 11; ++c) delete[] MapCells[6][c].MAP_KOLICINA_RESURSA;
      delete[] MapCells[6];
      MapCells[6] = nullptr;
    }
    // Remembered so that reuse can be proved by the address, as equal contents would say nothing
    // about it.
    MapCell* const row0 = MapCells[0];
    RetiredMapGrid old = RetireMapGrid();
    EXPECT_EQ(MapCells, nullptr);
    // The size changes only while no grid is in place, between retiring the old one and building
    // the new one.
    MapSize = k.newSize;
    ASSERT_TRUE(AllocateClearedMapGrid(old, k.types));
    // The new grid has taken over or freed the old rows, so the retired record must no longer
    // point to them.
    EXPECT_EQ(old.rows, nullptr);
    ASSERT_TRUE(MapExists());
    // With another size the rows cannot be taken over, and whether the allocator happens to return
    // the same address means nothing.
    if (k.newSize == 11) {
      EXPECT_EQ(MapCells[0], row0);
    }
    if (k.types >= 0) {
      EXPECT_EQ(MapCellResourceCount, k.types);
    }
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) {
        const MapCell& cell = MapCells[r][c];
        ASSERT_EQ(cell.light, nullptr);
        ASSERT_EQ(cell.MAP_ID, -1);
        ASSERT_EQ(cell.MAP_TIP_POLJA, 3);
        // This field was dirtied to 5 and lastShotTime to 80, and ClearMapCell alone would keep
        // both. Their zeros show that a reused cell ends up like a newly allocated one.
        ASSERT_EQ(cell.MAP_FAZA_REKLAME, 0);
        ASSERT_EQ(cell.lastShotTime, 0.0f);
        ASSERT_STREQ(cell.MAP_TREASURE, "-1");
        ASSERT_TRUE(IsIdentity(cell.worldMatrix));
        if (k.types <= 0) {
          ASSERT_EQ(cell.MAP_KOLICINA_RESURSA, nullptr);
          continue;
        }
        ASSERT_NE(cell.MAP_KOLICINA_RESURSA, nullptr);
        for (int t = 0; t < k.types; ++t) ASSERT_EQ(cell.MAP_KOLICINA_RESURSA[t], 0.0f) << t;
      }
    FreeMapGrid();
  }
  MapSize = 61;
}

TEST_F(MapGridTest, OnlyAWholeNewMapHandsTheLightsOutAfresh) {
  FirstLightIndex = 10;
  NextLightIndex = 17;
  NewMap();
  // The start index, 10, and not 17: a whole new map begins handing out lights from
  // FirstLightIndex again.
  EXPECT_EQ(NextLightIndex, 10);
  // Lit objects were placed; removing a building keeps their indices apart.
  NextLightIndex = 14;
  ResetMapCell(5, 5);
  EXPECT_EQ(NextLightIndex, 14);
  ClearMap();
  EXPECT_EQ(NextLightIndex, 10);
}

// The light indices are chosen around FirstLightIndex, which this test does not set: 9 has to lie
// below it, 12 at or above it.
TEST_F(MapGridTest, CellLightsSwitchOnlyAtOrAboveTheFirstMapLight) {
  NewMap();
  MapCells[3][3].light = new D3DLIGHT8{};
  MapCells[3][3].MAP_INDEX_SVJETLA = 12;
  MapCells[3][4].light = new D3DLIGHT8{};
  MapCells[3][4].MAP_INDEX_SVJETLA = 9;   // a scene light's index: never a cell's to switch
  MapCells[3][5].MAP_INDEX_SVJETLA = 13;  // no light record
  EnableCellLights(device, 1);
  BOOL on = FALSE;
  ASSERT_EQ(device->GetLightEnable(12, &on), S_OK);
  EXPECT_TRUE(on);
  // The device reports an error for a light it was never told about. A failed call therefore
  // proves that index 9 was left alone, while the value in the variable is still the TRUE read for
  // light 12.
  EXPECT_NE(device->GetLightEnable(9, &on), S_OK);
  EXPECT_NE(device->GetLightEnable(13, &on), S_OK);
  EnableCellLights(device, 0);
  device->GetLightEnable(12, &on);
  EXPECT_FALSE(on);
  // EnableLight works on the index alone: no cell owns light 20, and it still goes on.
  EnableLight(device, 20, 1);
  device->GetLightEnable(20, &on);
  EXPECT_TRUE(on);
}

TEST_F(MapGridTest, RefusedSizesBuildNothingAndEveryAcceptedSizeBuilds) {
  // 10 and 256 are the nearest refused sizes on either side; the loop further down takes 11 and
  // 255, the outermost accepted ones.
  for (std::int32_t size : {-3, 0, 10, 256, 100000}) {
    SCOPED_TRACE(size);
    MapSize = size;
    NewMap();
    EXPECT_EQ(MapCells, nullptr);
    EXPECT_FALSE(MapExists());
    EXPECT_EQ(graphics.Count(gfx::ObjectKind::VertexBuffer).Live(), 0);
    // The buffer operations called without a map make nothing for such a size.
    CreateTerrainVertexBuffers(terrain, Target());
    FillTerrainVertexBuffers(terrain);
    CreateTerrainIndexBuffers(terrain, Target());
    EXPECT_EQ(terrain.terrainVB, nullptr);
    EXPECT_EQ(terrain.gridLineIB, nullptr);
    FreeMap(terrain, device);
  }
  for (std::int32_t size : {11, 12, 255}) {
    SCOPED_TRACE(size);
    MapSize = size;
    NewMap();
    ASSERT_TRUE(MapExists());
    int indices = 0;
    for (const TerrainIndexList& list : terrain.terrainIndexLists) {
      // At size 255 there are 256 * 256 = 65536 vertices, so the largest index is 65535, just what
      // 16 bits can hold.
      for (int i = 0; i < list.count; ++i) ASSERT_LT(list.indices[i], terrain.vertexCount);
      indices += list.count;
    }
    // Every cell is drawn as two triangles of three indices, spread over the lists in some way: 6
    // * 11 * 11 = 726 for the smallest map. The sum shows that no cell is missing or listed twice
    // without fixing which list it belongs to.
    EXPECT_EQ(indices, 6 * size * size);
    FreeMap(terrain, device);
  }
}

TEST_F(MapGridTest, WithoutAMapEveryOperationDoesNothing) {
  // Freeing is tried twice before any map exists and twice after one, so FreeMap has to clear
  // every pointer it releases.
  FreeMap(terrain, device);
  FreeMap(terrain, device);
  NewMap();
  FreeMap(terrain, device);
  FreeMap(terrain, device);
  EXPECT_EQ(MapCells, nullptr);
  EXPECT_EQ(terrain.terrainVertices, nullptr);
  EXPECT_EQ(terrain.terrainVB, nullptr);
  EXPECT_EQ(terrain.terrainProcessedVB, nullptr);
  for (const TerrainIndexList& list : terrain.terrainIndexLists) {
    EXPECT_EQ(list.indices, nullptr);
    EXPECT_EQ(list.count, 0);
  }
  for (IDirect3DTexture8* texture : terrain.landTextures) EXPECT_EQ(texture, nullptr);
  // From here on each operation is called with no grid and empty terrain arrays. They have to
  // return early, and the checks at the end show that none of them created a grid or a device
  // object.
  ClearMap();
  ClearMapCell(0, 0);
  ResetMapCell(0, 0);
  EnableCellLights(device, 1);
  GenerateRandomTerrain(terrain, 1, 1, goods);
  ScatterResourcesAndTreasure(terrain, goods);
  BuildTerrainVertices(terrain);
  ComputeTerrainNormals(terrain);
  BuildTerrainIndexLists(terrain);
  FillTerrainVertexBuffers(terrain);
  EXPECT_EQ(GetMaxCornerHeight(terrain, 0, 0), 0.0f);
  EXPECT_EQ(GetMinCornerHeight(terrain, 0, 0), 0.0f);
  EXPECT_EQ(MapCells, nullptr);
  for (gfx::ObjectKind kind : {gfx::ObjectKind::VertexBuffer, gfx::ObjectKind::IndexBuffer, gfx::ObjectKind::Texture})
    EXPECT_EQ(graphics.Count(kind).Live(), 0);
}

TEST_F(MapGridTest, AMissingRowMeansNoMap) {
  MapSize = 11;
  NewMap();
  // The row's address is kept here while its slot is emptied; it is the only pointer left to that
  // memory.
  MapCell* row = MapCells[4];
  const float angle = MapCells[0][0].MAP_KUT_ANTENA;
  MapCells[4] = nullptr;
  EXPECT_FALSE(MapExists());
  // Row 0 itself is intact, but one missing row anywhere makes the whole grid count as absent.
  EXPECT_EQ(CellAt(0, 0), nullptr);
  ClearMapCell(0, 0);
  GenerateRandomTerrain(terrain, 1, 1, goods);
  // Each clearing steps the angle, so an unchanged angle shows that ClearMapCell returned before
  // touching the cell.
  EXPECT_EQ(MapCells[0][0].MAP_KUT_ANTENA, angle);
  // Put back so that the teardown frees this row along with the others.
  MapCells[4] = row;
  EXPECT_TRUE(MapExists());
}

TEST_F(MapGridTest, AChangedSizeWithoutANewGridIsNoMapAndFreesWithTheGridsOwnSize) {
  MapSize = 11;
  NewMap();
  MapSize = 200;  // read from a file before the map was replaced
  EXPECT_FALSE(MapExists());
  // Within the new MapSize of 200 but far outside the 11 rows that exist. The call must do
  // nothing, as a check against MapSize alone would let it write past the grid.
  ResetMapCell(150, 150);
  // Has to walk the 11 rows that were allocated; going by MapSize would read 189 row pointers
  // beyond the end.
  FreeMap(terrain, device);
  EXPECT_EQ(MapCells, nullptr);
}

TEST_F(MapGridTest, TexturesComeFromTheLandFolderWithThePrefixes) {
  NewMap();
  EXPECT_NE(terrain.landTextures[0], nullptr);  // "1.bmp"
  EXPECT_NE(terrain.landTextures[1], nullptr);  // "2.bmp"
  // Land slots count from one in the file names, slot 2 being "3.bmp", whereas the animated and
  // caustic slots below use their own number.
  EXPECT_EQ(terrain.landTextures[2], nullptr);  // no "3.bmp": the slot stays empty
  EXPECT_EQ(terrain.landTextures[0]->GetPriority(), 3u);
  // A full mipmap chain for the 4 by 4 tile: 4, 2 and 1 pixels wide, three levels. The animated
  // textures are loaded with a single level.
  EXPECT_EQ(terrain.landTextures[0]->GetLevelCount(), 3u);
  EXPECT_NE(terrain.animatedTextures[0], nullptr);  // "0.bmp"
  EXPECT_EQ(terrain.animatedTextures[0]->GetLevelCount(), 1u);
  EXPECT_NE(terrain.animatedTextures[1], nullptr);  // "1.bmp" again: the default names overlap
  EXPECT_NE(terrain.causticTextures[0], nullptr);   // "00.bmp"
  EXPECT_NE(terrain.causticTextures[31], nullptr);  // "31.bmp"
  EXPECT_EQ(terrain.causticTextures[1], nullptr);
  EXPECT_EQ(Cwd(), "/game");

  FreeMap(terrain, device);
  // The folder holds just one file with this prefix, "reef_1.bmp". Slot 0 is found and slot 1
  // stays empty although "2.bmp" exists, so there is no fallback to the name without the prefix.
  std::strcpy(LandTexturePrefix, "reef_");
  NewMap();
  EXPECT_NE(terrain.landTextures[0], nullptr);
  EXPECT_EQ(terrain.landTextures[1], nullptr);
  LandTexturePrefix[0] = '\0';
}

TEST_F(MapGridTest, CheckpointLinesOfANewMapAndOfFreeingIt) {
  MapSize = 11;
  NewMap();
  std::vector<std::string> expected = {"pm1", "pm2",  "pm3",  "pm4",  "pm5",  "pm6",  "pm7",  "pm8",
                                       "pm9", "pm10", "pm11", "pm12", "pm13", "pm14", "pm15", "pm16"};
  // The pair of lines comes 17 times, so the full list has 16 + 34 + 6 = 56 lines. It is compared
  // exactly, and a checkpoint added, removed or moved in the map code has to be changed here too.
  for (int k = 0; k < 17; ++k) expected.insert(expected.end(), {"nib1", "nib2"});
  expected.insert(expected.end(), {"nib3", "nib4", "nib5", "nib6", "pm17", "land graphics - OK"});
  EXPECT_EQ(LaunchLines(), expected);

  // Starts the log anew, so that the lines compared next are those of the freeing alone.
  StartLogs();
  FreeMap(terrain, device);
  // The numbers are not in ascending order: om7 to om10 come before om5 and om4. The list follows
  // the order in which the lines are written and must not be sorted.
  const std::vector<std::string> freeing = {"om1", "om2", "om3",  "om7",  "om8",  "om9",  "om10",
                                            "om5", "om4", "om11", "om12", "om13", "om14", "om15"};
  EXPECT_EQ(LaunchLines(), freeing);
}

TEST_F(MapGridTest, SaveFormatsListEverySavedFieldInFieldOrder) {
  const std::vector<std::string> keys = {"MAP_OBJEKT",
                                         "MAP_ID",
                                         "MAP_ID_POSTAVLJENIH",
                                         "MAP_TIP_POLJA",
                                         "MAP_KOLICINA_RESURSA",
                                         "MAP_POLJE_NAKOSENO",
                                         "MAP_VRIJEME_POSTAVLJANJA",
                                         "MAP_FAZA_IZGRADNJE",
                                         "MAP_SPOJENO_S",
                                         "MAP_SPOJENO_V",
                                         "MAP_SPOJENO_K",
                                         "MAP_SPOJENO_LJ",
                                         "MAP_ID_GRUPE",
                                         "MAP_KUT_ANTENA",
                                         "MAP_FAZA_ANIMACIJE",
                                         "MAP_FAZA_REKLAME",
                                         "MAP_VRIJEME_REKLAME",
                                         "MAP_FAZA_REKLAME_S",
                                         "MAP_VRIJEME_REKLAME_S",
                                         "MAP_VRIJEME_TEXTURE_NIGHT",
                                         "MAP_TRENUNTNA_TEXTURA_NIGHT",
                                         "MAP_ROTIRAN",
                                         "MAP_VRIJEME_POMAKA",
                                         "MAP_D",
                                         "MAP_VIDLJIV",
                                         "MAP_WORKING",
                                         "MAP_WORKING_ENABLED",
                                         "MAP_INDEX_INFO",
                                         "MAP_TREASURE",
                                         "MAP_TREASURE_VISIBLE",
                                         "MAP_DOCKING",
                                         "MAP_INDEX_SVJETLA"};
  // ASSERT, because the loop indexes keys by the table's own count and would run past the vector
  // if the table were longer.
  ASSERT_EQ(kMapCellSaveFormatCount, static_cast<int>(keys.size()));
  std::map<std::string, std::string> formats;
  for (int i = 0; i < kMapCellSaveFormatCount; ++i) {
    EXPECT_EQ(kMapCellSaveFormats[i].key, keys[i]);
    // The map serves only for looking up formats by name below. A missing key would give an empty
    // string there and fail the comparison.
    formats[kMapCellSaveFormats[i].key] = kMapCellSaveFormats[i].format;
  }
  // The trailing spaces belong to the formats, two here and one in the others. The precision
  // counts as well: 33 is written as 33.00 for MAP_D, and an amount of 0.81 as 0.810.
  EXPECT_EQ(formats["MAP_VRIJEME_REKLAME"], "%f  ");
  EXPECT_EQ(formats["MAP_D"], "%.2f ");
  EXPECT_EQ(formats["MAP_KOLICINA_RESURSA"], "%.3f ");
  EXPECT_EQ(formats["MAP_TREASURE"], "%s ");
  EXPECT_EQ(formats["MAP_INDEX_SVJETLA"], "%ld ");
}

TEST_F(MapGridTest, FailedBufferCreationsLeaveEmptySlotsAndAWorkingMap) {
  // Refuses every vertex and index buffer. The grid and the terrain arrays do not depend on the
  // device, so the map must still exist.
  graphics.failBufferCreate = [](gfx::ObjectKind, UINT) { return true; };
  NewMap();
  EXPECT_TRUE(MapExists());
  EXPECT_EQ(terrain.terrainVB, nullptr);
  EXPECT_EQ(terrain.terrainSoftVB, nullptr);
  EXPECT_EQ(terrain.terrainUv2VB, nullptr);
  EXPECT_EQ(terrain.environmentVB, nullptr);
  EXPECT_EQ(terrain.environmentIB, nullptr);
  EXPECT_EQ(terrain.gridLineIB, nullptr);
  for (IDirect3DIndexBuffer8* buffer : terrain.landIndexBuffers) EXPECT_EQ(buffer, nullptr);
  // Called again with every slot empty: filling must skip the null buffers, and a repeated
  // creation must cope with being refused once more.
  FillTerrainVertexBuffers(terrain);
  CreateTerrainIndexBuffers(terrain, Target());

  // Only the index buffers fail: the vertex buffers are made and filled.
  FreeMap(terrain, device);
  graphics.failBufferCreate = [](gfx::ObjectKind kind, UINT) { return kind == gfx::ObjectKind::IndexBuffer; };
  NewMap();
  // Contents returns an empty vector for a null buffer, and the indexing below would then run past
  // its end.
  ASSERT_NE(terrain.terrainSoftVB, nullptr);
  const std::vector<float> soft = Contents<float>(terrain.terrainSoftVB);
  // A vertex of 32 bytes is 8 floats, and a row has 62 vertices, so float 8 * 62 = 496 is the x of
  // the first vertex in the second row. Two floats further is its z, expected at 3.
  EXPECT_EQ(soft[8 * 62 + 0], terrain.terrainVertices[62].x);
  EXPECT_EQ(soft[8 * 62 + 2], 3.0f);
  EXPECT_EQ(terrain.gridLineIB, nullptr);
}

}  // namespace
