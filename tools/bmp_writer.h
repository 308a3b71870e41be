// Writes BMP files: any header size, depth, compression, masks and palette (the tests' image
// fixtures), and the plain 24-bit pictures of the texture generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline void Put16(std::string& s, std::uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
inline void Put32(std::string& s, std::uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

struct BmpSpec {
  int width = 3, height = 2;  // height < 0: rows stored top row first
  unsigned bits = 24;
  std::uint32_t compression = 0;
  unsigned headerSize = 40;
  std::vector<std::uint32_t> masks;  // after a 40-byte header, or inside a larger one
  std::vector<std::uint32_t> palette;
};

// A BMP file around `pixels` (the stored pixel bytes).
inline std::string MakeBmp(const BmpSpec& s, const std::string& pixels) {
  std::string h;
  Put32(h, s.headerSize);
  if (s.headerSize == 12) {
    Put16(h, s.width), Put16(h, s.height), Put16(h, 1), Put16(h, s.bits);
  } else {
    Put32(h, s.width), Put32(h, static_cast<std::uint32_t>(s.height)), Put16(h, 1), Put16(h, s.bits);
    Put32(h, s.compression), Put32(h, static_cast<std::uint32_t>(pixels.size())), Put32(h, 2835), Put32(h, 2835);
    Put32(h, static_cast<std::uint32_t>(s.palette.size())), Put32(h, 0);
    for (std::uint32_t m : s.masks)
      if (s.headerSize > 40) Put32(h, m);
    h.resize(s.headerSize, '\0');
  }
  std::string extra;
  if (s.headerSize == 40)
    for (std::uint32_t m : s.masks) Put32(extra, m);
  for (std::uint32_t c : s.palette) {
    extra += char(c & 0xFF), extra += char((c >> 8) & 0xFF), extra += char((c >> 16) & 0xFF);
    if (s.headerSize != 12) extra += '\0';
  }
  std::string file = "BM";
  const std::uint32_t offset = 14 + static_cast<std::uint32_t>(h.size() + extra.size());
  Put32(file, offset + static_cast<std::uint32_t>(pixels.size())), Put32(file, 0), Put32(file, offset);
  return file + h + extra + pixels;
}

// Stored rows of raw pixel values (indices or packed colours), given top row first.
inline std::string PackRows(const BmpSpec& s, const std::vector<std::vector<std::uint32_t>>& topFirst) {
  std::string out;
  for (std::size_t r = 0; r < topFirst.size(); ++r) {
    const auto& row = s.height < 0 ? topFirst[r] : topFirst[topFirst.size() - 1 - r];
    std::string bytes;
    unsigned bitPos = 0;
    for (std::uint32_t v : row) {
      if (s.bits < 8) {
        if (bitPos % 8 == 0) bytes += '\0';
        bytes.back() = char(static_cast<unsigned char>(bytes.back()) | (v << (8 - s.bits - bitPos % 8)));
        bitPos += s.bits;
      } else {
        for (unsigned b = 0; b < s.bits / 8; ++b) bytes += char((v >> (8 * b)) & 0xFF);
      }
    }
    while (bytes.size() % 4) bytes += '\0';
    out += bytes;
  }
  return out;
}

// A 24-bit bottom-up BMP of w x h texels given as 0xRRGGBB (alpha ignored), top row first.
inline std::string Bmp24(int w, int h, const std::vector<std::uint32_t>& texels) {
  const BmpSpec spec{w, h, 24, 0, 40, {}, {}};
  std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[y].push_back(texels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF);
  return MakeBmp(spec, PackRows(spec, rows));
}
