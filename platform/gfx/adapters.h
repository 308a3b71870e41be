// Display adapters in the Direct3D 8 style: how many there are, their identifiers, display
// modes and desktop modes, which formats, depth buffers and multisample types their devices
// take, and whether a device may be made or reset. The IDirect3D8 object answers these
// through the installed adapter source: SetAdapterSource(nullptr) goes back to the real one
// (one adapter per SDL display, checks matching what the OpenGL backend does); tests
// install a ScriptedAdapters table (scripted_adapters.h).
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/d3d8.h"

class AdapterSource {
 public:
  virtual ~AdapterSource() = default;
  virtual UINT AdapterCount() = 0;
  virtual HRESULT Identifier(UINT adapter, D3DADAPTER_IDENTIFIER8& id) = 0;
  virtual HRESULT DesktopMode(UINT adapter, D3DDISPLAYMODE& mode) = 0;
  // Every mode the adapter reports, refresh rates included (so sizes may repeat).
  virtual std::vector<D3DDISPLAYMODE> Modes(UINT adapter) = 0;
  virtual HRESULT Caps(UINT adapter, D3DDEVTYPE type, D3DCAPS8& caps) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) = 0;
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
  virtual HRESULT CheckMultiSample(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                   D3DMULTISAMPLE_TYPE samples) = 0;
  // Called before a device is made on the adapter: a failure ends the creation with it.
  virtual HRESULT BeforeCreate(UINT adapter, D3DDEVTYPE type) = 0;
};

void SetAdapterSource(AdapterSource* source);
// The source the Direct3D object answers from: the installed one, else the SDL displays
// under the OpenGL backend; null under another backend, which then has one adapter whose
// only mode is its desktop mode.
AdapterSource* ActiveAdapterSource();
AdapterSource& SdlAdapters();

// Bits per pixel of a display format: 16 for R5G6B5, X1R5G5B5 and A1R5G5B5, else 32.
int FormatBitsPerPixel(D3DFORMAT format);
// The depth and stencil bits of a depth/stencil format (0, 0 for any other format).
struct DepthStencilBits {
  int depth, stencil;
};
DepthStencilBits DepthStencilFormatBits(D3DFORMAT format);
// The texture formats the OpenGL backend takes; every adapter source answers by them.
bool IsTextureFormatOfGl(D3DFORMAT format);
// Writes a text into an adapter identifier's field, cut to the field.
void CopyIdentifierText(char* out, const std::string& text);

// The display and back-buffer pairs the OpenGL backend presents: X8R8G8B8 (with an
// A8R8G8B8 back buffer too), R5G6B5 and X1R5G5B5 (with A1R5G5B5); windowed only in the
// desktop's format.
HRESULT CheckDisplayAndBackBuffer(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed,
                                  D3DFORMAT desktopFormat);
