/*
 * Loads textures from media files through D3DX and turns a cursor image into the Direct3D device
 * cursor. SetDeviceCursorFromIcon has ReadCursorBitmap32 expand the mask and, if there is one, the
 * colour bitmap to 32-bit pixels, merges them into one surface and hands that to the device.
 * BuiltinArrowCursor supplies a monochrome image for the same path. The reader turns the rows
 * upside down and the merge turns them back, so the two have to be changed together.
 */
#include "app/core/texture_loaders.h"

#include <cstring>

#include "app/core/d3d_helpers.h"
#include "platform/d3dx/d3dx8tex.h"

HRESULT LoadTextureKeyed(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** outTexture,
                         D3DCOLOR colourKey, UINT mipLevels) {
  char path[kMediaPathSize];
  LocateMediaFile(path, fileName);
  return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, kTextureFilter, kTextureFilter, colourKey, nullptr, nullptr,
                                      outTexture);
}

HRESULT LoadTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** outTexture, UINT mipLevels) {
  // A colour key of 0 switches keying off in D3DX.
  return LoadTextureKeyed(device, fileName, outTexture, 0, mipLevels);
}

namespace {

// The arrow: 'X' black, '.' white, anything else transparent.
const char* const kArrow[] = {
    "X",         "XX",        "X.X",        "X..X",        "X...X",        "X....X",   "X.....X",
    "X......X",  "X.......X", "X........X", "X.........X", "X......XXXXX", "X...X..X", "X..XX..X",
    "X.X  X..X", "XX   X..X", "X     X..X", "      X..X",  "       XX",
};

CursorIcon MakeArrow() {
  constexpr int kSide = 32, kRowBytes = kSide / 8;
  CursorIcon icon;
  icon.width = kSide;
  icon.maskHeight = 2 * kSide;
  // AND mask all set (transparent) and XOR mask clear, then the arrow drawn into both.
  icon.maskBits.assign(kRowBytes * kSide, 0xFF);
  // Growing the vector keeps the first 4 * 32 = 128 bytes at 0xFF and adds 128 zero bytes for the
  // XOR half.
  icon.maskBits.resize(kRowBytes * 2 * kSide, 0x00);
  for (int y = 0; y < static_cast<int>(sizeof kArrow / sizeof kArrow[0]); ++y) {
    for (int x = 0; kArrow[y][x] != '\0'; ++x) {
      const char c = kArrow[y][x];
      if (c != 'X' && c != '.') continue;
      // The leftmost pixel is the highest bit: x = 10 lands in byte 1 with 0x80 >> 2 = 0x20.
      const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      // A cleared AND bit makes the pixel opaque. Its XOR bit is already 0, which means black, so
      // only white needs the next step.
      icon.maskBits[y * kRowBytes + x / 8] &= static_cast<BYTE>(~bit);
      if (c == '.') icon.maskBits[(kSide + y) * kRowBytes + x / 8] |= bit;
    }
  }
  return icon;
}

}  // namespace

CursorHandle BuiltinArrowCursor() {
  // Built on the first call and kept until the program ends, so the pointer stays valid and
  // callers must not free it.
  static const CursorIcon arrow = MakeArrow();
  return &arrow;
}

bool ReadCursorBitmap32(CursorHandle cursor, bool colour, std::vector<DWORD>& pixels, int& width, int& height) {
  if (!cursor || cursor->width <= 0 || cursor->maskHeight <= 0) return false;
  width = cursor->width;
  if (colour) {
    height = cursor->maskHeight;
    // The colour bitmap must have exactly the mask's dimensions. On this failure width and height
    // have already been overwritten.
    if (cursor->colourPixels.size() != static_cast<std::size_t>(width) * height) return false;
    pixels.resize(cursor->colourPixels.size());
    for (int y = 0; y < height; ++y)
      std::memcpy(&pixels[static_cast<std::size_t>(height - 1 - y) * width],
                  &cursor->colourPixels[static_cast<std::size_t>(y) * width], width * sizeof(DWORD));
    return true;
  }
  height = cursor->maskHeight;
  // Rows are padded to whole 16-bit words: a width of 20 gives (35 / 16) * 2 = 4 bytes.
  const int rowBytes = ((width + 15) / 16) * 2;
  if (cursor->maskBits.size() < static_cast<std::size_t>(rowBytes) * height) return false;
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool set = (cursor->maskBits[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
      pixels[static_cast<std::size_t>(height - 1 - y) * width + x] = set ? 0x00FFFFFFu : 0u;
    }
  }
  return true;
}

HRESULT SetDeviceCursorFromIcon(IDirect3DDevice8* device, CursorHandle cursor) {
  if (!device || !cursor) return E_FAIL;
  const bool monochrome = cursor->colourPixels.empty();
  std::vector<DWORD> mask, image;
  int width = 0, maskHeight = 0, colourWidth = 0, colourHeight = 0;
  if (!ReadCursorBitmap32(cursor, false, mask, width, maskHeight)) return E_FAIL;
  // A 64-row monochrome mask holds a 32-row image, with the AND half first and the XOR half after
  // it.
  const int imageHeight = monochrome ? maskHeight / 2 : maskHeight;
  if (!monochrome && !ReadCursorBitmap32(cursor, true, image, colourWidth, colourHeight)) return E_FAIL;
  if (imageHeight <= 0) return E_FAIL;

  IDirect3DSurface8* surface = nullptr;
  HRESULT hr =
      device->CreateImageSurface(static_cast<UINT>(width), static_cast<UINT>(imageHeight), D3DFMT_A8R8G8B8, &surface);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = surface->LockRect(&locked, nullptr, 0);
  if (SUCCEEDED(hr)) {
    // Both bitmaps are bottom row first; the surface is filled top row first.
    for (int y = 0; y < imageHeight; ++y) {
      auto* row =
          reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch);
      const DWORD* andRow = &mask[static_cast<std::size_t>(maskHeight - 1 - y) * width];
      // For that 64-row mask, surface row 0 takes its AND bits from row 63 of the flipped pixels
      // and its XOR bits from row 63 - 32 = 31.
      const DWORD* imageRow = monochrome ? &mask[static_cast<std::size_t>(maskHeight - 1 - (y + imageHeight)) * width]
                                         : &image[static_cast<std::size_t>(imageHeight - 1 - y) * width];
      // The AND bit wins, so monochrome pixels with both bits set, which would invert the screen,
      // come out transparent.
      for (int x = 0; x < width; ++x) row[x] = andRow[x] != 0 ? 0u : (imageRow[x] | 0xFF000000u);
    }
    surface->UnlockRect();
    hr = device->SetCursorProperties(cursor->hotSpotX, cursor->hotSpotY, surface);
  }
  // The device has copied the image by now, so the surface is released on success and failure
  // alike.
  surface->Release();
  return FAILED(hr) ? hr : S_OK;
}
