// A device for benchmarks that measure the game with the graphics layer but without a
// backend: the device core keeps its states and checks its draws, and nothing is drawn.
#pragma once

#include "platform/gfx/device_core.h"

namespace bench {

// The device core with a backend that draws nothing; with `dropCalls` every call a frame
// makes returns at once, so that only the caller's own work is left.
class NullDevice final : public gfx::DeviceCore {
 public:
  // The core is built directly, with no IDirect3D8 and no window made here. The default behavior
  // asks for mixed vertex processing, the same flag the OpenGL benchmarks pass to CreateDevice.
  explicit NullDevice(const D3DPRESENT_PARAMETERS& params, DWORD behavior = D3DCREATE_MIXED_VERTEXPROCESSING)
      : DeviceCore(nullptr, behavior, params) {}
  // Bindings are released while the object is still a NullDevice. Once the base destructor runs,
  // virtual calls such as ObjectDestroyed no longer reach the overrides below.
  ~NullDevice() override { ReleaseAllBindings(); }
  // A dropped call leaves the core's state as it was, so after switching back the core works from
  // the last values it was given before the switch.
  bool dropCalls = false;
  // Grows by one in Dropped() and is not reset here; a caller that wants a count per frame takes
  // the difference or sets it to zero.
  long dropped = 0;

  void ObjectCreated(gfx::ObjectKind) override {}
  void ObjectDestroyed(gfx::ResourceBase*, gfx::ObjectKind) override {}
  // The DeviceCore:: prefix on the forwarding calls is needed: without it each override would call
  // itself without end. When dropping, the arguments are not looked at.
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
    return dropCalls ? Dropped() : DeviceCore::Clear(count, rects, flags, color, z, stencil);
  }
  // Change dropCalls outside a scene; switched between these two calls, the core would see a begin
  // without its end, or an end without its begin.
  HRESULT BeginScene() override { return dropCalls ? Dropped() : DeviceCore::BeginScene(); }
  HRESULT EndScene() override { return dropCalls ? Dropped() : DeviceCore::EndScene(); }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return dropCalls ? Dropped() : DeviceCore::SetTransform(state, matrix);
  }
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override {
    return dropCalls ? Dropped() : DeviceCore::SetViewport(viewport);
  }
  HRESULT SetMaterial(const D3DMATERIAL8* material) override {
    return dropCalls ? Dropped() : DeviceCore::SetMaterial(material);
  }
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override {
    return dropCalls ? Dropped() : DeviceCore::SetLight(index, light);
  }
  HRESULT LightEnable(DWORD index, BOOL enable) override {
    return dropCalls ? Dropped() : DeviceCore::LightEnable(index, enable);
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    return dropCalls ? Dropped() : DeviceCore::SetRenderState(state, value);
  }
  HRESULT ApplyStateBlock(DWORD token) override { return dropCalls ? Dropped() : DeviceCore::ApplyStateBlock(token); }
  HRESULT CaptureStateBlock(DWORD token) override {
    return dropCalls ? Dropped() : DeviceCore::CaptureStateBlock(token);
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    return dropCalls ? Dropped() : DeviceCore::SetTexture(stage, texture);
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    return dropCalls ? Dropped() : DeviceCore::SetTextureStageState(stage, type, value);
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
    return dropCalls ? Dropped() : DeviceCore::DrawPrimitive(type, startVertex, primitiveCount);
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT primitiveCount) override {
    return dropCalls ? Dropped()
                     : DeviceCore::DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, primitiveCount);
  }
  // A dropped call leaves dest unwritten yet reports success, so its contents then mean nothing
  // new.
  HRESULT ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount, IDirect3DVertexBuffer8* dest,
                          DWORD flags) override {
    return dropCalls ? Dropped() : DeviceCore::ProcessVertices(srcStartIndex, destIndex, vertexCount, dest, flags);
  }
  HRESULT SetVertexShader(DWORD handle) override { return dropCalls ? Dropped() : DeviceCore::SetVertexShader(handle); }
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
    return dropCalls ? Dropped() : DeviceCore::SetStreamSource(stream, buffer, stride);
  }
  HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex) override {
    return dropCalls ? Dropped() : DeviceCore::SetIndices(indices, baseVertexIndex);
  }

 protected:
  // Reports success so that the caller stays on its normal path; a failure code could send it into
  // error handling and change the work being timed.
  HRESULT Dropped() {
    ++dropped;
    return D3D_OK;
  }
  // The bit is added with OR, which keeps whatever caps already holds.
  void FillCaps(D3DCAPS8& caps) const override { caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT; }
  void DoClear(DWORD, D3DCOLOR, float) override {}
  void DoDraw(const gfx::DrawCall&) override {}
  void DoPresent() override {}
  void DoReset() override {}
  // The surface is left as it was passed in, so its pixels say nothing about the frame.
  void ReadBackBuffer(gfx::SurfaceData&) override {}
};

}  // namespace bench
