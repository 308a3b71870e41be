// The game object on the real OpenGL backend (offscreen under SDL_VIDEODRIVER=offscreen,
// Mesa's software rasteriser) with a windowed device of W x H on a hidden window, over the
// in-memory game folder; the world's options at their defaults for pictures, and the
// globals a picture changes set back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "gamedata/map_grid.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/gl_frame.h"
#include "tests/support/memory_game_folder.h"
#include "tests/support/sample_terrain.h"

// The build tree's folder of pictures kept from the tests, and the demo game folder.
#ifndef BRINEMOOR_ARTIFACT_DIR
#define BRINEMOOR_ARTIFACT_DIR "test-artifacts"
#endif
#ifndef BRINEMOOR_GAME_FOLDER
#define BRINEMOOR_GAME_FOLDER "game"
#endif

// The deep blue a mission gives its water ([FOG_COLOR]); the game's own default is black.
constexpr D3DCOLOR kSeaFog = 0xFF0C3050u;

template <UINT W, UINT H>
class GlGameTest : public MemoryGameFolder {
 protected:
  static constexpr UINT kWidth = W, kHeight = H;

  void SetUp() override {
    MemoryGameFolder::SetUp();
    SetGraphicsBackend(nullptr);
    savedFog_ = FogColour;
    savedMapSize_ = MapSize;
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
  }
  void TearDown() override {
    EXPECT_EQ(sample::DetachDevice(app), 0u);
    if (d3d_ != nullptr) d3d_->Release();
    DestroyHiddenGraphicsWindow(window_);
    InMainMenu = 1;
    FogColour = savedFog_;
    MapSize = savedMapSize_;
    MemoryGameFolder::TearDown();
  }
  // One frame, read back top row first.
  std::vector<DWORD> RenderPicture() {
    EXPECT_EQ(app.RenderFrame(), S_OK);
    return ReadBackBuffer(app.device, kWidth, kHeight);
  }
  // The screen point of a world point through the frame's transforms; false off the screen
  // or within 8 pixels of its edge.
  bool OnScreen(const D3DXVECTOR3& world, int& x, int& y) const {
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &app.viewMatrix, &app.projectionMatrix);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &world, &viewProjection);
    if (clip.w <= 0.0f) return false;
    x = int((clip.x / clip.w + 1.0f) * 0.5f * kWidth);
    y = int((1.0f - clip.y / clip.w) * 0.5f * kHeight);
    return x >= 8 && y >= 8 && x < int(kWidth) - 8 && y < int(kHeight) - 8;
  }
  // Pixels of the square around (x, y) that clearly differ between two pictures.
  static int Changed(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int x, int y, int half) {
    int n = 0;
    for (int v = y - half; v <= y + half; ++v)
      for (int u = x - half; u <= x + half; ++u)
        n += ColourDistance(a[size_t(v) * kWidth + u], b[size_t(v) * kWidth + u]) > 24;
    return n;
  }

  GameApp app;

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  D3DCOLOR savedFog_ = 0;
  std::int32_t savedMapSize_ = 0;
};
