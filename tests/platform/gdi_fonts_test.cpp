// Text with the installed fonts: "Arial" and "Arial Narrow" come from the metric-compatible
// Liberation faces, at the sizes the game asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_files.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_handles.h"
#include "tests/platform/gdi_canvas.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(FontFiles, FaceNamesCountOnlyForTheirOwnFamilyOrItsLiberationStandIn) {
  struct Case {
    const char* face;
    int weight;
    bool italic;
    const char* file;  // null: not found
  };
  const Case cases[] = {
      {"Arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"Arial", FW_BOLD, false, "LiberationSans-Bold.ttf"},
      {"Arial", FW_NORMAL, true, "LiberationSans-Italic.ttf"},
      {"Arial Narrow", FW_NORMAL, false, "LiberationSansNarrow-Regular.ttf"},
      {"Arial Narrow", FW_BOLD, false, "LiberationSansNarrow-Bold.ttf"},
      {"Liberation Sans", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      // fontconfig would offer some other family for these: they are not installed.
      {"Comic Sans MS", FW_NORMAL, false, nullptr},
      {"Helvetica Condensed Nowhere", FW_NORMAL, false, nullptr},
      {"Arial Black", FW_NORMAL, false, nullptr},
  };
  for (const Case& c : cases) {
    FontFile file;
    const bool found = FindFontFile(c.face, c.weight, c.italic, &file);
    if (!c.file) {
      EXPECT_FALSE(found) << c.face << " gave " << file.family;
      continue;
    }
    ASSERT_TRUE(found) << c.face;
    EXPECT_TRUE(EndsWith(file.path, c.file)) << c.face << ": " << file.path;
  }
  FontFile any;
  EXPECT_TRUE(FindFontFile("", FW_NORMAL, false, &any)) << "the default face is whatever is installed";
}

HFONT GameFont(const char* face, int points, HDC dc, DWORD quality = ANTIALIASED_QUALITY) {
  const int height = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  return CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, face);
}

TEST(FontFiles, MissingFaceMakesNoFont) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GameFont("Comic Sans MS", 10, dc), nullptr);
  EXPECT_EQ(GameFont("No Such Face", 10, dc), nullptr);
  DeleteDC(dc);
}

// A memory context over a black top-down section with one of the game's fonts.
class FontDrawing : public ::testing::Test, protected GdiCanvas {
 protected:
  void Open(const char* face, int points, int width, int height, DWORD quality = ANTIALIASED_QUALITY) {
    GdiCanvas::Open(width, height);
    SetMapMode(dc, MM_TEXT);
    Use(GameFont(face, points, dc, quality));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, 0x00000000);
    SetTextAlign(dc, TA_TOP);
  }
  void TearDown() override { Close(); }
  SIZE Extent(const char* text) {
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size));
    return size;
  }
  // Columns and rows holding any ink, as [left, right) x [top, bottom); empty when none.
  RECT Ink(const RECT& within) const {
    RECT box{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
      for (int x = within.left; x < within.right; ++x)
        if (At(x, y) != 0) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
  RECT All() const { return {0, 0, w, h}; }
};

TEST_F(FontDrawing, ExtentsMatchTheWindowsFontsAtTheGamesTwoSizes) {
  struct Case {
    const char* face;
    int points;
    const char* text;
    LONG width;  // the characters' advance widths, rounded to pixels
    LONG cell;
  };
  // Arial at 13 pixels per em (advances in units of 1/2048 em: space 569, digits 1139,
  // A 1366, W 1933, i 455, period 569) and Arial Narrow at 12.
  const Case cases[] = {
      {"Arial", 10, " ", 4, 15},       {"Arial", 10, "0123456789", 70, 15}, {"Arial", 10, "A", 9, 15},
      {"Arial", 10, "W", 12, 15},      {"Arial", 10, "i", 3, 15},           {"Arial", 10, "Loading...", 57, 15},
      {"Arial", 10, "", 0, 15},        {"Arial Narrow", 9, " ", 3, 14},     {"Arial Narrow", 9, "0", 5, 14},
      {"Arial Narrow", 9, "A", 7, 14}, {"Arial Narrow", 9, "W", 9, 14},     {"Arial Narrow", 9, "Loading...", 41, 14},
  };
  for (const Case& c : cases) {
    Open(c.face, c.points, 4, 4);
    const SIZE size = Extent(c.text);
    EXPECT_EQ(size.cx, c.width) << c.face << " '" << c.text << "'";
    EXPECT_EQ(size.cy, c.cell) << c.face << " '" << c.text << "'";
    Close();
  }
}

TEST_F(FontDrawing, GlyphsSitOnTheBaselineInsideTheirCell) {
  Open("Arial", 10, 60, 40);
  // Ascent 12: the baseline of text drawn at y = 7 is row 19.
  ASSERT_TRUE(TextOut(dc, 5, 7, "H", 1));
  const RECT h1 = Ink(All());
  EXPECT_GE(h1.left, 5);
  EXPECT_LE(h1.left, 7);
  EXPECT_LE(h1.right, 5 + 9);
  EXPECT_EQ(h1.bottom, 19) << "the H stands on the baseline";
  EXPECT_NEAR(h1.top, 19 - 9, 1) << "cap height 1466 / 2048 em";

  // A descender goes below the baseline, still inside the cell (7 + 15).
  ASSERT_TRUE(TextOut(dc, 30, 7, "g", 1));
  const RECT g = Ink({30, 0, 60, 40});
  EXPECT_GT(g.bottom, 19);
  EXPECT_LE(g.bottom, 22);
  EXPECT_GE(g.left, 30);
  EXPECT_LE(g.right, 30 + 7);

  // Characters follow each other by their advances: "HH" is the first H twice, 9 apart.
  Clear();
  ASSERT_TRUE(TextOut(dc, 5, 7, "HH", 2));
  for (int y = 7; y < 22; ++y)
    for (int x = 5; x < 14; ++x) ASSERT_EQ(At(x, y), At(x + 9, y)) << x << "," << y;
}

TEST_F(FontDrawing, OpaqueDrawingFillsTheCellAndTransparentKeepsWhatIsUnder) {
  Open("Arial", 10, 80, 30);
  Clear(0x00336699);
  SetBkColor(dc, RGB(200, 0, 0));
  ASSERT_TRUE(ExtTextOut(dc, 10, 5, ETO_OPAQUE, nullptr, "Loading...", 10, nullptr));
  int background = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inCell = x >= 10 && x < 10 + 57 && y >= 5 && y < 5 + 15;
      if (!inCell) {
        ASSERT_EQ(At(x, y), 0x00336699u) << x << "," << y;
      } else {
        const DWORD p = At(x, y);
        // Every pixel of the cell lies between the background and the white of the text.
        ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF) << x << "," << y;
        ASSERT_GE((p >> 16) & 0xFF, (p >> 8) & 0xFF) << x << "," << y;
        if (p == 0x00C80000u) ++background;
      }
    }
  EXPECT_GT(background, 57 * 15 / 2);

  SetBkMode(dc, TRANSPARENT);
  Clear(0x00336699);
  ASSERT_TRUE(TextOut(dc, 10, 5, "Loading...", 10));
  EXPECT_EQ(At(10, 5), 0x00336699u);
  EXPECT_EQ(At(10 + 56, 5 + 14), 0x00336699u);
  EXPECT_NE(std::count(pixels, pixels + w * h, 0x00FFFFFFu), 0);
}

TEST_F(FontDrawing, WhiteOnBlackAntialiasingGivesGreyEdges) {
  for (const DWORD quality : {ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY}) {
    Open("Arial", 10, 40, 20, quality);
    ASSERT_TRUE(TextOut(dc, 2, 2, "Oxo", 3));
    int greys = 0, whites = 0;
    for (int i = 0; i < w * h; ++i) {
      const DWORD p = pixels[i];
      const DWORD r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ASSERT_TRUE(r == g && g == b && r <= 255) << std::hex << p;
      if (r == 255)
        ++whites;
      else if (r > 0)
        ++greys;
    }
    if (quality == ANTIALIASED_QUALITY) {
      EXPECT_GT(greys, 20) << "edges are blended";
    } else {
      EXPECT_EQ(greys, 0) << "hard edges only";
      EXPECT_GT(whites, 20);
    }
    Close();
  }
}

// The bitmap font's atlas: characters 32..126 placed row by row with one texel between them,
// each drawn opaque at its place, must fit the texture and stay inside their rectangles.
TEST_F(FontDrawing, PrintableCharactersFitTheGlyphTextureRowByRow) {
  struct Case {
    const char* face;
    int points;
    int texture;
  };
  const Case cases[] = {
      {"Arial", 10, 256}, {"Arial Narrow", 9, 256}, {"Arial", 20, 256}, {"Arial", 21, 512}, {"Arial", 41, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
    Open(c.face, c.points, c.texture, c.texture);
    std::vector<RECT> places;
    int x = 0, y = 0;
    for (int code = 32; code <= 126; ++code) {
      const char ch = static_cast<char>(code);
      SIZE size{};
      ASSERT_TRUE(GetTextExtentPoint32(dc, &ch, 1, &size));
      if (x + size.cx + 1 > c.texture) {
        x = 0;
        y += size.cy + 1;
      }
      ASSERT_TRUE(ExtTextOut(dc, x, y, ETO_OPAQUE, nullptr, &ch, 1, nullptr));
      places.push_back({x, y, x + size.cx, y + size.cy});
      x += size.cx + 1;
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
      const RECT& r = places[i];
      const char ch = static_cast<char>(32 + i);
      ASSERT_LE(r.right, c.texture) << ch;
      ASSERT_LE(r.bottom, c.texture) << ch;
      for (std::size_t j = 0; j < i; ++j) {
        const RECT& o = places[j];
        ASSERT_TRUE(r.left >= o.right || o.left >= r.right || r.top >= o.bottom || o.top >= r.bottom)
            << ch << " overlaps " << static_cast<char>(32 + j);
      }
      const RECT ink = Ink(r);
      if (ch == ' ') {
        EXPECT_GE(ink.left, ink.right) << "the space draws nothing";
      } else {
        EXPECT_LT(ink.left, ink.right) << "'" << ch << "' left no ink in its place";
      }
    }
    // Ink outside every rectangle would be cut off by the texture coordinates: there is
    // little, only the odd overhanging pixel of a glyph like 'j' or 'f'.
    int outside = 0, inside = 0;
    for (int py = 0; py < c.texture; ++py)
      for (int px = 0; px < c.texture; ++px) {
        if (At(px, py) == 0) continue;
        const bool placed = std::any_of(places.begin(), places.end(), [&](const RECT& r) {
          return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
        });
        (placed ? inside : outside)++;
      }
    EXPECT_LT(outside * 50, inside);
    Close();
  }
}

// The start-up's "Loading..." on the window, in the window's default font.
TEST(WindowTextWithInstalledFonts, LoadingLineLandsOnTheWindowInItsColour) {
  WindowPixelBuffers surfaces;
  SetWindowSurfaces(&surfaces);
  HWND window = CreateWindowHandle(nullptr);
  surfaces.Attach(window, 640, 480);
  const WindowSurface* s = surfaces.Find(window);
  ASSERT_NE(s, nullptr);
  std::fill(s->pixels, s->pixels + 640 * 480, 0x00010101u);

  HDC dc = GetWindowDC(window);
  ASSERT_NE(dc, nullptr);
  SetTextColor(dc, RGB(100, 100, 255));
  SetBkMode(dc, TRANSPARENT);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32(dc, "Loading...", 10, &size));
  ASSERT_TRUE(TextOut(dc, 80, 200, "Loading...", 10));
  EXPECT_EQ(ReleaseDC(window, dc), 1);

  int full = 0, changedOutside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const DWORD p = s->pixels[y * 640 + x];
      const bool inCell = x >= 80 && x < 80 + size.cx && y >= 200 && y < 200 + size.cy;
      if (p == 0x006464FFu) ++full;
      if (!inCell && p != 0x00010101u) ++changedOutside;
    }
  EXPECT_GT(size.cx, 40);
  EXPECT_GT(full, 30) << "glyph cores in the text colour";
  EXPECT_EQ(changedOutside, 0) << "a transparent background leaves the window as it was";

  DestroyWindowHandle(window);
  SetWindowSurfaces(nullptr);
}

}  // namespace
