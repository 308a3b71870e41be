// One world frame of a generated map from the start camera (GameApp::RenderFrame), on
// devices that each add one layer of work, so that each figure is what its name says:
//   game_only    a device that accepts every state, draw and scene call and does nothing
//                with it: the game's own CPU time per frame;
//   device_core  the device core under a backend that draws nothing: the game plus the
//                layer's state tracking, draw checks and, on the software terrain path,
//                the CPU vertex pipeline;
//   recording    the recording twin the tests read, which also keeps every draw;
//   opengl       the OpenGL backend offscreen: the whole frame with the driver, presented.
// The difference between two neighbours is the cost of the layer between them. The maps:
// the bare terrain of the default size and of the largest accepted one, with the terrain
// on either vertex path, and colonies of the demo folder's buildings (with their models
// and textures) of 200 on 61 x 61 and 2000 on 121 x 121, every building stepped and tested
// for sight each frame, those in view drawn in their five passes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "app/render_frame.h"
#include "bench/null_device.h"
#include "bench/offscreen_gl.h"
#include "colony/colony_state.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/sample_terrain.h"

#ifndef BRINEMOOR_GAME_FOLDER
#define BRINEMOOR_GAME_FOLDER "game"
#endif

namespace {

constexpr UINT kWidth = 640, kHeight = 480;

enum class Device { GameOnly, DeviceCore, Recording, OpenGl };

// The scenes of one benchmark: the game folder in memory (so that nothing, options.inf at
// DeleteDeviceObjects, reaches the disk) with the demo folder's building types and their
// graphics; the disk comes back afterwards.
class SceneFolder {
 public:
  explicit SceneFolder(bool buildings) {
    folder_.AddFolder("/game/land_graphics");
    folder_.AddFolder("/game/building_graphics");
    if (buildings) {
      sample::CopyFromGameFolder(folder_, BRINEMOOR_GAME_FOLDER, "/game", "buildings.inf");
      sample::CopyFromGameFolder(folder_, BRINEMOOR_GAME_FOLDER, "/game", "building_graphics");
    }
    SetFileSystem(&folder_);
    SetCurrentDirectoryA("/game");
    std::strcpy(RootPath, "/game");
    LogEnabled = 0;
  }
  ~SceneFolder() {
    FreeBuildingTypes();
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
    LogEnabled = 1;
  }

 private:
  MemoryFileSystem folder_;
};

// The map and colony of a scene.
struct SceneKind {
  bool terrainOnHardware = true;
  int mapSize = kDefaultMapSize;
  int buildings = 0;
};

// A game on a device with a generated map, and the colony asked for.
class FrameScene {
 public:
  FrameScene(Device kind, const SceneKind& scene) : kind_(kind) {
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(nullptr, kWidth, kHeight);
    IDirect3DDevice8* device = nullptr;
    if (kind == Device::OpenGl) {
      device = gl_.CreateDevice(kWidth, kHeight);
      if (device == nullptr) return;
    } else if (kind == Device::Recording) {
      if (FAILED(recording_.CreateDevice(nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, p, &device))) return;
    } else {
      null_ = new bench::NullDevice(p);
      device = null_;
    }
    sample::AttachDevice(app, device, kWidth, kHeight);
    TerrainHw = scene.terrainOnHardware ? 1 : 0;
    ObjectsHw = 1;
    Daylight = 1;
    CausticsOn = 1;
    app.RestoreDeviceObjects();
    // The relief is seeded from the game clock: the same clock makes the same map.
    GameClock = 1234.0f;
    MapSize = scene.mapSize;
    app.CreateRandomMap();
    sample::MakeTextures(app.terrain, app.device);
    if (scene.buildings > 0) {
      // The types come from the folder once; their graphics on this device, the ones a
      // scene before used again (as after a device creation).
      if (BuildingTypeCount == 0) {
        app.LoadBuildingTypes();
        for (std::int32_t t = 0; t < BuildingTypeCount; ++t) app.LoadBuildingTypeGraphics(t);
      } else {
        app.ReloadBuildingGraphics();
      }
      app.LoadConstructionAndToolModels();
      ClearBuildingPlacements();
      placed = sample::PlaceDemoColony(scene.buildings);
      // Day 0 of the colony, the day the buildings were placed: each stays at its phase.
      ColonyState.day = 0.0f;
    }
    InMainMenu = 0;
    GameClock = 1.0f;
  }
  ~FrameScene() {
    if (null_ != nullptr) null_->dropCalls = false;
    sample::DetachDevice(app);
  }
  bool Ready() const { return app.device != nullptr; }

  // One frame as the game's loop makes it; the draws it made.
  size_t Frame() {
    app.RenderFrame();
    if (kind_ == Device::OpenGl) app.device->Present(nullptr, nullptr, nullptr, nullptr);
    size_t draws = recording_.draws.size();
    recording_.draws.clear();
    recording_.clears.clear();
    return draws;
  }
  // From now on the device takes no call of a frame (the game-only figure).
  void DropCalls() {
    if (null_ != nullptr) null_->dropCalls = true;
  }
  long DroppedCalls() const { return null_ != nullptr ? null_->dropped : 0; }

  GameApp app;
  int placed = 0;

 private:
  Device kind_;
  RecordingGraphics recording_;
  bench::NullDevice* null_ = nullptr;
  bench::OffscreenGl gl_;
};

void WorldFrame(benchmark::State& state, Device kind, SceneKind map) {
  SceneFolder folder(map.buildings > 0);
  FrameScene scene(kind, map);
  if (!scene.Ready()) {
    state.SkipWithError("no device (OpenGL needs a display or SDL's offscreen driver)");
    return;
  }
  // The first frame makes the backend's programs and uploads the buffers; the recording
  // device counts the frame's draws for every variant.
  size_t draws = scene.Frame();
  if (kind == Device::GameOnly) scene.DropCalls();
  for (auto _ : state) benchmark::DoNotOptimize(scene.Frame());
  if (kind == Device::Recording) state.counters["draws"] = double(draws);
  if (map.buildings > 0) state.counters["buildings"] = double(scene.placed);
  if (kind == Device::GameOnly)
    state.counters["device_calls"] =
        benchmark::Counter(double(scene.DroppedCalls()), benchmark::Counter::kAvgIterations);
}

void Register() {
  struct DeviceName {
    Device kind;
    const char* name;
  };
  static const DeviceName devices[] = {{Device::GameOnly, "game_only"},
                                       {Device::DeviceCore, "device_core"},
                                       {Device::Recording, "recording"},
                                       {Device::OpenGl, "opengl"}};
  struct Map {
    std::string name;
    int size, buildings;
  };
  const Map maps[] = {{"terrain" + std::to_string(kDefaultMapSize), kDefaultMapSize, 0},
                      {"terrain" + std::to_string(kMaxMapSize), kMaxMapSize, 0},
                      {"colony200", kDefaultMapSize, 200},
                      {"colony2000", 121, 2000}};
  for (const Map& map : maps)
    for (bool hardware : {true, false}) {
      // The colonies on the hardware terrain path only: the buildings take the same one.
      if (map.buildings > 0 && !hardware) continue;
      for (const DeviceName& d : devices) {
        const std::string name = "WorldFrame/" + map.name + (hardware ? "/hw_terrain/" : "/sw_terrain/") + d.name;
        const SceneKind kind{hardware, map.size, map.buildings};
        benchmark::RegisterBenchmark(name.c_str(), [d, kind](benchmark::State& state) {
          WorldFrame(state, d.kind, kind);
        })->Unit(benchmark::kMicrosecond);
      }
    }
}

const int kRegistered = (Register(), 0);

}  // namespace
