// The real adapter source over SDL's displays, and the IDirect3D8 adapter queries that ask
// the installed source (the scripted twin is in scripted_adapters.cpp).
#include "platform/gfx/adapters.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/window/sdl_events.h"

namespace {

// Answers which displays, modes, buffer formats and device types a Direct3D 8 program can have.
// The IDirect3D8 queries ask ActiveSource on each call and hand the question to the source it
// returns, or answer for a single adapter 0 when there is none. The SDL source checks the adapter
// index against the current display count before it uses it, and shares its format rules through
// CheckDisplayAndBackBuffer. The installed source is held as a plain pointer and not freed here,
// so it must outlive its installation.
AdapterSource* installedSource = nullptr;

// The source the Direct3D object answers from: the installed one, the SDL displays under
// the OpenGL backend, and none under another backend (which then has its one adapter).
AdapterSource* ActiveSource() {
  if (installedSource != nullptr) return installedSource;
  if (&CurrentGraphicsBackend() == &OpenGlGraphics()) return &SdlAdapters();
  return nullptr;
}

// Formats with alpha are left out: a display mode cannot have one, though
// CheckDisplayAndBackBuffer lets a back buffer add it.
bool IsDisplayFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5; }

bool IsDepthFormatOfGl(D3DFORMAT f) {
  // The GL backend's depth buffers: 16, 24 or 32 depth bits, 8 stencil bits with 24.
  return f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8 || f == D3DFMT_D32;
}

// Exact layouts have to be tried before the bit count. SDL counts only 24 bits for RGB888 and 16
// for ARGB1555, so by depth alone they would come out as R8G8B8 and R5G6B5. An unknown SDL format
// has 0 bits and ends as D3DFMT_UNKNOWN, which Modes filters out.
D3DFORMAT FormatOfSdl(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB24:
      return D3DFMT_R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888:
      return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB888:
      return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
      return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
      return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
      return D3DFMT_A1R5G5B5;
    default:
      break;
  }
  // Other layouts of the same depth are shown as the matching format.
  switch (SDL_BITSPERPIXEL(format)) {
    case 32:
      return D3DFMT_X8R8G8B8;
    case 24:
      return D3DFMT_R8G8B8;
    case 16:
      return D3DFMT_R5G6B5;
    case 15:
      return D3DFMT_X1R5G5B5;
    default:
      return D3DFMT_UNKNOWN;
  }
}

D3DDISPLAYMODE ModeOfSdl(const SDL_DisplayMode& m) {
  // Negative values become 0 before the unsigned conversion; -1 would otherwise turn into
  // 4294967295.
  return {UINT(std::max(0, m.w)), UINT(std::max(0, m.h)), UINT(std::max(0, m.refresh_rate)), FormatOfSdl(m.format)};
}

// The name of the GL renderer, asked once from a hidden window's context.
const std::string& GlRendererName() {
  // The lambda runs on the first call only, so a failure is remembered too: the name then stays
  // empty for the run and Identifier falls back to the video driver's name.
  static const std::string name = [] {
    std::string result;
    // Creating a context makes it current on this thread, so the caller's window and context are
    // noted first and put back at the end.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    // The driver stays loaded for the run, as the GL backend keeps it: unloading it after
    // this one question would throw away what it set up.
    if (SDL_GL_LoadLibrary(nullptr) != 0) return result;
    // glGetString answers only while a context is current, hence the small window that is never
    // shown.
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window != nullptr) {
      SDL_GLContext context = SDL_GL_CreateContext(window);
      if (context != nullptr) {
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (text != nullptr) result = text;
        SDL_GL_DeleteContext(context);
      }
      SDL_DestroyWindow(window);
    }
    // This also runs when the window or context could not be made. With no earlier context there
    // is nothing to put back.
    if (previous != nullptr) SDL_GL_MakeCurrent(previousWindow, previous);
    return result;
  }();
  return name;
}

class SdlAdapterSource final : public AdapterSource {
 public:
  UINT AdapterCount() override {
    // When video cannot be started the count is 0, which makes every index out of range, so the
    // other methods fail through their own index check. SDL's negative error result is turned into
    // 0 as well.
    if (!VideoReady()) return 0;
    return UINT(std::max(0, SDL_GetNumVideoDisplays()));
  }
  HRESULT Identifier(UINT adapter, D3DADAPTER_IDENTIFIER8& id) override {
    if (adapter >= AdapterCount()) return D3DERR_INVALIDCALL;
    id = {};
    const char* display = SDL_GetDisplayName(int(adapter));
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string description = display != nullptr ? display : "Display";
    // The text in brackets is the GL renderer if known, else the video driver, else "SDL".
    const std::string& renderer = GlRendererName();
    description += " (" + (renderer.empty() ? std::string(driver != nullptr ? driver : "SDL") : renderer) + ")";
    CopyIdentifierText(id.Description, description);
    CopyIdentifierText(id.Driver, driver != nullptr ? driver : "");
    return D3D_OK;
  }
  HRESULT DesktopMode(UINT adapter, D3DDISPLAYMODE& mode) override {
    SDL_DisplayMode m;
    // AdapterCount has to come first, as it starts SDL video before the display is asked for its
    // mode.
    if (adapter >= AdapterCount() || SDL_GetDesktopDisplayMode(int(adapter), &m) != 0) return D3DERR_INVALIDCALL;
    mode = ModeOfSdl(m);
    return D3D_OK;
  }
  std::vector<D3DDISPLAYMODE> Modes(UINT adapter) override {
    std::vector<D3DDISPLAYMODE> modes;
    if (adapter >= AdapterCount()) return modes;
    const int count = SDL_GetNumDisplayModes(int(adapter));
    // An error gives a negative count, so the loop does not run and the desktop fallback below
    // takes over.
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(int(adapter), i, &m) != 0) continue;
      D3DDISPLAYMODE mode = ModeOfSdl(m);
      if (mode.Format != D3DFMT_UNKNOWN) modes.push_back(mode);
    }
    // A video driver without a mode list (the offscreen one) still shows its desktop mode.
    D3DDISPLAYMODE desktop{};
    // The test is only for an empty list, so the fallback also serves a display whose listed modes
    // all failed or had unknown formats.
    if (modes.empty() && DesktopMode(adapter, desktop) == D3D_OK && desktop.Format != D3DFMT_UNKNOWN)
      modes.push_back(desktop);
    return modes;
  }
  HRESULT Caps(UINT adapter, D3DDEVTYPE type, D3DCAPS8& caps) override {
    if (adapter >= AdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    OpenGlGraphics().DeviceCaps(caps);
    // Written after the backend has filled the structure, so that the type and adapter asked about
    // stand whatever it put there.
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    return D3D_OK;
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override {
    D3DDISPLAYMODE desktop{};
    // This one call both rejects a bad adapter index and fetches the format that a windowed device
    // has to match.
    if (DesktopMode(adapter, desktop) != D3D_OK) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    return CheckDisplayAndBackBuffer(displayFormat, backBufferFormat, windowed, desktop.Format);
  }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    if (adapter >= AdapterCount()) return D3DERR_INVALIDCALL;
    if ((type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) || !IsDisplayFormat(adapterFormat))
      return D3DERR_NOTAVAILABLE;
    // Depth usage is granted for surfaces only. Without that usage bit the resource type is not
    // looked at and the texture format list decides.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
      return resourceType == D3DRTYPE_SURFACE && IsDepthFormatOfGl(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return IsTextureFormatOfGl(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthStencilFormat) override {
    if (adapter >= AdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    // FALSE skips the windowed comparison with the desktop, leaving the pairing of display and
    // render target. X8R8G8B8 with an A8R8G8B8 target and D24S8 passes; the same display format
    // with an R5G6B5 target does not.
    bool ok = IsDisplayFormat(adapterFormat) && IsDepthFormatOfGl(depthStencilFormat) &&
              CheckDisplayAndBackBuffer(adapterFormat, renderTargetFormat, FALSE, adapterFormat) == D3D_OK;
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  // The surface format and windowed flag are unnamed because they do not affect the answer.
  HRESULT CheckMultiSample(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE samples) override {
    if (adapter >= AdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    // The GL backend draws into single-sampled buffers only.
    return samples == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  // Works by changing the environment of the whole process, so it must run before the device's
  // context is created. The setting stays until the next call, and a hardware device made after a
  // reference one gets the first value back.
  HRESULT BeforeCreate(UINT adapter, D3DDEVTYPE type) override {
    if (adapter >= AdapterCount()) return D3DERR_INVALIDCALL;
    // The hardware device is the driver as the environment chose it.
    static const char* const original = [] {
      // Read once, before the first setenv below can replace it. The text is copied because a
      // later setenv may invalidate what getenv returned; the copy is kept for the run.
      const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
      return value != nullptr ? strdup(value) : nullptr;
    }();
    if (type == D3DDEVTYPE_REF) {
      // The reference device is the same backend on Mesa's software rasteriser; the
      // variable is read when the driver makes its screen for the context.
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    } else if (type == D3DDEVTYPE_HAL) {
      // Null means the variable was not set at all, which is restored by removing it and not by
      // setting it to an empty text.
      if (original != nullptr)
        setenv("LIBGL_ALWAYS_SOFTWARE", original, 1);
      else
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
    } else {
      return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
  }

 private:
  static bool VideoReady() { return EnsureSdlVideo(); }
};

}  // namespace

bool IsTextureFormatOfGl(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4;
}

void CopyIdentifierText(char* out, const std::string& text) {
  // Text that is too long is cut and still ends in a zero byte, so `out` must have room for
  // MAX_DEVICE_IDENTIFIER_STRING characters. The "%s" keeps a percent sign in a display's name
  // from being read as a format.
  std::snprintf(out, MAX_DEVICE_IDENTIFIER_STRING, "%s", text.c_str());
}

// A windowed device must use the desktop's own format, while a full-screen one ignores
// desktopFormat. The back buffer either equals the display format or is its twin with alpha;
// R5G6B5 has no such twin, so it pairs only with itself.
HRESULT CheckDisplayAndBackBuffer(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed,
                                  D3DFORMAT desktopFormat) {
  if (!IsDisplayFormat(displayFormat)) return D3DERR_NOTAVAILABLE;
  if (windowed && displayFormat != desktopFormat) return D3DERR_NOTAVAILABLE;
  bool backOk = backBufferFormat == displayFormat ||
                (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8) ||
                (displayFormat == D3DFMT_X1R5G5B5 && backBufferFormat == D3DFMT_A1R5G5B5);
  return backOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

void SetAdapterSource(AdapterSource* source) { installedSource = source; }
AdapterSource* ActiveAdapterSource() { return ActiveSource(); }
AdapterSource& SdlAdapters() {
  // Built on first use and kept until exit, so callers may hold on to the reference.
  static SdlAdapterSource source;
  return source;
}

int FormatBitsPerPixel(D3DFORMAT format) {
  return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ? 16 : 32;
}

// Depth bits come first, then stencil bits, and padding is not counted: D24X4S4 gives 24 and 4. A
// format not listed gives 0 and 0.
DepthStencilBits DepthStencilFormatBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      return {16, 0};
    case D3DFMT_D15S1:
      return {15, 1};
    case D3DFMT_D24X8:
      return {24, 0};
    case D3DFMT_D24S8:
      return {24, 8};
    case D3DFMT_D24X4S4:
      return {24, 4};
    case D3DFMT_D32:
      return {32, 0};
    default:
      return {0, 0};
  }
}

// ---- The Direct3D object's adapter queries ---------------------------------------------
// Without an adapter source (a headless graphics backend) there is one adapter whose only
// mode is the backend's desktop mode.
HRESULT IDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) {
  // Checked here because the source takes a reference and cannot be handed a null.
  if (identifier == nullptr) return D3DERR_INVALIDCALL;
  if (AdapterSource* s = ActiveSource()) return s->Identifier(adapter, *identifier);
  if (adapter != 0) return D3DERR_INVALIDCALL;
  *identifier = {};
  CopyIdentifierText(identifier->Description, "Headless adapter");
  return D3D_OK;
}

UINT IDirect3D8::GetAdapterModeCount(UINT adapter) {
  // The mode list is built anew for each call. An adapter out of range has an empty list in the
  // SDL source and so counts 0 modes.
  if (AdapterSource* s = ActiveSource()) return UINT(s->Modes(adapter).size());
  return adapter == 0 ? 1u : 0u;
}

HRESULT IDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  if (out == nullptr) return D3DERR_INVALIDCALL;
  if (AdapterSource* s = ActiveSource()) {
    std::vector<D3DDISPLAYMODE> modes = s->Modes(adapter);
    // The list may have changed since the caller asked for the count, so the index is checked
    // against the one just built.
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
  }
  if (adapter != 0 || mode != 0) return D3DERR_INVALIDCALL;
  *out = CurrentGraphicsBackend().DesktopMode();
  return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  if (AdapterSource* s = ActiveSource())
    return s->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat);
  if (adapter != 0) return D3DERR_INVALIDCALL;
  // For the single adapter only the usage bit and the checked format count; device type, adapter
  // format and resource type are ignored.
  if (usage & D3DUSAGE_DEPTHSTENCIL) return IsDepthFormatOfGl(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  return IsTextureFormatOfGl(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
  if (AdapterSource* s = ActiveSource())
    return s->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
  if (adapter != 0) return D3DERR_INVALIDCALL;
  // Without a source the render target format plays no part, unlike in the SDL source.
  return IsDepthFormatOfGl(depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                               D3DMULTISAMPLE_TYPE samples) {
  if (AdapterSource* s = ActiveSource()) return s->CheckMultiSample(adapter, type, surfaceFormat, windowed, samples);
  if (adapter != 0) return D3DERR_INVALIDCALL;
  return samples == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}
