#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gfx/recording_graphics.h"
#include "platform/window/window_handles.h"
#include "tests/support/gfx_setup.h"

namespace {

class RecordingDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsBackend(&rec);
    window = CreateWindowHandle(nullptr);
    SetFocus(window);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  void TearDown() override {
    if (device != nullptr) {
      EXPECT_EQ(device->Release(), 0u);
    }
    d3d->Release();
    DestroyWindowHandle(window);
    SetGraphicsBackend(nullptr);
  }
  void Create(bool windowed = true, DWORD behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
    params = WindowedPresentParams(window, 64, 48);
    params.Windowed = windowed;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, behavior, &params, &device), D3D_OK);
  }
  IDirect3DVertexBuffer8* Buffer(const void* data, UINT bytes, DWORD fvf) {
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, data, bytes);
    vb->Unlock();
    return vb;
  }
  IDirect3DIndexBuffer8* Indices(const std::vector<WORD>& indices) {
    IDirect3DIndexBuffer8* ib = nullptr;
    UINT bytes = UINT(indices.size() * 2);
    EXPECT_EQ(device->CreateIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, indices.data(), bytes);
    ib->Unlock();
    return ib;
  }

  // A vertex in the processed format 0x2C4, as ProcessVertices writes it.
  struct Processed {
    float pos[4];
    DWORD diffuse, specular;
    float tex[2][2];
  };
  // Runs the current streams' first `count` vertices through ProcessVertices.
  std::vector<Processed> Process(UINT count) {
    std::vector<Processed> result(count);
    IDirect3DVertexBuffer8* out = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(count * 40, 0, 0x2C4, D3DPOOL_SYSTEMMEM, &out), D3D_OK);
    EXPECT_EQ(device->ProcessVertices(0, 0, count, out, 0), D3D_OK);
    BYTE* p = nullptr;
    out->Lock(0, 0, &p, D3DLOCK_READONLY);
    std::memcpy(result.data(), p, count * 40);
    out->Unlock();
    out->Release();
    return result;
  }

  RecordingGraphics rec;
  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS params{};
};

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

TEST(VertexFormats, SizesOfTheGameFormats) {
  struct Case {
    DWORD fvf;
    UINT size;
  } cases[] = {{0x112, 32}, {0x1C4, 32}, {0x144, 28}, {0x42, 16}, {0x2C4, 40}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST_F(RecordingDeviceTest, ReleaseCountsAndCreateReleaseAccounting) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  EXPECT_EQ(tex->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(320, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_SYSTEMMEM, &vb), D3D_OK);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).created, 1);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::VertexBuffer).created, 1);

  EXPECT_EQ(tex->AddRef(), 2u);
  EXPECT_EQ(tex->Release(), 1u);
  // Resources hold their device: releasing the device first leaves references.
  EXPECT_EQ(device->AddRef(), 4u);
  EXPECT_EQ(device->Release(), 3u);

  // A texture still bound to a stage outlives its last outside release.
  ASSERT_EQ(device->SetTexture(0, tex), D3D_OK);
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 0);
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 1);

  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::VertexBuffer).destroyed, 1);
  EXPECT_EQ(device->Release(), 0u);
  device = nullptr;
  EXPECT_EQ(rec.LiveObjects(), 0);
}

TEST_F(RecordingDeviceTest, SurfaceOfATextureLevelSharesItsTexels) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 2, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex), D3D_OK);
  IDirect3DSurface8* level1 = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(1, &level1), D3D_OK);
  D3DSURFACE_DESC desc{};
  level1->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  D3DLOCKED_RECT lr{};
  RECT r{1, 1, 2, 2};
  ASSERT_EQ(level1->LockRect(&lr, &r, 0), D3D_OK);
  EXPECT_EQ(lr.Pitch, 4);
  static_cast<BYTE*>(lr.pBits)[0] = 0xAB;
  EXPECT_EQ(level1->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  level1->UnlockRect();
  ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(lr.pBits)[1 * 4 + 1 * 2], 0xAB);
  tex->UnlockRect(1);
  // The surface keeps its texture alive.
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 0);
  EXPECT_EQ(level1->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 1);
}

TEST_F(RecordingDeviceTest, BufferLocksCheckTheirRange) {
  Create();
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
  BYTE* p = nullptr;
  struct Case {
    UINT offset, size;
    HRESULT expected;
  } cases[] = {
      {0, 0, D3D_OK}, {32, 32, D3D_OK}, {60, 0, D3D_OK}, {60, 8, D3DERR_INVALIDCALL}, {65, 0, D3DERR_INVALIDCALL}};
  for (const Case& c : cases) {
    EXPECT_EQ(vb->Lock(c.offset, c.size, &p, D3DLOCK_DISCARD), c.expected) << c.offset << "+" << c.size;
    if (c.expected == D3D_OK) {
      EXPECT_EQ(vb->Unlock(), D3D_OK);
    }
  }
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  vb->Release();
}

TEST_F(RecordingDeviceTest, DefaultStatesFollowDirect3D) {
  Create();
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } cases[] = {{D3DRS_ZENABLE, 1},
               {D3DRS_ZWRITEENABLE, 1},
               {D3DRS_CULLMODE, D3DCULL_CCW},
               {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
               {D3DRS_LIGHTING, 1},
               {D3DRS_SRCBLEND, D3DBLEND_ONE},
               {D3DRS_DESTBLEND, D3DBLEND_ZERO},
               {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
               {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
               {D3DRS_FOGEND, gfx::BitsOf(1.0f)},
               {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
               {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
               {D3DRS_SOFTWAREVERTEXPROCESSING, 1},
               {D3DRS_POINTSIZE_MAX, gfx::BitsOf(64.0f)}};
  for (const Case& c : cases) {
    DWORD v = 0;
    ASSERT_EQ(device->GetRenderState(c.state, &v), D3D_OK);
    EXPECT_EQ(v, c.value) << "state " << c.state;
  }
  DWORD op = 0;
  device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
  device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &op);
  EXPECT_EQ(op, 1u);
}

TEST_F(RecordingDeviceTest, OnlyAMixedDeviceSwitchesVertexProcessing) {
  struct Case {
    DWORD behavior;
    DWORD initially, afterOn, afterOff;
  };
  const Case cases[] = {{D3DCREATE_MIXED_VERTEXPROCESSING, 0, 1, 0},
                        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, 1, 1, 1},
                        {D3DCREATE_HARDWARE_VERTEXPROCESSING, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behavior);
    Create(true, c.behavior);
    DWORD v = 7;
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &v);
    EXPECT_EQ(v, c.initially);
    EXPECT_EQ(device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 5), D3D_OK);
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &v);
    EXPECT_EQ(v, c.afterOn);
    EXPECT_EQ(device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE), D3D_OK);
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &v);
    EXPECT_EQ(v, c.afterOff);
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
  }
}

TEST_F(RecordingDeviceTest, StateBlockCapturesAndAppliesOnlyRecordedStates) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex), D3D_OK);
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetTexture(0, tex);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAREF, 8);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  DWORD block = 0;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  EXPECT_NE(block, 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::StateBlock).created, 1);

  // Change recorded and unrecorded states, capture, then change again and apply.
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAREF, 99);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  ASSERT_EQ(device->CaptureStateBlock(block), D3D_OK);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAREF, 5);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetTexture(0, tex);
  ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
  DWORD v = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  device->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 99u);
  device->GetRenderState(D3DRS_FOGENABLE, &v);
  EXPECT_EQ(v, 0u) << "a state the block did not record is left alone";
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  ASSERT_EQ(device->DeleteStateBlock(block), D3D_OK);
  EXPECT_EQ(device->ApplyStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::StateBlock).Live(), 0);
  tex->Release();
}

TEST_F(RecordingDeviceTest, StateBlockHoldsItsTextureUntilDeleted) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  device->BeginStateBlock();
  device->SetTexture(0, tex);
  DWORD block = 0;
  device->EndStateBlock(&block);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 0);
  device->ApplyStateBlock(block);  // must not touch a freed texture
  IDirect3DBaseTexture8* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(tex));
  bound->Release();
  device->SetTexture(0, nullptr);
  device->DeleteStateBlock(block);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 1);
}

TEST_F(RecordingDeviceTest, DrawsAreRecordedWithTheirStates) {
  Create();
  MeshVertex verts[4] = {
      {0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 0, 0, 1}};
  IDirect3DVertexBuffer8* vb = Buffer(verts, sizeof verts, 0x112);
  IDirect3DIndexBuffer8* ib = Indices({9, 9, 0, 1, 2, 0, 2, 3});
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, vb, 32);
  device->SetIndices(ib, 0);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  D3DMATERIAL8 m{};
  m.Diffuse = {0.25f, 0.5f, 0.75f, 1};
  device->SetMaterial(&m);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2, 2), D3DERR_INVALIDCALL) << "outside a scene";
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2, 2), D3D_OK);
  // Indices 9 lie outside minIndex..minIndex+numVertices-1; a stream too short is refused.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  device->EndScene();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  ASSERT_EQ(rec.draws.size(), 2u);
  const auto& d = rec.draws[0];
  EXPECT_TRUE(d.call.indexed);
  EXPECT_EQ(d.call.startIndex, 2u);
  EXPECT_EQ(d.call.primitiveCount, 2u);
  EXPECT_EQ(d.call.VertexCount(), 6u);
  EXPECT_EQ(d.state.render[D3DRS_FOGENABLE], 1u);
  EXPECT_EQ(d.state.material.Diffuse.g, 0.5f);
  EXPECT_EQ(d.state.vertexShader, 0x112u);
  EXPECT_EQ(rec.draws[1].call.type, D3DPT_TRIANGLEFAN);
  ASSERT_EQ(rec.clears.size(), 1u);
  EXPECT_EQ(rec.clears[0].color, 0xFF102030u);
  EXPECT_EQ(rec.presents, 1);
  vb->Release();
  ib->Release();
}

TEST_F(RecordingDeviceTest, TweeningDeclarationReadsThreeStreams) {
  Create();
  const DWORD decl[] = {
      D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(2), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
  DWORD shader = 0;
  ASSERT_EQ(device->CreateVertexShader(decl, nullptr, &shader, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  EXPECT_EQ(shader & 1u, 1u);
  float keyA[] = {0, 0, 0.5f, 0, 0, -1};
  float keyB[] = {0, 1, 0.5f, 0, 0, -1};
  float uv[] = {0.25f, 0.75f};
  IDirect3DVertexBuffer8* a = Buffer(keyA, sizeof keyA, 0);
  IDirect3DVertexBuffer8* b = Buffer(keyB, sizeof keyB, 0);
  IDirect3DVertexBuffer8* t = Buffer(uv, sizeof uv, 0);
  device->SetVertexShader(shader);
  device->SetStreamSource(0, a, 24);
  device->SetStreamSource(1, b, 24);
  device->SetStreamSource(2, t, 8);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  device->SetRenderState(D3DRS_TWEENFACTOR, gfx::BitsOf(0.5f));
  device->SetRenderState(D3DRS_LIGHTING, 0);
  // ProcessVertices writes the blended, transformed vertex. Identity transforms:
  // (0, 0.5) maps to the middle column, a quarter from the top.
  Processed v = Process(1)[0];
  EXPECT_FLOAT_EQ(v.pos[0], 32.0f);
  EXPECT_FLOAT_EQ(v.pos[1], 12.0f);
  EXPECT_FLOAT_EQ(v.pos[2], 0.5f);
  EXPECT_FLOAT_EQ(v.tex[0][0], 0.25f);
  EXPECT_FLOAT_EQ(v.tex[0][1], 0.75f);
  ASSERT_EQ(device->DeleteVertexShader(shader), D3D_OK);
  EXPECT_EQ(device->SetVertexShader(shader), D3DERR_INVALIDCALL);
  for (auto* vb : {a, b, t}) vb->Release();
}

TEST_F(RecordingDeviceTest, ProcessVerticesLightsAndFogs) {
  Create();
  MeshVertex v[2] = {{0, 0, 2, 0, 0, -1, 0, 0}, {0, 0, 6, 0, 0, -1, 0, 0}};
  IDirect3DVertexBuffer8* vb = Buffer(v, sizeof v, 0x112);
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, vb, 32);
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 0.5f, 0.25f, 0.5f};
  m.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&m);
  device->SetRenderState(D3DRS_AMBIENT, 0x00202020u);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  l.Direction = {0, 0, 1};  // straight at the surfaces, which face -z
  device->SetLight(5, &l);
  device->LightEnable(5, 1);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, gfx::BitsOf(2.0f));
  device->SetRenderState(D3DRS_FOGEND, gfx::BitsOf(10.0f));
  std::vector<Processed> out = Process(2);
  // The material has no vertex colour to take, so it falls back to the material:
  // ambient 0x20/255 + diffuse 0.5 x material; alpha the material's diffuse alpha.
  float a = 32.0f / 255.0f;
  EXPECT_EQ(out[0].diffuse, gfx::ArgbFromColor(D3DCOLORVALUE{a + 0.5f, a + 0.25f, a + 0.125f, 0.5f}));
  EXPECT_EQ(out[1].diffuse, out[0].diffuse);
  // Linear fog factor (end - z) / (end - start) in the specular alpha.
  EXPECT_EQ(out[0].specular >> 24, 255u);
  EXPECT_EQ(out[1].specular >> 24, DWORD(std::lround(0.5f * 255)));
  vb->Release();
}

TEST_F(RecordingDeviceTest, SpotLightFollowsRangeAttenuationAndCone) {
  Create();
  // Four points on the plane z = 0 facing the light at (0, 0, -4) pointing down +z.
  MeshVertex v[4] = {{0, 0, 0, 0, 0, -1, 0, 0},     // on the axis: inside the inner cone
                     {1.2f, 0, 0, 0, 0, -1, 0, 0},  // between the cones
                     {3, 0, 0, 0, 0, -1, 0, 0},     // outside the outer cone
                     {0, 0, 9, 0, 0, -1, 0, 0}};    // beyond the range
  IDirect3DVertexBuffer8* vb = Buffer(v, sizeof v, 0x112);
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, vb, 32);
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 1, 1, 1};
  device->SetMaterial(&m);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_SPOT;
  l.Diffuse = {1, 1, 1, 1};
  l.Position = {0, 0, -4};
  l.Direction = {0, 0, 1};
  l.Range = 10;
  l.Falloff = 1;
  l.Attenuation0 = 1;
  l.Attenuation1 = 0.25f;
  l.Theta = 0.25f;
  l.Phi = 0.8f;
  device->SetLight(40, &l);
  device->LightEnable(40, 1);
  std::vector<Processed> out = Process(4);
  float red[4];
  for (int i = 0; i < 4; ++i) red[i] = float((out[size_t(i)].diffuse >> 16) & 0xFF) / 255.0f;
  EXPECT_NEAR(red[0], 1.0f / (1 + 0.25f * 4), 0.003f);
  float d1 = std::sqrt(1.2f * 1.2f + 16), rho = 4 / d1;
  float spot = (rho - std::cos(0.4f)) / (std::cos(0.125f) - std::cos(0.4f));
  EXPECT_NEAR(red[1], spot * (4 / d1) / (1 + 0.25f * d1), 0.003f);
  EXPECT_EQ(red[2], 0.0f);
  EXPECT_EQ(red[3], 0.0f);
  vb->Release();
}

TEST_F(RecordingDeviceTest, SparseLightIndicesUpToTheActiveLimit) {
  Create();
  MeshVertex v{0, 0, 2, 0, 0, -1, 0, 0};
  IDirect3DVertexBuffer8* vb = Buffer(&v, sizeof v, 0x112);
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, vb, 32);
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 1, 1, 1};
  device->SetMaterial(&m);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.1f, 0.1f, 0.1f, 1};
  l.Direction = {0, 0, 1};
  // Nine lights at scattered indices; the first eight by index light the vertex.
  for (DWORD index : {900u, 3u, 70u, 12u, 5u, 1000u, 44u, 8u, 2000u}) {
    device->SetLight(index, &l);
    device->LightEnable(index, 1);
  }
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ((Process(1)[0].diffuse >> 16) & 0xFFu, DWORD(std::lround(0.8f * 255)));
  vb->Release();
}

TEST_F(RecordingDeviceTest, LostDeviceCycle) {
  Create(/*windowed=*/false, D3DCREATE_MIXED_VERTEXPROCESSING);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // Keyboard focus on a window inside the full-screen one (the media window) keeps it.
  HWND inside = CreateWindowHandle(nullptr, window);
  SetFocus(inside);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  DestroyWindowHandle(inside);
  HWND other = CreateWindowHandle(nullptr);
  SetFocus(other);  // the full-screen window loses focus
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
  // Drawing while lost succeeds and does nothing.
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  SetFocus(window);
  rec.SetMinimised(true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  rec.SetMinimised(false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A default-pool buffer still held blocks the reset; managed ones survive it.
  IDirect3DVertexBuffer8* held = nullptr;
  IDirect3DVertexBuffer8* managed = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &held), D3D_OK);
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &managed), D3D_OK);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  held->Release();
  DWORD block = 0;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  managed->Release();
  EXPECT_EQ(device->DeleteStateBlock(block), D3D_OK) << "state blocks outlive a reset";
  EXPECT_EQ(rec.Count(gfx::ObjectKind::StateBlock).Live(), 0);
  DWORD fog = 1;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  EXPECT_EQ(fog, 0u) << "a reset restores the default states";
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DestroyWindowHandle(other);
}

TEST_F(RecordingDeviceTest, CursorAndBackBuffer) {
  Create();
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 48u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  back->Release();

  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
  EXPECT_EQ(device->SetCursorProperties(40, 0, image), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetCursorProperties(3, 4, image), D3D_OK);
  EXPECT_EQ(device->ShowCursor(1), 0);
  EXPECT_EQ(device->ShowCursor(0), 1);
  auto* core = static_cast<gfx::DeviceCore*>(device);
  EXPECT_EQ(core->CursorHotSpotX(), 3u);
  EXPECT_EQ(core->CursorImage().width, 32u);
  image->Release();
}

TEST_F(RecordingDeviceTest, CreationChecksItsParameters) {
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice8* dev = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING, &p, &dev),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1), D3DERR_NOTAVAILABLE);
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
}

}  // namespace
