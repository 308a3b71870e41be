// The font drawn by the OpenGL backend offscreen, with the real fonts: its glyphs appear
// where their quads are, in the text colour, and nothing is drawn elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/core/bitmap_font.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"

namespace {

// The window, the back buffer and the pixel copy all use this size, so the pixel at (x, y) is at
// index y * kWidth + x.
constexpr UINT kWidth = 128, kHeight = 64;

TEST(BitmapFontOnGl, GlyphsAppearInsideTheirQuads) {
  SetGraphicsBackend(nullptr);
  HWND window = CreateHiddenGraphicsWindow(int(kWidth), int(kHeight));
  ASSERT_NE(window, nullptr) << "no offscreen window";
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = 1;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  std::vector<DWORD> pixels(kWidth * kHeight);
  {
    // The font has its own scope so that it is destroyed before the device's reference count is
    // checked at the end.
    BitmapFont font("Arial", 20, 4);
    ASSERT_EQ(font.InitDeviceObjects(device), S_OK);
    ASSERT_EQ(font.RestoreDeviceObjects(), S_OK);
    device->BeginScene();
    // The target starts black, so a pixel with a non-zero colour can only come from the text.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // "I" then a space then "W": two glyphs with a gap of one space between them.
    ASSERT_EQ(font.DrawText(10.0f, 12.0f, 0xFFFF8000u, "I W", 0), S_OK);
    device->EndScene();
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are copied one at a time because Pitch, the distance in bytes between surface rows, may
    // be larger than kWidth * 4.
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&pixels[y * kWidth], static_cast<BYTE*>(lr.pBits) + y * UINT(lr.Pitch), kWidth * 4);
    back->UnlockRect();
    back->Release();

    const float W = float(font.TextureWidth()), H = float(font.TextureHeight());
    // TexCoords gives left, top, right and bottom as fractions of the texture, so multiplying by
    // its size gives texels, which are drawn one to a pixel at text scale 1.
    auto width = [&](char c) { return (font.TexCoords(c)[2] - font.TexCoords(c)[0]) * W; };
    const float glyphH = (font.TexCoords('I')[3] - font.TexCoords('I')[1]) * H;
    const float iLeft = 10, iRight = iLeft + width('I');
    const float wLeft = iRight + width(' '), wRight = wLeft + width('W');
    int inI = 0, inW = 0;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        // The mask drops the unused top byte of X8R8G8B8, whose value says nothing about the text.
        const DWORD c = pixels[y * kWidth + x] & 0xFFFFFFu;
        if (c == 0) continue;
        const float fx = float(x), fy = float(y);
        // Quads start half a pixel up and to the left, here at 9.5 and 11.5, so one extra pixel is
        // allowed on those two sides.
        ASSERT_TRUE(fy >= 11 && fy < 12 + glyphH) << "lit pixel above or below the line at " << x << "," << y;
        const bool inIQuad = fx >= iLeft - 1 && fx < iRight;
        const bool inWQuad = fx >= wLeft - 1 && fx < wRight;
        ASSERT_TRUE(inIQuad || inWQuad) << "lit pixel outside the glyphs at " << x << "," << y;
        // The text colour, faded by the glyph's coverage: red over green, no blue.
        EXPECT_GE((c >> 16) & 0xFF, (c >> 8) & 0xFF);
        EXPECT_EQ(c & 0xFF, 0u);
        (inIQuad ? inI : inW) += (c >> 16) >= 0xF0 ? 1 : 0;
      }
    }
    // Only pixels with red of at least 0xF0 were counted, so faint edge pixels do not help to
    // pass.
    EXPECT_GT(inI, 8) << "the I is drawn";
    EXPECT_GT(inW, inI) << "the W covers more than the I";
    font.InvalidateDeviceObjects();
    font.DeleteDeviceObjects();
  }
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  // A count of zero shows that nothing the font made still holds the device; the unbinding above
  // has to come first.
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  DestroyHiddenGraphicsWindow(window);
}

}  // namespace
