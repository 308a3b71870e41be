// The Direct3D object: adapter queries and device creation through the installed backend.
#include "platform/gfx/gfx_backend.h"

#include "platform/gfx/adapters.h"

namespace {

// Null means no backend was chosen and OpenGL is used. The pointer is not owned, so an installed
// backend must outlive its use.
GraphicsBackend* installed = nullptr;

// Counts its own references, starting at 1, and deletes itself, so it must come from new. It keeps
// the backend it was made with, even if another is installed later.
class Direct3D8 final : public IDirect3D8 {
 public:
  explicit Direct3D8(GraphicsBackend& backend) : backend_(backend) {}
  DWORD AddRef() override { return ++refs_; }
  DWORD Release() override {
    // Copied to a local because refs_ is gone after the delete.
    DWORD left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // One adapter: the display the backend renders to.
  UINT GetAdapterCount() override {
    if (AdapterSource* s = ActiveAdapterSource()) return s->AdapterCount();
    return 1;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    // A null mode skips the source and fails the check below, so the source is given only a real
    // record.
    if (AdapterSource* s = ActiveAdapterSource(); s != nullptr && mode != nullptr)
      return s->DesktopMode(adapter, *mode);
    if (adapter != 0 || mode == nullptr) return D3DERR_INVALIDCALL;
    *mode = backend_.DesktopMode();
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override {
    if (AdapterSource* s = ActiveAdapterSource())
      return s->CheckDeviceType(adapter, type, displayFormat, backBufferFormat, windowed);
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    return CheckDisplayAndBackBuffer(displayFormat, backBufferFormat, windowed, backend_.DesktopMode().Format);
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    if (AdapterSource* s = ActiveAdapterSource(); s != nullptr && caps != nullptr) return s->Caps(adapter, type, *caps);
    if (adapter != 0 || caps == nullptr) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    backend_.DeviceCaps(*caps);
    // Written after the backend's fill, which may replace the whole record, as the OpenGL
    // backend's does.
    caps->DeviceType = type;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    // Once past this test, a failed creation leaves the caller's pointer null.
    if (device == nullptr) return D3DERR_INVALIDCALL;
    *device = nullptr;
    AdapterSource* source = ActiveAdapterSource();
    // Null params skip the source and are refused below.
    if (source != nullptr && params != nullptr) {
      // The adapter's own checks first (a scripted failure, the software rasteriser for REF).
      if (HRESULT r = source->BeforeCreate(adapter, type); FAILED(r)) return r;
      adapter = 0;  // every display is drawn by the same backend
    }
    if (adapter != 0 || params == nullptr || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
      return D3DERR_INVALIDCALL;
    DWORD vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one kind of vertex processing must be asked for.
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    // One back buffer at most. The defaults filled in here go into the caller's own record, so the
    // caller sees 0 become 1 and an unknown format become the desktop's.
    if (params->BackBufferCount > 1) return D3DERR_INVALIDCALL;
    if (params->BackBufferCount == 0) params->BackBufferCount = 1;
    if (params->BackBufferFormat == D3DFMT_UNKNOWN) {
      // Full screen needs a named format; only a windowed device can borrow the desktop's.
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

// A different SDK version gives null. Otherwise the caller owns the single reference and ends it
// with Release.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new Direct3D8(CurrentGraphicsBackend());
}
