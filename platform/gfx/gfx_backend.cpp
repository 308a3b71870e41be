// The Direct3D object: adapter queries and device creation through the installed backend.
#include "platform/gfx/gfx_backend.h"

namespace {

GraphicsBackend* installed = nullptr;

class Direct3D8 final : public IDirect3D8 {
 public:
  explicit Direct3D8(GraphicsBackend& backend) : backend_(backend) {}
  DWORD AddRef() override { return ++refs_; }
  DWORD Release() override {
    DWORD left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // One adapter: the display the backend renders to.
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (adapter != 0 || mode == nullptr) return D3DERR_INVALIDCALL;
    *mode = backend_.DesktopMode();
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    bool displayOk = displayFormat == D3DFMT_X8R8G8B8 || displayFormat == D3DFMT_R5G6B5 ||
                     displayFormat == D3DFMT_X1R5G5B5;
    if (!displayOk) return D3DERR_NOTAVAILABLE;
    if (windowed && displayFormat != backend_.DesktopMode().Format) return D3DERR_NOTAVAILABLE;
    bool backOk = backBufferFormat == displayFormat ||
                  (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8) ||
                  (displayFormat == D3DFMT_X1R5G5B5 && backBufferFormat == D3DFMT_A1R5G5B5);
    return backOk ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    if (adapter != 0 || caps == nullptr) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    backend_.DeviceCaps(*caps);
    caps->DeviceType = type;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    if (device == nullptr) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || params == nullptr || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
      return D3DERR_INVALIDCALL;
    DWORD vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one kind of vertex processing must be asked for.
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    if (params->BackBufferCount > 1) return D3DERR_INVALIDCALL;
    if (params->BackBufferCount == 0) params->BackBufferCount = 1;
    if (params->BackBufferFormat == D3DFMT_UNKNOWN) {
      if (!params->Windowed) return D3DERR_INVALIDCALL;
      params->BackBufferFormat = backend_.DesktopMode().Format;
    }
    return backend_.CreateDevice(focusWindow, behaviorFlags, *params, device);
  }

 private:
  GraphicsBackend& backend_;
  DWORD refs_ = 1;
};

}  // namespace

void SetGraphicsBackend(GraphicsBackend* backend) { installed = backend; }

GraphicsBackend& CurrentGraphicsBackend() { return installed != nullptr ? *installed : OpenGlGraphics(); }

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new Direct3D8(CurrentGraphicsBackend());
}
