// Reshaping the ground and picking the cell under the cursor, on a flat map of the
// recording device: the ray through the screen, raising and lowering in every corner mode
// with their costs and sounds, the permission near buildings that keep their ground,
// digging, and repainting a cell's land texture.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_state.h"
#include "gamedata/building_types.h"
#include "gamedata/game_data_host.h"
#include "gamedata/terrain_editing.h"
#include "platform/random/scripted_random.h"
#include "tests/gamedata/map_fixture.h"
#include "tests/support/played_sounds.h"

namespace {

// The game-data host of the editor's tests: the funds it charges and the demolitions asked.
class EditHost final : public GameDataHost {
 public:
  bool FramesRun() override { return true; }
  void SetPaused(bool) override {}
  HRESULT ChangeDisplayMode() override { return S_OK; }
  DeviceTarget Target() override { return {}; }
  float Funds() override { return funds; }
  void ChargeFunds(float amount) override { funds -= amount; }
  void DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction) override {
    demolitions.push_back({row, column, direction});
  }

  float funds = 1000.0f;
  std::vector<std::vector<std::int32_t>> demolitions;
};

// Two types: one whose ground may not be reshaped near it, one that goes with the ground.
constexpr const char* kTypes =
    "[OBJECT_START] [ID] 1 [MODEL_NAME] keep [ABILITY_TO_TERRAFORM] 0 "
    "[OBJECT_START] [ID] 2 [MODEL_NAME] soft [ABILITY_TO_TERRAFORM] 1 [END]";
enum : std::int32_t { kKeep = 0, kSoft = 1 };

class TerrainEditingTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    MapSize = 21;
    NewMap();
    ASSERT_TRUE(MapExists());
    Flatten(3.0f);
    SetGameDataHost(&host);
    ASSERT_EQ(ReadBuildingTypes(kTypes, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    ToolMode = 0;
    CursorCell = {-1.0f, -1.0f};
  }
  void TearDown() override {
    SetGameDataHost(nullptr);
    FreeBuildingTypes();
    FreeMap(terrain, device);
    CameraHeading = 0.0f;
    ToolMode = 0;
    MapFixture::TearDown();
  }
  int W() const { return MapSize + 1; }
  float& CornerY(int row, int column) { return terrain.terrainVertices[row * W() + column].y; }
  float CornerLevel(int row, int column) { return CornerY(row, column) / 1.6f; }
  // Every corner at one level, and no cell sloped (as a new map's cells start).
  void Flatten(float level) {
    for (int i = 0; i < terrain.vertexCount; ++i) terrain.terrainVertices[i].y = level * 1.6f;
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) MapCells[r][c].MAP_POLJE_NAKOSENO = 0;
    UpdateCellLevels(terrain);
  }
  // The corners of cell (r, c) in the order (r, c), (r, c + 1), (r + 1, c), (r + 1, c + 1).
  void SetCorners(int r, int c, const std::vector<float>& levels) {
    CornerY(r, c) = levels[0] * 1.6f;
    CornerY(r, c + 1) = levels[1] * 1.6f;
    CornerY(r + 1, c) = levels[2] * 1.6f;
    CornerY(r + 1, c + 1) = levels[3] * 1.6f;
    UpdateCellLevels(terrain);
  }
  std::vector<float> Corners(int r, int c) {
    return {CornerLevel(r, c), CornerLevel(r, c + 1), CornerLevel(r + 1, c), CornerLevel(r + 1, c + 1)};
  }
  void PutBuilding(int row, int column, std::int32_t type, std::int32_t level) {
    MapCells[row][column].typeIndex = type;
    MapCells[row][column].MAP_TIP_POLJA = level;
  }

  EditHost host;
  PlayedSounds sounds{fs, {"terrain_up.wav", "terrain_down.wav"}};
};

void ExpectLevels(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "corner " << i;
}

// ---- Picking ----

// The first whole step of the ray (0, -sin p, cos p) from (x, y, z) whose height is at or
// below `ground` as the row under it says.
template <typename Ground>
std::pair<int, int> FirstStepAtOrBelow(D3DXVECTOR3 p, D3DXVECTOR3 d, Ground ground) {
  for (int step = 0; step < 2000; ++step) {
    p += d;
    const int row = static_cast<int>(p.z / 3.0f), column = static_cast<int>(p.x / 3.0f);
    if (p.x < 0 || p.z < 0 || row >= MapSize || column >= MapSize) continue;
    if (p.y <= ground(row, column)) return {row, column};
  }
  return {-1, -1};
}

TEST_F(TerrainEditingTest, TheCursorAtTheCentreFollowsTheViewWhateverTheHeading) {
  // Looking 45 degrees down, the centre of the screen picks the cell where the line of
  // sight meets the ground (level 3 + 0.5 lift), along +z with heading 0 and along -x with a
  // quarter turn.
  struct Case {
    float heading;
    D3DXVECTOR3 direction;
  };
  const float s = std::sqrt(0.5f);
  for (const Case& c : {Case{0.0f, {0, -s, s}}, Case{1.5707964f, {-s, -s, 0}}}) {
    SCOPED_TRACE(c.heading);
    CameraEye = D3DXVECTOR3(45.5f, 20.0f, 15.5f);
    CameraTarget = CameraEye + D3DXVECTOR3(c.direction.x, c.direction.y, c.direction.z) * 10.0f;
    CameraHeading = c.heading;
    PickPoint point{-7.0f, -7.0f};
    ASSERT_TRUE(PickCellUnderCursor(PickView{400, 300, 800, 600}, point));
    const auto expected = FirstStepAtOrBelow(CameraEye, c.direction, [](int, int) { return 3 * 1.6f + 0.5f; });
    EXPECT_EQ(CursorCell.row, static_cast<float>(expected.first));
    EXPECT_EQ(CursorCell.column, static_cast<float>(expected.second));
    EXPECT_EQ(static_cast<int>(point.x / 3.0f), expected.second);
    EXPECT_EQ(static_cast<int>(point.z / 3.0f), expected.first);
  }
  // The cursor's side turns the ray: left and right of the centre pick columns on either
  // side of it; higher on the screen picks further away.
  CameraHeading = 0.0f;
  CameraEye = D3DXVECTOR3(31.5f, 20.0f, 6.0f);
  CameraTarget = CameraEye + D3DXVECTOR3(0, -s, s);
  PickPoint point{};
  ASSERT_TRUE(PickCellUnderCursor(PickView{400, 300, 800, 600}, point));
  const CellUnderCursor centre = CursorCell;
  ASSERT_TRUE(PickCellUnderCursor(PickView{100, 300, 800, 600}, point));
  const float left = CursorCell.column;
  ASSERT_TRUE(PickCellUnderCursor(PickView{700, 300, 800, 600}, point));
  const float right = CursorCell.column;
  EXPECT_LT(left, centre.column);
  EXPECT_GT(right, centre.column);
  EXPECT_EQ(centre.column - left, right - centre.column);
  ASSERT_TRUE(PickCellUnderCursor(PickView{400, 150, 800, 600}, point));
  EXPECT_GT(CursorCell.row, centre.row);
}

TEST_F(TerrainEditingTest, ABuildingIsMetAtTheHeightTheToolSees) {
  // A tall building covers column 10 from row 3 to row 15; the ray runs down that column.
  BuildingTypes[kKeep]->height = 20.0f;
  for (int r = 3; r <= 15; ++r) PutBuilding(r, 10, kKeep, 3);
  const float s = std::sqrt(0.5f);
  CameraEye = D3DXVECTOR3(31.5f, 30.0f, 1.5f);
  CameraTarget = CameraEye + D3DXVECTOR3(0, -s, s);
  struct Case {
    std::int32_t tool;
    float building;  // the share of the building's height the ray meets
  };
  for (const Case& c : {Case{0, 1.0f}, Case{-1, 0.6f}, Case{1, 0.0f}, Case{2, 0.0f}}) {
    SCOPED_TRACE(c.tool);
    ToolMode = c.tool;
    PickPoint point{};
    ASSERT_TRUE(PickCellUnderCursor(PickView{400, 300, 800, 600}, point));
    const auto expected = FirstStepAtOrBelow(CameraEye, D3DXVECTOR3(0, -s, s), [&](int row, int column) {
      const bool built = column == 10 && row >= 3 && row <= 15;
      return 3 * 1.6f + 0.5f + (built ? 20.0f * c.building : 0.0f);
    });
    EXPECT_EQ(CursorCell.row, static_cast<float>(expected.first));
    EXPECT_EQ(CursorCell.column, 10.0f);
  }
  // On a sloped cell the whole sum counts at 0.8: the ray over the slope's row passes on.
  ToolMode = 2;
  PickPoint point{};
  ASSERT_TRUE(PickCellUnderCursor(PickView{400, 300, 800, 600}, point));
  const float flatRow = CursorCell.row;
  const int slopeRow = static_cast<int>(flatRow);
  MapCells[slopeRow][10].MAP_POLJE_NAKOSENO = 1;
  ASSERT_TRUE(PickCellUnderCursor(PickView{400, 300, 800, 600}, point));
  EXPECT_GT(CursorCell.row, flatRow);
}

TEST_F(TerrainEditingTest, AMissKeepsTheCellAndThePoint) {
  CursorCell = {4.0f, 5.0f};
  struct Case {
    const char* what;
    D3DXVECTOR3 eye, target;
    PickView view;
  };
  for (const Case& c : {
           Case{"looking up", {31.5f, 10.0f, 31.5f}, {31.5f, 20.0f, 35.0f}, {400, 300, 800, 600}},
           Case{"looking away from the map", {-5.0f, 20.0f, -5.0f}, {-5.0f, 19.0f, -6.0f}, {400, 300, 800, 600}},
           Case{"no screen", {31.5f, 20.0f, 31.5f}, {31.5f, 10.0f, 35.0f}, {0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(c.what);
    CameraEye = c.eye;
    CameraTarget = c.target;
    PickPoint point{-7.0f, -9.0f};
    EXPECT_FALSE(PickCellUnderCursor(c.view, point));
    EXPECT_EQ(CursorCell.row, 4.0f);
    EXPECT_EQ(CursorCell.column, 5.0f);
    EXPECT_EQ(point.x, -7.0f);
    EXPECT_EQ(point.z, -9.0f);
  }
  // Without a map there is nothing to meet.
  FreeMap(terrain, device);
  CameraEye = D3DXVECTOR3(31.5f, 20.0f, 31.5f);
  CameraTarget = D3DXVECTOR3(31.5f, 10.0f, 35.0f);
  PickPoint point{};
  EXPECT_FALSE(PickCellUnderCursor(PickView{400, 300, 800, 600}, point));
}

// ---- Raising and lowering ----

struct EditCase {
  const char* what;
  bool raise;
  std::int32_t mode;
  std::vector<float> before;
  float funds;
  bool made;
  std::vector<float> after;
  float cost;
  const char* sound;
};

TEST_F(TerrainEditingTest, RaiseAndLowerMoveTheirCornersAtTheirCost) {
  const std::vector<float> flat{3, 3, 3, 3};
  const EditCase cases[] = {
      {"raise the whole cell: only corners within 0.2 of the lowest",
       true,
       0,
       {3, 3, 3.5f, 5},
       1000,
       true,
       {4, 4, 3.5f, 5},
       100,
       "terrain_up.wav"},
      {"raise corner (r, c)", true, 1, flat, 1000, true, {4, 3, 3, 3}, 100, "terrain_up.wav"},
      {"raise corner (r + 1, c)", true, 2, flat, 1000, true, {3, 3, 4, 3}, 100, "terrain_up.wav"},
      {"raise corner (r + 1, c + 1)", true, 3, flat, 1000, true, {3, 3, 3, 4}, 100, "terrain_up.wav"},
      {"raise corner (r, c + 1)", true, 4, flat, 1000, true, {3, 4, 3, 3}, 100, "terrain_up.wav"},
      {"raise corner by a level from where it is",
       true,
       1,
       {3.5f, 3, 3, 3},
       1000,
       true,
       {4.5f, 3, 3, 3},
       100,
       "terrain_up.wav"},
      {"raising has no free mode", true, 5, flat, 1000, false, flat, 0, nullptr},
      {"raise with funds 99", true, 0, flat, 99, false, flat, 0, nullptr},
      {"raise with exactly the cost", true, 0, flat, 100, true, {4, 4, 4, 4}, 100, "terrain_up.wav"},
      {"lower the whole cell: only corners within 0.2 of the highest",
       false,
       0,
       {3, 5, 5, 4.9f},
       1000,
       true,
       {3, 4, 4, 4},
       100,
       "terrain_down.wav"},
      {"lower the first corner for free", false, 5, {3, 5, 5, 4.9f}, 1000, true, {3, 4, 5, 4.9f}, 0, nullptr},
      {"lower for free with funds 99", false, 5, flat, 99, true, {2, 3, 3, 3}, 0, nullptr},
      {"lower corner (r + 1, c + 1)", false, 3, flat, 1000, true, {3, 3, 3, 2}, 100, "terrain_down.wav"},
      {"lower corner (r, c + 1)", false, 4, flat, 1000, true, {3, 2, 3, 3}, 100, "terrain_down.wav"},
      {"lower with funds 99", false, 2, flat, 99, false, flat, 0, nullptr},
      {"an unknown mode", false, 6, flat, 1000, false, flat, 0, nullptr},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    Flatten(3.0f);
    SetCorners(5, 7, c.before);
    host.funds = c.funds;
    host.demolitions.clear();
    sounds.Take();
    const bool made = c.raise ? RaiseTerrain(terrain, 5, 7, c.mode) : LowerTerrain(terrain, 5, 7, c.mode);
    EXPECT_EQ(made, c.made);
    ExpectLevels(Corners(5, 7), c.after);
    EXPECT_FLOAT_EQ(host.funds, c.funds - c.cost);
    EXPECT_EQ(sounds.Take(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    // The neighbours are asked to go before the ground moves, and only for an edit made.
    using Asked = std::vector<std::vector<std::int32_t>>;
    const Asked asked = c.made ? Asked{{5, 7, c.raise ? 1 : -1}} : Asked{};
    EXPECT_EQ(host.demolitions, asked);
  }
}

TEST_F(TerrainEditingTest, AnEditLeavesLevelsAndBuffersCurrent) {
  ASSERT_TRUE(RaiseTerrain(terrain, 5, 7, kEditWholeCell));
  EXPECT_EQ(MapCells[5][7].MAP_TIP_POLJA, 4);
  EXPECT_EQ(MapCells[5][7].MAP_POLJE_NAKOSENO, 0);
  EXPECT_EQ(MapCells[5][8].MAP_POLJE_NAKOSENO, 1);
  EXPECT_EQ(MapCells[5][8].MAP_TIP_POLJA, 4);
  EXPECT_EQ(MapCells[5][9].MAP_TIP_POLJA, 3);
  // The drawn vertices: position, normal, one texture pair.
  struct Drawn {
    float x, y, z, nx, ny, nz, u, v;
  };
  const std::vector<Drawn> drawn = Contents<Drawn>(terrain.terrainSoftVB);
  ASSERT_EQ(drawn.size(), static_cast<size_t>(terrain.vertexCount));
  EXPECT_FLOAT_EQ(drawn[5 * W() + 7].y, 4 * 1.6f);
  EXPECT_FLOAT_EQ(drawn[6 * W() + 8].y, 4 * 1.6f);
  // The normal of the corner before a raised one leans towards it.
  EXPECT_FLOAT_EQ(drawn[5 * W() + 6].nx, -1.6f * 0.375f);
}

TEST_F(TerrainEditingTest, TheTwoOuterRingsAreNeverEdited) {
  const int last = MapSize - 1;
  for (auto [row, column] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {last, 5}, {5, last}, {-1, 5}, {5, 99}}) {
    SCOPED_TRACE(testing::Message() << row << "," << column);
    EXPECT_FALSE(RaiseTerrain(terrain, row, column, kEditWholeCell));
    EXPECT_FALSE(LowerTerrain(terrain, row, column, kEditFirstCornerFree));
    EXPECT_FALSE(DigTerrain(terrain, row, column));
  }
  EXPECT_FLOAT_EQ(host.funds, 1000.0f);
  EXPECT_TRUE(host.demolitions.empty());
  // The first ring inside them may be.
  EXPECT_TRUE(RaiseTerrain(terrain, 1, 1, kEditWholeCell));
  EXPECT_TRUE(LowerTerrain(terrain, last - 1, last - 1, kEditWholeCell));
}

// ---- Permission near buildings ----

TEST_F(TerrainEditingTest, BuildingsThatKeepTheirGroundForbidEditsThatWidenTheirGap) {
  struct Case {
    const char* what;
    float cellLevel;
    std::int32_t type;
    std::int32_t buildingLevel;
    std::int32_t raise, lower;  // CanTerraform's answers
  };
  const Case cases[] = {
      {"no building near", 5, -1, 0, 2, 2},
      {"a keeper level with the cell", 5, kKeep, 5, 0, 0},
      {"a keeper above the cell", 3, kKeep, 5, 1, 0},
      {"a keeper below the cell", 5, kKeep, 3, 0, 1},
      {"a building that goes with the ground", 5, kSoft, 5, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The building's level as the test gives it (the ground under it is not the point).
    auto reset = [&] {
      Flatten(c.cellLevel);
      if (c.type >= 0) PutBuilding(6, 8, c.type, c.buildingLevel);
      host.funds = 1000.0f;
    };
    reset();
    EXPECT_EQ(CanTerraform(terrain, 5, 7, kRaiseDirection), c.raise);
    EXPECT_EQ(CanTerraform(terrain, 5, 7, kLowerDirection), c.lower);
    // A forbidden edit changes nothing and costs nothing.
    EXPECT_EQ(RaiseTerrain(terrain, 5, 7, kEditWholeCell), c.raise != 0);
    EXPECT_FLOAT_EQ(host.funds, c.raise != 0 ? 900.0f : 1000.0f);
    EXPECT_FLOAT_EQ(CornerLevel(5, 7), c.raise != 0 ? c.cellLevel + 1 : c.cellLevel);
    reset();
    EXPECT_EQ(LowerTerrain(terrain, 5, 7, kEditWholeCell), c.lower != 0);
    EXPECT_FLOAT_EQ(host.funds, c.lower != 0 ? 900.0f : 1000.0f);
    reset();
    EXPECT_EQ(DigTerrain(terrain, 5, 7), c.lower != 0);
    EXPECT_FLOAT_EQ(host.funds, c.lower != 0 ? 750.0f : 1000.0f);
    MapCells[6][8].typeIndex = -1;
  }
  // Only the 3 x 3 block counts: a keeper two cells away does not.
  Flatten(5.0f);
  PutBuilding(7, 9, kKeep, 5);
  EXPECT_EQ(CanTerraform(terrain, 5, 7, kRaiseDirection), 2);
}

// ---- Digging ----

TEST_F(TerrainEditingTest, DiggingSinksAFlatPitTwoLevelsBelowTheLowestCorner) {
  SetCorners(5, 7, {3, 4, 5, 3.5f});
  MapCells[5][7].MAP_OBJEKT = 1;
  sounds.Take();
  ASSERT_TRUE(DigTerrain(terrain, 5, 7));
  ExpectLevels(Corners(5, 7), {1, 1, 1, 1});
  EXPECT_FLOAT_EQ(CornerY(5, 7), 1.6f);
  EXPECT_EQ(MapCells[5][7].MAP_OBJEKT, 0);
  EXPECT_EQ(MapCells[5][7].MAP_TIP_POLJA, 1);
  EXPECT_FLOAT_EQ(host.funds, 750.0f);
  EXPECT_TRUE(sounds.Take().empty());
  EXPECT_EQ(host.demolitions, (std::vector<std::vector<std::int32_t>>{{5, 7, -1}}));
  // The dig charges, so it is refused without the funds whoever asks.
  host.funds = 249.0f;
  EXPECT_FALSE(DigTerrain(terrain, 5, 8));
  EXPECT_FLOAT_EQ(host.funds, 249.0f);
  EXPECT_FLOAT_EQ(CornerY(5, 9), 3 * 1.6f);
}

// ---- Repainting ----

// Where the cell's block of six stands in a list, -1 when it is not there.
int BlockAt(const TerrainIndexList& list, int row, int column) {
  const int w = MapSize + 1;
  for (int p = 0; p + 6 <= list.count; p += 6) {
    if (list.indices[p] == row * w + column && list.indices[p + 1] == (row + 1) * w + column &&
        list.indices[p + 2] == (row + 1) * w + column + 1)
      return p;
  }
  return -1;
}

class RepaintTest : public TerrainEditingTest {
 protected:
  // Every cell dealt to the list `all` except cell (row, column), alone in list `alone`.
  void DealAllBut(int all, int alone, int row, int column) {
    platform::ScriptedRandom random({all});
    platform::SetRandomSource(&random);
    BuildTerrainIndexLists(terrain);
    platform::SetRandomSource(nullptr);
    const int at = BlockAt(terrain.terrainIndexLists[all], row, column);
    ASSERT_GE(at, 0);
    terrain.currentLandTexture = alone;
    PaintTerrainTexture(terrain, Target(), row, column);
  }
};

TEST_F(RepaintTest, PaintingMovesTheCellBetweenListsAndRemakesOnlyTheirBuffers) {
  DealAllBut(2, 9, 4, 6);
  const int cells = MapSize * MapSize;
  ASSERT_EQ(terrain.terrainIndexLists[2].count, 6 * (cells - 1));
  ASSERT_EQ(terrain.terrainIndexLists[9].count, 6);

  // Another cell to list 9: appended there in full, removed from list 2 with the rest
  // closing up, and only those two buffers made again.
  const int w = W();
  const std::vector<WORD> before(terrain.terrainIndexLists[2].indices,
                                 terrain.terrainIndexLists[2].indices + terrain.terrainIndexLists[2].count);
  const int at = BlockAt(terrain.terrainIndexLists[2], 7, 3);
  const int created = graphics.Count(gfx::ObjectKind::IndexBuffer).created;
  PaintTerrainTexture(terrain, Target(), 7, 3);
  EXPECT_EQ(graphics.Count(gfx::ObjectKind::IndexBuffer).created, created + 2);
  const TerrainIndexList& to = terrain.terrainIndexLists[9];
  ASSERT_EQ(to.count, 12);
  const std::vector<WORD> block(to.indices + 6, to.indices + 12);
  const WORD a = 7 * w + 3, b = 8 * w + 3, c = 8 * w + 4, d = 7 * w + 4;
  EXPECT_EQ(block, (std::vector<WORD>{a, b, c, a, c, d}));
  const TerrainIndexList& from = terrain.terrainIndexLists[2];
  ASSERT_EQ(from.count, 6 * (cells - 2));
  std::vector<WORD> closed = before;
  closed.erase(closed.begin() + at, closed.begin() + at + 6);
  EXPECT_EQ(std::vector<WORD>(from.indices, from.indices + from.count), closed);
  EXPECT_EQ(Contents<WORD>(terrain.landIndexBuffers[9]), std::vector<WORD>(to.indices, to.indices + to.count));

  // Painting it again with the same texture changes nothing and makes nothing.
  PaintTerrainTexture(terrain, Target(), 7, 3);
  EXPECT_EQ(terrain.terrainIndexLists[9].count, 12);
  EXPECT_EQ(terrain.terrainIndexLists[2].count, 6 * (cells - 2));
  EXPECT_EQ(graphics.Count(gfx::ObjectKind::IndexBuffer).created, created + 2);

  // Rows and columns outside the map are taken to its edge.
  PaintTerrainTexture(terrain, Target(), -4, 99);
  EXPECT_GE(BlockAt(terrain.terrainIndexLists[9], 0, MapSize - 1), 0);
}

TEST_F(RepaintTest, AListPaintedEmptyHasNoBufferAndIsNotDrawnFrom) {
  DealAllBut(2, 9, 4, 6);
  ASSERT_NE(terrain.landIndexBuffers[9], nullptr);
  terrain.currentLandTexture = 2;
  PaintTerrainTexture(terrain, Target(), 4, 6);
  EXPECT_EQ(terrain.terrainIndexLists[9].count, 0);
  EXPECT_EQ(terrain.landIndexBuffers[9], nullptr);
  EXPECT_EQ(terrain.terrainIndexLists[2].count, 6 * MapSize * MapSize);
  // A texture the map has no list for paints nothing.
  terrain.currentLandTexture = kLandTextureCount;
  PaintTerrainTexture(terrain, Target(), 4, 6);
  EXPECT_EQ(terrain.terrainIndexLists[2].count, 6 * MapSize * MapSize);
}

TEST_F(RepaintTest, TheSearchReachesPastSixteenBitPositionsOnALargeMap) {
  // 150 x 150 cells in one list are 135000 indices: the last cell stands beyond any
  // position 16 bits can count to.
  FreeMap(terrain, device);
  MapSize = 150;
  NewMap();
  ASSERT_TRUE(MapExists());
  DealAllBut(5, 0, 149, 149);
  EXPECT_EQ(terrain.terrainIndexLists[0].count, 6);
  EXPECT_EQ(BlockAt(terrain.terrainIndexLists[0], 149, 149), 0);
  EXPECT_EQ(terrain.terrainIndexLists[5].count, 6 * (150 * 150 - 1));
}

}  // namespace
