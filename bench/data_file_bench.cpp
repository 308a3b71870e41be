// Throughput of the data-file path every loader takes: the codec through a file, and the
// token reader over a decoded text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/core/data_file.h"
#include "app/core/root_path.h"
#include "common/tokens.h"
#include "platform/files/memory_files.h"

namespace {

// Whole records are appended until the size reaches `bytes`, then the end mark, so the text runs
// over the request: 100 gives one record of 105 bytes plus 6, 111 in all, and 0 gives the end mark
// alone.
std::string SampleText(size_t bytes) {
  std::string text;
  int i = 0;
  while (text.size() < bytes) {
    text += "[BUILDING] Habitat_dome_" + std::to_string(i) + "\n[COST] " + std::to_string(1500 + i) +
            "\n[TXT] A dome of glass and steel [NL] for forty colonists [TXT_END]\n";
    ++i;
  }
  return text + "[END]\n";
}

void BM_TransformBytes(benchmark::State& state) {
  std::string bytes = SampleText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Works in place, so each pass takes the previous pass's output and only the first one sees
    // plain text.
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TransformBytes)->Arg(64 << 10)->Arg(1 << 20);

void BM_LoadDataFile(benchmark::State& state) {
  MemoryFileSystem fs;
  fs.AddFolder("/game");
  SetFileSystem(&fs);
  std::strcpy(RootPath, "/game");
  std::string stored = SampleText(static_cast<size_t>(state.range(0)));
  // The file is stored in encoded form, made once outside the timed loop.
  TransformDataBytes(reinterpret_cast<unsigned char*>(stored.data()), stored.size(), 0);
  fs.AddFile("/game/buildings.inf", stored);
  std::string text;
  for (auto _ : state) {
    LoadDataFile(nullptr, "buildings.inf", "buildings.dec", text);
    benchmark::DoNotOptimize(text.data());
  }
  // Counts the real stored size, which exceeds the argument.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stored.size()));
  // `fs` is a local, so it must be detached before it goes out of scope.
  SetFileSystem(nullptr);
}
BENCHMARK(BM_LoadDataFile)->Arg(64 << 10)->Arg(1 << 20);

void BM_TokenWalk(benchmark::State& state) {
  const std::string text = SampleText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // A new reader each pass starts again at the first token.
    TokenReader r(text);
    // Room enough: the longest word at 1 MiB is Habitat_dome_ with four digits, 17 characters.
    char field[32];
    int count = 0;
    while (r.NextUntilEnd(field, sizeof field)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TokenWalk)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace
