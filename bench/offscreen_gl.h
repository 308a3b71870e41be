// The OpenGL backend's device on a hidden window (SDL's offscreen driver unless a display
// is asked for), for the benchmarks that time whole frames with the driver. The owner
// releases the device first; the interface and the window go with this object.
#pragma once

#include <cstdlib>

#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "tests/support/gfx_setup.h"

namespace bench {

class OffscreenGl {
 public:
  OffscreenGl() = default;
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;
  ~OffscreenGl() {
    if (d3d_ != nullptr) d3d_->Release();
    if (window_ != nullptr) DestroyHiddenGraphicsWindow(window_);
  }

  // A windowed device of width x height with mixed vertex processing; nullptr without
  // OpenGL.
  IDirect3DDevice8* CreateDevice(UINT width, UINT height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetGraphicsBackend(nullptr);
    window_ = CreateHiddenGraphicsWindow(int(width), int(height));
    if (window_ == nullptr) return nullptr;
    D3DPRESENT_PARAMETERS p = WindowedPresentParams(window_, width, height);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* device = nullptr;
    if (d3d_ == nullptr ||
        FAILED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device)))
      return nullptr;
    return device;
  }

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
};

}  // namespace bench
