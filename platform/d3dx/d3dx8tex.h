// Textures from image files (BMP, PNG, JPEG, recognised by their content).
#pragma once

#include "platform/gfx/d3d8.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

// Filters: the low byte picks the filter, the high bits add mirrored addressing in u, v
// and w and dithering (accepted; the 8-bit result needs none).
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x10000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x20000;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x40000;
constexpr DWORD D3DX_FILTER_MIRROR = 0x70000;
constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

struct D3DXIMAGE_INFO {
  UINT Width, Height, Depth, MipLevels;
  D3DFORMAT Format;  // of the file's texels
};

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

// width, height: D3DX_DEFAULT or 0 for the file's size (halved while above the device's
// maximum). mipLevels: D3DX_DEFAULT or 0 for the full chain, else at most that many.
// format D3DFMT_UNKNOWN: A8R8G8B8 when the file has transparency or a colour key is
// given, else X8R8G8B8; A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4 and
// X4R4G4B4 may be asked for. filter / mipFilter: D3DX_DEFAULT for triangle / box.
// colorKey: texels equal to it (as A8R8G8B8) become 0x00000000 before any filtering; 0
// for none. srcInfo and palette may be null (there is no palette output). Returns
// D3DXERR_INVALIDDATA when the file cannot be read or decoded, D3DERR_INVALIDCALL for bad
// arguments, else the device's result.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture);
// The file's size and format, the full chain, the managed pool, default filters, no key.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* srcFile, IDirect3DTexture8** texture);
