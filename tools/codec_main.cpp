// brinemoor-codec: converts between the stored form of a data file and its plain text.
//   brinemoor-codec IN OUT     encodes a plain file, or decodes a stored one (one transform)
//   brinemoor-codec -p STORED  prints the plain text of a stored file
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_file_codec.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "-p") == 0) {
    FILE* in = std::fopen(argv[2], "rb");
    if (!in) {
      std::fprintf(stderr, "brinemoor-codec: cannot open %s\n", argv[2]);
      return 1;
    }
    std::vector<unsigned char> chunk(16384);
    size_t offset = 0;
    size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
      TransformDataBytes(chunk.data(), got, offset);
      offset += got;
      std::fwrite(chunk.data(), 1, got, stdout);
    }
    std::fclose(in);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN OUT | %s -p STORED\n", argv[0], argv[0]);
    return 2;
  }
  if (!DataFileCodec(argv[1], argv[2])) {
    std::fprintf(stderr, "brinemoor-codec: cannot convert %s to %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
