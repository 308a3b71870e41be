// The graphics layer's CPU cost per draw against hand-written OpenGL drawing the same
// picture on the same context: a few thousand small lit, textured, fogged patches, each
// with its own world matrix, with texture, material and blending changes between them as
// the building passes make them. Every draw puts pixels on screen (the patches face the
// camera and the depth buffer is cleared each frame), both paths set every state they
// rely on themselves, and their pictures are compared before timing. The paths take turns
// frame by frame (the order rotating), each frame timed from its clear to its last draw in
// the CPU time of the drawing thread, with the GPU work finished outside the timed part;
// the figures are medians over frames.
//
// Cases: indexed draws from static buffers; the same with the redundant state sets a
// building pass makes before each draw (timed against the layer without them as well);
// and the patch written into a dynamic vertex buffer before each draw, locked with
// D3DLOCK_DISCARD as the font does, or without flags as the particles and the interface
// quads do.
//
// Counters: <path>_ns_per_draw, layer_vs_gl (the ratio of the medians),
// layer_extra_ns_per_draw (the median of the per-frame differences, per draw) with
// extra_spread_ns_per_draw (the width of their middle half), <path>_faults_per_frame (the
// page faults the drawing thread took in a frame) and, for the redundant case,
// redundant_vs_plain.
//
// Mesa's software rasteriser allocates its scene memory anew in every frame. Whether the C
// library gives that memory back and faults it in again each time (which then costs more
// than the drawing itself) depends on the allocations the process made before: a change
// of a few bytes in either path's uniforms can tip it. The paths share one process and take
// turns, so both pay the same; no allocator setting hides it, since the game pays it too.
// Which path's frees happen to leave the heap's top free to be given back varies with the
// heap's layout, so the paths' fault counts differ by a few per cent from build to build;
// the counters show it, and a difference in them explains most of the spread of the extra.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "platform/gfx/gl_reference_frame.h"
#include "tests/support/gfx_setup.h"

namespace {

constexpr int kDraws = 2000;
constexpr UINT kWidth = 160, kHeight = 120;
constexpr int kGridSide = 4;  // a 4 x 4 vertex patch: 18 triangles a draw
constexpr int kPatchVertices = kGridSide * kGridSide;
constexpr int kPatchTriangles = (kGridSide - 1) * (kGridSide - 1) * 2;
constexpr DWORD kMeshFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr D3DCOLOR kClearColor = 0xFF203040u;
// Frames of each path: the indexed case, the yardstick of the per-draw cost, gets the most.
constexpr int kIndexedFrames = 160, kFrames = 80;

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = gfx::IdentityMatrix();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

gfx::ReferenceScene MakeScene() {
  gfx::ReferenceScene s;
  std::vector<MeshVertex> vertices;
  for (int y = 0; y < kGridSide; ++y)
    for (int x = 0; x < kGridSide; ++x)
      vertices.push_back({float(x) * 0.3f, float(y) * 0.3f, 0, 0, 0, -1, float(x) / 3, float(y) / 3});
  s.vertices.resize(vertices.size() * sizeof(MeshVertex));
  std::memcpy(s.vertices.data(), vertices.data(), s.vertices.size());
  // Clockwise on screen (y up): the faces Direct3D's default culling keeps.
  for (int y = 0; y + 1 < kGridSide; ++y)
    for (int x = 0; x + 1 < kGridSide; ++x) {
      WORD a = WORD(y * kGridSide + x), b = WORD(a + 1), c = WORD(a + kGridSide), d = WORD(c + 1);
      for (WORD i : {a, c, b, b, c, d}) s.indices.push_back(i);
    }
  for (int t = 0; t < 3; ++t) {
    std::vector<DWORD> texels(16);
    for (int i = 0; i < 16; ++i) texels[size_t(i)] = 0xFF000000u | DWORD(0x305070 * (t + 1) + 0x0A0A0A * (i % 5));
    s.textures.push_back(texels);
  }
  D3DMATERIAL8 m[2] = {};
  m[0].Diffuse = {1, 1, 1, 0.5f};
  m[0].Ambient = {0.5f, 0.5f, 0.5f, 0.5f};
  m[1].Diffuse = {0.8f, 0.9f, 0.6f, 1};
  m[1].Ambient = {0.1f, 0.2f, 0.1f, 0};
  s.materials.assign(m, m + 2);
  s.view = Translation(-0.4f, 0.4f, 0.0f);
  s.projection = PerspectiveLH(0.75f, float(kWidth) / float(kHeight), 1.0f, 100.0f);
  s.lightDirection = {0.4f, -1, 1};
  s.ambient = 0.4f;  // 0x66
  s.fogStart = 15.0f;
  s.fogEnd = 85.0f;
  s.clearColor = kClearColor;
  s.width = kWidth;
  s.height = kHeight;
  return s;
}

std::vector<gfx::ReferenceStep> MakeSteps() {
  std::vector<gfx::ReferenceStep> steps;
  for (int i = 0; i < kDraws; ++i) {
    gfx::ReferenceStep s;
    s.world = Translation(float(i % 20) - 10.0f, float((i / 20) % 10) - 5.0f, 20.0f + float(i % 7));
    s.texture = i % 4 == 0 ? (i / 4) % 3 : -1;
    s.material = i % 8 == 0 ? (i / 8) % 2 : -1;
    s.blend = i % 16 == 0 ? (i / 16) % 2 : -1;
    steps.push_back(s);
  }
  return steps;
}

enum class Case { Indexed, Redundant, StreamedDiscard, StreamedRewrite };

class LayerScene {
 public:
  LayerScene() : scene(MakeScene()), steps(MakeSteps()) {
    window_ = CreateHiddenGraphicsWindow(int(kWidth), int(kHeight));
    if (window_ == nullptr) return;
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window_, kWidth, kHeight);
    if (d3d_ == nullptr ||
        FAILED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device)))
      return;
    BYTE* data = nullptr;
    device->CreateVertexBuffer(UINT(scene.vertices.size()), D3DUSAGE_WRITEONLY, kMeshFormat, D3DPOOL_MANAGED, &vb_);
    vb_->Lock(0, 0, &data, 0);
    std::memcpy(data, scene.vertices.data(), scene.vertices.size());
    vb_->Unlock();
    device->CreateIndexBuffer(UINT(scene.indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                              &ib_);
    ib_->Lock(0, 0, &data, 0);
    std::memcpy(data, scene.indices.data(), scene.indices.size() * 2);
    ib_->Unlock();
    device->CreateVertexBuffer(gfx::StreamedPatchBytes(scene), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kMeshFormat,
                               D3DPOOL_DEFAULT, &streamed_);
    for (size_t t = 0; t < 3; ++t) {
      device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures_[t]);
      D3DLOCKED_RECT lr{};
      textures_[t]->LockRect(0, &lr, nullptr, 0);
      std::memcpy(lr.pBits, scene.textures[t].data(), 64);
      textures_[t]->UnlockRect(0);
    }
    light_.Type = D3DLIGHT_DIRECTIONAL;
    light_.Diffuse = {1, 1, 1, 1};
    light_.Direction = scene.lightDirection;
    ok = true;
  }
  ~LayerScene() {
    reference.reset();
    if (device != nullptr) {
      for (auto* t : textures_)
        if (t) t->Release();
      for (IDirect3DVertexBuffer8* b : {vb_, streamed_})
        if (b) b->Release();
      if (ib_) ib_->Release();
      device->Release();
    }
    if (d3d_) d3d_->Release();
    if (window_) DestroyHiddenGraphicsWindow(window_);
  }

  // One frame the game's way: every state the drawing relies on, then the draws.
  void LayerFrame(Case c) {
    const bool streamed = c == Case::StreamedDiscard || c == Case::StreamedRewrite;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    device->BeginScene();
    SetStates(streamed);
    const DWORD lockFlags = c == Case::StreamedDiscard ? D3DLOCK_DISCARD : 0;
    const UINT bytes = gfx::StreamedPatchBytes(scene);
    for (const gfx::ReferenceStep& s : steps) {
      if (c == Case::Redundant) RepeatPassStates();
      if (streamed) {
        BYTE* data = nullptr;
        streamed_->Lock(0, bytes, &data, lockFlags);
        gfx::WriteStreamedPatch(scene, s.world, data);
        streamed_->Unlock();
      } else {
        device->SetTransform(D3DTS_WORLD, &s.world);
      }
      if (s.texture >= 0) device->SetTexture(0, textures_[s.texture]);
      if (s.material >= 0) device->SetMaterial(&scene.materials[size_t(s.material)]);
      if (s.blend >= 0) device->SetRenderState(D3DRS_ALPHABLENDENABLE, DWORD(s.blend));
      if (streamed)
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kPatchTriangles);
      else
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kPatchVertices, 0, kPatchTriangles);
    }
    device->EndScene();
  }

  // The picture in the back buffer, one A8R8G8B8 value a pixel.
  std::vector<DWORD> Picture() {
    std::vector<DWORD> pixels(size_t(kWidth) * kHeight);
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    D3DLOCKED_RECT lr{};
    if (SUCCEEDED(back->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
      for (UINT y = 0; y < kHeight; ++y)
        std::memcpy(&pixels[size_t(y) * kWidth], static_cast<BYTE*>(lr.pBits) + size_t(y) * UINT(lr.Pitch), kWidth * 4);
      back->UnlockRect();
    }
    back->Release();
    return pixels;
  }

  bool ok = false;
  IDirect3DDevice8* device = nullptr;
  gfx::ReferenceScene scene;
  std::vector<gfx::ReferenceStep> steps;
  std::unique_ptr<gfx::GlReferenceFrame> reference;

 private:
  void SetStates(bool streamed) {
    auto rs = [this](D3DRENDERSTATETYPE s, DWORD v) { device->SetRenderState(s, v); };
    rs(D3DRS_ZENABLE, D3DZB_TRUE);
    rs(D3DRS_ZWRITEENABLE, TRUE);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_LIGHTING, TRUE);
    rs(D3DRS_AMBIENT, 0x00666666u);
    rs(D3DRS_SPECULARENABLE, FALSE);
    rs(D3DRS_FOGENABLE, TRUE);
    rs(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    rs(D3DRS_FOGSTART, gfx::BitsOf(scene.fogStart));
    rs(D3DRS_FOGEND, gfx::BitsOf(scene.fogEnd));
    rs(D3DRS_FOGCOLOR, 0);
    rs(D3DRS_ALPHABLENDENABLE, FALSE);
    rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rs(D3DRS_ALPHATESTENABLE, FALSE);
    auto ts = [this](D3DTEXTURESTAGESTATETYPE s, DWORD v, DWORD stage = 0) {
      device->SetTextureStageState(stage, s, v);
    };
    ts(D3DTSS_COLOROP, D3DTOP_MODULATE);
    ts(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ts(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    ts(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    ts(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    ts(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ts(D3DTSS_MINFILTER, D3DTEXF_POINT);
    ts(D3DTSS_MAGFILTER, D3DTEXF_POINT);
    ts(D3DTSS_COLOROP, D3DTOP_DISABLE, 1);
    ts(D3DTSS_ALPHAOP, D3DTOP_DISABLE, 1);
    device->SetLight(0, &light_);
    device->LightEnable(0, TRUE);
    const D3DMATRIX identity = gfx::IdentityMatrix();
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &scene.view);
    device->SetTransform(D3DTS_PROJECTION, &scene.projection);
    const D3DVIEWPORT8 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->SetVertexShader(kMeshFormat);
    device->SetStreamSource(0, streamed ? streamed_ : vb_, sizeof(MeshVertex));
    device->SetIndices(ib_, 0);
    device->SetMaterial(&scene.materials[0]);
    device->SetTexture(0, textures_[0]);
    device->SetTexture(1, nullptr);
  }
  // About ten states a building pass sets before each building, all to what they are.
  void RepeatPassStates() {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetVertexShader(kMeshFormat);
    device->SetStreamSource(0, vb_, sizeof(MeshVertex));
    device->SetIndices(ib_, 0);
  }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DVertexBuffer8 *vb_ = nullptr, *streamed_ = nullptr;
  IDirect3DIndexBuffer8* ib_ = nullptr;
  IDirect3DTexture8* textures_[3] = {};
  D3DLIGHT8 light_{};
};

// One way of drawing the frame; `outside` marks hand-written GL, which runs with the
// device's GL state saved around it.
struct Path {
  std::string name;
  std::function<void()> frame;
  bool outside = false;
};

// The CPU time of this thread: what the drawing costs the game, without the time other
// programs on the machine take from it or the rasteriser's own threads.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The page faults this thread has taken.
long ThreadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// One frame of a path: its CPU time, and the page faults taken while it ran.
struct FrameCost {
  double seconds = 0;
  long faults = 0;
};

FrameCost RunFrame(const Path& path) {
  std::unique_ptr<gfx::SavedGlState> saved;
  if (path.outside) saved = std::make_unique<gfx::SavedGlState>();
  const long faults = ThreadFaults();
  double start = ThreadSeconds();
  path.frame();
  FrameCost cost{ThreadSeconds() - start, ThreadFaults() - faults};
  saved.reset();
  gfx::FinishGlWork();
  return cost;
}

// The value below which `fraction` of the values lie (linear between neighbours).
double Quantile(std::vector<double> v, double fraction) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  double at = fraction * double(v.size() - 1);
  size_t below = size_t(at);
  double above = below + 1 < v.size() ? v[below + 1] : v[below];
  return v[below] + (above - v[below]) * (at - double(below));
}
double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// Whether every path draws the picture of the first, and on how much of the screen.
bool SamePictures(LayerScene& scene, const std::vector<Path>& paths, double& covered) {
  std::vector<DWORD> first;
  for (const Path& p : paths) {
    RunFrame(p);
    std::vector<DWORD> picture = scene.Picture();
    if (first.empty()) {
      first = picture;
      covered = double(std::count_if(first.begin(), first.end(), [](DWORD c) { return c != kClearColor; })) /
                double(first.size());
      continue;
    }
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
      for (int shift = 0; shift < 24; shift += 8) {
        int a = int((first[i] >> shift) & 0xFFu), b = int((picture[i] >> shift) & 0xFFu);
        if (std::abs(a - b) > 2) {
          ++differing;
          break;
        }
      }
    if (differing > first.size() / 100) return false;
  }
  return covered > 0.2;
}

void BM_LayerVsGl(benchmark::State& state, Case c) {
  LayerScene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  scene.reference = std::make_unique<gfx::GlReferenceFrame>(scene.scene);
  const bool streamed = c == Case::StreamedDiscard || c == Case::StreamedRewrite;
  std::vector<Path> paths;
  paths.push_back({"layer", [&scene, c] { scene.LayerFrame(c); }});
  if (c == Case::Redundant) paths.push_back({"plain", [&scene] { scene.LayerFrame(Case::Indexed); }});
  paths.push_back({"gl",
                   [&scene, streamed] {
                     if (streamed)
                       scene.reference->DrawStreamed(scene.steps);
                     else
                       scene.reference->DrawIndexed(scene.steps);
                   },
                   true});
  // The first frames make the programs and upload the buffers.
  for (int warm = 0; warm < 3; ++warm)
    for (const Path& p : paths) RunFrame(p);
  double covered = 0;
  if (!SamePictures(scene, paths, covered)) {
    state.SkipWithError("the paths draw different pictures, or too little of one");
    return;
  }
  std::vector<std::vector<double>> times(paths.size());
  std::vector<long> faults(paths.size());
  size_t turn = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < paths.size(); ++k) {
      size_t i = (turn + k) % paths.size();
      const FrameCost cost = RunFrame(paths[i]);
      times[i].push_back(cost.seconds);
      faults[i] += cost.faults;
    }
    ++turn;
  }
  const double toNsPerDraw = 1e9 / kDraws;
  for (size_t i = 0; i < paths.size(); ++i) {
    state.counters[paths[i].name + "_ns_per_draw"] = Median(times[i]) * toNsPerDraw;
    state.counters[paths[i].name + "_faults_per_frame"] = double(faults[i]) / double(times[i].size());
  }
  const std::vector<double>& layer = times.front();
  const std::vector<double>& gl = times.back();
  std::vector<double> extra;
  for (size_t k = 0; k < layer.size(); ++k) extra.push_back(layer[k] - gl[k]);
  state.counters["layer_vs_gl"] = Median(layer) / Median(gl);
  state.counters["layer_extra_ns_per_draw"] = Median(extra) * toNsPerDraw;
  // How far the per-frame differences spread: the middle half of them lies in this width.
  state.counters["extra_spread_ns_per_draw"] = (Quantile(extra, 0.75) - Quantile(extra, 0.25)) * toNsPerDraw;
  if (c == Case::Redundant) state.counters["redundant_vs_plain"] = Median(layer) / Median(times[1]);
  state.counters["covered"] = covered;
}

BENCHMARK_CAPTURE(BM_LayerVsGl, indexed, Case::Indexed)->Unit(benchmark::kMillisecond)->Iterations(kIndexedFrames);
BENCHMARK_CAPTURE(BM_LayerVsGl, redundant_states, Case::Redundant)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_LayerVsGl, streamed_discard, Case::StreamedDiscard)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);
BENCHMARK_CAPTURE(BM_LayerVsGl, streamed_rewrite, Case::StreamedRewrite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);

}  // namespace

BENCHMARK_MAIN();
