// Any "options.inf" text: reading never fails, and what is written back reads the same.
#include <cstdint>
#include <string>

#include "common/options_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  OptionValues values;
  ParseOptionsText(std::string_view(reinterpret_cast<const char*>(data), size), values);
  const std::string written = FormatOptionsText(values);
  OptionValues again;
  ParseOptionsText(written, again);
  OptionValues third;
  ParseOptionsText(FormatOptionsText(again), third);
  if (FormatOptionsText(third) != FormatOptionsText(again)) __builtin_trap();
  // The setup program's reading, with the view distance as an integer.
  OptionValues setup;
  ParseOptionsText(std::string_view(reinterpret_cast<const char*>(data), size), setup, ViewDistanceScan::Integer);
  return 0;
}
