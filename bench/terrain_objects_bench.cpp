// The terrain objects on a 121 x 121 map, at 1000, 5000 and 20000 objects (four in five
// still scenery with a main and an additive part, the rest movers): one frame's object
// work, the update pass over the four lists and both draw passes; it grows with the
// objects. The frame on two devices: device_core, the game plus the layer's state tracking
// and draw checks under a backend that draws nothing, and recording, the twin the tests
// read, which also keeps every draw. And the neighbourhood of one mover looked up in the spatial grid
// (its slot found and the 7 x 7 slots around it read) with the same numbers of objects far
// away: the same cost whatever their number. And the fighting pass: movers, raiders of one
// side circling the colony's buildings and firing, and their shots, at 250 + 100, 500 + 200
// and 1000 + 400 objects: it grows with the objects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "bench/null_device.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "gamedata/placed_buildings.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/box_model.h"
#include "tests/support/gfx_setup.h"
#include "world/terrain_objects.h"

namespace {

constexpr std::int32_t kMapSize = 121;

enum class Device { DeviceCore, Recording };

class World {
 public:
  static constexpr const char* kSceneryTypes =
      "[OBJECT_BEGIN] [MODEL_NAME] rock [OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 [END]";
  explicit World(int count, Device kind = Device::Recording, const char* types = kSceneryTypes) {
    files_.AddFolder("/game/land_graphics");
    files_.AddFolder("/game/scene_graphics");
    files_.AddFile("/game/scene_graphics/rock.x", BoxModel(-0.5f, 0, -0.5f, 0.5f, 1, 0.5f));
    files_.AddFile("/game/scene_graphics/rock_t.x", BoxModel(-0.3f, 1, -0.3f, 0.3f, 2, 0.3f));
    files_.AddFile("/game/scene_graphics/fish.x", BoxModel(-0.2f, 0, -0.4f, 0.2f, 0.3f, 0.4f));
    files_.AddFile("/game/scene_graphics/raider.x", BoxModel(-1, 0, -2, 1, 1, 2));
    files_.AddFile("/game/scene_graphics/bolt.x", BoxModel(-0.1f, -0.1f, -0.3f, 0.1f, 0.1f, 0.3f));
    SetFileSystem(&files_);
    std::strcpy(RootPath, "/game");
    LogEnabled = 0;
    SetGraphicsBackend(&graphics_);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    if (kind == Device::Recording)
      graphics_.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &device_);
    else
      device_ = new bench::NullDevice(params, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    MapSize = kMapSize;
    GameClock = 1000.0f;
    CreateRandomMap(terrain_, DeviceTarget{device_, pools_}, goods_);
    EffectsViewDistance = 1.0e6f;
    TerrainObjects.SetDevice(device_);
    TerrainObjects.TakeTypes(types);
    CameraEye = D3DXVECTOR3(181.5f, 30.0f, 0.0f);
    CameraTarget = D3DXVECTOR3(181.5f, 25.0f, 20.0f);
    for (int n = 0; n < count; ++n) {
      const int row = 1 + (n * 7) % (kMapSize - 2), column = 1 + (n * 13 / 7) % (kMapSize - 2);
      TerrainObjects.SpawnByModelName(row, column, n % 5 == 4 ? "fish" : "rock", 0, 0);
    }
    TerrainObjects.UpdateAllLists(device_);  // the graphics loaded, visibility found
    device_->BeginScene();
  }
  ~World() {
    device_->EndScene();
    TerrainObjects.FinalCleanup();
    FreeMap(terrain_, device_);
    ReleaseAndClear(terrain_.gridLineIB);
    ReleaseAndClear(device_);
    MapSize = kDefaultMapSize;
    EffectsViewDistance = 100.0f;
    LogEnabled = 1;
    SetGraphicsBackend(nullptr);
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
  }
  IDirect3DDevice8* Device() const { return device_; }
  RecordingGraphics& Graphics() { return graphics_; }

 private:
  MemoryFileSystem files_;
  RecordingGraphics graphics_;
  IDirect3DDevice8* device_ = nullptr;
  const D3DPOOL pools_[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};
  TerrainMesh terrain_;
  ResourceTables goods_;
};

void BM_ObjectFrame(benchmark::State& state, Device kind) {
  World world(static_cast<int>(state.range(0)), kind);
  const D3DXVECTOR3 view = CameraTarget - CameraEye;
  int drawn = 0;
  for (auto _ : state) {
    GameClock += 31.0f;
    TerrainObjects.UpdateAllLists(world.Device());
    world.Graphics().draws.clear();
    TerrainObjects.Render(0, view, CameraEye);
    TerrainObjects.RenderTransparent(0, view, CameraEye);
    drawn = static_cast<int>(world.Graphics().draws.size());
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
  if (kind == Device::Recording) state.counters["draws"] = drawn;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The update pass alone.
void BM_ObjectUpdate(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GameClock += 31.0f;
    TerrainObjects.UpdateAllLists(world.Device());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridNeighbourhood(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  TerrainObject* mover = TerrainObjects.SpawnByModelName(60, 60, "fish", 0, 0);
  int found = 0;
  for (auto _ : state) {
    mover->position.x += 0.01f;
    TerrainObjects.PlaceInGrid(mover);
    for (int r = mover->gridRow - 3; r <= mover->gridRow + 3; ++r)
      for (int c = mover->gridColumn - 3; c <= mover->gridColumn + 3; ++c)
        found += TerrainObjects.GridSlot(r, c) != nullptr;
    if (mover->position.x > 185.0f) mover->position.x = 180.0f;
  }
  benchmark::DoNotOptimize(found);
  state.counters["objects"] = static_cast<double>(state.range(0));
}

// The colony under attack: twenty halls the raiders aim at, fish of the map's own
// population (moved out of the scene when a shot destroys one), raiders of one side with
// ammunition that lasts, and the bolts they fire. The pass runs 300 times first, so the
// measured passes find the shots already in the water.
class Siege {
 public:
  explicit Siege(int raiders)
      : weapons_(),
        world_(0, Device::Recording,
               "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 [ENABLE_FOR_AUTOGENERATE_MAP] 1 "
               "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 [WEAPON] bolt [AMUNITION] 1000000 "
               "[MOVING_SPEED] 300 [ALTITUDE] 12 "
               "[OBJECT_BEGIN] [MODEL_NAME] bolt [OBJECT_TYPE] 1 [PATH_TYPE] 8 [MOVING_SPEED] 50 [END]") {
    ReadBuildingTypes("[OBJECT_START] [ID] 3 [MODEL_NAME] hall [TARGET_FOR_ENEMIES] 1 [END]", DisasterNames{}, nullptr);
    for (int n = 0; n < 20; ++n) {
      const std::int32_t row = 20 + (n / 5) * 20, column = 20 + (n % 5) * 20;
      MapCell& cell = MapCells[row][column];
      cell.typeIndex = 0;
      cell.MAP_ID = BuildingTypes[0]->id;
      cell.MAP_ID_POSTAVLJENIH = n + 1;
      cell.MAP_OBJEKT = 1;
      cell.MAP_WORKING = 1;
      AppendPlacementRecord(*BuildingTypes[0], PlacementRecord{column, row});
    }
    const int movers = raiders * 5 / 2;
    for (int n = 0; n < movers; ++n)
      TerrainObjects.SpawnByModelName(1 + (n * 7) % (kMapSize - 2), 1 + (n * 13 / 7) % (kMapSize - 2), "fish", 0, 0);
    for (int n = 0; n < raiders; ++n) {
      TerrainObject* raider = TerrainObjects.SpawnByModelName(0, 0, "raider", 0, 0);
      raider->owner = -2;  // one side: raiders do not shoot each other down
      // Around the halls, so that the raids have begun when the measure starts.
      const float angle = static_cast<float>(n) * 0.7f;
      raider->position = D3DXVECTOR3(60.0f + static_cast<float>(n % 5) * 60.0f + 40.0f * std::sin(angle), 12.0f,
                                     60.0f + static_cast<float>(n / 5 % 4) * 60.0f + 40.0f * std::cos(angle));
      raider->UpdateWorldMatrix(true);
      TerrainObjects.PlaceInGrid(raider);
    }
    for (int i = 0; i < 300; ++i) Pass();
  }
  ~Siege() { FreeBuildingTypes(); }
  void Pass() {
    GameClock += 31.0f;
    TerrainObjects.UpdateAllLists(world_.Device());
  }
  int Objects() const {
    int n = 0;
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (const TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next) ++n;
    return n;
  }

 private:
  // The weapons are read before the object types that name them.
  struct Weapons {
    Weapons() { ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] bolt 2 40 0 [END]"); }
    ~Weapons() { FreeWeaponTypes(); }
  } weapons_;
  World world_;
};

void BM_SiegePass(benchmark::State& state) {
  Siege siege(static_cast<int>(state.range(0)));
  for (auto _ : state) siege.Pass();
  const int objects = siege.Objects();
  state.counters["raiders"] = static_cast<double>(state.range(0));
  state.counters["objects"] = objects;
  state.counters["shots"] = objects - static_cast<double>(state.range(0)) * 7 / 2;
  state.SetItemsProcessed(state.iterations() * objects);
}

BENCHMARK_CAPTURE(BM_ObjectFrame, device_core, Device::DeviceCore)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ObjectFrame, recording, Device::Recording)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectUpdate)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiegePass)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridNeighbourhood)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kNanosecond);

}  // namespace
