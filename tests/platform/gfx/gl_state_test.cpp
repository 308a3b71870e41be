// The OpenGL backend sets again only what changed: these scenes switch between programs
// while the values they read change, set states to the values they have and restore
// states from a block, and check that every quad still shows the states it was drawn with.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "tests/support/gfx_setup.h"

namespace {

constexpr UINT kSide = 64;
constexpr DWORD kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class GlStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsBackend(nullptr);
    window_ = CreateHiddenGraphicsWindow(int(kSide), int(kSide));
    ASSERT_NE(window_, nullptr) << "no offscreen window";
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window_, kSide, kSide);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(4 * 32, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb_),
              D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }
  void TearDown() override {
    if (device != nullptr) {
      vb_->Release();
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d_ != nullptr) d3d_->Release();
    DestroyHiddenGraphicsWindow(window_);
  }
  // Quad `column` of two rows of eight, 8 pixels wide, with four vertices of `fvf`: either
  // pre-transformed, or in clip space (identity transforms) with a normal towards -z.
  void Quad(int column, DWORD fvf) {
    const float x0 = float(column % 8 * 8), x1 = x0 + 8, y0 = float(4 + column / 8 * 32), y1 = y0 + 24;
    float v[4][8] = {};
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      if (fvf & D3DFVF_XYZRHW) {
        float rhw[4] = {corners[i][0], corners[i][1], 0.5f, 1.0f};
        std::memcpy(v[i], rhw, sizeof rhw);
      } else {
        float mesh[6] = {corners[i][0] / 32 - 1, 1 - corners[i][1] / 32, 0.5f, 0, 0, -1};
        std::memcpy(v[i], mesh, sizeof mesh);
      }
    }
    const UINT stride = FvfVertexSize(fvf);
    BYTE* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, 4 * stride, &p, D3DLOCK_DISCARD), D3D_OK);
    for (int i = 0; i < 4; ++i) std::memcpy(p + i * stride, v[i], stride);
    vb_->Unlock();
    device->SetVertexShader(fvf);
    device->SetStreamSource(0, vb_, stride);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  }
  // The colour at the middle of each quad drawn.
  std::vector<DWORD> Columns(int count) {
    device->EndScene();
    std::vector<DWORD> colours;
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (back == nullptr) return colours;
    D3DLOCKED_RECT lr{};
    back->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    for (int c = 0; c < count; ++c) {
      DWORD pixel = 0;
      std::memcpy(&pixel, static_cast<BYTE*>(lr.pBits) + (16 + c / 8 * 32) * lr.Pitch + (c % 8 * 8 + 4) * 4, 4);
      colours.push_back(pixel | 0xFF000000u);
    }
    back->UnlockRect();
    back->Release();
    return colours;
  }

  IDirect3DDevice8* device = nullptr;

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DVertexBuffer8* vb_ = nullptr;
};

TEST_F(GlStateTest, ARenderValueReachesEveryProgramThatReadsIt) {
  // The texture factor coloured, with or without an alpha test (another program) against
  // a reference that may change while the program without the test is in use: a quad of
  // half alpha below the reference is discarded and leaves the black of the clear.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  constexpr DWORD kHalfRed = 0x80FF0000u, kBlack = 0xFF000000u;
  struct Step {
    DWORD alphaTest, factor, ref;
  } steps[] = {{FALSE, kRed, 0},        {TRUE, kGreen, 0},      {FALSE, kGreen, 0},
               {FALSE, kRed, 0},        {TRUE, kRed, 0},        {TRUE, kRed, 0},
               {FALSE, kHalfRed, 0x90}, {TRUE, kHalfRed, 0x90}, {TRUE, kHalfRed, 0x40}};
  int column = 0;
  for (const Step& s : steps) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, s.alphaTest);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, s.factor);
    device->SetRenderState(D3DRS_ALPHAREF, s.ref);
    Quad(column++, D3DFVF_XYZRHW);
  }
  // A block puts blue back after red was set.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kBlue);
  DWORD block = 0;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kRed);
  Quad(column++, D3DFVF_XYZRHW);
  ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
  Quad(column++, D3DFVF_XYZRHW);
  device->DeleteStateBlock(block);
  const std::vector<DWORD> expected = {kRed, kGreen, kGreen, kRed, kRed, kRed, kRed, kBlack, kRed, kRed, kBlue};
  EXPECT_EQ(Columns(column), expected);
}

TEST_F(GlStateTest, AMaterialReachesEveryProgramThatReadsIt) {
  // Lit by a white light straight at the quads: each shows its material's diffuse colour,
  // with or without specular highlights (another program; the material has none).
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  auto material = [](DWORD argb) {
    D3DMATERIAL8 m{};
    m.Diffuse = {float((argb >> 16) & 0xFFu) / 255, float((argb >> 8) & 0xFFu) / 255, float(argb & 0xFFu) / 255, 1};
    return m;
  };
  struct Step {
    DWORD specular, colour;
  } steps[] = {{FALSE, kRed}, {TRUE, kGreen}, {FALSE, kGreen}, {TRUE, kRed}, {TRUE, kRed}};
  int column = 0;
  for (const Step& s : steps) {
    device->SetRenderState(D3DRS_SPECULARENABLE, s.specular);
    const D3DMATERIAL8 m = material(s.colour);
    device->SetMaterial(&m);
    Quad(column++, D3DFVF_XYZ | D3DFVF_NORMAL);
  }
  const std::vector<DWORD> expected = {kRed, kGreen, kGreen, kRed, kRed};
  EXPECT_EQ(Columns(column), expected);
}

}  // namespace
