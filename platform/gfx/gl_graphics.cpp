// The real graphics backend: a device drawing with OpenGL 3.3 core through SDL2. It draws
// into its own framebuffer of the back-buffer size (so the picture is exact whatever the
// window does) and copies it to the window on Present. GL state is cached so that calls
// that would change nothing are not issued; programs are generated per state key.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/gfx/device_core.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gl_shaders.h"
#include "platform/window/sdl_events.h"
#include "platform/window/window_handles.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// Some GL headers leave this name out because it comes from an extension, so it is defined here
// when absent.
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

namespace gfx {
namespace {

// The values a uniform of a program was last given, so that one it already has is not
// given again.
template <size_t N>
struct UniformValues {
  std::array<float, N> values{};
  // Tells a value not yet given from one that happens to be zero: without it a first {0, 0, 0, 0}
  // would equal the fresh array and count as already sent.
  bool set = false;
  // Records the new values when it answers true, so the caller must then make the GL call; asking
  // without sending would leave the record ahead of the program.
  bool Changed(const std::array<float, N>& now) {
    if (set && now == values) return false;
    values = now;
    set = true;
    return true;
  }
};

// A linked program with its uniform locations and a record of what they hold. A location is -1
// when the linked program does not use that uniform, which SetUniforms tests before setting it. GL
// keeps uniform values per program, so the record sits here and not in GlCache.
struct Program {
  GLuint name = 0;
  GLint worldView, proj, texMat, viewport, tween, ambient, matDiffuse, matAmbient, matSpecular, matEmissive, power,
      lightPos, lightDir, lightDiffuse, lightSpecular, lightAmbient, lightAtten, lightSpot, fog, fogColor, point,
      pointScale, tfactor, alphaRef;
  // The device's version of each group of uniforms when it was last set here: a group
  // goes up only when the states it comes from changed since.
  enum {
    kWorldView,
    kProj,
    kTexMat,
    kViewport,
    kMaterial,
    kLights,
    // A second record for the same light uniforms as kLights: a change in either version sends
    // them again.
    kLightsView,
    kAmbient,
    kFogRange,
    kFogColor,
    kPoints,
    kTextureFactor,
    kAlphaRef,
    kTween,
    // The count, not a group, so a new group goes above this line.
    kGroups
  };
  // Version 0 stands for not sent yet, and Forget goes back to it.
  std::array<std::uint64_t, kGroups> uploaded{};
  // The material's colours, each set only when it differs (materials that share most of
  // their values alternate between draws).
  UniformValues<4> matDiffuseSet, matAmbientSet, matSpecularSet, matEmissiveSet;
  UniformValues<1> powerSet;
  // Makes the next SetUniforms treat the program as holding nothing. The versions and the set
  // flags must be cleared together: a stale material group still passes through UniformValues,
  // which would hold back colours equal to the old ones.
  void Forget() {
    uploaded.fill(0);
    for (auto* v : {&matDiffuseSet, &matAmbientSet, &matSpecularSet, &matEmissiveSet}) v->set = false;
    powerSet.set = false;
  }
};

// Returns the shader name even when compiling fails; the driver's message then goes to the SDL
// log, cut to what the buffer holds.
GLuint Compile(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  // GL copies the text during this call, so source need not live longer. The null length array
  // means the string ends at its zero byte.
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    SDL_Log("shader compile failed: %s", log);
  }
  return s;
}

// A value without a case here gives GL_ONE. The destination alpha factors read alpha stored in the
// target, which is there because MakeTarget allocates GL_RGBA8.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_ONE;
  }
}

// D3DCMP_ALWAYS has no case of its own and shares the default with unknown values.
GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// Triangle lists take the default.
GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// Wrapping takes the default. Clamping maps to GL_CLAMP_TO_EDGE, which repeats the edge texel and
// does not mix in a border colour.
GLint AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

// Cached fixed-function GL state; each setter issues the call only on a change.
struct GlCache {
  // -1 equals neither 0 nor 1, so the first Toggle or mask comparison after construction or
  // DoReset makes its GL call.
  int blend = -1, depthTest = -1, depthMask = -1, cull = -1, dither = -1;
  GLenum src = 0, dst = 0, depthFunc = 0, cullFace = 0;
  // A real mask has only its low four bits set, so this start value differs from each of them and
  // the first comparison fails.
  DWORD colorMask = 0xFFFFFFFFu;
  GLuint program = 0;
  std::array<GLuint, kTextureStageCount> texture{};
  int activeUnit = -1;
  GLuint arrayBuffer = 0, elementBuffer = 0;
  struct Attrib {
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLsizei stride = 0;
    std::uintptr_t offset = 0;
  };
  // Mirrors the arrays of the vertex array object, indexed by attribute location.
  std::array<Attrib, kAttrCount> attribs{};
  std::array<GLint, 4> viewport{-1, -1, -1, -1};
  float clearDepth = -1;
};

// cached is -1, 0 or 1. The capability must be switched only through here, or the record and GL
// drift apart and a needed call is skipped.
void Toggle(int& cached, bool on, GLenum cap) {
  if (cached == int(on)) return;
  cached = on;
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

class GlDevice;
// The device whose context was last made current, shared by the devices. Code that switches
// contexts outside MakeCurrent must clear it.
GlDevice* currentDevice = nullptr;

// Draws for DeviceCore, which holds the Direct3D state and gives each group of states a version.
// This class remembers the version it last applied and does the work again only when the number
// differs. GL objects belong to one context, so the methods that touch GL call MakeCurrent first
// or are reached from one that has.
class GlDevice final : public DeviceCore {
 public:
  GlDevice(SDL_Window* window, bool ownWindow, SDL_GLContext context, HWND focus, DWORD behavior,
           const D3DPRESENT_PARAMETERS& params)
      : DeviceCore(focus, behavior, params), window_(window), ownWindow_(ownWindow), context_(context) {
    // The GL calls below go to whichever context is current, so this comes first.
    MakeCurrent();
    // The core profile refuses to draw without a vertex array object. One is enough: it stays
    // bound, and BindAttributes rewrites its arrays.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // Direct3D's front faces are clockwise on screen; the picture is drawn upside down in
    // GL's terms (top row first), which turns them counter-clockwise.
    glFrontFace(GL_CCW);
    // The target is stored top row first, so GL's lower edge is the upper edge of the picture.
    // This origin puts t = 0 of a point sprite there, where Direct3D has it.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Lets the vertex shader give each point its size; otherwise GL would use one fixed size.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ApplyPresentation();
    MakeTarget();
  }

  ~GlDevice() override {
    MakeCurrent();
    // Bindings dropped here may destroy textures and buffers, and their GL names are deleted
    // through ObjectDestroyed. That needs a live context and this class's override, which no
    // longer answers once the base destructor runs.
    ReleaseAllBindings();
    for (auto& [key, p] : programs_) glDeleteProgram(p.name);
    DropTarget();
    glDeleteVertexArrays(1, &vao_);
    if (currentDevice == this) currentDevice = nullptr;
    // The context is detached from the window before it is deleted, and the window goes after
    // both.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    if (ownWindow_) SDL_DestroyWindow(window_);
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
  }

  void ObjectCreated(ObjectKind) override {}
  void ObjectDestroyed(ResourceBase* object, ObjectKind kind) override {
    // A backendName of 0 means the object was not uploaded, so GL holds nothing for it.
    if (object == nullptr || object->backendName == 0) return;
    MakeCurrent();
    GLuint name = object->backendName;
    if (kind == ObjectKind::Texture) {
      // GL may hand out a deleted name again. If the cache kept it, a new texture with the same
      // name would seem already bound and its glBindTexture would be skipped.
      for (auto& t : cache_.texture)
        if (t == name) t = 0;
      glDeleteTextures(1, &name);
    } else {
      // The same holds for buffers. An attribute whose buffer becomes 0 no longer matches a real
      // one, so BindAttributes sets its pointer again when it next looks.
      if (cache_.arrayBuffer == name) cache_.arrayBuffer = 0;
      if (cache_.elementBuffer == name) cache_.elementBuffer = 0;
      for (auto& a : cache_.attribs)
        if (a.buffer == name) a.buffer = 0, a.enabled = a.enabled;
      glDeleteBuffers(1, &name);
    }
  }

 protected:
  // The limits the GL context really has.
  void FillCaps(D3DCAPS8& caps) const override {
    // GL answers queries for the current context, so even this const method has to switch to its
    // own; the cast is for that alone.
    const_cast<GlDevice*>(this)->MakeCurrent();
    caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // The lower of the driver's limit and the value already in caps wins: with 16384 from GL and
    // 2048 in caps, 2048 stays. Width and height get the same number.
    if (size > 0) caps.MaxTextureWidth = caps.MaxTextureHeight = std::min<DWORD>(DWORD(size), caps.MaxTextureWidth);
    GLfloat points[2] = {1, 1};
    glGetFloatv(GL_POINT_SIZE_RANGE, points);
    if (points[1] > 0) caps.MaxPointSize = std::min(points[1], caps.MaxPointSize);
    GLfloat aniso = 0;
    glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &aniso);
    // A driver without anisotropic filtering refuses the query above and leaves aniso at 0. The
    // error flags are emptied here so that a later glGetError does not report it.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (aniso >= 1) {
      caps.MaxAnisotropy = std::min<DWORD>(DWORD(aniso), caps.MaxAnisotropy);
    } else {
      caps.MaxAnisotropy = 1;
      // The capability bits go together with the number, so a caller that looks at either gets the
      // same answer.
      caps.RasterCaps &= ~D3DPRASTERCAPS_ANISOTROPY;
      caps.TextureFilterCaps &= ~(D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC);
    }
  }

  void DoClear(DWORD flags, D3DCOLOR color, float z) override {
    MakeCurrent();
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
      D3DCOLORVALUE c = ColorFromArgb(color);
      glClearColor(c.r, c.g, c.b, c.a);
      // glClear obeys the colour mask, so the mask is opened first; otherwise a draw that wrote
      // only some channels would limit the clear as well.
      if (cache_.colorMask != 0xFu) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        cache_.colorMask = 0xFu;
      }
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
      if (cache_.clearDepth != z) {
        glClearDepth(z);
        cache_.clearDepth = z;
      }
      // The depth mask limits glClear in the same way: after a draw with depth writes off, the old
      // depths would stay.
      if (cache_.depthMask != 1) {
        glDepthMask(GL_TRUE);
        cache_.depthMask = 1;
      }
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    // Clear covers the viewport, as in Direct3D.
    ApplyViewport(false);
    // glClear ignores the viewport but obeys the scissor box, so the viewport's rectangle becomes
    // the box for this one call.
    Toggle(scissor_, true, GL_SCISSOR_TEST);
    const D3DVIEWPORT8& v = State().viewport;
    glScissor(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    glClear(bits);
    // Turned off at once, because the scissor box would also cut later draws and the blit in
    // DoPresent.
    Toggle(scissor_, false, GL_SCISSOR_TEST);
    fixedAt_ = 0;  // the masks may differ from the render states now
  }

  void DoDraw(const DrawCall& call) override;

  void DoPresent() override {
    MakeCurrent();
    int w = 0, h = 0;
    // The drawable size is in pixels, which on a high-density display can differ from the window's
    // size.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination runs from h down to 0, which turns the upside-down target upright: with h =
    // 480, source row 0, the top of the picture, lands at y = 480, the window's top edge in GL. A
    // window of another size gets a scaled picture.
    glBlitFramebuffer(0, 0, GLint(params_.BackBufferWidth), GLint(params_.BackBufferHeight), 0, h, w, 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    // DoDraw and DoClear bind no framebuffer themselves, so the device's own must be bound again
    // before returning.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }

  void DoReset() override {
    MakeCurrent();
    ApplyPresentation();
    DropTarget();
    MakeTarget();
    // The cache, the version marks and the uniform records are cleared together, so the next draw
    // goes through the full state path. The programs stay linked, so a key seen before needs no
    // new compile.
    cache_ = GlCache{};
    fixedAt_ = attribsAt_ = attribsShaderAt_ = 0;
    glBindVertexArray(vao_);
    for (auto& [key, p] : programs_) p.Forget();
    lastProgram_ = nullptr;
  }

  void ReadBackBuffer(SurfaceData& target) override {
    MakeCurrent();
    UINT w = params_.BackBufferWidth, h = params_.BackBufferHeight;
    std::vector<BYTE> rgba(size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // The bytes come as blue, green, red, alpha, the memory order of a 32-bit ARGB texel on a
    // little-endian machine, so the four-byte case can copy them. Row 0 is already the top of the
    // picture, so no rows are swapped.
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, rgba.data());
    UINT bytes = FormatBytes(target.format);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        const BYTE* src = rgba.data() + (size_t(y) * w + x) * 4;
        // target must have the back buffer's size, with its rows packed without gaps.
        BYTE* dst = target.bytes.data() + (size_t(y) * w + x) * bytes;
        if (bytes == 4) {
          std::memcpy(dst, src, 4);
        } else if (bytes == 2) {
          // src[2] is red and src[0] blue. Pure red gives 31 << 11 = 0xF800 in 5-6-5; the other
          // form gives 0x8000 | 31 << 10 = 0xFC00, with the top bit set whatever alpha was read.
          WORD v = target.format == D3DFMT_R5G6B5
                       ? WORD((src[2] >> 3) << 11 | (src[1] >> 2) << 5 | (src[0] >> 3))
                       : WORD(0x8000 | (src[2] >> 3) << 10 | (src[1] >> 3) << 5 | (src[0] >> 3));
          dst[0] = BYTE(v & 0xFF);
          dst[1] = BYTE(v >> 8);
        }
      }
  }

  // The device cursor becomes the window's SDL cursor: the image with its hot spot, shown
  // or hidden with the device's flag.
  void CursorChanged(bool imageChanged) override {
    const SurfaceData& image = CursorImage();
    // With an empty image the earlier cursor stays, and only the shown flag is applied.
    if (imageChanged && image.width > 0) {
      // The surface borrows the image's bytes and SDL makes the cursor from a copy, so the surface
      // can be freed straight after.
      SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormatFrom(const_cast<BYTE*>(image.bytes.data()), int(image.width), int(image.height),
                                             32, int(image.Pitch()), SDL_PIXELFORMAT_ARGB8888);
      if (surface != nullptr) {
        SDL_Cursor* made = SDL_CreateColorCursor(surface, int(CursorHotSpotX()), int(CursorHotSpotY()));
        SDL_FreeSurface(surface);
        if (made != nullptr) {
          // The new cursor is set before the old one is freed, since freeing the active cursor
          // makes SDL fall back to its default. If none could be made, the old one stays.
          SDL_SetCursor(made);
          if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
          cursor_ = made;
        }
      }
    }
    SDL_ShowCursor(CursorShown() ? SDL_ENABLE : SDL_DISABLE);
  }

  bool PresentationBlocked() const override {
    if (DeviceCore::PresentationBlocked()) return true;
    // A minimised full-screen window blocks presentation too; a windowed device goes by the base
    // class alone.
    return !params_.Windowed && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
  }

 private:
  void MakeCurrent() {
    // A run of calls on one device costs a pointer comparison each; the context is switched only
    // after another device was used or the record was cleared.
    if (currentDevice == this) return;
    SDL_GL_MakeCurrent(window_, context_);
    currentDevice = this;
  }

  // A full-screen device takes the display mode of its back buffer; a windowed one leaves
  // the window as the window facet made it.
  void ApplyPresentation() {
    // The hidden window made in CreateDevice is not shown, so its place and mode do not matter.
    if (ownWindow_) return;
    // Read before the mode changes, because it tells both branches whether a windowed place is to
    // be brought back or saved.
    const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (params_.Windowed) {
      SDL_SetWindowFullscreen(window_, 0);
      // A width of 0 means no place was saved, as when the window was already full screen when the
      // device got it.
      if (fullScreen && windowedPlace_.w > 0) {
        SDL_SetWindowPosition(window_, windowedPlace_.x, windowedPlace_.y);
        SDL_SetWindowSize(window_, windowedPlace_.w, windowedPlace_.h);
      }
      return;
    }
    SDL_DisplayMode mode{SDL_PIXELFORMAT_UNKNOWN, int(params_.BackBufferWidth), int(params_.BackBufferHeight),
                         int(params_.FullScreen_RefreshRateInHz), nullptr};
    // Set before going full screen, because SDL_WINDOW_FULLSCREEN switches the display to the mode
    // stored with the window.
    SDL_SetWindowDisplayMode(window_, &mode);
    // Only on the way from windowed to full screen: going from one full-screen mode to another
    // must not save the full-screen place over the windowed one.
    if (!fullScreen) {
      // Without a window manager (a bare X server) nobody moves a full-screen window: it
      // would keep its windowed place and size while the picture is drawn at the mode's
      // size, cut off at the top. So the window covers the screen at the mode's size
      // first; the windowed place comes back when the device is windowed again.
      SDL_GetWindowPosition(window_, &windowedPlace_.x, &windowedPlace_.y);
      SDL_GetWindowSize(window_, &windowedPlace_.w, &windowedPlace_.h);
      SDL_Rect screen{0, 0, 0, 0};
      // SDL answers with a negative index when it cannot tell the display, and display 0 is taken
      // then.
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, mode.w, mode.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
  }

  void MakeTarget() {
    GLsizei w = GLsizei(params_.BackBufferWidth), h = GLsizei(params_.BackBufferHeight);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    // The storage is GL_RGBA8 whatever format was asked for; a 16-bit back buffer shows only in
    // the Surface's format and in ReadBackBuffer's conversion.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    // When no depth buffer is asked for, depthRb_ stays 0 and ApplyFixedState keeps the depth test
    // off.
    if (params_.EnableAutoDepthStencil) {
      glGenRenderbuffers(1, &depthRb_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    backBuffer_ = new Surface(*this, params_.BackBufferWidth, params_.BackBufferHeight, params_.BackBufferFormat,
                              D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    backBuffer_->isBackBuffer = true;
    // Bind is the device's own hold on the surface. The creation reference is then given up, and
    // DropTarget ends the hold with Unbind.
    backBuffer_->Bind();
    backBuffer_->Release();
  }

  void DropTarget() {
    if (backBuffer_ != nullptr) {
      Surface* b = backBuffer_;
      // Cleared before Unbind, so the member does not point at a surface that the call may
      // destroy.
      backBuffer_ = nullptr;
      b->Unbind();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    // Zero marks the names as gone, so dropping twice deletes nothing and a new target without
    // depth does not inherit an old name.
    fbo_ = colorRb_ = depthRb_ = 0;
  }

  void ApplyViewport(bool) {
    // Direct3D counts Y from the top and GL from the bottom, but with the top row stored first the
    // two agree and the values pass unchanged.
    const D3DVIEWPORT8& v = State().viewport;
    std::array<GLint, 4> want{GLint(v.X), GLint(v.Y), GLint(v.Width), GLint(v.Height)};
    if (want != cache_.viewport) {
      glViewport(want[0], want[1], want[2], want[3]);
      cache_.viewport = want;
    }
  }

  Program& ProgramFor(const ShaderKey& key);
  void SetUniforms(Program& p, const ActiveLights* lights);
  void ApplyFixedState();
  void BindTextures(const ShaderKey& key);
  void UploadBuffer(ResourceBase& r, BufferData& data, GLenum target);
  void UploadTexture(Texture& t);
  void BindAttributes(const VertexLayout& layout);

  SDL_Window* window_;
  bool ownWindow_;
  SDL_Rect windowedPlace_{0, 0, 0, 0};  // the window before it went full screen
  SDL_GLContext context_;
  GLuint vao_ = 0, fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  // On or off as last set, and -1 before the first clear. It lies outside cache_, so DoReset
  // leaves it alone.
  int scissor_ = -1;
  SDL_Cursor* cursor_ = nullptr;
  GlCache cache_;
  std::unordered_map<ShaderKey, Program, ShaderKeyHash> programs_;
  // Points into programs_. An unordered_map keeps its elements in place when it grows, so adding
  // programs does not break the pointer.
  Program* lastProgram_ = nullptr;
  ShaderKey lastKey_;
  // The versions lastKey_ was built from, in the order DoDraw lists them.
  std::array<std::uint64_t, 5> lastKeyInputs_{};
  bool lastPoints_ = false;
  // The versions at which raster state and attributes were last applied; 0 forces the work to be
  // done again.
  std::uint64_t fixedAt_ = 0, attribsAt_ = 0, attribsShaderAt_ = 0;
};

// Compiles and links on the first draw that needs a key, within that draw, and keeps the program
// until the device is destroyed.
Program& GlDevice::ProgramFor(const ShaderKey& key) {
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second;
  Program p;
  p.name = glCreateProgram();
  GLuint vs = Compile(GL_VERTEX_SHADER, VertexShaderSource(key));
  GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShaderSource(key));
  glAttachShader(p.name, vs);
  glAttachShader(p.name, fs);
  glLinkProgram(p.name);
  // The shaders are still attached, so GL only marks them here and frees them with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  auto u = [&](const char* n) { return glGetUniformLocation(p.name, n); };
  p.worldView = u("uWorldView");
  p.proj = u("uProj");
  p.texMat = u("uTexMat");
  p.viewport = u("uViewport");
  p.tween = u("uTween");
  p.ambient = u("uAmbient");
  p.matDiffuse = u("uMatDiffuse");
  p.matAmbient = u("uMatAmbient");
  p.matSpecular = u("uMatSpecular");
  p.matEmissive = u("uMatEmissive");
  p.power = u("uPower");
  p.lightPos = u("uLightPos");
  p.lightDir = u("uLightDir");
  p.lightDiffuse = u("uLightDiffuse");
  p.lightSpecular = u("uLightSpecular");
  p.lightAmbient = u("uLightAmbient");
  p.lightAtten = u("uLightAtten");
  p.lightSpot = u("uLightSpot");
  p.fog = u("uFog");
  p.fogColor = u("uFogColor");
  p.point = u("uPoint");
  p.pointScale = u("uPointScale");
  p.tfactor = u("uTFactor");
  p.alphaRef = u("uAlphaRef");
  // glUniform1i acts on the program in use, so this one is selected first; the cache is told,
  // which saves DoDraw a second glUseProgram.
  glUseProgram(p.name);
  cache_.program = p.name;
  // Stage i reads texture unit i for the program's whole life, so the samplers are set once. GL
  // ignores a location of -1.
  glUniform1i(u("uTex0"), 0);
  glUniform1i(u("uTex1"), 1);
  return programs_.emplace(key, p).first->second;
}

void GlDevice::SetUniforms(Program& p, const ActiveLights* lights) {
  const DeviceState& s = State();
  // A group is set only when the states it comes from changed since this program last
  // had it, and only when the program reads it.
  auto stale = [&](int group, std::uint64_t version) {
    if (p.uploaded[group] == version) return false;
    p.uploaded[group] = version;
    return true;
  };
  auto color = [](GLint loc, UniformValues<4>& set, const D3DCOLORVALUE& c) {
    if (loc >= 0 && set.Changed({c.r, c.g, c.b, c.a})) glUniform4f(loc, c.r, c.g, c.b, c.a);
  };
  std::uint64_t view = Version(Group::View);
  // World and view go up as one product, so the later version stands for both. This relies on
  // versions drawn from one rising count: with separate counts, view going from 3 to 4 beside
  // world at 5 would go unseen.
  if (stale(Program::kWorldView, std::max(Version(Group::World), view)) && p.worldView >= 0) {
    D3DMATRIX wv = Multiply(s.world, s.view);
    // Direct3D's row-vector matrices stored by rows have the same bytes as GL's column-vector
    // matrices stored by columns, so GL_FALSE is needed; a transpose would break them.
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &wv.m[0][0]);
  }
  if (stale(Program::kProj, Version(Group::Projection)) && p.proj >= 0)
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, &s.projection.m[0][0]);
  // Two matrices go up in one call, so textureMatrix[1] must follow textureMatrix[0] in memory
  // without a gap.
  if (stale(Program::kTexMat, Version(Group::TextureMatrix)) && p.texMat >= 0)
    glUniformMatrix4fv(p.texMat, 2, GL_FALSE, &s.textureMatrix[0].m[0][0]);
  const D3DVIEWPORT8& v = s.viewport;
  if (stale(Program::kViewport, Version(Group::Viewport)) && p.viewport >= 0)
    glUniform4f(p.viewport, float(v.X), float(v.Y), float(v.Width), float(v.Height));
  if (stale(Program::kMaterial, Version(Group::Material))) {
    color(p.matDiffuse, p.matDiffuseSet, s.material.Diffuse);
    color(p.matAmbient, p.matAmbientSet, s.material.Ambient);
    color(p.matSpecular, p.matSpecularSet, s.material.Specular);
    color(p.matEmissive, p.matEmissiveSet, s.material.Emissive);
    if (p.power >= 0 && p.powerSet.Changed({s.material.Power})) glUniform1f(p.power, s.material.Power);
  }
  // The lights go up again when the draw's choice or the camera changed (they are given
  // in camera space); both records are brought up to date.
  const bool choiceStale = stale(Program::kLights, ChosenLightsVersion());
  const bool viewStale = stale(Program::kLightsView, view);
  if (lights != nullptr && (choiceStale || viewStale) && p.lightAmbient >= 0) {
    // The arrays have kMaxShaderLights entries, so lights->count must not go beyond that.
    float pos[kMaxShaderLights][3], dir[kMaxShaderLights][3], dif[kMaxShaderLights][4], spe[kMaxShaderLights][4],
        amb[kMaxShaderLights][4], att[kMaxShaderLights][4], spot[kMaxShaderLights][3];
    int n = 0;
    // A row vector times the view matrix: w = 1 adds the translation row for positions, and w = 0
    // leaves it out for directions.
    auto toEye = [&](const D3DVECTOR& d, float w, float* out) {
      const D3DMATRIX& m = s.view;
      for (int j = 0; j < 3; ++j) out[j] = d.x * m.m[0][j] + d.y * m.m[1][j] + d.z * m.m[2][j] + w * m.m[3][j];
    };
    for (int i = 0; i < lights->count; ++i) {
      const D3DLIGHT8& l = *lights->light[size_t(i)];
      toEye(l.Position, 1.0f, pos[n]);
      toEye(l.Direction, 0.0f, dir[n]);
      // The direction is scaled to length 1, and a zero one stays zero without a division by zero.
      // In camera space (0, 0, 2) becomes (0, 0, 1) for a spot light and (0, 0, -1) for a
      // directional one.
      float len = std::sqrt(dir[n][0] * dir[n][0] + dir[n][1] * dir[n][1] + dir[n][2] * dir[n][2]);
      float sign = l.Type == D3DLIGHT_DIRECTIONAL ? -1.0f : 1.0f;  // directional: towards the light
      for (float& c : dir[n]) c = len > 0 ? sign * c / len : 0.0f;
      // 16 bytes are the four floats of a D3DCOLORVALUE.
      std::memcpy(dif[n], &l.Diffuse, 16);
      std::memcpy(spe[n], &l.Specular, 16);
      std::memcpy(amb[n], &l.Ambient, 16);
      att[n][0] = l.Attenuation0;
      att[n][1] = l.Attenuation1;
      att[n][2] = l.Attenuation2;
      att[n][3] = l.Range;
      // Theta and Phi are full cone angles, so half of each is the angle from the axis. A Phi of
      // 60 degrees, about 1.047, gives cos 30 = 0.866, which a shader can compare directly with a
      // dot product.
      spot[n][0] = std::cos(l.Theta * 0.5f);
      spot[n][1] = std::cos(l.Phi * 0.5f);
      spot[n][2] = l.Falloff;
      ++n;
    }
    if (n > 0) {
      glUniform3fv(p.lightPos, n, &pos[0][0]);
      glUniform3fv(p.lightDir, n, &dir[0][0]);
      glUniform4fv(p.lightDiffuse, n, &dif[0][0]);
      glUniform4fv(p.lightSpecular, n, &spe[0][0]);
      glUniform4fv(p.lightAmbient, n, &amb[0][0]);
      glUniform4fv(p.lightAtten, n, &att[0][0]);
      glUniform3fv(p.lightSpot, n, &spot[0][0]);
    }
  }
  // The render states' numbers, each uniform its own group.
  const auto& r = s.render;
  auto argb = [](GLint loc, DWORD value) {
    const D3DCOLORVALUE c = ColorFromArgb(value);
    glUniform4f(loc, c.r, c.g, c.b, c.a);
  };
  if (stale(Program::kAmbient, Version(Group::Ambient)) && p.ambient >= 0) argb(p.ambient, r[D3DRS_AMBIENT]);
  // These states carry a float's bits in a DWORD, so FloatOf reinterprets them; a plain conversion
  // would turn 1.0f into 1065353216.
  if (stale(Program::kFogRange, Version(Group::FogRange)) && p.fog >= 0)
    glUniform4f(p.fog, FloatOf(r[D3DRS_FOGSTART]), FloatOf(r[D3DRS_FOGEND]), FloatOf(r[D3DRS_FOGDENSITY]), 0.0f);
  if (stale(Program::kFogColor, Version(Group::FogColor)) && p.fogColor >= 0) argb(p.fogColor, r[D3DRS_FOGCOLOR]);
  if (stale(Program::kPoints, Version(Group::Points))) {
    if (p.point >= 0)
      glUniform4f(p.point, FloatOf(r[D3DRS_POINTSIZE]), FloatOf(r[D3DRS_POINTSIZE_MIN]),
                  FloatOf(r[D3DRS_POINTSIZE_MAX]), 0.0f);
    if (p.pointScale >= 0)
      glUniform3f(p.pointScale, FloatOf(r[D3DRS_POINTSCALE_A]), FloatOf(r[D3DRS_POINTSCALE_B]),
                  FloatOf(r[D3DRS_POINTSCALE_C]));
  }
  if (stale(Program::kTextureFactor, Version(Group::TextureFactor)) && p.tfactor >= 0)
    argb(p.tfactor, r[D3DRS_TEXTUREFACTOR]);
  // Only the low eight bits count, and the value goes up on the 0 to 255 scale, not divided down
  // to 0 to 1.
  if (stale(Program::kAlphaRef, Version(Group::AlphaRef)) && p.alphaRef >= 0)
    glUniform1f(p.alphaRef, float(r[D3DRS_ALPHAREF] & 0xFFu));
  if (stale(Program::kTween, Version(Group::Tween)) && p.tween >= 0)
    glUniform1f(p.tween, FloatOf(r[D3DRS_TWEENFACTOR]));
}

// Runs when the raster states' version moved or fixedAt_ was cleared; the comparisons with cache_
// then pick out the calls that are needed.
void GlDevice::ApplyFixedState() {
  const auto& r = State().render;
  bool blend = r[D3DRS_ALPHABLENDENABLE] != 0;
  Toggle(cache_.blend, blend, GL_BLEND);
  // The factors matter only while blending is on. While it is off the cached pair stays as last
  // sent, so the comparison still holds when blending comes back.
  if (blend) {
    GLenum src = BlendFactor(r[D3DRS_SRCBLEND]), dst = BlendFactor(r[D3DRS_DESTBLEND]);
    if (src != cache_.src || dst != cache_.dst) {
      glBlendFunc(src, dst);
      cache_.src = src;
      cache_.dst = dst;
    }
  }
  // Anything but D3DZB_FALSE counts as on, so D3DZB_USEW gives an ordinary depth test.
  bool depth = r[D3DRS_ZENABLE] != D3DZB_FALSE && params_.EnableAutoDepthStencil;
  Toggle(cache_.depthTest, depth, GL_DEPTH_TEST);
  if (depth) {
    GLenum f = CompareFunc(r[D3DRS_ZFUNC]);
    if (f != cache_.depthFunc) {
      glDepthFunc(f);
      cache_.depthFunc = f;
    }
  }
  // Applied even with the depth test off, when GL writes no depth whatever the mask says.
  int mask = r[D3DRS_ZWRITEENABLE] != 0;
  if (mask != cache_.depthMask) {
    glDepthMask(mask ? GL_TRUE : GL_FALSE);
    cache_.depthMask = mask;
  }
  DWORD cull = r[D3DRS_CULLMODE];
  Toggle(cache_.cull, cull != D3DCULL_NONE, GL_CULL_FACE);
  if (cull != D3DCULL_NONE) {
    // Direct3D's clockwise faces are GL's front faces here (see the constructor).
    GLenum face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
    if (face != cache_.cullFace) {
      glCullFace(face);
      cache_.cullFace = face;
    }
  }
  Toggle(cache_.dither, r[D3DRS_DITHERENABLE] != 0, GL_DITHER);
  DWORD cm = r[D3DRS_COLORWRITEENABLE] & 0xFu;
  if (cm != cache_.colorMask) {
    glColorMask(cm & 4u ? GL_TRUE : GL_FALSE, cm & 2u ? GL_TRUE : GL_FALSE, cm & 1u ? GL_TRUE : GL_FALSE,
                cm & 8u ? GL_TRUE : GL_FALSE);
    cache_.colorMask = cm;
  }
}

// Brings the GL buffer up to date with the system-memory copy, leaving it bound to target. The
// caller checks the versions first, since a call on an unchanged buffer still binds it.
void GlDevice::UploadBuffer(ResourceBase& r, BufferData& data, GLenum target) {
  // The element binding is part of the vertex array object. The device keeps one such object
  // bound, so a single cached name is enough.
  GLuint& bound = target == GL_ARRAY_BUFFER ? cache_.arrayBuffer : cache_.elementBuffer;
  bool fresh = r.backendName == 0;
  if (fresh) glGenBuffers(1, &r.backendName);
  if (bound != r.backendName) {
    glBindBuffer(target, r.backendName);
    bound = r.backendName;
  }
  // A new name has no storage yet, so the whole contents go up whatever range is marked dirty.
  if (fresh) {
    glBufferData(target, GLsizeiptr(data.bytes.size()), data.bytes.data(),
                 (data.Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  } else if (data.discarded) {
    // Giving the whole store anew lets the driver supply other memory while earlier draws still
    // read the old, so it need not wait for them.
    glBufferData(target, GLsizeiptr(data.bytes.size()), data.bytes.data(), GL_DYNAMIC_DRAW);
  } else if (data.dirtyLast > data.dirtyFirst) {
    // The span runs from dirtyFirst up to but not including dirtyLast: 64 and 96 send 32 bytes at
    // offset 64. An empty span sends nothing.
    glBufferSubData(target, data.dirtyFirst, data.dirtyLast - data.dirtyFirst, data.bytes.data() + data.dirtyFirst);
  }
  data.discarded = false;
  data.dirtyFirst = data.dirtyLast = 0;
  // With the versions equal, later draws skip the upload until the buffer is written again.
  r.backendVersion = r.version;
}

// Binds to the active texture unit, so BindTextures selects the unit before calling and updates
// cache_.texture afterwards. A change anywhere in the texture sends its levels again in full.
void GlDevice::UploadTexture(Texture& t) {
  if (t.backendName == 0) glGenTextures(1, &t.backendName);
  glBindTexture(GL_TEXTURE_2D, t.backendName);
  UINT levels = t.GetLevelCount();
  // Kept outside the loop so that the smaller levels reuse the memory of the first and largest.
  std::vector<BYTE> texels;
  for (UINT i = 0; i < levels; ++i) {
    const SurfaceData& l = t.Level(i);
    const BYTE* src = l.bytes.data();
    if (l.format != D3DFMT_A8R8G8B8) {
      // Every other format goes up as 32-bit BGRA; formats without alpha read as opaque.
      texels.resize(size_t(l.width) * l.height * 4);
      UINT bytes = FormatBytes(l.format);
      for (size_t p = 0; p < size_t(l.width) * l.height; ++p) {
        // c is 0xAARRGGBB, which a little-endian machine stores as B, G, R, A, the order GL_BGRA
        // expects. Opaque red, 0xFFFF0000, lies in memory as 00 00 FF FF.
        DWORD c = ReadTexelArgb(l.format, l.bytes.data() + p * bytes);
        std::memcpy(texels.data() + p * 4, &c, 4);
      }
      src = texels.data();
    }
    glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 src);
  }
  // By default GL expects levels down to 1 by 1, and a chain that stops earlier would be
  // incomplete for mipmapped sampling. With 3 levels the last index is 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  t.backendVersion = t.version;
  // No filter or address mode has this value, so the comparison in BindTextures fails and the
  // sampler settings are sent.
  t.backendSampler.fill(0xFFFFFFFFu);
}

void GlDevice::BindTextures(const ShaderKey& key) {
  const DeviceState& s = State();
  for (DWORD i = 0; i < kTextureStageCount; ++i) {
    // A stage without a texture in the key is skipped: whatever is set there is neither uploaded
    // nor bound, and the unit keeps what it had.
    Texture* t = key.hasTexture[i] ? s.textures[i] : nullptr;
    if (t == nullptr) continue;
    // Comes before the calls below, because glBindTexture and glTexParameter act on the active
    // unit.
    if (cache_.activeUnit != int(i)) {
      glActiveTexture(GL_TEXTURE0 + i);
      cache_.activeUnit = int(i);
    }
    if (t->backendName == 0 || t->backendVersion != t->version) {
      UploadTexture(*t);
      cache_.texture[i] = t->backendName;
    } else if (cache_.texture[i] != t->backendName) {
      glBindTexture(GL_TEXTURE_2D, t->backendName);
      cache_.texture[i] = t->backendName;
    }
    const auto& st = s.stage[i];
    // GL keeps these settings in the texture object while Direct3D keeps them in the stage, so the
    // texture remembers the six values it last got and the stage's are compared with them.
    std::array<DWORD, 6> want{st[D3DTSS_ADDRESSU],  st[D3DTSS_ADDRESSV],  st[D3DTSS_MAGFILTER],
                              st[D3DTSS_MINFILTER], st[D3DTSS_MIPFILTER], st[D3DTSS_MAXANISOTROPY]};
    if (want == t->backendSampler) continue;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(want[0]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(want[1]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want[2] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    // Anisotropic minifying counts as linear here; its degree is set separately below.
    bool linear = want[3] != D3DTEXF_POINT && want[3] != D3DTEXF_NONE;
    GLint min = linear ? GL_LINEAR : GL_NEAREST;
    // GL has one value for what Direct3D splits into two. A linear MINFILTER with a point
    // MIPFILTER gives GL_LINEAR_MIPMAP_NEAREST; with no mip filter min stays plain GL_LINEAR and
    // only level 0 is read.
    if (want[4] == D3DTEXF_POINT) min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (want[4] == D3DTEXF_LINEAR) min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    bool aniso = want[2] == D3DTEXF_ANISOTROPIC || want[3] == D3DTEXF_ANISOTROPIC;
    // GL refuses values below 1, so a MAXANISOTROPY of 0 becomes 1. Sending 1.0f for the other
    // filters switches off what an earlier setting left in the texture.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso ? float(std::max<DWORD>(1, want[5])) : 1.0f);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, FloatOf(st[D3DTSS_MIPMAPLODBIAS]));
    t->backendSampler = want;
  }
}

void GlDevice::BindAttributes(const VertexLayout& layout) {
  const DeviceState& s = State();
  // An entry's index is its attribute location, so the order must match the locations the
  // generated vertex shaders use.
  static const Input kInputs[kAttrCount] = {Input::Position,  Input::Normal,  Input::Diffuse,
                                            Input::Specular,  Input::Tex0,    Input::Tex1,
                                            Input::Position2, Input::Normal2, Input::PointSize};
  for (unsigned loc = 0; loc < kAttrCount; ++loc) {
    const InputSource& in = layout[kInputs[loc]];
    GlCache::Attrib& a = cache_.attribs[loc];
    if (!in.present) {
      // Only the enabled flag is cleared. GL keeps the pointer of a disabled array, so when the
      // same source comes back, enabling it is enough.
      if (a.enabled) {
        glDisableVertexAttribArray(loc);
        a.enabled = false;
      }
      continue;
    }
    const StreamBinding& b = s.streams[in.stream];
    VertexBuffer& vb = *b.buffer;
    // Comes before the comparison below, because a new buffer gets its name here.
    if (vb.backendName == 0 || vb.backendVersion != vb.version) UploadBuffer(vb, vb.Data(), GL_ARRAY_BUFFER);
    // The float types count up from D3DVSDT_FLOAT1 = 0, so type + 1 is the number of components:
    // FLOAT3 is 2 and gives 3. A packed colour passes GL_BGRA as its size to match its byte order,
    // which GL allows only with normalised values.
    GLint size = in.type == D3DVSDT_D3DCOLOR ? GL_BGRA : GLint(in.type + 1);
    GLenum type = in.type == D3DVSDT_D3DCOLOR ? GL_UNSIGNED_BYTE : GL_FLOAT;
    if (!a.enabled) {
      glEnableVertexAttribArray(loc);
      a.enabled = true;
    }
    if (a.buffer == vb.backendName && a.size == size && a.type == type && a.stride == GLsizei(b.stride) &&
        a.offset == in.offset)
      continue;
    // glVertexAttribPointer takes its buffer from the GL_ARRAY_BUFFER binding. When no upload was
    // needed, another buffer may still be bound there.
    if (cache_.arrayBuffer != vb.backendName) {
      glBindBuffer(GL_ARRAY_BUFFER, vb.backendName);
      cache_.arrayBuffer = vb.backendName;
    }
    // With a buffer bound, the pointer argument is a byte offset into it, hence the cast from a
    // number.
    glVertexAttribPointer(loc, size, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, GLsizei(b.stride),
                          reinterpret_cast<const void*>(std::uintptr_t(in.offset)));
    a = {true, vb.backendName, size, type, GLsizei(b.stride), in.offset};
  }
}

void GlDevice::DoDraw(const DrawCall& call) {
  MakeCurrent();
  const VertexLayout* layout = CurrentLayout();
  if (layout == nullptr) return;
  // The program depends on the render and stage states that choose the processing, on
  // which stages hold a texture, on the kinds of light in the draw's slots, on the vertex
  // layout and on the primitive kind; while none of them changed the last one is used
  // again.
  std::array<std::uint64_t, 5> inputs{Version(Group::RenderProgram), Version(Group::StageProgram),
                                      Version(Group::TextureSlots), Version(Group::Shader), ChosenKindsVersion()};
  bool points = call.type == D3DPT_POINTLIST;
  // The primitive kind comes with the call and not with the device state, so no version covers it
  // and it is compared on its own.
  if (lastProgram_ == nullptr || inputs != lastKeyInputs_ || points != lastPoints_) {
    // Kept beside the program because BindTextures reads it on draws that skip this block too.
    lastKey_ = MakeShaderKey(State(), call.lights, *layout, call.type);
    lastProgram_ = &ProgramFor(lastKey_);
    lastKeyInputs_ = inputs;
    lastPoints_ = points;
  }
  Program& p = *lastProgram_;
  // Must come before SetUniforms, whose glUniform calls go to the program in use.
  if (cache_.program != p.name) {
    glUseProgram(p.name);
    cache_.program = p.name;
  }
  SetUniforms(p, call.lights);
  if (Version(Group::RenderRaster) != fixedAt_) {
    ApplyFixedState();
    fixedAt_ = Version(Group::RenderRaster);
  }
  ApplyViewport(true);
  BindTextures(lastKey_);
  // UploadBuffer keeps a buffer's name, so when neither version moved the attribute pointers stay
  // valid and only the contents need a look.
  if (Version(Group::Streams) != attribsAt_ || Version(Group::Shader) != attribsShaderAt_) {
    BindAttributes(*layout);
    attribsAt_ = Version(Group::Streams);
    attribsShaderAt_ = Version(Group::Shader);
  } else {
    // The same bindings: only contents written since the last upload go up again.
    for (const StreamBinding& b : State().streams)
      if (b.buffer != nullptr && b.buffer->backendVersion != b.buffer->version)
        UploadBuffer(*b.buffer, b.buffer->Data(), GL_ARRAY_BUFFER);
  }
  GLenum mode = PrimitiveMode(call.type);
  if (call.indexed) {
    IndexBuffer& ib = *State().indices;
    // The stream marks above do not cover the indices, so their upload and binding are checked on
    // each indexed draw.
    if (ib.backendName == 0 || ib.backendVersion != ib.version) UploadBuffer(ib, ib.Data(), GL_ELEMENT_ARRAY_BUFFER);
    if (cache_.elementBuffer != ib.backendName) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib.backendName);
      cache_.elementBuffer = ib.backendName;
    }
    bool wide = ib.Format() == D3DFMT_INDEX32;
    const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // startIndex counts indices, while GL wants a byte offset into the bound element buffer: 300
    // becomes 600 with 16-bit indices and 1200 with 32-bit ones.
    const void* first = reinterpret_cast<const void*>(std::uintptr_t(call.startIndex) * (wide ? 4 : 2));
    // The base-vertex call adds baseVertex to each index as it is fetched, so the attribute
    // pointers need no shift.
    if (call.baseVertex == 0)
      glDrawElements(mode, GLsizei(call.VertexCount()), type, first);
    else
      glDrawElementsBaseVertex(mode, GLsizei(call.VertexCount()), type, first, GLint(call.baseVertex));
  } else {
    glDrawArrays(mode, GLint(call.startVertex), GLsizei(call.VertexCount()));
  }
}

class OpenGlBackend final : public GraphicsBackend {
 public:
  HRESULT CreateDevice(HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS& params,
                       IDirect3DDevice8** device) override {
    // The presentation parameters may name a window of their own, which then wins over the focus
    // window.
    HWND windowHandle = params.hDeviceWindow != nullptr ? params.hDeviceWindow : focusWindow;
    auto* window = static_cast<SDL_Window*>(NativeWindowOf(windowHandle));
    bool own = false;
    if (!EnsureSdlVideo()) return D3DERR_NOTAVAILABLE;
    // The GL driver stays loaded for the rest of the run: devices are re-created on mode
    // changes, and unloading the driver each time gains nothing.
    static bool driverHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverHeld;
    if (window == nullptr) {
      // A window without an SDL window behind it still gets a device, drawing into a
      // hidden window of its own.
      window = SDL_CreateWindow("Brinemoor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (window == nullptr) return D3DERR_NOTAVAILABLE;
      // Tells GlDevice to destroy the window itself and to leave its placement alone.
      own = true;
    }
    // One zero is enough to take both sizes from the window. params is a reference, so the caller
    // sees the result, which is at least 1 by 1.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      params.BackBufferWidth = UINT(std::max(1, w));
      params.BackBufferHeight = UINT(std::max(1, h));
    }
    // SDL reads these attributes when it creates the context, so they must be set before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
      // Only a window made here is destroyed; one behind a handle stays with its owner.
      if (own) SDL_DestroyWindow(window);
      return D3DERR_NOTAVAILABLE;
    }
    // SDL_GL_CreateContext makes the new context current without going through MakeCurrent. If the
    // record stayed, an earlier device would skip its switch and draw into this context.
    currentDevice = nullptr;
    // Acts on the current context, so it comes after the creation. With 1 a swap waits for the
    // vertical refresh; with 0 it does not.
    SDL_GL_SetSwapInterval(params.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    *device = new GlDevice(window, own, context, focusWindow, behaviorFlags, params);
    return D3D_OK;
  }
  D3DDISPLAYMODE DesktopMode() const override {
    // These values stand when SDL's video is not running or gives no usable mode. The format is
    // X8R8G8B8 in either case.
    D3DDISPLAYMODE mode{1024, 768, 60, D3DFMT_X8R8G8B8};
    SDL_DisplayMode dm;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0) {
      mode.Width = UINT(dm.w);
      mode.Height = UINT(dm.h);
      // SDL reports 0 for an unknown rate, and 60 is kept then.
      if (dm.refresh_rate > 0) mode.RefreshRate = UINT(dm.refresh_rate);
    }
    return mode;
  }
  void DeviceCaps(D3DCAPS8& caps) const override {
    // Needs no GL context, so it can answer before a device exists; a device lowers the values to
    // its context's limits in FillCaps.
    caps = DeviceCore::CommonCaps();
    caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  }
};

}  // namespace
}  // namespace gfx

GraphicsBackend& OpenGlGraphics() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static gfx::OpenGlBackend backend;
  return backend;
}
