#include "common/number_text.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr std::uint64_t kPowersOfFive[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125};
constexpr int kFastPrecision = 9;

// "00" to "99", for two digits a step.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The last `count` digits of `value` into the `count` characters before `end`.
void WriteDigits(char* end, std::uint64_t value, int count) {
  for (; count >= 2; count -= 2) {
    const std::uint64_t pair = value % 100;
    value /= 100;
    end -= 2;
    end[0] = kDigitPairs[2 * pair];
    end[1] = kDigitPairs[2 * pair + 1];
  }
  if (count == 1) *--end = static_cast<char>('0' + value % 10);
}

// The rare values the exact integer arithmetic below does not cover (huge magnitudes,
// long precisions, infinities and NaN), through the library's own conversion.
void AppendFixedSlow(std::string& out, float value, int precision) {
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, precision);
  if (result.ec == std::errc()) {
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
    return;
  }
  const int n = std::snprintf(nullptr, 0, "%.*f", precision, static_cast<double>(value));
  if (n <= 0) return;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", precision, static_cast<double>(value));
  text.resize(static_cast<size_t>(n));
  out += text;
}

// `value` written into `at` (room for 48 characters) as "%.<precision>f"
// writes it; 0 for the rare values this exact integer arithmetic does not cover.
size_t FormatFixed(char* at, float value, int precision) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t exponentBits = (bits >> 23) & 0xFFu;
  if (exponentBits == 0xFFu || precision < 0 || precision > kFastPrecision) return 0;
  if ((bits & 0x7FFFFFFFu) == 0) {  // zero, the commonest value of a grid
    constexpr char kZero[] = "-0.000000000";
    const size_t sign = bits != 0 ? 1 : 0;
    const size_t length = sign + 1 + (precision > 0 ? 1 + static_cast<size_t>(precision) : 0);
    std::memcpy(at, kZero + 1 - sign, length);
    return length;
  }
  // |value| = mantissa * 2^exponent exactly, so |value| * 10^precision =
  // mantissa * 5^precision * 2^(exponent + precision), an integer below 2^45 times a power
  // of two: shifted into a 64-bit integer and rounded to nearest, ties to even.
  const std::uint64_t mantissa = exponentBits != 0 ? (bits & 0x7FFFFFu) | 0x800000u : bits & 0x7FFFFFu;
  const int exponent = exponentBits != 0 ? static_cast<int>(exponentBits) - 150 : -149;
  const std::uint64_t scaled = mantissa * kPowersOfFive[precision];
  const int shift = exponent + precision;
  std::uint64_t rounded = 0;
  if (shift >= 0) {
    if (shift > 18) return 0;  // past 2^63: only far beyond any figure of the game
    rounded = scaled << shift;
  } else if (-shift < 64) {
    const int drop = -shift;
    rounded = scaled >> drop;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (rounded & 1u) != 0)) ++rounded;
  }  // else below half a unit of the last decimal: zero
  // Written in place: the sign, the whole part, the point and the decimals.
  const std::uint64_t unit = kPowersOfTen[precision];
  const std::uint64_t whole = rounded / unit;
  char* p = at;
  if ((bits >> 31) != 0) *p++ = '-';
  int wholeDigits = 1;
  for (std::uint64_t rest = whole / 10; rest != 0; rest /= 10) ++wholeDigits;
  p += wholeDigits;
  WriteDigits(p, whole, wholeDigits);
  if (precision > 0) {
    *p++ = '.';
    p += precision;
    WriteDigits(p, rounded % unit, precision);
  }
  return static_cast<size_t>(p - at);
}

char* FormatInt(char* at, std::int64_t value) { return std::to_chars(at, at + 24, value).ptr; }

}  // namespace

void AppendInt(std::string& out, std::int64_t value) {
  char buffer[24];
  out.append(buffer, static_cast<size_t>(FormatInt(buffer, value) - buffer));
}

void AppendFixed(std::string& out, float value, int precision) {
  char buffer[48];
  const size_t length = FormatFixed(buffer, value, precision);
  if (length == 0)
    AppendFixedSlow(out, value, precision);
  else
    out.append(buffer, length);
}

void TextWriter::LongInt(std::int64_t value) {
  char* at = Room();
  used_ += static_cast<size_t>(FormatInt(at, value) - at);
}

void TextWriter::Fixed(float value, int precision) {
  const std::uint64_t key =
      std::uint64_t{std::bit_cast<std::uint32_t>(value)} << 32 | static_cast<std::uint32_t>(precision);
  KeptFixed& kept = kept_[(key * 0x9E3779B97F4A7C15u) >> 58];
  static_assert(kKeptFixed == 64 && sizeof kept.text <= kNumberRoom);
  char* at = Room();
  if (kept.length != 0 && kept.key == key) {
    std::memcpy(at, kept.text, sizeof kept.text);  // the whole field: the buffer has room
    used_ += kept.length;
    return;
  }
  const size_t length = FormatFixed(at, value, precision);
  if (length != 0) {
    used_ += length;
    if (length <= sizeof kept.text) {
      std::memcpy(kept.text, at, length);
      kept.key = key;
      kept.length = static_cast<std::uint32_t>(length);
    }
    return;
  }
  Flush();
  AppendFixedSlow(out_, value, precision);
}

void TextWriter::LongText(std::string_view text) {
  Flush();
  if (text.size() > sizeof buffer_) {
    out_.append(text);
    return;
  }
  std::memcpy(buffer_, text.data(), text.size());
  used_ = text.size();
}

void TextWriter::Flush() {
  out_.append(buffer_, used_);
  used_ = 0;
}
