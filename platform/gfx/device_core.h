// The part of the device that both backends share: resources kept in memory with their
// reference counts, every state the game sets (render states, stages, transforms, lights,
// material, streams), state blocks, vertex declarations, the lost-device cycle and the CPU
// vertex pipeline behind ProcessVertices. A backend derives from DeviceCore and supplies
// the drawing (OpenGL) or the recording.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/light_list.h"

namespace gfx {

class DeviceCore;

// Counts of creates and destroys per kind of object, kept by the backend's factory.
struct ObjectCounts {
  int created = 0;
  int destroyed = 0;
  int Live() const { return created - destroyed; }
};
enum class ObjectKind { Device, Texture, Surface, VertexBuffer, IndexBuffer, StateBlock, VertexShader, Count };

// Shared reference counting of every resource. The public count is what AddRef and Release
// report; the device's bindings (stages, streams, indices) hold the object separately so
// that a released but still bound object lives until it is unbound, as in Direct3D.
class ResourceBase {
 public:
  explicit ResourceBase(DeviceCore& device, ObjectKind kind);
  virtual ~ResourceBase();
  DWORD AddRefPublic() {
    if (publicCount_++ == 0) HoldDevice();
    return publicCount_;
  }
  DWORD ReleasePublic();
  void Bind() { ++bindCount_; }
  // Counts the object among the device's default-pool objects while it has outside
  // references (a reset needs them all released first).
  void MarkDefaultPool();
  void Unbind();
  DeviceCore& Device() const { return device_; }
  ObjectKind Kind() const { return kind_; }
  // Incremented whenever the contents change, so a backend knows when to upload again.
  std::uint64_t version = 1;
  // The backend's object for this resource (a GL name, for example), owned by the backend.
  std::uint32_t backendName = 0;
  std::uint64_t backendVersion = 0;
  // Sampler settings a backend last applied to its object.
  std::array<DWORD, 6> backendSampler{};

 private:
  void HoldDevice();
  void MaybeDestroy();
  DeviceCore& device_;
  ObjectKind kind_;
  DWORD publicCount_ = 1;
  DWORD bindCount_ = 0;
  bool defaultPool_ = false;
};

// Bytes a texel of a format takes; 0 for formats the device does not keep.
UINT FormatBytes(D3DFORMAT format);
// Reads one texel of a format as A8R8G8B8 (formats without alpha read as opaque).
DWORD ReadTexelArgb(D3DFORMAT format, const BYTE* texel);

// One mip level or image surface: its pixels in memory.
struct SurfaceData {
  UINT width = 0, height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<BYTE> bytes;
  UINT Pitch() const { return width * FormatBytes(format); }
};

class Surface;

class Texture final : public IDirect3DTexture8, public ResourceBase {
 public:
  Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  DWORD AddRef() override { return AddRefPublic(); }
  DWORD Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD priority) override;
  DWORD GetPriority() override { return priority_; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD lod) override;
  DWORD GetLOD() override { return lod_; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override {
    ++version;
    return D3D_OK;
  }

  const SurfaceData& Level(UINT i) const { return levels_[i]; }
  SurfaceData& MutableLevel(UINT i) { return levels_[i]; }
  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  void MarkChanged() { ++version; }

 private:
  std::vector<SurfaceData> levels_;
  std::vector<bool> locked_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  DWORD usage_;
  DWORD priority_ = 0;
  DWORD lod_ = 0;
};

// An image surface, the back buffer, or a view of one texture level (which keeps the
// texture alive while the view lives).
class Surface final : public IDirect3DSurface8, public ResourceBase {
 public:
  Surface(DeviceCore& device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage);
  Surface(DeviceCore& device, Texture& owner, UINT level);
  ~Surface() override;
  DWORD AddRef() override { return AddRefPublic(); }
  DWORD Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  SurfaceData& Data();
  const SurfaceData& Data() const { return const_cast<Surface*>(this)->Data(); }
  // Set by the backend for the back buffer: filled with the picture when locked.
  bool isBackBuffer = false;

 private:
  SurfaceData own_;
  Texture* owner_ = nullptr;
  UINT level_ = 0;
  D3DPOOL pool_;
  DWORD usage_;
  bool locked_ = false;
};

// Vertex and index buffers share their storage and locking rules.
class BufferData {
 public:
  BufferData(UINT length, DWORD usage, D3DPOOL pool) : bytes(length), usage_(usage), pool_(pool) {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags, std::uint64_t& version);
  HRESULT Unlock();
  std::vector<BYTE> bytes;
  DWORD Usage() const { return usage_; }
  D3DPOOL Pool() const { return pool_; }
  // The byte range written since the backend last uploaded it (empty when first == last).
  UINT dirtyFirst = 0, dirtyLast = 0;
  bool discarded = false;

 private:
  DWORD usage_;
  D3DPOOL pool_;
  bool locked_ = false;
};

// The parts of vertex and index buffers that are the same: counting, locking, priority.
template <class Interface>
class BufferResource : public Interface, public ResourceBase {
 public:
  BufferResource(DeviceCore& device, ObjectKind kind, UINT length, DWORD usage, D3DPOOL pool)
      : ResourceBase(device, kind), data_(length, usage, pool) {}
  DWORD AddRef() override { return AddRefPublic(); }
  DWORD Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD SetPriority(DWORD priority) override {
    DWORD old = priority_;
    priority_ = priority;
    return old;
  }
  DWORD GetPriority() override { return priority_; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return data_.Lock(offset, size, data, flags, version);
  }
  HRESULT Unlock() override { return data_.Unlock(); }
  BufferData& Data() { return data_; }

 protected:
  BufferData data_;

 private:
  DWORD priority_ = 0;
};

class VertexBuffer final : public BufferResource<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(DeviceCore& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : BufferResource(device, ObjectKind::VertexBuffer, length, usage, pool), fvf_(fvf) {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  DWORD Fvf() const { return fvf_; }

 private:
  DWORD fvf_;
};

// The smallest and largest index of every run of indices in an index buffer, kept at two
// sizes of run, so that the range of any span of indices is known without reading them
// all. Brought up to date for the bytes a lock covered when the buffer is unlocked.
class IndexRanges {
 public:
  static constexpr size_t kBlock = 64;  // indices a block summarises
  static constexpr size_t kGroup = 64;  // blocks a group summarises
  void Reset(size_t indexCount);
  // Reads the indices of blocks first .. last - 1 again, and their groups.
  void Update(const BYTE* data, bool wide, size_t firstIndex, size_t lastIndex);
  // The smallest and largest of indices first .. last - 1 (first < last).
  void Span(const BYTE* data, bool wide, size_t first, size_t last, DWORD& low, DWORD& high) const;

 private:
  std::vector<DWORD> blockLow_, blockHigh_, groupLow_, groupHigh_;
  size_t count_ = 0;
};

class IndexBuffer final : public BufferResource<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  D3DFORMAT Format() const { return format_; }
  UINT IndexBytes() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
  UINT IndexCount() const { return UINT(data_.bytes.size() / IndexBytes()); }
  // Whether each of the `count` indices from `start` (all inside the buffer) lies in
  // low .. high - 1.
  bool IndicesWithin(UINT start, UINT count, std::uint64_t low, std::uint64_t high);

 private:
  D3DFORMAT format_;
  IndexRanges ranges_;
  // The index range a lock for writing covers, summarised again at its unlock.
  size_t lockedFirst_ = 0, lockedLast_ = 0;
  // The span asked about last and its range, while the contents stay the same.
  UINT askedStart_ = 0, askedCount_ = 0;
  DWORD askedLow_ = 0, askedHigh_ = 0;
  bool asked_ = false;
};

// The device's own object behind an interface pointer, null for anything else: a look at
// the dynamic type, which costs less than a dynamic_cast on every state call.
template <class Object, class Interface>
Object* OwnObject(Interface* p) {
  static_assert(std::is_final_v<Object>, "only an exact type can be told by its type id");
  return p != nullptr && typeid(*p) == typeid(Object) ? static_cast<Object*>(p) : nullptr;
}

// Where each vertex input comes from: a stream, a byte offset in its vertices and a type.
enum class Input { Position, Normal, Diffuse, Specular, Tex0, Tex1, Position2, Normal2, PointSize, Count };
struct InputSource {
  bool present = false;
  UINT stream = 0;
  UINT offset = 0;
  DWORD type = D3DVSDT_FLOAT3;  // D3DVSDT_* (positions with rhw are FLOAT4)
};
struct VertexLayout {
  std::array<InputSource, static_cast<size_t>(Input::Count)> inputs{};
  bool pretransformed = false;  // XYZRHW positions
  UINT fvfStride = 0;           // stride of a flexible vertex format, 0 for declarations
  const InputSource& operator[](Input i) const { return inputs[static_cast<size_t>(i)]; }
  InputSource& operator[](Input i) { return inputs[static_cast<size_t>(i)]; }
};
// The layout of a flexible vertex format in stream 0.
VertexLayout LayoutFromFvf(DWORD fvf);
// The layout of a declaration; false when a token is not understood.
bool LayoutFromDeclaration(const DWORD* tokens, VertexLayout& layout);

struct LightSlot {
  D3DLIGHT8 light{};
  bool enabled = false;
};

// The lights by index. Copies share one table until one of them changes it, so that a
// copy of the device state (a recorded draw, a state block) does not copy the lights.
class LightTable {
 public:
  using Map = std::map<DWORD, LightSlot>;
  Map::const_iterator begin() const { return Table().begin(); }
  Map::const_iterator end() const { return Table().end(); }
  Map::const_iterator find(DWORD index) const { return Table().find(index); }
  // The slot of `index`, made when missing; the table is first made this copy's own.
  LightSlot& Edit(DWORD index);

 private:
  const Map& Table() const;
  std::shared_ptr<Map> map_;
};

struct StreamBinding {
  VertexBuffer* buffer = nullptr;
  UINT stride = 0;
};
constexpr UINT kStreamCount = 4;

// Every state the device keeps between calls.
struct DeviceState {
  std::array<DWORD, kRenderStateCount> render{};
  std::array<std::array<DWORD, kTextureStageStateCount>, kTextureStageCount> stage{};
  std::array<Texture*, kTextureStageCount> textures{};
  D3DMATRIX world{}, view{}, projection{};
  std::array<D3DMATRIX, kTextureStageCount> textureMatrix{};
  D3DVIEWPORT8 viewport{};
  D3DMATERIAL8 material{};
  LightTable lights;
  DWORD vertexShader = 0;
  std::array<StreamBinding, kStreamCount> streams{};
  IndexBuffer* indices = nullptr;
  UINT baseVertex = 0;
};

// Which states a state block holds.
struct StateMask {
  std::bitset<kRenderStateCount> render;
  std::array<std::bitset<kTextureStageStateCount>, kTextureStageCount> stage;
  std::bitset<kTextureStageCount> textures;
  bool world = false, view = false, projection = false, viewport = false, material = false;
  std::bitset<kTextureStageCount> textureMatrix;
  std::map<DWORD, std::pair<bool, bool>> lights;  // index -> (light set, enable set)
  bool vertexShader = false, streams = false, indices = false;
};

// A draw as the backend receives it, with Direct3D's meaning of the counts.
struct DrawCall {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitiveCount = 0;
  bool indexed = false;
  UINT startVertex = 0;                                                // non-indexed: first vertex
  UINT minIndex = 0, numVertices = 0, startIndex = 0, baseVertex = 0;  // indexed
  const ActiveLights* lights = nullptr;                                // a lit draw: the lights it uses
  UINT VertexCount() const;                                            // vertices or indices the draw reads
};
UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Transforms, lights (with `lights`) and fogs vertices of the current streams as the
// fixed-function pipeline does, into a pre-transformed layout (ProcessVertices). `state`
// and `layout` (the source's) must hold every vertex asked for.
void ProcessVertexRange(const DeviceState& state, const ActiveLights& lights, const VertexLayout& layout, UINT first,
                        UINT count, const VertexLayout& outLayout, BYTE* out);

// How the bounded light list cut the lights down in the scene drawn since the last
// BeginScene: lit draws, the most lights one draw used, and the enabled lights left out
// (the most in one draw, and over all draws).
struct LightStatistics {
  UINT litDraws = 0;
  UINT mostUsed = 0;
  UINT mostLeftOut = 0;
  UINT leftOut = 0;
};

D3DCOLORVALUE ColorFromArgb(D3DCOLOR c);
D3DCOLOR ArgbFromColor(const D3DCOLORVALUE& c);
float FloatOf(DWORD bits);
DWORD BitsOf(float value);
// Row-vector product a * b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX IdentityMatrix();

class DeviceCore : public IDirect3DDevice8 {
 public:
  DeviceCore(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params);
  ~DeviceCore() override;

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override { return 256u << 20; }
  HRESULT ResourceManagerDiscardBytes(DWORD) override { return D3D_OK; }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* image) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirty) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD* passes) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount, IDirect3DVertexBuffer8* dest,
                          DWORD flags) override;
  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** indices, UINT* baseVertexIndex) override;

  // The capabilities both backends share.
  static D3DCAPS8 CommonCaps();
  const DeviceState& State() const { return state_; }
  // The layout of the current vertex shader or vertex format; null when unknown.
  const VertexLayout* CurrentLayout() const { return layout_; }
  const D3DPRESENT_PARAMETERS& PresentParams() const { return params_; }
  DWORD BehaviorFlags() const { return behavior_; }
  HWND FocusWindow() const { return focus_; }
  bool CursorShown() const { return cursorShown_; }
  UINT CursorHotSpotX() const { return cursorHotX_; }
  UINT CursorHotSpotY() const { return cursorHotY_; }
  const SurfaceData& CursorImage() const { return cursorImage_; }
  bool InScene() const { return inScene_; }
  bool Lost() const { return lost_; }
  // Grows with every state change, so a backend can skip work when nothing changed. A
  // state set to the value it has is no change.
  std::uint64_t ChangeCount() const { return changes_; }
  // The change count at the last change of one group of states. The finer groups say
  // which part of the pipeline a change reaches.
  enum class Group {
    World,
    View,
    Projection,
    TextureMatrix,
    Viewport,
    Material,
    Lights,         // any light or its enable
    Render,         // any render state
    RenderProgram,  // the states that choose the vertex and pixel processing (lighting, fog modes, alpha test, ...)
    RenderRaster,   // depth, culling, blending, dithering, colour writes
    // The numbers the processing reads, one group for each uniform they go to.
    Ambient,
    FogRange,  // start, end, density
    FogColor,
    Points,  // size, its bounds and the scale factors
    TextureFactor,
    AlphaRef,
    Tween,
    Stage,         // any texture stage state
    StageProgram,  // the stages' operations and arguments, coordinate indices and transform flags
    Textures,      // any texture binding
    TextureSlots,  // which stages hold a texture
    Streams,
    Indices,
    Shader,
    Count
  };
  std::uint64_t Version(Group group) const { return versions_[static_cast<size_t>(group)]; }

  // The versions of the lights chosen for the last lit draw (or ProcessVertices): the
  // first changes with the lights chosen or their values, the second only with the kinds
  // of light in the slots (which the program depends on).
  std::uint64_t ChosenLightsVersion() const { return chosenVersion_; }
  std::uint64_t ChosenKindsVersion() const { return chosenKindsVersion_; }
  const LightStatistics& LightStats() const { return lightStats_; }

  // Default-pool resources with outside references.
  int defaultPoolObjects = 0;
  // Called by resources as they come and go.
  virtual void ObjectCreated(ObjectKind kind) = 0;
  virtual void ObjectDestroyed(ResourceBase* object, ObjectKind kind) = 0;

 protected:
  // Backend hooks.
  virtual void FillCaps(D3DCAPS8& caps) const = 0;
  virtual void DoClear(DWORD flags, D3DCOLOR color, float z) = 0;
  virtual void DoDraw(const DrawCall& call) = 0;
  virtual void DoPresent() = 0;
  virtual void DoReset() = 0;
  // The cursor image and hot spot (imageChanged) or its visibility changed.
  virtual void CursorChanged(bool /*imageChanged*/) {}
  // Copies the current picture into the back-buffer surface before it is read.
  virtual void ReadBackBuffer(SurfaceData& target) = 0;
  // Whether the device's window cannot be presented to now (a minimised full-screen window
  // or one without focus).
  virtual bool PresentationBlocked() const;
  // Called before the device itself is destroyed, so backends drop their objects first.
  void ReleaseAllBindings();
  void ApplyDefaultStates();
  D3DPRESENT_PARAMETERS params_;

 private:
  struct StateBlock {
    StateMask mask;
    DeviceState values;
  };
  template <class Mark>
  void Record(Mark&& mark) {
    if (recording_) mark(recording_->mask);
  }
  void Touch(Group group) { versions_[static_cast<size_t>(group)] = ++changes_; }
  void TouchAll();
  // Each sets one state and marks its groups changed, unless it has that value already.
  void ChangeRender(DWORD state, DWORD value);
  void ChangeStage(DWORD stage, DWORD type, DWORD value);
  void ChangeMatrix(D3DMATRIX& target, const D3DMATRIX& value, Group group);
  void ChangeViewport(const D3DVIEWPORT8& value);
  void ChangeMaterial(const D3DMATERIAL8& value);
  void ChangeLight(DWORD index, const D3DLIGHT8& value);
  void ChangeLightEnable(DWORD index, bool enable);
  void ChangeTexture(DWORD stage, Texture* texture);
  void ChangeStream(UINT stream, VertexBuffer* buffer, UINT stride);
  void ChangeIndices(IndexBuffer* indices, UINT baseVertex);
  void ChangeShader(DWORD handle);
  const VertexLayout* LayoutOf(DWORD handle) const;
  std::int64_t HeldVertices();
  bool StreamsHold(std::uint64_t vertexEnd);
  void CaptureInto(StateBlock& block);
  void ReleaseBlockReferences(StateBlock& block);
  void SetBoundTexture(DWORD stage, Texture* texture);
  void SetBoundStream(UINT stream, VertexBuffer* buffer);
  void SetBoundIndices(IndexBuffer* indices);
  bool CanDraw() const;
  // Whether a draw with the current states is lit: lighting on, and vertices with normals
  // that are not pre-transformed.
  bool DrawIsLit() const;
  // The lights the current states choose for a draw; worked out again only after the
  // world transform or the lights changed.
  const ActiveLights& ChooseLights();
  // Hands a draw to the backend with the lights it uses (a lit draw), counted in the
  // light statistics.
  void Submit(DrawCall& call);

  HWND focus_;
  DWORD behavior_;
  DWORD refCount_ = 1;
  std::uint64_t changes_ = 1;
  std::array<std::uint64_t, static_cast<size_t>(Group::Count)> versions_{};
  DeviceState state_;
  bool lost_ = false;
  bool inScene_ = false;
  bool cursorShown_ = false;
  UINT cursorHotX_ = 0, cursorHotY_ = 0;
  SurfaceData cursorImage_;
  std::map<DWORD, std::unique_ptr<StateBlock>> blocks_;
  std::unique_ptr<StateBlock> recording_;
  DWORD nextBlock_ = 1;
  std::map<DWORD, VertexLayout> shaders_;
  DWORD nextShader_ = 1;
  mutable std::map<DWORD, VertexLayout> fvfLayouts_;
  // The layout of the current vertex shader or format (null when unknown).
  const VertexLayout* layout_ = nullptr;
  // The vertices the streams hold for it, and the versions of streams and shader then.
  std::int64_t held_ = 0;
  std::array<std::uint64_t, 2> heldAt_{};
  // The enabled lights as of the lights' version `lightListAt_`, and the lights chosen
  // from them for the world transform's version `chosenAtWorld_`.
  LightList lightList_;
  std::uint64_t lightListAt_ = ~std::uint64_t(0), chosenAtWorld_ = ~std::uint64_t(0);
  ActiveLights chosen_;
  std::uint64_t lightChoices_ = 0, chosenVersion_ = 0, chosenKindsVersion_ = 0;
  LightStatistics lightStats_;

 protected:
  Surface* backBuffer_ = nullptr;
};

}  // namespace gfx
