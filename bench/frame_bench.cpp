// One world frame of a generated map from the start camera, through the graphics layer:
// GameApp::RenderFrame (the game's pass logic and state changes) against the same draws
// replayed straight from a recorded draw list (for each draw only the bindings and states
// that changed since the one before, then the call; on the software terrain path the one
// ProcessVertices), on the recording device and on the OpenGL backend offscreen. The
// difference between a pair is the game's own CPU time per frame. The maps: the bare
// 61 x 61 terrain, and colonies of the demo folder's buildings (with their models and
// textures) of 200 on 61 x 61 and 2000 on 121 x 121, every building stepped and tested for
// sight each frame, those in view drawn in their five passes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "app/render_frame.h"
#include "colony/colony_state.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/sample_terrain.h"

#ifndef BRINEMOOR_GAME_FOLDER
#define BRINEMOOR_GAME_FOLDER "game"
#endif

namespace {

constexpr UINT kWidth = 640, kHeight = 480;

// The render and stage states the world frame changes between its draws.
constexpr D3DRENDERSTATETYPE kReplayedRenderStates[] = {D3DRS_FOGENABLE,       D3DRS_SOFTWAREVERTEXPROCESSING,
                                                        D3DRS_AMBIENT,         D3DRS_ALPHABLENDENABLE,
                                                        D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
                                                        D3DRS_DESTBLEND,       D3DRS_ZWRITEENABLE,
                                                        D3DRS_TEXTUREFACTOR,   D3DRS_VERTEXBLEND,
                                                        D3DRS_TWEENFACTOR};
constexpr D3DTEXTURESTAGESTATETYPE kReplayedStageStates[] = {D3DTSS_COLOROP,
                                                             D3DTSS_COLORARG1,
                                                             D3DTSS_COLORARG2,
                                                             D3DTSS_ALPHAOP,
                                                             D3DTSS_ALPHAARG1,
                                                             D3DTSS_TEXCOORDINDEX,
                                                             D3DTSS_TEXTURETRANSFORMFLAGS};
constexpr int kReplayedStreams = 3;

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

// A game on a device with a generated map, and the colony asked for.
struct SceneKind {
  bool openGl = false;
  bool terrainOnHardware = true;
  int mapSize = kDefaultMapSize;
  int buildings = 0;
};

class FrameScene {
 public:
  explicit FrameScene(const SceneKind& kind) {
    D3DPRESENT_PARAMETERS p{};
    IDirect3DDevice8* device = nullptr;
    if (kind.openGl) {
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
    TerrainHw = kind.terrainOnHardware ? 1 : 0;
    ObjectsHw = 1;
    Daylight = 1;
    CausticsOn = 1;
    app.RestoreDeviceObjects();
    // The relief is seeded from the game clock: the same clock makes the same map.
    GameClock = 1234.0f;
    MapSize = kind.mapSize;
    app.CreateRandomMap();
    sample::MakeTextures(app.terrain, app.device);
    if (kind.buildings > 0) {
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
      placed = sample::PlaceDemoColony(kind.buildings);
      // Day 0 of the colony, the day the buildings were placed: each stays at its phase.
      ColonyState.day = 0.0f;
    }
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
  int placed = 0;

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
};

// Every object a frame binds, by a name of the field that holds it, so that a draw list
// recorded on one device can be bound to the same objects of another.
std::map<std::string, const void*> ObjectFields(const GameApp& app) {
  std::map<std::string, const void*> fields;
  auto add = [&fields](const std::string& name, const void* object) {
    if (object != nullptr) fields[name] = object;
  };
  const TerrainMesh& t = app.terrain;
  add("terrainVB", t.terrainVB);
  add("terrainSoftVB", t.terrainSoftVB);
  add("terrainUv2VB", t.terrainUv2VB);
  add("terrainProcessedVB", t.terrainProcessedVB);
  add("environmentVB", t.environmentVB);
  add("environmentIB", t.environmentIB);
  add("gridLineIB", t.gridLineIB);
  for (int k = 0; k < kLandTextureCount; ++k) {
    add("landIB" + std::to_string(k), t.landIndexBuffers[k]);
    add("land" + std::to_string(k), t.landTextures[k]);
  }
  for (int k = 0; k < kAnimatedTextureCount; ++k) add("surface" + std::to_string(k), t.animatedTextures[k]);
  for (int k = 0; k < kCausticFrameCount; ++k) add("caustic" + std::to_string(k), t.causticTextures[k]);
  auto models = [&add](const std::string& owner, const ModelSet& m) {
    const std::pair<const char*, const MeshPart*> parts[] = {{"main", &m.main}, {"r", &m.r}, {"t", &m.t},
                                                             {"p", &m.p},       {"d", &m.d}, {"s", &m.s}};
    for (const auto& [name, part] : parts) {
      add(owner + name + "VB", part->vertexBuffer);
      add(owner + name + "IB", part->indexBuffer);
    }
    add(owner + "tweenIB", m.tween.indexBuffer);
    add(owner + "tweenUV", m.tween.texCoords);
    add(owner + "keyA", m.tween.keyA);
    add(owner + "keyB", m.tween.keyB);
    add(owner + "keyC", m.tween.keyC);
    add(owner + "texture", m.texture);
    for (int i = 0; i < m.nightTextureCount; ++i) add(owner + "night" + std::to_string(i), m.nightTextures[i]);
    for (int i = 0; i < m.dFrameCount; ++i) add(owner + "d" + std::to_string(i), m.dFrames[i]);
    for (int i = 0; i < m.sFrameCount; ++i) add(owner + "s" + std::to_string(i), m.sFrames[i]);
  };
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    models("type" + std::to_string(i) + ".", BuildingTypes[i]->models);
  for (int i = 0; i < kConstructionPhaseModels; ++i)
    if (app.heldModels.constructionModels[i] != nullptr)
      models("site" + std::to_string(i) + ".", app.heldModels.constructionModels[i]->models);
  return fields;
}

// A recorded draw, as the states and bindings that changed since the draw before it.
struct ReplayDraw {
  gfx::DrawCall call;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> render;
  std::vector<std::pair<DWORD, std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>>> stage;
  std::vector<std::pair<DWORD, std::string>> textures;  // stage, field ("" none)
  std::vector<std::pair<UINT, std::pair<std::string, UINT>>> streams;
  bool setIndices = false, setShader = false, setWorld = false, setTextureMatrix = false, setMaterial = false;
  // The first draw from the processed terrain buffer: the conversion comes before it.
  bool processFirst = false;
  std::string indices;
  int shader = 0;  // -1, -2: the game's first or second declaration; else the format
  DWORD format = 0;
  D3DMATRIX world{}, textureMatrix{};
  D3DMATERIAL8 material{};
  // Resolved against the replaying device.
  std::vector<std::pair<DWORD, IDirect3DBaseTexture8*>> boundTextures;
  std::vector<std::pair<UINT, std::pair<IDirect3DVertexBuffer8*, UINT>>> boundStreams;
  IDirect3DIndexBuffer8* boundIndices = nullptr;
  DWORD boundShader = 0;
};

// The draws of one frame on the recording device, each as what it changed.
std::vector<ReplayDraw> RecordFrame(FrameScene& scene) {
  scene.recording.draws.clear();
  scene.app.RenderFrame();
  std::map<const void*, std::string> names;
  for (const auto& [name, object] : ObjectFields(scene.app)) names[object] = name;
  auto name = [&names](const void* object) {
    const auto found = names.find(object);
    return found == names.end() ? std::string() : found->second;
  };
  std::vector<ReplayDraw> draws;
  const gfx::DeviceState* previous = nullptr;
  bool processed = false;
  for (const RecordingGraphics::Draw& d : scene.recording.draws) {
    const gfx::DeviceState& s = d.state;
    ReplayDraw r;
    r.call = d.call;
    // The conversion binds streams and a declaration of its own: after it every binding
    // of the draw is set again.
    r.processFirst = !processed && s.vertexShader == kProcessedTerrainVertexFormat;
    processed |= r.processFirst;
    const bool rebind = r.processFirst;
    for (D3DRENDERSTATETYPE state : kReplayedRenderStates)
      if (previous == nullptr || previous->render[state] != s.render[state])
        r.render.push_back({state, s.render[state]});
    for (DWORD t = 0; t < 2; ++t) {
      for (D3DTEXTURESTAGESTATETYPE state : kReplayedStageStates)
        if (previous == nullptr || previous->stage[t][state] != s.stage[t][state])
          r.stage.push_back({t, {state, s.stage[t][state]}});
      if (previous == nullptr || previous->textures[t] != s.textures[t])
        r.textures.push_back({t, name(static_cast<IDirect3DTexture8*>(s.textures[t]))});
    }
    for (UINT i = 0; i < kReplayedStreams; ++i) {
      if (previous == nullptr || rebind || previous->streams[i].buffer != s.streams[i].buffer ||
          previous->streams[i].stride != s.streams[i].stride)
        r.streams.push_back(
            {i, {name(static_cast<IDirect3DVertexBuffer8*>(s.streams[i].buffer)), s.streams[i].stride}});
    }
    r.setIndices = previous == nullptr || previous->indices != s.indices;
    r.indices = name(static_cast<IDirect3DIndexBuffer8*>(s.indices));
    r.setShader = previous == nullptr || rebind || previous->vertexShader != s.vertexShader;
    r.shader = s.vertexShader == scene.app.vertexShaders[0]   ? -1
               : s.vertexShader == scene.app.vertexShaders[1] ? -2
                                                              : 0;
    r.format = s.vertexShader;
    r.setWorld = previous == nullptr || std::memcmp(&previous->world, &s.world, sizeof s.world) != 0;
    r.world = s.world;
    r.setTextureMatrix =
        previous == nullptr || std::memcmp(&previous->textureMatrix[1], &s.textureMatrix[1], sizeof(D3DMATRIX)) != 0;
    r.textureMatrix = s.textureMatrix[1];
    r.setMaterial = previous == nullptr || std::memcmp(&previous->material, &s.material, sizeof s.material) != 0;
    r.material = s.material;
    draws.push_back(r);
    previous = &d.state;
  }
  return draws;
}

// The recorded draws bound to the objects of the game on the replaying device.
void Resolve(std::vector<ReplayDraw>& draws, const GameApp& app) {
  const std::map<std::string, const void*> fields = ObjectFields(app);
  auto object = [&fields](const std::string& name) -> void* {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : const_cast<void*>(found->second);
  };
  for (ReplayDraw& d : draws) {
    for (const auto& [stage, name] : d.textures)
      d.boundTextures.push_back({stage, static_cast<IDirect3DTexture8*>(object(name))});
    for (const auto& [stream, binding] : d.streams)
      d.boundStreams.push_back({stream, {static_cast<IDirect3DVertexBuffer8*>(object(binding.first)), binding.second}});
    d.boundIndices = static_cast<IDirect3DIndexBuffer8*>(object(d.indices));
    d.boundShader = d.shader == -1 ? app.vertexShaders[0] : d.shader == -2 ? app.vertexShaders[1] : d.format;
  }
}

// Replays a recorded frame; the first draw from the processed terrain buffer is preceded
// by the conversion the frame made for it.
void Replay(GameApp& app, const std::vector<ReplayDraw>& draws) {
  IDirect3DDevice8* device = app.device;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FogColour, 1.0f, 0);
  device->BeginScene();
  for (const ReplayDraw& d : draws) {
    for (const auto& [state, value] : d.render) device->SetRenderState(state, value);
    for (const auto& [stage, change] : d.stage) device->SetTextureStageState(stage, change.first, change.second);
    if (d.setWorld) device->SetTransform(D3DTS_WORLD, &d.world);
    if (d.setTextureMatrix) device->SetTransform(D3DTS_TEXTURE1, &d.textureMatrix);
    if (d.setMaterial) device->SetMaterial(&d.material);
    if (d.processFirst) {
      device->SetVertexShader(app.vertexShaders[0]);
      device->SetStreamSource(0, app.terrain.terrainSoftVB, kTerrainVertexStride);
      device->SetStreamSource(1, app.terrain.terrainUv2VB, kTerrainUv2Stride);
      device->ProcessVertices(0, 0, UINT(app.terrain.vertexCount), app.terrain.terrainProcessedVB, 0);
    }
    if (d.setShader) device->SetVertexShader(d.boundShader);
    for (const auto& [stream, binding] : d.boundStreams) device->SetStreamSource(stream, binding.first, binding.second);
    if (d.setIndices) device->SetIndices(d.boundIndices, 0);
    for (const auto& [stage, texture] : d.boundTextures) device->SetTexture(stage, texture);
    device->DrawIndexedPrimitive(d.call.type, d.call.minIndex, d.call.numVertices, d.call.startIndex,
                                 d.call.primitiveCount);
  }
  device->EndScene();
}

// One frame a loop: the game's RenderFrame, or the replay of its recorded draws.
void WorldFrame(benchmark::State& state, SceneKind kind, bool replay) {
  SceneFolder folder(kind.buildings > 0);
  std::vector<ReplayDraw> draws;
  int placed = 0;
  {
    // The draw list, recorded on a twin built the same way (the same seed gives the same
    // map, the same colony).
    SceneKind twin = kind;
    twin.openGl = false;
    FrameScene recorder(twin);
    GameClock = 1.0f;
    draws = RecordFrame(recorder);
    placed = recorder.placed;
  }
  FrameScene scene(kind);
  if (!scene.Ready()) {
    state.SkipWithError("no device (OpenGL needs a display or SDL's offscreen driver)");
    return;
  }
  Resolve(draws, scene.app);
  GameClock = 1.0f;
  auto frame = [&] {
    if (replay) {
      Replay(scene.app, draws);
    } else {
      scene.app.RenderFrame();
    }
    if (kind.openGl) scene.app.device->Present(nullptr, nullptr, nullptr, nullptr);
    scene.recording.draws.clear();
    scene.recording.clears.clear();
  };
  frame();  // the first frame makes the backend's programs and uploads the buffers
  for (auto _ : state) frame();
  state.counters["draws"] = double(draws.size());
  if (kind.buildings > 0) state.counters["buildings"] = double(placed);
}

void Register() {
  struct Map {
    const char* name;
    int size, buildings;
  };
  static const Map maps[] = {
      {"terrain", kDefaultMapSize, 0}, {"colony200", kDefaultMapSize, 200}, {"colony2000", 121, 2000}};
  for (const Map& map : maps) {
    for (bool openGl : {false, true}) {
      for (bool hardware : {true, false}) {
        // The colonies on the hardware terrain path only: the buildings take the same one.
        if (map.buildings > 0 && !hardware) continue;
        for (bool replay : {false, true}) {
          const std::string name = std::string("WorldFrame/") + (openGl ? "opengl/" : "recording/") + map.name +
                                   (hardware ? "/hw_terrain/" : "/sw_terrain/") + (replay ? "replay" : "game");
          const SceneKind kind{openGl, hardware, map.size, map.buildings};
          benchmark::RegisterBenchmark(name.c_str(), [kind, replay](benchmark::State& state) {
            WorldFrame(state, kind, replay);
          })->Unit(benchmark::kMicrosecond);
        }
      }
    }
  }
}

const int kRegistered = (Register(), 0);

}  // namespace
