// The device-context layer over the headless box glyphs: sections, objects, settings, drawing
// and window contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window_handles.h"
#include "tests/platform/gdi_canvas.h"

namespace {

// The rows cover rounding in both signs and the failure value. A zero denominator and a result
// outside 32 bits both give -1, which is also the honest answer for -1 * 1 / 2, so a caller cannot
// tell failure from that value alone.
TEST(MulDiv, RoundsHalvesAwayFromZeroThroughA64BitProduct) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {10, 96, 72, 13},  // 13.33: Arial 10 pt at 96 pixels per inch
      {9, 96, 72, 12},   // 12.0
      {7, 1, 4, 2},      // 1.75
      {1, 1, 3, 0},      // 0.33
      {1, 1, 2, 1},      // +0.5 rounds up
      {-1, 1, 2, -1},    // -0.5 rounds down
      {1, -1, 2, -1},
      {1, 1, -2, -1},
      {-1, -1, 2, 1},
      {-3, 1, -2, 2},            // +1.5
      {5, 1, -2, -3},            // -2.5
      {INT_MAX, 2, 2, INT_MAX},  // the product does not fit 32 bits, the result does
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},  // 2^31 does not fit
      {INT_MAX, INT_MAX, 2, -1},
      {5, 7, 0, -1},
      {0, 0, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
}

// Makes a font in which only height, weight, quality and face vary. A negative height asks for the
// character height, a positive one for the whole cell. The caller owns the handle and deletes it,
// and must expect null for a face or height the backend refuses.
HFONT BoxFont(int height, int weight = FW_NORMAL, DWORD quality = ANTIALIASED_QUALITY, const char* face = "Arial") {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, face);
}

// A memory context over a top-down section, with the headless glyphs installed.
class HeadlessGdiTest : public ::testing::Test, protected GdiCanvas {
 protected:
  // gtest builds a new fixture object for each test, so the backend installed here starts with no
  // missing faces and no recorded texts. It has to be in place before the first font is made.
  void SetUp() override { SetGdiBackend(&gdi); }
  // Close runs while the backend is still installed, and the global pointer is cleared before the
  // gdi member is destroyed with the fixture. Tests that have already closed their canvas come
  // through here too, so Close has to tolerate a second call.
  void TearDown() override {
    Close();
    SetGdiBackend(nullptr);
  }
  // With the default fill of 0 an untouched pixel reads as black, which is why many tests compare
  // with 0 to show that nothing was drawn there.
  void MakeSection(int width, int height, DWORD fill = 0) { Open(width, height, fill); }
  void UseFont(int height, int weight = FW_NORMAL, DWORD quality = ANTIALIASED_QUALITY) {
    Use(BoxFont(height, weight, quality));
  }

  HeadlessGdi gdi;
};

// Pins the arithmetic that the pixel tests below build on: the ascent is the character height, the
// descent a quarter of it rounded down, and the cell height is their sum, as in 13 + 3 = 16 or 12
// + 3 = 15.
TEST_F(HeadlessGdiTest, BoxMetricsFollowTheRequestedHeight) {
  struct Case {
    int height;
    int weight;
    const char* text;
    SIZE expected;
  };
  // A letter is half the character height plus its code modulo 3 wide: at 13, B (66) gives 6 + 0
  // and C (67) gives 6 + 1. Bold adds one pixel to each letter. A positive height is split four to
  // one, so 20 becomes ascent 16 and descent 4, and A is 8 + 2 = 10 wide.
  const Case cases[] = {
      {-13, FW_NORMAL, " ", {4, 16}},  // character height 13: ascent 13, descent 3
      {-13, FW_NORMAL, "A", {8, 16}},  // 13 / 2 + 65 % 3
      {-13, FW_NORMAL, "AB C", {8 + 6 + 4 + 7, 16}},
      {-13, FW_BOLD, "AB", {9 + 7, 16}},
      {-12, FW_NORMAL, "A", {8, 15}},
      {20, FW_NORMAL, "A", {10, 20}},  // a cell of 20: character height 16
      {0, FW_NORMAL, "A", {8, 15}},    // default character height 12
      {-13, FW_NORMAL, "", {0, 16}},
  };
  MakeSection(4, 4);
  for (const Case& c : cases) {
    HFONT f = BoxFont(c.height, c.weight);
    ASSERT_NE(f, nullptr);
    const HGDIOBJ previous = SelectObject(dc, f);
    // Starts at -1 so that the empty string's width of 0 is seen to be written by the call and not
    // left over.
    SIZE size{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32(dc, c.text, static_cast<int>(std::strlen(c.text)), &size));
    EXPECT_EQ(size.cx, c.expected.cx) << c.height << " '" << c.text << "'";
    EXPECT_EQ(size.cy, c.expected.cy) << c.height << " '" << c.text << "'";
    // The old font goes back first, because a deleted font that is still selected lives on until
    // it is deselected.
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(f));
  }
}

TEST_F(HeadlessGdiTest, OpaqueTextFillsItsCellAndBlendsGlyphsFromBackgroundToTextColour) {
  MakeSection(40, 24, 0x00123456);
  UseFont(-13);
  SetTextColor(dc, RGB(255, 255, 255));
  // A COLORREF keeps red in its low byte while a section pixel is 0x00RRGGBB, so this blue,
  // 0x00FF0000 as a COLORREF, must arrive in the picture as 0x000000FF.
  SetBkColor(dc, RGB(0, 0, 255));
  ASSERT_TRUE(ExtTextOut(dc, 3, 2, ETO_OPAQUE, nullptr, "A ", 2, nullptr));
  // Cell: x 3..3+8+4, y 2..2+16. The box of "A" spans columns 3..9, rows 2+3..2+13.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inCell = x >= 3 && x < 15 && y >= 2 && y < 18;
      // The box is one column narrower than the 8-pixel advance and starts 3 rows, the descent,
      // below the cell's top. That leaves rows 5 to 14 and a strip of plain background around it.
      const bool inBox = x >= 3 && x < 10 && y >= 5 && y < 15;
      const bool border = inBox && (x == 3 || x == 9 || y == 5 || y == 14);
      DWORD expected = 0x00123456;
      if (inCell) expected = 0x000000FF;                       // blue background
      if (inBox) expected = border ? 0x00FFFFFF : 0x008080FF;  // half way from blue to white
      ASSERT_EQ(At(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(HeadlessGdiTest, TransparentTextBlendsWithWhatIsUnderIt) {
  MakeSection(20, 20, RGB(0, 0, 0) | 0x00200000);
  UseFont(-13);
  SetBkMode(dc, TRANSPARENT);
  // Green is never expected below: it would show up only if transparent mode painted a background
  // after all.
  SetBkColor(dc, RGB(0, 255, 0));
  SetTextColor(dc, RGB(0, 0, 0));
  ASSERT_TRUE(TextOut(dc, 0, 0, "A", 1));
  EXPECT_EQ(At(0, 3), 0x00000000u);   // border: text colour
  EXPECT_EQ(At(2, 6), 0x00100000u);   // inside: half way from the pixel under it
  EXPECT_EQ(At(12, 1), 0x00200000u);  // outside the glyph: untouched, no background
  // This pixel lies inside the cell but above the box, which starts at row 3, so it shows that the
  // cell was not filled. Column 12 in the check before lies outside the 8-pixel cell altogether.
  EXPECT_EQ(At(0, 0), 0x00200000u);
}

TEST_F(HeadlessGdiTest, AlignmentMovesTheReferencePoint) {
  struct Case {
    UINT align;
    int left, top;  // where the cell of "A" (8 x 16, ascent 13) lands for the point (20, 20)
  };
  // The offsets follow from the 8 x 16 cell: right 20 - 8 = 12, centre 20 - 4 = 16, bottom 20 - 16
  // = 4, baseline 20 - 13 = 7.
  const Case cases[] = {
      {TA_TOP | TA_LEFT, 20, 20},      {TA_RIGHT, 12, 20}, {TA_CENTER, 16, 20}, {TA_BOTTOM, 20, 4},
      {TA_BASELINE | TA_RIGHT, 12, 7},
  };
  MakeSection(40, 40);
  UseFont(-13);
  SetBkColor(dc, RGB(255, 0, 0));
  UINT previous = TA_TOP | TA_LEFT;
  for (const Case& c : cases) {
    // Without a blank picture the cells would overlap: the TA_RIGHT case expects (20, 35) to be
    // black, and the first case has just painted it red.
    Clear();
    EXPECT_EQ(SetTextAlign(dc, c.align), previous);
    previous = c.align;
    ASSERT_TRUE(TextOut(dc, 20, 20, "A", 1));
    // Two opposite corners inside the cell and four pixels just beyond its edges fix the position
    // exactly. The inner corners lie above and below the glyph box, so they show the background
    // colour and not the text.
    EXPECT_EQ(At(c.left, c.top), 0x00FF0000u) << c.align;
    EXPECT_EQ(At(c.left + 7, c.top + 15), 0x00FF0000u) << c.align;
    EXPECT_EQ(At(c.left - 1, c.top), 0u) << c.align;
    EXPECT_EQ(At(c.left, c.top - 1), 0u) << c.align;
    EXPECT_EQ(At(c.left + 8, c.top + 15), 0u) << c.align;
    EXPECT_EQ(At(c.left, c.top + 16), 0u) << c.align;
  }
}

TEST_F(HeadlessGdiTest, RectangleOptionsFillAndClipAndEdgesAreClipped) {
  MakeSection(30, 20);
  UseFont(-13);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 9));
  // The box of "A" covers columns 0..6 and rows 3..12; the rectangle cuts off its left and top.
  const RECT rect{2, 4, 10, 14};
  // ETO_OPAQUE fills the rectangle even though the background mode is transparent, and ETO_CLIPPED
  // keeps the glyph inside it. The rectangle's right and bottom edges are exclusive: columns 2 to
  // 9, rows 4 to 13.
  ASSERT_TRUE(ExtTextOut(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &rect, "A", 1, nullptr));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= 2 && x < 10 && y >= 4 && y < 14;
      if (!inside) {
        ASSERT_EQ(At(x, y), 0u) << x << "," << y;
      }
    }
  EXPECT_EQ(At(8, 5), 0x00000009u);  // filled
  EXPECT_EQ(At(2, 13), 0x00000009u);
  EXPECT_EQ(At(6, 5), 0x00FFFFFFu);  // the box's right border
  // Half way from 9 to 255 is 132, or 0x84, and from 0 it is 0x80. The fill therefore has to be
  // painted before the glyph is blended over it.
  EXPECT_EQ(At(2, 4), 0x00808084u);  // its inside, half way over the fill

  // Text running over every edge draws only what lies inside.
  Clear();
  SetBkMode(dc, OPAQUE);
  ASSERT_TRUE(TextOut(dc, -5, -6, "ABCDEFGH", 8));
  ASSERT_TRUE(TextOut(dc, 25, 15, "ABCDEFGH", 8));
  // At this x, adding A's 8-pixel advance would pass INT_MAX, so the clipping must cope with
  // positions that do not fit an int. The call still has to report success.
  ASSERT_TRUE(TextOut(dc, INT_MAX - 3, INT_MIN + 3, "AB", 2));
  // The first box spans columns -5..1 and rows -3..6; the last cell starts at (25, 15).
  EXPECT_EQ(At(1, 0), 0x00FFFFFFu);
  // The pixel is inside the first box, whose left and top borders were cut off, so it has the half
  // blend and not the border colour.
  EXPECT_EQ(At(0, 0), 0x00808084u);
  EXPECT_EQ(At(29, 17), 0x00000009u);
  EXPECT_EQ(At(29, 19), 0x00808084u);
}

TEST_F(HeadlessGdiTest, AdvanceArrayReplacesTheCharactersWidths) {
  MakeSection(40, 20);
  UseFont(-13);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  // The first entry puts the second A at column 20; its natural place would be column 8, which
  // must stay black. The last entry only moves the point after the text, so its value does not
  // show.
  const INT advances[] = {20, 1};
  ASSERT_TRUE(ExtTextOut(dc, 0, 0, 0, nullptr, "AA", 2, advances));
  EXPECT_EQ(At(0, 3), 0x00FFFFFFu);
  EXPECT_EQ(At(8, 3), 0u);
  EXPECT_EQ(At(20, 3), 0x00FFFFFFu);
}

TEST_F(HeadlessGdiTest, SameRequestDrawsTheSamePixelsAndMonochromeHasNoGreys) {
  // Draws on a new section each time, so nothing carries over between runs. The pixels are copied
  // out before Close, since they belong to the section.
  const auto draw = [this](DWORD quality) {
    MakeSection(64, 16);
    UseFont(-12, FW_NORMAL, quality);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    TextOut(dc, 1, 0, "Hello, 42!", 10);
    std::vector<DWORD> copy(pixels, pixels + w * h);
    Close();
    return copy;
  };
  const std::vector<DWORD> first = draw(ANTIALIASED_QUALITY);
  EXPECT_EQ(draw(ANTIALIASED_QUALITY), first);
  // Makes sure the smooth picture does contain half-blended pixels; otherwise the monochrome check
  // below would prove nothing.
  EXPECT_NE(std::count(first.begin(), first.end(), 0x00808080u), 0);
  const std::vector<DWORD> mono = draw(NONANTIALIASED_QUALITY);
  EXPECT_EQ(std::count_if(mono.begin(), mono.end(), [](DWORD p) { return p != 0 && p != 0x00FFFFFFu; }), 0);
  EXPECT_NE(std::count(mono.begin(), mono.end(), 0x00FFFFFFu), 0);
}

TEST_F(HeadlessGdiTest, MissingFaceGivesNoFont) {
  gdi.missingFaces = {"Arial Narrow"};
  EXPECT_EQ(BoxFont(-12, FW_NORMAL, ANTIALIASED_QUALITY, "Arial Narrow"), nullptr);
  // Missing faces are matched without regard to case but by the whole name: plain Arial, made
  // next, is not refused.
  EXPECT_EQ(BoxFont(-12, FW_NORMAL, ANTIALIASED_QUALITY, "ARIAL NARROW"), nullptr);
  HFONT other = BoxFont(-12, FW_NORMAL, ANTIALIASED_QUALITY, "Arial");
  EXPECT_NE(other, nullptr);
  DeleteObject(other);
  // Heights beyond what the backend takes give no font. INT_MIN is a case of its own because its
  // magnitude does not fit an int.
  EXPECT_EQ(BoxFont(-5000), nullptr);
  EXPECT_EQ(BoxFont(INT_MIN), nullptr);
}

TEST(DibSection, OnlyUncompressed32BitSectionsAreMade) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers. Each spoils one
    // aspect of a request that starts out as an 8 x 8 top-down section.
    void (*change)(BITMAPINFO&, UINT&, HANDLE&);
  };
  const Case cases[] = {
      {"24 bits", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biBitCount = 24; }},
      {"bit fields", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biCompression = 3; }},
      {"two planes", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biPlanes = 2; }},
      {"short header", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biSize = 12; }},
      {"no width", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biWidth = 0; }},
      {"negative width", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biWidth = -4; }},
      {"no height", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biHeight = 0; }},
      {"huge", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biWidth = i.bmiHeader.biHeight = 1 << 30; }},
      {"lowest height", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biHeight = INT_MIN; }},
      {"palette colours", [](BITMAPINFO&, UINT& usage, HANDLE&) { usage = 1; }},
      {"file mapping", [](BITMAPINFO&, UINT&, HANDLE& section) { section = &section; }},
  };
  for (const Case& c : cases) {
    BITMAPINFO info = SectionInfo(8, -8);
    UINT usage = DIB_RGB_COLORS;
    HANDLE section = nullptr;
    c.change(info, usage, section);
    // Starts non-null so that the check below proves a refused request clears the caller's
    // pointer.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, usage, &bits, section, 0), nullptr) << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
  }
  int somewhere = 0;
  void* bits = &somewhere;
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST_F(HeadlessGdiTest, BottomUpSectionStoresTheTopRowLast) {
  dc = CreateCompatibleDC(nullptr);
  const BITMAPINFO info = SectionInfo(10, 20);
  void* bits = nullptr;
  bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  const auto* stored = static_cast<const DWORD*>(bits);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(stored[i], 0u) << "sections start black";
  SelectObject(dc, bitmap);
  UseFont(-13);
  SetBkColor(dc, RGB(1, 2, 3));
  ASSERT_TRUE(TextOut(dc, 0, 0, " ", 1));  // fills the 4 x 16 cell at the top
  // A positive height stores rows from the bottom: screen row y is stored row 19 - y. The cell's
  // rows 0 to 15 therefore land in stored rows 19 down to 4, and stored row 3, which is screen row
  // 16, stays black.
  EXPECT_EQ(stored[19 * 10], 0x00010203u);
  EXPECT_EQ(stored[4 * 10], 0x00010203u);
  EXPECT_EQ(stored[3 * 10], 0u);
}

TEST_F(HeadlessGdiTest, ObjectsLiveWhileSelectedAndSettingsReturnWhatTheyReplace) {
  MakeSection(8, 8);
  UseFont(-13);
  // A bitmap is selected into one memory context at a time, never into a window's.
  HDC other = CreateCompatibleDC(dc);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // Selecting gives back the stock bitmap, which any context may hold; putting it back frees
  // the section for another context.
  const BITMAPINFO info = SectionInfo(2, -2);
  HBITMAP second = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(second, nullptr);
  const HGDIOBJ stock = SelectObject(other, second);
  ASSERT_NE(stock, nullptr);
  // The order matters from here on: dc must let go of the first section before the other context
  // can take it, and deleting that context then frees the section so that dc can select it again.
  EXPECT_EQ(SelectObject(dc, stock), bitmap);
  EXPECT_EQ(SelectObject(other, bitmap), second);
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_TRUE(DeleteObject(stock)) << "stock objects stay";
  EXPECT_EQ(SelectObject(dc, stock), stock);

  // Deleting a selected object keeps it alive, and its pixels usable, until it is deselected.
  EXPECT_EQ(SelectObject(dc, bitmap), stock);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr) << "the handle is gone at once";
  EXPECT_FALSE(DeleteObject(bitmap));
  SetBkColor(dc, RGB(0, 0, 7));
  ASSERT_TRUE(TextOut(dc, 0, 0, "A", 1));
  // Pixel (0, 0) is above the glyph box, so it takes the background colour, written through a
  // bitmap whose handle is already deleted.
  EXPECT_EQ(pixels[0], 0x00000007u);
  // The handle is dead, so the fixture's member is cleared to keep TearDown from using it; the
  // font member is treated the same way below.
  bitmap = nullptr;
  EXPECT_TRUE(DeleteObject(font));
  ASSERT_TRUE(TextOut(dc, 0, 0, "A", 1)) << "the font too stays until deselected";
  font = nullptr;
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // A new context brings back the default settings that the next checks expect: black text, white
  // background, opaque mode.
  dc = CreateCompatibleDC(nullptr);

  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 3), 0);
  // Still TRANSPARENT, so the refused mode 3 changed nothing.
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
  EXPECT_EQ(SetMapMode(dc, 2), 0);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);

  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  // The failure value differs from call to call on a deleted context: CLR_INVALID, GDI_ERROR, 0,
  // null or FALSE. Callers have to test for the right one.
  EXPECT_EQ(SetTextColor(gone, 0), CLR_INVALID);
  EXPECT_EQ(SetTextAlign(gone, 0), GDI_ERROR);
  EXPECT_EQ(GetDeviceCaps(gone, LOGPIXELSY), 0);
  EXPECT_EQ(CreateCompatibleDC(gone), nullptr);
  SIZE size;
  EXPECT_FALSE(GetTextExtentPoint32(gone, "A", 1, &size));
  EXPECT_FALSE(TextOut(gone, 0, 0, "A", 1));
  EXPECT_FALSE(TextOut(dc, 0, 0, "A", -1));
  EXPECT_FALSE(TextOut(dc, 0, 0, nullptr, 1));
  EXPECT_EQ(SelectObject(dc, &size), nullptr);
}

// Counts the window surface's locks and unlocks around the pixel buffers.
class CountingSurfaces final : public WindowSurfaces {
 public:
  // Counts the attempt before passing it on, so a lock that fails is counted as well. That is how
  // the test can later see two locks but only one unlock.
  bool Lock(HWND window, WindowSurface* surface) override {
    ++locks;
    return buffers.Lock(window, surface);
  }
  void Unlock(HWND) override { ++unlocks; }
  WindowPixelBuffers buffers;
  int locks = 0, unlocks = 0;
};

TEST(WindowText, DrawnOnTheWindowsSurfaceAndRecorded) {
  HeadlessGdi gdi;
  SetGdiBackend(&gdi);
  CountingSurfaces surfaces;
  SetWindowSurfaces(&surfaces);
  HWND window = CreateWindowHandle(nullptr);
  HWND bare = CreateWindowHandle(nullptr);
  // Only this window gets a pixel buffer; the bare one has none, so locking it fails and its text
  // can be recorded but not drawn.
  surfaces.buffers.Attach(window, 320, 240);

  HDC dc = GetWindowDC(window);
  ASSERT_NE(dc, nullptr);
  SetTextColor(dc, RGB(100, 100, 255));
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(TextOut(dc, 80, 200, "Loading...", 10));
  // The refusal must leave the context alive, because the next line releases it through its own
  // window.
  EXPECT_EQ(ReleaseDC(bare, dc), 0) << "a context is given back by its own window";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(surfaces.unlocks, 1);

  // The default font is the headless bold one of a 16-pixel cell: its first box starts
  // 16 * 4 / 5 / 4 rows below the point.
  const WindowSurface* s = surfaces.buffers.Find(window);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pixels[203 * 320 + 80], 0x006464FFu);
  EXPECT_EQ(s->pixels[199 * 320 + 80], 0u);

  HDC other = GetDC(bare);  // no surface: nothing drawn, still recorded
  ASSERT_NE(other, nullptr);
  SetBkColor(other, RGB(0, 0, 0));
  ASSERT_TRUE(TextOut(other, 24, 78, "Loading game data", 17));
  EXPECT_EQ(ReleaseDC(bare, other), 1);
  EXPECT_EQ(surfaces.locks, 2);
  // A failed lock is not paired with an unlock, so the count stays at one after drawing on the
  // bare window.
  EXPECT_EQ(surfaces.unlocks, 1);

  HDC memory = CreateCompatibleDC(nullptr);
  TextOut(memory, 0, 0, "not a window", 12);
  DeleteDC(memory);

  // Two entries and not three: text on a memory context is not recorded. It is an ASSERT because
  // the lines below index the list.
  ASSERT_EQ(gdi.windowTexts.size(), 2u);
  const WindowText& first = gdi.windowTexts[0];
  EXPECT_EQ(first.window, window);
  EXPECT_EQ(first.x, 80);
  EXPECT_EQ(first.y, 200);
  EXPECT_EQ(first.text, "Loading...");
  EXPECT_EQ(first.color, RGB(100, 100, 255));
  EXPECT_EQ(first.backgroundMode, TRANSPARENT);
  const WindowText& second = gdi.windowTexts[1];
  EXPECT_EQ(second.window, bare);
  EXPECT_EQ(second.text, "Loading game data");
  EXPECT_EQ(second.background, RGB(0, 0, 0));
  EXPECT_EQ(second.backgroundMode, OPAQUE);

  HWND destroyed = CreateWindowHandle(nullptr);
  DestroyWindowHandle(destroyed);
  EXPECT_EQ(GetDC(destroyed), nullptr);

  DestroyWindowHandle(window);
  DestroyWindowHandle(bare);
  // Both globals point at objects local to this test, so they are cleared before the objects go
  // out of scope.
  SetWindowSurfaces(nullptr);
  SetGdiBackend(nullptr);
}

}  // namespace
