/*
 * Turns an encoded image in memory into 32-bit texels and produces resized copies of such images.
 * DecodeImage picks a decoder from the leading bytes and hands back either a complete image or an
 * empty one. Downsample is Resample with halved sides, and Resample works from two lists of
 * weighted source texels, one per axis, which AxisTaps builds before the pixel loops run. Nothing
 * is kept between calls, so results depend on the arguments alone.
 */
#include "platform/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool ImageSizeAllowed(std::uint64_t width, std::uint64_t height) {
  // The side limits are tested before the product, so the multiplication sees at most 16384 x
  // 16384 = 2^28 and cannot wrap. A 16384 x 1024 image has exactly 2^24 texels and still passes.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImageTexels;
}

ImageFileFormat DetectImageFormat(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each size test stands before the bytes it guards, so empty or very short data falls through to
  // Unknown without being read.
  if (size >= 8 && std::memcmp(p, kPng, 8) == 0) return ImageFileFormat::Png;
  if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return ImageFileFormat::Jpeg;
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') return ImageFileFormat::Bmp;
  return ImageFileFormat::Unknown;
}

ImageStatus DecodeImage(const void* data, std::size_t size, DecodedImage& image) {
  image = DecodedImage();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  ImageStatus status = ImageStatus::UnknownFormat;
  switch (DetectImageFormat(data, size)) {
    case ImageFileFormat::Bmp:
      status = DecodeBmp(bytes, size, image);
      break;
    case ImageFileFormat::Png:
      status = DecodePng(bytes, size, image);
      break;
    case ImageFileFormat::Jpeg:
      status = DecodeJpeg(bytes, size, image);
      break;
    case ImageFileFormat::Unknown:
      break;
  }
  // A decoder may already have set the size or filled some texels when it fails, so the partial
  // result is dropped here.
  if (status != ImageStatus::Ok) image = DecodedImage();
  return status;
}

void ApplyColourKey(DecodedImage& image, std::uint32_t key) {
  if (key == 0) return;
  bool keyed = false;
  for (std::uint32_t& texel : image.texels) {
    // The alpha byte takes part in the comparison: in an opaque image 0xFFFF00FF matches magenta,
    // while 0x00FF00FF matches nothing.
    if (texel == key) {
      texel = 0;
      keyed = true;
    }
  }
  if (keyed) image.hasAlpha = true;
}

unsigned FullMipCount(unsigned width, unsigned height) {
  unsigned levels = 1;
  // Halving rounds down and a side that reaches 1 stays there, as in Downsample: 5 x 3, 2 x 1, 1 x
  // 1 gives 3 levels.
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

namespace {

// Source taps of one destination texel along one axis, with their weights.
struct Taps {
  std::vector<unsigned> index;
  std::vector<float> weight;
};

unsigned Mirror(long i, unsigned size) {
  const long n = static_cast<long>(size);
  if (n == 1) return 0;
  const long period = 2 * n;
  // The inner remainder can be negative, hence the added period. The edge texel is repeated: for
  // size 4, index -1 gives m = 7 and texel 0, and index 4 gives texel 3.
  long m = ((i % period) + period) % period;
  return static_cast<unsigned>(m < n ? m : period - 1 - m);
}

// Box: the source texels the destination texel covers, weighted by coverage. Triangle:
// a tent twice that wide centred on the destination texel, mirrored at the edges.
// Point: the source texel under the destination texel's centre.
std::vector<Taps> AxisTaps(unsigned source, unsigned dest, MipFilter filter) {
  std::vector<Taps> taps(dest);
  const double scale = static_cast<double>(source) / dest;
  for (unsigned d = 0; d < dest; ++d) {
    Taps& t = taps[d];
    const double centre = (d + 0.5) * scale;
    if (filter == MipFilter::Point) {
      t.index.push_back(std::min(source - 1, static_cast<unsigned>(centre)));
      t.weight.push_back(1.0f);
    } else if (filter == MipFilter::Box) {
      const double lo = d * scale, hi = (d + 1) * scale;
      for (long s = static_cast<long>(std::floor(lo)); s < static_cast<long>(std::ceil(hi)); ++s) {
        // Reducing 5 texels to 2 makes scale 2.5, so the first destination texel covers 1, 1 and
        // 0.5 of texels 0 to 2, with weights 0.4, 0.4 and 0.2.
        const double cover = std::min<double>(s + 1, hi) - std::max<double>(s, lo);
        if (cover <= 0) continue;
        t.index.push_back(std::min(source - 1, static_cast<unsigned>(s)));
        t.weight.push_back(static_cast<float>(cover / scale));
      }
    } else {
      // The radius never drops below 1, or enlarging would leave some destination texels without a
      // tap. Reducing 4 to 2 gives the first texel centre 1 and radius 2, so texels -1 to 2 weigh
      // 0.25, 0.75, 0.75, 0.25 before division by their total of 2. Texel -1 mirrors to 0, which
      // is then listed twice and adds up in Resample.
      const double radius = std::max(1.0, scale);
      double total = 0;
      for (long s = static_cast<long>(std::floor(centre - radius)); s <= static_cast<long>(std::ceil(centre + radius));
           ++s) {
        const double w = 1.0 - std::fabs(s + 0.5 - centre) / radius;
        if (w <= 0) continue;
        t.index.push_back(Mirror(s, source));
        t.weight.push_back(static_cast<float>(w));
        total += w;
      }
      for (float& w : t.weight) w = static_cast<float>(w / total);
    }
  }
  return taps;
}

}  // namespace

DecodedImage Downsample(const DecodedImage& source, MipFilter filter) {
  return Resample(source, source.width > 1 ? source.width / 2 : 1, source.height > 1 ? source.height / 2 : 1, filter);
}

DecodedImage Resample(const DecodedImage& source, unsigned width, unsigned height, MipFilter filter) {
  DecodedImage out;
  out.format = source.format;
  out.hasAlpha = source.hasAlpha;
  out.width = width;
  out.height = height;
  out.texels.resize(static_cast<std::size_t>(out.width) * out.height);
  const std::vector<Taps> xs = AxisTaps(source.width, out.width, filter);
  const std::vector<Taps> ys = AxisTaps(source.height, out.height, filter);
  for (unsigned y = 0; y < out.height; ++y) {
    for (unsigned x = 0; x < out.width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (std::size_t j = 0; j < ys[y].index.size(); ++j) {
        for (std::size_t i = 0; i < xs[x].index.size(); ++i) {
          // The filters are separable, so the weight of a source texel is the product of its two
          // axis weights.
          const float w = xs[x].weight[i] * ys[y].weight[j];
          const std::uint32_t texel = source.At(xs[x].index[i], ys[y].index[j]);
          for (int c = 0; c < 4; ++c) sum[c] += w * static_cast<float>((texel >> (8 * c)) & 0xFF);
        }
      }
      std::uint32_t texel = 0;
      for (int c = 0; c < 4; ++c) {
        // Float weights may sum to slightly more than 1, so the value is rounded and clamped
        // before it is packed; a result of 256 would spill into the next channel.
        const float v = std::min(255.0f, std::max(0.0f, std::round(sum[c])));
        texel |= static_cast<std::uint32_t>(v) << (8 * c);
      }
      out.texels[static_cast<std::size_t>(y) * out.width + x] = texel;
    }
  }
  return out;
}
