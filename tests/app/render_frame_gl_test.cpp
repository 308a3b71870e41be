// The world frame on the real OpenGL backend (offscreen under SDL_VIDEODRIVER=offscreen,
// Mesa's software rasteriser): a generated map (CreateRandomMap, with the land textures of
// the demo game folder's "land_graphics"; procedural ones where the folder has none)
// drawn from the start camera through both terrain paths, kept as a PNG artefact under
// the build tree ("test-artifacts/first_light.png"); and a colony of the demo folder's
// buildings on it by day and at night ("colony_day.png", "colony_night.png") with the
// overlays of the world tools over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "app/render_frame.h"
#include "colony/colony_state.h"
#include "gamedata/building_types.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/gl_frame.h"
#include "tests/support/gl_game_fixture.h"
#include "tests/support/memory_game_folder.h"
#include "tests/support/placed_buildings.h"
#include "tests/support/png_writer.h"
#include "tests/support/sample_terrain.h"

namespace {

constexpr UINT kWidth = 640, kHeight = 480;

int Distance(DWORD a, DWORD b) { return ColourDistance(a, b); }

class WorldFrameGl : public GlGameTest<kWidth, kHeight> {
 protected:
  void SetUp() override {
    GlGameTest::SetUp();
    if (HasFatalFailure()) return;
    FogColour = kSeaFog;
    AnimationFrame = CausticFrame = 0;
    AnimationFrameTime = CausticFrameTime = 0.0f;
    ASSERT_EQ(app.RestoreDeviceObjects(), S_OK);
    CopyRealFolder(fs, std::filesystem::path(BRINEMOOR_GAME_FOLDER) / "land_graphics", "/game/land_graphics");
    // The relief is seeded from the game clock: the same clock makes the same map.
    GameClock = 1234.0f;
    MapSize = kDefaultMapSize;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    for (IDirect3DTexture8* texture : app.terrain.landTextures) folderTextures_ += texture != nullptr;
    sample::MakeTextures(app.terrain, app.device);
    InMainMenu = 0;
  }
  // One world frame at the given clock, read back top row first.
  std::vector<DWORD> Picture(float clockMs) {
    GameClock = clockMs;
    return RenderPicture();
  }
  // Mean distance from the fog colour over a band of rows.
  static double FogDistance(const std::vector<DWORD>& pixels, UINT firstRow, UINT rows) {
    double sum = 0;
    for (UINT y = firstRow; y < firstRow + rows; ++y)
      for (UINT x = 0; x < kWidth; ++x) sum += Distance(pixels[size_t(y) * kWidth + x], kSeaFog);
    return sum / (double(rows) * kWidth);
  }

  int folderTextures_ = 0;
};

TEST_F(WorldFrameGl, StartCameraShowsFoggedCausticTerrain) {
  // The start camera of a new game: over the map's near third, looking 30 degrees down.
  EXPECT_FLOAT_EQ(CameraEye.x, 1.5f * kDefaultMapSize);
  EXPECT_FLOAT_EQ(CameraEye.y, 25.0f);
  const std::vector<DWORD> hardware = Picture(1.0f);

  const std::string folder = BRINEMOOR_ARTIFACT_DIR;
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/first_light.png";
  ASSERT_TRUE(WritePng(path, kWidth, kHeight, hardware));
  std::printf("world frame picture: %s (%d of %d land textures from the game folder)\n", path.c_str(), folderTextures_,
              kLandTextureCount);

  // Not one flat colour: many distinct colours (at 4 bits a channel) in the lower half.
  std::set<DWORD> colours;
  for (size_t i = size_t(kHeight / 2) * kWidth; i < hardware.size(); ++i) colours.insert(hardware[i] & 0xF0F0F0u);
  EXPECT_GE(colours.size(), 20u);
  // The far rows at the top have sunk into the fog; the near rows at the bottom have not.
  const double far = FogDistance(hardware, 0, 40), near = FogDistance(hardware, kHeight - 40, 40);
  EXPECT_LT(far, 12.0);
  EXPECT_GT(near, 60.0);
  EXPECT_LT(far, near);

  // The software path (ProcessVertices into the 0x2c4 buffer, drawn pre-transformed) shows
  // the same picture.
  TerrainHw = 0;
  const std::vector<DWORD> software = Picture(1.0f);
  double difference = 0;
  for (size_t i = 0; i < hardware.size(); ++i) difference += Distance(hardware[i], software[i]);
  EXPECT_LT(difference / double(hardware.size()), 6.0);
  ASSERT_TRUE(WritePng(folder + "/first_light_software.png", kWidth, kHeight, software));
}

TEST_F(WorldFrameGl, CausticsMoveFromFrameToFrame) {
  const std::vector<DWORD> first = Picture(1.0f);
  const std::vector<DWORD> later = Picture(400.0f);  // several caustic steps on
  int changed = 0;
  for (size_t i = size_t(kHeight / 2) * kWidth; i < first.size(); ++i) changed += Distance(first[i], later[i]) > 6;
  EXPECT_GT(changed, int(kWidth * kHeight / 20));
}

// A small colony of the demo folder's buildings on a levelled patch of the generated map,
// seen from close by, by day and at night: its types' models and textures from
// "building_graphics", some buildings under construction, one not working and one
// switched off.
class ColonyFrameGl : public WorldFrameGl {
 protected:
  void SetUp() override {
    WorldFrameGl::SetUp();
    if (HasFatalFailure()) return;
    sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", "buildings.inf");
    sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", "building_graphics");
    app.LoadBuildingTypes();
    ASSERT_GE(BuildingTypeCount, 28);
    ASSERT_EQ(app.ReloadBuildingGraphics(), 1);
    app.LoadConstructionAndToolModels();
    Level(kFirstRow, kFirstColumn, kRows, kColumns);
    savedLight_ = ColonyState.light;
    // Day 0 of the colony, the day the buildings were placed: each stays at its phase.
    ColonyState.day = 0.0f;
  }
  void TearDown() override {
    ColonyState.light = savedLight_;
    Daylight = 1;
    FreeBuildingTypes();
    WorldFrameGl::TearDown();
  }
  static std::int32_t TypeOf(const char* stem) {
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
      if (std::strcmp(BuildingTypes[i]->modelStem, stem) == 0) return i;
    ADD_FAILURE() << "no type " << stem;
    return 0;
  }
  // Rows and columns of the patch the colony stands on, levelled at its mean height.
  void Level(int firstRow, int firstColumn, int rows, int columns) {
    const int side = MapSize + 1;
    TerrainVertex* vertices = app.terrain.terrainVertices;
    ASSERT_NE(vertices, nullptr);
    double sum = 0;
    for (int r = firstRow; r <= firstRow + rows; ++r)
      for (int c = firstColumn; c <= firstColumn + columns; ++c) sum += vertices[r * side + c].y;
    level_ = std::round(float(sum / ((rows + 1) * (columns + 1))) / kLevelHeight);
    for (int r = firstRow; r <= firstRow + rows; ++r)
      for (int c = firstColumn; c <= firstColumn + columns; ++c) vertices[r * side + c].y = level_ * kLevelHeight;
    app.ComputeTerrainNormals();
    app.FillTerrainVertexBuffers();
  }
  // Where each building of the colony stands: its stem, anchor row and column, rotation,
  // phase (0 .. 2 under construction), working, switched on.
  struct ColonyBuilding {
    const char* stem;
    int row, column, rotation, phase;
    bool working, enabled;
  };
  void PlaceColony() {
    static const ColonyBuilding kColony[] = {
        // The far row: the hotel, homes, the plant and the landmark.
        {"b17", 34, 29, 0, 3, true, true},
        {"b2", 35, 25, 0, 3, true, true},
        {"b2", 35, 26, 1, 3, true, true},
        {"b15", 34, 25, 0, 3, true, true},
        {"b4", 34, 33, 0, 3, true, true},
        {"b0", 34, 35, 0, 3, true, true},
        // The corridor line with the dome at its west end and the water works at its east.
        {"b1", 31, 25, 0, 3, true, true},
        {"b7", 32, 27, 0, 3, true, true},
        {"b7", 32, 28, 0, 3, true, true},
        {"b24", 32, 29, 0, 3, true, true},
        {"b7", 32, 30, 0, 3, true, true},
        {"b24", 32, 31, 0, 3, true, true},
        {"b7", 33, 31, 1, 3, true, true},
        {"b7", 32, 32, 0, 3, true, true},
        {"b5", 32, 33, 0, 3, true, true},
        {"b3", 31, 34, 0, 3, true, true},
        // In front: the buoy, a bubble, the electrolyser, a garden, the turret, a guard post that
        // does not work, the drone bay, sonar switched off, and three buildings going up.
        {"b25", 30, 27, 0, 3, true, true},
        {"b16", 30, 29, 0, 3, true, true},
        {"b6", 30, 31, 0, 3, true, true},
        {"b13", 28, 25, 0, 3, true, true},
        {"b23", 28, 27, 0, 3, true, true},
        {"b20", 28, 28, 0, 3, false, true},
        {"b12", 28, 29, 0, 3, true, true},
        {"b22", 28, 30, 0, 3, false, false},
        {"b10", 27, 31, 0, 0, true, true},
        {"b26", 27, 33, 0, 1, true, true},
        {"b9", 29, 33, 0, 2, true, true},
    };
    for (const ColonyBuilding& b : kColony) {
      ASSERT_NE(sample::PlaceBuilding({TypeOf(b.stem), b.row, b.column, b.rotation, b.phase, b.working, b.enabled}),
                nullptr)
          << b.stem;
    }
  }
  // The camera south of the colony, looking north across it and down.
  void LookAtColony() {
    CameraEye = D3DXVECTOR3(91.0f, level_ * kLevelHeight + 17.0f, 60.0f);
    CameraTarget = D3DXVECTOR3(91.0f, level_ * kLevelHeight + 1.0f, 96.0f);
    app.SetViewFromCamera();
  }
  // The sun and the scene material at a light level of the day cycle (by day or at night).
  void LightFor(float light, float clockMs) {
    ColonyState.light = light;
    DaylightStepTime = clockMs - 1000.0f;
    GameClock = clockMs;
    app.StepDaylightAndNightLight();
  }

  static double MeanBrightness(const std::vector<DWORD>& p) {
    double sum = 0;
    for (DWORD c : p) sum += ColourChannel(c, 16) + ColourChannel(c, 8) + ColourChannel(c, 0);
    return sum / double(p.size());
  }

  static constexpr int kFirstRow = 25, kFirstColumn = 23, kRows = 14, kColumns = 15;
  float level_ = 0.0f;
  float savedLight_ = 0.0f;
};

TEST_F(ColonyFrameGl, TheColonyStandsOnTheSeaFloorByDayAndGlowsAtNight) {
  LookAtColony();
  LightFor(1.5f, 5000.0f);
  ASSERT_EQ(Daylight, 1);
  const std::vector<DWORD> ground = Picture(5000.0f);
  LightFor(3.6f, 6000.0f);
  ASSERT_EQ(Daylight, 0);
  const std::vector<DWORD> groundAtNight = Picture(6000.0f);
  PlaceColony();
  const std::vector<DWORD> night = Picture(6000.0f);
  LightFor(1.5f, 7000.0f);
  ASSERT_EQ(Daylight, 1);
  const std::vector<DWORD> day = Picture(7000.0f);

  const std::string folder = BRINEMOOR_ARTIFACT_DIR;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WritePng(folder + "/colony_day.png", kWidth, kHeight, day));
  ASSERT_TRUE(WritePng(folder + "/colony_night.png", kWidth, kHeight, night));
  std::printf("colony pictures: %s/colony_day.png, colony_night.png\n", folder.c_str());

  // Every building of the colony is drawn where it stands: around the screen point of its
  // footprint's centre the picture is not the bare ground's.
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    for (std::int32_t i = 0; i < type.placedCount; ++i) {
      const PlacementRecord& placed = type.placedPositions[i];
      const MapCell& anchor = *CellAt(placed.row, placed.column);
      EXPECT_EQ(anchor.MAP_VIDLJIV, 1) << type.modelStem;
      // The footprint's centre line at a quarter, half and three quarters of the height.
      int changed = 0, x = 0, y = 0;
      for (float share : {0.25f, 0.5f, 0.75f}) {
        const D3DXVECTOR3 point(anchor.worldMatrix._41, anchor.worldMatrix._42 + type.height * share,
                                anchor.worldMatrix._43);
        if (OnScreen(point, x, y)) changed = std::max(changed, Changed(day, ground, x, y, 6));
      }
      EXPECT_GE(changed, 25) << type.modelStem << " by day near " << x << "," << y;
    }
  }
  // At night the windows shine: light where the bare ground at night had none.
  auto lit = [](const std::vector<DWORD>& p) {
    int n = 0;
    for (DWORD c : p) n += ColourChannel(c, 16) + ColourChannel(c, 8) + ColourChannel(c, 0) > 300;
    return n;
  };
  std::printf("lit pixels: ground %d, ground at night %d, colony %d, colony at night %d\n", lit(ground),
              lit(groundAtNight), lit(day), lit(night));
  EXPECT_LT(lit(groundAtNight), 50);
  EXPECT_GT(lit(night), 1500);
  EXPECT_LT(MeanBrightness(night), MeanBrightness(day));
}

// The overlays over the colony: the placement box with the ghost of a home where it may
// stand (green) and over a building that cannot be built over (red), the tile cursor and
// marker of the raise tool, the box and marker of the demolish tool, and the mouse
// cursor ("overlays_place.png", "overlays_refused.png", "overlays_raise.png",
// "overlays_demolish.png").
class OverlayFrameGl : public ColonyFrameGl {
 protected:
  void SetUp() override {
    ColonyFrameGl::SetUp();
    if (HasFatalFailure()) return;
    sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", "other_graphics");
    ASSERT_EQ(app.InitDeviceObjects(), S_OK);
    ASSERT_NE(app.boxVB, nullptr);
    PlaceColony();
    LookAtColony();
    LightFor(1.5f, 5000.0f);
    savedScreen_[0] = app.screenWidth;
    savedScreen_[1] = app.screenHeight;
    app.screenWidth = int(kWidth);
    app.screenHeight = int(kHeight);
  }
  void TearDown() override {
    ToolMode = 0;
    SelectedBuildingType = 0;
    PlacementRotation = 0;
    app.screenWidth = savedScreen_[0];
    app.screenHeight = savedScreen_[1];
    ColonyFrameGl::TearDown();
  }
  // The mean colour of the square around the screen point of a world point.
  DWORD Around(const std::vector<DWORD>& p, const D3DXVECTOR3& world, int half = 3) const {
    int x = 0, y = 0;
    if (!OnScreen(world, x, y)) return 0;
    double sum[3] = {};
    int n = 0;
    for (int v = y - half; v <= y + half; ++v) {
      for (int u = x - half; u <= x + half; ++u, ++n) {
        const DWORD c = p[size_t(v) * kWidth + u];
        sum[0] += ColourChannel(c, 16);
        sum[1] += ColourChannel(c, 8);
        sum[2] += ColourChannel(c, 0);
      }
    }
    return (DWORD(sum[0] / n) << 16) | (DWORD(sum[1] / n) << 8) | DWORD(sum[2] / n);
  }
  int savedScreen_[2] = {};
};

TEST_F(OverlayFrameGl, ThePlayerSeesWhereAndWhetherABuildingWouldStand) {
  const float ground = level_ * kLevelHeight;
  ToolMode = 0;
  CursorCell = {0.0f, 0.0f};
  const std::vector<DWORD> bare = Picture(5000.0f);

  // A home on free ground in front of the colony: green box, the ghost inside it.
  ColonyState.funds = 1000000.0f;
  ToolMode = 1;
  SelectedBuildingType = TypeOf("b2");
  BuildingTypes[SelectedBuildingType]->preReqPopulation = 0;  // available at once
  BuildingTypes[SelectedBuildingType]->preReqBuildingCount = 0;
  CursorCell = {26.0f, 27.0f};
  app.cursorX = 300;
  app.cursorY = 300;
  const std::vector<DWORD> place = Picture(5000.0f);
  // Over the turret, which may not be built over: red.
  CursorCell = {28.0f, 27.0f};
  const std::vector<DWORD> refused = Picture(5000.0f);
  // The raise tool on free ground, and the demolish tool over the turret.
  ToolMode = 2;
  CursorCell = {26.0f, 30.0f};
  const std::vector<DWORD> raise = Picture(5000.0f);
  ToolMode = -1;
  CursorCell = {28.0f, 27.0f};
  const std::vector<DWORD> demolish = Picture(5000.0f);

  const std::string folder = BRINEMOOR_ARTIFACT_DIR;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WritePng(folder + "/overlays_place.png", kWidth, kHeight, place));
  ASSERT_TRUE(WritePng(folder + "/overlays_refused.png", kWidth, kHeight, refused));
  ASSERT_TRUE(WritePng(folder + "/overlays_raise.png", kWidth, kHeight, raise));
  ASSERT_TRUE(WritePng(folder + "/overlays_demolish.png", kWidth, kHeight, demolish));
  std::printf(
      "overlay pictures: %s/overlays_place.png, overlays_refused.png, overlays_raise.png, "
      "overlays_demolish.png\n",
      folder.c_str());

  // The box's filled bottom tints the ground under the footprint: green where the home may
  // stand, red over the turret's cell.
  const DWORD green = Around(place, D3DXVECTOR3(3 * 27 + 1.5f, ground + 0.1f, 3 * 26 + 0.5f));
  const DWORD before = Around(bare, D3DXVECTOR3(3 * 27 + 1.5f, ground + 0.1f, 3 * 26 + 0.5f));
  EXPECT_GT(int(ColourChannel(green, 8)) - int(ColourChannel(green, 16)),
            int(ColourChannel(before, 8)) - int(ColourChannel(before, 16)) + 20)
      << std::hex << green << " over " << before;
  // The pointer's light body a little below its tip at the cursor position.
  EXPECT_GT(Distance(place[size_t(310) * kWidth + 302], bare[size_t(310) * kWidth + 302]), 60) << "the cursor sprite";
  int redder = 0;
  for (size_t i = 0; i < refused.size(); ++i)
    redder += int(ColourChannel(refused[i], 16)) > int(ColourChannel(bare[i], 16)) + 60 &&
              ColourChannel(refused[i], 8) < ColourChannel(refused[i], 16);
  EXPECT_GT(redder, 100);
  // The tile under the raise tool, in the paint texture under a green ambient.
  EXPECT_GT(Distance(Around(raise, D3DXVECTOR3(3 * 30 + 0.5f, ground, 3 * 26 + 0.5f), 2),
                     Around(bare, D3DXVECTOR3(3 * 30 + 0.5f, ground, 3 * 26 + 0.5f), 2)),
            30);
}

}  // namespace
