// Image files decoded into 32-bit A8R8G8B8 texels (0xAARRGGBB, top row first): BMP
// (1, 4, 8, 16, 24 and 32 bits, bit fields, RLE4 and RLE8, either row order), PNG and
// JPEG. The format is recognised from the content, never from the file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ImageFileFormat { Unknown, Bmp, Png, Jpeg };

struct DecodedImage {
  ImageFileFormat format = ImageFileFormat::Unknown;
  unsigned width = 0, height = 0;
  // True when the file carries transparency (an alpha channel, alpha bit field or
  // transparent palette entries); otherwise every texel has alpha 255.
  bool hasAlpha = false;
  std::vector<std::uint32_t> texels;  // width x height

  std::uint32_t At(unsigned x, unsigned y) const { return texels[static_cast<std::size_t>(y) * width + x]; }
};

enum class ImageStatus { Ok, UnknownFormat, Corrupt, TooLarge };

// Images larger than this on a side, or with more texels in all, are refused before
// anything is allocated for them.
constexpr unsigned kMaxImageSide = 16384;
constexpr std::size_t kMaxImageTexels = std::size_t{1} << 24;
// A JPEG of more scans than this is refused (TooLarge) when the scan past them begins:
// each scan is decoded over the whole picture, and a scan can take a few bytes only.
// Progressive encoders write about ten.
constexpr int kMaxJpegScans = 64;

ImageFileFormat DetectImageFormat(const void* data, std::size_t size);
// On any status but Ok the image is left empty.
ImageStatus DecodeImage(const void* data, std::size_t size, DecodedImage& image);

ImageStatus DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image);
ImageStatus DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& image);
ImageStatus DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& image);

// Shared size check of the decoders.
bool ImageSizeAllowed(std::uint64_t width, std::uint64_t height);

// Every texel equal to `key` (all 32 bits) becomes transparent black 0x00000000. A key of
// 0 means no key.
void ApplyColourKey(DecodedImage& image, std::uint32_t key);

// Filters of the mip chain.
enum class MipFilter { Point, Box, Triangle };
// The next smaller level: each side halved (at least 1). Edges are mirrored for the
// triangle filter.
DecodedImage Downsample(const DecodedImage& source, MipFilter filter);
// Any other size: each destination texel filters the source texels it covers (box), a
// tent over twice that span (triangle, at least one texel wide, so enlarging
// interpolates linearly), or takes the one under its centre (point).
DecodedImage Resample(const DecodedImage& source, unsigned width, unsigned height, MipFilter filter);
// Number of levels of the full chain down to 1 x 1.
unsigned FullMipCount(unsigned width, unsigned height);
