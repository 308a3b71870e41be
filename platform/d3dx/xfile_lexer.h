// Tokens of a ".x" file, the same for the text and the binary form, and the unpacking
// of the compressed forms. Used by the model reader only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xfile {

// Separators (',' and ';') are no tokens: every list of the format is read by its count,
// so they carry nothing the reader needs.
enum class TokenKind { End, Name, String, Number, NumberList, OpenBrace, CloseBrace, Guid, Template, Other };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;  // Name, String: a view into the body
  double number = 0;      // Number
  // NumberList (binary form): `count` numbers of `width` bytes each at `list`, integers
  // (DWORDs) or floats of the file's float size.
  const std::uint8_t* list = nullptr;
  std::uint32_t count = 0;
  std::uint8_t width = 4;
  bool floats = false;

  double ListNumber(std::uint32_t i) const;
};

enum class Encoding { Text, Binary };

struct Header {
  Encoding encoding = Encoding::Text;
  bool compressed = false;
  bool doubles = false;  // 64-bit floats in binary float lists
};

constexpr std::size_t kHeaderSize = 16;
// Refuses anything that does not start with a known "xof " header.
bool ReadHeader(const std::uint8_t* data, std::size_t size, Header& header);

// Unpacks the MSZIP blocks that follow the header of a compressed file. False when the
// blocks are malformed or would unpack to more than `limit` bytes.
bool Decompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::size_t limit);

// Reads the body (after the header) one token at a time; nothing is kept behind it.
class Lexer {
 public:
  Lexer(const std::uint8_t* body, std::size_t size, const Header& header)
      : p_(body), size_(size), binary_(header.encoding == Encoding::Binary), doubles_(header.doubles) {}

  // The next token (kind End after the last one); false on bytes that form no token.
  bool Next(Token& token);

 private:
  bool NextText(Token& token);
  bool NextBinary(Token& token);

  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool binary_;
  bool doubles_;
};

}  // namespace xfile
