// Built-in box glyphs: the same pixels for the same request on every machine, so that code
// which rasterises fonts can be tested without font files.
#include <strings.h>
#include <algorithm>

#include "platform/gdi/gdi.h"

namespace {

// Derives glyph metrics and coverage by arithmetic from a character height, a bold flag and a
// smoothing flag, with no font data. OpenFont reduces a request to those three values, which then
// stay fixed for the life of the face, and Render takes its box width from Advance so that
// measured and drawn text agree.
class BoxFace final : public GdiFontFace {
 public:
  BoxFace(int characterHeight, bool bold, bool antialiased)
      : h_(std::max(characterHeight, 1)), bold_(bold), antialiased_(antialiased) {}

  int Ascent() const override { return h_; }
  int Descent() const override { return h_ / 4; }

  int Advance(unsigned code) override {
    if (code == ' ') return std::max(1, h_ / 3);
    return std::max(2, h_ / 2 + static_cast<int>(code % 3)) + (bold_ ? 1 : 0);
  }

  void Render(unsigned code, GlyphImage* image) override {
    image->coverage.clear();
    image->left = 0;
    image->top = h_ / 4;
    image->width = 0;
    image->height = 0;
    if (code <= ' ' || code == 0x7F || (code >= 0x80 && code < 0xA0)) return;
    // Advance gives at least 2, so the box has at least one column. For height 12 and 'A' (65 % 3
    // = 2) the advance is 8 and the box 7 x 9.
    image->width = Advance(code) - 1;
    image->height = h_ - image->top;
    image->coverage.assign(static_cast<std::size_t>(image->width) * image->height, 0);
    const BYTE inside = antialiased_ ? 128 : 0;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const bool border = x == 0 || y == 0 || x == image->width - 1 || y == image->height - 1;
        image->coverage[static_cast<std::size_t>(y) * image->width + x] = border ? 255 : inside;
      }
    }
  }

 private:
  int h_;
  bool bold_;
  bool antialiased_;
};

}  // namespace

std::unique_ptr<GdiFontFace> HeadlessGdi::OpenFont(const FontRequest& request) {
  for (const std::string& missing : missingFaces)
    if (strcasecmp(missing.c_str(), request.face.c_str()) == 0) return nullptr;
  int characterHeight = 12;
  if (request.height < 0) characterHeight = -request.height;
  // A cell height of 15 gives 12, and ascent 12 plus descent 3 fill it again. A height of 1 gives
  // 0, which the BoxFace constructor raises to 1.
  if (request.height > 0) characterHeight = request.height * 4 / 5;
  return std::make_unique<BoxFace>(characterHeight, request.weight >= 600, request.antialiased);
}
