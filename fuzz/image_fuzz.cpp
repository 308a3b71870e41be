// Any bytes given to the image readers (BMP, PNG, JPEG by their content): they must
// refuse or decode them within their buffers.
#include <cstddef>
#include <cstdint>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodedImage image;
  if (DecodeImage(data, size, image) == ImageStatus::Ok) {
    if (image.texels.size() != static_cast<std::size_t>(image.width) * image.height) __builtin_trap();
    ApplyColourKey(image, 0xFF000000u);
    // Filtering is plain arithmetic over the texels; small images cover it without
    // spending the run on large ones.
    if ((image.width > 1 || image.height > 1) && image.texels.size() <= 4096) Downsample(image, MipFilter::Triangle);
  }
  return 0;
}
