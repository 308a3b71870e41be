/*
 * Copies an RGBA picture into a managed texture and draws it unscaled, as a textured quad, in the
 * middle of a black back buffer. The texture and vertex buffer are kept between calls and rebuilt
 * only when the device or the picture size changes. Each call refills both, draws in a scene of
 * its own, puts the device's former state back and presents. Release drops the cached objects, and
 * a later Show makes them anew.
 */
#include "platform/gfx/picture_presenter.h"

#include <cstring>

namespace {

struct QuadVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
// Must match QuadVertex field for field: 16 bytes of position, 4 of colour and 8 of texture
// coordinates make the 28-byte stride.
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

void PicturePresenter::Release() {
  if (texture_) texture_->Release();
  if (quad_) quad_->Release();
  texture_ = nullptr;
  quad_ = nullptr;
  // Forgetting the device and size makes the next Show recreate everything; with the pointers
  // nulled, a second Release does nothing.
  device_ = nullptr;
  width_ = height_ = 0;
}

HRESULT PicturePresenter::Show(IDirect3DDevice8* device, const std::uint8_t* rgba, int width, int height) {
  if (!device || !rgba || width <= 0 || height <= 0) return D3DERR_INVALIDCALL;
  if (device != device_ || width != width_ || height != height_) {
    Release();
    HRESULT status =
        device->CreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture_);
    if (FAILED(status)) return status;
    status = device->CreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED, &quad_);
    if (FAILED(status)) {
      Release();
      return status;
    }
    // Recorded only once both objects exist, so a failed creation is tried again on the next call.
    device_ = device;
    width_ = width;
    height_ = height;
  }
  D3DLOCKED_RECT locked{};
  HRESULT status = texture_->LockRect(0, &locked, nullptr, 0);
  if (FAILED(status)) return status;
  // Rows are placed by the locked pitch, which may exceed width * 4.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    auto* out =
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * UINT(locked.Pitch));
    // The source alpha is dropped: bytes 10, 20, 30 become 0xFF0A141E whatever the fourth holds.
    for (int x = 0; x < width; ++x, in += 4) out[x] = D3DCOLOR_XRGB(in[0], in[1], in[2]);
  }
  texture_->UnlockRect(0);

  IDirect3DSurface8* back = nullptr;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    back->GetDesc(&desc);
    back->Release();
  }
  // A 640x480 picture on an 800x600 buffer gets margins of 80 and 60, so x0 is 79.5 and y0 is
  // 59.5. A larger picture gets negative margins and loses the same amount on opposite sides.
  const float left = (float(desc.Width) - float(width)) / 2.0f;
  const float top = (float(desc.Height) - float(height)) / 2.0f;
  BYTE* bytes = nullptr;
  status = quad_->Lock(0, 0, &bytes, 0);
  if (FAILED(status)) return status;
  // Pixel centres lie on whole coordinates: the half-pixel shift maps texels to pixels.
  const float x0 = left - 0.5f, y0 = top - 0.5f, x1 = x0 + float(width), y1 = y0 + float(height);
  const QuadVertex corners[4] = {{x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                 {x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                 {x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                 {x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
  std::memcpy(bytes, corners, sizeof corners);
  quad_->Unlock();

  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  DWORD stateBlock = 0;
  // Captured before the first state change below, so that applying it after the draw undoes them
  // all.
  device->CreateStateBlock(D3DSBT_ALL, &stateBlock);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetTexture(0, texture_);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kQuadFvf);
  device->SetStreamSource(0, quad_, sizeof(QuadVertex));
  status = device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  // Clearing the bindings by hand detaches the cached objects even when no state block was
  // created.
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  if (stateBlock) {
    device->ApplyStateBlock(stateBlock);
    device->DeleteStateBlock(stateBlock);
  }
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  return status;
}
