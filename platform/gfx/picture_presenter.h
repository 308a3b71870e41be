// Shows one RGBA picture centred on a device's back buffer over black and presents it:
// what the media window's pictures look like over the game window while the intro plays
// and no frame of the game is drawn.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

class PicturePresenter {
 public:
  PicturePresenter() = default;
  PicturePresenter(const PicturePresenter&) = delete;
  PicturePresenter& operator=(const PicturePresenter&) = delete;
  ~PicturePresenter() { Release(); }

  // `rgba` holds width x height pixels, 4 bytes each, rows top first.
  HRESULT Show(IDirect3DDevice8* device, const std::uint8_t* rgba, int width, int height);
  // Releases the texture and the vertex buffer (before the device goes, or after the intro).
  void Release();
  bool HoldsResources() const { return texture_ != nullptr || quad_ != nullptr; }

 private:
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DTexture8* texture_ = nullptr;
  IDirect3DVertexBuffer8* quad_ = nullptr;
  int width_ = 0, height_ = 0;
};
