// The placed buildings on a flat map of a recording device, at 100, 1000 and 5000
// buildings on 121 x 121 (and 1000 on 61 x 61, for the map's share): one frame's
// building loop with every building complete and working (its life-cycle steps, the
// drawing hooks empty), placing and demolishing a building of a network of its own
// beside the colony, the colony's network taken down and brought back, and the monthly
// update of a colony of mines, works and stores. The loop grows with the buildings only; a
// placement and a demolition walk the map a fixed number of times (the network,
// connection and terrain scans) and the building records once; the month walks the
// producing buildings' records and their footprints.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "colony/building_lifecycle.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/monthly_update.h"
#include "colony/networks.h"
#include "colony/placement.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/gfx_setup.h"

namespace {

// Generators and corridors, relays and a plant that runs on their electricity: six types.
constexpr const char* kRoster =
    "[OBJECT_START] [ID] 3 [MODEL_NAME] gen [COST] 9000 [BUILD_TIME] 10 [SERVICE_LIFE] 20 "
    "[MODIFIERS] [MODIFIER_BEGIN] Electricity 60 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 5 [MODEL_NAME] pump [COST] 8000 [BUILD_TIME] 8 [SERVICE_LIFE] 20 "
    "[RESOURCE_REQ_ELECTRICITY] 10 [MODIFIERS] [MODIFIER_BEGIN] Water 50 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 7 [MODEL_NAME] corridor [COST] 300 [BUILD_TIME] 2 [SERVICE_LIFE] 40 "
    "[ABILITY_TO_BUILD_OVER] 1 [FUNCTION_CODE] Connection_2 "
    "[OBJECT_START] [ID] 24 [MODEL_NAME] junction [COST] 500 [BUILD_TIME] 2 [SERVICE_LIFE] 40 "
    "[ABILITY_TO_BUILD_OVER] 1 [FUNCTION_CODE] Connection_4 "
    "[OBJECT_START] [ID] 25 [MODEL_NAME] relay [COST] 6000 [BUILD_TIME] 5 [SERVICE_LIFE] 20 "
    "[RESOURCE_REQ_ELECTRICITY] 2 [FUNCTION_CODE] Connection_u "
    "[OBJECT_START] [ID] 30 [MODEL_NAME] hall [COST] 20000 [BUILD_TIME] 20 [SERVICE_LIFE] 25 "
    "[OBJECT_START] [ID] 8 [MODEL_NAME] mine [GROUP] 4 [COST] 30000 [BUILD_TIME] 18 [SERVICE_LIFE] 20 "
    "[RESOURCE_REQ_ELECTRICITY] 10 [MODIFIERS] [MODIFIER_BEGIN] Ore 2 0 -1 [MODIFIER_BEGIN] _Sand 3 0 -1 "
    "[MODIFIERS_END] "
    "[OBJECT_START] [ID] 10 [MODEL_NAME] works [GROUP] 8 [COST] 45000 [BUILD_TIME] 25 [SERVICE_LIFE] 25 "
    "[RESOURCE_REQ_ELECTRICITY] 10 [MODIFIERS] [MODIFIER_BEGIN] Plate 30 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 26 [MODEL_NAME] store [COST] 16000 [BUILD_TIME] 12 [SERVICE_LIFE] 25 "
    "[MODIFIERS] [MODIFIER_BEGIN] Storage 100000 0 -1 [MODIFIERS_END] [END]";
constexpr const char* kGoods = "[RESOURCE] Ore 1 12 [RESOURCE] Sand 1 15 [RESOURCE] Plate 0 40 [END]";
constexpr std::int32_t kGenerator = 0;
// The buildings of the colony in the order they are laid out: mostly generators; and a
// colony of producers.
constexpr std::int32_t kLayout[8] = {0, 0, 1, 0, 4, 0, 5, 0};
constexpr std::int32_t kProducers[8] = {0, 6, 0, 7, 4, 6, 8, 0};
constexpr int kFirstRow = 4;  // the rows above stay free
constexpr int kFreeRow = 1, kFreeColumn = 30;

// A colony of `count` working buildings on a flat map of `size` cells a side.
class Colony {
 public:
  Colony(std::int32_t size, int count, const std::int32_t (&layout)[8] = kLayout) {
    files_.AddFolder("/game/land_graphics");
    SetFileSystem(&files_);
    std::strcpy(RootPath, "/game");
    LogEnabled = 0;
    SetGraphicsBackend(&graphics_);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    graphics_.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &device_);
    MapSize = size;
    GameClock = 1000.0f;
    ReadResourceTypes(kGoods, Economy);
    ReadTreasureTypes("[TREASURE] bell Bell 4000 [END]", Economy);
    Economy.Reset();
    Economy.autoSell = 1;
    CreateRandomMap(terrain_, DeviceTarget{device_, pools_}, Economy);
    for (int i = 0; i < terrain_.vertexCount; ++i) terrain_.terrainVertices[i].y = 4.8f;
    UpdateCellLevels(terrain_);
    SetColonyTerrain(&terrain_);
    ReadBuildingTypes(kRoster, DisasterNames{}, nullptr);
    ColonyState = ColonyFiguresState{};
    ColonyState.funds = 1.0e12f;
    ColonyState.day = 1000.0f;
    EffectsViewDistance = 1.0e6f;
    for (int n = 0; n < count; ++n) {
      const int row = kFirstRow + n / size, column = n % size;
      PlaceBuilding(layout[n % 8], row, column, 0);
      MapCells[row][column].MAP_VRIJEME_POSTAVLJANJA = 0.0f;
    }
    // Three steps complete every building; a few more switch on what waits for supply.
    for (int frame = 0; frame < 6; ++frame) RunBuildingLoop({});
    GameEvents.Clear();
    working_ = 0;
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t) working_ += BuildingTypes[t]->activeCount;
  }
  ~Colony() {
    GameEvents.Clear();
    FreeMap(terrain_, device_);
    FreeBuildingTypes();
    FreeDataTables(Economy);
    SetColonyTerrain(nullptr);
    ReleaseAndClear(terrain_.gridLineIB);
    ReleaseAndClear(device_);
    MapSize = kDefaultMapSize;
    EffectsViewDistance = 100.0f;
    LogEnabled = 1;
    SetGraphicsBackend(nullptr);
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
  }
  int Working() const { return working_; }

 private:
  MemoryFileSystem files_;
  RecordingGraphics graphics_;
  IDirect3DDevice8* device_ = nullptr;
  const D3DPOOL pools_[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};
  TerrainMesh terrain_;
  int working_ = 0;
};

void Counters(benchmark::State& state, const Colony& colony) {
  state.counters["buildings"] = static_cast<double>(state.range(1));
  state.counters["working"] = colony.Working();
  state.counters["cells"] = static_cast<double>(MapSize) * MapSize;
}

void BM_BuildingLoop(benchmark::State& state) {
  Colony colony(static_cast<std::int32_t>(state.range(0)), static_cast<int>(state.range(1)));
  const BuildingLoopHooks hooks{[](std::int32_t) {}, [](std::int32_t, std::int32_t, std::int32_t) {}};
  for (auto _ : state) {
    RunBuildingLoop(hooks);
    benchmark::DoNotOptimize(BuildingStepRandom);
  }
  Counters(state, colony);
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_PlaceBuilding(benchmark::State& state) {
  Colony colony(static_cast<std::int32_t>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlaceBuilding(kGenerator, kFreeRow, kFreeColumn, 0));
    state.PauseTiming();
    DestroyBuilding(kFreeRow, kFreeColumn);
    GameEvents.Clear();
    state.ResumeTiming();
  }
  Counters(state, colony);
}

void BM_DemolishBuilding(benchmark::State& state) {
  Colony colony(static_cast<std::int32_t>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    PlaceBuilding(kGenerator, kFreeRow, kFreeColumn, 0);
    MapCells[kFreeRow][kFreeColumn].MAP_VIDLJIV = 1;
    GameEvents.Clear();
    state.ResumeTiming();
    DemolishBuilding(kFreeRow, kFreeColumn);
  }
  Counters(state, colony);
}

// The colony's network taken down (as demolishing or switching off one of its buildings
// does) and the frame after it, in which every building comes back: each switch-on adds
// its change to every cell of the network, so this grows with buildings times cells.
void BM_NetworkComesBack(benchmark::State& state) {
  Colony colony(static_cast<std::int32_t>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    DisconnectNetwork(MapCells[kFirstRow][0].MAP_ID_GRUPE);
    RunBuildingLoop({});
  }
  Counters(state, colony);
}

// One month of a colony whose mines, works and stores make up half its buildings.
void BM_MonthlyUpdate(benchmark::State& state) {
  Colony colony(static_cast<std::int32_t>(state.range(0)), static_cast<int>(state.range(1)), kProducers);
  for (auto _ : state) {
    MonthlyUpdate();
    benchmark::DoNotOptimize(ColonyState.funds);
  }
  Counters(state, colony);
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({121, 100})->Args({121, 1000})->Args({121, 5000})->Args({61, 1000})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_BuildingLoop)->Apply(Sizes);
BENCHMARK(BM_PlaceBuilding)->Apply(Sizes);
BENCHMARK(BM_DemolishBuilding)->Apply(Sizes);
BENCHMARK(BM_NetworkComesBack)->Apply(Sizes);
BENCHMARK(BM_MonthlyUpdate)->Apply(Sizes);

}  // namespace
