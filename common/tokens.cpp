#include "common/tokens.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool IsSpace(char c) { return IsTokenSpace(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the integer at the start of `s` (sign and digits), 0 when there is none.
size_t IntLength(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  const size_t digits = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > digits ? i : 0;
}

std::int32_t ParseInt(std::string_view s, size_t length) {
  const bool negative = s[0] == '-';
  std::int64_t v = 0;
  for (size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0; i < length; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > std::int64_t{1} << 32) break;  // already past the range; saturate below
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Length of the decimal number at the start of `s`: sign, digits with an optional point,
// and an exponent when digits follow it. 0 when there is no digit before the exponent.
size_t FloatLength(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// A plain decimal ("12.345", "7", ".5", "5."): at most 15 digits and one point, read as the
// integer of its digits and the count of its decimals.
struct PlainDecimal {
  std::uint64_t digits = 0;
  int decimals = 0;
  bool point = false;
};
using token_detail::kPlainDigits;
constexpr double kDoubleTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
bool ReadPlainDecimal(const char* first, const char* last, PlainDecimal& out) {
  int count = 0;
  for (const char* p = first; p < last; ++p) {
    if (*p == '.' && !out.point) {
      out.point = true;
      continue;
    }
    if (!IsDigit(*p) || count == kPlainDigits) return false;
    out.digits = out.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    ++count;
    if (out.point) ++out.decimals;
  }
  return count > 0;
}

// Parsed without the C library's locale, so a decimal point is always '.'.
float ParseFloat(std::string_view s, size_t length) {
  const bool negative = s[0] == '-';
  const size_t start = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  double v = 0.0;
  const char* first = s.data() + start;
  const char* last = s.data() + length;
  PlainDecimal plain;
  if (ReadPlainDecimal(first, last, plain)) {
    // The digits and the power of ten are both exact doubles: one division rounds them as
    // the correctly rounded conversion does.
    v = static_cast<double>(plain.digits) / kDoubleTens[plain.decimals];
    return static_cast<float>(negative ? -v : v);
  }
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the exponent's sign tells which.
    const char* e = static_cast<const char*>(std::memchr(first, 'e', length - start));
    if (!e) e = static_cast<const char*>(std::memchr(first, 'E', length - start));
    v = (e && e + 1 < last && e[1] == '-') ? 0.0 : DBL_MAX;
  }
  if (v > FLT_MAX) v = FLT_MAX;
  return static_cast<float>(negative ? -v : v);
}

void CopyBounded(std::string_view token, char* field, size_t capacity) {
  if (!field || capacity == 0) return;
  if (token.size() >= capacity) {
    field[0] = '\0';
    return;
  }
  if (!token.empty()) std::memcpy(field, token.data(), token.size());
  field[token.size()] = '\0';
}

}  // namespace

std::int32_t LeadingInt(std::string_view token) {
  const size_t n = IntLength(token);
  return n ? ParseInt(token, n) : 0;
}

float LeadingFloat(std::string_view token) {
  const size_t n = FloatLength(token);
  return n ? ParseFloat(token, n) : 0.0f;
}

bool WholeInt32(std::string_view token, std::int32_t& value) {
  std::int64_t v = 0;
  const char* first = token.data();
  const char* last = first + token.size();
  const size_t sign = !token.empty() && token[0] == '-' ? 1 : 0;
  if (token.size() > sign && token.size() - sign <= 18) {
    // Up to 18 digits cannot overflow 64 bits: read directly.
    const char* p = first + sign;
    for (; p < last && IsDigit(*p); ++p) v = v * 10 + (*p - '0');
    if (p != last) return false;
    if (sign != 0) v = -v;
  } else {
    long long wide = 0;
    const auto r = std::from_chars(first, last, wide);
    if (r.ec != std::errc() || r.ptr != last) return false;
    v = wide;
  }
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool WholeFloat(std::string_view token, float& value) {
  const char* first = token.data();
  const char* last = first + token.size();
  const size_t sign = !token.empty() && token[0] == '-' ? 1 : 0;
  PlainDecimal plain;
  // Digits on both sides of a point, as a save writes them.
  if (ReadPlainDecimal(first + sign, last, plain) && IsDigit(first[sign]) && IsDigit(last[-1]) &&
      token_detail::ShortDecimal(plain.digits, plain.decimals, sign != 0, value))
    return true;
  const auto r = std::from_chars(first, last, value);
  if (r.ec == std::errc::result_out_of_range) {
    value = std::strtof(std::string(token).c_str(), nullptr);
    return true;
  }
  return r.ec == std::errc() && r.ptr == last;
}

namespace token_detail {

namespace {
std::string_view TokenAt(const char* first, const char* last) {
  const char* p = first;
  while (p < last && !IsSpace(*p)) ++p;
  return std::string_view(first, static_cast<size_t>(p - first));
}
}  // namespace

const char* ScanWholeInt32Token(const char* first, const char* last, std::int32_t& value) {
  const std::string_view token = TokenAt(first, last);
  return WholeInt32(token, value) ? token.data() + token.size() : nullptr;
}

const char* ScanWholeFloatToken(const char* first, const char* last, float& value) {
  const std::string_view token = TokenAt(first, last);
  return WholeFloat(token, value) ? token.data() + token.size() : nullptr;
}

const char* ScanPlainInt32(const char* first, const char* last, std::int32_t& value) {
  // Up to nine digits, as a save writes them, cannot leave the 32-bit range: read as they
  // are scanned.
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  const char* digits = p;
  std::int32_t v = 0;
  for (; p < last && p - digits < 9 && *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
  if (p > digits && (p == last || IsTokenSpace(*p))) {
    value = negative ? -v : v;
    return p;
  }
  return ScanWholeInt32Token(first, last, value);
}

const char* ScanPlainFloat(const char* first, const char* last, float& value) {
  // Digits, a point and digits, as a save writes them: read as they are scanned. The digits
  // up to the last that is not a trailing zero of the decimals ("50.000000" is 50) are the
  // same number, and fit the one division more often.
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  for (; p < last && *p >= '0' && *p <= '9' && count < kPlainDigits; ++p, ++count)
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  const bool whole = count > 0;
  std::uint64_t significant = digits;
  int significantDecimals = 0;
  bool point = false, decimals = false;
  if (whole && p < last && *p == '.') {
    point = true;
    int decimal = 0;
    for (++p; p < last && *p >= '0' && *p <= '9' && count < kPlainDigits; ++p, ++count) {
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      ++decimal;
      if (*p != '0') {
        significant = digits;
        significantDecimals = decimal;
      }
    }
    decimals = decimal > 0;
  }
  if (whole && (!point || decimals) && (p == last || IsTokenSpace(*p)) &&
      ShortDecimal(significant, significantDecimals, negative, value))
    return p;
  return ScanWholeFloatToken(first, last, value);
}

}  // namespace token_detail

std::string DropCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out.push_back(c);
  return out;
}

bool TokenReader::AtEnd() {
  SkipSpace();
  return pos_ >= text_.size();
}

bool TokenReader::Next(char* field, size_t capacity) {
  if (AtEnd()) {
    CopyBounded({}, field, capacity);
    return false;
  }
  CopyBounded(RawToken(), field, capacity);
  return true;
}

bool TokenReader::Next(std::string& token) {
  if (AtEnd()) {
    token.clear();
    return false;
  }
  token.assign(RawToken());
  return true;
}

bool TokenReader::NextUntilEnd(char* field, size_t capacity) {
  if (AtEnd()) {
    CopyBounded({}, field, capacity);
    return false;
  }
  const std::string_view token = RawToken();
  CopyBounded(token, field, capacity);
  return token != "[END]";
}

std::int32_t TokenReader::ReadInt() { return AtEnd() ? 0 : LeadingInt(RawToken()); }
float TokenReader::ReadFloat() { return AtEnd() ? 0.0f : LeadingFloat(RawToken()); }
void TokenReader::ReadWord(char* field, size_t capacity) { Next(field, capacity); }

const char* ScanLeadingInt32(const char* first, const char* last, std::int32_t& value) {
  // Sign and digits read as they are scanned, saturating as ParseInt does.
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '+' || *p == '-')) ++p;
  const char* digits = p;
  std::int64_t v = 0;
  for (; p < last && IsDigit(*p); ++p)
    if (v <= std::int64_t{1} << 32) v = v * 10 + (*p - '0');
  if (p == digits) return nullptr;
  if (negative) v = -v;
  value = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return p;
}

const char* ScanLeadingFloat(const char* first, const char* last, float& value) {
  // A plain decimal of up to 15 digits is read as it is scanned, as ParseFloat reads it;
  // one with an exponent or more digits is measured first and read by ParseFloat.
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '+' || *p == '-')) ++p;
  if constexpr (token_detail::kEightAtOnce) {
    // "%.Nf" as a save writes it; the trailing zeros of its decimals change no value.
    std::uint64_t significant = 0;
    int kept = 0;
    const char* end = last - p >= 17 ? token_detail::PointedDecimal(p, significant, kept) : nullptr;
    if (end != nullptr && *end != 'e' && *end != 'E') {
      const double v =
          kept == 0 ? static_cast<double>(significant) : static_cast<double>(significant) / kDoubleTens[kept];
      value = static_cast<float>(negative ? -v : v);
      return end;
    }
  }
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  for (; p < last && IsDigit(*p); ++p, ++count)
    if (count < kPlainDigits) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  if (p < last && *p == '.') {
    for (++p; p < last && IsDigit(*p); ++p, ++count)
      if (count < kPlainDigits) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0'), ++decimals;
  }
  if (count == 0) return nullptr;
  if (count <= kPlainDigits && (p == last || (*p != 'e' && *p != 'E'))) {
    const double v = static_cast<double>(digits) / kDoubleTens[decimals];
    value = static_cast<float>(negative ? -v : v);
    return p;
  }
  const std::string_view rest(first, static_cast<size_t>(last - first));
  const size_t n = FloatLength(rest);
  value = ParseFloat(rest, n);
  return first + n;
}

bool TokenReader::ScanInt(std::int32_t& value) {
  SkipSpace();
  const char* end = ScanLeadingInt32(text_.data() + pos_, text_.data() + text_.size(), value);
  if (end == nullptr) return false;
  pos_ = static_cast<size_t>(end - text_.data());
  return true;
}

bool TokenReader::ScanFloat(float& value) {
  SkipSpace();
  const char* end = ScanLeadingFloat(text_.data() + pos_, text_.data() + text_.size(), value);
  if (end == nullptr) return false;
  pos_ = static_cast<size_t>(end - text_.data());
  return true;
}

bool TokenReader::LongText(const char* endKey, std::string& out, bool newlineKey, size_t keep) {
  out.clear();
  auto append = [&](std::string_view part) { out.append(part.substr(0, keep - std::min(keep, out.size()))); };
  while (!AtEnd()) {
    const std::string_view token = RawToken();
    if (token == endKey) return true;
    if (newlineKey && token == "[NL]") {
      append("\n");
    } else {
      append(token);
      append(" ");
    }
  }
  return false;
}

bool TokenReader::ReadLongText(const char* endKey, std::string& out, bool newlineKey) {
  return LongText(endKey, out, newlineKey, std::string::npos);
}

bool TokenReader::ReadLongText(const char* endKey, char* field, size_t capacity, bool newlineKey) {
  // Only what the field holds is kept, however long the text runs.
  std::string text;
  const bool found = LongText(endKey, text, newlineKey, capacity ? capacity - 1 : 0);
  if (field && capacity) {
    if (!text.empty()) std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
  }
  return found;
}

bool TokenReader::NextListItem(const char* endValue, char* field, size_t capacity) {
  if (AtEnd()) {
    CopyBounded({}, field, capacity);
    return false;
  }
  const std::string_view token = RawToken();
  CopyBounded(token, field, capacity);
  return token != endValue;
}
