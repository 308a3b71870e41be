// Effects and emitters on the real OpenGL backend (offscreen, Mesa): a hot spring bubbling
// through its emitter, an explosion with its sparks and smoke beside it, drawn by the
// frame's own passes over a sandbox map of the demo game folder and kept as
// "test-artifacts/particles_explosion_vent.png".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "app/game_app.h"
#include "platform/random/random.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gl_game_fixture.h"
#include "tests/support/png_writer.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

constexpr UINT kWidth = 640, kHeight = 480;

class ParticlesGl : public GlGameTest<kWidth, kHeight> {
 protected:
  void SetUp() override {
    GlGameTest::SetUp();
    if (HasFatalFailure()) return;
    FogColour = kSeaFog;
    ASSERT_EQ(app.RestoreDeviceObjects(), S_OK);
    for (const char* name : {"land_graphics", "scene_graphics", "terrain_objects.inf"})
      sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", name);
    GameClock = 1234.0f;
    MapSize = kDefaultMapSize;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    TerrainObjects.LoadTypes();
    TerrainObjects.SetDevice(app.device);
    InMainMenu = 0;
    ParticlesOn = 1;
    // The device objects of the effects, as the game makes them.
    app.CreateOverlayBuffers();
    Effects.device = app.device;
    Effects.particleSystems->CreateVertexBuffer(app.device);
    Effects.particleSystems->LoadTextures(app.device, "spark", 1);
    EnterGameFolder("scene_graphics");
    for (int i = 0;; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "ex_%d.bmp", i);
      IDirect3DTexture8* frame = nullptr;
      if (FAILED(LoadTexture(app.device, name, &frame, 2)) || frame == nullptr) break;
      app.explosionTextures.push_back(frame);
    }
    EnterRootFolder();
    ASSERT_EQ(app.explosionTextures.size(), 20u);
  }
  void TearDown() override {
    TerrainObjects.FinalCleanup();
    GlGameTest::TearDown();
  }
  // One world step of 30 ms for emitters and effects, as the frame runs it.
  void Step() {
    GameClock += 31.0f;
    TerrainObjects.UpdateEmitters();
    app.UpdateEffects();
  }
};

TEST_F(ParticlesGl, AnExplosionAndABubblingVent) {
  const float ground = static_cast<float>(MapCells[26][30].MAP_TIP_POLJA) * kLevelHeight;
  CameraEye = D3DXVECTOR3(91.0f, ground + 6.0f, 66.0f);
  CameraTarget = D3DXVECTOR3(91.0f, ground + 4.0f, 90.0f);
  app.SetViewFromCamera();
  const std::vector<DWORD> bare = RenderPicture();

  TerrainObject* vent = TerrainObjects.SpawnByModelName(26, 29, "vent", 0, 0);
  ASSERT_NE(vent, nullptr);
  ASSERT_NE(vent->emitter, nullptr);
  EXPECT_EQ(vent->emitter->frameCount, 2u);
  for (int i = 0; i < 120; ++i) Step();

  const D3DXVECTOR3 blast(94.0f, ground + 3.0f, 80.0f);
  platform::srand(7);
  app.SpawnEffect(kEffectExplosion, 0, -1, blast.x, blast.y, blast.z, 1.2f);
  app.SpawnEffect(kEffectSparks, 60, -1, blast.x, blast.y, blast.z, 1.0f);
  app.SpawnEffect(kEffectSmoke, 25, -1, blast.x - 2.0f, blast.y - 1.5f, blast.z, 1.0f);
  ASSERT_NE(Effects.effectSprites, nullptr);
  for (int i = 0; i < 6; ++i) Step();
  ASSERT_NE(Effects.effectSprites, nullptr) << "the explosion still burns";
  const std::vector<DWORD> picture = RenderPicture();

  const std::string folder = BRINEMOOR_ARTIFACT_DIR;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WritePng(folder + "/particles_explosion_vent.png", kWidth, kHeight, picture));
  std::printf("particles picture: %s/particles_explosion_vent.png\n", folder.c_str());

  int x = 0, y = 0;
  ASSERT_TRUE(OnScreen(blast, x, y));
  EXPECT_GE(Changed(picture, bare, x, y, 12), 100) << "the explosion near " << x << "," << y;
  // The bubbles rise above the spring.
  const D3DXVECTOR3 above = vent->emitter->origin + D3DXVECTOR3(0.0f, 5.0f, 0.0f);
  ASSERT_TRUE(OnScreen(above, x, y));
  ASSERT_TRUE(y >= 60 && x >= 60 && x + 60 < int(kWidth));
  EXPECT_GE(Changed(picture, bare, x, y, 60), 20) << "bubbles near " << x << "," << y;
}

}  // namespace
