// The map through the game object: the fog and perspective of a new map, the terrain
// reload through the game's own pause and display-mode change on its device, and the
// final clean-up that frees the map.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/d3d_helpers.h"
#include "app/core/options.h"
#include "app/game_app.h"
#include "colony/economy.h"
#include "platform/window/window.h"
#include "tests/gamedata/map_fixture.h"

namespace {

// The game with a display-mode change a test decides.
class MapTestApp : public GameApp {
 public:
  HRESULT ChangeDisplayMode() override {
    ++modeChanges;
    return modeChangeResult;
  }
  HRESULT modeChangeResult = S_OK;
  int modeChanges = 0;
};

class GameAppMapTest : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    AddLandTiles(fs);
    SetGraphicsBackend(&graphics);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    ASSERT_EQ(graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &app.device), S_OK);
    app.backBufferDesc.Width = 800;
    app.backBufferDesc.Height = 600;
    ReadDemoGoods(Economy);  // freed by FinalCleanup or the tear-down
    GameClock = 12345.0f;
    FogColour = 0;
    MapSize = 61;
    StartLogs();
  }
  void TearDown() override {
    app.FreeMap();
    ReleaseAndClear(app.terrain.gridLineIB);
    ReleaseAndClear(app.device);
    EXPECT_EQ(graphics.LiveObjects(), 0);
    FreeResourceTables(Economy);
    MapSize = 61;
    SetGraphicsBackend(nullptr);
    MemoryGameFolder::TearDown();
  }

  RecordingGraphics graphics;
  MapTestApp app;
};

TEST_F(GameAppMapTest, FinalCleanupFreesTheMap) {
  app.CreateRandomMap();
  MapCells[2][2].light = new D3DLIGHT8{};
  app.FinalCleanup();
  EXPECT_EQ(MapCells, nullptr);
  EXPECT_EQ(app.terrain.terrainVertices, nullptr);
  for (const TerrainIndexList& list : app.terrain.terrainIndexLists) EXPECT_EQ(list.indices, nullptr);
  const std::string exitLog = Text("/game/exit.log");
  EXPECT_LT(exitLog.find("Clean map OK\n"), exitLog.find("Map deleted OK\n"));
  EXPECT_NE(exitLog.find("Map deleted OK\n"), std::string::npos);
}

TEST_F(GameAppMapTest, NewMapSetsTheMissionFogAndTheProjection) {
  FogColour = 0xFF204060u;
  EffectsViewDistance = 120.0f;
  app.CreateRandomMap();
  EXPECT_FLOAT_EQ(app.fogStart, 15.0f);
  EXPECT_FLOAT_EQ(app.fogEnd, 105.0f);
  EXPECT_FLOAT_EQ(app.fogDensity, 2.3f / 105.0f);
  DWORD value = 0;
  app.device->GetRenderState(D3DRS_FOGCOLOR, &value);
  EXPECT_EQ(value, 0xFF204060u);
  app.device->GetRenderState(D3DRS_FOGEND, &value);
  float end = 0;
  std::memcpy(&end, &value, sizeof end);
  EXPECT_FLOAT_EQ(end, 105.0f);
  D3DMATRIX projection{};
  app.device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, 0.75f, 800.0f / 600.0f, 1.0f, 120.0f);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(projection.m[r][c], expected.m[r][c]);
  EffectsViewDistance = 100.0f;
}

TEST_F(GameAppMapTest, ReloadAfterAModeChangePausesTheGameAndRemakesTheTerrain) {
  MapSize = 11;
  app.CreateRandomMap();
  app.active = 1;
  app.ready = 1;
  PauseCount = 0;
  // The mode change released everything device-dependent.
  app.DeleteDeviceObjects();
  EXPECT_EQ(app.terrain.terrainVB, nullptr);
  StartLogs();
  app.ReloadTerrainAfterModeChange();
  EXPECT_EQ(app.modeChanges, 1);
  EXPECT_EQ(PauseCount, 0);
  EXPECT_EQ(app.ready, 1);
  EXPECT_NE(app.terrain.terrainVB, nullptr);
  EXPECT_NE(app.terrain.terrainProcessedVB, nullptr);
  EXPECT_NE(app.terrain.gridLineIB, nullptr);
  EXPECT_NE(app.terrain.landTextures[0], nullptr);

  // A failed change returns at once, after its box, and the game closes: it stays paused,
  // and the main window gets its close once the frame is over.
  app.modeChangeResult = E_FAIL;
  StartLogs();
  app.ReloadTerrainAfterModeChange();
  EXPECT_EQ(app.modeChanges, 2);
  EXPECT_EQ(PauseCount, 1);
  EXPECT_EQ(app.ready, 0);
  EXPECT_TRUE(LaunchLines().empty());
  MSG posted{};
  ASSERT_TRUE(PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE));
  app.SetPaused(FALSE);

  // Inactive: no display-mode change.
  app.active = 0;
  app.ReloadTerrainAfterModeChange();
  EXPECT_EQ(app.modeChanges, 2);
}

}  // namespace
