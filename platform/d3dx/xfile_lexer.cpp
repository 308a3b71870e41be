#include "platform/d3dx/xfile_lexer.h"

#include <zlib.h>

#include <charconv>
#include <cstring>

namespace xfile {

namespace {

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Dword(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool ReadHeader(const std::uint8_t* data, std::size_t size, Header& header) {
  if (size < kHeaderSize || std::memcmp(data, "xof ", 4) != 0) return false;
  // Bytes 4..7 are the version ("0302", "0303"); every version shares this layout.
  const char* format = reinterpret_cast<const char*>(data + 8);
  if (std::memcmp(format, "txt ", 4) == 0) {
    header = {Encoding::Text, false, false};
  } else if (std::memcmp(format, "bin ", 4) == 0) {
    header = {Encoding::Binary, false, false};
  } else if (std::memcmp(format, "tzip", 4) == 0) {
    header = {Encoding::Text, true, false};
  } else if (std::memcmp(format, "bzip", 4) == 0) {
    header = {Encoding::Binary, true, false};
  } else {
    return false;
  }
  const char* floatSize = reinterpret_cast<const char*>(data + 12);
  if (std::memcmp(floatSize, "0064", 4) == 0) {
    header.doubles = true;
  } else if (std::memcmp(floatSize, "0032", 4) != 0) {
    return false;
  }
  return true;
}

bool Decompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
                std::size_t limit) {
  // A DWORD with the unpacked size of the whole file (header included), then blocks of
  // WORD unpacked size, WORD packed size, and that many bytes: "CK" and one deflate
  // stream. Each block may refer back into the previous 32 KB of output.
  constexpr std::size_t kWindow = 32768;
  out.clear();
  if (size < 4) return false;
  std::size_t pos = 4;
  while (pos < size) {
    if (size - pos < 4) return false;
    const std::size_t unpacked = Word(data + pos);
    const std::size_t packed = Word(data + pos + 2);
    pos += 4;
    if (packed < 2 || packed > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') return false;
    if (unpacked > limit - out.size()) return false;

    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    bool ok = true;
    if (!out.empty()) {
      const std::size_t history = out.size() < kWindow ? out.size() : kWindow;
      ok = inflateSetDictionary(&z, out.data() + out.size() - history, static_cast<uInt>(history)) == Z_OK;
    }
    const std::size_t start = out.size();
    out.resize(start + unpacked);
    z.next_in = const_cast<Bytef*>(data + pos + 2);
    z.avail_in = static_cast<uInt>(packed - 2);
    z.next_out = out.data() + start;
    z.avail_out = static_cast<uInt>(unpacked);
    if (ok) {
      const int status = inflate(&z, Z_FINISH);
      ok = status == Z_STREAM_END && z.avail_out == 0;
    }
    inflateEnd(&z);
    if (!ok) return false;
    pos += packed;
  }
  return true;
}

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A digit, or a sign or point before one ("-1", ".5", "-.5").
bool StartsNumber(const char* p, const char* end) {
  std::size_t i = 0;
  if (p[i] == '-' || p[i] == '+') ++i;
  if (p + i < end && p[i] == '.') ++i;
  return p + i < end && IsDigit(p[i]);
}

bool TokenizeText(const char* p, const char* end, std::vector<Token>& out) {
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
      ++p;
    } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
      while (p < end && *p != '\n') ++p;
    } else if (c == '{' || c == '}') {
      out.push_back({c == '{' ? TokenKind::OpenBrace : TokenKind::CloseBrace, {}, 0});
      ++p;
    } else if (c == ';' || c == ',') {
      out.push_back({TokenKind::Separator, {}, 0});
      ++p;
    } else if (c == '[' || c == ']' || (c == '.' && !StartsNumber(p, end))) {
      out.push_back({TokenKind::Other, {}, 0});
      ++p;
    } else if (c == '<') {
      const char* close = static_cast<const char*>(std::memchr(p, '>', end - p));
      if (!close) return false;
      out.push_back({TokenKind::Guid, std::string(p + 1, close), 0});
      p = close + 1;
    } else if (c == '"') {
      const char* close = static_cast<const char*>(std::memchr(p + 1, '"', end - p - 1));
      if (!close) return false;
      out.push_back({TokenKind::String, std::string(p + 1, close), 0});
      p = close + 1;
    } else if (StartsNumber(p, end)) {
      const char* q = p + (c == '+' ? 1 : 0);
      double value = 0;
      const auto result = std::from_chars(q, end, value);
      if (result.ec != std::errc()) return false;
      out.push_back({TokenKind::Number, {}, value});
      p = result.ptr;
    } else if (IsNameStart(c)) {
      const char* q = p;
      while (q < end && IsNameChar(*q)) ++q;
      std::string word(p, q);
      out.push_back({word == "template" ? TokenKind::Template : TokenKind::Name, std::move(word), 0});
      p = q;
    } else {
      return false;
    }
  }
  return true;
}

// Token values of the binary form.
enum BinaryToken : std::uint16_t {
  kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7,
  kOpenBrace = 10, kCloseBrace = 11, kComma = 19, kSemicolon = 20, kTemplate = 31,
};

bool TokenizeBinary(const std::uint8_t* p, std::size_t size, bool doubles, std::vector<Token>& out) {
  std::size_t pos = 0;
  auto have = [&](std::size_t n) { return size - pos >= n; };
  while (pos < size) {
    if (!have(2)) return false;
    const std::uint16_t token = Word(p + pos);
    pos += 2;
    switch (token) {
      case kName:
      case kString: {
        if (!have(4)) return false;
        const std::uint32_t count = Dword(p + pos);
        pos += 4;
        if (!have(count)) return false;
        out.push_back({token == kName ? TokenKind::Name : TokenKind::String,
                       std::string(reinterpret_cast<const char*>(p + pos), count), 0});
        pos += count;
        // Some writers end a string with its separator as a DWORD rather than a WORD.
        if (token == kString && have(4) && (Word(p + pos) == kComma || Word(p + pos) == kSemicolon) &&
            Word(p + pos + 2) == 0) {
          out.push_back({TokenKind::Separator, {}, 0});
          pos += 4;
        }
        break;
      }
      case kInteger:
        if (!have(4)) return false;
        out.push_back({TokenKind::Number, {}, static_cast<double>(Dword(p + pos))});
        pos += 4;
        break;
      case kGuid:
        if (!have(16)) return false;
        out.push_back({TokenKind::Guid, {}, 0});
        pos += 16;
        break;
      case kIntegerList:
      case kFloatList: {
        if (!have(4)) return false;
        const std::uint32_t count = Dword(p + pos);
        pos += 4;
        const std::size_t width = token == kIntegerList ? 4 : (doubles ? 8 : 4);
        if ((size - pos) / width < count) return false;
        out.reserve(out.size() + count);
        for (std::uint32_t i = 0; i < count; ++i, pos += width) {
          double value;
          if (token == kIntegerList) {
            value = Dword(p + pos);
          } else if (width == 8) {
            std::memcpy(&value, p + pos, 8);
          } else {
            float f;
            std::memcpy(&f, p + pos, 4);
            value = f;
          }
          out.push_back({TokenKind::Number, {}, value});
        }
        break;
      }
      case kOpenBrace:
        out.push_back({TokenKind::OpenBrace, {}, 0});
        break;
      case kCloseBrace:
        out.push_back({TokenKind::CloseBrace, {}, 0});
        break;
      case kComma:
      case kSemicolon:
        out.push_back({TokenKind::Separator, {}, 0});
        break;
      case kTemplate:
        out.push_back({TokenKind::Template, {}, 0});
        break;
      default:
        // The remaining stand-alone tokens (brackets, dots, type keywords) only occur
        // inside templates, which are skipped.
        if ((token >= 12 && token <= 18) || (token >= 40 && token <= 52)) {
          out.push_back({TokenKind::Other, {}, 0});
          break;
        }
        return false;
    }
  }
  return true;
}

}  // namespace

bool Tokenize(const std::uint8_t* body, std::size_t size, const Header& header, std::vector<Token>& out) {
  out.clear();
  if (header.encoding == Encoding::Text) {
    const char* text = reinterpret_cast<const char*>(body);
    return TokenizeText(text, text + size, out);
  }
  return TokenizeBinary(body, size, header.doubles, out);
}

}  // namespace xfile
