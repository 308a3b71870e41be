/*
 * Implements a small set of Windows GDI calls in software, on 32-bit pixels in memory. Bitmaps,
 * fonts and contexts are heap objects whose addresses serve as handles, and the calls look a
 * handle up in a registry before using it. Selecting an object counts a use in it, and a deleted
 * object lives on until the last context lets go. Text goes from bytes to code points, then to
 * glyph images of the selected face, which are blended onto a canvas over the selected bitmap or a
 * locked window surface. The registries and the installed backends are plain shared state without
 * locking of their own.
 */
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <utility>

#include "platform/window/window_handles.h"

// Drawing objects. A handle is the object's address; the registry says which handles are live.
struct GdiObjectTag {
  enum class Kind { Bitmap, Font };
  explicit GdiObjectTag(Kind k) : kind(k) {}
  virtual ~GdiObjectTag() = default;
  const Kind kind;
  int selections = 0;  // contexts that have it selected
  // Set by DeleteObject while a context still has the object selected; Release then frees it.
  bool deleted = false;
  // DeleteObject leaves stock objects alone, and a stock bitmap may be in several contexts at
  // once.
  bool stock = false;
};

struct BitmapTag final : GdiObjectTag {
  BitmapTag() : GdiObjectTag(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  bool topDown = true;
  // Rows of `width` pixels without padding. The pointer CreateDIBSection gives out leads here and
  // dies with the bitmap.
  std::unique_ptr<DWORD[]> pixels;
};

struct FontTag final : GdiObjectTag {
  FontTag() : GdiObjectTag(Kind::Font) {}
  std::unique_ptr<GdiFontFace> face;  // null for the stock font: the backend's default face
};

// State of one context. A memory context draws on `bitmap`; a window context has none and draws on
// `windowSurface` if it could be locked.
struct DeviceContextTag {
  bool memory = true;
  // Null for a context that GetDC made without a window; such a context can measure text but has
  // nowhere to draw.
  HWND window = nullptr;
  bool locked = false;  // the window surface was locked for this context
  WindowSurface windowSurface;
  BitmapTag* bitmap = nullptr;
  FontTag* font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT align = TA_TOP | TA_LEFT;
};

namespace {

constexpr int kLogicalPixelsPerInch = 96;
constexpr int kMaxFontHeight = 4096;
// 67108864 pixels, or 256 MB at four bytes each.
constexpr std::int64_t kMaxSectionPixels = std::int64_t{1} << 26;

// Neither pointer is owned here. A null g_backend means the FreeType one, a null g_surfaces means
// that window contexts have no pixels.
GdiBackend* g_backend = nullptr;
WindowSurfaces* g_surfaces = nullptr;

GdiBackend& Backend() { return g_backend ? *g_backend : FreeTypeFonts(); }

// A static inside a function is built on first use, so static initialisers in other files can
// already create objects.
std::map<const void*, GdiObjectTag*>& Objects() {
  static std::map<const void*, GdiObjectTag*> objects;
  return objects;
}

std::set<HDC>& Contexts() {
  static std::set<HDC> contexts;
  return contexts;
}

template <typename T>
T* Register(T* object) {
  Objects()[static_cast<const void*>(object)] = object;
  return object;
}

// Only compares addresses and does not follow the handle, so a stale or made-up one simply gives
// null.
GdiObjectTag* Lookup(HGDIOBJ handle) {
  const auto it = Objects().find(handle);
  return it == Objects().end() ? nullptr : it->second;
}

bool IsContext(HDC dc) { return dc && Contexts().count(dc) > 0; }

// One black pixel, so that a new memory context has a bitmap before the caller selects one.
BitmapTag* StockBitmap() {
  static BitmapTag* bitmap = [] {
    auto* b = new BitmapTag;
    b->stock = true;
    b->width = 1;
    b->height = 1;
    b->pixels.reset(new DWORD[1]());
    return Register(b);
  }();
  return bitmap;
}

// Has no face of its own; FaceOf then turns to DefaultFace.
FontTag* StockFont() {
  static FontTag* font = [] {
    auto* f = new FontTag;
    f->stock = true;
    return Register(f);
  }();
  return font;
}

// The face behind the stock font, opened again when another backend is installed.
GdiFontFace* DefaultFace() {
  static GdiBackend* openedWith = nullptr;
  static std::unique_ptr<GdiFontFace> face;
  // A failed opening leaves `face` null and is tried again on the next call.
  if (openedWith != &Backend() || !face) {
    FontRequest request;
    request.height = 16;
    request.weight = FW_BOLD;
    face = Backend().OpenFont(request);
    openedWith = &Backend();
  }
  return face.get();
}

GdiFontFace* FaceOf(HDC dc) {
  if (dc->font && dc->font->face) return dc->font->face.get();
  return DefaultFace();
}

// Undoes one Attach. The count equals the number of contexts holding the object, so the last one
// to let go of a deleted object frees it.
void Release(GdiObjectTag* object) {
  if (!object) return;
  --object->selections;
  if (object->deleted && object->selections == 0) delete object;
}

void Attach(GdiObjectTag* object) {
  if (object) ++object->selections;
}

// Bytes 0x80..0x9F of Windows-1252; the other bytes are their own code points. Unassigned
// bytes stay as they are.
unsigned CodePoint(unsigned char byte) {
  static constexpr unsigned short kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // 0x93 is entry 19 and gives 0x201C. The byte must arrive unsigned: as a signed char it would be
  // negative, which is why callers cast first.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

// Where a context draws: rows `stride` pixels apart from the top row.
struct Canvas {
  // Null when there is nothing to draw on; width and height are then 0 as well.
  DWORD* top = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  // Does no bounds check, so callers clip to the canvas first.
  DWORD& At(int x, int y) const { return top[y * stride + x]; }
};

Canvas CanvasOf(HDC dc) {
  Canvas canvas;
  if (dc->memory) {
    BitmapTag* b = dc->bitmap;
    if (!b || !b->pixels) return canvas;
    canvas.width = b->width;
    canvas.height = b->height;
    canvas.stride = b->topDown ? b->width : -static_cast<std::ptrdiff_t>(b->width);
    // A bottom-up bitmap stores its last row first. With width 4 and height 3 the top row starts
    // at pixel 8 and the stride is -4, so row 2 lands on pixel 0.
    canvas.top = b->pixels.get() + (b->topDown ? 0 : static_cast<std::ptrdiff_t>(b->height - 1) * b->width);
  } else if (dc->locked && dc->windowSurface.pixels) {
    const WindowSurface& s = dc->windowSurface;
    canvas.top = s.pixels;
    // The pitch is in bytes, the stride in pixels.
    canvas.stride = s.pitch / static_cast<int>(sizeof(DWORD));
    canvas.width = s.width;
    canvas.height = s.height;
  }
  return canvas;
}

// Pixel value of a COLORREF.
DWORD PixelOf(COLORREF c) {
  // A COLORREF has red in its low byte, a pixel has blue there: RGB(255, 0, 0) is 0x000000FF and
  // becomes 0x00FF0000.
  return static_cast<DWORD>(GetRValue(c)) << 16 | static_cast<DWORD>(GetGValue(c)) << 8 | GetBValue(c);
}

DWORD Blend(DWORD under, DWORD over, unsigned coverage) {
  DWORD out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
    // Adding 127 rounds to the nearest: white over black at coverage 128 gives (32640 + 127) / 255
    // = 128. Coverage 0 keeps `under` and 255 gives `over` exactly.
    out |= static_cast<DWORD>((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  return out;
}

// Right and bottom are exclusive. Intersecting boxes that do not meet gives right below left, or
// bottom above top, and loops over it do nothing.
struct Box {
  int left, top, right, bottom;
  Box Intersect(const Box& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
};

Box ClampedBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  // Half the int range lies far outside a real canvas and still lets the difference of two edges
  // fit in an int.
  const auto c = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
  return {c(left), c(top), c(right), c(bottom)};
}

void Fill(const Canvas& canvas, const Box& box, DWORD pixel) {
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, canvas.height); ++y)
    for (int x = std::max(box.left, 0); x < std::min(box.right, canvas.width); ++x) canvas.At(x, y) = pixel;
}

bool Measure(HDC dc, const char* text, int count, SIZE* size) {
  if (!IsContext(dc) || count < 0 || (count > 0 && !text) || !size) return false;
  GdiFontFace* face = FaceOf(dc);
  if (!face) return false;
  std::int64_t width = 0;
  // Summed in 64 bits, because a long text could pass the int range; the result is capped below.
  for (int i = 0; i < count; ++i) width += face->Advance(CodePoint(static_cast<unsigned char>(text[i])));
  size->cx = static_cast<LONG>(std::min<std::int64_t>(width, INT_MAX));
  // The height belongs to the font, not to the text, so an empty string is 0 wide but full height.
  size->cy = face->Ascent() + face->Descent();
  return true;
}

}  // namespace

// Rounds to the nearest, halves away from zero: MulDiv(10, 96, 72) is 13 and MulDiv(-5, 1, 2) is
// -3. Division by zero and overflow give -1, which can also be a true result.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  // Negating as unsigned avoids signed overflow, and working on magnitudes makes rounding the same
  // on both sides of zero.
  const std::uint64_t magnitude =
      product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
  const std::uint64_t divisor = denominator < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(denominator))
                                                : static_cast<std::uint64_t>(denominator);
  const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // The negative side reaches one further, as 2^31 is the magnitude of INT_MIN.
  if (negative ? quotient > std::uint64_t{1} << 31 : quotient > INT_MAX) return -1;
  return negative ? static_cast<int>(-static_cast<std::int64_t>(quotient)) : static_cast<int>(quotient);
}

// Fonts already created keep the face they were opened with; only the stock font's face is opened
// again.
void SetGdiBackend(GdiBackend* backend) { g_backend = backend; }

// ReleaseDC unlocks through whatever is installed at that time, so switch only while no window
// context is locked.
void SetWindowSurfaces(WindowSurfaces* surfaces) { g_surfaces = surfaces; }

HDC CreateCompatibleDC(HDC compatible) {
  // The other context is only checked for being live; nothing is taken over from it.
  if (compatible && !IsContext(compatible)) return nullptr;
  HDC dc = new DeviceContextTag;
  dc->bitmap = StockBitmap();
  dc->font = StockFont();
  Attach(dc->bitmap);
  Attach(dc->font);
  Contexts().insert(dc);
  return dc;
}

namespace {

// Does not unlock a window surface; ReleaseDC does that first. Release accepts the null bitmap of
// a window context.
void Destroy(HDC dc) {
  Release(dc->bitmap);
  Release(dc->font);
  Contexts().erase(dc);
  delete dc;
}

HDC WindowContext(HWND window) {
  if (window && !IsWindowHandle(window)) return nullptr;
  HDC dc = new DeviceContextTag;
  dc->memory = false;
  dc->window = window;
  dc->font = StockFont();
  Attach(dc->font);
  if (window && g_surfaces) dc->locked = g_surfaces->Lock(window, &dc->windowSurface);
  // Checks that each row has room for its pixels. An unusable surface is emptied but `locked`
  // stays set, so that ReleaseDC still gives the lock back.
  if (dc->locked && (!dc->windowSurface.pixels || dc->windowSurface.width < 0 || dc->windowSurface.height < 0 ||
                     dc->windowSurface.pitch < dc->windowSurface.width * static_cast<int>(sizeof(DWORD)))) {
    dc->windowSurface = WindowSurface{};  // nothing usable to draw on
  }
  Contexts().insert(dc);
  return dc;
}

}  // namespace

BOOL DeleteDC(HDC dc) {
  // Window contexts are refused here, since their surface has to be unlocked through ReleaseDC.
  if (!IsContext(dc) || !dc->memory) return 0;
  Destroy(dc);
  return 1;
}

HDC GetDC(HWND window) { return WindowContext(window); }

// The same as GetDC: no difference is made between the client area and the whole window.
HDC GetWindowDC(HWND window) { return WindowContext(window); }

int ReleaseDC(HWND window, HDC dc) {
  // The window has to be the one the context was made for, because the lock belongs to it.
  if (!IsContext(dc) || dc->memory || dc->window != window) return 0;
  if (dc->locked && g_surfaces) g_surfaces->Unlock(window);
  Destroy(dc);
  return 1;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared before the checks, so the caller finds null after a failure.
  if (bits) *bits = nullptr;
  if (dc && !IsContext(dc)) return nullptr;
  if (!info || usage != DIB_RGB_COLORS || section || offset != 0) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB)
    return nullptr;
  // Widened before the sign is dropped, because the magnitude of INT_MIN does not fit in an int.
  const std::int64_t width = h.biWidth, height = std::llabs(static_cast<long long>(h.biHeight));
  if (width <= 0 || height == 0 || width * height > kMaxSectionPixels) return nullptr;
  auto bitmap = std::make_unique<BitmapTag>();
  bitmap->width = static_cast<int>(width);
  bitmap->height = static_cast<int>(height);
  // A negative height in the header asks for rows stored from the top down.
  bitmap->topDown = h.biHeight < 0;
  // The trailing () zeroes the pixels, so a new bitmap is black. nothrow turns lack of memory into
  // the null return below.
  bitmap->pixels.reset(new (std::nothrow) DWORD[static_cast<std::size_t>(width * height)]());
  if (!bitmap->pixels) return nullptr;
  // Points at the first stored row, which is the bottom one when the height was positive.
  if (bits) *bits = bitmap->pixels.get();
  return Register(bitmap.release());
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  if (!IsContext(dc)) return nullptr;
  GdiObjectTag* object = Lookup(handle);
  if (!object) return nullptr;
  if (object->kind == GdiObjectTag::Kind::Bitmap) {
    auto* bitmap = static_cast<BitmapTag*>(object);
    if (!dc->memory) return nullptr;
    // Reselecting the current bitmap succeeds without touching the count; the next check would
    // otherwise refuse it as in use.
    if (bitmap == dc->bitmap) return bitmap;
    if (bitmap->selections > 0 && !bitmap->stock) return nullptr;  // one context at a time
    BitmapTag* previous = dc->bitmap;
    Attach(bitmap);
    dc->bitmap = bitmap;
    Release(previous);
    return previous;
  }
  {
    auto* font = static_cast<FontTag*>(object);
    FontTag* previous = dc->font;
    Attach(font);
    dc->font = font;
    Release(previous);
    return previous;
  }
}

// The handle stops being valid at once, but a selected object keeps its memory until Release, so
// contexts can go on drawing with it. Stock objects report success and stay.
BOOL DeleteObject(HGDIOBJ handle) {
  GdiObjectTag* object = Lookup(handle);
  if (!object) return 0;
  if (object->stock) return 1;
  Objects().erase(handle);
  object->deleted = true;
  if (object->selections == 0) delete object;
  return 1;
}

// MM_TEXT is the only mode, so one logical unit is one pixel in all the drawing here.
int SetMapMode(HDC dc, int mode) {
  if (!IsContext(dc) || mode != MM_TEXT) return 0;
  return MM_TEXT;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!IsContext(dc)) return 0;
  return index == LOGPIXELSX || index == LOGPIXELSY ? kLogicalPixelsPerInch : 0;
}

// The unnamed parameters, such as width, underline and character set, have no effect. Null comes
// back when the backend cannot open the face; no other font is put in its place.
HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD quality,
                  DWORD, const char* faceName) {
  if (height < -kMaxFontHeight || height > kMaxFontHeight) return nullptr;
  FontRequest request;
  request.height = height;
  request.weight = weight == FW_DONTCARE ? FW_NORMAL : weight;
  request.italic = italic != 0;
  request.antialiased = quality != NONANTIALIASED_QUALITY;
  request.face = faceName ? faceName : "";
  auto face = Backend().OpenFont(request);
  if (!face) return nullptr;
  auto* font = new FontTag;
  font->face = std::move(face);
  return Register(font);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!IsContext(dc)) return CLR_INVALID;
  // Clearing the top byte means that the colour returned later as the previous one cannot be
  // mistaken for CLR_INVALID.
  return std::exchange(dc->textColor, color & 0x00FFFFFFu);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!IsContext(dc)) return CLR_INVALID;
  return std::exchange(dc->bkColor, color & 0x00FFFFFFu);
}

int SetBkMode(HDC dc, int mode) {
  if (!IsContext(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (!IsContext(dc)) return GDI_ERROR;
  return std::exchange(dc->align, align);
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
  return Measure(dc, text, count, size) ? 1 : 0;
}

// Lays the text out first, then fills the backgrounds, then blends the glyphs on top. Without a
// canvas the layout still runs and a window's backend is still told of the text.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const INT* advances) {
  if (!IsContext(dc) || count > INT_MAX || (count > 0 && !text)) return 0;
  GdiFontFace* face = FaceOf(dc);
  if (!face) return 0;
  const int n = static_cast<int>(count);
  std::vector<int> step(static_cast<std::size_t>(n));
  std::int64_t width = 0;
  for (int i = 0; i < n; ++i) {
    // Advances given by the caller replace those of the font, both for the total width and for the
    // pen.
    step[i] = advances ? advances[i] : face->Advance(CodePoint(static_cast<unsigned char>(text[i])));
    width += step[i];
  }
  const int ascent = face->Ascent(), cell = ascent + face->Descent();

  std::int64_t left = x, top = y;
  // TA_CENTER contains the TA_RIGHT bit, so the full value is tested first; TA_BASELINE and
  // TA_BOTTOM are related the same way. Centred at x = 100, a width of 31 starts at 85.
  if ((dc->align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (dc->align & TA_RIGHT)
    left -= width;
  if ((dc->align & TA_BASELINE) == TA_BASELINE)
    top -= ascent;
  else if (dc->align & TA_BOTTOM)
    top -= cell;

  const Canvas canvas = CanvasOf(dc);
  Box clip{0, 0, canvas.width, canvas.height};
  if (rect) {
    const Box r = ClampedBox(rect->left, rect->top, rect->right, rect->bottom);
    // The rectangle is filled whatever the background mode is, while the cell behind the text
    // depends on OPAQUE below.
    if (options & ETO_OPAQUE) Fill(canvas, r, PixelOf(dc->bkColor));
    if (options & ETO_CLIPPED) clip = clip.Intersect(r);
  }
  if (dc->bkMode == OPAQUE)
    Fill(canvas, ClampedBox(left, top, left + width, top + cell).Intersect(clip), PixelOf(dc->bkColor));

  if (canvas.top) {
    const DWORD ink = PixelOf(dc->textColor);
    GlyphImage glyph;
    std::int64_t pen = left;
    for (int i = 0; i < n; ++i) {
      face->Render(CodePoint(static_cast<unsigned char>(text[i])), &glyph);
      const std::int64_t gx = pen + glyph.left, gy = top + glyph.top;
      // Clipped once per glyph, so the loops below stay inside both the canvas and the glyph
      // image. An empty image gives an empty area.
      const Box area = ClampedBox(gx, gy, gx + glyph.width, gy + glyph.height).Intersect(clip);
      for (int py = area.top; py < area.bottom; ++py) {
        const BYTE* row = glyph.coverage.data() + (py - gy) * glyph.width;
        for (int px = area.left; px < area.right; ++px) {
          // Indexes from the unclipped origin: with gx = -3 the first visible pixel, px = 0, reads
          // column 3.
          const unsigned c = row[px - gx];
          if (c) canvas.At(px, py) = Blend(canvas.At(px, py) & 0x00FFFFFFu, ink, c);
        }
      }
      // Moves by the advance, not by the image width, so neighbouring glyphs may overlap.
      pen += step[i];
    }
  }

  // Reports x and y as the caller gave them, before alignment.
  if (!dc->memory && dc->window)
    Backend().WindowTextDrawn(
        {dc->window, x, y, std::string(text ? text : "", count), dc->textColor, dc->bkColor, dc->bkMode});
  return 1;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
  // Tested before the cast, which would turn a negative count into a huge one.
  if (count < 0) return 0;
  return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// Replaces an earlier buffer of the window, so there is at most one for each. Negative sizes count
// as 0.
void WindowPixelBuffers::Attach(HWND window, int width, int height) {
  Detach(window);
  Buffer buffer{window, std::vector<DWORD>(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0)), {}};
  // Points into the vector's heap storage. Moving the buffer into buffers_ keeps that storage in
  // place, whereas a copy would leave the pointer on the old one.
  buffer.surface = {buffer.pixels.data(), std::max(width, 0), std::max(height, 0),
                    std::max(width, 0) * static_cast<int>(sizeof(DWORD))};
  buffers_.push_back(std::move(buffer));
}

void WindowPixelBuffers::Detach(HWND window) {
  std::erase_if(buffers_, [window](const Buffer& b) { return b.window == window; });
}

// The result points into buffers_ and holds only until the next Attach or Detach.
const WindowSurface* WindowPixelBuffers::Find(HWND window) const {
  for (const Buffer& b : buffers_)
    if (b.window == window) return &b.surface;
  return nullptr;
}

// Hands out a copy of the description, but the pixels are shared, and nothing stops a second lock.
// Attach and Detach free them, so call those only when no context of the window is open.
bool WindowPixelBuffers::Lock(HWND window, WindowSurface* surface) {
  const WindowSurface* found = Find(window);
  if (!found) return false;
  *surface = *found;
  return true;
}
