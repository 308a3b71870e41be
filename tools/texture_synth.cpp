#include "tools/texture_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/bmp_writer.h"
#include "tools/picture_helpers.h"
#include "tools/pixel_font.h"
#include "tools/recipe_text.h"

namespace {

constexpr double kTau = 6.283185307179586;

int Wrap(int i, int period) { return ((i % period) + period) % period; }
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Value noise on a lattice that repeats every `period` cells over the unit tile.
double PeriodicNoise(double u, double v, int period, std::uint32_t seed) {
  const double x = u * period, y = v * period;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = Fade(x - ix), fy = Fade(y - iy);
  auto corner = [&](int dx, int dy) {
    return HashUnit(PictureHash(static_cast<std::uint32_t>(Wrap(ix + dx, period)),
                                static_cast<std::uint32_t>(Wrap(iy + dy, period)), seed));
  };
  const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * fx;
  const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * fx;
  return top + (bottom - top) * fy;
}

// Layers of noise, each twice as fine and half as strong; 0..1.
double Fbm(double u, double v, int frequency, int octaves, std::uint32_t seed) {
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * PeriodicNoise(u, v, frequency << o, seed + static_cast<std::uint32_t>(o) * 101u);
    total += amplitude;
    amplitude *= 0.5;
  }
  return sum / total;
}

// The two nearest feature points of a cellular pattern that repeats over the unit tile,
// in cell units, and the nearest one's cell. With a phase the points circle their place,
// a whole number of times per loop.
struct Cells {
  double f1 = 9, f2 = 9;
  std::uint32_t nearest = 0;
};
Cells CellNoise(double u, double v, int period, std::uint32_t seed, bool moving = false, double phase = 0.0) {
  // Half a cell off the tile's edges: the borders between cells, where the lines are,
  // gather around the cells' own edges and so stay clear of the tile's.
  const double x = u * period + 0.5, y = v * period + 0.5;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  Cells cells;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = ix + dx, cy = iy + dy;
      const std::uint32_t id = static_cast<std::uint32_t>(Wrap(cy, period) * period + Wrap(cx, period));
      const std::uint32_t h = PictureHash(id, seed, 7u);
      double px = cx + 0.15 + 0.7 * HashUnit(h);
      double py = cy + 0.15 + 0.7 * HashUnit(PictureHash(h, seed, 11u));
      if (moving) {
        const double turns = 1 + (h >> 28) % 2;
        const double start = HashUnit(PictureHash(h, seed, 13u));
        px = cx + 0.5 + 0.3 * std::cos(kTau * (phase * turns + start));
        py = cy + 0.5 + 0.3 * std::sin(kTau * (phase * turns + start));
      }
      const double d = std::hypot(px - x, py - y);
      if (d < cells.f1) {
        cells.f2 = cells.f1;
        cells.f1 = d;
        cells.nearest = id;
      } else if (d < cells.f2) {
        cells.f2 = d;
      }
    }
  }
  return cells;
}

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

std::uint32_t FromPalette(const std::vector<std::uint32_t>& palette, double t) {
  t = Clamp01(t) * static_cast<double>(palette.size() - 1);
  const size_t i = std::min(static_cast<size_t>(t), palette.size() - 2);
  return MixColours(palette[i], palette[i + 1], t - static_cast<double>(i));
}

// Black is the colour key of keyed textures: a visible texel is never pure black.
std::uint32_t Visible(std::uint32_t colour) { return colour == 0 ? 0x010101u : colour; }

double Ground(const TextureRecipe& r, int number, double u, double v, std::uint32_t seed) {
  const double detail = Fbm(u, v, r.frequency, r.octaves, seed);
  const double grain =
      HashUnit(PictureHash(static_cast<std::uint32_t>(u * 65536), static_cast<std::uint32_t>(v * 65536), seed));
  if (r.style == "sand") {
    // Ripples with a whole number of waves across the tile, bent by the noise.
    const int kx = r.frequency + number % 3, ky = number % 2;
    const double ripple = 0.5 + 0.5 * std::sin(kTau * (kx * u + ky * v) + 3.0 * (detail - 0.5) * 2.0);
    return 0.5 * ripple + 0.4 * detail + 0.1 * grain;
  }
  if (r.style == "silt") return 0.92 * detail + 0.08 * grain;
  if (r.style == "rock") {
    const Cells cells = CellNoise(u, v, r.frequency, seed);
    const double crack = Clamp01(1.0 - (cells.f2 - cells.f1) / 0.08);
    return 0.75 * detail + 0.2 * Clamp01(cells.f1) + 0.05 * grain - 0.45 * crack;
  }
  // gravel: rounded pebbles of their own tone in darker gaps.
  const Cells cells = CellNoise(u, v, r.frequency * 2, seed);
  const double pebble = Clamp01(1.0 - cells.f1 / 0.62);
  const double tone = 0.5 + 0.5 * HashUnit(PictureHash(cells.nearest, seed, 3u));
  return 0.15 + 0.65 * std::sqrt(pebble) * tone + 0.2 * detail * pebble;
}

double Surface(const TextureRecipe& r, double u, double v, double phase, std::uint32_t seed) {
  // Waves with whole numbers of crests across the tile and of periods in the loop.
  double sum = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t h = PictureHash(seed, static_cast<std::uint32_t>(i), 5u);
    const int kx = static_cast<int>(h % 5) - 2, ky = static_cast<int>((h >> 8) % 5) - 2 + (kx == 0 ? 1 : 0);
    const int turns = 1 + static_cast<int>((h >> 16) % 2);
    sum += std::sin(kTau * (kx * u + ky * v + turns * phase + HashUnit(h)));
  }
  const Cells cells = CellNoise(u, v, r.frequency, seed, true, phase);
  const double light = cells.f2 - cells.f1;
  return Clamp01(0.5 + 0.12 * sum + 0.25 * (Fbm(u, v, 2, r.octaves, seed) - 0.5) + 0.3 * Clamp01(1 - light / 0.2));
}

// The caustic net: bright lines on mid grey 128, so that modulating twice leaves grey
// ground as it is and lights it up on the lines.
std::uint32_t Caustic(const TextureRecipe& r, double u, double v, double phase, std::uint32_t seed) {
  const Cells coarse = CellNoise(u, v, r.frequency, seed, true, phase);
  const Cells fine = CellNoise(u, v, r.frequency * 2, seed + 17u, true, phase);
  const double a = Clamp01(1.0 - (coarse.f2 - coarse.f1) / r.width);
  const double b = Clamp01(1.0 - (fine.f2 - fine.f1) / r.width);
  const double line = std::max(a * a, 0.55 * b * b);
  auto channel = [line](double reach) { return static_cast<std::uint32_t>(std::lround(128 + reach * line)); };
  return channel(112) << 16 | channel(124) << 8 | channel(127);
}

bool InsideEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy < 1.0;
}

// Whether the point (-1..1, y down) lies on the emblem's symbol.
bool OnSymbol(const std::string& shape, double x, double y) {
  const double r = std::hypot(x, y), angle = std::atan2(y, x);
  if (shape == "gear") return r > 0.2 && r < (std::sin(8 * angle) > 0 ? 0.62 : 0.48);
  if (shape == "flask")
    return (std::fabs(x) < 0.12 && y > -0.6 && y < -0.1) || (std::fabs(x) < 0.22 && y > -0.68 && y < -0.58) ||
           (y >= -0.1 && y < 0.58 && std::fabs(x) < 0.12 + (y + 0.1) * 0.72);
  if (shape == "shield") {
    const double half = y < 0.05 ? 0.5 : 0.5 * (1.0 - (y - 0.05) / 0.62);
    return y > -0.6 && y < 0.67 && std::fabs(x) < half && !(std::fabs(x) < 0.07 && y > -0.45 && y < 0.45);
  }
  if (shape == "atom") {
    if (r < 0.14) return true;
    for (double a : {0.0, kTau / 6, kTau / 3}) {
      const double p = x * std::cos(a) + y * std::sin(a), q = -x * std::sin(a) + y * std::cos(a);
      if (std::fabs(std::hypot(p / 0.64, q / 0.22) - 1.0) < 0.12) return true;
    }
    return false;
  }
  if (shape == "bolt")
    return InsidePolygon(
        x, y, {{0.15, -0.72}, {-0.36, 0.06}, {-0.03, 0.06}, {-0.2, 0.72}, {0.4, -0.12}, {0.06, -0.12}, {0.32, -0.72}});
  if (shape == "drop")
    return InsideEllipse(x, y, 0, 0.2, 0.38, 0.38) || InsidePolygon(x, y, {{0, -0.66}, {0.33, 0.02}, {-0.33, 0.02}});
  if (shape == "leaf") {
    const double stalk = x - 0.12 * std::sin(3.0 * y);
    if (std::fabs(stalk) < 0.06 && std::fabs(y) < 0.7) return true;
    return InsideEllipse(x, y, 0.2, -0.25, 0.2, 0.09) || InsideEllipse(x, y, -0.22, 0.05, 0.2, 0.09) ||
           InsideEllipse(x, y, 0.18, 0.35, 0.18, 0.08);
  }
  if (shape == "star") {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 10; ++i) {
      const double a = -kTau / 4 + i * kTau / 10, radius = i % 2 == 0 ? 0.68 : 0.28;
      points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return InsidePolygon(x, y, points);
  }
  if (shape == "diver") {
    // A helmeted head over the shoulders, with the round window left open.
    if (InsideEllipse(x, y, 0, -0.28, 0.16, 0.15)) return false;
    return InsideEllipse(x, y, 0, -0.28, 0.3, 0.3) || InsideEllipse(x, y, 0, 0.62, 0.66, 0.42);
  }
  if (shape == "captain")
    return InsideEllipse(x, y, 0, -0.22, 0.24, 0.26) || (std::fabs(x) < 0.34 && y > -0.58 && y < -0.44) ||
           InsideEllipse(x, y, 0, -0.5, 0.26, 0.14) || InsideEllipse(x, y, 0, 0.64, 0.62, 0.4);
  return false;
}

std::uint32_t Emblem(const TextureRecipe& r, int number, int px, int py) {
  const double centre = r.size / 2.0, radius = r.size * 0.47;
  const double x = (px + 0.5 - centre) / radius, y = (py + 0.5 - centre) / radius;
  const double d = std::hypot(x, y);
  if (d > 1.0) return 0;  // the colour key: transparent around the disc
  auto colour = [&r](size_t i) { return r.palette[i % r.palette.size()]; };
  const size_t pick = r.shapes.empty() ? 0 : static_cast<size_t>(number - r.first) % r.shapes.size();
  const std::string shape = r.shapes.empty() ? std::string() : r.shapes[pick];
  std::uint32_t out = MixColours(colour(0), colour(1), Clamp01((y + 1) / 2));
  if (d > 0.88) out = colour(2);
  if (OnSymbol(shape, x, y)) out = MixColours(colour(3), 0xFFFFFFu, 0.25 * Clamp01(-y));
  return Visible(out);
}

// A skill level's picture on a round plate, transparent around it: a ring of ten notches
// round the rim, the first `number` of them lit clockwise from the top, and the number in
// the pixel font in the middle. The palette: plate dark and light, unlit notch, lit notch,
// the figures.
std::uint32_t LevelGauge(const TextureRecipe& r, int number, int px, int py) {
  const double centre = r.size / 2.0, radius = r.size * 0.47;
  const double x = (px + 0.5 - centre) / radius, y = (py + 0.5 - centre) / radius;
  const double d = std::hypot(x, y);
  if (d > 1.0) return 0;
  auto colour = [&r](size_t i) { return r.palette[i % r.palette.size()]; };
  std::uint32_t out = MixColours(colour(1), colour(0), Clamp01((y + 1) / 2));
  if (d > 0.72) {
    // Clockwise from the top: 0 .. 10 notches round the circle, a gap between each two.
    const double turn = std::fmod(std::atan2(x, -y) / kTau + 1.0, 1.0) * 10.0;
    const int notch = static_cast<int>(turn);
    const double within = turn - notch;
    if (d < 0.96 && within > 0.08 && within < 0.92)
      out = notch < number ? colour(3) : colour(2);
    else
      out = MixColours(colour(0), 0x000000u, 0.4);
  }
  // The number, at the largest whole scale whose box keeps inside the ring.
  const std::string figures = std::to_string(number);
  int scale = 1;
  auto fits = [&](int s) {
    const double halfWidth = PixelTextWidth(figures, s) / 2.0 / radius, halfHeight = kGlyphHeight * s / 2.0 / radius;
    return std::hypot(halfWidth, halfHeight) < 0.7;
  };
  while (fits(scale + 1)) ++scale;
  const int left = static_cast<int>(std::lround(centre - PixelTextWidth(figures, scale) / 2.0));
  const int top = static_cast<int>(std::lround(centre - kGlyphHeight * scale / 2.0));
  int column = (px - left) / scale, row = (py - top) / scale;
  if (px >= left && py >= top && row < kGlyphHeight) {
    for (char c : figures) {
      if (column < kGlyphWidth) {
        const std::uint8_t* rows = GlyphRows(c);
        if (column >= 0 && rows != nullptr && (rows[row] >> (kGlyphWidth - 1 - column) & 1)) out = colour(4);
        break;
      }
      column -= kGlyphWidth + 1;
    }
  }
  return Visible(out);
}

// Distance from the point to the segment (ax, ay)-(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = Clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// A speaker's head and shoulders on a round plate, black (transparent) around it; the
// frames of a loop open the mouth by turns, and one of them blinks. The palette: plate
// dark and light, skin, hair, suit, features.
std::uint32_t Portrait(const TextureRecipe& r, int number, int px, int py) {
  const double centre = r.size / 2.0, radius = r.size * 0.48;
  const double x = (px + 0.5 - centre) / radius, y = (py + 0.5 - centre) / radius;
  if (std::hypot(x, y) > 1.0) return 0;
  auto colour = [&r](size_t i) { return r.palette[i % r.palette.size()]; };
  static constexpr double kMouth[] = {0.0, 0.6, 1.0, 0.3, 0.8, 0.1, 0.5, 0.9};
  const int frame = (number - r.first) % 8;
  const double open = kMouth[frame];
  const bool blink = frame == 5;
  std::uint32_t out = MixColours(colour(1), colour(0), Clamp01((y + 1) / 2));
  if (std::hypot(x, y) > 0.93) out = MixColours(colour(4), 0xFFFFFFu, 0.3);
  const double shade = Clamp01(0.5 + 0.6 * x);
  if (InsideEllipse(x, y, 0, 1.0, 0.78, 0.45)) {
    out = MixColours(colour(4), 0x000000u, 0.35 * shade);
    if (std::fabs(x) < 0.2 && y < 0.7) out = MixColours(colour(4), 0xFFFFFFu, 0.35);  // the collar
  }
  if (std::fabs(x) < 0.13 && y > 0.3 && y < 0.68) out = MixColours(colour(2), 0x000000u, 0.25);
  if (InsideEllipse(x, y, 0, -0.18, 0.47, 0.56)) out = colour(3);
  if (InsideEllipse(x, y, 0, -0.06, 0.34, 0.44)) {
    out = MixColours(colour(2), 0x000000u, 0.22 * shade);
    if (InsideEllipse(x, y, 0, -0.46, 0.4, 0.2) && y < -0.33) out = colour(3);  // the fringe
    for (double side : {-1.0, 1.0}) {
      const double ex = 0.13 * side, ey = -0.1;
      if (blink) {
        if (std::fabs(y - ey) < 0.012 && std::fabs(x - ex) < 0.07) out = colour(5);
      } else if (InsideEllipse(x, y, ex, ey, 0.07, 0.045)) {
        out = InsideEllipse(x, y, ex, ey, 0.032, 0.032) ? colour(5) : 0xF0F0F0u;
      }
      if (std::fabs(y - (ey - 0.09)) < 0.014 && std::fabs(x - ex) < 0.08) out = colour(3);  // the brows
    }
    if (std::fabs(x) < 0.03 && y > -0.06 && y < 0.08) out = MixColours(out, 0x000000u, 0.15);
    if (InsideEllipse(x, y, 0, 0.2, 0.11, 0.014 + 0.055 * open))
      out = open > 0.2 ? MixColours(colour(5), 0x300000u, 0.5) : MixColours(colour(2), 0x600000u, 0.5);
  }
  // The headset: an earpiece and the microphone's arm towards the mouth.
  if (InsideEllipse(x, y, 0.36, -0.06, 0.07, 0.11) || SegmentDistance(x, y, 0.36, 0.0, 0.13, 0.22) < 0.018)
    out = 0x303840u;
  return Visible(out);
}

// The mouse pointer: an arrow with its tip at the top left corner, its first palette
// colour as the rim and its second inside, on the colour key.
bool OnArrow(double u, double v) {
  return InsidePolygon(
      u, v, {{0.06, 0.03}, {0.06, 0.82}, {0.26, 0.64}, {0.41, 0.95}, {0.55, 0.88}, {0.40, 0.58}, {0.66, 0.58}});
}
std::uint32_t Pointer(const TextureRecipe& r, int px, int py) {
  const double size = r.size, u = (px + 0.5) / size, v = (py + 0.5) / size, rim = 1.5 / size;
  if (!OnArrow(u, v)) return 0;
  for (const auto& [du, dv] : std::vector<std::pair<double, double>>{{rim, 0}, {-rim, 0}, {0, rim}, {0, -rim}})
    if (!OnArrow(u + du, v + dv)) return Visible(r.palette[0]);
  return Visible(MixColours(r.palette[1 % r.palette.size()], r.palette[0], 0.25 * v));
}

// A particle picture on the colour key's black, by its first shape: "spark" a bright core
// falling off to the edge, "bubble" a thin ring with a highlight, "smoke" a soft noisy
// puff, "fireball" a noisy ball that grows and dims over the frames.
std::uint32_t Glow(const TextureRecipe& r, double u, double v, double phase, std::uint32_t seed) {
  const std::string shape = r.shapes.empty() ? "spark" : r.shapes.front();
  const double dx = u - 0.5, dy = v - 0.5, d = std::sqrt(dx * dx + dy * dy);
  const double noise = Fbm(u, v, r.frequency, r.octaves, seed);
  double t = 0.0;
  if (shape == "bubble") {
    const double ring = (d - 0.38) / 0.06;
    const double hx = u - 0.36, hy = v - 0.34;
    t = std::exp(-ring * ring) * 0.9 + std::exp(-(hx * hx + hy * hy) / 0.004) + (d < 0.38 ? 0.12 : 0.0);
  } else if (shape == "smoke") {
    t = std::max(0.0, 1.0 - d / 0.48) * (0.45 + 0.55 * noise);
  } else if (shape == "fireball") {
    const double radius = 0.2 + 0.28 * phase;
    const double fade = 1.0 - 0.7 * phase;
    t = std::max(0.0, 1.0 - d / radius) * fade * (0.55 + 0.9 * noise);
  } else {
    const double fall = std::max(0.0, 1.0 - d / 0.5);
    t = fall * fall * (0.85 + 0.3 * noise);
  }
  t = std::min(1.0, t);
  return t < 0.04 ? 0u : Visible(FromPalette(r.palette, t));
}

bool ParseColour(const std::string& word, std::uint32_t& colour) {
  if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  colour = static_cast<std::uint32_t>(std::stoul(word, nullptr, 16));
  return true;
}

bool KnownStyle(const std::string& style) {
  for (const char* known :
       {"sand", "silt", "rock", "gravel", "surface", "caustic", "emblem", "level", "portrait", "pointer", "glow"})
    if (style == known) return true;
  return false;
}

// Checks a finished block; an empty text means it is usable.
std::string Problem(const TextureRecipe& r) {
  if (r.pattern.empty()) return "no files";
  const size_t conversions = std::count(r.pattern.begin(), r.pattern.end(), '%');
  const bool numbered = r.pattern.find("%d") != std::string::npos || r.pattern.find("%02d") != std::string::npos;
  if (conversions > 1 || (conversions == 1 && !numbered)) return "the pattern may hold one %d or %02d only";
  if (r.pattern.find('/') != std::string::npos || r.pattern.find("..") != std::string::npos)
    return "a file name, not a path";
  if (r.first < 0 || r.last < r.first || r.last - r.first > 999) return "bad number range";
  if (!numbered && r.first != r.last) return "several files need a number in the pattern";
  if (r.size < 8 || r.size > 1024) return "size out of 8..1024";
  if (!KnownStyle(r.style)) return "unknown style '" + r.style + "'";
  if (r.palette.size() < 2) return "a palette needs two colours or more";
  if (r.frequency < 1 || r.frequency > 64 || r.octaves < 1 || r.octaves > 8) return "frequency or octaves out of range";
  if (!(r.width >= 0.01 && r.width <= 1.0)) return "width out of 0.01..1";
  if (r.frames < 0 || r.frames > 1000) return "frames out of range";
  return "";
}

}  // namespace

std::vector<TextureRecipe> ParseTextureRecipes(const std::string& text, std::vector<std::string>& errors) {
  return ReadRecipeBlocks<TextureRecipe>(
      text, errors,
      [](const std::string& name) {
        TextureRecipe recipe;
        recipe.name = name;
        return recipe;
      },
      [](TextureRecipe& current, int, const std::string& key, std::istringstream& words,
         const std::function<void(const std::string&)>&) {
        bool ok = true;
        if (key == "files") {
          ok = static_cast<bool>(words >> current.pattern);
          if (ok && !(words >> current.first >> current.last)) current.first = current.last = 0;
        } else if (key == "folder") {
          ok = static_cast<bool>(words >> current.folder) && current.folder.find("..") == std::string::npos;
        } else if (key == "size") {
          ok = static_cast<bool>(words >> current.size);
        } else if (key == "style") {
          ok = static_cast<bool>(words >> current.style);
        } else if (key == "palette") {
          current.palette.clear();
          std::string word;
          while (ok && words >> word) {
            std::uint32_t colour = 0;
            ok = ParseColour(word, colour);
            current.palette.push_back(colour);
          }
        } else if (key == "frequency") {
          ok = static_cast<bool>(words >> current.frequency);
        } else if (key == "octaves") {
          ok = static_cast<bool>(words >> current.octaves);
        } else if (key == "seed") {
          ok = static_cast<bool>(words >> current.seed);
        } else if (key == "width") {
          ok = static_cast<bool>(words >> current.width);
        } else if (key == "frames") {
          ok = static_cast<bool>(words >> current.frames);
        } else if (key == "shapes") {
          current.shapes.clear();
          std::string word;
          while (words >> word) current.shapes.push_back(word);
        } else {
          return RecipeKey::kUnknown;
        }
        return ok ? RecipeKey::kRead : RecipeKey::kBadValue;
      },
      [](TextureRecipe& current) { return Problem(current); });
}

std::string TextureFileName(const TextureRecipe& recipe, int number) {
  std::string name = recipe.pattern;
  char digits[16];
  if (const size_t at = name.find("%02d"); at != std::string::npos) {
    std::snprintf(digits, sizeof digits, "%02d", number);
    return name.replace(at, 4, digits);
  }
  if (const size_t at = name.find("%d"); at != std::string::npos) return name.replace(at, 2, std::to_string(number));
  return name;
}

TextureImage SynthesiseTexture(const TextureRecipe& r, int number) {
  TextureImage image;
  image.width = image.height = r.size;
  image.texels.resize(static_cast<size_t>(r.size) * r.size);
  const std::uint32_t seed = r.seed * 1000u + static_cast<std::uint32_t>(number);
  // Animated styles keep one pattern and move it: frame k of a loop of n is phase k / n.
  const int loop = r.frames > 0 ? r.frames : r.last - r.first + 1;
  const double phase = static_cast<double>(number - r.first) / loop;
  for (int py = 0; py < r.size; ++py) {
    for (int px = 0; px < r.size; ++px) {
      const double u = (px + 0.5) / r.size, v = (py + 0.5) / r.size;
      std::uint32_t colour;
      if (r.style == "emblem") {
        colour = Emblem(r, number, px, py);
      } else if (r.style == "level") {
        colour = LevelGauge(r, number, px, py);
      } else if (r.style == "portrait") {
        colour = Portrait(r, number, px, py);
      } else if (r.style == "pointer") {
        colour = Pointer(r, px, py);
      } else if (r.style == "glow") {
        colour = Glow(r, u, v, phase, seed);
      } else if (r.style == "caustic") {
        colour = Caustic(r, u, v, phase, r.seed);
      } else if (r.style == "surface") {
        colour = Visible(FromPalette(r.palette, Surface(r, u, v, phase, r.seed)));
      } else {
        colour = Visible(FromPalette(r.palette, Ground(r, number, u, v, seed)));
      }
      image.texels[static_cast<size_t>(py) * r.size + px] = colour;
    }
  }
  return image;
}

bool ParseHexColour(const std::string& word, std::uint32_t& colour) { return ParseColour(word, colour); }
double TileNoise(double u, double v, int frequency, int octaves, std::uint32_t seed) {
  return Fbm(u, v, frequency, octaves, seed);
}
std::uint32_t NotColourKey(std::uint32_t colour) { return Visible(colour); }

std::string TextureBmp(const TextureImage& image) { return Bmp24(image.width, image.height, image.texels); }
