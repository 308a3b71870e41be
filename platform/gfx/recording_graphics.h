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
  // The states of a recorded draw. The world transform is the draw's own; the rest names
  // one copy shared by every draw made while it stayed the same, so that a draw that
  // changed only the world transform (an object placed by its matrix) copies nothing else. Resource
  // pointers name the objects and are not held.
  class DrawState {
    using Full = gfx::DeviceState;
    // First, so that the names below are bound after it is set.
    std::shared_ptr<const Full> rest_;

   public:
    DrawState(std::shared_ptr<const Full> rest, const Full& now) : rest_(std::move(rest)), world(now.world) {}
    DrawState(const DrawState& other) = default;
    DrawState& operator=(const DrawState&) = delete;

    const decltype(Full::render)& render = rest_->render;
    const decltype(Full::stage)& stage = rest_->stage;
    const decltype(Full::textures)& textures = rest_->textures;
    const decltype(Full::textureMatrix)& textureMatrix = rest_->textureMatrix;
    const decltype(Full::viewport)& viewport = rest_->viewport;
    const decltype(Full::material)& material = rest_->material;
    const decltype(Full::lights)& lights = rest_->lights;
    const decltype(Full::vertexShader)& vertexShader = rest_->vertexShader;
    const decltype(Full::streams)& streams = rest_->streams;
    const decltype(Full::indices)& indices = rest_->indices;
    const decltype(Full::baseVertex)& baseVertex = rest_->baseVertex;
    const decltype(Full::view)& view = rest_->view;
    const decltype(Full::projection)& projection = rest_->projection;
    D3DMATRIX world;
  };
  struct Draw {
    Draw(const gfx::DrawCall& drawn, std::shared_ptr<const gfx::DeviceState> rest, const gfx::DeviceState& now,
         bool drawnInScene)
        : call(drawn), state(std::move(rest), now), inScene(drawnInScene) {}
    Draw(const Draw& other) = default;
    // A draw assigned is made anew in place, so that `state` names the other's shared states.
    Draw& operator=(const Draw& other) {
      if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, other);
      }
      return *this;
    }
    gfx::DrawCall call;
    DrawState state;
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
