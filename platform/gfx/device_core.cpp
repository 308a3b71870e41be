// State tracking, state blocks, vertex layouts, the lost-device cycle and the draw entry
// points shared by both backends.
#include "platform/gfx/device_core.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/window/window_handles.h"

namespace gfx {

// Keeps the Direct3D 8 pipeline state in one value, state_, and turns application calls into
// changes of that state and into checked draws. Setters go through the Change helpers, which skip
// values already in force and otherwise touch the Group concerned, so that work derived from
// state, such as the choice of lights, is redone only when its version moved. Draws belong inside
// a scene; they are checked against layout, indices and streams, then go through Submit to DoDraw.
// State blocks capture and replay the same state through the same helpers and hold a Bind on each
// resource they name.
float FloatOf(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Float-valued render states travel as DWORDs with the float's bit pattern, so 1.0f is stored as
// 0x3F800000 and not as 1. Copying the bytes avoids the undefined behaviour of reading a float
// through a DWORD pointer.
DWORD BitsOf(float value) {
  DWORD d;
  std::memcpy(&d, &value, sizeof d);
  return d;
}

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// With Direct3D's row vectors the product applies a first and then b, so the order of the
// arguments matters. The result is built in a local, which lets a caller assign it to either
// argument.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  // Each row of the product is the rows of b weighted by that row of a.
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// Converts a primitive count into the vertices, or indices, a draw consumes: 4 triangles take 12
// as a list but 6 as a strip or fan. A type outside the enumeration gives 0.
UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT n) {
  switch (type) {
    case D3DPT_POINTLIST:
      return n;
    case D3DPT_LINELIST:
      return n * 2;
    case D3DPT_LINESTRIP:
      // No primitives means no vertices. Without this case an empty strip would claim one vertex
      // and could be refused on a short stream.
      return n == 0 ? 0 : n + 1;
    case D3DPT_TRIANGLELIST:
      return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return n == 0 ? 0 : n + 2;
  }
  return 0;
}

UINT DrawCall::VertexCount() const { return PrimitiveVertexCount(type, primitiveCount); }

// Walks the fields in the fixed order Direct3D gives them in a vertex, with offset as the running
// total: XYZ | NORMAL | TEX1 puts the position at 0, the normal at 12 and the first texture pair
// at 24, with a stride of 32. An unsupported position type leaves Position absent, which LayoutOf
// reports as no layout.
VertexLayout LayoutFromFvf(DWORD fvf) {
  VertexLayout l;
  UINT offset = 0;
  // A vertex format describes a single stream, hence the constant 0 for the stream. The offset is
  // recorded before it grows by the element's size.
  auto add = [&](Input input, DWORD type, UINT bytes) {
    l[input] = {true, 0, offset, type};
    offset += bytes;
  };
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      add(Input::Position, D3DVSDT_FLOAT3, 12);
      break;
    // Positions already in screen space have a fourth component. The flag keeps DrawIsLit from
    // lighting them, and ProcessVertices demands it of its destination and refuses it in its
    // source.
    case D3DFVF_XYZRHW:
      add(Input::Position, D3DVSDT_FLOAT4, 16);
      l.pretransformed = true;
      break;
    default:
      break;
  }
  if (fvf & D3DFVF_NORMAL) add(Input::Normal, D3DVSDT_FLOAT3, 12);
  if (fvf & D3DFVF_PSIZE) add(Input::PointSize, D3DVSDT_FLOAT1, 4);
  if (fvf & D3DFVF_DIFFUSE) add(Input::Diffuse, D3DVSDT_D3DCOLOR, 4);
  if (fvf & D3DFVF_SPECULAR) add(Input::Specular, D3DVSDT_D3DCOLOR, 4);
  UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold up to 15, so the loop also stops at 8, Direct3D's limit. With four
  // pairs after XYZ, Tex0 lies at 12 and Tex1 at 20, and the stride still comes to 44.
  for (UINT t = 0; t < texCount && t < 8; ++t) {
    // Texture-coordinate pairs beyond the second are skipped over, not read.
    if (t < 2)
      add(t == 0 ? Input::Tex0 : Input::Tex1, D3DVSDT_FLOAT2, 8);
    else
      offset += 8;
  }
  l.fvfStride = offset;
  return l;
}

namespace {
// Zero marks a type the layouts do not support, and LayoutFromDeclaration refuses it. HeldVertices
// uses the same sizes to find where an element ends.
UINT TypeBytes(DWORD type) {
  switch (type) {
    case D3DVSDT_FLOAT1:
      return 4;
    case D3DVSDT_FLOAT2:
      return 8;
    case D3DVSDT_FLOAT3:
      return 12;
    case D3DVSDT_FLOAT4:
      return 16;
    case D3DVSDT_D3DCOLOR:
      return 4;
    default:
      return 0;
  }
}
}  // namespace

// Parses a declaration's tokens and returns true only on reaching the end token. On failure the
// layout may be partly filled, so the caller must discard it. A FLOAT3 position and a D3DCOLOR
// diffuse in stream 0, followed by a FLOAT2 in stream 1, get offsets 0 and 12 in stream 0 and
// offset 0 in stream 1.
bool LayoutFromDeclaration(const DWORD* tokens, VertexLayout& layout) {
  layout = VertexLayout{};
  if (tokens == nullptr) return false;
  UINT stream = 0, offset = 0;
  // The bound keeps a list without an end token from being read on and on; after 64 tokens the
  // declaration is refused.
  for (int i = 0; i < 64; ++i) {
    DWORD t = tokens[i];
    // The end token has all its bits set, so it must be recognised before the kind is taken from
    // the top three bits: as a kind it would read 7 and be refused.
    if (t == D3DVSD_END()) return true;
    DWORD kind = t >> 29;
    if (kind == 1) {  // stream selector
      stream = t & 0xFu;
      // Offsets count from the start of a vertex within its own stream, so a newly selected stream
      // begins again at 0.
      offset = 0;
      // HeldVertices later uses the stream number as an index into the bindings, so it has to be
      // in range here.
      if (stream >= kStreamCount) return false;
    } else if (kind == 2) {  // register data
      DWORD reg = t & 0x1Fu;
      DWORD type = (t >> 16) & 0xFu;
      UINT bytes = TypeBytes(type);
      // A type without a size would falsify the offset of each element after it, so the whole
      // declaration is refused.
      if (bytes == 0) return false;
      Input input;
      // The register number alone gives an element its meaning. A register outside this set has no
      // Input to go to and fails the parse.
      switch (reg) {
        case D3DVSDE_POSITION:
          input = Input::Position;
          break;
        case D3DVSDE_NORMAL:
          input = Input::Normal;
          break;
        case D3DVSDE_PSIZE:
          input = Input::PointSize;
          break;
        case D3DVSDE_DIFFUSE:
          input = Input::Diffuse;
          break;
        case D3DVSDE_SPECULAR:
          input = Input::Specular;
          break;
        case D3DVSDE_TEXCOORD0:
          input = Input::Tex0;
          break;
        case D3DVSDE_TEXCOORD1:
          input = Input::Tex1;
          break;
        case D3DVSDE_POSITION2:
          input = Input::Position2;
          break;
        case D3DVSDE_NORMAL2:
          input = Input::Normal2;
          break;
        default:
          return false;
      }
      // A register named twice keeps its last entry, while both entries count in the offset.
      layout[input] = {true, stream, offset, type};
      offset += bytes;
    } else if (t != 0) {
      // A zero token is a no-op and passes. Tokens of the remaining kinds, such as shader
      // constants or the tessellator, are refused.
      return false;
    }
  }
  return false;
}

DeviceCore::DeviceCore(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params)
    : params_(params), focus_(focusWindow), behavior_(behaviorFlags) {
  // Runs after params_ and behavior_ are set, since the depth, viewport and vertex-processing
  // defaults are read from them.
  ApplyDefaultStates();
}

DeviceCore::~DeviceCore() = default;

// Serves both a new device and each Reset that passes its checks. The values are gathered in a
// fresh DeviceState, so whatever is not named here, such as the lights, goes back to its initial
// value too.
void DeviceCore::ApplyDefaultStates() {
  DeviceState s;
  auto& r = s.render;
  // Depth testing starts switched on only when the device was given a depth buffer of its own.
  r[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  r[D3DRS_FILLMODE] = D3DFILL_SOLID;
  r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRS_ZWRITEENABLE] = 1;
  r[D3DRS_LASTPIXEL] = 1;
  r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRS_CULLMODE] = D3DCULL_CCW;
  r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_FOGSTART] = BitsOf(0.0f);
  r[D3DRS_FOGEND] = BitsOf(1.0f);
  r[D3DRS_FOGDENSITY] = BitsOf(1.0f);
  r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  r[D3DRS_CLIPPING] = 1;
  r[D3DRS_LIGHTING] = 1;
  r[D3DRS_COLORVERTEX] = 1;
  r[D3DRS_LOCALVIEWER] = 1;
  r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  r[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  r[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  r[D3DRS_SOFTWAREVERTEXPROCESSING] = (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? 1 : 0;
  r[D3DRS_POINTSIZE] = BitsOf(1.0f);
  r[D3DRS_POINTSIZE_MIN] = BitsOf(1.0f);
  r[D3DRS_POINTSCALE_A] = BitsOf(1.0f);
  r[D3DRS_POINTSCALE_B] = BitsOf(0.0f);
  r[D3DRS_POINTSCALE_C] = BitsOf(0.0f);
  r[D3DRS_MULTISAMPLEANTIALIAS] = 1;
  r[D3DRS_POINTSIZE_MAX] = BitsOf(64.0f);
  r[D3DRS_COLORWRITEENABLE] = 0xFu;
  r[D3DRS_TWEENFACTOR] = BitsOf(0.0f);
  r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (DWORD i = 0; i < kTextureStageCount; ++i) {
    auto& t = s.stage[i];
    // Only the first stage is active: it multiplies texture and current colour and takes the
    // texture's alpha. The first disabled stage after it ends the cascade.
    t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // By default each stage reads the texture coordinate set of its own number.
    t[D3DTSS_TEXCOORDINDEX] = i;
    t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    t[D3DTSS_MAXANISOTROPY] = 1;
    t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    s.textureMatrix[i] = IdentityMatrix();
  }
  s.world = s.view = s.projection = IdentityMatrix();
  // Covers the whole back buffer, so params_ must already hold the new size when this runs; Reset
  // assigns it first.
  s.viewport = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
  // Bindings are dropped through the setters so that references are released.
  for (DWORD i = 0; i < kTextureStageCount; ++i) SetBoundTexture(i, nullptr);
  for (UINT i = 0; i < kStreamCount; ++i) SetBoundStream(i, nullptr);
  SetBoundIndices(nullptr);
  // Must follow the unbinding above: an earlier assignment would overwrite the old pointers before
  // their Unbind, and those references would never be given back.
  state_ = s;
  layout_ = LayoutOf(state_.vertexShader);
  // The assignment to state_ went past the Change helpers, so all groups are marked here.
  // Otherwise the cached lights and vertex counts would still pass for current.
  TouchAll();
}

// Gives up the references held through the bound resources, the stored state blocks, a recording
// in progress and the back buffer surface. Each pointer is cleared as it goes, so a second call
// finds nothing to release.
void DeviceCore::ReleaseAllBindings() {
  for (DWORD i = 0; i < kTextureStageCount; ++i) SetBoundTexture(i, nullptr);
  for (UINT i = 0; i < kStreamCount; ++i) SetBoundStream(i, nullptr);
  SetBoundIndices(nullptr);
  for (auto& [token, block] : blocks_) ReleaseBlockReferences(*block);
  blocks_.clear();
  if (recording_) ReleaseBlockReferences(*recording_);
  recording_.reset();
  if (backBuffer_ != nullptr) {
    Surface* b = backBuffer_;
    // The member is cleared before Unbind, so that nothing reached from that call can find the old
    // surface through the device.
    backBuffer_ = nullptr;
    b->Unbind();
  }
}

DWORD DeviceCore::AddRef() { return ++refCount_; }

// The last reference destroys the device, so no member may be touched after the delete and the
// count is returned from a local. A call at zero answers 0 instead of wrapping the counter round.
DWORD DeviceCore::Release() {
  if (refCount_ == 0) return 0;
  DWORD left = --refCount_;
  if (left == 0) {
    ObjectDestroyed(nullptr, ObjectKind::Device);
    delete this;
  }
  return left;
}

// A windowed device is never blocked. A full-screen one is blocked unless the focus window, or one
// reached from it through OwnerOf, is the device window; a null GetFocus, as when another program
// has the focus, therefore blocks. The focus window given at creation serves when the parameters
// name no device window.
bool DeviceCore::PresentationBlocked() const {
  if (params_.Windowed) return false;
  HWND window = params_.hDeviceWindow != nullptr ? params_.hDeviceWindow : focus_;
  if (window == nullptr) return false;
  // The keyboard focus may rest on a child of the device's window (the media window during
  // the intro): the application still has the screen. Only focus elsewhere loses it.
  for (HWND focused = GetFocus(); focused != nullptr; focused = OwnerOf(focused))
    if (focused == window) return false;
  return true;
}

// Losing the screen sticks: lost_ stays set after the focus comes back, and Reset clears it. The
// application sees DEVICELOST while the focus is elsewhere, then DEVICENOTRESET as its cue to call
// Reset, then D3D_OK.
HRESULT DeviceCore::TestCooperativeLevel() {
  if (!lost_ && PresentationBlocked()) lost_ = true;
  if (!lost_) return D3D_OK;
  return PresentationBlocked() ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
}

// Starts from zeroed caps, so a capability that is not named here reads as absent unless FillCaps
// adds it.
D3DCAPS8 DeviceCore::CommonCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | 1u;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                 D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY |
                 D3DPRASTERCAPS_WFOG;
  c.ZCmpCaps = c.AlphaCmpCaps = 0xFFu;
  c.SrcBlendCaps = c.DestBlendCaps = 0x3FFu;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                        D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  // CreateTexture enforces the same limit with its own constant, so the two have to change
  // together.
  c.MaxTextureWidth = c.MaxTextureHeight = 4096;
  c.MaxAnisotropy = 16;
  // Stage and stream counts come from the constants the setters check against, so the promise to
  // the application and the checks agree.
  c.MaxTextureBlendStages = c.MaxSimultaneousTextures = kTextureStageCount;
  c.MaxActiveLights = kMaxActiveLights;
  // Matches the default of D3DRS_POINTSIZE_MAX set in ApplyDefaultStates.
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0xFFFFFu;
  c.MaxVertexIndex = 0xFFFFu;
  c.MaxStreams = kStreamCount;
  c.MaxStreamStride = 255;
  // The low word of FVFCaps is the number of texture coordinate sets a vertex format may carry,
  // the same bound at which LayoutFromFvf stops.
  c.FVFCaps = 8;
  return c;
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS8* caps) {
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = CommonCaps();
  // Called after the shared values are in place, so that it can override them.
  FillCaps(*caps);
  return D3D_OK;
}

// Answers from the present parameters without asking the monitor. The refresh rate is a fixed 60,
// and an unknown back buffer format is reported as X8R8G8B8.
HRESULT DeviceCore::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (mode == nullptr) return D3DERR_INVALIDCALL;
  D3DFORMAT f = params_.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : params_.BackBufferFormat;
  *mode = {params_.BackBufferWidth, params_.BackBufferHeight, 60, f};
  return D3D_OK;
}

HRESULT DeviceCore::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* image) {
  auto* surface = OwnObject<Surface>(image);
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  const SurfaceData& data = surface->Data();
  // The cursor image must be 32-bit ARGB and its hot spot inside it.
  if (data.format != D3DFMT_A8R8G8B8 || hotSpotX >= data.width || hotSpotY >= data.height) return D3DERR_INVALIDCALL;
  cursorImage_ = data;
  cursorHotX_ = hotSpotX;
  cursorHotY_ = hotSpotY;
  // True says that the image itself is new; ShowCursor passes false for a mere change of
  // visibility.
  CursorChanged(true);
  return D3D_OK;
}

void DeviceCore::SetCursorPosition(int, int, DWORD) {}

// Returns the previous visibility, as Direct3D does, and notifies only when it really changes, so
// repeated calls with the same value cost nothing.
BOOL DeviceCore::ShowCursor(BOOL show) {
  BOOL was = cursorShown_ ? 1 : 0;
  cursorShown_ = show != 0;
  if (was != (cursorShown_ ? 1 : 0)) CursorChanged(false);
  return was;
}

// The refusals all come before the first change to parameters or state, so a failed Reset leaves
// both as they were and can only set lost_. Whether the screen is available is judged by the old
// parameters.
HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* params) {
  if (params == nullptr) return D3DERR_INVALIDCALL;
  if (PresentationBlocked()) {
    lost_ = true;
    return D3DERR_DEVICELOST;
  }
  // Objects in the default pool live in the lost memory: they must all be released
  // before a reset, as Direct3D requires; the device stays lost until then.
  if (defaultPoolObjects > 0) {
    lost_ = true;
    return D3DERR_INVALIDCALL;
  }
  D3DPRESENT_PARAMETERS p = *params;
  // If either size of a windowed request is 0, both are taken from the previous back buffer: 0 x
  // 480 after 800 x 600 gives 800 x 600, not 800 x 480. The sizes used are written back to the
  // caller's structure.
  if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
    p.BackBufferWidth = params_.BackBufferWidth;
    p.BackBufferHeight = params_.BackBufferHeight;
  }
  params_ = p;
  *params = p;
  // State blocks and vertex declarations are objects of their own and outlive a reset;
  // only a recording in progress is dropped.
  if (recording_) ReleaseBlockReferences(*recording_);
  recording_.reset();
  // A scene left open when the device was lost ends here; otherwise the next BeginScene would be
  // refused.
  inScene_ = false;
  // Needs the new params_, and drops the bound resources before DoReset runs. Only after both does
  // the device count as usable again.
  ApplyDefaultStates();
  DoReset();
  lost_ = false;
  return D3D_OK;
}

// A lost device refuses even when the focus has returned, because the application has to go
// through Reset first. An open scene must be ended before presenting.
HRESULT DeviceCore::Present(const RECT*, const RECT*, HWND, const void*) {
  if (lost_ || PresentationBlocked()) {
    lost_ = true;
    return D3DERR_DEVICELOST;
  }
  if (inScene_) return D3DERR_INVALIDCALL;
  DoPresent();
  return D3D_OK;
}

// The surface's data goes through ReadBackBuffer on each call before the surface is handed out.
// The caller receives a reference of its own and must release it. Index 0 is the only back buffer.
HRESULT DeviceCore::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
  if (surface == nullptr || index != 0 || backBuffer_ == nullptr) return D3DERR_INVALIDCALL;
  ReadBackBuffer(backBuffer_->Data());
  backBuffer_->AddRef();
  *surface = backBuffer_;
  return D3D_OK;
}

HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  if (texture == nullptr || width == 0 || height == 0 || width > 4096 || height > 4096 || FormatBytes(format) == 0 ||
      format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D32)
    return D3DERR_INVALIDCALL;
  auto* t = new Texture(*this, width, height, levels, usage, format, pool);
  // Marked as living in the pool that has to be emptied before a Reset can succeed.
  if (pool == D3DPOOL_DEFAULT) t->MarkDefaultPool();
  *texture = t;
  return D3D_OK;
}

HRESULT DeviceCore::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
  if (buffer == nullptr || length == 0) return D3DERR_INVALIDCALL;
  // A buffer with a vertex format must hold at least one whole vertex: for XYZ | DIFFUSE that is
  // 16 bytes. Format 0 skips the test, as the layout then comes from a declaration.
  if (fvf != 0 && length < FvfVertexSize(fvf)) return D3DERR_INVALIDCALL;
  auto* b = new VertexBuffer(*this, length, usage, fvf, pool);
  if (pool == D3DPOOL_DEFAULT) b->MarkDefaultPool();
  *buffer = b;
  return D3D_OK;
}

HRESULT DeviceCore::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) {
  if (buffer == nullptr || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  auto* b = new IndexBuffer(*this, length, usage, format, pool);
  if (pool == D3DPOOL_DEFAULT) b->MarkDefaultPool();
  *buffer = b;
  return D3D_OK;
}

// These surfaces live in system memory, so they get no default-pool mark.
HRESULT DeviceCore::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  if (surface == nullptr || width == 0 || height == 0 || FormatBytes(format) == 0) return D3DERR_INVALIDCALL;
  *surface = new Surface(*this, width, height, format, D3DPOOL_SYSTEMMEM, 0);
  return D3D_OK;
}

// Scenes do not nest. They open on a lost device too, so a frame loop can run on until Present
// reports the loss. The light statistics start afresh and so describe a single scene.
HRESULT DeviceCore::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  lightStats_ = LightStatistics{};
  return D3D_OK;
}

HRESULT DeviceCore::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

// Clearing depth without an automatic depth buffer is an error. On a lost device the call succeeds
// and does nothing, like the draws.
HRESULT DeviceCore::Clear(DWORD, const RECT*, DWORD flags, D3DCOLOR color, float z, DWORD) {
  if ((flags & D3DCLEAR_ZBUFFER) && !params_.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
  if (!lost_) DoClear(flags, color, z);
  return D3D_OK;
}

// One step of the counter gives all groups a new number, so whoever stored an earlier version sees
// a difference in each of them.
void DeviceCore::TouchAll() {
  ++changes_;
  for (auto& v : versions_) v = changes_;
}

namespace {
// The part of the pipeline a render state reaches; Render alone for the states no
// backend reads.
DeviceCore::Group RenderStateGroup(DWORD state) {
  using Group = DeviceCore::Group;
  // States that decide the shape of the processing are kept apart from those that only feed it
  // values. Switching D3DRS_FOGENABLE reaches RenderProgram, while moving D3DRS_FOGSTART reaches
  // FogRange, so a fog distance that changes each frame does not look like a new program.
  switch (state) {
    case D3DRS_VERTEXBLEND:
    case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE:
    case D3DRS_LOCALVIEWER:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
      return Group::RenderProgram;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_FILLMODE:
    case D3DRS_CULLMODE:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_DITHERENABLE:
    case D3DRS_COLORWRITEENABLE:
      return Group::RenderRaster;
    case D3DRS_AMBIENT:
      return Group::Ambient;
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
      return Group::FogRange;
    case D3DRS_FOGCOLOR:
      return Group::FogColor;
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
      return Group::Points;
    case D3DRS_TEXTUREFACTOR:
      return Group::TextureFactor;
    case D3DRS_ALPHAREF:
      return Group::AlphaRef;
    case D3DRS_TWEENFACTOR:
      return Group::Tween;
    default:
      // A render state that a backend starts to read needs a case above; under the default its
      // changes are visible only to those who watch the Render group.
      return Group::Render;
  }
}

// True for the states that shape the colour and alpha operations or the texture coordinates;
// filters and address modes fall outside.
bool StageProgramState(DWORD type) {
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_TEXCOORDINDEX:
    case D3DTSS_TEXTURETRANSFORMFLAGS:
      return true;
    default:
      return false;
  }
}

template <class T>
bool SameBytes(const T& a, const T& b) {
  // Compares bits, not values: 0.0f and -0.0f differ, and a NaN matches itself. As a test for
  // change this can cause a needless update but never hide a real one. The Direct3D structures
  // passed here consist of four-byte members, so there is no padding to upset the result.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

D3DLIGHT8 DefaultLight() {
  // Direct3D's light for an index enabled before it was set: white, directional, down +z.
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}
}  // namespace

// The caller must have checked that state is in range. Each real change touches Render, and a
// state with a narrower group touches that one too; the last test keeps Render from being touched
// twice.
void DeviceCore::ChangeRender(DWORD state, DWORD value) {
  if (state_.render[state] == value) return;
  state_.render[state] = value;
  Touch(Group::Render);
  Group part = RenderStateGroup(state);
  if (part != Group::Render) Touch(part);
}

// A new D3DTSS_COLOROP touches both Stage and StageProgram, a new D3DTSS_MAGFILTER only Stage. The
// indices must have been checked by the caller.
void DeviceCore::ChangeStage(DWORD stage, DWORD type, DWORD value) {
  if (state_.stage[stage][type] == value) return;
  state_.stage[stage][type] = value;
  Touch(Group::Stage);
  if (StageProgramState(type)) Touch(Group::StageProgram);
}

// The target must be the member of state_ that the group stands for. Nothing here can check the
// pairing, and a wrong group would leave its readers working with the old matrix.
void DeviceCore::ChangeMatrix(D3DMATRIX& target, const D3DMATRIX& value, Group group) {
  if (SameBytes(target, value)) return;
  target = value;
  Touch(group);
}

void DeviceCore::ChangeViewport(const D3DVIEWPORT8& value) {
  if (SameBytes(state_.viewport, value)) return;
  state_.viewport = value;
  Touch(Group::Viewport);
}

void DeviceCore::ChangeMaterial(const D3DMATERIAL8& value) {
  if (SameBytes(state_.material, value)) return;
  state_.material = value;
  Touch(Group::Material);
}

void DeviceCore::ChangeLight(DWORD index, const D3DLIGHT8& value) {
  auto it = state_.lights.find(index);
  // Looking before editing matters, because Edit may copy the whole table when it is shared, and
  // an unchanged light should not cost that.
  if (it != state_.lights.end() && SameBytes(it->second.light, value)) return;
  state_.lights.Edit(index).light = value;
  Touch(Group::Lights);
}

void DeviceCore::ChangeLightEnable(DWORD index, bool enable) {
  auto it = state_.lights.find(index);
  const bool known = it != state_.lights.end();
  if (known && it->second.enabled == enable) return;
  // Edit may replace the map that the iterator points into, so the iterator is not used from here
  // on. Whether the index was known had to be settled earlier too, since after Edit it exists in
  // any case.
  LightSlot& slot = state_.lights.Edit(index);
  if (!known) slot.light = DefaultLight();
  slot.enabled = enable;
  Touch(Group::Lights);
}

void DeviceCore::ChangeTexture(DWORD stage, Texture* texture) {
  Texture* old = state_.textures[stage];
  if (old == texture) return;
  SetBoundTexture(stage, texture);
  Touch(Group::Textures);
  // TextureSlots moves only when a stage goes from empty to filled or back; replacing one texture
  // with another touches Textures alone. The old texture may be gone after its Unbind, so it is
  // compared with null here and never followed.
  if ((old == nullptr) != (texture == nullptr)) Touch(Group::TextureSlots);
}

void DeviceCore::ChangeStream(UINT stream, VertexBuffer* buffer, UINT stride) {
  StreamBinding& b = state_.streams[stream];
  if (b.buffer == buffer && b.stride == stride) return;
  // Returns at once when only the stride differs. The reference b still denotes the same binding
  // afterwards, so the new stride lands beside the new buffer.
  SetBoundStream(stream, buffer);
  b.stride = stride;
  Touch(Group::Streams);
}

void DeviceCore::ChangeIndices(IndexBuffer* indices, UINT baseVertex) {
  if (state_.indices == indices && state_.baseVertex == baseVertex) return;
  SetBoundIndices(indices);
  state_.baseVertex = baseVertex;
  Touch(Group::Indices);
}

void DeviceCore::ChangeShader(DWORD handle) {
  if (state_.vertexShader == handle) return;
  state_.vertexShader = handle;
  // The cached layout pointer has to follow each change of the handle, as DrawIsLit and
  // HeldVertices read it without a lookup. It is null for a handle with no usable layout.
  layout_ = LayoutOf(handle);
  Touch(Group::Shader);
}

// The matrix takes effect at once even while a state block is being recorded. Record notes only
// which state was set, and EndStateBlock picks up the value later; the other setters work in the
// same way.
HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      ChangeMatrix(state_.world, *matrix, Group::World);
      Record([](StateMask& m) { m.world = true; });
      break;
    case D3DTS_VIEW:
      ChangeMatrix(state_.view, *matrix, Group::View);
      Record([](StateMask& m) { m.view = true; });
      break;
    case D3DTS_PROJECTION:
      ChangeMatrix(state_.projection, *matrix, Group::Projection);
      Record([](StateMask& m) { m.projection = true; });
      break;
    case D3DTS_TEXTURE0:
    case D3DTS_TEXTURE1: {
      // The texture transforms are consecutive values, so D3DTS_TEXTURE1 gives index 1.
      DWORD i = state - D3DTS_TEXTURE0;
      ChangeMatrix(state_.textureMatrix[i], *matrix, Group::TextureMatrix);
      Record([i](StateMask& m) { m.textureMatrix.set(i); });
      break;
    }
    default:
      return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      *matrix = state_.world;
      break;
    case D3DTS_VIEW:
      *matrix = state_.view;
      break;
    case D3DTS_PROJECTION:
      *matrix = state_.projection;
      break;
    case D3DTS_TEXTURE0:
    case D3DTS_TEXTURE1:
      *matrix = state_.textureMatrix[state - D3DTS_TEXTURE0];
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// A viewport may reach the edge but not cross it: X 320 with Width 320 fits a back buffer 640
// wide, Width 321 does not.
HRESULT DeviceCore::SetViewport(const D3DVIEWPORT8* viewport) {
  if (viewport == nullptr || viewport->X + viewport->Width > params_.BackBufferWidth ||
      viewport->Y + viewport->Height > params_.BackBufferHeight)
    return D3DERR_INVALIDCALL;
  ChangeViewport(*viewport);
  Record([](StateMask& m) { m.viewport = true; });
  return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT8* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  ChangeMaterial(*material);
  Record([](StateMask& m) { m.material = true; });
  return D3D_OK;
}

HRESULT DeviceCore::GetMaterial(D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT DeviceCore::SetLight(DWORD index, const D3DLIGHT8* light) {
  // The range test relies on the point, spot and directional types having consecutive values. The
  // index is free, since the lights are kept in a map and need not be numbered without gaps.
  if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  ChangeLight(index, *light);
  Record([index](StateMask& m) { m.lights[index].first = true; });
  return D3D_OK;
}

// An index that was neither set nor switched is an error. The lookup uses find, so asking does not
// create a light.
HRESULT DeviceCore::GetLight(DWORD index, D3DLIGHT8* light) {
  auto it = state_.lights.find(index);
  if (light == nullptr || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT DeviceCore::LightEnable(DWORD index, BOOL enable) {
  ChangeLightEnable(index, enable != 0);
  Record([index](StateMask& m) { m.lights[index].second = true; });
  return D3D_OK;
}

HRESULT DeviceCore::GetLightEnable(DWORD index, BOOL* enable) {
  auto it = state_.lights.find(index);
  if (enable == nullptr || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? 1 : 0;
  return D3D_OK;
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // Only a mixed device switches between software and hardware vertex processing; a
  // software or hardware device keeps the kind it was created with.
  if (state == D3DRS_SOFTWAREVERTEXPROCESSING && (behavior_ & D3DCREATE_MIXED_VERTEXPROCESSING) == 0) {
    value = (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  } else if (state == D3DRS_SOFTWAREVERTEXPROCESSING) {
    // Any nonzero value becomes TRUE, so that going from 1 to 2 does not count as a change.
    value = value != 0 ? TRUE : FALSE;
  }
  ChangeRender(state, value);
  Record([state](StateMask& m) { m.render.set(state); });
  return D3D_OK;
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= kRenderStateCount || value == nullptr) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // Stages past the ones the device keeps are accepted and ignored, as on hardware with
  // fewer stages than the caller asks for.
  if (type >= kTextureStageStateCount) return D3DERR_INVALIDCALL;
  // Comes after the check of the type, so an invalid type fails even for an ignored stage. An
  // ignored stage is not recorded in a state block either.
  if (stage >= kTextureStageCount) return D3D_OK;
  ChangeStage(stage, type, value);
  Record([stage, type](StateMask& m) { m.stage[stage].set(type); });
  return D3D_OK;
}

HRESULT DeviceCore::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= kTextureStageCount || type >= kTextureStageStateCount || value == nullptr) return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

// Swaps the binding and its reference without touching a version; ChangeTexture adds that. The new
// texture is bound first, and the slot already points to it when the old one is unbound, so the
// state never names an object that this Unbind may have destroyed.
void DeviceCore::SetBoundTexture(DWORD stage, Texture* texture) {
  Texture* old = state_.textures[stage];
  if (old == texture) return;
  if (texture != nullptr) texture->Bind();
  state_.textures[stage] = texture;
  if (old != nullptr) old->Unbind();
}

// Keeps the same order as SetBoundTexture and leaves the stride to ChangeStream.
void DeviceCore::SetBoundStream(UINT stream, VertexBuffer* buffer) {
  VertexBuffer* old = state_.streams[stream].buffer;
  if (old == buffer) return;
  if (buffer != nullptr) buffer->Bind();
  state_.streams[stream].buffer = buffer;
  if (old != nullptr) old->Unbind();
}

void DeviceCore::SetBoundIndices(IndexBuffer* indices) {
  IndexBuffer* old = state_.indices;
  if (old == indices) return;
  if (indices != nullptr) indices->Bind();
  state_.indices = indices;
  if (old != nullptr) old->Unbind();
}

HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  // Clearing a stage the device does not have succeeds, so a loop that clears all eight stages of
  // Direct3D passes. Only a real texture there is an error.
  if (stage >= kTextureStageCount) return texture == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
  Texture* t = OwnObject<Texture>(texture);
  // A non-null argument that yields no Texture is refused, as is a texture made by another device.
  // A null argument is valid and empties the stage.
  if (texture != nullptr && (t == nullptr || &t->Device() != this)) return D3DERR_INVALIDCALL;
  ChangeTexture(stage, t);
  Record([stage](StateMask& m) { m.textures.set(stage); });
  return D3D_OK;
}

HRESULT DeviceCore::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (stage >= kTextureStageCount || texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = state_.textures[stage];
  // The caller owns the reference added here and must release it. An empty stage gives null and
  // still succeeds.
  if (*texture != nullptr) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT DeviceCore::ValidateDevice(DWORD* passes) {
  if (passes != nullptr) *passes = 1;
  return D3D_OK;
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream >= kStreamCount) return D3DERR_INVALIDCALL;
  auto* b = OwnObject<VertexBuffer>(buffer);
  if (buffer != nullptr && b == nullptr) return D3DERR_INVALIDCALL;
  ChangeStream(stream, b, stride);
  // A single flag covers all streams, so a block that recorded one stream captures and restores
  // every one of them.
  Record([](StateMask& m) { m.streams = true; });
  return D3D_OK;
}

HRESULT DeviceCore::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (stream >= kStreamCount || buffer == nullptr || stride == nullptr) return D3DERR_INVALIDCALL;
  *buffer = state_.streams[stream].buffer;
  if (*buffer != nullptr) (*buffer)->AddRef();
  *stride = state_.streams[stream].stride;
  return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex) {
  auto* b = OwnObject<IndexBuffer>(indices);
  if (indices != nullptr && b == nullptr) return D3DERR_INVALIDCALL;
  // In Direct3D 8 the base vertex is given with the index buffer and not with the draw, so the two
  // are stored and compared together.
  ChangeIndices(b, baseVertexIndex);
  Record([](StateMask& m) { m.indices = true; });
  return D3D_OK;
}

HRESULT DeviceCore::GetIndices(IDirect3DIndexBuffer8** indices, UINT* baseVertexIndex) {
  if (indices == nullptr || baseVertexIndex == nullptr) return D3DERR_INVALIDCALL;
  *indices = state_.indices;
  if (*indices != nullptr) (*indices)->AddRef();
  *baseVertexIndex = state_.baseVertex;
  return D3D_OK;
}

// Vertex shader handles are odd numbers, so that they never equal a vertex format (whose
// lowest bit is always clear).
HRESULT DeviceCore::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD) {
  // Only fixed-function declarations are taken; a non-null function, which would be vertex shader
  // code, is refused.
  if (handle == nullptr || function != nullptr) return D3DERR_INVALIDCALL;
  VertexLayout layout;
  if (!LayoutFromDeclaration(declaration, layout) || !layout[Input::Position].present) return D3DERR_INVALIDCALL;
  // The shift leaves the lowest bit free for the mark: a counter of 5 gives handle 11, the next
  // one 13.
  DWORD h = (nextShader_++ << 1) | 1u;
  shaders_[h] = layout;
  ObjectCreated(ObjectKind::VertexShader);
  *handle = h;
  return D3D_OK;
}

HRESULT DeviceCore::SetVertexShader(DWORD handle) {
  // An odd handle must name an existing declaration. An even one is accepted as a vertex format
  // without a check here, and LayoutOf decides whether it yields a layout.
  if ((handle & 1u) && shaders_.count(handle) == 0) return D3DERR_INVALIDCALL;
  ChangeShader(handle);
  Record([](StateMask& m) { m.vertexShader = true; });
  return D3D_OK;
}

HRESULT DeviceCore::GetVertexShader(DWORD* handle) {
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = state_.vertexShader;
  return D3D_OK;
}

HRESULT DeviceCore::DeleteVertexShader(DWORD handle) {
  if (shaders_.count(handle) == 0) return D3DERR_INVALIDCALL;
  // Must come before the erase, because layout_ points into the entry about to be removed.
  if (state_.vertexShader == handle) ChangeShader(0);
  shaders_.erase(handle);
  ObjectDestroyed(nullptr, ObjectKind::VertexShader);
  return D3D_OK;
}

// The lowest bit tells declarations from vertex formats, and formats are parsed on first use and
// cached. The pointers handed out are kept in layout_, so entries must stay in place while others
// are added, as they do in the standard maps.
const VertexLayout* DeviceCore::LayoutOf(DWORD h) const {
  if (h & 1u) {
    auto it = shaders_.find(h);
    // Reached when a state block brings back a handle that was deleted after the capture; the
    // device then simply has no layout.
    return it == shaders_.end() ? nullptr : &it->second;
  }
  if (h == 0) return nullptr;
  auto it = fvfLayouts_.find(h);
  if (it == fvfLayouts_.end()) it = fvfLayouts_.emplace(h, LayoutFromFvf(h)).first;
  // A format without a supported position stays in the cache, so it is parsed once, but is
  // reported as having no layout.
  return it->second[Input::Position].present ? &it->second : nullptr;
}

// ---- State blocks ---------------------------------------------------------------------

void DeviceCore::ReleaseBlockReferences(StateBlock& block) {
  // Gives back the references CaptureInto took. A block has to pass through here before it is
  // erased, or its resources would keep the extra Bind. The pointers are cleared afterwards, so a
  // repeated call is harmless.
  for (auto* t : block.values.textures)
    if (t != nullptr) t->Unbind();
  for (auto& s : block.values.streams)
    if (s.buffer != nullptr) s.buffer->Unbind();
  if (block.values.indices != nullptr) block.values.indices->Unbind();
  block.values.textures.fill(nullptr);
  for (auto& s : block.values.streams) s.buffer = nullptr;
  block.values.indices = nullptr;
}

// Copies just what the mask names, so one routine serves recorded blocks, full blocks and later
// captures. Fields outside the mask may be stale, but ApplyStateBlock goes by the same mask and
// does not read them.
void DeviceCore::CaptureInto(StateBlock& block) {
  const StateMask& m = block.mask;
  DeviceState& v = block.values;
  for (DWORD i = 0; i < kRenderStateCount; ++i)
    if (m.render[i]) v.render[i] = state_.render[i];
  for (DWORD s = 0; s < kTextureStageCount; ++s) {
    for (DWORD i = 0; i < kTextureStageStateCount; ++i)
      if (m.stage[s][i]) v.stage[s][i] = state_.stage[s][i];
    if (m.textureMatrix[s]) v.textureMatrix[s] = state_.textureMatrix[s];
    if (m.textures[s]) {
      // On a repeated capture the slot may already hold a texture, perhaps the same one. Binding
      // the new before unbinding the old keeps a shared object from losing its last reference in
      // between.
      Texture* old = v.textures[s];
      v.textures[s] = state_.textures[s];
      if (v.textures[s] != nullptr) v.textures[s]->Bind();
      if (old != nullptr) old->Unbind();
    }
  }
  if (m.world) v.world = state_.world;
  if (m.view) v.view = state_.view;
  if (m.projection) v.projection = state_.projection;
  if (m.viewport) v.viewport = state_.viewport;
  if (m.material) v.material = state_.material;
  for (auto& [index, which] : m.lights) {
    auto it = state_.lights.find(index);
    // A light in the mask may no longer exist, for instance after a Reset emptied the table. It is
    // skipped, and the block keeps what it captured earlier, if anything.
    if (it == state_.lights.end()) continue;
    // The two flags are separate because SetLight and LightEnable are recorded separately. Edit
    // gives the block a table of its own if it was shared, so the device's lights are not altered.
    if (which.first) v.lights.Edit(index).light = it->second.light;
    if (which.second) v.lights.Edit(index).enabled = it->second.enabled;
  }
  if (m.vertexShader) v.vertexShader = state_.vertexShader;
  if (m.streams) {
    for (UINT i = 0; i < kStreamCount; ++i) {
      VertexBuffer* old = v.streams[i].buffer;
      v.streams[i] = state_.streams[i];
      if (v.streams[i].buffer != nullptr) v.streams[i].buffer->Bind();
      if (old != nullptr) old->Unbind();
    }
  }
  if (m.indices) {
    IndexBuffer* old = v.indices;
    v.indices = state_.indices;
    v.baseVertex = state_.baseVertex;
    if (v.indices != nullptr) v.indices->Bind();
    if (old != nullptr) old->Unbind();
  }
}

HRESULT DeviceCore::BeginStateBlock() {
  // Recordings do not nest, and while one is open, blocks cannot be created in one step, captured
  // or applied.
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = std::make_unique<StateBlock>();
  return D3D_OK;
}

HRESULT DeviceCore::EndStateBlock(DWORD* token) {
  // A null token fails before anything is moved, so the recording stays open and the call can be
  // repeated.
  if (!recording_ || token == nullptr) return D3DERR_INVALIDCALL;
  // The move leaves recording_ empty, which is what ends the recording.
  std::unique_ptr<StateBlock> block = std::move(recording_);
  // The block holds the values the recorded calls left, which are the current ones.
  CaptureInto(*block);
  DWORD t = nextBlock_++;
  blocks_[t] = std::move(block);
  ObjectCreated(ObjectKind::StateBlock);
  *token = t;
  return D3D_OK;
}

HRESULT DeviceCore::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
  if (token == nullptr || recording_ || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE) return D3DERR_INVALIDCALL;
  auto block = std::make_unique<StateBlock>();
  StateMask& m = block->mask;
  m.render.set();
  for (auto& s : m.stage) s.set();
  m.textures.set();
  m.textureMatrix.set();
  m.world = m.view = m.projection = m.viewport = m.material = true;
  // Only the lights that exist now enter the mask, so applying the block leaves lights created
  // later as they are.
  for (const auto& [index, slot] : state_.lights) m.lights[index] = {true, true};
  m.vertexShader = m.streams = m.indices = true;
  CaptureInto(*block);
  DWORD t = nextBlock_++;
  blocks_[t] = std::move(block);
  ObjectCreated(ObjectKind::StateBlock);
  *token = t;
  return D3D_OK;
}

HRESULT DeviceCore::CaptureStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
  CaptureInto(*it->second);
  return D3D_OK;
}

// Applying a block changes only the states whose values differ from the block's.
HRESULT DeviceCore::ApplyStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (it == blocks_.end() || recording_) return D3DERR_INVALIDCALL;
  const StateMask& m = it->second->mask;
  const DeviceState& v = it->second->values;
  // The Change helpers keep versions and references right. Nothing is reported to Record, since no
  // recording can be open at this point.
  for (DWORD i = 0; i < kRenderStateCount; ++i)
    if (m.render[i]) ChangeRender(i, v.render[i]);
  for (DWORD s = 0; s < kTextureStageCount; ++s) {
    for (DWORD i = 0; i < kTextureStageStateCount; ++i)
      if (m.stage[s][i]) ChangeStage(s, i, v.stage[s][i]);
    if (m.textureMatrix[s]) ChangeMatrix(state_.textureMatrix[s], v.textureMatrix[s], Group::TextureMatrix);
    if (m.textures[s]) ChangeTexture(s, v.textures[s]);
  }
  if (m.world) ChangeMatrix(state_.world, v.world, Group::World);
  if (m.view) ChangeMatrix(state_.view, v.view, Group::View);
  if (m.projection) ChangeMatrix(state_.projection, v.projection, Group::Projection);
  if (m.viewport) ChangeViewport(v.viewport);
  if (m.material) ChangeMaterial(v.material);
  for (auto& [index, which] : m.lights) {
    auto vit = v.lights.find(index);
    // A light that the capture had to skip has no value to apply.
    if (vit == v.lights.end()) continue;
    if (which.first) ChangeLight(index, vit->second.light);
    // For a block that recorded only LightEnable, the switch changes and the light itself stays as
    // the device has it.
    if (which.second) ChangeLightEnable(index, vit->second.enabled);
  }
  if (m.vertexShader) ChangeShader(v.vertexShader);
  if (m.streams)
    for (UINT i = 0; i < kStreamCount; ++i) ChangeStream(i, v.streams[i].buffer, v.streams[i].stride);
  if (m.indices) ChangeIndices(v.indices, v.baseVertex);
  return D3D_OK;
}

// Unlike capturing and applying, deleting is allowed while another block is being recorded.
HRESULT DeviceCore::DeleteStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return D3DERR_INVALIDCALL;
  ReleaseBlockReferences(*it->second);
  blocks_.erase(it);
  ObjectDestroyed(nullptr, ObjectKind::StateBlock);
  return D3D_OK;
}

// ---- Drawing -------------------------------------------------------------------------

bool DeviceCore::CanDraw() const { return !lost_ && inScene_; }

// Lighting needs a normal, so a layout without one is drawn unlit even with D3DRS_LIGHTING on.
bool DeviceCore::DrawIsLit() const {
  return state_.render[D3DRS_LIGHTING] != 0 && layout_ != nullptr && !layout_->pretransformed &&
         (*layout_)[Input::Normal].present;
}

// Caches its choice by version. If neither lights nor world matrix changed, the last choice is
// returned; a new world matrix alone chooses again from the existing list; a changed light
// rebuilds the list first. The reference leads to chosen_, whose contents the next choice
// overwrites.
const ActiveLights& DeviceCore::ChooseLights() {
  const bool changed = lightListAt_ != Version(Group::Lights);
  if (changed) {
    lightList_.Rebuild(state_.lights);
    lightListAt_ = Version(Group::Lights);
  } else if (chosenAtWorld_ == Version(Group::World)) {
    return chosen_;
  }
  // Each object is lit by the lights nearest its own origin (the world transform's
  // translation), so that a building or object takes the light of its neighbours
  // whatever the camera looks at, and the choice moves only with the object.
  const D3DMATRIX& w = state_.world;
  ActiveLights next;
  lightList_.Choose(D3DVECTOR{w._41, w._42, w._43}, next);
  // Moves only when the outcome differs, so objects lit by the same lights share a version. A
  // changed light counts even if the same ones are picked, because its colour may be new. Zero
  // means that nothing was chosen yet, and the common counter keeps either version from repeating
  // a number.
  if (changed || chosenVersion_ == 0 || !next.SameLights(chosen_)) chosenVersion_ = ++lightChoices_;
  // Does not look at whether a light changed, so an edit that leaves the kinds the same leaves
  // this version alone.
  if (chosenKindsVersion_ == 0 || !next.SameKinds(chosen_)) chosenKindsVersion_ = ++lightChoices_;
  chosen_ = next;
  chosenAtWorld_ = Version(Group::World);
  return chosen_;
}

void DeviceCore::Submit(DrawCall& call) {
  if (DrawIsLit()) {
    const ActiveLights& lights = ChooseLights();
    const UINT leftOut = UINT(lights.LeftOut());
    // Two draws that leave out 2 and 3 lights give a mostLeftOut of 3 and a leftOut of 5: one is
    // the peak of a single draw, the other the sum over the scene.
    ++lightStats_.litDraws;
    lightStats_.mostUsed = std::max(lightStats_.mostUsed, UINT(lights.count));
    lightStats_.mostLeftOut = std::max(lightStats_.mostLeftOut, leftOut);
    lightStats_.leftOut += leftOut;
    // Points into the device's cache, so it describes this draw only until lights are chosen
    // again. An unlit draw leaves the field at its initial value.
    call.lights = &lights;
  }
  DoDraw(call);
}

// How many vertices every stream the current layout reads holds; -1 when one of them has
// no buffer or no stride. Worked out again only after the streams or the shader changed.
std::int64_t DeviceCore::HeldVertices() {
  // Relies on a buffer keeping its size while it is bound, since a new size would move neither
  // version.
  if (heldAt_[0] == Version(Group::Streams) && heldAt_[1] == Version(Group::Shader)) return held_;
  heldAt_ = {Version(Group::Streams), Version(Group::Shader)};
  // Starts without a limit, and each input present can only lower it. With no layout the value
  // stays at the maximum, so callers must test for a layout themselves.
  held_ = std::numeric_limits<std::int64_t>::max();
  if (layout_ == nullptr) return held_;
  for (const InputSource& in : layout_->inputs) {
    if (!in.present) continue;
    const StreamBinding& b = state_.streams[in.stream];
    // Differs from 0 in that StreamsHold then refuses even an empty range.
    if (b.buffer == nullptr || b.stride == 0) return held_ = -1;
    // The last vertex needs room only up to the end of its element, not a full stride. For 80
    // bytes, stride 32 and a FLOAT3 at offset 0, first is 12 and (80 - 12) / 32 + 1 gives 3
    // vertices, where 80 / 32 would give 2. The size is compared first because the unsigned
    // subtraction would wrap.
    const size_t size = b.buffer->Data().bytes.size(), first = size_t(in.offset) + TypeBytes(in.type);
    held_ = std::min<std::int64_t>(held_, size < first ? 0 : std::int64_t((size - first) / b.stride) + 1);
  }
  return held_;
}

// Whether every stream the current layout reads holds `vertexEnd` vertices.
bool DeviceCore::StreamsHold(std::uint64_t vertexEnd) {
  const std::int64_t held = HeldVertices();
  return held >= 0 && vertexEnd <= std::uint64_t(held);
}

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
  const VertexLayout* layout = CurrentLayout();
  DrawCall call;
  call.type = type;
  call.primitiveCount = primitiveCount;
  call.startVertex = startVertex;
  // A draw that would read past a stream's end is refused instead of reading stray memory.
  if (layout == nullptr || !StreamsHold(std::uint64_t(startVertex) + call.VertexCount())) return D3DERR_INVALIDCALL;
  // A lost device accepts the draw and does nothing, so the application learns of the loss from
  // Present or TestCooperativeLevel. The arguments were judged before this, so a bad draw fails
  // whether or not the device is lost.
  if (!inScene_ && !lost_) return D3DERR_INVALIDCALL;
  if (CanDraw() && primitiveCount > 0) Submit(call);
  return D3D_OK;
}

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
  const VertexLayout* layout = CurrentLayout();
  IndexBuffer* ib = state_.indices;
  DrawCall call;
  call.type = type;
  call.primitiveCount = primitiveCount;
  call.indexed = true;
  call.minIndex = minIndex;
  call.numVertices = numVertices;
  call.startIndex = startIndex;
  call.baseVertex = state_.baseVertex;
  if (layout == nullptr || ib == nullptr) return D3DERR_INVALIDCALL;
  const UINT count = call.VertexCount();
  // Two triangles in a list read 6 indices, so starting at index 30 needs a buffer of at least 36.
  if (size_t(startIndex) + count > ib->IndexCount()) return D3DERR_INVALIDCALL;
  // Every index must lie in minIndex .. minIndex + numVertices - 1, and those vertices
  // (after the base vertex) inside the streams.
  if (!ib->IndicesWithin(startIndex, count, minIndex, std::uint64_t(minIndex) + numVertices)) return D3DERR_INVALIDCALL;
  // The sum is the end of the range after the base vertex: base 100, minIndex 0 and 4 vertices
  // need streams that hold 104.
  if (!StreamsHold(std::uint64_t(state_.baseVertex) + minIndex + numVertices)) return D3DERR_INVALIDCALL;
  if (!inScene_ && !lost_) return D3DERR_INVALIDCALL;
  if (CanDraw() && primitiveCount > 0) Submit(call);
  return D3D_OK;
}

// Runs a range of source vertices through ProcessVertexRange and writes the results into a buffer.
// Nothing is drawn, so no scene is needed. The source must not be in screen space yet, and the
// destination must be in a screen-space format.
HRESULT DeviceCore::ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount, IDirect3DVertexBuffer8* dest,
                                    DWORD) {
  auto* out = OwnObject<VertexBuffer>(dest);
  const VertexLayout* layout = CurrentLayout();
  if (out == nullptr || layout == nullptr || layout->pretransformed) return D3DERR_INVALIDCALL;
  // The destination is described by its own format and not by the current shader, so a buffer
  // created with format 0 is refused.
  const VertexLayout* outLayout = LayoutOf(out->Fvf());
  if (outLayout == nullptr || !outLayout->pretransformed) return D3DERR_INVALIDCALL;
  std::vector<BYTE>& bytes = out->Data().bytes;
  // Ten vertices written from index 5 with a stride of 32 need 15 * 32 = 480 bytes.
  if ((size_t(destIndex) + vertexCount) * outLayout->fvfStride > bytes.size()) return D3DERR_INVALIDCALL;
  if (!StreamsHold(std::uint64_t(srcStartIndex) + vertexCount)) return D3DERR_INVALIDCALL;
  ProcessVertexRange(state_, ChooseLights(), *layout, srcStartIndex, vertexCount, *outLayout,
                     bytes.data() + size_t(destIndex) * outLayout->fvfStride);
  // The whole buffer is marked dirty, which is wider than the range written, and the raised
  // version tells the new contents from the old.
  out->Data().dirtyFirst = 0;
  out->Data().dirtyLast = static_cast<UINT>(bytes.size());
  ++out->version;
  return D3D_OK;
}

const LightTable::Map& LightTable::Table() const {
  // A table that was never edited has no map. One shared empty map lets callers search and iterate
  // without a test of their own.
  static const Map empty;
  return map_ ? *map_ : empty;
}

// Copies of a table share one map until one of them is edited; the copy made here leaves the
// others with their old lights. Iterators and references taken earlier may belong to the former
// map. An index not yet present gets a new slot.
LightSlot& LightTable::Edit(DWORD index) {
  if (!map_)
    map_ = std::make_shared<Map>();
  else if (map_.use_count() > 1)
    map_ = std::make_shared<Map>(*map_);
  return (*map_)[index];
}

}  // namespace gfx

// Takes the stride from the same walk that sets the offsets, so the two cannot disagree: XYZRHW |
// DIFFUSE | TEX1 gives 16 + 4 + 8 = 28.
UINT FvfVertexSize(DWORD fvf) { return gfx::LayoutFromFvf(fvf).fvfStride; }
