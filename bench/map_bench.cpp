// A new random map (grid, relief, deposits, mesh, normals, index lists and every terrain
// buffer) on a recording device at growing map sizes, so that its growth with the map
// shows: the cells grow with the square of the size.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/gfx_setup.h"

namespace {

void BM_CreateRandomMap(benchmark::State& state) {
  MemoryFileSystem files;
  files.AddFolder("/game/land_graphics");
  SetFileSystem(&files);
  std::strcpy(RootPath, "/game");
  LogEnabled = 0;
  RecordingGraphics graphics;
  SetGraphicsBackend(&graphics);
  ResourceType resources[4]{};
  ResourceType treasures[2]{};
  std::strcpy(treasures[0].key, "amphora");
  std::strcpy(treasures[1].key, "bell");
  ResourceTables goods;
  goods.resourceCount = 4;
  goods.resources = resources;
  goods.treasureCount = 2;
  goods.treasures = treasures;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
  graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &device);
  const D3DPOOL pools[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};
  TerrainMesh terrain;
  MapSize = static_cast<std::int32_t>(state.range(0));
  GameClock = 1000.0f;
  for (auto _ : state) {
    CreateRandomMap(terrain, DeviceTarget{device, pools}, goods);
    benchmark::DoNotOptimize(MapCells);
    state.PauseTiming();
    FreeMap(terrain, device);
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(MapSize) * MapSize;
  ReleaseAndClear(terrain.gridLineIB);
  ReleaseAndClear(device);
  MapSize = kDefaultMapSize;
  LogEnabled = 1;
  SetGraphicsBackend(nullptr);
  SetFileSystem(nullptr);
  RootPath[0] = '\0';
}
BENCHMARK(BM_CreateRandomMap)->Arg(31)->Arg(61)->Arg(121)->Arg(241)->Unit(benchmark::kMillisecond);

}  // namespace
