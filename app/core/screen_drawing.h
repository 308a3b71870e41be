// Drawing over the finished scene in screen pixels: the pre-transformed vertex of every
// 2-D quad (the menus, the buttons, the mouse cursor, the speakers' portraits) and the
// render states such quads are drawn with.
#pragma once

#include "platform/gfx/d3d8.h"

// Screen position, two colours, one texture pair (32 bytes).
struct UiVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};
constexpr DWORD kUiVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1C4
constexpr UINT kUiVertexSize = sizeof(UiVertex);

// The 2-D states: no fog, no lighting, no depth test, blending by the source alpha, the
// alpha of stage 0 from its texture (black of a keyed picture is left out by the alpha
// test), texture edges clamped; software vertex processing.
void BeginScreenDrawing(IDirect3DDevice8* device);
// Back to the scene's states (fog stays off).
void EndScreenDrawing(IDirect3DDevice8* device);
