// The graphics layer's CPU cost per draw against hand-written OpenGL issuing the same
// stream of draws on the same context: a few thousand small indexed draws with a new world
// matrix each, and texture, material and blending changes between them as the game's
// building passes make them. The counter layer_vs_gl is the ratio of the two.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "platform/gfx/gl_reference_frame.h"
#include "tests/support/gfx_setup.h"

namespace {

constexpr int kDraws = 2000;
constexpr int kGridSide = 4;  // a 4 x 4 vertex patch: 18 triangles a draw
constexpr int kPatchVertices = kGridSide * kGridSide;
constexpr int kPatchIndices = (kGridSide - 1) * (kGridSide - 1) * 6;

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

// What changes before draw i.
struct Step {
  D3DMATRIX world;
  int texture;   // -1: unchanged
  int material;  // -1: unchanged
  int blend;     // -1: unchanged, else 0 or 1
};

std::vector<Step> MakeSteps() {
  std::vector<Step> steps;
  for (int i = 0; i < kDraws; ++i) {
    Step s;
    s.world = Translation(float(i % 20) - 10.0f, float((i / 20) % 10) - 5.0f, 20.0f + float(i % 7));
    s.texture = i % 4 == 0 ? (i / 4) % 3 : -1;
    s.material = i % 8 == 0 ? (i / 8) % 2 : -1;
    s.blend = i % 16 == 0 ? (i / 16) % 2 : -1;
    steps.push_back(s);
  }
  return steps;
}

class Scene {
 public:
  Scene() {
    window = CreateHiddenGraphicsWindow(64, 64);
    if (window == nullptr) return;
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window, 64, 64);
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device))) return;
    for (int y = 0; y < kGridSide; ++y)
      for (int x = 0; x < kGridSide; ++x)
        vertices.push_back({float(x) * 0.1f, float(y) * 0.1f, 0, 0, 0, -1, float(x) / 3, float(y) / 3});
    for (int y = 0; y + 1 < kGridSide; ++y)
      for (int x = 0; x + 1 < kGridSide; ++x) {
        WORD a = WORD(y * kGridSide + x), b = WORD(a + 1), c = WORD(a + kGridSide), d = WORD(c + 1);
        for (WORD i : {a, b, c, b, d, c}) indices.push_back(i);
      }
    device->CreateVertexBuffer(UINT(vertices.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED,
                               &vb);
    BYTE* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(MeshVertex));
    vb->Unlock();
    device->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ib->Unlock();
    for (int t = 0; t < 3; ++t) {
      device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
      D3DLOCKED_RECT lr{};
      textures[t]->LockRect(0, &lr, nullptr, 0);
      for (int i = 0; i < 16; ++i) static_cast<DWORD*>(lr.pBits)[i] = 0xFF000000u | DWORD(0x404040 * (t + 1));
      textures[t]->UnlockRect(0);
      texels[t].assign(16, 0xFF000000u | DWORD(0x404040 * (t + 1)));
    }
    materials[0].Diffuse = {1, 1, 1, 0.5f};
    materials[0].Ambient = {0.5f, 0.5f, 0.5f, 0.5f};
    materials[1].Diffuse = {0.8f, 0.9f, 0.8f, 1};
    materials[1].Ambient = {0.1f, 0.2f, 0.1f, 0};
    projection = PerspectiveLH(0.75f, 1.0f, 1.0f, 100.0f);
    view = gfx::IdentityMatrix();
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0.4f, -1, 1};
    steps = MakeSteps();
    ok = true;
  }
  ~Scene() {
    if (device != nullptr) {
      for (auto* t : textures)
        if (t) t->Release();
      if (vb) vb->Release();
      if (ib) ib->Release();
      device->Release();
    }
    if (d3d) d3d->Release();
    if (window) DestroyHiddenGraphicsWindow(window);
  }

  // The game's way: render states, stages and transforms through the layer.
  void LayerSetup() {
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_AMBIENT, 0x00666666u);
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, gfx::BitsOf(15.0f));
    device->SetRenderState(D3DRS_FOGEND, gfx::BitsOf(85.0f));
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetLight(0, &light);
    device->LightEnable(0, 1);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetVertexShader(0x112);
    device->SetStreamSource(0, vb, 32);
    device->SetIndices(ib, 0);
    device->SetMaterial(&materials[0]);
    device->SetTexture(0, textures[0]);
  }
  void LayerFrame() {
    device->BeginScene();
    for (const Step& s : steps) {
      device->SetTransform(D3DTS_WORLD, &s.world);
      if (s.texture >= 0) device->SetTexture(0, textures[s.texture]);
      if (s.material >= 0) device->SetMaterial(&materials[s.material]);
      if (s.blend >= 0) device->SetRenderState(D3DRS_ALPHABLENDENABLE, DWORD(s.blend));
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kPatchVertices, 0, kPatchIndices / 3);
    }
    device->EndScene();
  }

  // The same frame through hand-written OpenGL on the device's context.
  std::unique_ptr<gfx::GlReferenceFrame> MakeReference() {
    std::vector<BYTE> bytes(vertices.size() * sizeof(MeshVertex));
    std::memcpy(bytes.data(), vertices.data(), bytes.size());
    std::vector<std::vector<DWORD>> texelSets(texels, texels + 3);
    for (const Step& st : steps)
      referenceSteps.push_back({gfx::Multiply(st.world, view), st.texture, st.material, st.blend});
    return std::make_unique<gfx::GlReferenceFrame>(
        bytes, indices, texelSets, std::vector<D3DMATERIAL8>(materials, materials + 2), projection, light.Direction);
  }

  bool ok = false;
  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  IDirect3DTexture8* textures[3] = {};
  std::vector<DWORD> texels[3];
  D3DMATERIAL8 materials[2] = {};
  D3DLIGHT8 light{};
  D3DMATRIX projection{}, view{};
  std::vector<MeshVertex> vertices;
  std::vector<WORD> indices;
  std::vector<Step> steps;
  std::vector<gfx::ReferenceStep> referenceSteps;
};

using Clock = std::chrono::steady_clock;

// Times the submission of one frame; the GPU work is finished outside the timed part.
template <class F>
double TimeFrame(F&& frame) {
  auto start = Clock::now();
  frame();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  gfx::FinishGlWork();
  return seconds;
}

void BM_LayerVsGl(benchmark::State& state) {
  // Mesa's software rasteriser allocates and frees large blocks in every draw; with the
  // default trim threshold the heap shrinks and grows again each time, and which of the
  // two paths pays for it depends only on where the blocks happen to lie. Keeping the
  // heap's top makes both paths pay the same.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  Scene scene;
  if (!scene.ok) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  // Each backend's frames run in their own phase, so that neither disturbs the other's
  // cached GL state; the layer goes first and the hand-written path is set up after it.
  scene.LayerSetup();
  scene.LayerFrame();
  gfx::FinishGlWork();
  double layer = 0, gl = 0;
  std::vector<double> layerTimes, glTimes;
  for (auto _ : state) {
    layerTimes.push_back(TimeFrame([&] { scene.LayerFrame(); }));
  }
  {
    std::unique_ptr<gfx::GlReferenceFrame> reference = scene.MakeReference();
    reference->Draw(scene.referenceSteps);
    gfx::FinishGlWork();
    for (size_t i = 0; i < layerTimes.size(); ++i)
      glTimes.push_back(TimeFrame([&] { reference->Draw(scene.referenceSteps); }));
  }
  for (double t : layerTimes) layer += t;
  for (double t : glTimes) gl += t;
  double n = double(layerTimes.size()) * kDraws;
  state.counters["layer_ns_per_draw"] = layer / n * 1e9;
  state.counters["gl_ns_per_draw"] = gl / n * 1e9;
  state.counters["layer_vs_gl"] = gl > 0 ? layer / gl : 0.0;
}
BENCHMARK(BM_LayerVsGl)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
