// Small pieces of set-up shared by the graphics tests and benchmarks.
#pragma once

#include <cmath>

#include "platform/gfx/d3d8.h"

// Present parameters of a windowed device with a 16-bit depth buffer.
inline D3DPRESENT_PARAMETERS WindowedPresentParams(HWND window, UINT width, UINT height) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = 1;
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

// A left-handed perspective projection with Direct3D's depth range 0..1.
inline D3DMATRIX PerspectiveLH(float fovY, float aspect, float zn, float zf) {
  D3DMATRIX m{};
  float h = 1.0f / std::tan(fovY / 2), w = h / aspect;
  m._11 = w;
  m._22 = h;
  m._33 = zf / (zf - zn);
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

// A device's texture stage state and render state as they are now.
inline DWORD StageStateOf(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
  DWORD value = 0;
  device->GetTextureStageState(stage, type, &value);
  return value;
}
inline DWORD RenderStateOf(IDirect3DDevice8* device, D3DRENDERSTATETYPE type) {
  DWORD value = 0;
  device->GetRenderState(type, &value);
  return value;
}
