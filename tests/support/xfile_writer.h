// Builds ".x" model files for tests: the binary form token by token, and the compressed
// forms of any body, cut into small MSZIP blocks so that blocks refer back into earlier
// ones.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class XBinaryWriter {
 public:
  // With `listPerNumber` every number is written as a list of its own, the longest way
  // the format allows.
  explicit XBinaryWriter(bool doubles = false, bool listPerNumber = false)
      : doubles_(doubles), listPerNumber_(listPerNumber) {}

  XBinaryWriter& Name(const std::string& s) { return Word(1).Dword(static_cast<std::uint32_t>(s.size())).Raw(s); }
  XBinaryWriter& String(const std::string& s) {
    return Word(2).Dword(static_cast<std::uint32_t>(s.size())).Raw(s).Word(20);
  }
  XBinaryWriter& Ints(std::initializer_list<std::uint32_t> values) {
    if (!listPerNumber_) Word(6).Dword(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t v : values) {
      if (listPerNumber_) Word(6).Dword(1);
      Dword(v);
    }
    return *this;
  }
  XBinaryWriter& Floats(std::initializer_list<double> values) {
    if (!listPerNumber_) Word(7).Dword(static_cast<std::uint32_t>(values.size()));
    for (double v : values) {
      if (listPerNumber_) Word(7).Dword(1);
      if (doubles_) {
        Bytes(&v, 8);
      } else {
        const float f = static_cast<float>(v);
        Bytes(&f, 4);
      }
    }
    return *this;
  }
  XBinaryWriter& Open() { return Word(10); }
  XBinaryWriter& Close() { return Word(11); }
  XBinaryWriter& Word(std::uint16_t v) { return Bytes(&v, 2); }
  XBinaryWriter& Dword(std::uint32_t v) { return Bytes(&v, 4); }
  XBinaryWriter& Raw(const std::string& s) { return Bytes(s.data(), s.size()); }

  // The finished file: header then body.
  std::string File() const { return std::string("xof 0302bin ") + (doubles_ ? "0064" : "0032") + body_; }
  const std::string& Body() const { return body_; }

 private:
  XBinaryWriter& Bytes(const void* p, std::size_t n) {
    body_.append(static_cast<const char*>(p), n);
    return *this;
  }
  bool doubles_;
  bool listPerNumber_;
  std::string body_;
};

// The compressed file of a body: header with "tzip" or "bzip", the unpacked size, then
// blocks of at most blockSize unpacked bytes.
inline std::string CompressXBody(const std::string& body, bool binary, std::size_t blockSize = 64) {
  std::string out = std::string("xof 0303") + (binary ? "bzip" : "tzip") + "0032";
  const std::uint32_t total = static_cast<std::uint32_t>(body.size() + 16);
  out.append(reinterpret_cast<const char*>(&total), 4);
  std::size_t done = 0;
  while (done < body.size()) {
    const std::size_t n = std::min(blockSize, body.size() - done);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (done > 0) {
      const std::size_t history = std::min<std::size_t>(done, 32768);
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body.data() + done - history),
                           static_cast<uInt>(history));
    }
    std::vector<unsigned char> packed(deflateBound(&z, static_cast<uLong>(n)) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + done));
    z.avail_in = static_cast<uInt>(n);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    const std::size_t packedSize = packed.size() - z.avail_out;
    deflateEnd(&z);
    const std::uint16_t sizes[2] = {static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(packedSize + 2)};
    out.append(reinterpret_cast<const char*>(sizes), 4);
    out += "CK";
    out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    done += n;
  }
  return out;
}
