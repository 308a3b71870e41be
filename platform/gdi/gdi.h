// GDI-style text: memory device contexts over 32-bit pixel sections, fonts chosen by face
// name, text extents and text drawing, and device contexts of windows. The real backend
// finds fonts through fontconfig and rasterises them with FreeType at 96 logical pixels per
// inch; the headless one has built-in box glyphs whose metrics follow the requested height,
// and records the text drawn on windows.
//
// Pixels of sections and window surfaces are 32 bits each, 0x00RRGGBB; colours given to the
// calls are COLORREF values, 0x00BBGGRR, as RGB() makes them. Text bytes are Windows-1252.
// The layer is used from one thread.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

using COLORREF = DWORD;
using INT = int;

struct DeviceContextTag;
struct BitmapTag;
struct FontTag;
using HDC = DeviceContextTag*;
using HBITMAP = BitmapTag*;
using HFONT = FontTag*;
// Any drawing object; bitmaps and fonts convert to it.
using HGDIOBJ = void*;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;

struct SIZE {
  LONG cx;
  LONG cy;
};

// Device-independent bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run from the top down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// Font request values.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FIXED_PITCH = 1;
constexpr DWORD VARIABLE_PITCH = 2;
constexpr DWORD FF_DONTCARE = 0;
constexpr DWORD FF_SWISS = 0x20;

// Device context settings.
constexpr int MM_TEXT = 1;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT ETO_OPAQUE = 2;
constexpr UINT ETO_CLIPPED = 4;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// number * numerator / denominator through a 64-bit product, rounded to the nearest integer
// with halves away from zero; -1 when the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);

// A device context drawing into the bitmap selected into it (at first a 1 x 1 stock bitmap).
// `compatible` may be null or any device context.
HDC CreateCompatibleDC(HDC compatible);
BOOL DeleteDC(HDC dc);

// A section of 32-bit pixels, zero-filled; *bits receives the first byte of the first stored
// row (the top row when biHeight is negative). Only uncompressed 32-bit sections with
// DIB_RGB_COLORS and no file mapping (section null, offset 0) can be made.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Selects a bitmap (memory contexts only, one context at a time) or a font; returns the object
// it replaces, null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// An object still selected somewhere is freed when it is deselected or its context deleted;
// its handle is invalid at once. Stock objects are never freed.
BOOL DeleteObject(HGDIOBJ object);

// Only the text mode (one logical unit = one pixel, y downwards) exists; others give 0.
int SetMapMode(HDC dc, int mode);
// LOGPIXELSX and LOGPIXELSY are 96; other indices give 0.
int GetDeviceCaps(HDC dc, int index);

// A font for the face name: a negative height is the character (em) height in pixels, a
// positive one the cell height, 0 a character height of 12. Weight, italic and quality choose
// the rendering (NONANTIALIASED_QUALITY draws hard edges, any other quality antialiases); width,
// escapement, orientation, underline, strike-out, character set, precisions and pitch are
// accepted and not applied. Null when the face is not installed or |height| > 4096.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char* faceName) {
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}

// Settings return their previous value (CLR_INVALID, 0 or GDI_ERROR on failure).
COLORREF SetTextColor(HDC dc, COLORREF color);  // default black
COLORREF SetBkColor(HDC dc, COLORREF color);    // default white
int SetBkMode(HDC dc, int mode);                // TRANSPARENT or OPAQUE (default)
UINT SetTextAlign(HDC dc, UINT align);          // TA_LEFT|TA_RIGHT|TA_CENTER, TA_TOP|TA_BOTTOM|TA_BASELINE

// Width of the characters' advances and height of the font's cell.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, count, size);
}

// Draws text with its reference point at (x, y) as the alignment says. In opaque mode the
// text's cell is filled with the background colour first; antialiased edges are blended
// between what lies under them and the text colour. ETO_OPAQUE fills `rect` with the
// background colour, ETO_CLIPPED keeps the drawing inside it; `advances` (may be null)
// replaces the characters' own advance widths.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const INT* advances);
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                       const INT* advances) {
  return ExtTextOutA(dc, x, y, options, rect, text, count, advances);
}
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
inline BOOL TextOut(HDC dc, int x, int y, const char* text, int count) { return TextOutA(dc, x, y, text, count); }

// Device contexts of windows, with the window's default font. Null for a handle that names
// no window; a null window gives a context of the screen, which draws nowhere. Each must be
// given back with ReleaseDC.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// ---- Window surfaces ------------------------------------------------------------------------

// The pixels of a window's client area: 0x00RRGGBB, rows from the top, `pitch` bytes apart.
struct WindowSurface {
  DWORD* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// Supplies the pixels that window device contexts draw on; the window facet installs one.
class WindowSurfaces {
 public:
  virtual ~WindowSurfaces() = default;
  // Called by GetDC; false when the window has nothing to draw on now.
  virtual bool Lock(HWND window, WindowSurface* surface) = 0;
  // Called by ReleaseDC after a successful Lock: the drawing is complete.
  virtual void Unlock(HWND window) { (void)window; }
};

// nullptr: windows have no surface (their text is still measured and reported to the backend).
void SetWindowSurfaces(WindowSurfaces* surfaces);

// Pixel buffers kept here, one per window, for windows without a surface of their own.
class WindowPixelBuffers final : public WindowSurfaces {
 public:
  // Gives the window a black buffer of that size (replacing an earlier one).
  void Attach(HWND window, int width, int height);
  void Detach(HWND window);
  // Null when the window has no buffer.
  const WindowSurface* Find(HWND window) const;
  bool Lock(HWND window, WindowSurface* surface) override;

 private:
  struct Buffer {
    HWND window;
    std::vector<DWORD> pixels;
    WindowSurface surface;
  };
  std::vector<Buffer> buffers_;
};

// ---- Backends ---------------------------------------------------------------------------------

// What CreateFontA asked for.
struct FontRequest {
  int height = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool antialiased = true;
  std::string face;  // empty: the default face
};

// One character's coverage, placed relative to the pen: `left` columns right of it, `top` rows
// below the top of the cell.
struct GlyphImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<BYTE> coverage;  // width x height, 255 = fully covered
};

// A face at one size. Characters are Unicode code points.
class GdiFontFace {
 public:
  virtual ~GdiFontFace() = default;
  virtual int Ascent() const = 0;   // pixels from the top of the cell to the baseline
  virtual int Descent() const = 0;  // pixels from the baseline to the bottom of the cell
  virtual int Advance(unsigned code) = 0;
  virtual void Render(unsigned code, GlyphImage* image) = 0;
};

// Text drawn on a window's device context.
struct WindowText {
  HWND window;
  int x;
  int y;
  std::string text;
  COLORREF color;
  COLORREF background;
  int backgroundMode;
};

class GdiBackend {
 public:
  virtual ~GdiBackend() = default;
  // Null when the face is not to be had.
  virtual std::unique_ptr<GdiFontFace> OpenFont(const FontRequest& request) = 0;
  virtual void WindowTextDrawn(const WindowText& text) { (void)text; }
};

// Installs a backend; nullptr goes back to the real one. Fonts keep the backend they came from.
void SetGdiBackend(GdiBackend* backend);
GdiBackend& FreeTypeFonts();

// Built-in box glyphs: for a character height h (a positive height c gives h = c * 4 / 5, 0
// gives 12) the ascent is h and the descent h / 4; the space advances max(1, h / 3) and every
// other character max(2, h / 2 + code % 3), one more when bold; a printable character is a box
// of its advance less one column, from row h / 4 down to the baseline, its border fully covered
// and its inside half covered (uncovered without antialiasing).
class HeadlessGdi final : public GdiBackend {
 public:
  std::unique_ptr<GdiFontFace> OpenFont(const FontRequest& request) override;
  void WindowTextDrawn(const WindowText& text) override { windowTexts.push_back(text); }

  std::set<std::string> missingFaces;  // face names OpenFont refuses
  std::vector<WindowText> windowTexts;
};
