// Small pieces the picture generators share: a hash for repeatable patterns, colour mixing
// and the point-in-polygon test of their shapes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

inline std::uint32_t PictureHash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ c * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0xC2B2AE35u;
  h ^= h >> 15;
  return h;
}
// A hash as a number in 0..1.
inline double HashUnit(std::uint32_t h) { return h / 4294967296.0; }

// 0xRRGGBB colours mixed channel by channel: t 0 gives a, 1 gives b.
inline std::uint32_t MixColours(std::uint32_t a, std::uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// Whether the point lies inside the polygon (even-odd rule).
inline bool InsidePolygon(double x, double y, const std::vector<std::pair<double, double>>& points) {
  bool inside = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const auto [xi, yi] = points[i];
    const auto [xj, yj] = points[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}
