// A stored data file of any content, loaded through the codec and read with every kind
// of token read the game's formats use.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/core/data_file.h"
#include "app/core/root_path.h"
#include "common/tokens.h"
#include "platform/files/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.AddFolder("/game");
  SetFileSystem(&fs);
  std::strcpy(RootPath, "/game");
  fs.AddFile("/game/data.inf", std::string(reinterpret_cast<const char*>(data), size));

  std::string text;
  if (LoadDataFile(nullptr, "data.inf", "data.dec", text)) {
    if (text.size() != size || fs.HasFile("/game/data.dec")) __builtin_trap();
    TokenReader r(text);
    char word[32] = "";
    char longField[64] = "";
    std::string s;
    std::int32_t i = 0;
    float f = 0;
    unsigned step = 0;
    // Every step consumes at least one token, so the walk ends.
    while (!r.AtEnd()) {
      switch (step++ % 8) {
        case 0:
          r.NextUntilEnd(word, sizeof word);
          break;
        case 1:
          r.ScanInt(i) || r.Next(word, sizeof word);
          break;
        case 2:
          r.ScanFloat(f) || r.Next(word, 4);
          break;
        case 3:
          r.ReadLongText("[TXT_END]", longField, sizeof longField, true);
          break;
        case 4:
          i = r.ReadInt();
          break;
        case 5:
          f = r.ReadFloat();
          break;
        case 6:
          while (r.NextListItem("-1", word, sizeof word)) {
          }
          break;
        case 7:
          r.ReadLongText("[TITLE_END]", s, false);
          break;
      }
      if (std::strlen(word) >= sizeof word || std::strlen(longField) >= sizeof longField) __builtin_trap();
    }
    s = DropCarriageReturns(text);
  }
  SetFileSystem(nullptr);
  return 0;
}
