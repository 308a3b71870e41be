// Writes JPEG files in memory with libjpeg for the image tests and benchmarks: grey or
// RGB samples (top row first), baseline or progressive, and a progressive file with its
// last scan repeated, the shape that makes a decoder go over the whole picture once per
// scan.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

inline std::string WriteJpeg(unsigned w, unsigned h, int components, const std::vector<std::uint8_t>& samples,
                             bool progressive = false) {
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = w;
  jpeg.image_height = h;
  jpeg.input_components = components;
  jpeg.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 95, TRUE);
  if (progressive) jpeg_simple_progression(&jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  while (jpeg.next_scanline < h) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(jpeg.next_scanline) * w * components);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&jpeg);
  std::free(buffer);
  return out;
}

// A progressive file with its last scan (from its start-of-scan marker to the end-of-image
// marker) written `repeats` more times.
inline std::string RepeatLastScan(const std::string& progressive, int repeats) {
  const std::size_t scan = progressive.rfind("\xFF\xDA");
  const std::size_t end = progressive.size() - 2;  // the end-of-image marker
  std::string out = progressive.substr(0, end);
  for (int i = 0; i < repeats; ++i) out += progressive.substr(scan, end - scan);
  return out + progressive.substr(end);
}
