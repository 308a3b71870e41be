// A whole game frame of the demo's third mission at its busiest: the mission started from
// the main menu's buttons on the demo game folder (its graphics, sounds and scripts, in
// memory), the advisor's row with two defence turrets built as the building tools build
// it and as many more supplied rows of plants and a habitat as the map has flat room for
// (about 290 buildings), then game days run until the raiders the first turret calls are
// out and shooting; the quake is launched on top, and the frames measured are the first
// 200 of the quake. The mission is a night one, so every lit object carries its light.
// Each iteration is one frame as the game's loop makes it, 16 ms later: the update (colony,
// living world, shots, particles, scripts, sounds over the silent audio backend) and the
// drawing, on
//   recording  the recording twin the tests read: the game's side of a frame;
//   opengl     the OpenGL backend offscreen: the whole frame with the driver, presented.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "bench/offscreen_gl.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/audio/dsound.h"
#include "platform/clock/clock.h"
#include "platform/clock/manual_clock.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/recording_graphics.h"
#include "platform/random/random.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/sample_terrain.h"
#include "ui/main_menu_actions.h"
#include "ui/menu_actions.h"
#include "world/effects.h"
#include "world/particles.h"
#include "world/terrain_objects.h"

#ifndef BRINEMOOR_GAME_FOLDER
#define BRINEMOOR_GAME_FOLDER "game"
#endif

namespace {

constexpr UINT kWidth = 800, kHeight = 600;

// A button of the loaded menus pressed as the menu input presses it.
bool Press(GameApp& app, const char* name) {
  for (Menu* m = app.menus.head; m != nullptr; m = m->next) {
    Button* b = m->FindButton(name);
    if (b == nullptr) continue;
    if (InMainMenu == 0 || RunMainMenuAction(*m, *b, app.menus) == kMainMenuGoOn)
      RunSharedScreenAction(*m, *b, app.menus);
    return true;
  }
  return false;
}

class MissionScene {
 public:
  explicit MissionScene(bool opengl) : opengl_(opengl) {
    const std::filesystem::path game(BRINEMOOR_GAME_FOLDER);
    if (!std::filesystem::exists(game / "missions.txt")) return;
    for (const auto& entry : std::filesystem::directory_iterator(game)) {
      const std::string name = entry.path().filename().string();
      if (name != "options.inf") sample::CopyFromGameFolder(fs_, game.string(), "/game", name);
    }
    SetFileSystem(&fs_);
    SetCurrentDirectoryA("/game");
    std::strcpy(RootPath, "/game");
    LogEnabled = 0;
    // Each scene draws the same random numbers, so both devices play the same game.
    platform::SetRandomSource(&random_);
    SetClockSource(&clock_);
    SetAudioBackend(&SilentAudio());
    sounds_ = new SoundManager;
    sounds_->InitDevice(nullptr, DSSCL_PRIORITY, 2, 22050, 16);
    GameSoundManager = sounds_;
    SoundEffectsOn = 1;

    D3DPRESENT_PARAMETERS p = WindowedPresentParams(nullptr, kWidth, kHeight);
    IDirect3DDevice8* device = nullptr;
    if (opengl) {
      device = gl_.CreateDevice(kWidth, kHeight);
      if (device == nullptr) return;
    } else {
      SetGraphicsBackend(&recording_);
      if (FAILED(recording_.CreateDevice(nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, p, &device))) return;
    }
    sample::AttachDevice(app, device, kWidth, kHeight);
    TerrainHw = ObjectsHw = 1;
    CausticsOn = 1;
    // The game as it starts: in the main menu, with no object of the living world, whatever
    // an earlier benchmark left.
    TerrainObjects.FinalCleanup();
    IntroState = 3;
    InMainMenu = 1;
    GameCommand = 0;
    clock_.Set(50000);
    if (FAILED(app.OneTimeSceneInit()) || FAILED(app.InitDeviceObjects()) || FAILED(app.RestoreDeviceObjects())) return;
    ready_ = Start();
  }
  ~MissionScene() {
    sample::DetachDevice(app);
    GameEvents.Clear();
    ClearMessageLists();
    CampaignMissions.Clear();
    SandboxMissions.Clear();
    TerrainObjects.FinalCleanup();
    FreeBuildingTypes();
    GameSoundManager = nullptr;
    delete sounds_;
    SetAudioBackend(nullptr);
    SetGraphicsBackend(nullptr);
    SetClockSource(nullptr);
    platform::SetRandomSource(nullptr);
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
    LogEnabled = 1;
    InMainMenu = 1;
    GameCommand = 0;
    IntroState = 0;
    MapSize = kDefaultMapSize;
  }
  bool Ready() const { return ready_; }

  // One frame `ms` after the last, as the game's loop makes it.
  void Frame(DWORD ms, bool draw = true) {
    clock_.Advance(ms);
    app.UpdateFrame();
    if (!draw) return;
    app.RenderFrame();
    if (opengl_) app.device->Present(nullptr, nullptr, nullptr, nullptr);
    draws_ = recording_.draws.size();
    recording_.draws.clear();
    recording_.clears.clear();
  }
  // The draws of the last frame (the recording device only).
  size_t Draws() const { return draws_; }
  int ParticleSystems() const {
    int n = 0;
    if (Effects.particleSystems != nullptr)
      for (const ParticleSystem* p = Effects.particleSystems->next; p != nullptr; p = p->next) ++n;
    return n;
  }
  int Shots() const {
    return TerrainObjects.CountByModelName("Harpoon_bolt") + TerrainObjects.CountByModelName("Raider_torpedo");
  }
  int Objects() const {
    int n = 0;
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (const TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next) ++n;
    return n;
  }

  GameApp app;
  int placed = 0;

 private:
  // A new profile that has finished the first two missions, the third chosen and started,
  // its colony built, and the game run until the raid is on; then the quake.
  bool Start() {
    if (!Press(app, "mainmenu_start") || !Press(app, "new_player")) return false;
    std::strcpy(CurrentProfile->name, "Warden");
    CampaignMissions.At(0)->completed = CampaignMissions.At(1)->completed = 1;
    Press(app, "ID_mis3");
    clock_.Set(60000);
    Press(app, "start_mission");
    app.UpdateFrame();
    if (!MapExists() || !sample::PlaceInAFlatRow(app, {"b3", "b7", "b5", "b7", "b6", "b7", "b1", "b7", "b23", "b23"}))
      return false;
    placed = 10;
    // More of the same supplied rows, as far as the map has flat room, paid for.
    ColonyState.funds = 1.0e8f;
    for (int row = 0; row < 40; ++row) {
      if (!sample::PlaceInAFlatRow(app, {"b3", "b7", "b5", "b7", "b6", "b7", "b1"})) break;
      placed += 7;
    }
    // Days of 200 ms frames (the living world's longest step), drawn now and then, until
    // the raiders are out and the shots fly.
    for (int frame = 0; frame < 5000; ++frame) {
      Frame(200);
      if (TerrainObjects.CountByModelName("raider") >= 3 && Shots() > 0) break;
    }
    if (TerrainObjects.CountByModelName("raider") == 0) return false;
    Menu* disasters = app.menus.Find("disasters");
    Button* quake = disasters != nullptr ? disasters->FindButton("d9") : nullptr;
    if (quake == nullptr) return false;
    disasters->state = kMenuShown;
    RunClickedAction(*disasters, *quake, app.menus);
    for (int frame = 0; frame < 10; ++frame) Frame(16);
    return Disasters.Head() != nullptr;
  }

  bool opengl_;
  bool ready_ = false;
  size_t draws_ = 0;
  MemoryFileSystem fs_;
  ManualClock clock_{50000};
  platform::LinearRandom random_;
  SoundManager* sounds_ = nullptr;
  RecordingGraphics recording_;
  bench::OffscreenGl gl_;
};

// The frames right after the quake starts, a fixed number of them: the raid and the quake
// on together, over the colony still whole. The counters are each frame's mean.
void BM_MissionFrame(benchmark::State& state, bool opengl) {
  MissionScene scene(opengl);
  if (!scene.Ready()) {
    state.SkipWithError("the third mission did not start on this device (is the game folder built?)");
    return;
  }
  double objects = 0, shots = 0, particles = 0, draws = 0;
  for (auto _ : state) {
    scene.Frame(16);
    objects += scene.Objects();
    shots += scene.Shots();
    particles += scene.ParticleSystems();
    draws += double(scene.Draws());
  }
  using benchmark::Counter;
  state.counters["buildings"] = double(scene.placed);
  state.counters["objects"] = Counter(objects, Counter::kAvgIterations);
  state.counters["shots"] = Counter(shots, Counter::kAvgIterations);
  state.counters["particle_systems"] = Counter(particles, Counter::kAvgIterations);
  if (!opengl) state.counters["draws"] = Counter(draws, Counter::kAvgIterations);
  state.counters["night"] = double(Daylight == 0);
}
BENCHMARK_CAPTURE(BM_MissionFrame, recording, false)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MissionFrame, opengl, true)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
