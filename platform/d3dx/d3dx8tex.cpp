/*
 * Turns an image file into a device texture with its mip levels. The arguments are checked first;
 * then the file is decoded, colour-keyed and resampled to the final size, and the texture is
 * created. Each level is packed into the texture's format and written under a lock, and the image
 * is then reduced for the next level, so levels must be filled in ascending order.
 */
#include "platform/d3dx/d3dx8tex.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3dx/d3dx8_file_bytes.h"
#include "platform/d3dx/d3dx8mesh.h"
#include "platform/gfx/device_core.h"
#include "platform/image/image.h"

namespace {

// Maps a filter argument to one the image code has. The default is replaced before masking, since
// its low byte 0xFF would match no case. The mask drops the mirror and dither bits: 0x80004
// becomes 4, the triangle filter. False means the low byte names no known filter.
bool FilterOf(DWORD value, DWORD fallback, MipFilter& out) {
  switch ((value == D3DX_DEFAULT ? fallback : value) & 0xFF) {
    case D3DX_FILTER_NONE:
    case D3DX_FILTER_POINT:
      out = MipFilter::Point;
      return true;
    case D3DX_FILTER_LINEAR:
    case D3DX_FILTER_BOX:
      out = MipFilter::Box;
      return true;
    case D3DX_FILTER_TRIANGLE:
      out = MipFilter::Triangle;
      return true;
    default:
      return false;
  }
}

// Bytes a texel takes in the formats textures are filled in (Pack below); 0 for others.
unsigned TexelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      return gfx::FormatBytes(format);
    default:
      return 0;
  }
}

// One A8R8G8B8 texel in the texture's format (top bits of each channel).
std::uint32_t Pack(std::uint32_t argb, D3DFORMAT format) {
  const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (format) {
    case D3DFMT_X8R8G8B8:
      // In the formats with an unused X field, those bits are set to one, so they read as opaque
      // if taken as alpha.
      return argb | 0xFF000000u;
    case D3DFMT_R5G6B5:
      // For example, 0xFF8040C0 gives red 16, green 16 and blue 24, packed as 0x8218.
      return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case D3DFMT_X1R5G5B5:
      return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case D3DFMT_A1R5G5B5:
      // One bit of alpha is left, so 127 becomes transparent and 128 opaque.
      return (a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case D3DFMT_A4R4G4B4:
      return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case D3DFMT_X4R4G4B4:
      return 0xF000u | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    default:
      return argb;
  }
}

// Expects an image of exactly the level's size and a format for which TexelBytes is not 0.
HRESULT FillLevel(IDirect3DTexture8* texture, UINT level, const DecodedImage& image, D3DFORMAT format) {
  D3DLOCKED_RECT locked{};
  HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  const unsigned bytes = TexelBytes(format);
  for (unsigned y = 0; y < image.height; ++y) {
    // Rows are placed by the pitch the lock returns, which can be larger than the width times the
    // texel size.
    BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint32_t texel = Pack(image.At(x, y), format);
      std::memcpy(row + x * bytes, &texel, bytes);  // little-endian: the low bytes
    }
  }
  return texture->UnlockRect(level);
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* /*palette*/, IDirect3DTexture8** texture) {
  if (!device || !srcFile || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  MipFilter imageFilter, chainFilter;
  if (!FilterOf(filter, D3DX_FILTER_TRIANGLE, imageFilter) || !FilterOf(mipFilter, D3DX_FILTER_BOX, chainFilter))
    return D3DERR_INVALIDCALL;

  std::string bytes;
  const bool read = ReadFileBytes(srcFile, bytes);
  DecodedImage image;
  if (!read || DecodeImage(bytes.data(), bytes.size(), image) != ImageStatus::Ok) return D3DXERR_INVALIDDATA;
  // Filled in before keying and resizing, so it describes the file and not the texture.
  if (srcInfo) {
    *srcInfo = {image.width, image.height, 1, 1, image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8};
  }
  // Keying must come before resampling, since filtering would blend the key colour into its
  // neighbours and those texels would no longer match it.
  ApplyColourKey(image, colorKey);

  // A colour key needs an alpha channel to show its cleared texels, even if the file has none.
  if (format == D3DFMT_UNKNOWN) format = image.hasAlpha || colorKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (TexelBytes(format) == 0) return D3DERR_INVALIDCALL;

  UINT w = (width == 0 || width == D3DX_DEFAULT) ? image.width : width;
  UINT h = (height == 0 || height == D3DX_DEFAULT) ? image.height : height;
  D3DCAPS8 caps{};
  // Explicitly requested sizes are halved too. With a maximum of 1024, 3000 becomes 1500 and then
  // 750. A reported maximum of 0 counts as no limit, and if the caps query fails the size stays as
  // it is.
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    while (caps.MaxTextureWidth && w > caps.MaxTextureWidth) w = std::max(1u, w / 2);
    while (caps.MaxTextureHeight && h > caps.MaxTextureHeight) h = std::max(1u, h / 2);
  }
  if (!ImageSizeAllowed(w, h)) return D3DERR_INVALIDCALL;
  if (w != image.width || h != image.height) image = Resample(image, w, h, imageFilter);

  const UINT full = FullMipCount(w, h);
  // With a full chain of 9 levels, a request for 12 gives 9 and a request for 3 gives 3.
  const UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? full : std::min(mipLevels, full);
  IDirect3DTexture8* created = nullptr;
  HRESULT hr = device->CreateTexture(w, h, levels, usage, format, pool, &created);
  if (FAILED(hr)) return hr;
  // The loop follows the number of levels the texture really has, not the number asked for.
  const UINT made = created->GetLevelCount();
  for (UINT level = 0; level < made && SUCCEEDED(hr); ++level) {
    if (level > 0) image = Downsample(image, chainFilter);
    hr = FillLevel(created, level, image, format);
  }
  // A texture that could not be filled completely is released, and the caller's pointer stays
  // null.
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  *texture = created;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* srcFile, IDirect3DTexture8** texture) {
  return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}
