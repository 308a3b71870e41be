// The living world on the real OpenGL backend (offscreen, Mesa): a new sandbox map of the
// demo game folder populated with its scenery, a few objects set before the camera and a
// storage depot with its cart and a miner with its arm, by day and at night, kept as
// "test-artifacts/sandbox_scenery_day.png" and "sandbox_scenery_night.png".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/game_app.h"
#include "colony/colony_state.h"
#include "gamedata/building_types.h"
#include "platform/random/random.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gl_game_fixture.h"
#include "tests/support/placed_buildings.h"
#include "tests/support/png_writer.h"
#include "world/terrain_objects.h"

namespace {

constexpr UINT kWidth = 640, kHeight = 480;

class SandboxSceneryGl : public GlGameTest<kWidth, kHeight> {
 protected:
  void SetUp() override {
    GlGameTest::SetUp();
    if (HasFatalFailure()) return;
    FogColour = kSeaFog;
    ASSERT_EQ(app.RestoreDeviceObjects(), S_OK);
    for (const char* name : {"land_graphics", "scene_graphics", "building_graphics", "buildings.inf",
                             "terrain_objects.inf", "weapons.inf"})
      sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", name);
    GameClock = 1234.0f;
    MapSize = kDefaultMapSize;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    app.LoadBuildingTypes();
    ASSERT_EQ(app.ReloadBuildingGraphics(), 1);
    TerrainObjects.LoadTypes();
    ASSERT_GE(TerrainObjects.typeCount, 30);
    TerrainObjects.LinkVariantTypes();
    TerrainObjects.SetDevice(app.device);
    savedLight_ = ColonyState.light;
    ColonyState.day = 0.0f;
    InMainMenu = 0;
  }
  void TearDown() override {
    TerrainObjects.FinalCleanup();
    ColonyState.light = savedLight_;
    Daylight = 1;
    FreeBuildingTypes();
    platform::SetRandomSource(nullptr);
    GlGameTest::TearDown();
  }
  static std::int32_t TypeOf(const char* stem) {
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
      if (std::strcmp(BuildingTypes[i]->modelStem, stem) == 0) return i;
    ADD_FAILURE() << "no type " << stem;
    return 0;
  }
  void LightFor(float light, float clockMs) {
    ColonyState.light = light;
    DaylightStepTime = clockMs - 1000.0f;
    GameClock = clockMs;
    app.StepDaylightAndNightLight();
  }
  // A frame after one world step (which finds what is in view), read back.
  std::vector<DWORD> Picture(float clockMs) {
    GameClock = clockMs;
    RenderPicture();  // the buildings mark themselves seen
    TerrainObjects.UpdateAllLists(app.device);
    return RenderPicture();
  }
  float savedLight_ = 0.0f;
};

TEST_F(SandboxSceneryGl, ANewSandboxMapComesAliveWithItsScenery) {
  const float ground = static_cast<float>(MapCells[26][30].MAP_TIP_POLJA) * kLevelHeight;
  CameraEye = D3DXVECTOR3(91.0f, ground + 9.0f, 62.0f);
  CameraTarget = D3DXVECTOR3(91.0f, ground + 3.0f, 90.0f);
  app.SetViewFromCamera();
  LightFor(1.5f, 5000.0f);
  ASSERT_EQ(Daylight, 1);
  const std::vector<DWORD> bare = Picture(5000.0f);

  // The map's own population from a fixed sequence, then objects before the camera.
  platform::srand(61);
  TerrainObjects.PopulateNewMap();
  EXPECT_GE(TerrainObjects.CountByModelName("kelp"), 40);
  EXPECT_GE(TerrainObjects.CountByModelName("rock"), 30);
  const struct {
    const char* model;
    int row, column;
  } before[] = {{"kelp", 26, 29},     {"kelp", 25, 31},        {"rock", 26, 32}, {"vent", 28, 33},
                {"treasure", 25, 30}, {"fish_school", 28, 30}, {"wreck", 32, 28}};
  std::vector<TerrainObject*> placed;
  for (const auto& b : before) {
    TerrainObject* o = TerrainObjects.SpawnByModelName(b.row, b.column, b.model, 0, 0);
    ASSERT_NE(o, nullptr) << b.model;
    placed.push_back(o);
  }
  ASSERT_NE(sample::PlaceBuilding({TypeOf("b26"), 27, 26, 0, 3, true, true}), nullptr);
  TerrainObjects.SpawnDockedObjects(27, 26, 26);
  ASSERT_NE(sample::PlaceBuilding({TypeOf("b8"), 29, 32, 0, 3, true, true}), nullptr);
  TerrainObjects.SpawnDockedObjects(29, 32, 8);
  ASSERT_EQ(TerrainObjects.CountByModelName("cart"), 1);
  ASSERT_EQ(TerrainObjects.CountByModelName("miner_arm"), 1);

  const std::vector<DWORD> day = Picture(5000.0f);
  LightFor(3.6f, 6000.0f);
  ASSERT_EQ(Daylight, 0);
  const std::vector<DWORD> night = Picture(6000.0f);
  const std::string folder = BRINEMOOR_ARTIFACT_DIR;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WritePng(folder + "/sandbox_scenery_day.png", kWidth, kHeight, day));
  ASSERT_TRUE(WritePng(folder + "/sandbox_scenery_night.png", kWidth, kHeight, night));
  std::printf("scenery pictures: %s/sandbox_scenery_day.png, sandbox_scenery_night.png\n", folder.c_str());

  // Every object set before the camera is drawn where it stands.
  for (const TerrainObject* o : placed) {
    const TerrainObjectType& type = *TerrainObjects.types[o->typeIndex];
    SCOPED_TRACE(type.modelStem);
    EXPECT_EQ(o->visible, 1);
    EXPECT_EQ(type.graphicsLoaded, 1);
    int x = 0, y = 0;
    const D3DXVECTOR3 middle = o->position + D3DXVECTOR3(0.0f, type.extents.y * 0.4f, 0.0f);
    ASSERT_TRUE(OnScreen(middle, x, y));
    EXPECT_GE(Changed(day, bare, x, y, 4), 10) << "near " << x << "," << y;
  }
  // And so are the cart and the arm in their buildings.
  for (const TerrainObject* o = TerrainObjects.Head(1); o != nullptr; o = o->next) {
    const MapCell& home = MapCells[int(o->targetPoint.z / 3 + 0.1f)][int(o->targetPoint.x / 3 + 0.1f)];
    EXPECT_EQ(o->visible, 1) << TerrainObjects.types[o->typeIndex]->modelStem << " at " << o->cameraDistance
                             << ", its building seen " << home.MAP_VIDLJIV;
  }
  double dayLight = 0, nightLight = 0;
  for (size_t i = 0; i < day.size(); ++i) {
    dayLight += ColourChannel(day[i], 8);
    nightLight += ColourChannel(night[i], 8);
  }
  EXPECT_LT(nightLight, dayLight);
}

}  // namespace
