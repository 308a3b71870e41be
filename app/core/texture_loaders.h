// The game's two texture loaders and the device cursor made from a cursor image.
#pragma once

#include <vector>

#include "platform/gfx/d3d8.h"

// Both: the file's size and format, the caller's mip count (callers pass 1, 2 or 3), the
// managed pool, triangle filtering with mirrored edges (0x70004) for the image and the
// chain; the name is passed through LocateMediaFile. The texture creation's result.
constexpr DWORD kTextureFilter = 0x70004;
HRESULT LoadTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** outTexture, UINT mipLevels);
// The same with a colour key (callers pass opaque black 0xFF000000: black texels become
// transparent).
HRESULT LoadTextureKeyed(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** outTexture,
                         D3DCOLOR colourKey, UINT mipLevels);

// A cursor image as the window system keeps one: a hot spot, a 1-bit mask bitmap and
// an optional colour bitmap. A monochrome cursor (no colour bitmap) has a mask twice its
// height: the AND mask above the XOR mask. Rows are top row first, each padded to 16 bits.
struct CursorIcon {
  DWORD hotSpotX = 0, hotSpotY = 0;
  int width = 0, maskHeight = 0;
  std::vector<BYTE> maskBits;
  std::vector<DWORD> colourPixels;  // width x image height, top row first; empty when monochrome
};
using CursorHandle = const CursorIcon*;

// The program's own arrow: a 32 x 32 monochrome cursor with its hot spot at the tip (0, 0).
CursorHandle BuiltinArrowCursor();

// Reads one of the cursor's bitmaps as 32-bit pixels, bottom row first (mask pixels are
// 0x00000000 or 0x00FFFFFF). False when the cursor has no such bitmap.
bool ReadCursorBitmap32(CursorHandle cursor, bool colour, std::vector<DWORD>& pixels, int& width, int& height);

// Makes a device image surface (A8R8G8B8, the cursor's width by its image height) from the
// cursor: transparent 0 where the AND mask is set, else the image pixel (the XOR half for a
// monochrome cursor, the colour bitmap otherwise) with alpha 255; then sets it as the
// device cursor with the cursor's hot spot. E_FAIL when the cursor or its bitmaps cannot
// be had, else the device's result (any success as 0).
HRESULT SetDeviceCursorFromIcon(IDirect3DDevice8* device, CursorHandle cursor);
