#include "common/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Printf(float v, int precision) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", precision, static_cast<double>(v));
  return text;
}

std::string Fixed(float v, int precision) {
  std::string out = "x";  // appended to, never replaced
  AppendFixed(out, v, precision);
  return out.substr(1);
}

TEST(NumberText, FixedWritesWhatPrintfWrites) {
  struct Case {
    float value;
    int precision;
    const char* text;
  } cases[] = {
      {0.0f, 6, "0.000000"},
      {-0.0f, 3, "-0.000"},
      {-0.0004f, 3, "-0.000"},  // negative, rounded to zero: the sign stays
      {1.5f, 0, "2"},           // exact ties go to the even digit
      {2.5f, 0, "2"},
      {0.125f, 2, "0.12"},
      {0.375f, 2, "0.38"},
      {0.1f, 6, "0.100000"},
      {0.1f, 9, "0.100000001"},
      {12.345f, 2, "12.35"},  // 12.3450002670288...
      {1234.5678f, 3, "1234.568"},
      {-98.7654f, 4, "-98.7654"},
      {16777216.0f, 2, "16777216.00"},
      {3.0e12f, 1, "3000000053248.0"},
      {FLT_MIN, 3, "0.000"},
      {std::numeric_limits<float>::denorm_min(), 9, "0.000000000"},
      {std::numeric_limits<float>::infinity(), 2, "inf"},
      {-std::numeric_limits<float>::infinity(), 2, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.precision), c.text) << c.value << " %." << c.precision << "f";
    EXPECT_EQ(Fixed(c.value, c.precision), Printf(c.value, c.precision)) << c.value;
  }
  EXPECT_EQ(Fixed(FLT_MAX, 6), Printf(FLT_MAX, 6)) << "beyond the 64-bit range";
  EXPECT_EQ(Fixed(1.0f / 3.0f, 12), Printf(1.0f / 3.0f, 12)) << "a long precision";
}

// Floats spread over every exponent the game's figures and far past them, both signs,
// against the C library at each precision the writers use.
TEST(NumberText, FixedMatchesPrintfAcrossTheFloats) {
  std::uint32_t state = 12345u;
  int mismatches = 0;
  for (int k = 0; k < 100000 && mismatches < 5; ++k) {
    state = state * 1664525u + 1013904223u;
    // Exponents from 2^-30 to 2^40, every mantissa pattern.
    const std::uint32_t exponent = 97u + (state >> 8) % 70u;
    const std::uint32_t bits = (state & 0x80000000u) | (exponent << 23) | ((state * 2654435761u) & 0x7FFFFFu);
    const float v = std::bit_cast<float>(bits);
    for (const int precision : {0, 2, 3, 4, 6}) {
      const std::string want = Printf(v, precision);
      if (Fixed(v, precision) == want) continue;
      ADD_FAILURE() << "bits " << bits << " %." << precision << "f: " << Fixed(v, precision) << " != " << want;
      ++mismatches;
    }
  }
}

TEST(NumberText, IntWritesWhatPrintfWrites) {
  std::string out;
  for (const std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{INT32_MAX}, std::int64_t{INT32_MIN},
                               std::numeric_limits<std::int64_t>::min()}) {
    AppendInt(out, v);
    out += ' ';
  }
  EXPECT_EQ(out, "0 -1 2147483647 -2147483648 -9223372036854775808 ");
}

// A writer copies the text of a decimal it wrote lately: each text must still be what printf
// writes, for values drawn again and again from a pool larger than what the writer keeps
// (the other zero, precisions that differ, values only the library writes, long texts),
// with integers between and the buffer passed on to the string many times.
TEST(NumberText, AWriterWritesValuesItWroteBeforeAsPrintfDoes) {
  std::vector<float> pool = {0.0f, -0.0f, 4.8f, 0.5f, 0.65f, 1.0f, 2067.0f, -98.7654f, FLT_MAX, 3.0e12f};
  for (int k = 0; k < 200; ++k) pool.push_back(static_cast<float>(k) * 0.37f - 20.0f);
  std::string out, want;
  std::uint32_t state = 7u;
  {
    TextWriter writer(out);
    for (int k = 0; k < 60000; ++k) {
      state = state * 1664525u + 1013904223u;
      const float v = pool[(state >> 8) % (k % 3 == 0 ? 10 : pool.size())];
      const int precision = static_cast<int>((state >> 24) % 4) * 2;  // 0, 2, 4, 6
      writer.Fixed(v, precision);
      want += Printf(v, precision);
      if (k % 7 == 0) {
        writer.Int(k % 11);
        want += std::to_string(k % 11);
      }
      writer.Char(' ');
      want += ' ';
    }
  }
  EXPECT_EQ(out, want);
}

}  // namespace
