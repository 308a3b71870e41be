// Screen text from one Windows font: the printable ASCII characters are rasterised once into
// an alpha texture, and each DrawText call turns a string into pre-transformed textured
// quads, drawn through one dynamic vertex buffer.
#pragma once

#include "platform/gfx/d3d8.h"

// Creation flags.
constexpr DWORD kFontBold = 0x0001;
constexpr DWORD kFontItalic = 0x0002;
// DrawText flag: linear texture filtering instead of point.
constexpr DWORD kFontFiltered = 0x0004;

class BitmapFont {
 public:
  // Vertices in the buffer: one flush after every 50 glyphs.
  static constexpr UINT kVertexCount = 300;
  static constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };

  BitmapFont(const char* faceName, DWORD height, DWORD flags);
  ~BitmapFont();
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  HRESULT RestoreDeviceObjects();
  HRESULT InvalidateDeviceObjects();
  HRESULT DeleteDeviceObjects();
  HRESULT DrawText(float x, float y, D3DCOLOR color, const char* text, DWORD flags);

  // What the drawing uses, for checks.
  DWORD TextureWidth() const { return textureWidth_; }
  DWORD TextureHeight() const { return textureHeight_; }
  float TextScale() const { return textScale_; }
  // uL, vT, uR, vB of a character 32..127.
  const float* TexCoords(int code) const { return texCoords_[code - 32]; }
  IDirect3DTexture8* Texture() const { return texture_; }

 private:
  char faceName_[80];
  DWORD height_;
  DWORD flags_;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DTexture8* texture_ = nullptr;
  IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
  DWORD textureWidth_ = 0, textureHeight_ = 0;
  float textScale_ = 1.0f;
  float texCoords_[128 - 32][4] = {};
  DWORD savedStateBlock_ = 0, drawStateBlock_ = 0;
};
