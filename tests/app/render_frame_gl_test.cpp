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
#include "tests/support/memory_game_folder.h"
#include "tests/support/png_writer.h"
#include "tests/support/sample_terrain.h"

#ifndef BRINEMOOR_ARTIFACT_DIR
#define BRINEMOOR_ARTIFACT_DIR "test-artifacts"
#endif
#ifndef BRINEMOOR_GAME_FOLDER
#define BRINEMOOR_GAME_FOLDER "game"
#endif

namespace {

constexpr UINT kWidth = 640, kHeight = 480;
// The deep blue a mission gives its water ([FOG_COLOR]); the game's own default is black.
constexpr D3DCOLOR kSeaFog = 0xFF0C3050u;

int Channel(DWORD c, int shift) { return int((c >> shift) & 0xFFu); }
int Distance(DWORD a, DWORD b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += std::abs(Channel(a, shift) - Channel(b, shift));
  return d;
}

class WorldFrameGl : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    SetGraphicsBackend(nullptr);
    savedFog_ = FogColour;
    savedMapSize_ = MapSize;
    FogColour = kSeaFog;
    window_ = CreateHiddenGraphicsWindow(int(kWidth), int(kHeight));
    ASSERT_NE(window_, nullptr) << "no offscreen window";
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window_, kWidth, kHeight);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device), D3D_OK);
    sample::AttachDevice(app, device, kWidth, kHeight);
    TerrainHw = ObjectsHw = 1;
    Daylight = 1;
    CausticsOn = 1;
    TopViewActive = 0;
    GridOverlayOn = 0;
    DebugMode = 0;
    AnimationFrame = CausticFrame = 0;
    AnimationFrameTime = CausticFrameTime = 0.0f;
    ASSERT_EQ(app.RestoreDeviceObjects(), S_OK);
    CopyLandGraphics();
    // The relief is seeded from the game clock: the same clock makes the same map.
    GameClock = 1234.0f;
    MapSize = kDefaultMapSize;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    for (IDirect3DTexture8* texture : app.terrain.landTextures) folderTextures_ += texture != nullptr;
    sample::MakeTextures(app.terrain, app.device);
    InMainMenu = 0;
  }
  // The demo game folder's land graphics, copied into the game folder in memory (the
  // test writes nothing into the real one).
  void CopyLandGraphics() {
    const std::filesystem::path folder = std::filesystem::path(BRINEMOOR_GAME_FOLDER) / "land_graphics";
    fs.AddFolder("/game/land_graphics");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      fs.AddFile("/game/land_graphics/" + entry.path().filename().string(), bytes.str());
    }
  }
  void TearDown() override {
    if (app.device != nullptr) {
      app.FreeMap();
      app.InvalidateDeviceObjects();
      app.DeleteDeviceObjects();
      EXPECT_EQ(app.device->Release(), 0u);
      app.device = nullptr;
    }
    if (d3d_ != nullptr) d3d_->Release();
    DestroyHiddenGraphicsWindow(window_);
    InMainMenu = 1;
    FogColour = savedFog_;
    MapSize = savedMapSize_;
    MemoryGameFolder::TearDown();
  }
  // One world frame at the given clock, read back top row first.
  std::vector<DWORD> Picture(float clockMs) {
    GameClock = clockMs;
    EXPECT_EQ(app.RenderFrame(), S_OK);
    std::vector<DWORD> pixels(size_t(kWidth) * kHeight);
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(app.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (back == nullptr) return pixels;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      for (UINT y = 0; y < kHeight; ++y) {
        std::memcpy(&pixels[size_t(y) * kWidth], static_cast<BYTE*>(locked.pBits) + y * UINT(locked.Pitch), kWidth * 4);
      }
      back->UnlockRect();
    }
    back->Release();
    for (DWORD& p : pixels) p &= 0xFFFFFFu;
    return pixels;
  }
  // Mean distance from the fog colour over a band of rows.
  static double FogDistance(const std::vector<DWORD>& pixels, UINT firstRow, UINT rows) {
    double sum = 0;
    for (UINT y = firstRow; y < firstRow + rows; ++y)
      for (UINT x = 0; x < kWidth; ++x) sum += Distance(pixels[size_t(y) * kWidth + x], kSeaFog);
    return sum / (double(rows) * kWidth);
  }

  GameApp app;
  int folderTextures_ = 0;

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  D3DCOLOR savedFog_ = 0;
  std::int32_t savedMapSize_ = 0;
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
