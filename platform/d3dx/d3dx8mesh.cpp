/*
 * Holds triangle meshes in system memory and draws them through device buffers that are created on
 * the first draw. The vectors in the mesh are the master copy: locks hand out pointers into them
 * and set dirty flags, and DrawSubset uploads what is marked before it draws. The attribute ranges
 * are derived from the face attributes and indices and rebuilt on demand. The loader parses a
 * model file, fills a new mesh directly and packs adjacency and materials into byte buffers.
 * Normals are computed through the public mesh interface alone.
 */
#include "platform/d3dx/d3dx8mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx8_file_bytes.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/d3dx/xfile.h"
#include "platform/gfx/device_core.h"

namespace {

// Byte offsets of the components of a flexible vertex format; -1 when absent.
struct FvfOffsets {
  int position = -1, normal = -1, diffuse = -1, specular = -1;
  unsigned texCount = 0;
  int tex = -1;  // first pair; pair k at tex + 8 k
  unsigned stride = 0;
};

// The device's reading of the format gives the offsets; texture-coordinate pairs follow
// each other from the first.
FvfOffsets OffsetsOf(DWORD fvf) {
  // Taking the offsets from the device's own layout keeps the bytes written here in step with what
  // the device reads when it draws.
  const gfx::VertexLayout layout = gfx::LayoutFromFvf(fvf);
  auto at = [&](gfx::Input input) { return layout[input].present ? static_cast<int>(layout[input].offset) : -1; };
  FvfOffsets o;
  o.position = at(gfx::Input::Position);
  o.normal = at(gfx::Input::Normal);
  o.diffuse = at(gfx::Input::Diffuse);
  o.specular = at(gfx::Input::Specular);
  // The count sits in its own bit field: D3DFVF_TEX1 is 0x100, which masks and shifts to 1.
  o.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  o.tex = at(gfx::Input::Tex0);
  o.stride = layout.fvfStride;
  return o;
}

// Formats a mesh can hold: a position of three floats and only the components above.
bool MeshFormatSupported(DWORD fvf) {
  // Texture-coordinate size flags lie outside this mask, so a format with sets of one, three or
  // four floats is refused. That is what lets the rest of the code step 8 bytes per set. A point
  // size is accepted but has no offset in FvfOffsets, so cloning leaves it zero.
  constexpr DWORD known =
      D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
  return (fvf & ~known) == 0 && (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ &&
         ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) <= 8;
}

// Reference counting shared by the buffer and mesh objects. The count starts at 1, which belongs
// to whoever created the object, and the Release that brings it to 0 deletes it. The protected
// destructor keeps outside code from deleting an object directly.
template <class Interface>
class Counted : public Interface {
 public:
  DWORD AddRef() override { return ++refs_; }
  DWORD Release() override {
    const DWORD left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ~Counted() override = default;

 private:
  DWORD refs_ = 1;
};

// A zero-filled block of bytes whose size is fixed at creation. A size of 0 is allowed and gives a
// null pointer, so callers must check the size before copying.
class Buffer final : public Counted<ID3DXBuffer> {
 public:
  explicit Buffer(DWORD size) : bytes_(size) {}
  void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};

// The mesh itself. It holds a reference on its device, if it has one, and owns its two device
// buffers. Vertex and face counts are not stored but follow from the sizes of vertices_ and
// attributes_, so those vectors must keep their sizes, with three indices per attribute.
class Mesh final : public Counted<ID3DXMesh> {
 public:
  Mesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice8* device)
      : options_(options),
        fvf_(fvf),
        layout_(OffsetsOf(fvf)),
        device_(device),
        vertices_(static_cast<std::size_t>(vertices) * layout_.stride, 0),
        indices_(static_cast<std::size_t>(faces) * 3, 0),
        attributes_(faces, 0) {
    if (device_) device_->AddRef();
  }

  HRESULT GetDevice(IDirect3DDevice8** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_;
    // The caller receives its own reference and must release it. A mesh made without a device
    // stores null and reports failure.
    if (device_) device_->AddRef();
    return device_ ? D3D_OK : D3DERR_INVALIDCALL;
  }
  DWORD GetFVF() override { return fvf_; }
  DWORD GetOptions() override { return options_; }
  // The division relies on a non-zero stride, which holds because the creating functions only let
  // through formats with a position.
  DWORD GetNumVertices() override { return static_cast<DWORD>(vertices_.size() / layout_.stride); }
  DWORD GetNumFaces() override { return static_cast<DWORD>(attributes_.size()); }
  DWORD GetNumBytesPerVertex() override { return layout_.stride; }

  HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override {
    return Lock(flags, data, vertices_.data(), vertexDirty_);
  }
  HRESULT UnlockVertexBuffer() override { return D3D_OK; }
  HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override {
    return Lock(flags, data, reinterpret_cast<BYTE*>(indices_.data()), indexDirty_);
  }
  HRESULT UnlockIndexBuffer() override { return D3D_OK; }
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override {
    // Lock works on byte pointers, so the address passes through a local and is cast back to
    // DWORD. A writing lock here marks the attribute table for rebuilding, not the device buffers,
    // which hold no attributes.
    BYTE* bytes = nullptr;
    const HRESULT hr = Lock(flags, &bytes, reinterpret_cast<BYTE*>(attributes_.data()), tableDirty_);
    if (data) *data = reinterpret_cast<DWORD*>(bytes);
    return hr;
  }
  HRESULT UnlockAttributeBuffer() override { return D3D_OK; }

  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    const std::vector<D3DXATTRIBUTERANGE>& ranges = Ranges();
    if (table) {
      // *size is the capacity on entry and the full count on return, so it must be read before it
      // is overwritten. With room for 2 and 5 ranges, 2 are copied and 5 is reported.
      const std::size_t n = std::min<std::size_t>(*size, ranges.size());
      std::copy(ranges.begin(), ranges.begin() + static_cast<long>(n), table);
    }
    *size = static_cast<DWORD>(ranges.size());
    return D3D_OK;
  }

  HRESULT DrawSubset(DWORD attribId) override {
    if (!device_) return D3DERR_INVALIDCALL;
    // Uploading comes first because it creates the buffers bound below and brings their contents
    // up to date.
    const HRESULT hr = UploadBuffers();
    if (FAILED(hr)) return hr;
    device_->SetVertexShader(fvf_);
    device_->SetStreamSource(0, deviceVertices_, layout_.stride);
    device_->SetIndices(deviceIndices_, 0);
    // An attribute can own several ranges when its faces are not contiguous, so the loop goes on
    // after a match: attributes 0, 1, 0 take two draw calls for subset 0. An attribute that no
    // face has draws nothing and still succeeds.
    for (const D3DXATTRIBUTERANGE& r : Ranges()) {
      if (r.AttribId != attribId || r.FaceCount == 0) continue;
      const HRESULT drawn =
          device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount, r.FaceStart * 3, r.FaceCount);
      if (FAILED(drawn)) return drawn;
    }
    return D3D_OK;
  }

  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** clone) override {
    if (!clone) return D3DERR_INVALIDCALL;
    *clone = nullptr;
    // Indices are stored as 16-bit words, so the 32-bit option cannot be honoured.
    if ((options & D3DXMESH_32BIT) || !MeshFormatSupported(fvf)) return D3DERR_INVALIDCALL;
    Mesh* copy = new Mesh(GetNumFaces(), GetNumVertices(), options, fvf, device ? device : device_);
    // Vertices keep their number and order in the clone, so indices and attributes carry over
    // unchanged.
    copy->indices_ = indices_;
    copy->attributes_ = attributes_;
    const FvfOffsets& to = copy->layout_;
    const DWORD count = GetNumVertices();
    for (DWORD i = 0; i < count; ++i) {
      const BYTE* src = vertices_.data() + static_cast<std::size_t>(i) * layout_.stride;
      BYTE* dst = copy->vertices_.data() + static_cast<std::size_t>(i) * to.stride;
      // Copies a component only if both formats have it. Otherwise the destination keeps the zeros
      // from the constructor.
      auto part = [&](int from, int into, std::size_t bytes) {
        if (from >= 0 && into >= 0) std::memcpy(dst + into, src + from, bytes);
      };
      part(layout_.position, to.position, 12);
      part(layout_.normal, to.normal, 12);
      part(layout_.specular, to.specular, 4);
      // Diffuse is handled apart from the other components because its default is opaque white
      // instead of zero.
      if (to.diffuse >= 0) {
        const DWORD white = 0xFFFFFFFFu;
        std::memcpy(dst + to.diffuse,
                    layout_.diffuse >= 0 ? src + layout_.diffuse : reinterpret_cast<const BYTE*>(&white), 4);
      }
      // Going from two texture-coordinate sets to one copies set 0 only. Going from one to two
      // leaves set 1 zero.
      for (unsigned t = 0; t < std::min(layout_.texCount, to.texCount); ++t)
        part(layout_.tex + static_cast<int>(8 * t), to.tex + static_cast<int>(8 * t), 8);
    }
    *clone = copy;
    return D3D_OK;
  }

  // Access for the loader and the normal computation.
  std::vector<BYTE>& VertexBytes() { return vertices_; }
  std::vector<WORD>& Indices() { return indices_; }
  std::vector<DWORD>& Attributes() { return attributes_; }
  const FvfOffsets& Layout() const { return layout_; }

 protected:
  ~Mesh() override {
    if (deviceVertices_) deviceVertices_->Release();
    if (deviceIndices_) deviceIndices_->Release();
    if (device_) device_->Release();
  }

 private:
  // Shared by the three lock methods. The dirty flag is set when locking, since unlocking does
  // nothing. A caller that keeps the pointer and writes after a later draw must lock again for
  // those writes to be uploaded.
  HRESULT Lock(DWORD flags, BYTE** data, BYTE* storage, bool& dirty) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = storage;
    if (!(flags & D3DLOCK_READONLY)) dirty = true;
    return D3D_OK;
  }

  // Runs of consecutive faces with one attribute, in face order.
  const std::vector<D3DXATTRIBUTERANGE>& Ranges() {
    // Index changes also invalidate the table, because each range records the span of vertices its
    // indices use. The returned reference shows new contents after the next rebuild.
    if (!tableDirty_ && !indexDirty_) return ranges_;
    ranges_.clear();
    for (DWORD f = 0; f < attributes_.size(); ++f) {
      // A new range starts wherever the attribute differs from that of the previous face.
      // Attributes 0, 0, 1 give one range of faces 0 to 1 and another of face 2.
      if (ranges_.empty() || ranges_.back().AttribId != attributes_[f]) {
        ranges_.push_back({attributes_[f], f, 0, 0, 0});
      }
      ranges_.back().FaceCount++;
    }
    for (D3DXATTRIBUTERANGE& r : ranges_) {
      // The starting values are replaced by the first index read, as a range has at least one
      // face. Indices 4, 7, 5 give VertexStart 4 and VertexCount 4, which counts vertex 6 although
      // it is not used.
      DWORD lo = 0xFFFFFFFFu, hi = 0;
      for (DWORD i = r.FaceStart * 3; i < (r.FaceStart + r.FaceCount) * 3; ++i) {
        lo = std::min<DWORD>(lo, indices_[i]);
        hi = std::max<DWORD>(hi, indices_[i]);
      }
      r.VertexStart = lo;
      r.VertexCount = hi - lo + 1;
    }
    tableDirty_ = false;
    return ranges_;
  }

  // The system-memory bit wins when both bits are set.
  D3DPOOL PoolFor(DWORD systemBit, DWORD managedBit) const {
    if (options_ & systemBit) return D3DPOOL_SYSTEMMEM;
    if (options_ & managedBit) return D3DPOOL_MANAGED;
    return D3DPOOL_DEFAULT;
  }

  // The device copies of the vertices and indices, made on first draw and refreshed after
  // any writing lock.
  HRESULT UploadBuffers() {
    if (!deviceVertices_) {
      const HRESULT hr =
          device_->CreateVertexBuffer(static_cast<UINT>(vertices_.size()), D3DUSAGE_WRITEONLY, fvf_,
                                      PoolFor(D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED), &deviceVertices_);
      if (FAILED(hr)) return hr;
      // A new buffer has no contents yet, so it is marked for the copy below even if the system
      // copy has not changed.
      vertexDirty_ = true;
    }
    if (!deviceIndices_) {
      const HRESULT hr =
          device_->CreateIndexBuffer(static_cast<UINT>(indices_.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                     PoolFor(D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED), &deviceIndices_);
      if (FAILED(hr)) return hr;
      indexDirty_ = true;
    }
    if (vertexDirty_) {
      const HRESULT hr = Copy(deviceVertices_, vertices_.data(), vertices_.size());
      if (FAILED(hr)) return hr;
      // The flag is cleared only after a successful copy, so a failed upload is tried again on the
      // next draw.
      vertexDirty_ = false;
    }
    if (indexDirty_) {
      // The ranges must be rebuilt while indexDirty_ is still set. Once it is cleared below,
      // Ranges would take the old vertex spans as current.
      Ranges();
      const HRESULT hr = Copy(deviceIndices_, indices_.data(), indices_.size() * 2);
      if (FAILED(hr)) return hr;
      indexDirty_ = false;
    }
    return D3D_OK;
  }

  template <class DeviceBuffer>
  static HRESULT Copy(DeviceBuffer* buffer, const void* data, std::size_t bytes) {
    BYTE* target = nullptr;
    // An offset and size of 0 lock the whole buffer.
    const HRESULT hr = buffer->Lock(0, 0, &target, 0);
    if (FAILED(hr)) return hr;
    if (bytes) std::memcpy(target, data, bytes);
    return buffer->Unlock();
  }

  DWORD options_;
  DWORD fvf_;
  // Must stay declared before vertices_, because members are initialised in declaration order and
  // the size of vertices_ is computed from this stride.
  FvfOffsets layout_;
  IDirect3DDevice8* device_;
  std::vector<BYTE> vertices_;
  std::vector<WORD> indices_;
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> ranges_;
  bool tableDirty_ = true, vertexDirty_ = true, indexDirty_ = true;
  IDirect3DVertexBuffer8* deviceVertices_ = nullptr;
  IDirect3DIndexBuffer8* deviceIndices_ = nullptr;
};

// Three neighbours per face: the face sharing each edge (v0 v1, v1 v2, v2 v0) in the
// opposite direction, by vertex index.
std::vector<DWORD> Adjacency(const std::vector<WORD>& indices) {
  const std::size_t faces = indices.size() / 3;
  std::vector<DWORD> out(faces * 3, 0xFFFFFFFFu);
  // Maps each directed edge to the first face that has it; emplace ignores later duplicates.
  std::map<std::pair<WORD, WORD>, DWORD> edges;
  for (DWORD f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) edges.emplace(std::make_pair(indices[f * 3 + e], indices[f * 3 + (e + 1) % 3]), f);
  for (DWORD f = 0; f < faces; ++f) {
    for (int e = 0; e < 3; ++e) {
      // Neighbours with the same winding run along their shared edge in opposite directions, so
      // the reversed edge is looked up. For faces (0, 1, 2) and (2, 1, 3), edge 1 of face 0 runs 1
      // to 2 and finds 2 to 1, which is edge 0 of face 1. A face that repeats a vertex can find
      // itself, and such an edge stays open.
      const auto found = edges.find({indices[f * 3 + (e + 1) % 3], indices[f * 3 + e]});
      if (found != edges.end() && found->second != f) out[f * 3 + e] = found->second;
    }
  }
  return out;
}

HRESULT MakeBuffer(const void* data, std::size_t size, ID3DXBuffer** out) {
  const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(size), out);
  if (SUCCEEDED(hr) && size) std::memcpy((*out)->GetBufferPointer(), data, size);
  return hr;
}

// D3DXMATERIAL records, then the texture names they point to.
ID3DXBuffer* MaterialBuffer(const std::vector<XFileMaterial>& materials) {
  // One allocation holds records and names, so the name pointers last exactly as long as the
  // buffer. The size must be counted by the same rule as the copying below: two materials of which
  // one names "a.bmp" need two records plus 6 bytes, terminator included.
  std::size_t size = materials.size() * sizeof(D3DXMATERIAL);
  for (const XFileMaterial& m : materials)
    if (!m.textureFileName.empty()) size += m.textureFileName.size() + 1;
  ID3DXBuffer* buffer = nullptr;
  D3DXCreateBuffer(static_cast<DWORD>(size), &buffer);
  auto* records = static_cast<D3DXMATERIAL*>(buffer->GetBufferPointer());
  char* names = reinterpret_cast<char*>(records + materials.size());
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const XFileMaterial& m = materials[i];
    D3DXMATERIAL& r = records[i];
    r.MatD3D.Diffuse = m.diffuse;
    r.MatD3D.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    r.MatD3D.Specular = m.specular;
    r.MatD3D.Emissive = m.emissive;
    r.MatD3D.Power = m.power;
    r.pTextureFilename = nullptr;
    if (!m.textureFileName.empty()) {
      std::memcpy(names, m.textureFileName.c_str(), m.textureFileName.size() + 1);
      r.pTextureFilename = names;
      names += m.textureFileName.size() + 1;
    }
  }
  return buffer;
}

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new Buffer(size);
  return D3D_OK;
}

HRESULT D3DXCreateMeshFVF(DWORD faceCount, DWORD vertexCount, DWORD options, DWORD fvf, IDirect3DDevice8* device,
                          ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // Checked before construction, as the Mesh constructor does no validation of its own.
  if ((options & D3DXMESH_32BIT) || !MeshFormatSupported(fvf) || vertexCount > XFileModel::kMaxVertices)
    return D3DERR_INVALIDCALL;
  *mesh = new Mesh(faceCount, vertexCount, options, fvf, device);
  return D3D_OK;
}

HRESULT D3DXLoadMeshFromX(const char* fileName, DWORD options, IDirect3DDevice8* device, ID3DXBuffer** adjacency,
                          ID3DXBuffer** materials, DWORD* numMaterials, ID3DXMesh** mesh) {
  if (!fileName || !mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // Outputs are cleared before anything else can fail, so a caller never sees stale pointers or
  // counts after an error.
  if (adjacency) *adjacency = nullptr;
  if (materials) *materials = nullptr;
  if (numMaterials) *numMaterials = 0;
  if (options & D3DXMESH_32BIT) return D3DERR_INVALIDCALL;

  std::string bytes;
  const bool read = ReadFileBytes(fileName, bytes);
  XFileModel model;
  if (!read || ParseXFile(bytes.data(), bytes.size(), model) != XFileStatus::Ok) return D3DXERR_INVALIDDATA;

  // With both optional parts the layout is position at 0, normal at 12 and texture coordinates at
  // 24, with a stride of 32 bytes.
  const DWORD fvf = D3DFVF_XYZ | (model.hasNormals ? D3DFVF_NORMAL : 0) | (model.hasTextureCoords ? D3DFVF_TEX1 : 0);
  Mesh* loaded = new Mesh(static_cast<DWORD>(model.TriangleCount()), static_cast<DWORD>(model.vertices.size()), options,
                          fvf, device);
  const FvfOffsets& o = loaded->Layout();
  for (std::size_t i = 0; i < model.vertices.size(); ++i) {
    BYTE* v = loaded->VertexBytes().data() + i * o.stride;
    const XFileVertex& src = model.vertices[i];
    std::memcpy(v + o.position, &src.position, 12);
    if (o.normal >= 0) std::memcpy(v + o.normal, &src.normal, 12);
    if (o.tex >= 0) {
      std::memcpy(v + o.tex, &src.u, 4);
      std::memcpy(v + o.tex + 4, &src.v, 4);
    }
  }
  // Filling the vectors directly sets no dirty flags, but a new mesh starts with all of them set,
  // so the first draw uploads this data.
  loaded->Indices() = model.indices;
  loaded->Attributes().assign(model.attributes.begin(), model.attributes.end());

  if (adjacency) {
    const std::vector<DWORD> adj = Adjacency(model.indices);
    MakeBuffer(adj.data(), adj.size() * sizeof(DWORD), adjacency);
  }
  if (materials) *materials = MaterialBuffer(model.materials);
  if (numMaterials) *numMaterials = static_cast<DWORD>(model.materials.size());
  *mesh = loaded;
  return D3D_OK;
}

HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* /*adjacency*/) {
  if (!mesh || !(mesh->GetFVF() & D3DFVF_NORMAL) || !MeshFormatSupported(mesh->GetFVF())) return D3DERR_INVALIDCALL;
  const FvfOffsets o = OffsetsOf(mesh->GetFVF());
  BYTE* vertices = nullptr;
  BYTE* indexBytes = nullptr;
  // The vertices are locked for writing so that the next draw uploads the new normals. The indices
  // are locked read-only, which spares them a needless upload.
  mesh->LockVertexBuffer(0, &vertices);
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexBytes);
  const WORD* indices = reinterpret_cast<const WORD*>(indexBytes);
  const DWORD count = mesh->GetNumVertices();
  std::vector<D3DXVECTOR3> sums(count);
  auto position = [&](WORD i) {
    D3DXVECTOR3 p;
    // Copied out byte by byte instead of through a cast pointer, so the vertex data needs no
    // particular alignment.
    std::memcpy(&p.x, vertices + static_cast<std::size_t>(i) * o.stride + o.position, 12);
    return p;
  };
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
    const WORD a = indices[f * 3], b = indices[f * 3 + 1], c = indices[f * 3 + 2];
    // A face with an index past the last vertex is skipped whole, which keeps the reads and sums
    // within bounds.
    if (a >= count || b >= count || c >= count) continue;
    const D3DXVECTOR3 pa = position(a), e1 = position(b) - pa, e2 = position(c) - pa;
    D3DXVECTOR3 n;
    // The order of the edges makes the normal point to the side from which the face looks
    // clockwise. For (0,0,0), (0,1,0), (1,0,0) the cross product is (0,0,-1), towards a viewer
    // looking along +z.
    D3DXVec3Cross(&n, &e1, &e2);
    // Unit length gives each face the same weight whatever its area. A face without area yields
    // the zero vector and adds nothing.
    D3DXVec3Normalize(&n, &n);
    sums[a] += n;
    sums[b] += n;
    sums[c] += n;
  }
  for (DWORD i = 0; i < count; ++i) {
    D3DXVECTOR3 n;
    // A vertex that no face uses has a zero sum and therefore gets a zero normal.
    D3DXVec3Normalize(&n, &sums[i]);
    std::memcpy(vertices + static_cast<std::size_t>(i) * o.stride + o.normal, &n.x, 12);
  }
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return D3D_OK;
}
