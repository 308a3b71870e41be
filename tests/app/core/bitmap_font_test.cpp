/*
 * Checks the bitmap font's texture, quads, batching, device states and life cycle on a recording
 * graphics device with a headless GDI. Most tests call Ready, which takes a font through
 * InitDeviceObjects and then RestoreDeviceObjects, draw a short text between BeginScene and
 * EndScene, and then inspect the recorded draws. Each recorded draw holds the call and the device
 * state at that moment, and LastVertices follows that state to the vertex buffer to read the quads
 * back. The teardown counts the objects still alive, so every test here also checks for leaks.
 */
#include "app/core/bitmap_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/support/d3dx_device_fixture.h"

namespace {

using Kind = gfx::ObjectKind;

class BitmapFontTest : public D3dxDeviceTest {
 protected:
  void SetUp() override {
    // The GDI backend goes in before the base set-up and comes out after the base teardown, so it
    // is in place for as long as the device exists.
    SetGdiBackend(&gdi);
    D3dxDeviceTest::SetUp();
  }
  void TearDown() override {
    // The font goes first, while the device it took its objects from is still there; the live
    // count below is only meaningful after this and the unbinding.
    font.reset();
    // A texture or buffer still bound to the device stays alive until it is unbound.
    if (device != nullptr) {
      device->SetTexture(0, nullptr);
      device->SetStreamSource(0, nullptr, 0);
    }
    EXPECT_EQ(FontObjectsLive(), 0);
    D3dxDeviceTest::TearDown();
    SetGdiBackend(nullptr);
  }
  // Makes a new font in place of the previous one, so a reference returned by an earlier call
  // dangles afterwards. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  BitmapFont& Ready(DWORD height = 10, const char* face = "Arial") {
    font = std::make_unique<BitmapFont>(face, height, 4);
    EXPECT_EQ(font->InitDeviceObjects(device), S_OK);
    EXPECT_EQ(font->RestoreDeviceObjects(), S_OK);
    return *font;
  }
  // The vertices of the last draw, read back from the stream it used.
  std::vector<BitmapFont::Vertex> LastVertices() {
    // At least one draw must have been recorded. Reading starts at the beginning of the buffer and
    // takes three vertices per triangle, so two glyphs, or 4 triangles, give 12 vertices.
    const auto& d = graphics.draws.back();
    auto* vb = static_cast<IDirect3DVertexBuffer8*>(d.state.streams[0].buffer);
    BYTE* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    const auto* v = reinterpret_cast<const BitmapFont::Vertex*>(p);
    std::vector<BitmapFont::Vertex> out(v, v + d.call.primitiveCount * 3);
    vb->Unlock();
    return out;
  }
  // Textures, buffers and state blocks alive (the device's own back buffer not counted).
  int FontObjectsLive() const {
    return graphics.Count(Kind::Texture).Live() + graphics.Count(Kind::VertexBuffer).Live() +
           graphics.Count(Kind::StateBlock).Live();
  }
  // Gives one entry per draw call, in order, so a test sees how the text was split into batches
  // and not just the total.
  std::vector<UINT> DrawnTriangles() const {
    std::vector<UINT> t;
    for (const auto& d : graphics.draws) t.push_back(d.call.primitiveCount);
    return t;
  }

  // Declared before the font, so it is destroyed after it.
  HeadlessGdi gdi;
  std::unique_ptr<BitmapFont> font;
};

TEST_F(BitmapFontTest, TextureSizeFollowsTheHeight) {
  // The heights sit on both sides of each step: 20 still fits 256 while 21 needs 512, and 40 still
  // fits 512 while 41 needs 1024.
  const std::pair<DWORD, DWORD> cases[] = {{9, 256}, {20, 256}, {21, 512}, {40, 512}, {41, 1024}};
  for (auto [height, size] : cases) {
    BitmapFont& f = Ready(height);
    EXPECT_EQ(f.TextureWidth(), size) << height;
    EXPECT_EQ(f.TextureHeight(), size) << height;
    EXPECT_EQ(f.TextScale(), 1.0f);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(f.Texture()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    // A managed texture survives a device reset, so it need not be remade between invalidating and
    // restoring.
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(f.Texture()->GetLevelCount(), 1u);
  }
}

TEST_F(BitmapFontTest, ASmallMaximumTextureScalesTheGlyphsBackUp) {
  // The limit must be set before Ready, because the texture size is chosen while the font is being
  // set up.
  graphics.adjustCaps = [](D3DCAPS8& caps) { caps.MaxTextureWidth = caps.MaxTextureHeight = 256; };
  BitmapFont& f = Ready(41);
  EXPECT_EQ(f.TextureWidth(), 256u);
  EXPECT_EQ(f.TextureHeight(), 256u);
  // Height 41 would take a 1024 texture, so with 256 the glyphs are made at 256 / 1024 = 0.25 of
  // their size.
  EXPECT_FLOAT_EQ(f.TextScale(), 0.25f);
  device->BeginScene();
  ASSERT_EQ(f.DrawText(0.0f, 0.0f, 0xFFFFFFFFu, "a\na", 0), S_OK);
  device->EndScene();
  const std::vector<BitmapFont::Vertex> v = LastVertices();
  ASSERT_EQ(v.size(), 12u);
  const float* a = f.TexCoords('a');
  const float* sp = f.TexCoords(' ');
  // Texture fractions times 256 give texels, and dividing by the scale of 0.25, that is times 4,
  // gives the drawn size.
  const float w = (a[2] - a[0]) * 256 * 4, h = (a[3] - a[1]) * 256 * 4;
  // Within a quad, vertex 0 is the bottom left, 1 the top left and 2 the bottom right. Vertex 7 is
  // therefore the top left of the second glyph.
  EXPECT_FLOAT_EQ(v[2].x - v[0].x, w);
  EXPECT_FLOAT_EQ(v[0].y - v[1].y, h);
  // The second line starts one drawn space height lower, so the lines do not overlap.
  EXPECT_FLOAT_EQ(v[7].y - v[1].y, (sp[3] - sp[1]) * 256 * 4);
  EXPECT_GE(v[7].y, v[0].y);
}

TEST_F(BitmapFontTest, GlyphsLieInsideTheTextureApartAndOnlyTheyAreOpaque) {
  for (DWORD height : {10u, 20u, 40u}) {
    BitmapFont& f = Ready(height);
    const float W = float(f.TextureWidth()), H = float(f.TextureHeight());
    struct Rect {
      int l, t, r, b;
    };
    std::vector<Rect> rects;
    // These are the printable ASCII characters, so the rectangle of character c is at index c -
    // 32.
    for (int c = 32; c < 127; ++c) {
      const float* uv = f.TexCoords(c);
      // Adding 0.5 before truncating rounds to the nearest texel, so a float error such as 11.9999
      // still gives 12.
      Rect r{int(uv[0] * W + 0.5f), int(uv[1] * H + 0.5f), int(uv[2] * W + 0.5f), int(uv[3] * H + 0.5f)};
      EXPECT_LT(r.l, r.r) << c;
      EXPECT_LT(r.t, r.b) << c;
      EXPECT_GE(r.l, 0);
      EXPECT_GE(r.t, 0);
      EXPECT_LE(r.r, int(f.TextureWidth())) << c;
      EXPECT_LE(r.b, int(f.TextureHeight())) << c;
      // Two rectangles are apart if one ends at or before the other's start in x or in y. Shared
      // edges are allowed since right and bottom are exclusive.
      for (const Rect& o : rects)
        EXPECT_TRUE(r.r <= o.l || o.r <= r.l || r.b <= o.t || o.b <= r.t) << "glyph " << c << " overlaps";
      rects.push_back(r);
    }
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(f.Texture()->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<int> opaqueIn(rects.size(), 0);
    for (int y = 0; y < int(f.TextureHeight()); ++y) {
      const auto* row = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
      for (int x = 0; x < int(f.TextureWidth()); ++x) {
        const WORD t = row[x];
        if (t == 0) continue;
        // In A4R4G4B4 the low 12 bits are the colour and the top 4 the alpha, so the glyph's shape
        // is held in alpha alone and the vertex colour can tint it.
        EXPECT_EQ(t & 0x0FFF, 0x0FFF) << "texels are white";
        int owner = -1;
        for (size_t i = 0; i < rects.size(); ++i)
          if (x >= rects[i].l && x < rects[i].r && y >= rects[i].t && y < rects[i].b) owner = int(i);
        // This has to be an ASSERT, because an owner of -1 would index outside the vector on the
        // next line.
        ASSERT_GE(owner, 0) << "opaque texel outside every glyph at " << x << "," << y;
        ++opaqueIn[size_t(owner)];
      }
    }
    f.Texture()->UnlockRect(0);
    EXPECT_EQ(opaqueIn[0], 0) << "the space is transparent";
    for (int c : {'A', 'g', '~'}) EXPECT_GT(opaqueIn[size_t(c - 32)], 0) << char(c);
  }
}

TEST_F(BitmapFontTest, QuadsFollowTheGlyphsAndANewlineGoesBackOneSpaceHeightLower) {
  BitmapFont& f = Ready();
  device->BeginScene();
  ASSERT_EQ(f.DrawText(10.0f, 20.0f, 0xFF336699u, "a\nb", 0), S_OK);
  device->EndScene();
  ASSERT_EQ(DrawnTriangles(), std::vector<UINT>{4});
  const std::vector<BitmapFont::Vertex> v = LastVertices();
  const float W = float(f.TextureWidth()), H = float(f.TextureHeight());
  const float* a = f.TexCoords('a');
  const float* b = f.TexCoords('b');
  const float* sp = f.TexCoords(' ');
  const float aw = (a[2] - a[0]) * W, ah = (a[3] - a[1]) * H;
  // The line step is the height of the space glyph, not that of the letters on the line.
  const float lineY = 20.0f + (sp[3] - sp[1]) * H;
  // Each quad is two triangles: bottom left, top left, bottom right, then top right, bottom right,
  // top left. Positions are half a pixel less than asked, so x = 10 becomes 9.5, which lines
  // texels up with pixel centres in Direct3D 8. For the 'b', two vertices are enough to show that
  // x went back to the start and y moved down one line.
  struct Expect {
    float x, y, u, vv;
  } expected[] = {
      {9.5f, 19.5f + ah, a[0], a[3]},
      {9.5f, 19.5f, a[0], a[1]},
      {9.5f + aw, 19.5f + ah, a[2], a[3]},
      {9.5f + aw, 19.5f, a[2], a[1]},
      {9.5f + aw, 19.5f + ah, a[2], a[3]},
      {9.5f, 19.5f, a[0], a[1]},
      {9.5f, lineY - 0.5f + (b[3] - b[1]) * H, b[0], b[3]},
      {9.5f, lineY - 0.5f, b[0], b[1]},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(v[i].v, expected[i].vv) << i;
    EXPECT_FLOAT_EQ(v[i].z, 0.9f);
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].color, 0xFF336699u);
  }
  const auto& d = graphics.draws.back();
  EXPECT_EQ(d.call.type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(d.state.vertexShader, BitmapFont::kVertexFormat);
  // Position with rhw takes 16 bytes, the colour 4 and the texture coordinates 8, which makes 28.
  EXPECT_EQ(d.state.streams[0].stride, 28u);
}

TEST_F(BitmapFontTest, FlushesAfterEveryFiftyGlyphsAndSkipsControlAndHighCharacters) {
  BitmapFont& f = Ready();
  // Fifty glyphs make 100 triangles, and a text of exactly fifty adds no empty draw after them.
  // Spaces take quads like other glyphs, so 101 of them give 100, 100 and 2. In the last text only
  // a, b and c are drawn, giving 6 triangles. Its literal is split because the 'c' would otherwise
  // be read as part of the \xFF escape.
  struct Case {
    std::string text;
    std::vector<UINT> triangles;
  } cases[] = {
      {"", {}},
      {std::string(50, 'x'), {100}},
      {std::string(51, 'x'), {100, 2}},
      {std::string(101, ' '), {100, 100, 2}},
      {"a\tb\x01\xC8\xFF"
       "c\n\n",
       {6}},
  };
  device->BeginScene();
  for (const Case& c : cases) {
    // Clearing the record keeps the draws of earlier cases out of this comparison.
    graphics.draws.clear();
    ASSERT_EQ(f.DrawText(0, 0, 0xFFFFFFFFu, c.text.c_str(), 0), S_OK);
    EXPECT_EQ(DrawnTriangles(), c.triangles) << c.text.size();
  }
  device->EndScene();
}

TEST_F(BitmapFontTest, DrawsWithItsStatesAndRestoresTheCallers) {
  BitmapFont& f = Ready();
  // The caller's values differ from those the font uses, so the checks can tell both that the font
  // set its own and that the old ones came back.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x40);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTexture(0, nullptr);
  device->BeginScene();
  for (DWORD flags : {0u, unsigned(kFontFiltered)}) {
    graphics.draws.clear();
    ASSERT_EQ(f.DrawText(0, 0, 0xFFFFFFFFu, "Hi", flags), S_OK);
    ASSERT_EQ(graphics.draws.size(), 1u);
    const RecordingGraphics::DrawState& s = graphics.draws[0].state;
    EXPECT_EQ(s.render[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(s.render[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(s.render[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(s.render[D3DRS_ALPHATESTENABLE], 1u);
    // With GREATEREQUAL, a texel of alpha 0 is rejected, while the lowest non-zero 4-bit alpha, 1,
    // expands to 17 and passes when the text colour is opaque.
    EXPECT_EQ(s.render[D3DRS_ALPHAREF], 8u);
    EXPECT_EQ(s.render[D3DRS_ALPHAFUNC], DWORD(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(s.render[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(s.render[D3DRS_ZFUNC], DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(s.stage[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(s.stage[0][D3DTSS_ALPHAARG1], D3DTA_TEXTURE);
    EXPECT_EQ(s.stage[0][D3DTSS_ALPHAARG2], D3DTA_DIFFUSE);
    const DWORD filter = flags ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    EXPECT_EQ(s.stage[0][D3DTSS_MINFILTER], filter);
    EXPECT_EQ(s.stage[0][D3DTSS_MAGFILTER], filter);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture8*>(s.textures[0]), f.Texture());

    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 0x40u);
    device->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_ONE));
    device->GetRenderState(D3DRS_ZFUNC, &value);
    // The test never set this state; LESSEQUAL is the Direct3D default, so it too must return
    // after the font used ALWAYS.
    EXPECT_EQ(value, DWORD(D3DCMP_LESSEQUAL));
    device->GetTextureStageState(0, D3DTSS_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG2));
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    // GetTexture adds a reference, which has to be given back if the check above fails, or the
    // texture would also show up as a leak.
    if (bound != nullptr) bound->Release();
  }
}

TEST_F(BitmapFontTest, LifeCycleAndHalfMadeFontsAreSafe) {
  // Without a device, and without the vertex buffer, nothing is drawn.
  font = std::make_unique<BitmapFont>("Arial", 10, 4);
  EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFFu, "x", 0), E_FAIL);
  ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
  // InitDeviceObjects makes the texture but not the vertex buffer or the state blocks; those come
  // with RestoreDeviceObjects, so drawing still fails here.
  EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFFu, "x", 0), E_FAIL);
  EXPECT_TRUE(graphics.draws.empty());
  EXPECT_EQ(graphics.Count(Kind::Texture).Live(), 1);
  ASSERT_EQ(font->RestoreDeviceObjects(), S_OK);
  EXPECT_EQ(graphics.Count(Kind::VertexBuffer).Live(), 1);
  EXPECT_EQ(graphics.Count(Kind::StateBlock).Live(), 2);
  // A reset: invalidated and restored again.
  EXPECT_EQ(font->InvalidateDeviceObjects(), S_OK);
  // Invalidating must release the buffer and both state blocks, and the next RestoreDeviceObjects
  // makes them again without another InitDeviceObjects.
  EXPECT_EQ(graphics.Count(Kind::VertexBuffer).Live(), 0);
  EXPECT_EQ(graphics.Count(Kind::StateBlock).Live(), 0);
  ASSERT_EQ(font->RestoreDeviceObjects(), S_OK);
  EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFFu, "x", 0), S_OK);
  EXPECT_EQ(font->InvalidateDeviceObjects(), S_OK);
  EXPECT_EQ(font->DeleteDeviceObjects(), S_OK);
  // After deletion the font is back to refusing to draw, as it did before it had a device.
  EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFFu, "x", 0), E_FAIL);
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(FontObjectsLive(), 0);

  // A face that cannot be found fails creation; cleaning up the half-made font is safe.
  gdi.missingFaces.insert("Nowhere Sans");
  font = std::make_unique<BitmapFont>("Nowhere Sans", 10, 4);
  EXPECT_EQ(font->InitDeviceObjects(device), E_FAIL);
  // Invalidating twice, with no buffer or state block ever made, must still succeed.
  EXPECT_EQ(font->InvalidateDeviceObjects(), S_OK);
  EXPECT_EQ(font->InvalidateDeviceObjects(), S_OK);
  EXPECT_EQ(font->DeleteDeviceObjects(), S_OK);
  font = std::make_unique<BitmapFont>("Nowhere Sans", 10, 4);
  EXPECT_EQ(font->InitDeviceObjects(device), E_FAIL);
  font.reset();  // the destructor cleans up the texture made before the font failed
  EXPECT_EQ(FontObjectsLive(), 0);
}

}  // namespace
