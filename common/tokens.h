// The one reader of the game's text formats. A text is a sequence of tokens separated by
// white space. Every read is bounded by the field it fills: a token longer than its
// field is consumed and skipped whole (the field is left empty), never split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// such number.
const char* ScanWholeInt32(const char* first, const char* last, std::int32_t& value);
const char* ScanWholeFloat(const char* first, const char* last, float& value);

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
  bool Next(std::string_view& token);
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

 private:
  void SkipSpace();
  std::string_view RawToken();
  // ReadLongText keeping at most `keep` characters of the text; the rest is read past.
  bool LongText(const char* endKey, std::string& out, bool newlineKey, size_t keep);

  std::string_view text_;
  size_t pos_ = 0;
};
