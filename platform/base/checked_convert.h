// Float-to-integer conversions of values that may lie outside the integer's range: values
// read from files, and sizes and counts worked out from them. A plain cast of such a value
// is undefined; these give the nearest end of the range instead, and 0 for NaN.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

// Truncates toward zero, as a cast does.
template <class Int, class Float>
constexpr Int TruncateToRange(Float value) {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
  if (!(value == value)) return 0;
  // Compared in long double, which holds both ends of every integer type exactly or (where
  // it is only a double) rounds the upper end up, past every value a cast may take.
  const long double v = value;
  if (v <= static_cast<long double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v >= static_cast<long double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// Rounds to the nearest whole number, halves to even as "%.0f" prints them.
template <class Int, class Float>
Int RoundToRange(Float value) {
  return TruncateToRange<Int>(std::nearbyint(value));
}
