// Particle systems: 200 systems of 200 particles (the kinds that live on, each with three
// texture frames from the shared cache) moved one step and drawn, on the recording device
// and on the OpenGL backend offscreen; and the movement step alone at growing numbers of
// systems, which grows with the particles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "bench/offscreen_gl.h"
#include "platform/files/memory_files.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gfx_setup.h"
#include "world/particles.h"

namespace {

// A 4:3 picture, matching the aspect ratio given to the projection below.
constexpr UINT kWidth = 640, kHeight = 480;

// Sets globals of the whole process (file system, root path, clock, camera, backend), so two of
// these must not be alive at once.
class Particles {
 public:
  Particles(bool opengl, int systems) : opengl_(opengl) {
    files_.AddFolder("/game/scene_graphics");
    // Three plain 16 x 16 pictures in rising greys: 0x808080, 0x909090 and 0xA0A0A0. The names
    // glow_0 to glow_2 go with the "glow", 3 given to LoadTextures.
    for (int i = 0; i < 3; ++i)
      files_.AddFile("/game/scene_graphics/glow_" + std::to_string(i) + ".bmp",
                     Bmp24(16, 16, std::vector<std::uint32_t>(256, 0x808080u + 0x101010u * i)));
    SetFileSystem(&files_);
    std::strcpy(RootPath, "/game");
    LogEnabled = 0;
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(nullptr, kWidth, kHeight);
    if (opengl) {
      device_ = gl_.CreateDevice(kWidth, kHeight);
      // Stops with no systems and a null device, so callers must check Ready() before drawing.
      if (device_ == nullptr) return;
    } else {
      SetGraphicsBackend(&recording_);
      recording_.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, p, &device_);
    }
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 10, -40), at(0, 5, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.75f, 4.0f / 3.0f, 1.0f, 200.0f);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    CameraEye = eye;
    EffectsViewDistance = 200.0f;
    GameClock = 1000.0f;
    anchor_.CreateVertexBuffer(device_);
    const std::int32_t kinds[] = {kParticleSwarm, kParticleBubbles, kParticleEruption, kParticleSmallBubbles};
    // Kinds take turns and systems stand in rows of twenty, 3 units apart: n = 45 gives the second
    // kind at x = 5 * 3 - 30 = -15, z = 2 * 3 = 6. With 200 systems the farthest origin is about
    // 74 units from the eye, inside the view distance of 200.
    for (int n = 0; n < systems; ++n) {
      auto system = std::make_unique<ParticleSystem>(kinds[n % 4], ParticleSystem::kCapacity, 0xFFFFFFFFu,
                                                     static_cast<float>(n % 20) * 3.0f - 30.0f, 0.0f,
                                                     static_cast<float>(n / 20) * 3.0f);
      system->Generate();
      system->LoadTextures(device_, "glow", 3);
      systems_.push_back(std::move(system));
    }
  }
  // The systems and the anchor go before the device they were set up with, and the device before
  // gl_, which releases the interface only after this body ends. The global pointers are cleared
  // while recording_ and files_ still exist.
  ~Particles() {
    systems_.clear();
    anchor_.FinalCleanup();
    ReleaseAndClear(device_);
    EffectsViewDistance = 100.0f;
    LogEnabled = 1;
    SetGraphicsBackend(nullptr);
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
  }
  bool Ready() const { return device_ != nullptr; }
  void Animate() {
    // The clock moves by a fixed step before any system does, so all systems of a step see one
    // time and the real speed of the machine has no part in it.
    GameClock += 31.0f;
    for (auto& s : systems_) s->Animate();
  }
  // One frame: the systems drawn between the bracket's states, presented on OpenGL.
  void Draw() {
    // Without this the list would grow with every iteration; now Draws() counts the last frame
    // alone.
    recording_.draws.clear();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    anchor_.BeginRender(device_, 64.0f);
    for (auto& s : systems_) s->Render(device_);
    anchor_.EndRender(device_);
    device_->EndScene();
    if (opengl_) device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  size_t Draws() const { return recording_.draws.size(); }

 private:
  MemoryFileSystem files_;
  RecordingGraphics recording_;
  bool opengl_;
  bench::OffscreenGl gl_;
  IDirect3DDevice8* device_ = nullptr;
  // Not one of systems_: it serves the drawing bracket and is neither animated nor counted as an
  // item.
  ParticleSystem anchor_{kParticleAnchor, 1, 0xFFFFFFFFu, 0, 0, 0};
  std::vector<std::unique_ptr<ParticleSystem>> systems_;
};

// Argument 0 picks the recording device and 1 OpenGL. The loop does not ask the driver to finish,
// so rasterising still queued may fall outside the measured time.
void BM_ParticleFrame(benchmark::State& state) {
  const bool opengl = state.range(0) != 0;
  Particles world(opengl, 200);
  if (!world.Ready()) {
    state.SkipWithError("no device (OpenGL needs a display or SDL's offscreen driver)");
    return;
  }
  for (auto _ : state) {
    world.Animate();
    world.Draw();
  }
  // The OpenGL path does not feed the recorder, so a count there would be a misleading zero.
  if (!opengl) state.counters["draws"] = static_cast<double>(world.Draws());
  state.SetItemsProcessed(state.iterations() * 200 * ParticleSystem::kCapacity);
  state.SetLabel(opengl ? "opengl" : "recording");
}
BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The movement step alone: the same time per particle at every number of systems.
void BM_ParticleAnimate(benchmark::State& state) {
  // Building the scene stays outside the timed loop, and the recording device spares this
  // benchmark the need for OpenGL.
  Particles world(false, static_cast<int>(state.range(0)));
  for (auto _ : state) world.Animate();
  state.SetItemsProcessed(state.iterations() * state.range(0) * ParticleSystem::kCapacity);
}
// Each size is four times the last, so a linear step takes four times as long and items_per_second
// stays level.
BENCHMARK(BM_ParticleAnimate)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
