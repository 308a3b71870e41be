// Shared by the pictures the tests draw on the real OpenGL backend: a folder of the demo game
// folder copied into the in-memory file system (the tests write nothing into the real one),
// the back buffer read back, and colour distances.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/memory_files.h"
#include "platform/gfx/d3d8.h"

// The files of `realFolder` (not its sub-folders) as the files of `memoryFolder`.
inline void CopyRealFolder(MemoryFileSystem& fs, const std::filesystem::path& realFolder,
                           const std::string& memoryFolder) {
  fs.AddFolder(memoryFolder);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(realFolder, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    fs.AddFile(memoryFolder + "/" + entry.path().filename().string(), bytes.str());
  }
}

// The back buffer as 0xRRGGBB texels, top row first.
inline std::vector<DWORD> ReadBackBuffer(IDirect3DDevice8* device, UINT width, UINT height) {
  std::vector<DWORD> pixels(size_t(width) * height);
  IDirect3DSurface8* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || back == nullptr) return pixels;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (UINT y = 0; y < height; ++y)
      std::memcpy(&pixels[size_t(y) * width], static_cast<BYTE*>(locked.pBits) + y * UINT(locked.Pitch), width * 4);
    back->UnlockRect();
  }
  back->Release();
  for (DWORD& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

inline int ColourChannel(DWORD c, int shift) { return int((c >> shift) & 0xFFu); }
// The sum of the three channels' differences.
inline int ColourDistance(DWORD a, DWORD b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += std::abs(ColourChannel(a, shift) - ColourChannel(b, shift));
  return d;
}
