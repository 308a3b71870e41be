// The real font backend: fontconfig finds the file of a face name, FreeType rasterises it.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gdi/font_files.h"
#include "platform/gdi/gdi.h"

namespace {

// Windows core fonts and the installed families with the same advance widths and heights.
struct MetricAlias {
  const char* windows;
  const char* liberation;
};
// Consulted by FindFontFile only after the requested name itself was not found.
constexpr MetricAlias kMetricAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// fontconfig's best match for the family; accepted when the match is of that family, or of
// any family when `anyFamily`.
bool MatchFamily(const char* family, int weight, bool italic, bool anyFamily, FontFile* file) {
  // fontconfig is initialised once, on the first lookup. A failure is remembered, and later
  // lookups then fail too.
  static const bool ready = FcInit() == FcTrue;
  if (!ready) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // fontconfig has its own weight scale, so 400 becomes 80 and 700 becomes 200. The clamp lifts a
  // weight of 0 to 1.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to run before FcFontMatch: they apply the configured aliases and fill
  // in the properties the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;

  bool found = false;
  FcChar8* name = nullptr;
  // A font can carry several family names, for instance in other languages, so each is compared
  // until one fits.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (anyFamily || SameName(reinterpret_cast<const char*>(name), family)) {
      // Copied into a std::string because `name` points into `match`, which is destroyed below.
      file->family = reinterpret_cast<const char*>(name);
      found = true;
      break;
    }
  }
  FcChar8* path = nullptr;
  int index = 0;
  if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file->path = reinterpret_cast<const char*>(path);
    file->index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  } else {
    // A match without a file path is of no use. The family may already be filled in here, so
    // callers must go by the return value.
    found = false;
  }
  FcPatternDestroy(match);
  return found;
}

// Owns the FreeType instance. When initialisation fails the handle stays null, which OpenFont
// tests before using it.
struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
  }
  ~Library() {
    if (handle) FT_Done_FreeType(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Faces share the library and keep it alive, whatever order statics are destroyed in.
std::shared_ptr<Library> SharedLibrary() {
  static const std::shared_ptr<Library> library = std::make_shared<Library>();
  return library;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

// One sized face, owning its FT_Face. SetHeight has to succeed before the metrics and glyphs mean
// anything; OpenFont sees to that before handing the face out.
class FreeTypeFace final : public GdiFontFace {
 public:
  FreeTypeFace(std::shared_ptr<Library> library, FT_Face face, bool antialiased, bool emboldened, bool slanted)
      : library_(std::move(library)),
        face_(face),
        antialiased_(antialiased),
        emboldened_(emboldened),
        slanted_(slanted) {
    // -1 marks an advance not measured yet, since 0 is a valid width.
    advances_.fill(-1);
  }
  // The body runs before library_ is released, so the library still exists when the face is
  // closed.
  ~FreeTypeFace() override { FT_Done_Face(face_); }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  // Sizes the face; Windows places text by the font's own ascent and descent (its OS/2
  // "win" metrics), scaled and rounded.
  bool SetHeight(int height) {
    const double units = face_->units_per_EM > 0 ? face_->units_per_EM : 2048;
    // FreeType gives the descender as a negative number below the baseline; `down` is its positive
    // size.
    double up = face_->ascender, down = -face_->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      up = os2->usWinAscent;
      down = os2->usWinDescent;
    }
    if (up + down <= 0) {
      up = units;
      down = 0;
    }
    // A negative height is the em size, a positive one the whole cell, and 0 takes 12 pixels. With
    // 2048 units, up 1854 and down 434, height 16 gives 16 * 2048 / 2288, so 14 pixels per em,
    // while -16 gives 16.
    int ppem = 12;
    if (height < 0) ppem = -height;
    if (height > 0) ppem = std::max(1, Round(height * units / (up + down)));
    if (height > 0) {
      ascent_ = Round(height * up / (up + down));
      // Taking the remainder keeps ascent plus descent exactly equal to the requested height. In
      // the example above that is 13 and 3; rounding each alone could miss by one.
      descent_ = height - ascent_;
    } else {
      ascent_ = Round(up * ppem / units);
      descent_ = Round(down * ppem / units);
    }
    return FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem)) == 0;
  }

  int Ascent() const override { return ascent_; }
  int Descent() const override { return descent_; }

  // Keeps advances of codes below 256. Higher ones, such as the code points CodePoint returns for
  // curly quotes, are loaded again on each call.
  int Advance(unsigned code) override {
    if (code < advances_.size() && advances_[code] >= 0) return advances_[code];
    int advance = 0;
    // The advance is in 1/64 pixel, and adding 32 rounds to the nearest: 500 is 7.8 pixels and
    // gives 532 >> 6 = 8. A glyph that cannot be loaded counts as 0 wide.
    if (Load(code)) advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
    if (code < advances_.size()) advances_[code] = advance;
    return advance;
  }

  void Render(unsigned code, GlyphImage* image) override {
    // Cleared first, so a return on failure leaves an empty image, for which the caller draws
    // nothing.
    image->coverage.clear();
    image->left = image->top = image->width = image->height = 0;
    if (!Load(code)) return;
    FT_GlyphSlot slot = face_->glyph;
    if (FT_Render_Glyph(slot, antialiased_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    image->left = slot->bitmap_left;
    // bitmap_top counts upwards from the baseline, the image position downwards from the top of
    // the cell: ascent 13 and bitmap_top 11 give row 2. A glyph taller than the ascent gets a
    // negative row.
    image->top = ascent_ - slot->bitmap_top;
    image->width = static_cast<int>(bitmap.width);
    image->height = static_cast<int>(bitmap.rows);
    image->coverage.assign(static_cast<std::size_t>(image->width) * image->height, 0);
    const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int y = 0; y < image->height; ++y) {
      // Rows are `pitch` bytes apart, which can be more than the width because of padding.
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      BYTE* out = image->coverage.data() + static_cast<std::size_t>(y) * image->width;
      for (int x = 0; x < image->width; ++x) {
        // Monochrome rows hold eight pixels a byte, leftmost in the top bit: x = 10 is byte 1,
        // mask 0x20. Grey values are scaled to 0..255.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else
          out[x] = static_cast<BYTE>(row[x] * 255u / levels);
      }
    }
  }

 private:
  // Loads the outline of the character into the glyph slot, with the weight and slant the
  // file lacks made up.
  bool Load(unsigned code) {
    // Embedded bitmaps are skipped because the slant and weight below are applied to outlines. The
    // hinting target has to agree with the render mode chosen in Render.
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (antialiased_ ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (FT_Load_Char(face_, code, flags) != 0) return false;
    if (slanted_) FT_GlyphSlot_Oblique(face_->glyph);
    if (emboldened_) FT_GlyphSlot_Embolden(face_->glyph);
    return true;
  }

  std::shared_ptr<Library> library_;
  FT_Face face_;
  bool antialiased_;
  bool emboldened_;
  bool slanted_;
  int ascent_ = 0;
  int descent_ = 0;
  std::array<int, 256> advances_{};
};

class FreeTypeBackend final : public GdiBackend {
 public:
  std::unique_ptr<GdiFontFace> OpenFont(const FontRequest& request) override {
    FontFile file;
    if (!FindFontFile(request.face, request.weight, request.italic, &file)) return nullptr;
    std::shared_ptr<Library> library = SharedLibrary();
    if (!library->handle) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library->handle, file.path.c_str(), file.index, &face) != 0) return nullptr;
    // A bitmap-only font cannot be set to an arbitrary height. No FreeTypeFace owns the face yet,
    // so it is closed by hand.
    if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return nullptr;
    }
    // Only a missing style is imitated: weight 700 with a regular file is emboldened, with a bold
    // file it is left alone.
    const bool bold = request.weight >= 600, fileBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool fileItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    auto result = std::make_unique<FreeTypeFace>(std::move(library), face, request.antialiased, bold && !fileBold,
                                                 request.italic && !fileItalic);
    // The unique_ptr closes the face when sizing fails.
    if (!result->SetHeight(request.height)) return nullptr;
    return result;
  }
};

}  // namespace

// Tries the exact family first and the alias second, so an installed Arial wins over Liberation
// Sans. Names are compared whole, so "Arial Narrow" does not fall under "Arial".
bool FindFontFile(const std::string& face, int weight, bool italic, FontFile* file) {
  if (face.empty()) return MatchFamily("sans-serif", weight, italic, true, file);
  if (MatchFamily(face.c_str(), weight, italic, false, file)) return true;
  for (const MetricAlias& alias : kMetricAliases)
    if (SameName(alias.windows, face.c_str())) return MatchFamily(alias.liberation, weight, italic, false, file);
  return false;
}

GdiBackend& FreeTypeFonts() {
  static FreeTypeBackend backend;
  return backend;
}
