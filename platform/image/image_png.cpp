// PNG through libpng's simplified reader, which handles every colour type and bit depth
// and reports errors through its own status rather than by jumping.
#include <png.h>

#include "platform/image/image.h"

ImageStatus DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return ImageStatus::Corrupt;
  if (!ImageSizeAllowed(png.width, png.height)) {
    png_image_free(&png);
    return ImageStatus::TooLarge;
  }
  image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Bytes B, G, R, A in memory: a little-endian 0xAARRGGBB texel.
  png.format = PNG_FORMAT_BGRA;
  image.texels.assign(static_cast<std::size_t>(png.width) * png.height, 0);
  if (!png_image_finish_read(&png, nullptr, image.texels.data(), 0, nullptr)) {
    png_image_free(&png);
    image.texels.clear();
    return ImageStatus::Corrupt;
  }
  image.format = ImageFileFormat::Png;
  image.width = png.width;
  image.height = png.height;
  return ImageStatus::Ok;
}
