// The frame update of a played sandbox map with the colony running: a new random map made
// by its game command, then one UpdateFrame per iteration with the clock stepped 16 ms (a
// 60 Hz frame), on the recording device, at growing map sizes; and with the clock stepped
// a whole second, so that every timed step, a day and a month run in each update. The time
// per iteration is the game's CPU time per update; the 61 x 61 map is the sandbox's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "colony/colony_state.h"
#include "colony/event_queue.h"
#include "common/data_file_codec.h"
#include "platform/clock/clock.h"
#include "platform/clock/manual_clock.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/gfx_setup.h"

namespace {

void BM_UpdateFrame(benchmark::State& state) {
  MemoryFileSystem files;
  files.AddFolder("/game/land_graphics");
  std::string roster =
      "[OBJECT_START] [ID] 1 [MODEL_NAME] hab_dome [COST] 12000 [PRE_REQ_POPULATION] 100000 "
      "[OBJECT_START] [ID] 3 [MODEL_NAME] tidal_gen [COST] 9000 [PRE_REQ_BUILDINGS] 1 -1 "
      "[OBJECT_START] [ID] 19 [MODEL_NAME] b0 [COST] 150000 [PRE_REQ_RESEARCH_TYPE] Pressure_hulls [END]";
  TransformDataBytes(reinterpret_cast<unsigned char*>(roster.data()), roster.size(), 0);
  files.AddFile("/game/buildings.inf", roster);
  SetFileSystem(&files);
  std::strcpy(RootPath, "/game");
  LogEnabled = 0;
  RecordingGraphics graphics;
  SetGraphicsBackend(&graphics);
  ManualClock clock(1000);
  SetClockSource(&clock);
  {
    GameApp app;
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &app.device);
    app.backBufferDesc.Width = 800;
    app.backBufferDesc.Height = 600;
    app.light0.Type = D3DLIGHT_DIRECTIONAL;
    app.light1.Type = D3DLIGHT_SPOT;
    app.light1.Range = 50.0f;
    app.OneTimeSceneInit();
    MapSize = static_cast<std::int32_t>(state.range(0));
    InMainMenu = 0;
    GameCommand = Command::NewRandomMap;
    app.UpdateFrame();
    const DWORD step = static_cast<DWORD>(state.range(1));
    // With whole-second steps a day passes in every update.
    if (step >= 1000) ColonyState.gameSpeed = ColonyClock.speedSeen = 900.0f;
    for (auto _ : state) {
      clock.Advance(step);
      app.UpdateFrame();
      // The trigger pass that will consume the colony's events comes with the scripts.
      if (ColonyState.seconds % 600 == 0) GameEvents.Clear();
    }
    state.counters["cells"] = static_cast<double>(MapSize) * MapSize;
    state.counters["game_days"] = ColonyState.daysFromStart;
    app.FreeMap();
    InMainMenu = 1;
    app.device->Release();
    app.device = nullptr;
  }
  MapSize = kDefaultMapSize;
  LogEnabled = 1;
  SetClockSource(nullptr);
  SetGraphicsBackend(nullptr);
  SetFileSystem(nullptr);
  RootPath[0] = '\0';
}
BENCHMARK(BM_UpdateFrame)
    ->Args({31, 16})
    ->Args({61, 16})
    ->Args({121, 16})
    ->Args({241, 16})
    ->Args({61, 1000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
