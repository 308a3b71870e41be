// What the fuzz targets of the table readers check, and an allocator that fails.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace table_checks {

// Every third allocation since the last Reset fails.
inline unsigned allocations = 0;
inline void ResetAllocations() { allocations = 0; }
inline void* FailingEveryThird(size_t bytes) { return ++allocations % 3 == 0 ? nullptr : std::malloc(bytes); }

// A fixed field holds its terminator.
template <size_t N>
void CheckField(const char (&field)[N]) {
  if (strnlen(field, N) >= N) __builtin_trap();
}

// A count stands for an array: not negative, and an array exactly when it is above 0.
template <class T>
void CheckArray(const T* array, std::int32_t count) {
  if (count < 0 || (count > 0) != (array != nullptr)) __builtin_trap();
}

}  // namespace table_checks
