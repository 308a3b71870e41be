/*
 * Rasterises a font with GDI into a 4-bit alpha texture and draws strings from it as batches of
 * screen-space quads. InitDeviceObjects must come first, because it stores the device and builds
 * the texture and the glyph rectangles; RestoreDeviceObjects then makes the vertex buffer and the
 * state blocks that refer to that texture. DrawText needs both steps and reads the rectangles to
 * size and map its quads. Teardown runs the other way, InvalidateDeviceObjects before
 * DeleteDeviceObjects, since the latter forgets the device needed to delete the state blocks.
 */
#include "app/core/bitmap_font.h"

#include <cstdio>

#include "platform/gdi/gdi.h"

// Four position floats, one colour and two texture floats: 16 + 4 + 8 = 28 bytes. The layout must
// agree with kVertexFormat, and padding would break it.
static_assert(sizeof(BitmapFont::Vertex) == 28);

// Only stores the settings; no device is touched yet. A null face name is stored as empty, and a
// long one is cut to 79 characters.
BitmapFont::BitmapFont(const char* faceName, DWORD height, DWORD flags) : height_(height), flags_(flags) {
  std::snprintf(faceName_, sizeof faceName_, "%s", faceName != nullptr ? faceName : "");
}

BitmapFont::~BitmapFont() {
  InvalidateDeviceObjects();
  DeleteDeviceObjects();
}

namespace {

// The memory context, section and font the glyphs are drawn with, freed on every way out.
struct GlyphCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  DWORD* bits = nullptr;
  // The context goes first, because GDI will not delete a bitmap or font that is still selected
  // into one.
  ~GlyphCanvas() {
    if (dc != nullptr) DeleteDC(dc);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (font != nullptr) DeleteObject(font);
  }
};

}  // namespace

HRESULT BitmapFont::InitDeviceObjects(IDirect3DDevice8* device) {
  device_ = device;
  if (device_ == nullptr) return E_FAIL;
  textScale_ = 1.0f;
  // The square texture grows with the font height: up to 20 gives 256, 21 to 40 gives 512, above
  // that 1024.
  textureWidth_ = textureHeight_ = height_ > 40 ? 1024 : height_ > 20 ? 512 : 256;
  D3DCAPS8 caps{};
  device_->GetDeviceCaps(&caps);
  // If the device allows less, the font is rasterised smaller and DrawText divides by the same
  // scale. Wanting 1024 with a limit of 512 gives 0.5, so a glyph 10 texels wide is still drawn 20
  // pixels wide.
  if (caps.MaxTextureWidth != 0 && textureWidth_ > caps.MaxTextureWidth) {
    textScale_ = float(caps.MaxTextureWidth) / float(textureWidth_);
    textureWidth_ = textureHeight_ = caps.MaxTextureWidth;
  }

  // A repeated call replaces the earlier texture instead of leaking it.
  if (texture_ != nullptr) {
    texture_->Release();
    texture_ = nullptr;
  }
  HRESULT hr = device_->CreateTexture(textureWidth_, textureHeight_, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture_);
  if (FAILED(hr)) {
    texture_ = nullptr;
    return hr;
  }

  GlyphCanvas canvas;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = LONG(textureWidth_);
  // A negative height makes the bitmap top-down, so its rows come in the same order as the
  // texture's in the copy below.
  info.bmiHeader.biHeight = -LONG(textureHeight_);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  canvas.dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  canvas.bitmap = CreateDIBSection(canvas.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  canvas.bits = static_cast<DWORD*>(bits);
  if (canvas.dc == nullptr || canvas.bitmap == nullptr || canvas.bits == nullptr) return E_FAIL;
  SetMapMode(canvas.dc, MM_TEXT);
  // Points to pixels: height 12 at 96 dots per inch and scale 1 gives 12 * 96 / 72 = 16. The minus
  // sign passed to CreateFontA asks for character height rather than cell height.
  const int pixelHeight = MulDiv(int(height_), int(float(GetDeviceCaps(canvas.dc, LOGPIXELSY)) * textScale_), 72);
  canvas.font = CreateFontA(-pixelHeight, 0, 0, 0, (flags_ & kFontBold) ? FW_BOLD : FW_NORMAL,
                            (flags_ & kFontItalic) ? 1u : 0u, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, faceName_);
  if (canvas.font == nullptr) return E_FAIL;
  SelectObject(canvas.dc, canvas.bitmap);
  SelectObject(canvas.dc, canvas.font);
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkColor(canvas.dc, 0x00000000);
  SetTextAlign(canvas.dc, TA_TOP);

  int x = 0, y = 0;
  // Covers codes 32 to 126. Entry 95, for code 127, is not filled here and keeps its zero
  // rectangle, which draws as an empty quad.
  for (int c = 32; c < 127; ++c) {
    const char str[2] = {char(c), 0};
    SIZE size{};
    GetTextExtentPoint32A(canvas.dc, str, 1, &size);
    // A glyph that would cross the right edge starts a new row. The one-pixel gaps keep linear
    // filtering from pulling in a neighbour.
    if (DWORD(x + size.cx + 1) > textureWidth_) {
      x = 0;
      y += size.cy + 1;
    }
    ExtTextOutA(canvas.dc, x, y, ETO_OPAQUE, nullptr, str, 1, nullptr);
    float* uv = texCoords_[c - 32];
    uv[0] = float(x) / float(textureWidth_);
    uv[1] = float(y) / float(textureHeight_);
    uv[2] = float(x + size.cx) / float(textureWidth_);
    uv[3] = float(y + size.cy) / float(textureHeight_);
    x += size.cx + 1;
  }

  D3DLOCKED_RECT locked{};
  hr = texture_->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  auto* row = static_cast<BYTE*>(locked.pBits);
  const DWORD* pixel = canvas.bits;
  // Rows advance by the locked pitch, which may be wider than the texels in a row.
  for (DWORD ty = 0; ty < textureHeight_; ++ty, row += locked.Pitch) {
    auto* texel = reinterpret_cast<WORD*>(row);
    for (DWORD tx = 0; tx < textureWidth_; ++tx) {
      // White text on black makes any colour channel the coverage, so the low byte is enough. Its
      // top four bits become alpha over white: 0x80 gives 0x8FFF, and anything below 0x10 gives 0.
      const WORD a = WORD((*pixel++ & 0xFFu) >> 4);
      *texel++ = a > 0 ? WORD((a << 12) | 0x0FFFu) : WORD(0);
    }
  }
  texture_->UnlockRect(0);
  return S_OK;
}

// Run InvalidateDeviceObjects before calling this again, since the buffer and block handles are
// overwritten.
HRESULT BitmapFont::RestoreDeviceObjects() {
  if (device_ == nullptr) return E_FAIL;
  HRESULT hr = device_->CreateVertexBuffer(kVertexCount * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                           &vertexBuffer_);
  if (FAILED(hr)) {
    vertexBuffer_ = nullptr;
    return hr;
  }
  // Both blocks record the same list of states. The draw block keeps these values; the saved block
  // needs only the list, because each DrawText captures the current values into it.
  for (DWORD* block : {&savedStateBlock_, &drawStateBlock_}) {
    device_->BeginStateBlock();
    device_->SetTexture(0, texture_);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // With an opaque colour, the smallest nonzero 4-bit alpha expands to 17 of 255 and passes, so
    // only empty texels are rejected.
    device_->SetRenderState(D3DRS_ALPHAREF, 0x08);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    if (FAILED(device_->EndStateBlock(block))) *block = 0;
  }
  return S_OK;
}

HRESULT BitmapFont::InvalidateDeviceObjects() {
  if (vertexBuffer_ != nullptr) {
    vertexBuffer_->Release();
    vertexBuffer_ = nullptr;
  }
  if (device_ != nullptr) {
    // Only blocks that were made are deleted (creation may have stopped half-way).
    if (savedStateBlock_ != 0) device_->DeleteStateBlock(savedStateBlock_);
    if (drawStateBlock_ != 0) device_->DeleteStateBlock(drawStateBlock_);
  }
  savedStateBlock_ = drawStateBlock_ = 0;
  return S_OK;
}

// The device pointer is dropped without a Release because InitDeviceObjects took no reference.
HRESULT BitmapFont::DeleteDeviceObjects() {
  if (texture_ != nullptr) {
    texture_->Release();
    texture_ = nullptr;
  }
  device_ = nullptr;
  return S_OK;
}

// Places the text's top left corner at (x, y) in screen pixels; the colour multiplies the white
// glyphs.
HRESULT BitmapFont::DrawText(float x, float y, D3DCOLOR color, const char* text, DWORD flags) {
  if (device_ == nullptr) return E_FAIL;
  // Without the buffer (not restored, or its creation failed) nothing can be drawn.
  if (vertexBuffer_ == nullptr || text == nullptr) return E_FAIL;

  // The capture must precede the apply, or the text's own states would be saved as the caller's.
  device_->CaptureStateBlock(savedStateBlock_);
  device_->ApplyStateBlock(drawStateBlock_);
  device_->SetVertexShader(kVertexFormat);
  device_->SetStreamSource(0, vertexBuffer_, sizeof(Vertex));
  if (flags & kFontFiltered) {
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
  // The depth function is not part of the state blocks, so each way out below sets it to LESSEQUAL
  // by hand, whatever it was before.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);

  BYTE* data = nullptr;
  if (FAILED(vertexBuffer_->Lock(0, 0, &data, D3DLOCK_DISCARD)) || data == nullptr) {
    device_->ApplyStateBlock(savedStateBlock_);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    return E_FAIL;
  }
  auto* v = reinterpret_cast<Vertex*>(data);
  UINT triangles = 0;
  const float startX = x;
  const float* space = texCoords_[0];
  for (const char* p = text; *p != 0; ++p) {
    // As signed values, bytes above 127 turn negative and fall to the test below 32, which keeps
    // the table index within 0 to 95.
    const signed char c = static_cast<signed char>(*p);
    if (c == '\n') {
      x = startX;
      // One line is the height of the space glyph as drawn.
      y += (space[3] - space[1]) * float(textureHeight_) / textScale_;
      continue;
    }
    if (c < 32) continue;
    const float* uv = texCoords_[c - 32];
    const float w = (uv[2] - uv[0]) * float(textureWidth_) / textScale_;
    const float h = (uv[3] - uv[1]) * float(textureHeight_) / textScale_;
    // Direct3D 8 puts pixel centres on whole coordinates; the half-pixel shift lines texels up
    // with pixels and keeps the glyphs sharp.
    const float left = x - 0.5f, top = y - 0.5f, right = x + w - 0.5f, bottom = y + h - 0.5f;
    *v++ = {left, bottom, 0.9f, 1.0f, color, uv[0], uv[3]};
    *v++ = {left, top, 0.9f, 1.0f, color, uv[0], uv[1]};
    *v++ = {right, bottom, 0.9f, 1.0f, color, uv[2], uv[3]};
    *v++ = {right, top, 0.9f, 1.0f, color, uv[2], uv[1]};
    *v++ = {right, bottom, 0.9f, 1.0f, color, uv[2], uv[3]};
    *v++ = {left, top, 0.9f, 1.0f, color, uv[0], uv[1]};
    triangles += 2;
    // Flushes while another glyph might not fit: 49 glyphs make 294 vertices and continue, 50 make
    // 300 and are drawn.
    if (triangles * 3 > kVertexCount - 6) {
      vertexBuffer_->Unlock();
      device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
      // Cleared so that a failed relock leaves null, and the end of the function does not unlock a
      // buffer that is not locked.
      data = nullptr;
      if (FAILED(vertexBuffer_->Lock(0, 0, &data, D3DLOCK_DISCARD)) || data == nullptr) {
        triangles = 0;
        break;
      }
      v = reinterpret_cast<Vertex*>(data);
      triangles = 0;
    }
    x += w;
  }
  if (data != nullptr) vertexBuffer_->Unlock();
  if (triangles > 0) device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  device_->ApplyStateBlock(savedStateBlock_);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  return S_OK;
}
