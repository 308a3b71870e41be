// Pixel tests of the OpenGL backend, rendering offscreen (Mesa's software rasteriser under
// SDL_VIDEODRIVER=offscreen). Each scene is small; expected colours are computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx8tex.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "platform/window/window_handles.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gfx_setup.h"

namespace {

// Side of the square back buffer. The pixel positions below, such as the centre at 32, are worked
// out for this size.
constexpr UINT kSize = 64;

// The fields follow the order the vertex format fixes: 0x004 transformed position, 0x040 diffuse,
// 0x100 one texture pair. That makes 28 bytes, which Draw uses as the stride, so a field added or
// moved here needs a matching format.
struct RhwVertex {  // 0x144
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};
// 0x002 position, 0x010 normal and 0x100 one texture pair, 32 bytes in all. There is no vertex
// colour, so without lighting the mesh is drawn white.
struct MeshVertex {  // 0x112
  float x, y, z, nx, ny, nz, u, v;
};

int Channel(DWORD c, int shift) { return int((c >> shift) & 0xFFu); }

// Gives each test its own hidden window, device and vertex buffer, with a scene already begun on
// black. A test sets states, draws, calls Read once and then looks at pixels through At; to draw
// another picture it calls Begin again.
class GlPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsBackend(nullptr);
    window = CreateHiddenGraphicsWindow(int(kSize), int(kSize));
    ASSERT_NE(window, nullptr) << "no offscreen window";
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window, kSize, kSize);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    // Room for 2560 bytes, which bounds what a single Draw can upload: 80 mesh vertices or 91
    // transformed ones.
    ASSERT_EQ(device->CreateVertexBuffer(64 * 40, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    // Depth test and lighting are switched off so that a quad shows its own colour whatever was
    // drawn before it. Tests that need lighting turn it on themselves.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Alpha comes from the vertex and not from the texture, so the blend and alpha-test cases can
    // choose it by the quad's colour.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);  // diffuse alpha
    Begin(0xFF000000u);
  }
  void TearDown() override {
    if (device != nullptr) {
      vb->Release();
      // A count of 0 shows that the test gave back whatever it held on the device. The vertex
      // buffer goes first for that reason, and tests unbind and release their textures and buffers
      // before they end. The null check covers a SetUp that stopped early.
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d != nullptr) d3d->Release();
    DestroyHiddenGraphicsWindow(window);
  }
  // Clears depth along with colour, so several pictures can be drawn one after another in the same
  // test.
  void Begin(D3DCOLOR clear) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
  }
  // The type V must match fvf field by field, since its size becomes the stride. The last argument
  // counts primitives, not vertices: a fan of 4 vertices has 2. A failed ASSERT here leaves only
  // this helper, and the calling test carries on.
  template <class V>
  void Draw(D3DPRIMITIVETYPE type, const std::vector<V>& verts, DWORD fvf, UINT primitives) {
    BYTE* p = nullptr;
    // Discarding lets one buffer serve many draws in a scene: new vertices go to offset 0 each
    // time, while draws already issued keep the data they were given.
    ASSERT_EQ(vb->Lock(0, UINT(verts.size() * sizeof(V)), &p, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(p, verts.data(), verts.size() * sizeof(V));
    vb->Unlock();
    device->SetVertexShader(fvf);
    device->SetStreamSource(0, vb, sizeof(V));
    ASSERT_EQ(device->DrawPrimitive(type, 0, primitives), D3D_OK);
  }
  // A pre-transformed quad whose corners lie on (x0, y0) and (x1, y1), clockwise on screen.
  void Quad(float x0, float y0, float x1, float y1, DWORD color) {
    // With rhw at 1 there is no perspective, and the coordinates are pixels. The texture pair runs
    // from 0 to 1 across the quad, so a one-row texture of two texels splits it into a left and a
    // right half.
    Draw<RhwVertex>(D3DPT_TRIANGLEFAN,
                    {{x0, y0, 0.5f, 1, color, 0, 0},
                     {x1, y0, 0.5f, 1, color, 1, 0},
                     {x1, y1, 0.5f, 1, color, 1, 1},
                     {x0, y1, 0.5f, 1, color, 0, 1}},
                    D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 2);
  }
  // Ends the scene and reads the picture back.
  void Read() {
    // The scene must end before the back buffer is locked. Rows are copied one at a time because
    // the surface's pitch may be larger than 64 * 4 bytes.
    device->EndScene();
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    pixels.resize(kSize * kSize);
    for (UINT y = 0; y < kSize; ++y)
      std::memcpy(&pixels[y * kSize], static_cast<BYTE*>(lr.pBits) + y * UINT(lr.Pitch), kSize * 4);
    back->UnlockRect();
    back->Release();
  }
  // Drops the top byte, so expected colours are written as plain RRGGBB. Read must have run since
  // the last draw, otherwise this shows the earlier picture.
  DWORD At(UINT x, UINT y) const { return pixels[y * kSize + x] & 0xFFFFFFu; }
  // A 32-bit texture filled row by row from `texels`.
  IDirect3DTexture8* MakeTexture(D3DFORMAT format, UINT width, UINT height, const std::vector<DWORD>& texels) {
    // The caller owns the texture and has to release it. The texel list must hold width * height
    // entries of 32 bits each, so the helper does not suit 16-bit formats.
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<BYTE*>(lr.pBits) + y * UINT(lr.Pitch), &texels[y * width], width * 4);
    t->UnlockRect(0);
    return t;
  }
  // A single texel gives the same colour at each coordinate and under each filter, which leaves
  // only the stage arithmetic to test.
  IDirect3DTexture8* SolidTexture(DWORD argb) { return MakeTexture(D3DFMT_A8R8G8B8, 1, 1, {argb}); }
  // Compares channel by channel, since the rasteriser may round an 8-bit result differently from
  // the formula in the test.
  void ExpectColor(DWORD actual, DWORD expected, int tolerance = 2) {
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
          << std::hex << "actual " << actual << " expected " << expected;
  }

  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  std::vector<DWORD> pixels;
};

TEST_F(GlPixelTest, PretransformedQuadCoversExactPixels) {
  Quad(8, 8, 16, 12, 0xFFFFFFFFu);
  Read();
  // Direct3D pixel centres lie on whole coordinates: x 8..15 and y 8..11 are covered.
  struct Probe {
    UINT x, y;
    DWORD color;
  } probes[] = {{8, 8, 0xFFFFFF}, {15, 11, 0xFFFFFF}, {7, 8, 0}, {16, 8, 0}, {8, 7, 0}, {8, 12, 0}};
  // The first two probes are the first and last covered pixels and the other four are neighbours
  // just outside, so a shift of one pixel in any direction fails.
  for (const Probe& p : probes) EXPECT_EQ(At(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(GlPixelTest, StageOperations) {
  // The channels differ within each colour, so a swapped channel or argument shows. In red, for
  // example, texture times diffuse is 96 * 128 / 255 = 48, and the doubled form gives 96.
  const DWORD tex = 0xFF604020u, diffuse = 0xFF8080C0u, factor = 0xFF204060u;
  auto ch = [](DWORD c, int s) { return float(Channel(c, s)) / 255.0f; };
  struct Case {
    DWORD op, arg1, arg2;
    float (*f)(float, float);
  } cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float a, float) { return a; }},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float, float b) { return b; }},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float a, float b) { return a * b; }},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float a, float b) { return std::min(1.0f, 2 * a * b); }},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float a, float b) { return std::min(1.0f, a + b); }},
      {D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       [](float a, float b) { return std::clamp(a + b - 0.5f, 0.0f, 1.0f); }},
      {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_CURRENT, [](float a, float b) { return a * b; }},
  };
  IDirect3DTexture8* t = SolidTexture(tex);
  device->SetTexture(0, t);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
  int i = 0;
  for (const Case& c : cases) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    // Each operation gets its own 8-pixel column, so one read-back serves the whole table. Seven
    // cases take 56 of the 64 columns; a ninth would fall outside the picture.
    Quad(float(i * 8), 0, float(i * 8 + 8), 8, diffuse);
    ++i;
  }
  Read();
  i = 0;
  for (const Case& c : cases) {
    DWORD a1 = c.arg1 == D3DTA_TFACTOR ? factor : tex;
    // In stage 0 there is no earlier stage, so the current colour is the diffuse colour.
    DWORD a2 = c.arg2 == D3DTA_DIFFUSE || c.arg2 == D3DTA_CURRENT ? diffuse : tex;
    DWORD expected = 0;
    for (int s : {16, 8, 0}) expected |= DWORD(std::lround(c.f(ch(a1, s), ch(a2, s)) * 255)) << s;
    SCOPED_TRACE(::testing::Message() << "op " << c.op);
    ExpectColor(At(UINT(i * 8 + 4), 4), expected);
    ++i;
  }
  // Unbinding comes before the release so that the device no longer refers to the texture.
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(GlPixelTest, StageOneAddsAndAStageWithoutTextureReadsWhite) {
  IDirect3DTexture8* t = SolidTexture(0xFF202020u);
  // Stage 0 has no texture: texture x diffuse gives the diffuse colour.
  Quad(0, 0, 8, 8, 0xFF406080u);
  // Stage 1 adds its texture to the current colour.
  device->SetTexture(1, t);
  // Each channel gains 0x20: 0x406080 becomes 0x6080A0. The first quad was drawn before this stage
  // was set up and must keep its plain colour.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // The vertices carry one texture pair only, and stage 1 would otherwise look for the second.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  Quad(8, 0, 16, 8, 0xFF406080u);
  Read();
  ExpectColor(At(4, 4), 0x406080u, 1);
  ExpectColor(At(12, 4), 0x6080A0u, 1);
  device->SetTexture(1, nullptr);
  t->Release();
}

TEST_F(GlPixelTest, BlendPairs) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // For the first pair in red: the source 32 weighted by 64 / 255 gives 8, the target 128 weighted
  // by the remaining 191 / 255 gives 96, so 104 is expected.
  const DWORD dst = 0x80C040u, src = 0x40204080u;  // source alpha 0x40
  struct Case {
    DWORD s, d;
    float (*f)(float sc, float sa, float dc);
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, [](float sc, float sa, float dc) { return sc * sa + dc * (1 - sa); }},
      {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, [](float sc, float, float dc) { return sc * sc + dc * (1 - sc); }},
      {D3DBLEND_ONE, D3DBLEND_ONE, [](float sc, float, float dc) { return std::min(1.0f, sc + dc); }},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE,
       [](float sc, float, float dc) { return std::min(1.0f, sc * (1 - dc) + dc); }},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, [](float sc, float sa, float dc) { return std::min(1.0f, sc * sa + dc); }},
  };
  // The strip that serves as destination must be laid down without blending, or its colour would
  // depend on the blend factors in force.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  Quad(0, 0, 64, 8, 0xFF000000u | dst);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  int i = 0;
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_SRCBLEND, c.s);
    device->SetRenderState(D3DRS_DESTBLEND, c.d);
    Quad(float(i * 8), 0, float(i * 8 + 8), 8, src);
    ++i;
  }
  Read();
  i = 0;
  float sa = float(src >> 24) / 255;
  for (const Case& c : cases) {
    DWORD expected = 0;
    for (int s : {16, 8, 0})
      expected |= DWORD(std::lround(c.f(float(Channel(src, s)) / 255, sa, float(Channel(dst, s)) / 255) * 255)) << s;
    SCOPED_TRACE(::testing::Message() << "blend " << c.s << "/" << c.d);
    ExpectColor(At(UINT(i * 8 + 4), 4), expected);
    ++i;
  }
}

TEST_F(GlPixelTest, AlphaTestAgainstReference) {
  // The two quads differ by one alpha step around the reference: 0xEF is dropped and black stays,
  // while 0xF0 passes because the comparison includes equality.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 0xF0);
  Quad(0, 0, 8, 8, 0xEFFFFFFFu);
  Quad(8, 0, 16, 8, 0xF0FFFFFFu);
  Read();
  EXPECT_EQ(At(4, 4), 0u);
  EXPECT_EQ(At(12, 4), 0xFFFFFFu);
}

TEST_F(GlPixelTest, CullingFollowsDirect3DWinding) {
  // Counter-clockwise on screen: culled by the default mode.
  Draw<RhwVertex>(
      D3DPT_TRIANGLELIST,
      {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {0, 16, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {16, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}},
      D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 1);
  Quad(32, 0, 48, 16, 0xFFFFFFFFu);  // clockwise: drawn
  Read();
  // The probe lies well inside the triangle, as 2 + 2 is less than 16, so black here means the
  // triangle was culled and not merely missed.
  EXPECT_EQ(At(2, 2), 0u);
  EXPECT_EQ(At(36, 4), 0xFFFFFFu);
}

// Adds a perspective projection for vertices in eye space. The world and view transforms are left
// at identity, so a vertex's z is its distance in front of the camera.
class GlSceneTest : public GlPixelTest {
 protected:
  void SetUp() override {
    GlPixelTest::SetUp();
    D3DMATRIX proj = PerspectiveLH(1.0f, 1.0f, 1.0f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &proj);
  }
  // Lighting on: the ambient level, a white material of the given diffuse colour (ambient
  // 1) and a white directional light 0.
  void SunAndMaterial(DWORD ambient, D3DCOLORVALUE diffuse, D3DVECTOR direction) {
    // With a material ambient of 1 the ambient state reaches the picture unchanged. Light 0 stays
    // on until the test switches it off or the device goes away.
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_AMBIENT, ambient);
    D3DMATERIAL8 m{};
    m.Diffuse = diffuse;
    m.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&m);
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1, 1, 1, 1};
    sun.Direction = direction;
    device->SetLight(0, &sun);
    device->LightEnable(0, 1);
  }
  // A square facing the camera at eye depth z, covering about half the picture.
  std::vector<MeshVertex> Square(float z) {
    // The half size grows with the distance, so perspective cancels it and the square covers about
    // the same pixels, 16 to 48, at each depth. Its normals point at the camera, so a light
    // shining along +z hits it head on.
    float h = z * 0.25f;
    return {
        {-h, h, z, 0, 0, -1, 0, 0}, {h, h, z, 0, 0, -1, 1, 0}, {h, -h, z, 0, 0, -1, 1, 1}, {-h, -h, z, 0, 0, -1, 0, 1}};
  }
};

TEST_F(GlSceneTest, FogModes) {
  // Range fog measures from the eye to each vertex: the square's corners are
  // sqrt(2.5^2 + 2.5^2 + 10^2) away.
  const float cornerRange = std::sqrt(12.5f + 100.0f);
  struct Case {
    DWORD table, vertex, range;
    float z;
    float expected;
  } cases[] = {
      {D3DFOG_NONE, D3DFOG_LINEAR, 0, 10.0f, (30.0f - 10) / (30 - 5)},
      {D3DFOG_NONE, D3DFOG_LINEAR, 1, 10.0f, (30.0f - cornerRange) / (30 - 5)},
      {D3DFOG_EXP2, D3DFOG_NONE, 0, 10.0f, std::exp(-(0.05f * 10) * (0.05f * 10))},
      {D3DFOG_LINEAR, D3DFOG_NONE, 0, 20.0f, (30.0f - 20) / (30 - 5)},
  };
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGCOLOR, 0x0000FF00u);
  // Render states are DWORDs, so a float travels as its bit pattern; a numeric conversion would
  // store a different value.
  device->SetRenderState(D3DRS_FOGSTART, gfx::BitsOf(5.0f));
  device->SetRenderState(D3DRS_FOGEND, gfx::BitsOf(30.0f));
  device->SetRenderState(D3DRS_FOGDENSITY, gfx::BitsOf(0.05f));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "table " << c.table << " vertex " << c.vertex);
    Begin(0);
    // States persist from case to case, so each case writes all three. Otherwise a leftover table
    // mode would mix with the vertex mode under test.
    device->SetRenderState(D3DRS_FOGTABLEMODE, c.table);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertex);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
    Draw(D3DPT_TRIANGLEFAN, Square(c.z), 0x112, 2);
    Read();
    // White without lighting, mixed with green fog.
    DWORD rb = DWORD(std::lround(c.expected * 255));
    ExpectColor(At(32, 32), rb << 16 | 0xFF00u | rb, 2);
  }
}

TEST_F(GlSceneTest, LightsAndMaterialSourceFallback) {
  device->SetRenderState(D3DRS_LIGHTING, 1);
  device->SetRenderState(D3DRS_AMBIENT, 0x00101010u);
  device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);  // no vertex colour: material
  D3DMATERIAL8 m{};
  m.Diffuse = {1.0f, 0.5f, 0.25f, 1};
  m.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&m);
  D3DLIGHT8 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.8f, 0.8f, 0.8f, 1};
  sun.Direction = {0, 0, 1};
  // Uses index 3 with the lower ones never set, so lights have to work by their index and not by a
  // packed count.
  device->SetLight(3, &sun);
  device->LightEnable(3, 1);
  Draw(D3DPT_TRIANGLEFAN, Square(10), 0x112, 2);
  Read();
  float a = 16.0f / 255;
  // Ambient adds 16 to each channel. The light at 0.8 times the material gives 204, 102 and 51, so
  // the expected colour is (220, 118, 67).
  ExpectColor(At(32, 32), gfx::ArgbFromColor({a + 0.8f, a + 0.4f, a + 0.2f, 1}) & 0xFFFFFFu);

  // A spot light 4 units in front of the square, pointing at it. Lighting is per vertex,
  // so the corners decide: each lies 5.34 units away, 41.6 degrees off the axis.
  device->LightEnable(3, 0);
  // The distance is 5.34 and the cosine at the corners 0.749. The attenuation is 1 / (0.9 + 0.05 *
  // 5.34) = 0.857. The four corners are symmetric, so the colour interpolated to the centre equals
  // theirs.
  const float dist = std::sqrt(2.5f * 2.5f * 2 + 16), rho = 4 / dist;
  const float atten = 1.0f / (0.9f + 0.05f * dist);
  struct Case {
    float theta, phi, spot;
  } cases[] = {
      {2.0f, 2.5f, 1.0f},                                                            // inside the inner cone
      {1.0f, 2.0f, float((rho - std::cos(1.0)) / (std::cos(0.5) - std::cos(1.0)))},  // between the cones
      {0.25f, 0.8f, 0.0f},                                                           // outside the outer cone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theta);
    Begin(0);
    D3DLIGHT8 spot{};
    spot.Type = D3DLIGHT_SPOT;
    spot.Diffuse = {1, 1, 1, 1};
    spot.Position = {0, 0, 6};
    spot.Direction = {0, 0, 1};
    spot.Range = 50;
    // A falloff of 1 makes the light between the two cones change linearly with the cosine, which
    // is the form the middle row computes.
    spot.Falloff = 1;
    spot.Attenuation0 = 0.9f;
    spot.Attenuation1 = 0.05f;
    spot.Theta = c.theta;
    spot.Phi = c.phi;
    device->SetLight(17, &spot);
    device->LightEnable(17, 1);
    Draw(D3DPT_TRIANGLEFAN, Square(10), 0x112, 2);
    Read();
    float k = atten * c.spot * rho;  // rho is also the cosine to the normal
    ExpectColor(At(32, 32), gfx::ArgbFromColor({a + k, a + 0.5f * k, a + 0.25f * k, 1}) & 0xFFFFFFu);
  }
  // Beyond its range the light gives nothing.
  Begin(0);
  D3DLIGHT8 spot{};
  // Reads back the light left by the last case and widens its cones to those of the first. The
  // corners are then well inside the cone, and the range of 5 against their distance of 5.34 is
  // the only reason for them to be dark.
  device->GetLight(17, &spot);
  spot.Theta = 2.0f;
  spot.Phi = 2.5f;
  spot.Range = 5.0f;
  device->SetLight(17, &spot);
  Draw(D3DPT_TRIANGLEFAN, Square(10), 0x112, 2);
  Read();
  ExpectColor(At(32, 32), gfx::ArgbFromColor({a, a, a, 1}) & 0xFFFFFFu);
}

TEST_F(GlSceneTest, ProcessVerticesAgreesWithTheShaderPath) {
  SunAndMaterial(0x00202020u, {0.9f, 0.6f, 0.3f, 1}, {0.3f, -0.4f, 1});
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, gfx::BitsOf(2.0f));
  device->SetRenderState(D3DRS_FOGEND, gfx::BitsOf(30.0f));
  device->SetRenderState(D3DRS_FOGCOLOR, 0x00000080u);
  std::vector<MeshVertex> sq = Square(12);
  Draw(D3DPT_TRIANGLEFAN, sq, 0x112, 2);
  Read();
  // Saved as a value, because the second Read below overwrites the picture.
  DWORD shaderPath = At(32, 32);

  IDirect3DVertexBuffer8* out = nullptr;
  // 0x2C4 is transformed position, diffuse, specular and two texture pairs: 16 + 4 + 4 + 16 = 40
  // bytes for each of the four vertices.
  ASSERT_EQ(device->CreateVertexBuffer(4 * 40, 0, 0x2C4, D3DPOOL_SYSTEMMEM, &out), D3D_OK);
  // Reads the mesh that Draw left bound as stream 0 with format 0x112, so it must run before the
  // two calls below switch to the processed vertices.
  ASSERT_EQ(device->ProcessVertices(0, 0, 4, out, 0), D3D_OK);
  Begin(0);
  device->SetVertexShader(0x2C4);
  device->SetStreamSource(0, out, 40);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  Read();
  ExpectColor(At(32, 32), shaderPath, 2);
  // Two black pictures would agree as well, so the first one must have shown something.
  EXPECT_NE(shaderPath, 0u);
  device->SetStreamSource(0, nullptr, 0);
  out->Release();
}

// The terrain's two paths: a mesh in 0x112 with stage 1 reading pair 0 scaled by 0.05,
// against the same mesh from a two-stream declaration (the second pair in stream 1)
// processed into 0x2C4 and drawn pre-transformed with stage 1 on pair 1. Both are
// indexed, lit by a directional light and fogged by the table (EXP2, from the depth).
TEST_F(GlSceneTest, ProcessedTwoStreamMeshMatchesTheTransformedPath) {
  SunAndMaterial(0x00404040u, {0.8f, 0.7f, 0.5f, 1}, {0.2f, -0.3f, 1});
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  device->SetRenderState(D3DRS_FOGDENSITY, gfx::BitsOf(0.06f));
  device->SetRenderState(D3DRS_FOGCOLOR, 0x00103050u);
  // Stage 1: a 2 x 1 caustic texture (dark, bright) doubled onto the lit colour.
  IDirect3DTexture8* caustic = MakeTexture(D3DFMT_X8R8G8B8, 2, 1, {0xFF404040u, 0xFFC0C0C0u});
  device->SetTexture(1, caustic);
  // Doubling makes the dark texel halve the colour, 2 * 64 / 255 = 0.5, and the bright one raise
  // it by half, 2 * 192 / 255 = 1.5. The two halves of the square therefore differ clearly.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);

  // Pair 0 runs 0..20 across the square, so the 0.05 scaling gives 0..1 as pair 1 holds.
  std::vector<MeshVertex> sq = Square(14);
  for (MeshVertex& v : sq) v.u *= 20.0f, v.v *= 20.0f;
  const float second[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const WORD quad[6] = {0, 1, 2, 0, 2, 3};
  // Makes a buffer holding a copy of the data; a size of 0 in Lock means the whole buffer. The
  // caller owns the result and releases it at the end.
  auto buffer = [&](const void* data, UINT bytes, DWORD fvf) {
    IDirect3DVertexBuffer8* b = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, 0, fvf, D3DPOOL_SYSTEMMEM, &b), D3D_OK);
    BYTE* p = nullptr;
    b->Lock(0, 0, &p, 0);
    std::memcpy(p, data, bytes);
    b->Unlock();
    return b;
  };
  IDirect3DVertexBuffer8* mesh = buffer(sq.data(), UINT(sq.size() * sizeof(MeshVertex)), 0x112);
  // Format 0, because these bare pairs are described by the vertex declaration and not by a format
  // code.
  IDirect3DVertexBuffer8* pairs = buffer(second, sizeof second, 0);
  IDirect3DVertexBuffer8* processed = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * 40, 0, 0x2C4, D3DPOOL_SYSTEMMEM, &processed), D3D_OK);
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(sizeof quad, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
  BYTE* ip = nullptr;
  indices->Lock(0, 0, &ip, 0);
  std::memcpy(ip, quad, sizeof quad);
  indices->Unlock();
  device->SetIndices(indices, 0);

  // Only stage 1 gets this matrix. It turns the mesh's 0 to 20 back into 0 to 1, the values the
  // second stream holds directly.
  D3DMATRIX scale = gfx::IdentityMatrix();
  scale._11 = scale._22 = scale._33 = 0.05f;
  device->SetTransform(D3DTS_TEXTURE1, &scale);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, mesh, 32);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  Read();
  // A copy is needed here, since the second path reads back into the same vector.
  const std::vector<DWORD> transformed = pixels;

  // Stream 0 repeats the mesh layout of 12 + 12 + 8 = 32 bytes, and stream 1 adds 8 bytes per
  // vertex. The strides given to SetStreamSource have to agree with these sums.
  const DWORD decl[] = {D3DVSD_STREAM(0),
                        D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                        D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                        D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                        D3DVSD_STREAM(1),
                        D3DVSD_REG(D3DVSDE_TEXCOORD1, D3DVSDT_FLOAT2),
                        D3DVSD_END()};
  DWORD shader = 0;
  ASSERT_EQ(device->CreateVertexShader(decl, nullptr, &shader, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  Begin(0);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  // The second pair already runs from 0 to 1. With the transform left on it would be scaled to 0
  // to 0.05, and the whole square would show the dark texel.
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetVertexShader(shader);
  device->SetStreamSource(1, pairs, 8);
  // Needs the declaration bound and stream 0 still on the mesh. Only afterwards is stream 0
  // pointed at the processed vertices, which already contain the lit colour and both texture
  // pairs.
  ASSERT_EQ(device->ProcessVertices(0, 0, 4, processed, 0), D3D_OK);
  device->SetVertexShader(0x2C4);
  device->SetStreamSource(0, processed, 40);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  Read();
  // Left and right halves of the square (the two caustic texels), and the fogged colour
  // that differs from the fog itself.
  for (UINT x : {26u, 38u}) {
    SCOPED_TRACE(x);
    ExpectColor(At(x, 32), transformed[32 * kSize + x] & 0xFFFFFFu, 3);
  }
  // The halves must differ, or stage 1 had no effect, and the colour must not be pure fog, or the
  // match above would say nothing about lighting.
  EXPECT_NE(At(26, 32), At(38, 32));
  EXPECT_NE(At(26, 32), 0x103050u);

  // The device lets go of the streams, the indices and the texture before they are released, so
  // the fixture's final count can reach 0.
  device->SetStreamSource(0, nullptr, 0);
  device->SetStreamSource(1, nullptr, 0);
  device->SetIndices(nullptr, 0);
  device->SetTexture(1, nullptr);
  device->DeleteVertexShader(shader);
  for (auto* b : {mesh, pairs, processed}) b->Release();
  indices->Release();
  caustic->Release();
}

TEST_F(GlPixelTest, IndexedLineListDrawsItsSegments) {
  // Two segments from four vertices by index: a row and a column of the picture.
  const RhwVertex v[4] = {{4, 20, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {60, 20, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {40, 4, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {40, 60, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  // Vertices 0 and 1 make the row y = 20, vertices 2 and 3 the column x = 40. The first two probes
  // below lie on these lines and the last two off both.
  const WORD lines[4] = {0, 1, 2, 3};
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, sizeof v, &p, D3DLOCK_DISCARD), D3D_OK);
  std::memcpy(p, v, sizeof v);
  vb->Unlock();
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(sizeof lines, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, lines, sizeof lines);
  ib->Unlock();
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetStreamSource(0, vb, sizeof(RhwVertex));
  device->SetIndices(ib, 0);
  // The arguments after the type are the lowest index, the number of vertices, the first index and
  // the number of primitives: two lines use all four indices.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 4, 0, 2), D3D_OK);
  Read();
  EXPECT_EQ(At(30, 20), 0xFFFFFFu);
  EXPECT_EQ(At(40, 50), 0xFFFFFFu);
  EXPECT_EQ(At(30, 30), 0u);
  EXPECT_EQ(At(20, 50), 0u);
  device->SetIndices(nullptr, 0);
  ib->Release();
}

TEST_F(GlSceneTest, TweeningBlendsTheTwoKeys) {
  const DWORD decl[] = {
      D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(2), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
  DWORD shader = 0;
  ASSERT_EQ(device->CreateVertexShader(decl, nullptr, &shader, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  // Key A: a small square on the left; key B: the same square moved right.
  auto key = [](float dx) {
    std::vector<float> v;
    float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (auto& c : corners) v.insert(v.end(), {c[0] * 0.5f + dx, c[1] * 0.5f, 10, 0, 0, -1});
    return v;
  };
  // Each key holds four vertices of six floats, a position and a normal, hence the stride of 24
  // below. The texture stream is four pairs of zeros, since no texture is bound.
  std::vector<float> a = key(-2), b = key(2), uv(8, 0.0f);
  IDirect3DVertexBuffer8* streams[3] = {};
  const std::vector<float>* data[3] = {&a, &b, &uv};
  for (int i = 0; i < 3; ++i) {
    UINT bytes = UINT(data[i]->size() * 4);
    ASSERT_EQ(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_SYSTEMMEM, &streams[i]), D3D_OK);
    BYTE* p = nullptr;
    streams[i]->Lock(0, 0, &p, 0);
    std::memcpy(p, data[i]->data(), bytes);
    streams[i]->Unlock();
  }
  device->SetVertexShader(shader);
  device->SetStreamSource(0, streams[0], 24);
  device->SetStreamSource(1, streams[1], 24);
  device->SetStreamSource(2, streams[2], 8);
  // Selects blending between the two position streams by the tween factor instead of by weights in
  // the vertices.
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  // The square's centre moves from x = -2 through 0 to 2 at depth 10, which lands near columns 19,
  // 32 and 45. It is only about 6 pixels wide, so the probes at 20, 32 and 44 never light
  // together.
  struct Case {
    float factor;
    UINT litX;
  } cases[] = {{0.0f, 20}, {0.5f, 32}, {1.0f, 44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    Begin(0);
    device->SetRenderState(D3DRS_TWEENFACTOR, gfx::BitsOf(c.factor));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    Read();
    // Checks the dark columns along with the lit one, so drawing both keys at once would fail.
    for (UINT x : {20u, 32u, 44u}) EXPECT_EQ(At(x, 32) != 0, x == c.litX) << "x " << x;
  }
  for (auto* s : streams) s->Release();
  device->DeleteVertexShader(shader);
}

TEST_F(GlSceneTest, PointSpriteSizes) {
  // With scaling on, the size state is a size in camera space that shrinks with distance; the
  // minimum and maximum are still pixels.
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, 1);
  struct Case {
    float size, minimum, maximum, a, b, c;
    float distance;
  } cases[] = {
      {1.5f, 0.2f, 16.0f, 0.2f, 0.2f, 1.7f, 4.0f},  // the device's defaults of the game
      {1.5f, 0.2f, 16.0f, 0.2f, 0.2f, 1.7f, 8.0f},
      {1.5f, 0.2f, 16.0f, 0.2f, 0.2f, 1.7f, 1.0f},    // clamped to the maximum
      {1.0f, 1.0f, 50.0f, 2.5f, 3.0f, 2.99f, 4.0f},   // the particles' states
      {6.0f, 1.0f, 50.0f, 2.5f, 3.0f, 2.99f, 9.0f},   // smoke
      {0.7f, 1.0f, 50.0f, 2.5f, 3.0f, 2.99f, 60.0f},  // far bubbles: clamped to the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.distance);
    device->SetRenderState(D3DRS_POINTSIZE, gfx::BitsOf(c.size));
    device->SetRenderState(D3DRS_POINTSIZE_MIN, gfx::BitsOf(c.minimum));
    device->SetRenderState(D3DRS_POINTSIZE_MAX, gfx::BitsOf(c.maximum));
    device->SetRenderState(D3DRS_POINTSCALE_A, gfx::BitsOf(c.a));
    device->SetRenderState(D3DRS_POINTSCALE_B, gfx::BitsOf(c.b));
    device->SetRenderState(D3DRS_POINTSCALE_C, gfx::BitsOf(c.c));
    Begin(0);
    struct PointVertex {
      float x, y, z;
      DWORD color;
    };
    Draw<PointVertex>(D3DPT_POINTLIST, {{0, 0, c.distance, 0xFFFFFFFFu}}, D3DFVF_XYZ | D3DFVF_DIFFUSE, 1);
    Read();
    float d = c.distance;
    // The expected size is viewport height * size / sqrt(A + B * d + C * d * d), then clamped. In
    // the second row 96 / sqrt(110.6) gives 9.1 pixels; at distance 1 the result of 66 is cut to
    // 16.
    float size = std::clamp(64.0f * c.size * std::sqrt(1.0f / (c.a + c.b * d + c.c * d * d)), c.minimum, c.maximum);
    int lit = 0;
    // Counts lit pixels along the row through the point's centre, which is its width. The
    // tolerance of about one pixel allows for a fractional size covering whole pixels.
    for (UINT x = 0; x < kSize; ++x) lit += At(x, 32) != 0;
    EXPECT_NEAR(lit, size, 1.01) << "size " << size;
  }
}

// Points of position and colour only are drawn in their own colour with lighting on: they
// have no normal to light, and the particles keep the colours their fading gives them
// rather than the scene's ambient grey.
TEST_F(GlSceneTest, PointsWithoutNormalsKeepTheirColourUnderLighting) {
  // Under lighting this setup would give grey 0x666666, because the material's diffuse colour is
  // black. Any use of the light is therefore visible against the vertex colours.
  SunAndMaterial(0x666666u, {0, 0, 0, 1}, {0, 0, 1});
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  device->SetRenderState(D3DRS_POINTSIZE, gfx::BitsOf(8.0f));
  struct PointVertex {
    float x, y, z;
    DWORD color;
  };
  // Black on a black background is still a useful case: it fails if the ambient grey gets in.
  for (DWORD colour : {0xFF40C080u, 0x80808080u, 0x00000000u}) {
    SCOPED_TRACE(colour);
    Begin(0);
    Draw<PointVertex>(D3DPT_POINTLIST, {{0, 0, 5.0f, colour}}, D3DFVF_XYZ | D3DFVF_DIFFUSE, 1);
    Read();
    EXPECT_EQ(At(32, 32), colour & 0xFFFFFFu);
  }
  device->SetRenderState(D3DRS_LIGHTING, 0);
}

TEST_F(GlPixelTest, TextureFormatsReadAsArgb) {
  struct Case {
    D3DFORMAT format;
    WORD texel;
    DWORD rgb;
  } cases[] = {
      {D3DFMT_R5G6B5, 0xF800, 0xFF0000}, {D3DFMT_A4R4G4B4, 0xF0F0, 0x00FF00}, {D3DFMT_A1R5G5B5, 0x801F, 0x0000FF}};
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  int i = 0;
  // Keeps the textures alive until the picture has been read; they are released together at the
  // end.
  std::vector<IDirect3DTexture8*> made;
  for (const Case& c : cases) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr{};
    t->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 2, &c.texel, 2);
    t->UnlockRect(0);
    device->SetTexture(0, t);
    Quad(float(i * 8), 0, float(i * 8 + 8), 8, 0xFFFFFFFFu);
    made.push_back(t);
    ++i;
  }
  Read();
  for (size_t k = 0; k < std::size(cases); ++k) ExpectColor(At(UINT(k * 8 + 4), 4), cases[k].rgb, 1);
  device->SetTexture(0, nullptr);
  for (auto* t : made) t->Release();
}

}  // namespace

namespace {

TEST_F(GlSceneTest, TextureTransformAndAddressModes) {
  IDirect3DTexture8* t = MakeTexture(D3DFMT_X8R8G8B8, 2, 1, {0xFFFF0000u, 0xFF00FF00u});  // red, green
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  struct Case {
    float scale;
    DWORD transform, address;
    DWORD at24, at30, at40;  // u is about 0.23, 0.43 and 0.78 of the way across
  } cases[] = {
      {1.0f, D3DTTFF_DISABLE, D3DTADDRESS_WRAP, 0xFF0000, 0xFF0000, 0x00FF00},
      {0.25f, D3DTTFF_COUNT2, D3DTADDRESS_WRAP, 0xFF0000, 0xFF0000, 0xFF0000},
      {3.0f, D3DTTFF_COUNT2, D3DTADDRESS_CLAMP, 0x00FF00, 0x00FF00, 0x00FF00},
      {3.0f, D3DTTFF_COUNT2, D3DTADDRESS_WRAP, 0x00FF00, 0xFF0000, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " address " << c.address);
    Begin(0);
    D3DMATRIX m = gfx::IdentityMatrix();
    // Only u is scaled; the texture has a single row, so v does not matter.
    m._11 = c.scale;
    device->SetTransform(D3DTS_TEXTURE0, &m);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.transform);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
    Draw(D3DPT_TRIANGLEFAN, Square(10), 0x112, 2);
    Read();
    EXPECT_EQ(At(24, 32), c.at24);
    EXPECT_EQ(At(30, 32), c.at30);
    EXPECT_EQ(At(40, 32), c.at40);
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(GlPixelTest, CapsDescribeTheContext) {
  D3DCAPS8 caps{};
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  // The limits that depend on the driver are checked as minimums, while the number of simultaneous
  // textures must be exactly two.
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
  EXPECT_GE(caps.MaxPointSize, 16.0f) << "the game's largest sprite";
  EXPECT_GE(caps.MaxAnisotropy, 1u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 2u);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
}

TEST_F(GlPixelTest, DeviceCursorIsAccepted) {
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
  EXPECT_EQ(device->SetCursorProperties(0, 0, image), D3D_OK);
  // ShowCursor returns the previous visibility, so the first call reports hidden and the second
  // reports shown.
  EXPECT_EQ(device->ShowCursor(1), 0);
  EXPECT_EQ(device->ShowCursor(0), 1);
  image->Release();
  // SetUp left a scene open, and it has to end before Present.
  device->EndScene();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

}  // namespace

namespace {

// Walks a device through the states a render loop has to handle: working, lost, ready to be reset,
// and working again. It builds its own window and device because it needs a full-screen one.
TEST(GlLostDevice, FocusLossResetAndDrawingAgain) {
  SetGraphicsBackend(nullptr);
  HWND window = CreateHiddenGraphicsWindow(32, 32);
  ASSERT_NE(window, nullptr);
  HWND other = CreateWindowHandle(nullptr);
  SetFocus(window);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p = WindowedPresentParams(window, 32, 32);
  // Full screen is the mode in which giving the focus to another window loses the device.
  p.Windowed = 0;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  SetFocus(other);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  SetFocus(window);
  // Getting the focus back is not enough: the device stays unusable, with a different code, until
  // Reset succeeds.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Direct3D 8 wants default-pool resources released before a reset. This test creates none,
  // unlike the fixture above with its vertex buffer.
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  // The reset device draws again.
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0);
  device->EndScene();
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  DWORD pixel;
  // Samples the pixel at column 20, row 5; after a full clear one pixel stands for the whole
  // picture.
  std::memcpy(&pixel, static_cast<BYTE*>(lr.pBits) + 5 * lr.Pitch + 20, 4);
  back->UnlockRect();
  back->Release();
  EXPECT_EQ(pixel & 0xFFFFFFu, 0x336699u);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyWindowHandle(other);
  DestroyHiddenGraphicsWindow(window);
}

}  // namespace

namespace {

// White drawn over black with source-alpha blending shows the alpha the stages produced.
TEST_F(GlPixelTest, AlphaOperations) {
  // Colour is taken from the white diffuse, so over black the blend gives a grey equal to the
  // alpha: 0.5 shows as 128.
  IDirect3DTexture8* t = SolidTexture(0x80FFFFFFu);  // texture alpha one half
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);  // colour: diffuse white
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40FFFFFFu);
  struct Case {
    DWORD op, arg1, arg2;
    float alpha;
  } cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 128 / 255.0f},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0.75f},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0.75f * 128 / 255.0f},
      {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 64 / 255.0f},
      {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0.75f},  // the diffuse alpha passes through
  };
  int i = 0;
  for (const Case& c : cases) {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.op);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.arg2);
    Quad(float(i * 8), 0, float(i * 8 + 8), 8, 0xBFFFFFFFu);  // diffuse alpha 0.75
    ++i;
  }
  Read();
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alpha op " << c.op);
    DWORD v = DWORD(std::lround(c.alpha * 255));
    ExpectColor(At(UINT(i * 8 + 4), 4), v << 16 | v << 8 | v);
    ++i;
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace

namespace {

// A point sprite spans its texture with (0, 0) at its top-left corner.
TEST_F(GlPixelTest, PointSpriteTextureOrientation) {
  // Four different texels tell a flip in either direction from a correct picture.
  IDirect3DTexture8* t = MakeTexture(
      D3DFMT_X8R8G8B8, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});  // rows: red green, blue white
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The vertex has no texture pair; the sprite state is what generates coordinates across the
  // point.
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  // 16 pixels around (32, 32) reach from about 24 to 40, so each texel covers some 8 x 8 pixels
  // and the probes 5 pixels from the centre fall inside the quadrants.
  device->SetRenderState(D3DRS_POINTSIZE, gfx::BitsOf(16.0f));
  struct PointVertex {
    float x, y, z, rhw;
    DWORD color;
  };
  Draw<PointVertex>(D3DPT_POINTLIST, {{32, 32, 0.5f, 1, 0xFFFFFFFFu}}, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 1);
  Read();
  EXPECT_EQ(At(27, 27), 0xFF0000u);
  EXPECT_EQ(At(37, 27), 0x00FF00u);
  EXPECT_EQ(At(27, 37), 0x0000FFu);
  EXPECT_EQ(At(37, 37), 0xFFFFFFu);
  device->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace

namespace {

// A texture made from a BMP file with opaque black as its colour key: the black texels
// become transparent and the alpha test drops them, so the background shows through.
TEST_F(GlPixelTest, ColourKeyedTextureLetsTheBackgroundThrough) {
  MemoryFileSystem fs;
  fs.AddFile("/keyed.bmp", Bmp24(2, 1, {0x000000u, 0xC02010u}));
  SetFileSystem(&fs);
  IDirect3DTexture8* keyed = nullptr;
  // The result is kept and checked only after the file system is reset, because a failed ASSERT
  // returns at once and would leave the global pointing at the local object.
  const HRESULT made =
      D3DXCreateTextureFromFileExA(device, "/keyed.bmp", 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                   D3DX_FILTER_POINT, 0xFF000000u, nullptr, nullptr, &keyed);
  SetFileSystem(nullptr);
  ASSERT_EQ(made, D3D_OK);
  device->EndScene();
  // The background is changed from the fixture's black to blue; on black, a keyed texel and one
  // drawn in black would look the same.
  Begin(0xFF0000FFu);
  device->SetTexture(0, keyed);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Replaces the fixture's choice of diffuse alpha, since the colour key lives in the texture's
  // alpha.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Point sampling keeps the two texels apart. Filtering would mix their colours and alphas near
  // the border.
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Alpha 0 of the keyed texel is below 8 and is dropped, while the opaque texel passes. The quad
  // is 16 wide, so the first texel covers columns 0 to 7 and the second 8 to 15.
  device->SetRenderState(D3DRS_ALPHAREF, 8);
  Quad(0, 0, 16, 8, 0xFFFFFFFFu);
  Read();
  device->SetTexture(0, nullptr);
  keyed->Release();
  EXPECT_EQ(At(3, 4), 0x0000FFu) << "the keyed black texel is transparent";
  ExpectColor(At(12, 4), 0xC02010u);
}

}  // namespace
