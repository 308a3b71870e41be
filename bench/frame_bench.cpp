// One world frame of the generated 61 x 61 map from the start camera, through the graphics
// layer: GameApp::RenderFrame (the game's pass logic and state changes) against the same
// draws replayed straight from a recorded draw list (bindings, the states the frame
// changes, the draw calls and, on the software terrain path, the one ProcessVertices), on
// the recording device and on the OpenGL backend offscreen. The difference between a pair
// is the game's own CPU time per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "app/core/game_clock.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "app/render_frame.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/sample_terrain.h"

namespace {

constexpr UINT kWidth = 640, kHeight = 480;

// The render and stage states the world frame changes between its draws.
constexpr D3DRENDERSTATETYPE kReplayedRenderStates[] = {D3DRS_FOGENABLE, D3DRS_SOFTWAREVERTEXPROCESSING, D3DRS_AMBIENT,
                                                        D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE};
constexpr D3DTEXTURESTAGESTATETYPE kReplayedStageStates[] = {D3DTSS_COLOROP, D3DTSS_ALPHAOP, D3DTSS_TEXCOORDINDEX,
                                                             D3DTSS_TEXTURETRANSFORMFLAGS};

// A game on a device with the generated map (in the game folder a MemoryGameFolder holds).
class FrameScene {
 public:
  // The device kind: the recording backend, or OpenGL on a hidden window.
  explicit FrameScene(bool openGl, bool terrainOnHardware) {
    D3DPRESENT_PARAMETERS p{};
    IDirect3DDevice8* device = nullptr;
    if (openGl) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      SetGraphicsBackend(nullptr);
      window_ = CreateHiddenGraphicsWindow(int(kWidth), int(kHeight));
      if (window_ == nullptr) return;
      p = WindowedPresentParams(window_, kWidth, kHeight);
      d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
      if (d3d_ == nullptr ||
          FAILED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device))) {
        return;
      }
    } else {
      p = WindowedPresentParams(nullptr, kWidth, kHeight);
      if (FAILED(recording.CreateDevice(nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, p, &device))) return;
    }
    sample::AttachDevice(app, device, kWidth, kHeight);
    TerrainHw = terrainOnHardware ? 1 : 0;
    ObjectsHw = 1;
    Daylight = 1;
    CausticsOn = 1;
    app.RestoreDeviceObjects();
    // The relief is seeded from the game clock: the same clock makes the same map.
    GameClock = 1234.0f;
    MapSize = kDefaultMapSize;
    app.CreateRandomMap();
    sample::MakeTextures(app.terrain, app.device);
    InMainMenu = 0;
  }
  ~FrameScene() {
    if (app.device != nullptr) {
      app.FreeMap();
      app.InvalidateDeviceObjects();
      app.DeleteDeviceObjects();
      app.device->Release();
      app.device = nullptr;
    }
    if (d3d_ != nullptr) d3d_->Release();
    if (window_ != nullptr) DestroyHiddenGraphicsWindow(window_);
  }
  bool Ready() const { return app.device != nullptr; }

  GameApp app;
  RecordingGraphics recording;

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
};

// One recorded draw, with its objects as the replaying device's own.
struct ReplayDraw {
  gfx::DrawCall call;
  DWORD shader = 0;
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT stride = 0;
  IDirect3DIndexBuffer8* indices = nullptr;
  IDirect3DBaseTexture8* textures[2] = {};
  DWORD render[std::size(kReplayedRenderStates)] = {};
  DWORD stage[2][std::size(kReplayedStageStates)] = {};
  D3DMATRIX world{}, textureMatrix{};
};

// The objects of `from` that the frame binds, each paired with the same field of `to`.
std::map<const void*, void*> ObjectsByField(const GameApp& from, const GameApp& to) {
  std::map<const void*, void*> map;
  auto pair = [&map](const auto* a, auto* b) {
    if (a != nullptr) map[a] = b;
  };
  pair(from.terrain.terrainVB, to.terrain.terrainVB);
  pair(from.terrain.terrainSoftVB, to.terrain.terrainSoftVB);
  pair(from.terrain.terrainUv2VB, to.terrain.terrainUv2VB);
  pair(from.terrain.terrainProcessedVB, to.terrain.terrainProcessedVB);
  pair(from.terrain.environmentVB, to.terrain.environmentVB);
  pair(from.terrain.environmentIB, to.terrain.environmentIB);
  pair(from.terrain.gridLineIB, to.terrain.gridLineIB);
  for (int k = 0; k < kLandTextureCount; ++k) {
    pair(from.terrain.landIndexBuffers[k], to.terrain.landIndexBuffers[k]);
    pair(from.terrain.landTextures[k], to.terrain.landTextures[k]);
  }
  for (int k = 0; k < kAnimatedTextureCount; ++k)
    pair(from.terrain.animatedTextures[k], to.terrain.animatedTextures[k]);
  for (int k = 0; k < kCausticFrameCount; ++k) pair(from.terrain.causticTextures[k], to.terrain.causticTextures[k]);
  return map;
}

// The draws of one frame of `scene`, recorded on a recording twin built the same way (the
// same seed gives the same map), with the twin's objects replaced by the scene's.
std::vector<ReplayDraw> RecordFrame(FrameScene& scene, bool terrainOnHardware) {
  FrameScene twin(false, terrainOnHardware);
  twin.app.RenderFrame();
  const std::map<const void*, void*> objects = ObjectsByField(twin.app, scene.app);
  auto mapped = [&objects](const void* object) -> void* {
    auto found = objects.find(object);
    return found == objects.end() ? nullptr : found->second;
  };
  std::vector<ReplayDraw> draws;
  for (const RecordingGraphics::Draw& d : twin.recording.draws) {
    const gfx::DeviceState& s = d.state;
    ReplayDraw r;
    r.call = d.call;
    r.shader = s.vertexShader;
    r.stream = static_cast<IDirect3DVertexBuffer8*>(mapped(static_cast<IDirect3DVertexBuffer8*>(s.streams[0].buffer)));
    r.stride = s.streams[0].stride;
    r.indices = static_cast<IDirect3DIndexBuffer8*>(mapped(static_cast<IDirect3DIndexBuffer8*>(s.indices)));
    for (int t = 0; t < 2; ++t) {
      r.textures[t] = static_cast<IDirect3DTexture8*>(mapped(static_cast<IDirect3DTexture8*>(s.textures[t])));
    }
    for (size_t i = 0; i < std::size(kReplayedRenderStates); ++i) r.render[i] = s.render[kReplayedRenderStates[i]];
    for (int t = 0; t < 2; ++t)
      for (size_t i = 0; i < std::size(kReplayedStageStates); ++i) r.stage[t][i] = s.stage[t][kReplayedStageStates[i]];
    r.world = s.world;
    r.textureMatrix = s.textureMatrix[1];
    draws.push_back(r);
  }
  return draws;
}

// Replays a recorded frame: for each draw its states and bindings, then the call; the
// first draw from the processed terrain buffer is preceded by the conversion the frame
// made for it.
void Replay(GameApp& app, const std::vector<ReplayDraw>& draws) {
  IDirect3DDevice8* device = app.device;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FogColour, 1.0f, 0);
  device->BeginScene();
  bool processed = false;
  for (const ReplayDraw& d : draws) {
    for (size_t i = 0; i < std::size(kReplayedRenderStates); ++i)
      device->SetRenderState(kReplayedRenderStates[i], d.render[i]);
    for (DWORD t = 0; t < 2; ++t)
      for (size_t i = 0; i < std::size(kReplayedStageStates); ++i)
        device->SetTextureStageState(t, kReplayedStageStates[i], d.stage[t][i]);
    device->SetTransform(D3DTS_WORLD, &d.world);
    device->SetTransform(D3DTS_TEXTURE1, &d.textureMatrix);
    if (d.shader == kProcessedTerrainVertexFormat && !processed) {
      processed = true;
      device->SetVertexShader(app.vertexShaders[0]);
      device->SetStreamSource(0, app.terrain.terrainSoftVB, kTerrainVertexStride);
      device->SetStreamSource(1, app.terrain.terrainUv2VB, kTerrainUv2Stride);
      device->ProcessVertices(0, 0, UINT(app.terrain.vertexCount), app.terrain.terrainProcessedVB, 0);
    }
    device->SetVertexShader(d.shader);
    device->SetStreamSource(0, d.stream, d.stride);
    device->SetIndices(d.indices, 0);
    device->SetTexture(0, d.textures[0]);
    device->SetTexture(1, d.textures[1]);
    device->DrawIndexedPrimitive(d.call.type, d.call.minIndex, d.call.numVertices, d.call.startIndex,
                                 d.call.primitiveCount);
  }
  device->EndScene();
}

// A game folder in memory for the scenes of one benchmark, so that nothing (options.inf
// at DeleteDeviceObjects) reaches the disk; the disk comes back afterwards.
class MemoryGameFolder {
 public:
  MemoryGameFolder() {
    folder_.AddFolder("/game/land_graphics");
    SetFileSystem(&folder_);
    SetCurrentDirectoryA("/game");
    std::strcpy(RootPath, "/game");
  }
  ~MemoryGameFolder() {
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
  }

 private:
  MemoryFileSystem folder_;
};

// One frame a loop: the game's RenderFrame, or the replay of its recorded draws.
void WorldFrame(benchmark::State& state, bool openGl, bool terrainOnHardware, bool replay) {
  MemoryGameFolder folder;
  FrameScene scene(openGl, terrainOnHardware);
  if (!scene.Ready()) {
    state.SkipWithError("no device (OpenGL needs a display or SDL's offscreen driver)");
    return;
  }
  GameClock = 1.0f;
  const std::vector<ReplayDraw> draws = RecordFrame(scene, terrainOnHardware);
  InMainMenu = 0;  // the twin's end put the menus back
  auto frame = [&] {
    if (replay) {
      Replay(scene.app, draws);
    } else {
      scene.app.RenderFrame();
    }
    if (openGl) scene.app.device->Present(nullptr, nullptr, nullptr, nullptr);
    scene.recording.draws.clear();
    scene.recording.clears.clear();
  };
  frame();  // the first frame makes the backend's programs and uploads the buffers
  for (auto _ : state) frame();
  state.counters["draws"] = double(draws.size());
}

void Register() {
  struct Variant {
    const char* name;
    bool openGl, hardware, replay;
  };
  static const Variant variants[] = {
      {"WorldFrame/recording/hw_terrain/game", false, true, false},
      {"WorldFrame/recording/hw_terrain/replay", false, true, true},
      {"WorldFrame/recording/sw_terrain/game", false, false, false},
      {"WorldFrame/recording/sw_terrain/replay", false, false, true},
      {"WorldFrame/opengl/hw_terrain/game", true, true, false},
      {"WorldFrame/opengl/hw_terrain/replay", true, true, true},
      {"WorldFrame/opengl/sw_terrain/game", true, false, false},
      {"WorldFrame/opengl/sw_terrain/replay", true, false, true},
  };
  for (const Variant& v : variants) {
    benchmark::RegisterBenchmark(v.name, [v](benchmark::State& state) {
      WorldFrame(state, v.openGl, v.hardware, v.replay);
    })->Unit(benchmark::kMicrosecond);
  }
}

const int kRegistered = (Register(), 0);

}  // namespace
