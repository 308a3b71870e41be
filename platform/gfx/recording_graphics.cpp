/*
 * Provides a graphics device that draws nothing and instead notes its clears, draws, presents and
 * object lifetimes in the RecordingGraphics that made it. The device relies on DeviceCore for
 * state and resources and overrides the hooks through which work would reach real hardware. Its
 * owner is held by reference and must outlive it. Draws made under unchanged state share one
 * snapshot, which keeps long recordings small.
 */
#include "platform/gfx/recording_graphics.h"

#include <algorithm>
#include <numeric>

namespace {

class RecordingDevice final : public gfx::DeviceCore {
 public:
  RecordingDevice(RecordingGraphics& owner, HWND focus, DWORD behavior, const D3DPRESENT_PARAMETERS& params)
      : DeviceCore(focus, behavior, params), owner_(owner) {
    // The device reports itself here, and ObjectCreated skips that kind so that it cannot be
    // counted twice.
    owner_.Created(gfx::ObjectKind::Device);
    MakeBackBuffer();
  }
  // Done in this destructor, while the overrides are still in force, so that objects destroyed by
  // it are still reported to the owner.
  ~RecordingDevice() override { ReleaseAllBindings(); }

  void ObjectCreated(gfx::ObjectKind kind) override {
    if (kind != gfx::ObjectKind::Device) owner_.Created(kind);
  }
  void ObjectDestroyed(gfx::ResourceBase*, gfx::ObjectKind kind) override { owner_.Destroyed(kind); }

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override {
    // An unset hook refuses nothing. A refusal comes before the base class is called, so no object
    // is made or counted.
    if (owner_.failBufferCreate && owner_.failBufferCreate(gfx::ObjectKind::VertexBuffer, length))
      return D3DERR_OUTOFVIDEOMEMORY;
    return DeviceCore::CreateVertexBuffer(length, usage, fvf, pool, buffer);
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override {
    if (owner_.failBufferCreate && owner_.failBufferCreate(gfx::ObjectKind::IndexBuffer, length))
      return D3DERR_OUTOFVIDEOMEMORY;
    return DeviceCore::CreateIndexBuffer(length, usage, format, pool, buffer);
  }

 protected:
  void FillCaps(D3DCAPS8& caps) const override { owner_.DeviceCaps(caps); }
  void DoClear(DWORD flags, D3DCOLOR color, float z) override { owner_.clears.push_back({flags, color, z}); }
  // The states other than the world transform are copied only when one of them changed
  // since the last copy; the world transform goes into the draw itself.
  void DoDraw(const gfx::DrawCall& call) override {
    if (rest_ == nullptr || RestChangedSince(restAt_)) {
      // The copy holds the whole state, but draws that share it may differ in world transform, so
      // that must be read from the draw. If the copy was taken at count 10, a world change at 11
      // keeps it, while a change to another group at 12 replaces it.
      rest_ = std::make_shared<const gfx::DeviceState>(State());
      restAt_ = ChangeCount();
    }
    owner_.draws.emplace_back(call, rest_, State(), InScene());
  }
  void DoPresent() override { ++owner_.presents; }
  void DoReset() override {
    if (backBuffer_ != nullptr) {
      gfx::Surface* old = backBuffer_;
      // The member is cleared first, so nothing run by Unbind can reach the old surface through
      // it.
      backBuffer_ = nullptr;
      old->Unbind();
    }
    MakeBackBuffer();
  }
  // Nothing is ever rendered, so the surface data is left as it is.
  void ReadBackBuffer(gfx::SurfaceData&) override {}
  bool PresentationBlocked() const override {
    // Being minimised blocks only a full-screen device; a windowed one goes by the base class
    // alone.
    return DeviceCore::PresentationBlocked() || (!params_.Windowed && owner_.Minimised());
  }

 private:
  void MakeBackBuffer() {
    backBuffer_ = new gfx::Surface(*this, params_.BackBufferWidth, params_.BackBufferHeight, params_.BackBufferFormat,
                                   D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    backBuffer_->isBackBuffer = true;
    // The device holds its back buffer through a binding, not a reference of its own.
    backBuffer_->Bind();
    // Gives up the creation reference, which must follow Bind so that the surface always has a
    // holder.
    backBuffer_->Release();
  }
  // Whether a state other than the world transform (the first group) changed after
  // `count`: the latest of their versions, without a branch a different group would
  // mispredict.
  bool RestChangedSince(std::uint64_t count) const {
    // The loop starts just after World, so a group numbered below it would go unchecked.
    static_assert(static_cast<int>(Group::World) == 0);
    std::uint64_t latest = 0;
    for (size_t g = static_cast<size_t>(Group::World) + 1; g < static_cast<size_t>(Group::Count); ++g)
      latest = std::max(latest, Version(static_cast<Group>(g)));
    // A version equal to the count is already in the copy, hence the strict comparison.
    return latest > count;
  }
  RecordingGraphics& owner_;
  std::shared_ptr<const gfx::DeviceState> rest_;
  std::uint64_t restAt_ = 0;
};

}  // namespace

HRESULT RecordingGraphics::CreateDevice(HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS& params,
                                        IDirect3DDevice8** device) {
  // One zero dimension replaces both: a windowed request for 800x0 becomes 640x480. The caller
  // sees the chosen size, since params is a reference.
  if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
    params.BackBufferWidth = params.Windowed ? 640 : desktop.Width;
    params.BackBufferHeight = params.Windowed ? 480 : desktop.Height;
  }
  *device = new RecordingDevice(*this, focusWindow, behaviorFlags, params);
  return D3D_OK;
}

void RecordingGraphics::DeviceCaps(D3DCAPS8& caps) const {
  caps = gfx::DeviceCore::CommonCaps();
  caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  // Runs last, so the hook can also take away the capability added above.
  if (adjustCaps) adjustCaps(caps);
}

int RecordingGraphics::LiveObjects() const {
  return std::accumulate(counts_.begin(), counts_.end(), 0,
                         [](int sum, const gfx::ObjectCounts& c) { return sum + c.Live(); });
}
