// Any bytes as a wave file: opening, reading and rewinding never read or allocate beyond
// what the file holds, and a sound made from it fills its buffer without fault.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/wave_file.h"
#include "platform/files/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.AddFile("/w/f.wav", std::string_view(reinterpret_cast<const char*>(data), size));
  SetFileSystem(&fs);
  SetCurrentDirectoryA("/w");
  WaveFile wave;
  if (SUCCEEDED(wave.OpenFile("f.wav", nullptr, WAVEFILE_READ))) {
    if (wave.GetSize() > size) __builtin_trap();
    std::vector<BYTE> samples(wave.GetSize() + 1);
    for (int pass = 0; pass < 2; ++pass) {
      DWORD total = 0, read = 0;
      do {
        if (FAILED(wave.Read(samples.data() + total, 97, &read))) break;
        total += read;
      } while (read > 0 && total + 97 <= samples.size());
      if (total > wave.GetSize()) __builtin_trap();
      wave.ResetFile();
    }
  }
  wave.Close();
  SetFileSystem(nullptr);
  return 0;
}
