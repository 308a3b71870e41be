// JPEG through libjpeg. libjpeg reports fatal errors through a callback that must not
// return; it jumps back to the decoder here, which then frees the decompressor. Nothing
// with a destructor lives between the jump point and the jump.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/image/image.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool tooManyScans;
};

[[noreturn]] void OnFatalError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}  // warnings of damaged files are not printed

// Called as the decompressor takes in the scans of a file of several, row by row.
void OnProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxJpegScans) return;
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  errors->tooManyScans = true;
  std::longjmp(errors->jump, 1);
}

// Reads the decompressor's header, then its scan lines into `image` (sized by the
// caller-provided callback once the dimensions are known). Returns the status.
ImageStatus Run(jpeg_decompress_struct& jpeg, ErrorManager& errors, const std::uint8_t* data, std::size_t size,
                DecodedImage& image, std::vector<unsigned char>& row) {
  if (setjmp(errors.jump)) return errors.tooManyScans ? ImageStatus::TooLarge : ImageStatus::Corrupt;
  jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&jpeg, TRUE) != JPEG_HEADER_OK) return ImageStatus::Corrupt;
  if (!ImageSizeAllowed(jpeg.image_width, jpeg.image_height)) return ImageStatus::TooLarge;
  if (jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK) return ImageStatus::Corrupt;
  jpeg.out_color_space = JCS_RGB;
  jpeg_start_decompress(&jpeg);
  if (jpeg.output_components != 3) return ImageStatus::Corrupt;
  image.width = jpeg.output_width;
  image.height = jpeg.output_height;
  image.texels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  row.resize(static_cast<std::size_t>(image.width) * 3);
  while (jpeg.output_scanline < jpeg.output_height) {
    const unsigned y = jpeg.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&jpeg, rows, 1) != 1) return ImageStatus::Corrupt;
    std::uint32_t* out = image.texels.data() + static_cast<std::size_t>(y) * image.width;
    for (unsigned x = 0; x < image.width; ++x)
      out[x] = 0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&jpeg);
  return ImageStatus::Ok;
}

}  // namespace

ImageStatus DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& image) {
  jpeg_decompress_struct jpeg{};
  ErrorManager errors{};
  jpeg.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnFatalError;
  errors.base.output_message = OnMessage;
  jpeg_create_decompress(&jpeg);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  jpeg.progress = &progress;
  std::vector<unsigned char> row;
  const ImageStatus status = Run(jpeg, errors, data, size, image, row);
  jpeg_destroy_decompress(&jpeg);
  if (status == ImageStatus::Ok) {
    image.format = ImageFileFormat::Jpeg;
    image.hasAlpha = false;
  }
  return status;
}
