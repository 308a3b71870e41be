// Any text as "disasters.inf": no code or name outgrows its field, the count never passes
// the limit, and every type read launches (on a small map) and ends cleanly.
#include <cstdint>
#include <string_view>

#include "app/core/game_clock.h"
#include "colony/disasters.h"
#include "fuzz/table_checks.h"
#include "gamedata/map_grid.h"

using table_checks::CheckField;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static bool mapMade = false;
  if (!mapMade) {
    mapMade = true;
    MapSize = 11;
    AllocateMapGrid();
  }
  Disasters.Take(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::int32_t n = Disasters.TypeCount();
  if (n < 0 || n > kMaxDisasterTypes) __builtin_trap();
  for (std::int32_t i = 0; i < n; ++i) {
    CheckField(Disasters.Type(i)->code);
    CheckField(Disasters.Type(i)->name);
    DisasterNumber(Disasters.Type(i)->code);
    if (i < 16) Disasters.Launch(Disasters.Type(i)->code);
  }
  GameClock += 100000.0f;
  for (int frame = 0; frame < 20 && Disasters.Head() != nullptr; ++frame) Disasters.Update(nullptr);
  Disasters.Clear();
  return 0;
}
