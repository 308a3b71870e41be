// Cost of rasterising a font's printable characters into a glyph texture, as every device
// creation does for both of the game's fonts, with the installed fonts and with box glyphs.
#include <benchmark/benchmark.h>

#include "platform/gdi/gdi.h"

namespace {

// The DC and bitmap are made once outside the timed loop; each iteration pays for creating the
// font, measuring and drawing 95 characters, and deleting the font.
void RasteriseAtlas(benchmark::State& state, const char* face, int points, int texture) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so row 0 is the top one.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), texture, -texture, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, bitmap);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, 0);
  for (auto _ : state) {
    // Points become pixels: 10 points at 96 dpi give 13, and 9 give 12.
    const int height = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT font = CreateFont(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
    if (!font) {
      state.SkipWithError("font not installed");
      break;
    }
    const HGDIOBJ previous = SelectObject(dc, font);
    int x = 0, y = 0;
    for (char ch = 32; ch < 127; ++ch) {
      SIZE size{};
      GetTextExtentPoint32(dc, &ch, 1, &size);
      // The extra 1 keeps a gap between glyphs: at width 256, an 8-pixel glyph still fits at x =
      // 247 but wraps at 248.
      if (x + size.cx + 1 > texture) {
        x = 0;
        y += size.cy + 1;
      }
      ExtTextOut(dc, x, y, ETO_OPAQUE, nullptr, &ch, 1, nullptr);
      x += size.cx + 1;
    }
    benchmark::DoNotOptimize(bits);
    // GDI won't delete a font properly while it is selected, so the previous one goes back first.
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  // The bitmap is still selected here, so the DC must go before it.
  DeleteDC(dc);
  DeleteObject(bitmap);
}

void BM_GlyphAtlasInstalledFont(benchmark::State& state) {
  // The argument is both point size and face selector.
  RasteriseAtlas(state, state.range(0) == 10 ? "Arial" : "Arial Narrow", static_cast<int>(state.range(0)), 256);
}
BENCHMARK(BM_GlyphAtlasInstalledFont)->Arg(10)->Arg(9);

void BM_GlyphAtlasBoxGlyphs(benchmark::State& state) {
  HeadlessGdi headless;
  SetGdiBackend(&headless);
  RasteriseAtlas(state, "Arial", 10, 256);
  // Uninstalled before `headless`, a local, is destroyed.
  SetGdiBackend(nullptr);
}
BENCHMARK(BM_GlyphAtlasBoxGlyphs);

}  // namespace
