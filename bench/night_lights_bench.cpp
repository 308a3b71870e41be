// A frame at night on the OpenGL backend (offscreen): a colony of small lit objects, each
// carrying its own spot light at a sparse, ever-growing index, with a dim moon over them
// all. Each frame moves every spot light a little (as the world's update does), so the
// light list is taken anew, and draws every object with its own world matrix, so each
// draw chooses its nearest lights again. At 100, 200 and 400 objects, items_per_second
// (objects a second) stays level when the frame's cost is linear in its objects; the
// counters show the lights a draw used and those the list left out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_window.h"
#include "platform/gfx/gl_reference_frame.h"
#include "tests/support/gfx_setup.h"

namespace {

constexpr UINT kWidth = 160, kHeight = 120;
constexpr int kSide = 4;  // a 4 x 4 vertex patch: 18 triangles an object
constexpr DWORD kMeshFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr float kSpacing = 0.8f;

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

class NightScene {
 public:
  explicit NightScene(int objects) : objects_(objects) {
    window_ = CreateHiddenGraphicsWindow(int(kWidth), int(kHeight));
    if (window_ == nullptr) return;
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window_, kWidth, kHeight);
    if (d3d_ == nullptr ||
        FAILED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_)))
      return;
    std::vector<MeshVertex> vertices;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        vertices.push_back({float(x) * 0.2f, float(y) * 0.2f, 0, 0, 0, -1, float(x) / 3, float(y) / 3});
    std::vector<WORD> indices;
    for (int y = 0; y + 1 < kSide; ++y)
      for (int x = 0; x + 1 < kSide; ++x) {
        WORD a = WORD(y * kSide + x), b = WORD(a + 1), c = WORD(a + kSide), d = WORD(c + 1);
        for (WORD i : {a, c, b, b, c, d}) indices.push_back(i);
      }
    BYTE* data = nullptr;
    device_->CreateVertexBuffer(UINT(vertices.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY, kMeshFormat,
                                D3DPOOL_MANAGED, &vb_);
    vb_->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(MeshVertex));
    vb_->Unlock();
    device_->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_);
    ib_->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ib_->Unlock();
    // The objects on a square grid in front of the camera, whatever their number.
    const int columns = int(std::ceil(std::sqrt(double(objects))));
    for (int i = 0; i < objects; ++i) {
      D3DMATRIX m = gfx::IdentityMatrix();
      m._41 = (float(i % columns) - float(columns) / 2) * kSpacing;
      m._42 = (float(i / columns) - float(columns) / 2) * kSpacing;
      m._43 = 12.0f + float(columns) * 0.5f;
      worlds_.push_back(m);
    }
    SetStates();
    ok = true;
  }
  ~NightScene() {
    if (vb_) vb_->Release();
    if (ib_) ib_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) DestroyHiddenGraphicsWindow(window_);
  }

  // The world's update moves every object's light; then the frame draws every object.
  void Frame(int frame) {
    const float sway = 0.05f * float(frame % 8);
    for (int i = 0; i < objects_; ++i) {
      const D3DMATRIX& w = worlds_[size_t(i)];
      D3DLIGHT8 spot{};
      spot.Type = D3DLIGHT_SPOT;
      spot.Diffuse = {0.9f, 0.8f, 0.5f, 1};
      spot.Position = {w._41 + 0.3f + sway, w._42 + 0.3f, w._43 - 1.5f};
      spot.Direction = {0, 0, 1};
      spot.Range = 4;
      spot.Attenuation0 = 1;
      spot.Attenuation1 = 0.2f;
      spot.Falloff = 1;
      spot.Theta = 0.6f;
      spot.Phi = 1.2f;
      // Indices as the objects' ids make them: sparse, growing with every object made.
      const DWORD index = 100 + DWORD(i) * 7919u;
      device_->SetLight(index, &spot);
      device_->LightEnable(index, TRUE);
    }
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000010u, 1.0f, 0);
    device_->BeginScene();
    for (const D3DMATRIX& w : worlds_) {
      device_->SetTransform(D3DTS_WORLD, &w);
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kSide * kSide, 0, (kSide - 1) * (kSide - 1) * 2);
    }
    device_->EndScene();
  }
  const gfx::LightStatistics& Stats() const { return static_cast<gfx::DeviceCore*>(device_)->LightStats(); }

  bool ok = false;

 private:
  void SetStates() {
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0x00101018u);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(&m);
    D3DLIGHT8 moon{};
    moon.Type = D3DLIGHT_DIRECTIONAL;
    moon.Diffuse = {0.1f, 0.1f, 0.2f, 1};
    moon.Direction = {0.3f, -1, 1};
    device_->SetLight(0, &moon);
    device_->LightEnable(0, TRUE);
    const D3DMATRIX view = gfx::IdentityMatrix();
    device_->SetTransform(D3DTS_VIEW, &view);
    const D3DMATRIX projection = PerspectiveLH(1.0f, float(kWidth) / float(kHeight), 1.0f, 100.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetVertexShader(kMeshFormat);
    device_->SetStreamSource(0, vb_, sizeof(MeshVertex));
    device_->SetIndices(ib_, 0);
  }

  int objects_;
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* vb_ = nullptr;
  IDirect3DIndexBuffer8* ib_ = nullptr;
  std::vector<D3DMATRIX> worlds_;
};

void BM_NightFrame(benchmark::State& state) {
  const int objects = int(state.range(0));
  NightScene scene(objects);
  if (!scene.ok) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  // The first frames make the programs and upload the buffers.
  for (int warm = 0; warm < 3; ++warm) scene.Frame(warm);
  gfx::FinishGlWork();
  int frame = 0;
  for (auto _ : state) {
    scene.Frame(frame++);
    // The rasteriser's work is finished outside the timed part.
    state.PauseTiming();
    gfx::FinishGlWork();
    state.ResumeTiming();
  }
  const gfx::LightStatistics& stats = scene.Stats();
  if (stats.litDraws != UINT(objects) || stats.mostUsed != UINT(gfx::kMaxActiveLights)) {
    state.SkipWithError("the objects were not lit by a full light list");
    return;
  }
  state.SetItemsProcessed(state.iterations() * objects);
  state.counters["lights_enabled"] = double(objects + 1);
  state.counters["left_out_per_draw"] = double(stats.leftOut) / double(stats.litDraws);
}

BENCHMARK(BM_NightFrame)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
