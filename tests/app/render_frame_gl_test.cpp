// The world frame on the real OpenGL backend (offscreen under SDL_VIDEODRIVER=offscreen,
// Mesa's software rasteriser): a generated map (CreateRandomMap, with the land textures of
// the demo game folder's "land_graphics"; procedural ones where the folder has none)
// drawn from the start camera through both terrain paths, kept as a PNG artefact under
// the build tree ("test-artifacts/first_light.png").
#include <gtest/gtest.h>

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
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "app/render_frame.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/gl_frame.h"
#include "tests/support/gl_game_fixture.h"
#include "tests/support/memory_game_folder.h"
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

}  // namespace
