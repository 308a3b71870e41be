/*
 * Pins down the tokenizer and its number readers. A TokenReader keeps one position in its text:
 * reading a token moves past the whole of it, while a scan takes only the number and leaves the
 * rest, so many tests read the next token to show where the reader stopped. Lenient readers take
 * the leading number of a token; strict ones demand that the whole token be a number. The
 * pointer-based scanners have to agree with the strict readers, and floats are then compared by
 * their bits, so that a difference in the last place or a lost minus zero fails.
 */
#include "common/tokens.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every token a reader sees through fields of `capacity` bytes, "[END]" ending the walk.
std::vector<std::string> Walk(const std::string& text, size_t capacity) {
  // The capacity includes the terminating zero: with 4 bytes "abc" fits, while "abcd" gives an
  // empty field. The reader still reports success for such a token, so the walk goes on and the
  // empty string marks its place.
  TokenReader r(text);
  std::vector<char> field(capacity);
  std::vector<std::string> out;
  while (r.NextUntilEnd(field.data(), capacity)) out.emplace_back(field.data());
  return out;
}

TEST(Tokens, WalkStopsAtEndOrEndOfTextAndSkipsOverlongTokensWhole) {
  struct Case {
    const char* name;
    std::string text;
    size_t capacity;
    std::vector<std::string> tokens;
  } cases[] = {
      {"end key stops", "[A] 1\n[END] [B] 2", 32, {"[A]", "1"}},
      {"missing end key reads to the end", "[A] 1\t[B]\r\n2", 32, {"[A]", "1", "[B]", "2"}},
      {"lower-case end is no end", "[a] [end] x", 32, {"[a]", "[end]", "x"}},
      {"overlong token is skipped, not split", "[NAME] " + std::string(40, 'x') + " next", 32, {"[NAME]", "", "next"}},
      {"exactly capacity-1 fits", "abc", 4, {"abc"}},
      {"capacity characters do not", "abcd e", 4, {"", "e"}},
      {"empty text", "  \n\t ", 8, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.text, c.capacity), c.tokens) << c.name;
}

// Reading stops at the first character that cannot continue the number: "1e3" is 1 as an integer
// and 1000 as a float, and in "1e" the exponent has no digits, so it does not count. Values out of
// range saturate, for floats at FLT_MAX and not at infinity. A text without a number gives 0,
// which the caller can't tell from a real zero.
TEST(Tokens, LeadingNumbersOfATokenWithZeroWhenThereIsNone) {
  struct Case {
    const char* token;
    std::int32_t i;
    float f;
  } cases[] = {
      {"12abc", 12, 12.0f},
      {"abc", 0, 0.0f},
      {"-7", -7, -7.0f},
      {"+3", 3, 3.0f},
      {"2.75x", 2, 2.75f},
      {".5", 0, 0.5f},
      {"1e3", 1, 1000.0f},
      {"1e", 1, 1.0f},
      {"-", 0, 0.0f},
      {"99999999999", INT32_MAX, 99999999999.0f},
      {"-99999999999", INT32_MIN, -99999999999.0f},
      {"1e999", 1, FLT_MAX},
      {"1e-999", 1, 0.0f},
      {"", 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingInt(c.token), c.i) << c.token;
    EXPECT_FLOAT_EQ(LeadingFloat(c.token), c.f) << c.token;
  }
  // ReadInt uses up the whole token: after 12 the next read gets the second "abc", not the rest of
  // the first token. ScanInt in the next test behaves the other way.
  TokenReader r("12abc abc");
  EXPECT_EQ(r.ReadInt(), 12);
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_EQ(r.ReadInt(), 0) << "past the end";
}

TEST(Tokens, ScanReadsLikeScanfAndLeavesWhatIsNoNumber) {
  TokenReader r("  42abc xyz 90.6 -3");
  std::int32_t i = -1;
  ASSERT_TRUE(r.ScanInt(i));
  EXPECT_EQ(i, 42);
  std::string rest;
  ASSERT_TRUE(r.Next(rest));
  EXPECT_EQ(rest, "abc") << "the rest of the token is the next token";
  // A recognizable value, to show that a failed scan does not write to its target.
  i = 5;
  EXPECT_FALSE(r.ScanInt(i));
  EXPECT_EQ(i, 5) << "unchanged when the text is no number";
  // The failed scan also left the token in place, so it can still be read as text.
  ASSERT_TRUE(r.Next(rest));
  EXPECT_EQ(rest, "xyz");
  float f = 0;
  ASSERT_TRUE(r.ScanFloat(f));
  EXPECT_FLOAT_EQ(f, 90.6f);
  ASSERT_TRUE(r.ScanInt(i));
  EXPECT_EQ(i, -3);
  // At the end of the text a scan fails like one that meets no number; AtEnd tells the two apart.
  EXPECT_FALSE(r.ScanInt(i));
  EXPECT_TRUE(r.AtEnd());
}

// A scan takes the same number as the leading-number reader, bit for bit, and leaves the
// rest of the token for the next read.
TEST(Tokens, ScansTakeTheLeadingNumberAndLeaveTheRest) {
  // An empty string means that the scan took the whole token. In "2.75x" the integer scan takes 2
  // and leaves ".75x", the float scan takes 2.75 and leaves "x". An exponent without digits is
  // given back, so "1e+" leaves "e+".
  struct Case {
    const char* token;
    const char* afterInt;    // what is left after ScanInt, nullptr when it takes nothing
    const char* afterFloat;  // the same after ScanFloat
  } cases[] = {
      {"12abc", "abc", "abc"},
      {"-7", "", ""},
      {"+3", "", ""},
      {"2.75x", ".75x", "x"},
      {".5", nullptr, ""},
      {"5.", ".", ""},
      {"1e3", "e3", ""},
      {"1e", "e", "e"},
      {"1e+", "e+", "e+"},
      {"2.5E-2]", ".5E-2]", "]"},
      {"-", nullptr, nullptr},
      {".", nullptr, nullptr},
      {"-.e", nullptr, nullptr},
      {"99999999999", "", ""},
      {"-99999999999", "", ""},
      {"123456789012345.5", ".5", ""},
      {"0.1234567890123456789", ".1234567890123456789", ""},
      {"1e999", "e999", ""},
      {"1e-999", "e-999", ""},
      {"-0.000", ".000", ""},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.token) + " next";
    for (const bool asFloat : {false, true}) {
      TokenReader r(text);
      // 77 is not the value of any case, so it shows whether a failed scan wrote to its target.
      std::int32_t i = 77;
      float f = 77.0f;
      const bool took = asFloat ? r.ScanFloat(f) : r.ScanInt(i);
      const char* after = asFloat ? c.afterFloat : c.afterInt;
      ASSERT_EQ(took, after != nullptr) << c.token << (asFloat ? " as a float" : " as an int");
      if (asFloat) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(took ? LeadingFloat(c.token) : 77.0f))
            << c.token;
      } else {
        EXPECT_EQ(i, took ? LeadingInt(c.token) : 77) << c.token;
      }
      std::string rest;
      r.Next(rest);
      // Three outcomes: nothing taken, so the token is still whole; part taken, so its rest comes
      // next; or all taken, so the following word does.
      EXPECT_EQ(rest, after == nullptr ? c.token : (*after != '\0' ? after : "next")) << c.token;
    }
  }
}

TEST(Tokens, LongTextsRunToTheirEndKey) {
  // The text is rebuilt from tokens with one space after each, hence the trailing space in "a b ".
  // The line break key turns into a line break with no space after it: "a [NL] b" becomes "a \nb
  // ".
  struct Case {
    const char* name;
    const char* text;
    bool newlineKey;
    std::string expected;
    bool found;
    const char* after;
  } cases[] = {
      {"line break key", "a [NL] b [TITLE_END] next", true, "a \nb ", true, "next"},
      {"format without line breaks keeps [NL]", "a [NL] b [TITLE_END] next", false, "a [NL] b ", true, "next"},
      {"spacing of the file is lost", "one\n\n  two\tthree [TITLE_END]", true, "one two three ", true, ""},
      {"end of file ends the text", "a b", true, "a b ", false, ""},
      {"empty text", "[TITLE_END] x", true, "", true, "x"},
  };
  for (const Case& c : cases) {
    TokenReader r(c.text);
    std::string text;
    // The result tells whether the end key was found. When it is missing, the text read so far is
    // still delivered.
    EXPECT_EQ(r.ReadLongText("[TITLE_END]", text, c.newlineKey), c.found) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
    std::string next;
    r.Next(next);
    EXPECT_EQ(next, c.after) << c.name;
  }
  TokenReader r("abcdef ghi [TXT_END] after");
  // Room for five characters and the terminating zero. Reading goes on to the end key although the
  // field is full, otherwise "ghi" would be the next token.
  char field[6];
  EXPECT_TRUE(r.ReadLongText("[TXT_END]", field, sizeof field, true));
  EXPECT_STREQ(field, "abcde") << "cut to the field, and the rest of the text is consumed";
  std::string next;
  r.Next(next);
  EXPECT_EQ(next, "after");
}

// An item too long for the field comes back empty and still counts as an item, so one oversized
// entry does not end the list. A list that starts with its end value has no items.
TEST(Tokens, ListsEndAtTheirEndValueOrAtTheEndOfTheText) {
  auto items = [](const char* text) {
    TokenReader r(text);
    char field[8];
    std::vector<std::string> out;
    while (r.NextListItem("-1", field, sizeof field)) out.emplace_back(field);
    return out;
  };
  EXPECT_EQ(items("3 4 5 -1 6"), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(items("3 4"), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(items("-1"), std::vector<std::string>{});
  EXPECT_EQ(items("overlongitem -1"), std::vector<std::string>{""});
}

// For readers that count the records first and fill them in a second pass; Rewind works even after
// the text has been read to its end.
TEST(Tokens, RewindStartsAgainForTheSecondPass) {
  TokenReader r("[EFFECT] a [EFFECT] b");
  std::string t;
  int records = 0;
  while (r.Next(t)) records += t == "[EFFECT]";
  EXPECT_EQ(records, 2);
  r.Rewind();
  ASSERT_TRUE(r.Next(t));
  EXPECT_EQ(t, "[EFFECT]");
}

// The scanning readers take the token up to the next white space (or the text's end) and
// read it as the whole-token readers do: the same answer, the same bits, and its end; also
// where the text goes on long enough for them to read eight bytes at once.
template <typename T>
void ExpectScanAgrees(const char* (*scan)(const char*, const char*, T&), bool (*whole)(std::string_view, T&),
                      const std::string& token) {
  // Each suffix is empty or starts with white space, so the token ends at the same place in all of
  // them. The short ones put it near the end of the text, the long ones leave more than eight
  // bytes to read.
  for (const char* after : {"", " 5", "\n[KEY]", "\t", " 12345678901234567890", "\n0.000000 0.000000 0.000000"}) {
    const std::string text = token + after;
    T want{}, got{};
    const bool ok = whole(token, want);
    const char* end = scan(text.data(), text.data() + text.size(), got);
    ASSERT_EQ(end != nullptr, ok) << text;
    // For a token that is no number the agreement ends with the null pointer; the output value is
    // not compared.
    if (!ok) continue;
    EXPECT_EQ(end, text.data() + token.size()) << text;
    // Comparing as 32-bit patterns serves both types used here, the 32-bit integer and the float,
    // and tells -0.0 from 0.0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << text;
  }
}

TEST(Tokens, WholeTokensAreNumbersAsFromCharsReadsThem) {
  struct IntCase {
    const char* token;
    bool ok;
    std::int32_t value;
  } ints[] = {
      {"0", true, 0},
      {"-17", true, -17},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"+5", false, 0},
      {"12abc", false, 0},
      {"-", false, 0},
      {"1.0", false, 0},
      {"0000000000000000000042", true, 42},
  };
  // Strict reading refuses a leading plus, trailing characters and values outside 32 bits, with no
  // clamping as in LeadingInt. Leading zeros are allowed at any length: 22 characters still give
  // 42.
  for (const IntCase& c : ints) {
    std::int32_t v = 0;
    EXPECT_EQ(WholeInt32(c.token, v), c.ok) << c.token;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.token;
    }
    ExpectScanAgrees(ScanWholeInt32, WholeInt32, c.token);
  }
  // Lengths of seven to ten digits, with and without a sign, lie around the eight bytes that the
  // scanner can take at once. No values are listed, because WholeInt32 is the reference.
  for (const char* token : {"123456789", "-123456789", "1234567890", "-0", "00", "7-", "5[KEY]", "1234567", "-9999999",
                            "12345678", "-12345678", "--1", "-[KEY]"})
    ExpectScanAgrees(ScanWholeInt32, WholeInt32, token);
  struct FloatCase {
    const char* token;
    bool ok;
    float value;
  } floats[] = {
      {"12.345", true, 12.345f},  {"-0.000000", true, -0.0f},
      {"7", true, 7.0f},          {"16777217.0", true, 16777216.0f},
      {"0.1", true, 0.1f},        {"1e3", true, 1000.0f},
      {"1e999", true, HUGE_VALF}, {"1.5x", false, 0.0f},
      {"+1", false, 0.0f},        {"-", false, 0.0f},
      {"abc", false, 0.0f},       {"1234567890.123456789", true, 1234567890.123456789f},
      {"50.000000", true, 50.0f}, {"16777216.000000", true, 16777216.0f},
      {"5.", true, 5.0f},         {".5", true, 0.5f},
  };
  // "16777217.0" is 2^24 + 1, halfway between two floats, and goes to the even one, 16777216. Too
  // large a number is accepted here as infinity, where LeadingFloat stops at FLT_MAX.
  for (const FloatCase& c : floats) {
    float v = 0.0f;
    EXPECT_EQ(WholeFloat(c.token, v), c.ok) << c.token;
    if (c.ok) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.value)) << c.token;
    }
    ExpectScanAgrees(ScanWholeFloat, WholeFloat, c.token);
  }
  // Long fractions, very small values and near misses such as "1.5.5" and "1-2", again with the
  // strict reader as the reference.
  for (const char* token : {"123456.789012345678", "0.0000000001", "0.00000000001", "1.5.5", "-.5", "1-2", "3.25e1"})
    ExpectScanAgrees(ScanWholeFloat, WholeFloat, token);
}

// Plain decimals over many magnitudes and precisions, each read to the same float bits as
// from_chars gives (and through LeadingFloat to the same double rounding it always had).
TEST(Tokens, PlainDecimalsReadToTheCorrectlyRoundedValue) {
  // A fixed seed, so a failing text comes up again in the next run.
  std::uint64_t state = 99u;
  for (int k = 0; k < 50000; ++k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The remainder has up to 11 digits and is then shifted right by 0 to 35 bits, which spreads
    // the magnitudes: a shift of 35 leaves 2 at most.
    const std::uint64_t digits = (state >> 20) % 100000000000u >> ((state >> 8) % 36);
    const int decimals = static_cast<int>((state >> 2) % 10);
    std::string text = std::to_string(digits);
    if (decimals > 0) {
      // Pads so that a digit stands before the point. For 42 with 5 decimals four zeros go in
      // front, giving "000042", and the point then makes it "0.00042".
      if (text.size() <= static_cast<size_t>(decimals))
        text.insert(0, static_cast<size_t>(decimals) + 1 - text.size(), '0');
      text.insert(text.size() - static_cast<size_t>(decimals), ".");
    }
    if (state & 1u) text.insert(0, "-");
    float want = 0.0f, got = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), want);
    ASSERT_TRUE(WholeFloat(text, got)) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << text;
    ExpectScanAgrees(ScanWholeFloat, WholeFloat, text);
    // Trailing zeros, as "%f" writes them, change nothing.
    if (decimals > 0) {
      // Up to five zeros, and only behind a decimal point; on a whole number they would change the
      // value.
      const std::string zeros = text + std::string(static_cast<size_t>((state >> 40) % 6), '0');
      ASSERT_TRUE(WholeFloat(zeros, got)) << zeros;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << zeros;
    }
    double wide = 0.0;
    // LeadingFloat is held to a different reference: the digits are read as a double and then
    // narrowed, which can round twice and differ from a direct read. The sign is applied
    // afterwards, so a zero with a minus becomes -0.0.
    const size_t sign = text[0] == '-' ? 1 : 0;
    std::from_chars(text.data() + sign, text.data() + text.size(), wide);
    const float leading = static_cast<float>(sign ? -wide : wide);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(LeadingFloat(text)), std::bit_cast<std::uint32_t>(leading)) << text;
    // Read alone, and where eight bytes at once can be read, with trailing zeros or not.
    for (const std::string& more : {std::string(), std::string(20, ' '), std::string("00 1.5 2.25 3.125 4"),
                                    std::string("0\n[T_O_P1] 1.00 2.00 3.00")}) {
      const std::string scanned = text + more;
      TokenReader scan(scanned);
      float value = 0.0f;
      ASSERT_TRUE(scan.ScanFloat(value)) << scanned;
      // Zeros after the text are its own digits: trailing decimals, or a larger whole number.
      const bool zeros = !more.empty() && more[0] == '0';
      // Appended zeros leave "1.5" equal but turn "5" into "500", so a whole number is not
      // compared in that case.
      if (!zeros || text.find('.') != std::string::npos) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(leading)) << scanned;
      }
      std::string rest, next;
      scan.Next(rest);
      // Zeros at the front belong to the number and are cut off first. A second reader on the
      // remainder then says which token must follow the scan; with nothing left, both strings stay
      // empty.
      const std::string following = zeros ? more.substr(more.find_first_of(" \n")) : more;
      TokenReader after(following);
      after.Next(next);
      ASSERT_EQ(rest, next) << scanned;
    }
  }
}

// A list's reader takes a number again where the text repeats the token before it: only the
// same characters followed by white space are the same number.
TEST(Tokens, ARepeatedTokenIsOnlyTheSameTextEndingAtWhiteSpace) {
  // Gives the kept token and the text enough bytes to their right. A short token such as "0" would
  // otherwise find no match merely for standing near the end, as the last check of this test
  // shows.
  const std::string padding(12, 'x');
  struct Case {
    const char* kept;
    const char* text;
    size_t end;  // 0: no match
  } cases[] = {
      {"0", "0 ", 1},
      {"0", "00 ", 0},
      {"0", "0[KEY] ", 0},
      {"-1", "-1\n", 2},
      {"-1", "-10 ", 0},
      {"0.000", "0.000\t", 5},
      {"0.000", "0.0001 ", 0},
      {"1234567", "1234567 ", 7},
      {"0.000000", "0.000000 ", 8},
      {"0.000000", "0.0000001 ", 0},
      {"123456789", "123456789 ", 0},  // longer than eight characters: not kept
  };
  for (const Case& c : cases) {
    const std::string kept = std::string(c.kept) + " " + padding;
    token_detail::RepeatedToken repeated;
    // Keep gets the start and end of the token and the end of the whole text, which tells it how
    // many bytes may be read.
    repeated.Keep(kept.data(), kept.data() + std::strlen(c.kept), kept.data() + kept.size());
    const std::string text = c.text + padding;
    const char* end = repeated.Match(text.data(), text.data() + text.size());
    // A match points just behind the token, at its white space: 1 for "0 ". "-10 " starts with the
    // kept "-1" but goes on with a digit, so it is another number. No kept token is empty, so 0 is
    // free to mean no match.
    EXPECT_EQ(end == nullptr ? 0 : static_cast<size_t>(end - text.data()), c.end) << c.kept << " / " << c.text;
  }
  // Near the end of the text nothing is matched: the scan reads what is left.
  const std::string tail = "0 0";
  token_detail::RepeatedToken repeated;
  // The second "0" repeats the first, yet too few bytes follow it. A null result therefore doesn't
  // mean that the token differs, and the caller has to fall back on the ordinary scan.
  repeated.Keep(tail.data(), tail.data() + 1, tail.data() + tail.size());
  EXPECT_EQ(repeated.Match(tail.data() + 2, tail.data() + tail.size()), nullptr);
}

// Each carriage return goes, doubled ones too, and the line feeds stay, so "b\r\r\nc" keeps a
// single line break.
TEST(Tokens, CarriageReturnsAreDropped) { EXPECT_EQ(DropCarriageReturns("a\r\nb\r\r\nc"), "a\nb\nc"); }

}  // namespace
