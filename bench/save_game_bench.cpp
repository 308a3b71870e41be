// Saving and loading the demo colony (one-cell buildings of every demo type spread over
// the map, terrain objects of every demo type) through the saved-game file in a game
// folder in memory, against writing and reading the same number of bytes raw through the
// same files: the demo's 61 x 61 map with 500 buildings and 1250 objects, and a 121 x 121
// map with 2000 buildings and 5000 objects. No device: the rebuild's buffers are skipped.
//
// The target (saving and loading each within 3x of raw, and linear in the file's size)
// compares BM_SaveGame with BM_RawDataFileSave and BM_LoadGame with BM_RawDataFileLoad:
// a saved game must be stored through the data-file path (plain copy, codec, temporary
// file and rename; decoded copy read whole), so the same bytes through that path are the
// least any save or load can cost. BM_RawWrite and BM_RawRead, a bare fwrite and fread of
// the bytes, show what the path itself costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/data_file.h"
#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "gamedata/map_life_cycle.h"
#include "platform/files/files.h"
#include "platform/files/memory_files.h"
#include "save/save_game.h"
#include "tests/support/demo_save_colony.h"

namespace {

struct Scale {
  int mapSize, buildings, objects;
};
constexpr Scale kScales[] = {{61, 500, 1250}, {121, 2000, 5000}};
constexpr D3DPOOL kPools[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};

// The demo colony at a scale, in a game folder in memory, with its save written once.
class SavedColony {
 public:
  explicit SavedColony(const Scale& scale) {
    fs_.AddFolder("/game/save_game");
    SetFileSystem(&fs_);
    SetCurrentDirectoryA("/game");
    std::strcpy(RootPath, "/game");
    logs_ = LogEnabled;
    LogEnabled = 0;
    sample::ReadDemoTables(std::string(BRINEMOOR_SOURCE_DIR) + "/content/data");
    MapSize = scale.mapSize;
    CreateRandomMap(terrain, DeviceTarget{nullptr, kPools}, Economy);
    sample::BuildDemoSaveColony(terrain, scale.buildings, scale.objects);
    text = SaveGameText(terrain, false);
    SaveGameFile("demo.sav", false, terrain);
  }
  ~SavedColony() {
    FreeMap(terrain, nullptr);
    FreeTerrainArrays(terrain);
    TerrainObjects.RemoveAll();
    sample::FreeDemoTables();
    LogEnabled = logs_;
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
  }
  SavedColony(const SavedColony&) = delete;
  SavedColony& operator=(const SavedColony&) = delete;

  TerrainMesh terrain;
  std::string text;

 private:
  MemoryFileSystem fs_;
  std::int32_t logs_ = 1;
};

void Finish(benchmark::State& state, const SavedColony& colony) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(colony.text.size()));
  state.counters["file_kB"] = static_cast<double>(colony.text.size()) / 1024.0;
}

void BM_SaveGame(benchmark::State& state) {
  SavedColony colony(kScales[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(SaveGameFile("demo.sav", false, colony.terrain));
  Finish(state, colony);
}

void BM_LoadGame(benchmark::State& state) {
  SavedColony colony(kScales[state.range(0)]);
  SaveGameContext context;
  context.terrain = &colony.terrain;
  for (auto _ : state) benchmark::DoNotOptimize(LoadGameFile("demo.sav", false, context));
  Finish(state, colony);
}

// The same bytes written to a file and read back whole, as the plain copy is.
void BM_RawWrite(benchmark::State& state) {
  SavedColony colony(kScales[state.range(0)]);
  for (auto _ : state) {
    std::FILE* file = FileOpen("save_game/raw.dat", "wb");
    std::fwrite(colony.text.data(), 1, colony.text.size(), file);
    std::fclose(file);
  }
  Finish(state, colony);
}

void BM_RawRead(benchmark::State& state) {
  SavedColony colony(kScales[state.range(0)]);
  std::FILE* out = FileOpen("save_game/raw.dat", "wb");
  std::fwrite(colony.text.data(), 1, colony.text.size(), out);
  std::fclose(out);
  std::string bytes(colony.text.size(), '\0');
  for (auto _ : state) {
    std::FILE* file = FileOpen("save_game/raw.dat", "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
  }
  Finish(state, colony);
}

// The same bytes through the stored-file path every data file takes (plain copy, codec,
// rename; decoded copy read whole): what is left of a save or load is its own text.
void BM_RawDataFileSave(benchmark::State& state) {
  SavedColony colony(kScales[state.range(0)]);
  for (auto _ : state) {
    DataFileSave save("save_game", "raw.sav", "raw.dec");
    std::fwrite(colony.text.data(), 1, colony.text.size(), save.File());
    benchmark::DoNotOptimize(save.Commit());
  }
  Finish(state, colony);
}

void BM_RawDataFileLoad(benchmark::State& state) {
  SavedColony colony(kScales[state.range(0)]);
  std::string text;
  for (auto _ : state) benchmark::DoNotOptimize(LoadDataFile("save_game", "demo.sav", "demo.dec", text));
  Finish(state, colony);
}

BENCHMARK(BM_SaveGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDataFileSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDataFileLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
