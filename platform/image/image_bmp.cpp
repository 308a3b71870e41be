// BMP reader: the file header, a core (12-byte) or info (40 to 124-byte) header, an
// optional palette and bit masks, then rows bottom-up (positive height) or top-down
// (negative height), each padded to 4 bytes; or RLE8 / RLE4 runs.
#include <algorithm>
#include <cstring>

#include "platform/image/image.h"

namespace {

// Assembling values byte by byte works at any alignment and on any host byte order.
std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a bit-field pixel widened to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    // A zero mask means the channel is absent. It has to leave here, since the search below for
    // the lowest set bit would never end.
    if (!mask) return;
    while (!((mask >> shift) & 1u)) ++shift;
    max = mask >> shift;
  }
  std::uint32_t Get(std::uint32_t pixel, std::uint32_t absent) const {
    if (!mask) return absent;
    const std::uint32_t v = (pixel & mask) >> shift;
    // Scales 0..max to 0..255, rounded to nearest. With a 5-bit mask max is 31, so 16 becomes
    // (4080 + 15) / 31 = 132 and 31 becomes 255. The product is 64-bit because a wide mask times
    // 255 overflows 32 bits.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
  }
};

// The header reduced to what the row decoders need. The sides are 64-bit so that the most negative
// 32-bit height can be negated.
struct Layout {
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  unsigned bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::vector<std::uint32_t> palette;
};

// Fills the layout and the offset of the pixel data, checking each part of the header before using
// it. On false the layout keeps whatever was read so far, and DecodeBmp uses the sides in it to
// choose the status.
bool ReadLayout(const std::uint8_t* data, std::size_t size, Layout& layout, std::size_t& pixelOffset) {
  // 26 bytes are the file header plus the smallest info header. This also keeps size - 14 below
  // from wrapping.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  pixelOffset = Le32(data + 10);
  const std::uint8_t* h = data + 14;
  const std::uint32_t headerSize = Le32(h);
  if (headerSize < 12 || headerSize > size - 14) return false;
  std::size_t paletteEntry = 4;
  if (headerSize == 12) {
    layout.width = Le16(h + 4);
    layout.height = Le16(h + 6);
    layout.bits = Le16(h + 10);
    // Palettes behind the 12-byte header have three bytes per entry, without the filler byte of
    // the later ones.
    paletteEntry = 3;
  } else {
    if (headerSize < 40) return false;
    layout.width = static_cast<std::int32_t>(Le32(h + 4));
    layout.height = static_cast<std::int32_t>(Le32(h + 8));
    layout.bits = Le16(h + 14);
    layout.compression = Le32(h + 16);
  }
  if (layout.height < 0) {
    layout.topDown = true;
    layout.height = -layout.height;
  }
  if (layout.width <= 0 || layout.height <= 0 || !ImageSizeAllowed(layout.width, layout.height)) return false;

  std::size_t after = 14 + headerSize;  // where masks or the palette start
  if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
    if (layout.bits != 16 && layout.bits != 32) return false;
    const unsigned count = layout.compression == kAlphaBitFields ? 4 : 3;
    // Longer headers hold the masks themselves: three masks need 40 + 12 = 52 bytes. After a
    // shorter header they follow it in the file and push back the start of what comes next.
    if (headerSize >= 40 + 4 * count) {
      for (unsigned i = 0; i < count; ++i) layout.masks[i] = Le32(h + 40 + 4 * i);
    } else {
      if (size - after < 4 * count) return false;
      for (unsigned i = 0; i < count; ++i) layout.masks[i] = Le32(data + after + 4 * i);
      after += 4 * count;
    }
    if (headerSize >= 56) layout.masks[3] = Le32(h + 52);
  } else if (layout.compression == kRgb) {
    if (layout.bits == 16) {
      layout.masks[0] = 0x7C00;
      layout.masks[1] = 0x03E0;
      layout.masks[2] = 0x001F;
    } else if (layout.bits == 32 || layout.bits == 24) {
      layout.masks[0] = 0x00FF0000;
      layout.masks[1] = 0x0000FF00;
      layout.masks[2] = 0x000000FF;
      // Without an alpha mask in the header the fourth byte of a 32-bit pixel is ignored and the
      // texel is opaque.
      if (layout.bits == 32 && headerSize >= 56) layout.masks[3] = Le32(h + 52);
    } else if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8) {
      return false;
    }
  } else if (layout.compression == kRle8) {
    // Run-length data is accepted bottom-up only, which is the order DecodeRle writes in.
    if (layout.bits != 8 || layout.topDown) return false;
  } else if (layout.compression == kRle4) {
    if (layout.bits != 4 || layout.topDown) return false;
  } else {
    return false;
  }

  if (layout.bits <= 8) {
    std::uint32_t count = headerSize >= 40 ? Le32(h + 32) : 0;
    const std::uint32_t full = 1u << layout.bits;
    // Zero stands for a full palette, and larger counts are cut to what the pixel bits can
    // address, 16 for 4-bit pixels.
    if (count == 0 || count > full) count = full;
    // A palette cut short by the pixel data (or the file end) keeps what is there.
    std::size_t end = pixelOffset > after && pixelOffset <= size ? pixelOffset : size;
    // The checks above keep the palette start within the file, so this difference cannot wrap. It
    // may be zero, which leaves an empty palette and every index black.
    const std::size_t available = (end - after) / paletteEntry;
    if (available < count) count = static_cast<std::uint32_t>(available);
    layout.palette.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = data + after + i * paletteEntry;
      // Entries are stored blue, green, red. A fourth byte, if present, is not used as alpha.
      layout.palette[i] = 0xFF000000u | (e[2] << 16) | (e[1] << 8) | e[0];
    }
  }
  // DecodeBmp subtracts the offset from the size, so it must lie inside the file.
  return pixelOffset < size;
}

// An index past the end of a short palette gives opaque black instead of reading outside it.
std::uint32_t PaletteColour(const Layout& layout, std::uint32_t index) {
  return index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
}

bool DecodeRows(const std::uint8_t* pixels, std::size_t size, const Layout& layout, DecodedImage& image) {
  // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16
  // bytes.
  const std::size_t stride = ((static_cast<std::size_t>(layout.width) * layout.bits + 31) / 32) * 4;
  // Dividing the size avoids a product of stride and height.
  if (size / stride < static_cast<std::size_t>(layout.height)) return false;
  const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]), alpha(layout.masks[3]);
  for (std::int64_t row = 0; row < layout.height; ++row) {
    const std::uint8_t* src = pixels + static_cast<std::size_t>(row) * stride;
    const std::int64_t y = layout.topDown ? row : layout.height - 1 - row;
    std::uint32_t* out = image.texels.data() + static_cast<std::size_t>(y) * image.width;
    for (std::int64_t x = 0; x < layout.width; ++x) {
      if (layout.bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * layout.bits;
        // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0; with 1 bit, pixel 10 is in byte 1, shifted by 5.
        const unsigned shift = 8 - layout.bits - (bit % 8);
        out[x] = PaletteColour(layout, (src[bit / 8] >> shift) & ((1u << layout.bits) - 1));
        continue;
      }
      std::uint32_t p;
      if (layout.bits == 16) {
        p = Le16(src + x * 2);
      } else if (layout.bits == 24) {
        // Read as three single bytes, since a 4-byte read of the last pixel could run past the end
        // of the data.
        p = src[x * 3] | (src[x * 3 + 1] << 8) | (src[x * 3 + 2] << 16);
      } else {
        p = Le32(src + x * 4);
      }
      out[x] = (alpha.Get(p, 255) << 24) | (red.Get(p, 0) << 16) | (green.Get(p, 0) << 8) | blue.Get(p, 0);
    }
  }
  return true;
}

// RLE8 / RLE4: (count, value) runs; (0, 0) ends a row, (0, 1) the image, (0, 2, dx, dy)
// moves; (0, n >= 3) is followed by n literal indices padded to a 16-bit boundary.
// Texels no run reaches keep palette entry 0.
bool DecodeRle(const std::uint8_t* p, std::size_t size, const Layout& layout, DecodedImage& image) {
  const bool four = layout.compression == kRle4;
  std::fill(image.texels.begin(), image.texels.end(), PaletteColour(layout, 0));
  std::int64_t x = 0, row = 0;  // row counts from the bottom
  // Writes one index and steps right. Pixels beyond the picture are dropped but x still advances,
  // so an overlong run does not wrap into the next row.
  auto put = [&](std::uint32_t index) {
    if (x < layout.width && row < layout.height)
      image.texels[static_cast<std::size_t>(layout.height - 1 - row) * image.width + x] = PaletteColour(layout, index);
    ++x;
  };
  std::size_t pos = 0;
  while (pos + 2 <= size) {
    const unsigned count = p[pos], value = p[pos + 1];
    pos += 2;
    if (count > 0) {
      // An RLE4 run alternates between the two halves of the value, high one first: count 5 with
      // 0x12 gives 1, 2, 1, 2, 1.
      for (unsigned i = 0; i < count; ++i) put(four ? ((i % 2) ? value & 0xF : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (pos + 2 > size) return false;
      // Moves are only added up here; put checks the position when something is drawn.
      x += p[pos];
      row += p[pos + 1];
      pos += 2;
    } else {
      // Two RLE4 indices share a byte, so 5 literals take 3 bytes, and the padding below makes
      // that 4.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (size - pos < bytes) return false;
      for (unsigned i = 0; i < value; ++i)
        put(four ? ((i % 2) ? p[pos + i / 2] & 0xF : p[pos + i / 2] >> 4) : p[pos + i]);
      // The padding may step one byte past the end if the file stops there; the loop condition
      // then ends decoding.
      pos += bytes + (bytes % 2);
    }
    // Once the top row is done nothing more can be drawn, so a missing end marker does no harm.
    if (row >= layout.height) return true;
  }
  // Data that ends without its end marker keeps what was decoded.
  return true;
}

}  // namespace

ImageStatus DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image) {
  Layout layout;
  std::size_t offset = 0;
  if (!ReadLayout(data, size, layout, offset)) {
    // The width must be positive here because a negative one would convert to a huge unsigned
    // value and be reported as TooLarge.
    return size >= 2 && data[0] == 'B' && data[1] == 'M' && layout.width > 0 &&
                   !ImageSizeAllowed(layout.width, layout.height)
               ? ImageStatus::TooLarge
               : ImageStatus::Corrupt;
  }
  image.format = ImageFileFormat::Bmp;
  image.width = static_cast<unsigned>(layout.width);
  image.height = static_cast<unsigned>(layout.height);
  image.hasAlpha = layout.masks[3] != 0;
  const bool rle = layout.compression == kRle8 || layout.compression == kRle4;
  // Run-length data has no fixed size per row, so only plain rows can be checked in advance.
  if (!rle) {
    // Check the rows are all there before the texels are allocated.
    const std::size_t stride = ((static_cast<std::size_t>(layout.width) * layout.bits + 31) / 32) * 4;
    if ((size - offset) / stride < static_cast<std::size_t>(layout.height)) return ImageStatus::Corrupt;
  }
  image.texels.assign(static_cast<std::size_t>(layout.width) * layout.height, 0);
  const bool ok = rle ? DecodeRle(data + offset, size - offset, layout, image)
                      : DecodeRows(data + offset, size - offset, layout, image);
  return ok ? ImageStatus::Ok : ImageStatus::Corrupt;
}
