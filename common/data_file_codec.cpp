#include "common/data_file_codec.h"

#include <cstdio>

#include "platform/files/files.h"

namespace {

// Every key byte has its high bit set, so every printable character of a plain text is
// stored as a byte outside ASCII; XOR makes the transform its own inverse.
constexpr unsigned char kKey[16] = {0xB7, 0xE1, 0x9C, 0xD4, 0xA3, 0xF8, 0x8B, 0xC6,
                                    0x95, 0xEA, 0xB2, 0xDD, 0x87, 0xF3, 0xAE, 0xC9};

}  // namespace

bool SameFilePath(const char* a, const char* b) { return NativePath(a) == NativePath(b); }

void TransformDataBytes(unsigned char* bytes, size_t count, size_t offset) {
  for (size_t i = 0; i < count; ++i) bytes[i] ^= kKey[(offset + i) & 15u];
}

bool DataFileCodec(const char* source, const char* destination) {
  // Writing a file onto itself would truncate the input before it is read.
  if (!source || !destination || SameFilePath(source, destination)) return false;
  FILE* in = FileOpen(source, "rb");
  if (!in) return false;
  FILE* out = FileOpen(destination, "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  unsigned char chunk[16384];
  size_t offset = 0;
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, in);
    if (got == 0) break;
    TransformDataBytes(chunk, got, offset);
    offset += got;
    if (std::fwrite(chunk, 1, got, out) != got) {
      ok = false;
      break;
    }
  }
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  return CloseChecked(out) && ok;
}

std::string PlainNameWithDecExtension(const char* storedName) {
  const std::string name = storedName ? storedName : "";
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + ".dec";
}

std::string PlainNameDecodedPrefix(const char* storedName) {
  return std::string("decoded_") + (storedName ? storedName : "");
}

std::string PlainNameReplacingLastThree(const char* storedName) {
  const std::string name = storedName ? storedName : "";
  if (name.size() < 4) return name + ".dec";
  return name.substr(0, name.size() - 3) + "dec";
}

std::string PlainNameForProfile(const char* profileName) {
  return std::string(profileName ? profileName : "") + ".dec";
}
