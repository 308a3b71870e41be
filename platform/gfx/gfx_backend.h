// Chooses the graphics backend at run time: Direct3DCreate8 asks the installed backend for
// its Direct3D object. SetGraphicsBackend(nullptr) goes back to the real one (OpenGL 3.3
// through SDL2); tests install a RecordingGraphics.
#pragma once

#include "platform/gfx/d3d8.h"

class GraphicsBackend {
 public:
  virtual ~GraphicsBackend() = default;
  // Creates the device for a window (the window facet's handle with an SDL window behind
  // it for the real backend; any handle for the recording one).
  virtual HRESULT CreateDevice(HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS& params,
                               IDirect3DDevice8** device) = 0;
  // The adapter's current display mode.
  virtual D3DDISPLAYMODE DesktopMode() const = 0;
  // Fills the capability record of the devices this backend makes.
  virtual void DeviceCaps(D3DCAPS8& caps) const = 0;
};

void SetGraphicsBackend(GraphicsBackend* backend);
GraphicsBackend& CurrentGraphicsBackend();
GraphicsBackend& OpenGlGraphics();
