// Tokens of a ".x" file, the same for the text and the binary form, and the unpacking
// of the compressed forms. Used by the model reader only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xfile {

enum class TokenKind { Name, String, Number, OpenBrace, CloseBrace, Guid, Template, Separator, Other };

struct Token {
  TokenKind kind = TokenKind::Other;
  std::string text;  // Name, String
  double number = 0;  // Number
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
bool Decompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
                std::size_t limit);

// Splits the body (after the header) into tokens; false on bytes that form no token.
bool Tokenize(const std::uint8_t* body, std::size_t size, const Header& header, std::vector<Token>& out);

}  // namespace xfile
