/*
 * Plans and draws the pictures of the menus from two texts: a layout giving names and sizes, and a
 * look giving each name a kind and some words. PlanMenuImages joins the two by name into one
 * MenuImage per file and collects errors; DrawMenuImage then turns a single plan into texels on a
 * Canvas. Both stages use the same icon table and FitScale, so the planner can report an unknown
 * icon or a text too long before anything is drawn. Black is the transparent key throughout, and
 * drawing code has to keep visible colours off it.
 */
#include "tools/menu_graphics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "common/tokens.h"
#include "tools/picture_helpers.h"
#include "tools/pixel_font.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- The palette: deep-sea blues and teals, sand for the title ----
constexpr std::uint32_t kKey = 0x000000;  // transparent in the game
constexpr std::uint32_t kPanelTop = 0x10304a, kPanelBottom = 0x0a1c2c;
constexpr std::uint32_t kPanelBorder = 0x4a8cac, kPanelInner = 0x163c54;
constexpr std::uint32_t kTitleTop = 0x23628a, kTitleBottom = 0x184a68, kTitleText = 0xe8f6ff;
constexpr std::uint32_t kBandTop = 0xc8ecf4, kBandBottom = 0x9ccfe0;
constexpr std::uint32_t kButtonTop = 0x21506e, kButtonBottom = 0x173c56, kButtonBorder = 0x5298b8;
// The lit colours serve images with `on` set, which the planner gives file names ending in
// _on.bmp.
constexpr std::uint32_t kButtonLitTop = 0x3788b0, kButtonLitBottom = 0x276c92, kButtonLitBorder = 0xb0e8ff;
constexpr std::uint32_t kButtonText = 0xd8f0ff, kButtonLitText = 0xffffff;
constexpr std::uint32_t kTabTop = 0x183e56, kTabBottom = 0x12314a;
constexpr std::uint32_t kLabelText = 0x92c8dc, kShadow = 0x030c14;
constexpr std::uint32_t kFieldFill = 0x0b2333, kFieldBorder = 0x2f6a88;
constexpr std::uint32_t kRowLit = 0x1f5a78;
constexpr std::uint32_t kPictureFill = 0x081a26;

// Black that is meant to be seen becomes 0x010101, one step off the key in each channel, so it
// does not turn into a hole.
std::uint32_t Visible(std::uint32_t colour) { return colour == kKey ? 0x010101u : colour; }

// A picture being drawn; every write keeps visible colours off the key.
struct Canvas {
  // Rows run from the top down, y * width + x. The canvas starts as all key, so whatever is not
  // drawn stays transparent.
  TextureImage image;
  Canvas(int w, int h) {
    image.width = w;
    image.height = h;
    image.texels.assign(static_cast<size_t>(w) * h, kKey);
  }
  int W() const { return image.width; }
  int H() const { return image.height; }
  // Neither clips nor protects the key: the caller must stay inside the picture, and a write
  // through the reference is the way to store the key itself.
  std::uint32_t& At(int x, int y) { return image.texels[static_cast<size_t>(y) * W() + x]; }
  // Points outside the picture are dropped, so text and shapes may hang over an edge.
  void Put(int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < W() && y < H()) At(x, y) = Visible(colour);
  }
  // The rectangle is half open: x1 and y1 are not drawn. The last row reaches `bottom` exactly, as
  // y0 = 0, y1 = 24 gives row 23 a share of 23/23; a single row takes `top`, which avoids dividing
  // by zero. The share is counted from the unclipped y0, so clipping does not shift the colours.
  void Gradient(int x0, int y0, int x1, int y1, std::uint32_t top, std::uint32_t bottom) {
    for (int y = std::max(0, y0); y < std::min(H(), y1); ++y) {
      const std::uint32_t c = MixColours(top, bottom, y1 - y0 > 1 ? double(y - y0) / (y1 - y0 - 1) : 0.0);
      for (int x = std::max(0, x0); x < std::min(W(), x1); ++x) Put(x, y, c);
    }
  }
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) { Gradient(x0, y0, x1, y1, c, c); }
  // Thickness grows inwards: 2 on a picture 10 high covers rows 0, 1, 8 and 9.
  void Frame(int x0, int y0, int x1, int y1, std::uint32_t c, int thickness = 1) {
    for (int t = 0; t < thickness; ++t) {
      Fill(x0 + t, y0 + t, x1 - t, y0 + t + 1, c);
      Fill(x0 + t, y1 - t - 1, x1 - t, y1 - t, c);
      Fill(x0 + t, y0 + t, x0 + t + 1, y1 - t, c);
      Fill(x1 - t - 1, y0 + t, x1 - t, y1 - t, c);
    }
  }
  // A box with cut corners (the corners stay transparent), its fill a gradient.
  void Box(std::uint32_t top, std::uint32_t bottom, std::uint32_t border) {
    Gradient(0, 0, W(), H(), top, bottom);
    Frame(0, 0, W(), H(), border);
    // A cut of 2 clears three texels at each corner: two on the outer row and one on the next. A
    // picture less than 4 wide or high has a cut of 0 and keeps its corners.
    const int cut = std::min({2, W() / 4, H() / 4});
    for (int i = 0; i < cut; ++i) {
      for (int j = 0; j < cut - i; ++j) {
        // Written through At because Put would raise the key to 0x010101 and leave dark corners.
        At(j, i) = At(W() - 1 - j, i) = At(j, H() - 1 - i) = At(W() - 1 - j, H() - 1 - i) = kKey;
      }
    }
  }
  // Text in the pixel font, its top left at (x, y), with a shadow one scale step down right.
  void Text(const std::string& text, int x, int y, int scale, std::uint32_t colour, bool shadow) {
    // Pass 0 draws the whole shadow before pass 1 draws the letters, so the shadow of one letter
    // cannot darken its neighbour. The offset is half the scale but at least 1: scale 6 gives 3,
    // scale 3 gives 1.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
      const int offset = pass == 0 ? std::max(1, scale / 2) : 0;
      const std::uint32_t c = pass == 0 ? kShadow : colour;
      int cx = x + offset;
      for (char ch : text) {
        if (ch == ' ') {
          // These advances have to agree with PixelTextWidth, by which FitScale and the centring
          // code measure the same text.
          cx += 4 * scale;
          continue;
        }
        // A character without a glyph draws nothing but still takes its width. The planner reports
        // such texts through FontHolds.
        if (const std::uint8_t* rows = GlyphRows(ch)) {
          // The leftmost column is the highest of the kGlyphWidth bits, and each set bit becomes a
          // square of scale x scale texels.
          for (int r = 0; r < kGlyphHeight; ++r)
            for (int col = 0; col < kGlyphWidth; ++col)
              if (rows[r] & (1 << (kGlyphWidth - 1 - col)))
                Fill(cx + col * scale, y + offset + r * scale, cx + (col + 1) * scale, y + offset + (r + 1) * scale, c);
        }
        cx += (kGlyphWidth + 1) * scale;
      }
    }
  }
  // A shape given in coordinates -1..1 across the rectangle (y down), sampled 4 x 4 a
  // pixel and blended into what lies under it; over the key only where it covers half.
  void Shape(int x0, int y0, int x1, int y1, std::uint32_t colour, const std::function<bool(double, double)>& inside) {
    // The shorter side sets the unit, so shapes are not stretched. In a 40 x 20 rectangle x runs
    // from -2 to 2, and a shape must therefore bound itself on both axes.
    const double half = 0.5 * std::min(x1 - x0, y1 - y0);
    const double cx = 0.5 * (x0 + x1), cy = 0.5 * (y0 + y1);
    for (int y = std::max(0, y0); y < std::min(H(), y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(W(), x1); ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            hits += inside((x + (sx + 0.5) / 4 - cx) / half, (y + (sy + 0.5) / 4 - cy) / half);
        if (hits == 0) continue;
        const double cover = hits / 16.0;
        // Blending with the key would give a dark fringe, so over it a texel is either full
        // colour, from 8 of the 16 samples up, or left alone. Over drawn texels 4 hits mix in a
        // quarter of the colour.
        if (At(x, y) == kKey) {
          if (cover >= 0.5) Put(x, y, colour);
        } else {
          Put(x, y, MixColours(At(x, y), colour, cover));
        }
      }
    }
  }
};

// ---- Shapes in -1..1 ----

bool InDisc(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) < r; }
// Centred on the origin; callers place it elsewhere by shifting x and y.
bool InRing(double x, double y, double r0, double r1) {
  const double r = std::hypot(x, y);
  return r > r0 && r < r1;
}
// Near the segment from a to b, within `width` / 2.
bool OnSegment(double x, double y, double ax, double ay, double bx, double by, double width) {
  const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  // The nearest point is the projection onto the line, held to 0..1 so that the ends come out
  // round. A segment of no length falls back to the distance from a.
  const double t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) < width / 2;
}
bool Triangle(double x, double y, double angle, double size, double ox = 0, double oy = 0) {
  // An arrow head pointing along `angle` (0 = right), centred on (ox, oy).
  const double c = std::cos(angle), s = std::sin(angle);
  // The point is turned back by `angle`, so the polygon need only be given pointing right. With y
  // down, -kPi / 2 puts the tip at y = -size, which is up. The head is 1.7 sizes long and 1.7
  // wide.
  const double u = (x - ox) * c + (y - oy) * s, v = -(x - ox) * s + (y - oy) * c;
  return InsidePolygon(u, v, {{size, 0}, {-size * 0.7, -size * 0.85}, {-size * 0.7, size * 0.85}});
}
// An arc of the ring from angle a0 to a1 (radians, y down), `width` thick, with a head.
bool ArcArrow(double x, double y, double radius, double a0, double a1, bool headAtEnd, double width = 0.26) {
  const double r = std::hypot(x, y);
  double a = std::atan2(y, x);
  const auto within = [&](double angle) {
    double lo = std::min(a0, a1), hi = std::max(a0, a1);
    // atan2 yields -pi..pi while arcs may run past that, so the angle is also tried a full turn
    // either way. For an arc from -0.35 pi to 1.25 pi, a point at -0.9 pi is found as 1.1 pi.
    for (double k : {-2.0, 0.0, 2.0})
      if (angle + k * kPi >= lo && angle + k * kPi <= hi) return true;
    return false;
  };
  if (std::fabs(r - radius) < width / 2 && within(a)) return true;
  const double end = headAtEnd ? a1 : a0;
  // The head points out of the arc at its end. At a1 of a growing arc that is towards larger
  // angles, +pi/2; at a0 it is the opposite way, -pi/2.
  const double tangent = end + (headAtEnd == (a1 > a0) ? kPi / 2 : -kPi / 2);
  return Triangle(x, y, tangent, width * 1.9, radius * std::cos(end), radius * std::sin(end));
}

using ShapeFn = std::function<bool(double, double)>;

// The icons by the name a look line gives, each a test of one point for Canvas::Shape. The planner
// checks names against this table and Icon draws from it, so adding an entry here is enough to
// make a new icon usable.
const std::map<std::string, ShapeFn>& Icons() {
  static const std::map<std::string, ShapeFn> icons = {
      {"close",
       [](double x, double y) {
         // Two diagonal bands, |x - y| and |x + y|, cut off square at 0.62.
         return std::fabs(x) < 0.62 && std::fabs(y) < 0.62 && (std::fabs(x - y) < 0.26 || std::fabs(x + y) < 0.26);
       }},
      {"up", [](double x, double y) { return Triangle(x, y, -kPi / 2, 0.62); }},
      {"down", [](double x, double y) { return Triangle(x, y, kPi / 2, 0.62); }},
      {"left", [](double x, double y) { return Triangle(x, y, kPi, 0.62); }},
      {"right", [](double x, double y) { return Triangle(x, y, 0, 0.62); }},
      {"plus",
       [](double x, double y) {
         return (std::fabs(x) < 0.16 && std::fabs(y) < 0.62) || (std::fabs(y) < 0.16 && std::fabs(x) < 0.62);
       }},
      {"minus", [](double x, double y) { return std::fabs(y) < 0.16 && std::fabs(x) < 0.62; }},
      {"minimize", [](double x, double y) { return std::fabs(x) < 0.62 && y > 0.28 && y < 0.6; }},
      {"pointer",
       [](double x, double y) {
         return InsidePolygon(
             x, y, {{-0.42, -0.7}, {0.42, 0.12}, {0.05, 0.14}, {0.28, 0.62}, {0.1, 0.7}, {-0.12, 0.24}, {-0.42, 0.5}});
       }},
      {"demolish",
       [](double x, double y) {
         // A wrecking ball on its chain.
         return InDisc(x, y, 0.22, 0.3, 0.38) || OnSegment(x, y, -0.55, -0.62, 0.1, 0.08, 0.12) ||
                OnSegment(x, y, -0.7, -0.62, -0.2, -0.62, 0.14);
       }},
      {"raise",
       [](double x, double y) {
         // The shaft starts at -0.2, inside the head whose base lies near -0.03, so no gap shows
         // between them.
         return (y > 0.42 && y < 0.62 && std::fabs(x) < 0.7) || Triangle(x, y, -kPi / 2, 0.42, 0, -0.32) ||
                (std::fabs(x) < 0.12 && y > -0.2 && y < 0.3);
       }},
      {"lower",
       [](double x, double y) {
         // The tip comes to 0.02 + 0.42 = 0.44, just into the bar that starts at 0.42.
         return (y > 0.42 && y < 0.62 && std::fabs(x) < 0.7) || Triangle(x, y, kPi / 2, 0.42, 0, 0.02) ||
                (std::fabs(x) < 0.12 && y > -0.62 && y < -0.1);
       }},
      {"grid",
       [](double x, double y) {
         // The cut at 0.66 trims the lines, which would otherwise run on to the edge of the
         // picture.
         if (std::fabs(x) > 0.66 || std::fabs(y) > 0.66) return false;
         for (double p : {-0.6, 0.0, 0.6})
           if (std::fabs(x - p) < 0.07 || std::fabs(y - p) < 0.07) return true;
         return false;
       }},
      {"dig",
       [](double x, double y) {
         // A spade: the grip, the shaft and the broad blade.
         const bool blade =
             InsidePolygon(x, y, {{-0.32, 0.05}, {0.32, 0.05}, {0.32, 0.45}, {0.0, 0.72}, {-0.32, 0.45}});
         return blade || (std::fabs(x) < 0.08 && y > -0.55 && y < 0.1) ||
                (std::fabs(y + 0.6) < 0.08 && std::fabs(x) < 0.26);
       }},
      {"rotate", [](double x, double y) { return ArcArrow(x, y, 0.5, -kPi * 0.35, kPi * 1.25, false, 0.22); }},
      {"pause", [](double x, double y) { return std::fabs(y) < 0.55 && std::fabs(std::fabs(x) - 0.28) < 0.14; }},
      {"speed1", [](double x, double y) { return Triangle(x, y, 0, 0.5); }},
      {"speed2", [](double x, double y) { return Triangle(x, y, 0, 0.42, -0.3) || Triangle(x, y, 0, 0.42, 0.3); }},
      {"speed3",
       [](double x, double y) {
         return Triangle(x, y, 0, 0.34, -0.5) || Triangle(x, y, 0, 0.34, 0.0) || Triangle(x, y, 0, 0.34, 0.5);
       }},
      {"speed4",
       [](double x, double y) {
         // Each head is 1.7 x 0.27 = 0.46 long and they stand 0.4 apart, so they join into a
         // chain. The last tip reaches 0.87, still inside the unit square.
         for (double o : {-0.6, -0.2, 0.2, 0.6})
           if (Triangle(x, y, 0, 0.27, o)) return true;
         return false;
       }},
      {"orbit_left", [](double x, double y) { return ArcArrow(x, y - 0.2, 0.55, -kPi + 0.2, -0.15, false); }},
      {"orbit_right", [](double x, double y) { return ArcArrow(x, y - 0.2, 0.55, -kPi + 0.15, -0.2, true); }},
      {"zoom_in",
       [](double x, double y) {
         // The lens is centred on (-0.15, -0.15). The handle starts about 0.52 from there, just
         // outside the ring's 0.5, and its round end of radius 0.1 closes the gap.
         return InRing(x + 0.15, y + 0.15, 0.32, 0.5) || OnSegment(x, y, 0.22, 0.22, 0.62, 0.62, 0.2) ||
                (std::fabs(x + 0.15) < 0.07 && std::fabs(y + 0.15) < 0.22) ||
                (std::fabs(y + 0.15) < 0.07 && std::fabs(x + 0.15) < 0.22);
       }},
      {"zoom_out",
       [](double x, double y) {
         return InRing(x + 0.15, y + 0.15, 0.32, 0.5) || OnSegment(x, y, 0.22, 0.22, 0.62, 0.62, 0.2) ||
                (std::fabs(y + 0.15) < 0.07 && std::fabs(x + 0.15) < 0.22);
       }},
      {"top_view",
       [](double x, double y) {
         // The lids are two parabolas, 0.42 high in the middle and meeting at x = -0.7 and 0.7. A
         // ring from 0.12 to 0.24 is left out around the pupil.
         const bool eye = std::fabs(y) < 0.42 * (1 - (x / 0.7) * (x / 0.7)) && std::fabs(x) < 0.7;
         return (eye && !InDisc(x, y, 0, 0, 0.24)) || InDisc(x, y, 0, 0, 0.12);
       }},
      {"sound",
       [](double x, double y) {
         // The sound waves are two rings, of which |y| < 1.1 x keeps only a wedge opening to the
         // right.
         return InsidePolygon(
                    x, y,
                    {{-0.62, -0.18}, {-0.34, -0.18}, {-0.02, -0.5}, {-0.02, 0.5}, {-0.34, 0.18}, {-0.62, 0.18}}) ||
                (x > 0.08 && (InRing(x, y, 0.22, 0.34) || InRing(x, y, 0.48, 0.6)) && std::fabs(y) < x * 1.1);
       }},
      {"sell",
       [](double x, double y) {
         const bool coin = InRing(x, y, 0.5, 0.66);
         // The letter is built of an upright stroke and two small rings, one above the other. The
         // upper ring lacks its lower right quarter and the lower ring its upper left, which
         // leaves an S.
         const bool s = (std::fabs(x) < 0.07 && std::fabs(y) < 0.5) ||
                        (InRing(x, y + 0.17, 0.1, 0.24) && !(x > 0 && y > -0.17 && y < 0.0)) ||
                        (InRing(x, y - 0.17, 0.1, 0.24) && !(x < 0 && y < 0.17 && y > 0.0));
         return coin || s;
       }},
  };
  return icons;
}

// ---- Pictures of each kind ----

// The largest scale (up to `most`) at which the text fits across and down.
int FitScale(const std::string& text, int width, int height, int most) {
  // Returns 0 when even scale 1 is too large. LabelProblem turns that into an error, while the
  // drawing code raises it to 1 and lets the text run over.
  for (int scale = most; scale >= 1; --scale)
    if (PixelTextWidth(text, scale) <= width && kGlyphHeight * scale <= height) return scale;
  return 0;
}

void CentredText(Canvas& c, const std::string& text, int x0, int y0, int x1, int y1, int most, std::uint32_t colour,
                 bool shadow) {
  const int scale = std::max(1, FitScale(text, x1 - x0, y1 - y0, most));
  const int x = x0 + (x1 - x0 - PixelTextWidth(text, scale)) / 2;
  // The added 1 rounds an odd remainder downwards: 5 spare rows leave 3 above and 2 below.
  const int y = y0 + (y1 - y0 - kGlyphHeight * scale + 1) / 2;
  c.Text(text, x, y, scale, colour, shadow);
}

// `from` skips leading words that are not text, such as the alignment of a label. Starting past
// the end gives an empty string.
std::string Joined(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
  return text;
}

// The sea: a deep gradient, rays of light from the surface, drifting specks and bubbles,
// and a dark sandy floor.
void Sea(Canvas& c) {
  const int w = c.W(), h = c.H();
  for (int y = 0; y < h; ++y) {
    const double v = double(y) / h;
    for (int x = 0; x < w; ++x) {
      const double u = double(x) / w;
      // The power below 1 darkens the water sooner: halfway down the mix is already about 0.57.
      std::uint32_t colour = MixColours(0x145a7c, 0x03101c, std::pow(v, 0.8));
      double ray = 0;
      for (int k = 0; k < 5; ++k) {
        // Five rays start at 0.15, 0.33, 0.51, 0.69 and 0.87 of the width and lean right with
        // depth, the first by 0.1 at the bottom and the last by 0.2. Each fades out towards the
        // bottom through the factor 1 - v.
        const double centre = 0.15 + 0.18 * k + 0.25 * v * (0.4 + 0.1 * k);
        const double d = std::fabs(u - centre) / (0.025 + 0.02 * (k % 3));
        ray += std::max(0.0, 1.0 - d) * (1.0 - v) * 0.22;
      }
      colour = MixColours(colour, 0x8fd8e8, ray);
      // The two waves keep the floor line between 0.80 and 0.92 of the height, so the division by
      // 1 - floor below cannot meet zero.
      const double floor = 0.86 + 0.04 * std::sin(u * 9.0 + 1.3) + 0.02 * std::sin(u * 23.0);
      if (v > floor) colour = MixColours(0x22332e, 0x0c1614, (v - floor) / (1.0 - floor));
      // The specks come from a hash of the texel's position and not from a random sequence, so the
      // same size draws the same sea each time.
      const double speck = HashUnit(PictureHash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0));
      if (speck > 0.9975) colour = MixColours(colour, 0xc8eef4, 0.5);
      c.Put(x, y, colour);
    }
  }
  // Bubbles come after the whole background, as its loop would paint over them. The second hash
  // argument, 1, 2 or 3, keeps place across, place down and size independent of each other. The
  // radius runs from 1.5 to about 5.5 at a width of 800, and its variable part shrinks with the
  // picture.
  for (int i = 0; i < 40; ++i) {
    const double bx = HashUnit(PictureHash(i, 1, 0)) * w, by = HashUnit(PictureHash(i, 2, 0)) * h * 0.8,
                 r = 1.5 + HashUnit(PictureHash(i, 3, 0)) * 4.0 * w / 800;
    c.Shape(int(bx - r - 1), int(by - r - 1), int(bx + r + 2), int(by + r + 2), 0x9adcec,
            [](double x, double y) { return InRing(x, y, 0.55, 0.9) || InDisc(x, y, -0.3, -0.3, 0.2); });
  }
}

void Window(Canvas& c, const std::string& title) {
  c.Gradient(0, 0, c.W(), c.H(), kPanelTop, kPanelBottom);
  // The band ends at row 24, and the title gets the 22 rows below the border with 8 texels free on
  // each side. LabelProblem tests titles against the same 22 rows and width - 16, so change them
  // together.
  const int band = title.empty() ? 0 : 24;
  if (band) {
    c.Gradient(2, 2, c.W() - 2, band, kTitleTop, kTitleBottom);
    c.Fill(2, band, c.W() - 2, band + 1, kPanelBorder);
    CentredText(c, title, 8, 2, c.W() - 8, band, 2, kTitleText, true);
  }
  // The frames go on last, over the edges of the gradient.
  c.Frame(0, 0, c.W(), c.H(), kPanelBorder, 2);
  c.Frame(2, 2, c.W() - 2, c.H() - 2, kPanelInner);
}

void Button(Canvas& c, const std::string& text, bool lit, bool tab) {
  // A tab's text starts at the left at scale 1, whereas a button's is centred and may take scale 2
  // from a height of 30 up.
  if (tab) {
    c.Box(lit ? kButtonLitTop : kTabTop, lit ? kButtonLitBottom : kTabBottom, lit ? kButtonLitBorder : kFieldBorder);
    const int scale = std::max(1, FitScale(text, c.W() - 8, c.H() - 4, 1));
    c.Text(text, 5, (c.H() - kGlyphHeight * scale + 1) / 2, scale, lit ? kButtonLitText : kButtonText, true);
    return;
  }
  c.Box(lit ? kButtonLitTop : kButtonTop, lit ? kButtonLitBottom : kButtonBottom,
        lit ? kButtonLitBorder : kButtonBorder);
  // A light line just inside the top border, a quarter of the way to white, makes the button look
  // raised.
  c.Fill(2, 1, c.W() - 2, 2, MixColours(lit ? kButtonLitTop : kButtonTop, 0xffffff, 0.25));
  CentredText(c, text, 3, 2, c.W() - 3, c.H() - 2, c.H() >= 30 ? 2 : 1, lit ? kButtonLitText : kButtonText, true);
}

void Icon(Canvas& c, const std::string& shape, bool lit) {
  c.Box(lit ? kButtonLitTop : kButtonTop, lit ? kButtonLitBottom : kButtonBottom,
        lit ? kButtonLitBorder : kButtonBorder);
  const auto found = Icons().find(shape);
  // An unknown shape leaves an empty button. The planner has reported it by then if the image came
  // from there.
  if (found == Icons().end()) return;
  // The margin is a sixth of the shorter side, at least 2. A 24 x 24 button has 4 all round and a
  // shape of 16 x 16.
  const int pad = std::max(2, std::min(c.W(), c.H()) / 6);
  const int side = std::min(c.W(), c.H()) - 2 * pad;
  const int x0 = (c.W() - side) / 2, y0 = (c.H() - side) / 2;
  c.Shape(x0, y0, x0 + side, y0 + side, lit ? kButtonLitText : kButtonText, found->second);
}

void Smiley(Canvas& c, const std::string& mood) {
  // Any mood other than "sad" or "even" draws the green, smiling face.
  const std::uint32_t face = mood == "sad" ? 0xe0643c : mood == "even" ? 0xe6c848 : 0x5ed266;
  c.Shape(0, 0, c.W(), c.H(), face, [](double x, double y) { return InDisc(x, y, 0, 0, 0.95); });
  const double bend = mood == "sad" ? -1 : mood == "even" ? 0 : 1;
  c.Shape(0, 0, c.W(), c.H(), 0x10202c, [bend](double x, double y) {
    if (InDisc(x, y, -0.32, -0.25, 0.14) || InDisc(x, y, 0.32, -0.25, 0.14)) return true;
    // A parabola with its corners at 0.35. With y down, a bend of 1 puts the middle at 0.6, a
    // smile; -1 puts it at 0.1, a frown; 0 gives a straight line.
    const double mouth = 0.35 + bend * 0.25 * (1 - (x / 0.5) * (x / 0.5));
    return std::fabs(x) < 0.5 && std::fabs(y - mouth) < 0.1;
  });
}

void Medal(Canvas& c, const std::string& metal) {
  // Any metal other than "gold" or "silver" takes the bronze colours.
  const std::uint32_t light = metal == "gold" ? 0xf6d060 : metal == "silver" ? 0xdce4ec : 0xd08a50;
  const std::uint32_t dark = metal == "gold" ? 0xa87818 : metal == "silver" ? 0x8090a0 : 0x80481c;
  c.Shape(0, 0, c.W(), c.H(), 0x2a6a9a, [](double x, double y) {
    return InsidePolygon(x, y, {{-0.55, -0.95}, {-0.15, -0.95}, {0.1, -0.2}, {-0.25, -0.2}}) ||
           InsidePolygon(x, y, {{0.55, -0.95}, {0.15, -0.95}, {-0.1, -0.2}, {0.25, -0.2}});
  });
  // The order matters: the disc hides the lower ends of the ribbon, and the lighter disc on top
  // leaves a dark rim 0.1 wide.
  c.Shape(0, 0, c.W(), c.H(), dark, [](double x, double y) { return InDisc(x, y, 0, 0.28, 0.66); });
  c.Shape(0, 0, c.W(), c.H(), light, [](double x, double y) { return InDisc(x, y, 0, 0.28, 0.56); });
  c.Shape(0, 0, c.W(), c.H(), dark, [](double x, double y) {
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36 degrees apart, starting at the top, alternate between radius 0.4 and 0.17,
      // which makes a five-pointed star.
      const double a = -kPi / 2 + i * kPi / 5, r = i % 2 == 0 ? 0.4 : 0.17;
      star.push_back({r * std::cos(a), 0.28 + r * std::sin(a)});
    }
    return InsidePolygon(x, y, star);
  });
}

// Big letters cast in sand gold with a dark rim, centred across the picture with their top
// at y; the scale they took.
int GoldLetters(Canvas& c, const std::string& text, int y, int width, int height, int most) {
  const int scale = std::max(1, FitScale(text, width, height, most));
  const int x = (c.W() - PixelTextWidth(text, scale)) / 2;
  // The rim drawn grown and lower, then the fill over it.
  const int step = std::max(1, scale / 3);
  // Twenty-five dark copies form the rim. At scale 12 the step is 4, so it reaches 8 to each side,
  // 4 above and 12 below the letters.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) c.Text(text, x + dx * step, y + dy * step + step, scale, 0x06131c, false);
  // Text takes a single colour, so the letters are first drawn on a canvas of their own that
  // serves as a mask. Each texel set there is then coloured by its depth within the letter, from
  // light at the top to dark at the foot.
  Canvas letters(c.W(), c.H());
  letters.Text(text, x, y, scale, 0xffffff, false);
  for (int py = 0; py < c.H(); ++py)
    for (int px = 0; px < c.W(); ++px)
      if (letters.At(px, py) != kKey)
        c.Put(px, py, MixColours(0xf6dc96, 0xb87a2a, double(py - y) / (kGlyphHeight * scale)));
  return scale;
}

void Title(Canvas& c) {
  Sea(c);
  const int y = c.H() / 4;
  // The width and height allowed decide the scale, so the line below is placed by the scale
  // returned and not by a fixed distance.
  const int scale = GoldLetters(c, "BRINEMOOR", y, c.W() * 3 / 4, c.H() / 6, 12);
  CentredText(c, "A COLONY UNDER THE SEA", 0, y + kGlyphHeight * scale + scale * 2, c.W(),
              y + kGlyphHeight * scale + scale * 2 + 28, 3, 0xbfe6f0, true);
  CentredText(c, "CLICK TO BEGIN", 0, c.H() * 3 / 4, c.W(), c.H() * 3 / 4 + 20, 2, 0x7fb4c8, true);
}

}  // namespace

// The names come straight from the icon table, so the list cannot drift from it. They are in the
// map's order, sorted by name, and are built once.
const std::vector<std::string>& MenuIconShapes() {
  static const std::vector<std::string> shapes = [] {
    std::vector<std::string> names;
    for (const auto& entry : Icons()) names.push_back(entry.first);
    return names;
  }();
  return shapes;
}

namespace {

struct Element {
  std::string name;
  std::string texture;  // menus
  // Fractions of the screen, which Pixels turns into texels.
  float w = 0, h = 0;
  int clickable = 0;
  bool menu = false;
};

// The elements of a layout text in order, read as the game reads them (a block that leaves
// a key out takes the last block's value).
std::vector<Element> LayoutElements(std::string_view layout) {
  std::vector<Element> out;
  TokenReader reader(layout);
  std::string token;
  // Kept across blocks on purpose: a button that leaves out its size or CLICKABLE finds the
  // previous value still here. A menu's NAME and DIMENSION are stored here too, so they carry over
  // into its buttons.
  Element current;
  bool menuMode = false;
  while (reader.Next(token) && token != "[END]") {
    if (token == "[MENU]") {
      // A menu is added as soon as it opens and filled in by the keys that follow, starting from
      // an empty Element. A button is added only at [BUTTON_END].
      out.push_back(Element{});
      out.back().menu = true;
      menuMode = true;
    } else if (token == "[BUTTON]") {
      menuMode = false;
    } else if (token == "NAME") {
      reader.Next(current.name);
      if (menuMode) out.back().name = current.name;
    } else if (token == "TEXTURE") {
      std::string texture;
      reader.Next(texture);
      if (menuMode) out.back().texture = texture;
    } else if (token == "DIMENSION") {
      reader.ScanFloat(current.w);
      reader.ScanFloat(current.h);
      if (menuMode) out.back().w = current.w, out.back().h = current.h;
    } else if (token == "CLICKABLE") {
      reader.ScanInt(current.clickable);
    } else if (token == "TOOLTIP_TEXT_START") {
      // The tooltip is read past as one piece, so that a word in it such as NAME is not taken for
      // a key.
      std::string skipped;
      reader.ReadLongText("TOOLTIP_TEXT_END", skipped, false);
    } else if (token == "[BUTTON_END]") {
      // A copy is stored, since `current` has to live on for the next block.
      Element b = current;
      b.menu = false;
      b.texture.clear();
      out.push_back(b);
    }
  }
  return out;
}

// What the look text says of one menu or button. The meaning of the words depends on the kind: a
// caption, an icon name, a mood, a metal, or an alignment followed by a caption.
struct Look {
  std::string kind;
  std::vector<std::string> words;
};

// Menus and buttons have separate lists. "bar" is in both, and DrawMenuImage tells the two apart
// by the image's menu flag.
bool KnownKind(const std::string& kind, bool menu) {
  static const std::set<std::string> menus = {"title", "backdrop", "window", "bar", "backer", "clear", "cross"};
  static const std::set<std::string> buttons = {"button", "tab",    "label", "toggle", "switch",  "row",   "data",
                                                "icon",   "smiley", "medal", "bar",    "picture", "panel", "heading"};
  return menu ? menus.count(kind) > 0 : buttons.count(kind) > 0;
}

// A size that rounds to nothing is raised to 1, as 0.0004 of 800 would be, so that no picture
// comes out empty.
int Pixels(float fraction, int screen) { return std::max(1, static_cast<int>(std::lround(fraction * screen))); }

// Whether the look's text fits the picture, when it has one.
std::string LabelProblem(const MenuImage& image) {
  std::string text;
  int room = image.width - 4, height = image.height;
  if (image.kind == "button" || image.kind == "tab" || image.kind == "panel" || image.kind == "heading")
    text = Joined(image.words, 0);
  if (image.kind == "label") text = Joined(image.words, 1);
  // The 48 texels kept free match the room DrawMenuImage allows for the text of this kind.
  if (image.kind == "data") {
    text = Joined(image.words, 0);
    room = image.width - 48;
  }
  // A panel is drawn as a window, so this replaces the limits set for it above with those of the
  // title band.
  if (image.kind == "window" || image.kind == "panel") {
    text = Joined(image.words, 0);
    room = image.width - 16;
    height = 22;
  }
  if (text.empty()) return "";
  if (!FontHolds(text)) return "\"" + text + "\" holds a character the font has not";
  // Tested at scale 1, the smallest there is; larger scales are chosen only while drawing.
  if (FitScale(text, room, height, 1) == 0) return "\"" + text + "\" does not fit";
  return "";
}

}  // namespace

// Look lines read "menu NAME KIND words" for a menu and "NAME KIND words" for a button, with #
// starting a comment. Errors are appended and the work goes on, so one call reports as many as it
// can, and the returned images may include ones named in an error.
std::vector<MenuImage> PlanMenuImages(std::string_view layout, const std::string& look,
                                      std::vector<std::string>& errors) {
  // The looks: of menus by name, of buttons by name.
  std::map<std::string, Look> menuLooks, buttonLooks;
  std::istringstream lines(look);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const bool menu = w[0] == "menu";
    // A menu line needs three words and a button line two; the words after the kind may be
    // missing.
    if (w.size() < (menu ? 3u : 2u)) {
      errors.push_back("look line " + std::to_string(number) + ": too short");
      continue;
    }
    // For "menu shop window Sea Shop" the name is "shop", the kind "window" and the words "Sea"
    // and "Shop". If a name appears twice the first line counts, because emplace does not replace.
    Look entry{w[menu ? 2 : 1], std::vector<std::string>(w.begin() + (menu ? 3 : 2), w.end())};
    if (!KnownKind(entry.kind, menu)) {
      errors.push_back("look line " + std::to_string(number) + ": unknown kind '" + entry.kind + "'");
      continue;
    }
    if (entry.kind == "icon" && (entry.words.empty() || !Icons().count(entry.words[0])))
      errors.push_back("look line " + std::to_string(number) + ": unknown icon");
    (menu ? menuLooks : buttonLooks).emplace(w[menu ? 1 : 0], entry);
  }

  std::vector<MenuImage> images;
  std::set<std::string> files, menusSeen, buttonsSeen;
  // One picture is planned for each file name. Menus sharing a texture get the size and look of
  // the first, and the early return also keeps a label problem from being reported twice.
  auto add = [&](MenuImage image) {
    if (!files.insert(image.file).second) return;
    if (const std::string problem = LabelProblem(image); !problem.empty())
      errors.push_back(image.file + ": " + problem);
    images.push_back(std::move(image));
  };
  for (const Element& e : LayoutElements(layout)) {
    const int w = Pixels(e.w, kMenuScreenWidth), h = Pixels(e.h, kMenuScreenHeight);
    if (e.menu) {
      // Noted before the texture test, so that a look for a menu without a texture is not reported
      // below as belonging to no menu.
      menusSeen.insert(e.name);
      if (e.texture.empty()) continue;
      const auto found = menuLooks.find(e.name);
      // A menu without a look becomes a window with no title.
      const Look l = found != menuLooks.end() ? found->second : Look{"window", {}};
      add(MenuImage{e.texture, w, h, l.kind, l.words, true, false});
      continue;
    }
    buttonsSeen.insert(e.name);
    const auto found = buttonLooks.find(e.name);
    if (found == buttonLooks.end()) {
      if (e.clickable) errors.push_back(e.name + ": a clickable button without a look");
      // The picture of a button without a look is 2 x 2 and fully transparent. KnownKind does not
      // list "field", so a look line cannot ask for it.
      add(MenuImage{e.name + "_off.bmp", 2, 2, "field", {}, false, false});
      continue;
    }
    const Look& l = found->second;
    add(MenuImage{e.name + "_off.bmp", w, h, l.kind, l.words, false, false});
    // Only a clickable button gets a second, lit picture, with the same size and words as the
    // first.
    if (e.clickable) add(MenuImage{e.name + "_on.bmp", w, h, l.kind, l.words, false, true});
  }
  // This has to wait until the whole layout is read. It catches a misspelt name in the look text,
  // which would otherwise go unnoticed.
  for (const auto& [name, l] : menuLooks)
    if (!menusSeen.count(name)) errors.push_back("look of a menu the layout has not: " + name);
  for (const auto& [name, l] : buttonLooks)
    if (!buttonsSeen.count(name)) errors.push_back("look of a button the layout has not: " + name);
  return images;
}

// Draws one planned picture, choosing by kind and using `on` for the lit version. A kind matched
// by no branch gives a fully transparent picture of the planned size.
TextureImage DrawMenuImage(const MenuImage& image) {
  const std::string& kind = image.kind;
  const std::vector<std::string>& words = image.words;
  // Empty when there are no words, in which case the branches below fall to their default: a
  // smiling face, a bronze medal, a red bar.
  const std::string first = words.empty() ? "" : words[0];
  if (kind == "backdrop") {
    // A soft picture: half the pixels, spread by the filtering.
    Canvas c(std::max(1, image.width / 2), std::max(1, image.height / 2));
    Sea(c);
    return c.image;
  }
  Canvas c(image.width, image.height);
  if (kind == "title") {
    Title(c);
  } else if (kind == "window" || kind == "panel") {
    Window(c, Joined(words, 0));
  } else if (kind == "bar") {
    if (image.menu) {
      c.Gradient(0, 0, c.W(), c.H(), 0x143a52, 0x0b2233);
      c.Frame(0, 0, c.W(), c.H(), 0x3f7f9f);
    } else {
      const bool green = first == "green";
      c.Box(green ? 0x6ae884 : 0xf06a5a, green ? 0x2cae4a : 0xb82c2c, green ? 0x1c6a30 : 0x6a1818);
    }
  } else if (kind == "backer") {
    c.Gradient(0, 0, c.W(), c.H(), kPanelTop, kPanelBottom);
    c.Gradient(2, 2, c.W() - 2, 22, kBandTop, kBandBottom);
    c.Fill(2, 22, c.W() - 2, 23, kPanelBorder);
    c.Frame(0, 0, c.W(), c.H(), kPanelBorder, 2);
  } else if (kind == "cross") {
    c.Shape(0, 0, c.W(), c.H(), 0x9cffb4, [](double x, double y) {
      // The lines run from 0.3 to 0.95 of the radius, which leaves the centre of the cross open.
      const bool lines =
          (std::fabs(x) < 0.07 || std::fabs(y) < 0.07) && std::hypot(x, y) > 0.3 && std::hypot(x, y) < 0.95;
      return lines || InRing(x, y, 0.55, 0.66);
    });
  } else if (kind == "button" || kind == "tab") {
    Button(c, Joined(words, 0), image.on, kind == "tab");
  } else if (kind == "icon") {
    Icon(c, first, image.on);
  } else if (kind == "label") {
    // Letters on the key, ringed by the shadow colour: a screen larger than 800 x 600
    // stretches the picture, and its filtering then blends each stroke with the ring
    // rather than with the transparent key, which would dim and break the thin strokes.
    const std::string text = Joined(words, 1);
    const int scale = std::max(1, FitScale(text, c.W() - 2, c.H(), 1));
    // Any first word but "center" means left. Starting at 1 leaves a column for the ring around
    // the letters.
    const int x = first == "center" ? (c.W() - PixelTextWidth(text, scale)) / 2 : 1;
    const int y = (c.H() - kGlyphHeight * scale) / 2;
    // Nine shadow copies, shifted by up to one texel each way, make the ring. The text must follow
    // them or it would be covered.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) c.Text(text, x + dx, y + dy, scale, kShadow, false);
    c.Text(text, x, y, scale, kLabelText, false);
  } else if (kind == "toggle" || kind == "data") {
    c.Box(image.on ? 0x123a52 : kFieldFill, image.on ? 0x0f3046 : kFieldFill,
          image.on ? kButtonLitBorder : kFieldBorder);
    if (kind == "data") {
      const std::string text = Joined(words, 0);
      const int scale = std::max(1, FitScale(text, c.W() - 48, c.H() - 4, 2));
      // The text ends 6 texels before the right edge, so values of different lengths line up on
      // the right.
      c.Text(text, c.W() - 6 - PixelTextWidth(text, scale), (c.H() - kGlyphHeight * scale + 1) / 2, scale,
             image.on ? kButtonLitText : kButtonText, true);
    }
  } else if (kind == "switch") {
    c.Box(image.on ? 0x2c7a4a : kFieldFill, image.on ? 0x1f5a36 : kFieldFill, image.on ? 0x9cf0b0 : kFieldBorder);
    CentredText(c, image.on ? "ON" : "OFF", 2, 2, c.W() - 2, c.H() - 2, 1, image.on ? 0xe0ffe8 : 0x7896a4, true);
  } else if (kind == "row") {
    // An unlit row stays wholly transparent and shows what lies behind it.
    if (image.on) c.Box(kRowLit, MixColours(kRowLit, kPanelBottom, 0.4), 0x5aa0c0);
  } else if (kind == "smiley") {
    Smiley(c, first);
  } else if (kind == "medal") {
    Medal(c, first);
  } else if (kind == "heading") {
    // The 8 texels taken off each way leave room for the rim, which reaches beyond the letters.
    GoldLetters(c, Joined(words, 0), 2, c.W() - 8, c.H() - 8, 12);
  } else if (kind == "picture") {
    c.Fill(0, 0, c.W(), c.H(), kPictureFill);
    c.Frame(0, 0, c.W(), c.H(), kFieldBorder);
  }
  // "clear" and "field": transparent throughout.
  return c.image;
}
