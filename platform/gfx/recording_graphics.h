// The headless graphics backend: devices keep every state and resource in memory like the
// real one, draw nothing, and record each clear, draw and present, and count each object
// created and destroyed, so drawing code is tested exactly without a display.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"

class RecordingGraphics final : public GraphicsBackend {
 public:
  struct Draw {
    Draw(const gfx::DrawCall& drawn, std::shared_ptr<const gfx::DeviceState> states, bool drawnInScene)
        : shared(std::move(states)), call(drawn), state(*shared), inScene(drawnInScene) {}
    Draw(const Draw& other) = default;
    // A draw assigned is made anew in place, so that `state` names the other's states.
    Draw& operator=(const Draw& other) {
      if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, other);
      }
      return *this;
    }
    // One copy of the states serves every draw made while they stayed the same.
    std::shared_ptr<const gfx::DeviceState> shared;
    gfx::DrawCall call;
    // The states in effect; resource pointers name the objects and are not held.
    const gfx::DeviceState& state;
    bool inScene = false;
  };
  struct Cleared {
    DWORD flags;
    D3DCOLOR color;
    float z;
  };

  HRESULT CreateDevice(HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS& params,
                       IDirect3DDevice8** device) override;
  D3DDISPLAYMODE DesktopMode() const override { return desktop; }
  void DeviceCaps(D3DCAPS8& caps) const override;

  const gfx::ObjectCounts& Count(gfx::ObjectKind kind) const { return counts_[static_cast<size_t>(kind)]; }
  // Objects of every kind still alive, devices included.
  int LiveObjects() const;
  // A minimised full-screen window cannot be presented to: the device is lost.
  void SetMinimised(bool minimised) { minimised_ = minimised; }
  bool Minimised() const { return minimised_; }

  D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
  // Changes a test makes to the caps of the devices (applied after the common ones).
  std::function<void(D3DCAPS8&)> adjustCaps;
  // Asked before each vertex or index buffer is made (kind and length in bytes): true
  // makes that creation fail with D3DERR_OUTOFVIDEOMEMORY.
  std::function<bool(gfx::ObjectKind, UINT)> failBufferCreate;
  std::vector<Draw> draws;
  std::vector<Cleared> clears;
  int presents = 0;

  // Used by the recording devices.
  void Created(gfx::ObjectKind kind) { ++counts_[static_cast<size_t>(kind)].created; }
  void Destroyed(gfx::ObjectKind kind) { ++counts_[static_cast<size_t>(kind)].destroyed; }

 private:
  std::array<gfx::ObjectCounts, static_cast<size_t>(gfx::ObjectKind::Count)> counts_{};
  bool minimised_ = false;
};
