// The cursor and placement overlays on the recording device, the game started on the
// headless backends over a flat map: the placement box's colours and its footprint kept
// inside the map, the footprint box moving the cursor cell to the building's anchor, the
// tile cursor's dark corner by corner mode, the cursor sprite's size, the ghost's matrix by
// rotation, the tool markers, and a cursor cell that lies off the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/core/game_clock.h"
#include "app/core/options.h"
#include "app/game_app.h"
#include "app/overlays.h"
#include "colony/colony_state.h"
#include "gamedata/placed_buildings.h"
#include "tests/app/framework_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/box_model.h"
#include "tests/support/placed_buildings.h"
#include "tests/support/scripted_adapters_fixture.h"

namespace {

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Three types: a hall of two rows and three columns, a plot others may build over, and a
// landmark that is not available at the start (it waits for a population).
enum : std::int32_t { kHall = 0, kPlot = 1, kLandmark = 2 };

class OverlayTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    SetAdapterSource(&adapters);
    fs.AddFile("/game/options.inf", "[SCREEN_SIZE] 800 600 16\n[END]\n");
    AddStored("/game/buildings.inf",
              "[OBJECT_START] [ID] 4 [MODEL_NAME] hall [PLAYER_BUILDABLE] 1 "
              "[OBJECT_START] [ID] 5 [MODEL_NAME] plot [PLAYER_BUILDABLE] 1 [ABILITY_TO_BUILD_OVER] 1 "
              "[OBJECT_START] [ID] 6 [MODEL_NAME] mark [PLAYER_BUILDABLE] 1 [PRE_REQ_POPULATION] 500 [END]");
    // The hall's model spans 9 x 6 units (3 columns, 2 rows).
    fs.AddFile("/game/building_graphics/hall.x", BoxModel(-4.5f, 0, -3, 4.5f, 4, 3));
    fs.AddFile("/game/building_graphics/hall.bmp", Bmp24(2, 2, {0x405060, 0x506070, 0x607080, 0x708090}));
    for (const char* name : {"plot.x", "mark.x"})
      fs.AddFile(std::string("/game/building_graphics/") + name, BoxModel(-1.4f, 0, -1.4f, 1.4f, 2, 1.4f));
    for (const char* name : {"raise.x", "lower.x", "demolish.x", "hunting.x"})
      fs.AddFile(std::string("/game/other_graphics/") + name, BoxModel(-1, 0, -1, 1, 1, 1));
    fs.AddFile("/game/other_graphics/raise_a1.x", BoxModel(-1, 0, -1, 1, 1, 1));
    fs.AddFile("/game/other_graphics/raise_a2.x", BoxModel(-1, 0, -1, 1, 1, 1, 0.5f));
    VideoDisabled = 1;
    DebugMode = 0;
    TopViewActive = 0;
    InsideBuildingMode = 0;
    adapters.adapters = {TypicalAdapter("Card", true)};
    StartLogs();
    ASSERT_EQ(app.Startup(nullptr), S_OK);
    ASSERT_EQ(BuildingTypeCount, 3);
    savedMapSize_ = MapSize;
    MapSize = 21;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    Flatten(3);
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t) app.LoadBuildingTypeGraphics(t);
    ColonyState.people = 0;
    InMainMenu = 0;
    ToolMode = 0;
    SelectedBuildingType = -1;
    PlacementRotation = 0;
    CursorCell = {0.0f, 0.0f};
  }
  void TearDown() override {
    app.FreeMap();
    if (IsWindow(app.window)) SendMessageA(app.window, WM_CLOSE, 0, 0);
    HeadlessAppTest::TearDown();
    SetAdapterSource(nullptr);
    MapSize = savedMapSize_;
    InMainMenu = 1;
    ToolMode = 0;
    SelectedBuildingType = 0;
    PlacementRotation = 0;
  }
  D3DAppFramework& App() override { return app; }

 public:
  void Flatten(int level) {
    for (int i = 0; i < app.terrain.vertexCount; ++i) app.terrain.terrainVertices[i].y = 1.6f * level;
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) MapCells[r][c].MAP_POLJE_NAKOSENO = 0;
    app.ComputeTerrainNormals();
  }
  float& CornerY(int row, int column) { return app.terrain.terrainVertices[row * (MapSize + 1) + column].y; }

 protected:
  // The draws of one overlay call inside a scene.
  template <typename Draw>
  std::vector<RecordingGraphics::Draw> Drawn(Draw draw) {
    graphics.draws.clear();
    app.device->BeginScene();
    draw();
    app.device->EndScene();
    return graphics.draws;
  }
  std::vector<MeshVertex> Box() const {
    std::vector<MeshVertex> out(8);
    BYTE* data = nullptr;
    if (SUCCEEDED(app.boxVB->Lock(0, 0, &data, 0))) {
      std::memcpy(out.data(), data, sizeof(MeshVertex) * 8);
      app.boxVB->Unlock();
    }
    return out;
  }

  ScriptedAdapters adapters;
  GameApp app;

 private:
  std::int32_t savedMapSize_ = 0;
};

void ExpectColour(const D3DCOLORVALUE& actual, float r, float g, float b) {
  EXPECT_FLOAT_EQ(actual.r, r);
  EXPECT_FLOAT_EQ(actual.g, g);
  EXPECT_FLOAT_EQ(actual.b, b);
  EXPECT_FLOAT_EQ(actual.a, 0.0f);
}

TEST_F(OverlayTest, ThePlacementBoxIsRedWhereTheBuildingMayNotStand) {
  struct Case {
    const char* what;
    std::function<void(OverlayTest&)> arrange;
    std::int32_t type;
    bool green;
  };
  const Case cases[] = {
      {"flat ground", [](OverlayTest&) {}, kHall, true},
      {"a slope under one cell", [](OverlayTest& t) { t.CornerY(6, 7) += 0.5f; }, kHall, false},
      {"a slope of 0.2 is not steep", [](OverlayTest& t) { t.CornerY(6, 7) += 0.2f; }, kHall, true},
      {"a building that cannot be built over",
       [](OverlayTest&) {
         sample::PlaceBuilding({kHall, 4, 5});
       },
       kPlot, false},
      {"a building that can",
       [](OverlayTest&) {
         sample::PlaceBuilding({kPlot, 6, 8});
       },
       kHall, true},
      {"a type not yet available", [](OverlayTest&) {}, kLandmark, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flatten(3);
    for (int r = 0; r < MapSize; ++r)
      for (int col = 0; col < MapSize; ++col) app.ClearMapCell(r, col);
    c.arrange(*this);
    SelectedBuildingType = c.type;
    D3DXVECTOR3 corner;
    const auto draws = Drawn([&] { corner = app.RenderPlacementBox(5, 6); });
    // Its twelve edges, then its filled bottom.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].call.type, D3DPT_LINELIST);
    EXPECT_EQ(draws[0].call.primitiveCount, 12u);
    EXPECT_EQ(draws[1].call.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draws[1].call.primitiveCount, 2u);
    const D3DMATERIAL8& m = draws[0].state.material;
    if (c.green) {
      ExpectColour(m.Ambient, 0.1f, 1.0f, 0.1f);
    } else {
      ExpectColour(m.Ambient, 1.0f, 0.1f, 0.1f);
    }
    EXPECT_EQ(std::memcmp(&m.Ambient, &m.Emissive, sizeof m.Ambient), 0);
    EXPECT_EQ(draws[0].state.render[D3DRS_EMISSIVEMATERIALSOURCE], DWORD(D3DMCS_COLOR1));
    EXPECT_EQ(draws[0].state.render[D3DRS_AMBIENT], 0xAAFFFFFFu);
    EXPECT_EQ(draws[0].state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 1u);
    EXPECT_FLOAT_EQ(corner.x, 18.0f);
    EXPECT_FLOAT_EQ(corner.z, 15.0f);
    // The scene's looks come back.
    DWORD ambient = 0, source = 0;
    app.device->GetRenderState(D3DRS_AMBIENT, &ambient);
    app.device->GetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, &source);
    EXPECT_EQ(ambient, 0x00666666u);
    EXPECT_EQ(source, DWORD(D3DMCS_MATERIAL));
  }
}

TEST_F(OverlayTest, ThePlacementFootprintStaysInsideTheMap) {
  SelectedBuildingType = kHall;  // 3 columns by 2 rows, or 2 by 3 turned
  const int n = MapSize;
  struct Case {
    int row, column, rotation;
    int expectRow, expectColumn;
    float dx, dz;
  };
  const Case cases[] = {
      {5, 6, 0, 5, 6, 9, 6},
      {n - 1, n - 1, 0, n - 2, n - 3, 9, 6},
      {n - 1, n - 1, 1, n - 3, n - 2, 6, 9},
      {n - 2, n - 3, 0, n - 2, n - 3, 9, 6},
      {-4, -7, 0, 0, 0, 9, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " turned " << c.rotation);
    PlacementRotation = c.rotation;
    D3DXVECTOR3 corner;
    Drawn([&] { corner = app.RenderPlacementBox(c.row, c.column); });
    EXPECT_FLOAT_EQ(corner.x, 3.0f * c.expectColumn);
    EXPECT_FLOAT_EQ(corner.z, 3.0f * c.expectRow);
    EXPECT_FLOAT_EQ(corner.y, 3 * 1.6f + 0.1f);
    const std::vector<MeshVertex> box = Box();
    EXPECT_FLOAT_EQ(box[0].x, corner.x);
    EXPECT_FLOAT_EQ(box[0].z, corner.z);
    EXPECT_FLOAT_EQ(box[2].x - box[0].x, c.dx);
    EXPECT_FLOAT_EQ(box[2].z - box[0].z, c.dz);
    EXPECT_FLOAT_EQ(box[6].y - box[2].y, BuildingTypes[kHall]->height);
  }
  // The bottom rises to the highest level under the footprint.
  CornerY(7, 8) = 5 * 1.6f;
  app.UpdateCellLevels();
  PlacementRotation = 0;
  D3DXVECTOR3 corner;
  Drawn([&] { corner = app.RenderPlacementBox(5, 6); });
  EXPECT_FLOAT_EQ(corner.y, 5 * 1.6f + 0.1f);
  // A footprint wider than the map stays at its first row and column.
  BuildingTypes[kHall]->sizeX = 90.0f;
  Drawn([&] { corner = app.RenderPlacementBox(5, 6); });
  EXPECT_FLOAT_EQ(corner.x, 0.0f);
}

TEST_F(OverlayTest, TheFootprintBoxMovesTheCursorCellToTheAnchor) {
  sample::PlaceBuilding({kHall, 5, 6});
  CornerY(6, 8) = 4 * 1.6f;
  app.UpdateCellLevels();
  // The cursor on the hall's last cell: the box over the whole hall, edges only, from the
  // highest level under it; the click that follows refers to the anchor.
  const auto draws = Drawn([&] { app.RenderFootprintBox(6, 8); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].call.type, D3DPT_LINELIST);
  ExpectColour(draws[0].state.material.Emissive, 0.1f, 1.0f, 0.1f);
  EXPECT_EQ(CursorCell.row, 5.0f);
  EXPECT_EQ(CursorCell.column, 6.0f);
  const std::vector<MeshVertex> box = Box();
  EXPECT_FLOAT_EQ(box[0].x, 18.0f);
  EXPECT_FLOAT_EQ(box[0].z, 15.0f);
  EXPECT_FLOAT_EQ(box[0].y, 4 * 1.6f + 0.1f);
  EXPECT_FLOAT_EQ(box[2].x, 27.0f);
  EXPECT_FLOAT_EQ(box[2].z, 21.0f);
  // No box on empty ground, nor from inside a building.
  CursorCell = {2.0f, 2.0f};
  EXPECT_TRUE(Drawn([&] { app.RenderFootprintBox(2, 2); }).empty());
  InsideBuildingMode = 1;
  EXPECT_TRUE(Drawn([&] { app.RenderFootprintBox(6, 8); }).empty());
  InsideBuildingMode = 0;
  // A cell whose building has no anchor in reach keeps the cursor where it is.
  MapCells[5][6].MAP_OBJEKT = 0;
  CursorCell = {6.0f, 7.0f};
  Drawn([&] { app.RenderFootprintBox(6, 7); });
  EXPECT_EQ(CursorCell.row, 6.0f);
  EXPECT_EQ(CursorCell.column, 7.0f);
}

TEST_F(OverlayTest, TheTileCursorShadesTheCornerOfTheCornerMode) {
  app.light0.Direction = D3DXVECTOR3(0.0f, -0.8f, 0.6f);
  CornerY(5, 7) = 4 * 1.6f;
  app.terrain.currentLandTexture = 2;
  for (std::int32_t mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    app.terrain.terrainCornerMode = mode;
    const auto draws = Drawn([&] { app.RenderTileCursor(4, 6); });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].call.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draws[0].state.render[D3DRS_AMBIENT], 0x0000FF00u);
    EXPECT_EQ(static_cast<void*>(draws[0].state.textures[0]), static_cast<void*>(app.terrain.landTextures[2]));
    const std::vector<MeshVertex> tile = Box();
    // The corners in fan order: (4, 6), (5, 6), (5, 7), (4, 7).
    const float xs[4] = {18, 18, 21, 21}, zs[4] = {12, 15, 15, 12}, ys[4] = {4.9f, 4.9f, 6.5f, 4.9f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(tile[i].x, xs[i]);
      EXPECT_FLOAT_EQ(tile[i].z, zs[i]);
      EXPECT_NEAR(tile[i].y, ys[i], 1e-5f);
      const float sign = mode == i + 1 ? 1.0f : -1.0f;
      EXPECT_FLOAT_EQ(tile[i].ny, sign * -0.8f) << "corner " << i;
      EXPECT_FLOAT_EQ(tile[i].nz, sign * 0.6f) << "corner " << i;
    }
  }
  // A cell off the map is taken to its edge.
  Drawn([&] { app.RenderTileCursor(-3, 99); });
  EXPECT_FLOAT_EQ(Box()[0].x, 3.0f * (MapSize - 1));
  EXPECT_FLOAT_EQ(Box()[0].z, 0.0f);
}

TEST_F(OverlayTest, TheCursorSpriteIsAShareOfTheScreenWhateverTheMode) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {1280, 1024}}) {
    SCOPED_TRACE(w);
    app.screenWidth = w;
    app.screenHeight = h;
    app.cursorX = 100;
    app.cursorY = 50;
    const auto draws = Drawn([&] { app.RenderMouseCursor(); });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].call.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draws[0].state.render[D3DRS_ZFUNC], DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(draws[0].state.render[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(draws[0].state.vertexShader, kCursorVertexFormat);
    CursorVertex quad[4];
    BYTE* data = nullptr;
    ASSERT_EQ(app.cursorQuadVB->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(quad, data, sizeof quad);
    app.cursorQuadVB->Unlock();
    EXPECT_FLOAT_EQ(quad[0].x, 100.0f);
    EXPECT_FLOAT_EQ(quad[2].x - quad[0].x, 0.019f * w);
    EXPECT_FLOAT_EQ(quad[2].y - quad[0].y, 0.04f * h);
    EXPECT_FLOAT_EQ(quad[1].u, 1.0f);
    EXPECT_FLOAT_EQ(quad[3].v, 1.0f);
  }
  // 15.2 x 24 pixels at 800 x 600.
  EXPECT_FLOAT_EQ(0.019f * 800, 15.2f);
  DWORD zfunc = 0;
  app.device->GetRenderState(D3DRS_ZFUNC, &zfunc);
  EXPECT_EQ(zfunc, DWORD(D3DCMP_LESSEQUAL));
}

TEST_F(OverlayTest, TheGhostStandsOnTheBoxTurnedByTheRotation) {
  ToolMode = 1;
  SelectedBuildingType = kHall;
  CursorCell = {5.0f, 6.0f};
  for (std::int32_t rotation = 0; rotation < 4; ++rotation) {
    SCOPED_TRACE(rotation);
    PlacementRotation = rotation;
    const auto draws = Drawn([&] { app.RenderToolOverlays(); });
    // The box's edges and bottom, then the hall's main part, additive over the scene.
    ASSERT_EQ(draws.size(), 3u);
    const RecordingGraphics::Draw& ghost = draws[2];
    EXPECT_EQ(ghost.state.render[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(ghost.state.render[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(ghost.state.render[D3DRS_DESTBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(ghost.state.stage[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE2X));
    const bool turned = rotation % 2 == 1;
    const float dx = turned ? 6.0f : 9.0f, dz = turned ? 9.0f : 6.0f;
    const float angle = rotation * 1.5707964f;
    const D3DMATRIX& m = ghost.state.world;
    EXPECT_NEAR(m._11, std::cos(angle), 1e-5f);
    EXPECT_NEAR(m._13, -std::sin(angle), 1e-5f);
    EXPECT_NEAR(m._31, std::sin(angle), 1e-5f);
    EXPECT_NEAR(m._41, 18.0f + dx / 2, 1e-4f);
    EXPECT_NEAR(m._42, 3 * 1.6f + 0.1f + 0.1f, 1e-4f);
    EXPECT_NEAR(m._43, 15.0f + dz / 2, 1e-4f);
  }
  DWORD zwrite = 0;
  app.device->GetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
  EXPECT_EQ(zwrite, 1u);
}

TEST_F(OverlayTest, EachToolShowsItsMarkerOverTheCellUnderTheCursor) {
  sample::PlaceBuilding({kHall, 5, 6});
  struct Case {
    std::int32_t tool;
    CellUnderCursor cursor;
    std::vector<D3DPRIMITIVETYPE> draws;
    DWORD ambient;  // of the marker
  };
  const Case cases[] = {
      {0, {6, 8}, {D3DPT_LINELIST}, 0},
      {-1, {6, 8}, {D3DPT_LINELIST, D3DPT_TRIANGLELIST}, 0x99555555u},
      {-1, {2, 2}, {D3DPT_TRIANGLELIST}, 0x99555555u},
      // The raise marker has tween keys: its main part, then the tweened set.
      {2, {2, 2}, {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST, D3DPT_TRIANGLELIST}, 0xAA555555u},
      {-2, {2, 2}, {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST}, 0xAA555555u},
      {-3, {2, 2}, {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST}, 0xAA888800u},
      {3, {2, 2}, {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST}, 0xAA888800u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " at " << c.cursor.row << "," << c.cursor.column);
    ToolMode = c.tool;
    CursorCell = c.cursor;
    const auto draws = Drawn([&] { app.RenderToolOverlays(); });
    std::vector<D3DPRIMITIVETYPE> types;
    for (const auto& d : draws) types.push_back(d.call.type);
    EXPECT_EQ(types, c.draws);
    if (c.ambient != 0) {
      EXPECT_EQ(draws.back().state.render[D3DRS_AMBIENT], c.ambient);
    }
  }
  // The demolish marker spans the hall from its anchor: scaled to its extents (9.1 / 3 and
  // 6.1 / 3), laid flat, at the anchor's corner moved on by 1.5 a whole cell of scale.
  ToolMode = -1;
  CursorCell = {6.0f, 8.0f};
  const auto draws = Drawn([&] { app.RenderToolOverlays(); });
  ASSERT_EQ(draws.size(), 2u);
  const D3DMATRIX& m = draws[1].state.world;
  const float sx = 9.1f / 3.0f, sz = 6.1f / 3.0f;
  EXPECT_NEAR(m._11, 1.1f * sx, 1e-4f);
  EXPECT_NEAR(m._23, 1.1f * sz, 1e-4f);
  EXPECT_NEAR(m._32, -1.0f, 1e-4f);
  EXPECT_NEAR(m._41, 18.0f + 3 * 1.5f, 1e-4f);
  EXPECT_NEAR(m._43, 15.0f, 1e-4f);
  ExpectColour(draws[1].state.material.Diffuse, 0.8f, 0.0f, 0.1f);
}

TEST_F(OverlayTest, ACursorCellOffTheMapShowsNothing) {
  // The cell was picked on a larger map than this one, or never.
  sample::PlaceBuilding({kHall, 5, 6});
  SelectedBuildingType = kHall;
  for (std::int32_t tool : {0, -1, 1, 2, -2, -3}) {
    for (const CellUnderCursor cell : {CellUnderCursor{40.0f, 3.0f}, CellUnderCursor{-1.0f, -1.0f}}) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << " at " << cell.row << "," << cell.column);
      ToolMode = tool;
      CursorCell = cell;
      EXPECT_TRUE(Drawn([&] { app.RenderToolOverlays(); }).empty());
    }
  }
  // Without a map either.
  app.FreeMap();
  CursorCell = {2.0f, 2.0f};
  ToolMode = 0;
  EXPECT_TRUE(Drawn([&] { app.RenderToolOverlays(); }).empty());
  EXPECT_FALSE(CursorCellNow().onMap);
}

}  // namespace
