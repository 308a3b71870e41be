// Numbers written as text the way the C library's printf writes them in the C locale, for
// the writers of the game's saved text: "%d" and "%.<precision>f", appended to a string
// without a format string, a locale or a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends `value` as "%d" (or "%ld", "%lld") writes it.
void AppendInt(std::string& out, std::int64_t value);

// Appends `value` as "%.<precision>f" writes it: the exact value of the float rounded to
// `precision` decimals, a tie to the even last digit, "-" before every negative value and
// before negative zero, "inf" and "nan" as the C library writes them.
void AppendFixed(std::string& out, float value, int precision);

// Text appended to a string through a buffer of its own: the values of a long text reach
// the string a few kilobytes at a time instead of one short append each. Everything is in
// the string once Flush is called or the writer is gone.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}
  ~TextWriter() { Flush(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Int(std::int64_t value) {
    // One digit, the commonest value of a grid's lists, is written in place.
    if (static_cast<std::uint64_t>(value) < 10 && used_ < sizeof buffer_) {
      buffer_[used_++] = static_cast<char>('0' + value);
      return;
    }
    LongInt(value);
  }
  void Fixed(float value, int precision);  // as AppendFixed
  void Text(std::string_view text) {
    // The keys, words and separators of a text are short: copied a character at a time.
    if (text.size() > 32 || text.size() > sizeof buffer_ - used_) return LongText(text);
    for (const char c : text) buffer_[used_++] = c;
  }
  void Char(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Flush();

 private:
  void LongText(std::string_view text);
  void LongInt(std::int64_t value);
  static constexpr size_t kNumberRoom = 48;  // the longest number written into the buffer
  char* Room() {
    if (sizeof buffer_ - used_ < kNumberRoom) Flush();
    return buffer_ + used_;
  }

  // The texts of decimals written lately, by the value's bits and the precision: a saved
  // map's lists write a few values over and over (a cell's resources, the heights), and
  // a text kept is copied, not formatted again. Length 0: none kept.
  struct KeptFixed {
    std::uint64_t key = 0;
    std::uint32_t length = 0;
    char text[20] = {};
  };
  static constexpr size_t kKeptFixed = 64;

  std::string& out_;
  char buffer_[8192];
  size_t used_ = 0;
  KeptFixed kept_[kKeptFixed];
};
