// The one reader of the game's text formats. A text is a sequence of tokens separated by
// white space. Every read is bounded by the field it fills: a token longer than its
// field is consumed and skipped whole (the field is left empty), never split.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The white space between tokens: blank, tab, line feed, carriage return, vertical tab, form
// feed.
inline bool IsTokenSpace(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u == ' ' || (u >= '\t' && u <= '\r');
}

// The leading number of a token, 0 when it has none ("12abc" gives 12, "abc" 0).
// Integers saturate at the 32-bit range; floats stay finite.
std::int32_t LeadingInt(std::string_view token);
float LeadingFloat(std::string_view token);

// A whole token as a number, read as std::from_chars reads it (an optional '-', digits, for a
// float a point and an exponent, nothing after): false when it is none, or for an integer
// past the 32-bit range. A float past the float's range is taken as strtof takes it.
bool WholeInt32(std::string_view token, std::int32_t& value);
bool WholeFloat(std::string_view token, float& value);
// The same for the token that begins at `first` (not at white space) and ends at the next
// white space or at `last`, read as it is scanned: the token's end, nullptr when it is no
// such number. Inline below: long lists of numbers are read through them.
inline const char* ScanWholeInt32(const char* first, const char* last, std::int32_t& value);
inline const char* ScanWholeFloat(const char* first, const char* last, float& value);
// scanf's "%d" and "%f" from `first` (white space already skipped) up to `last`, as
// TokenReader::ScanInt and ScanFloat read: the end of the number read, which may be inside
// a token ("12" of "12abc"); nullptr, the value unchanged, when no number begins there.
const char* ScanLeadingInt32(const char* first, const char* last, std::int32_t& value);
const char* ScanLeadingFloat(const char* first, const char* last, float& value);

// The text with every carriage return removed.
std::string DropCarriageReturns(std::string_view text);

class TokenReader {
 public:
  explicit TokenReader(std::string_view text) : text_(text) {}

  // The next token into a field of `capacity` bytes (at most capacity - 1 characters).
  // False at the end of the text. An overlong token is consumed and gives "".
  bool Next(char* field, size_t capacity);
  // The next token, however long.
  bool Next(std::string& token);
  // The same as a view of the text.
  bool Next(std::string_view& token) {
    token = RawToken();
    return !token.empty();
  }
  // The next token, unless it is "[END]": false at "[END]" and at the end of the text.
  bool NextUntilEnd(char* field, size_t capacity);

  // Reads a token as a number by its leading characters, 0 when there is none or at the
  // end of the text.
  std::int32_t ReadInt();
  float ReadFloat();
  // Reads a token into a field as Next does; at the end of the text the field is "".
  void ReadWord(char* field, size_t capacity);

  // scanf-style number reads ("%d", "%f"): white space is skipped and a number is taken
  // from the characters that follow. When they do not begin a number nothing is
  // consumed, the value is left unchanged and false is returned; the rest of the token
  // after a number ("abc" of "12abc") is what the next read sees.
  bool ScanInt(std::int32_t& value);
  bool ScanFloat(float& value);

  // A long text up to `endKey`: each token is appended followed by one blank; with
  // `newlineKey` set the token "[NL]" appends a line break instead. Ends at the end key
  // or at the end of the text; true when the end key was found.
  bool ReadLongText(const char* endKey, std::string& out, bool newlineKey);
  // The same into a fixed field, cut to capacity - 1 characters.
  bool ReadLongText(const char* endKey, char* field, size_t capacity, bool newlineKey);

  // One item of a list that ends with `endValue`: false at the end value or at the end
  // of the text.
  bool NextListItem(const char* endValue, char* field, size_t capacity);

  bool AtEnd();  // nothing but white space is left
  void Rewind() { pos_ = 0; }
  size_t Position() const { return pos_; }
  // The whole text, and the reading moved to a position of it (a reader of its own that
  // went on from Position()).
  std::string_view Text() const { return text_; }
  void Seek(size_t position) { pos_ = position < text_.size() ? position : text_.size(); }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsTokenSpace(text_[pos_])) ++pos_;
  }
  std::string_view RawToken() {
    SkipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsTokenSpace(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // ReadLongText keeping at most `keep` characters of the text; the rest is read past.
  bool LongText(const char* endKey, std::string& out, bool newlineKey, size_t keep);

  std::string_view text_;
  size_t pos_ = 0;
};

namespace token_detail {

// A plain decimal's digits as an integer and the count of its decimals. As a float when that
// takes one division: digits up to 2^24 and a power of ten up to 10^10 are both exact floats,
// so one division rounds them as the correctly rounded conversion does. Trailing zeros of
// the decimals ("50.000000") are dropped first: the number is the same, and its digits fit
// more often.
inline bool ShortDecimal(std::uint64_t digits, int decimals, bool negative, float& value) {
  static constexpr float kFloatTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr std::uint64_t kExact = std::uint64_t{1} << 24;
  while (digits > kExact && decimals > 0 && digits % 10 == 0) {
    digits /= 10;
    --decimals;
  }
  if (digits > kExact || decimals > 10) return false;
  // A whole number needs no division (and many saved values are whole).
  const float v = decimals == 0 ? static_cast<float>(digits) : static_cast<float>(digits) / kFloatTens[decimals];
  value = negative ? -v : v;
  return true;
}
constexpr int kPlainDigits = 15;  // below 2^53: an exact double

// Eight bytes of a text read at once, the first in the lowest byte. The readers below take
// the digits of a number eight at a time this way where at least eight bytes follow.
constexpr bool kEightAtOnce = std::endian::native == std::endian::little;
inline std::uint64_t EightBytes(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
constexpr std::uint64_t kEach(std::uint8_t b) { return 0x0101010101010101u * b; }
// How many of the eight bytes, from the first, are digits.
inline int LeadingDigits(std::uint64_t x) {
  // A byte is a digit when its high half is 3 and adding 6 leaves it 3. A carry out of a
  // byte that is no digit changes only the bytes after it.
  const std::uint64_t other = ((x & kEach(0xF0)) ^ kEach(0x30)) | (((x + kEach(0x06)) & kEach(0xF0)) ^ kEach(0x30));
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}
// The value of the first `n` bytes (1 to 8), all digits.
inline std::uint64_t DigitsValue(std::uint64_t x, int n) {
  x = (x - kEach(0x30)) << (8 * (8 - n));  // the first digit in the highest place, zeros before
  x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFu;
  x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFu;
  return (x * 10000 + (x >> 32)) & 0xFFFFFFFFu;
}
// How many of the first `n` digits (0 to 7) are left when the trailing zeros are dropped.
inline int SignificantDigits(std::uint64_t x, int n) {
  const std::uint64_t nonZero = (x ^ kEach(0x30)) & ((std::uint64_t{1} << (8 * n)) - 1);
  return nonZero == 0 ? 0 : (63 - std::countl_zero(nonZero)) / 8 + 1;
}
constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
// A number written as one to seven digits, a point and one to seven digits ("%.Nf") at `p`,
// with at least 17 bytes readable from there: the end of its decimals, its digits without
// the trailing zeros of the decimals and the count of decimals they keep; nullptr when the
// text there is not of that form.
inline const char* PointedDecimal(const char* p, std::uint64_t& digits, int& decimals) {
  const std::uint64_t whole = EightBytes(p);
  const int wholeDigits = LeadingDigits(whole);
  if (wholeDigits == 0 || wholeDigits == 8 || p[wholeDigits] != '.') return nullptr;
  const char* q = p + wholeDigits + 1;
  const std::uint64_t fraction = EightBytes(q);
  const int fractionDigits = LeadingDigits(fraction);
  if (fractionDigits == 0 || fractionDigits == 8) return nullptr;
  decimals = SignificantDigits(fraction, fractionDigits);
  digits = DigitsValue(whole, wholeDigits) * kTens[decimals] + (decimals > 0 ? DigitsValue(fraction, decimals) : 0);
  return q + fractionDigits;
}

// The last short token a list of numbers read, so that its value is taken again where the
// same text follows: most lists of a saved map repeat one value over long runs of cells.
// Only tokens of one to eight characters are kept, read eight bytes at once.
class RepeatedToken {
 public:
  // The end of the token at `p` when it is the one kept and white space follows it;
  // nullptr otherwise.
  const char* Match(const char* p, const char* last) const {
    if (length_ == 0 || last - p <= 8) return nullptr;
    if ((EightBytes(p) & mask_) != bytes_ || !IsTokenSpace(p[length_])) return nullptr;
    return p + length_;
  }
  // Keeps the token from `p` to `end` (nullptr: none).
  void Keep(const char* p, const char* end, const char* last) {
    length_ = 0;
    if (!kEightAtOnce || end == nullptr || end - p < 1 || end - p > 8 || last - p <= 8) return;
    length_ = static_cast<int>(end - p);
    mask_ = length_ == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length_)) - 1;
    bytes_ = EightBytes(p) & mask_;
  }

 private:
  int length_ = 0;
  std::uint64_t mask_ = 0, bytes_ = 0;
};

// The token from `first`, read by WholeInt32 or WholeFloat: what the scans below fall back
// to for a token that is not of the short form they read as they go.
const char* ScanWholeInt32Token(const char* first, const char* last, std::int32_t& value);
const char* ScanWholeFloatToken(const char* first, const char* last, float& value);
// The scans below for a token that is not of the form they read eight bytes at once (or
// near the end of the text): digits read one by one as they are scanned, and the token
// whole where that is not enough. Out of line, so that the short forms inline where long
// lists are read.
const char* ScanPlainInt32(const char* first, const char* last, std::int32_t& value);
const char* ScanPlainFloat(const char* first, const char* last, float& value);

}  // namespace token_detail

[[gnu::always_inline]] inline const char* ScanWholeInt32(const char* first, const char* last, std::int32_t& value) {
  // Up to seven digits, as nearly every saved number has, read eight bytes at once where
  // the text goes on that far: no branch on the token's length.
  if constexpr (token_detail::kEightAtOnce) {
    if (last - first > 8) {
      const char* p = first + (*first == '-' ? 1 : 0);
      const std::uint64_t x = token_detail::EightBytes(p);
      const int n = token_detail::LeadingDigits(x);
      if (n > 0 && n < 8 && IsTokenSpace(p[n])) {
        const auto v = static_cast<std::int32_t>(token_detail::DigitsValue(x, n));
        value = p != first ? -v : v;
        return p + n;
      }
    }
  }
  return token_detail::ScanPlainInt32(first, last, value);
}

[[gnu::always_inline]] inline const char* ScanWholeFloat(const char* first, const char* last, float& value) {
  if constexpr (token_detail::kEightAtOnce) {
    if (last - first >= 18) {
      const bool negative = *first == '-';
      std::uint64_t digits = 0;
      int decimals = 0;
      const char* end = token_detail::PointedDecimal(first + (negative ? 1 : 0), digits, decimals);
      if (end != nullptr && IsTokenSpace(*end) && token_detail::ShortDecimal(digits, decimals, negative, value))
        return end;
    }
  }
  return token_detail::ScanPlainFloat(first, last, value);
}
