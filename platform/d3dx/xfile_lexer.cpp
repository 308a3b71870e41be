#include "platform/d3dx/xfile_lexer.h"

#include <zlib.h>

#include <algorithm>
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

bool Decompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::size_t limit) {
  // A DWORD with the unpacked size of the whole file (header included), then blocks of
  // WORD unpacked size, WORD packed size, and that many bytes: "CK" and one deflate
  // stream. Each block may refer back into the previous 32 KB of output, so one inflater
  // runs through all of them and is reset between blocks with its window kept: a block
  // costs what it unpacks, never a copy of the history.
  out.clear();
  if (size < 4) return false;
  // Room for the size the file declares, as far as its blocks could unpack to it (deflate
  // packs at most about 1032 to 1): a false size costs a little growing, nothing more.
  const std::size_t declared = Dword(data) > kHeaderSize ? Dword(data) - kHeaderSize : 0;
  out.reserve(std::min({declared, limit, size / 1024 * 1032 + 65536}));
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::size_t pos = 4;
  bool ok = true;
  while (ok && pos < size) {
    ok = false;
    if (size - pos < 4) break;
    const std::size_t unpacked = Word(data + pos);
    const std::size_t packed = Word(data + pos + 2);
    pos += 4;
    if (packed < 2 || packed > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') break;
    if (unpacked > limit - out.size()) break;
    const std::size_t start = out.size();
    out.resize(start + unpacked);
    Bytef none = 0;  // somewhere to point at for a block that unpacks to nothing
    z.next_in = const_cast<Bytef*>(data + pos + 2);
    z.avail_in = static_cast<uInt>(packed - 2);
    z.next_out = unpacked ? out.data() + start : &none;
    z.avail_out = static_cast<uInt>(unpacked);
    // Without Z_FINISH the inflater keeps the block's output in its window for the next.
    int status = Z_OK;
    while (status == Z_OK) status = inflate(&z, Z_NO_FLUSH);
    ok = status == Z_STREAM_END && z.avail_out == 0 && inflateResetKeep(&z) == Z_OK;
    pos += packed;
  }
  inflateEnd(&z);
  return ok;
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

}  // namespace

double Token::ListNumber(std::uint32_t i) const {
  const std::uint8_t* at = list + static_cast<std::size_t>(i) * width;
  if (!floats) return Dword(at);
  if (width == 8) {
    double value;
    std::memcpy(&value, at, 8);
    return value;
  }
  float value;
  std::memcpy(&value, at, 4);
  return value;
}

bool Lexer::Next(Token& token) {
  token = Token{};
  return binary_ ? NextBinary(token) : NextText(token);
}

bool Lexer::NextText(Token& token) {
  const char* const text = reinterpret_cast<const char*>(p_);
  const char* const end = text + size_;
  const char* p = text + pos_;
  auto done = [&](const char* q) {
    pos_ = static_cast<std::size_t>(q - text);
    return true;
  };
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == ';' || c == ',') {
      ++p;
    } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
      const void* line = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      p = line ? static_cast<const char*>(line) : end;
    } else if (c == '{' || c == '}') {
      token.kind = c == '{' ? TokenKind::OpenBrace : TokenKind::CloseBrace;
      return done(p + 1);
    } else if (c == '[' || c == ']' || (c == '.' && !StartsNumber(p, end))) {
      token.kind = TokenKind::Other;
      return done(p + 1);
    } else if (c == '<') {
      const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
      if (!close) return false;
      token.kind = TokenKind::Guid;
      return done(close + 1);
    } else if (c == '"') {
      const char* close = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1)));
      if (!close) return false;
      token.kind = TokenKind::String;
      token.text = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
      return done(close + 1);
    } else if (StartsNumber(p, end)) {
      const char* q = p + (c == '+' ? 1 : 0);
      const auto result = std::from_chars(q, end, token.number);
      if (result.ec != std::errc()) return false;
      token.kind = TokenKind::Number;
      return done(result.ptr);
    } else if (IsNameStart(c)) {
      const char* q = p;
      while (q < end && IsNameChar(*q)) ++q;
      token.text = std::string_view(p, static_cast<std::size_t>(q - p));
      token.kind = token.text == "template" ? TokenKind::Template : TokenKind::Name;
      return done(q);
    } else {
      return false;
    }
  }
  return done(end);  // kind End
}

namespace {

// Token values of the binary form.
enum BinaryToken : std::uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOpenBrace = 10,
  kCloseBrace = 11,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
};

}  // namespace

bool Lexer::NextBinary(Token& token) {
  const std::uint8_t* const p = p_;
  auto have = [&](std::size_t n) { return size_ - pos_ >= n; };
  while (pos_ < size_) {
    if (!have(2)) return false;
    const std::uint16_t code = Word(p + pos_);
    pos_ += 2;
    switch (code) {
      case kName:
      case kString: {
        if (!have(4)) return false;
        const std::uint32_t count = Dword(p + pos_);
        pos_ += 4;
        if (!have(count)) return false;
        token.kind = code == kName ? TokenKind::Name : TokenKind::String;
        token.text = std::string_view(reinterpret_cast<const char*>(p + pos_), count);
        pos_ += count;
        // Some writers end a string with its separator as a DWORD rather than a WORD.
        if (code == kString && have(4) && (Word(p + pos_) == kComma || Word(p + pos_) == kSemicolon) &&
            Word(p + pos_ + 2) == 0)
          pos_ += 4;
        return true;
      }
      case kInteger:
        if (!have(4)) return false;
        token.kind = TokenKind::Number;
        token.number = Dword(p + pos_);
        pos_ += 4;
        return true;
      case kGuid:
        if (!have(16)) return false;
        token.kind = TokenKind::Guid;
        pos_ += 16;
        return true;
      case kIntegerList:
      case kFloatList: {
        if (!have(4)) return false;
        const std::uint32_t count = Dword(p + pos_);
        pos_ += 4;
        const std::size_t width = code == kIntegerList ? 4 : (doubles_ ? 8 : 4);
        if ((size_ - pos_) / width < count) return false;
        token.kind = TokenKind::NumberList;
        token.list = p + pos_;
        token.count = count;
        token.width = static_cast<std::uint8_t>(width);
        token.floats = code == kFloatList;
        pos_ += count * width;
        return true;
      }
      case kOpenBrace:
      case kCloseBrace:
        token.kind = code == kOpenBrace ? TokenKind::OpenBrace : TokenKind::CloseBrace;
        return true;
      case kComma:
      case kSemicolon:
        break;
      case kTemplate:
        token.kind = TokenKind::Template;
        return true;
      default:
        // The remaining stand-alone tokens (brackets, dots, type keywords) only occur
        // inside templates, which are skipped.
        if ((code >= 12 && code <= 18) || (code >= 40 && code <= 52)) {
          token.kind = TokenKind::Other;
          return true;
        }
        return false;
    }
  }
  return true;  // kind End
}

}  // namespace xfile
