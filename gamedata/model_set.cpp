/*
 * Loads the meshes, tween keys and textures of a model from files named by patterns and a stem,
 * puts them into Direct3D 8 buffers and measures their extent. LoadModelSet drives the work: it
 * releases the old set, loads the textures, then tries each mesh in turn. Every mesh passes
 * through a ConvertedMesh, which holds the source locked while its vertices and indices are copied
 * out. The loaders release what their target record holds before filling it, so a record must be
 * initialised before its first load. Bounds are only ever widened, so one ModelBounds can gather
 * all meshes of a model, and SizesOfBounds turns it into sizes in whole cells.
 */
#include "gamedata/model_set.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "app/core/mesh_file.h"
#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "gamedata/map_grid.h"

namespace {

constexpr D3DCOLOR kColourKey = 0xFF000000u;
constexpr int kNameSize = 320;

// The 32-byte vertex a converted mesh holds.
struct MeshVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
  float u, v;
};
// LoadMeshPart copies vertices as raw bytes at this stride, so the struct must stay 12 + 12 + 8 =
// 32 bytes without padding.
static_assert(sizeof(MeshVertex) == kModelVertexStride);
struct KeyVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};
// Position and normal only, 24 bytes: the texture coordinates of a tween lie in a stream of their
// own, as they are the same for all keys.
static_assert(sizeof(KeyVertex) == kTweenKeyStride);

// A loaded mesh in the game's vertex format, its vertices and indices readable.
class ConvertedMesh {
 public:
  // On success both buffers of the mesh stay locked until the object is destroyed, so the pointers
  // from Vertices and Indices must not outlive it. Call it once per object, since a second call
  // would replace the mesh whose locks are held. An empty mesh is refused, so callers never ask
  // for a buffer of zero bytes.
  bool Load(IDirect3DDevice8* device, const char* fileName) {
    if (device == nullptr || fileName == nullptr) return false;
    if (FAILED(file_.Load(device, fileName))) return false;
    if (FAILED(file_.RestoreDeviceObjects(device, kModelVertexFormat))) return false;
    ID3DXMesh* mesh = file_.systemMesh;
    // A conversion that did not give the 32-byte vertex (or gave 32-bit indices) cannot be
    // copied at the game's stride.
    if (mesh == nullptr || mesh->GetFVF() != kModelVertexFormat || mesh->GetNumBytesPerVertex() != kModelVertexStride ||
        (mesh->GetOptions() & D3DXMESH_32BIT) != 0) {
      return false;
    }
    vertexCount_ = mesh->GetNumVertices();
    faceCount_ = mesh->GetNumFaces();
    if (vertexCount_ == 0 || faceCount_ == 0) return false;
    BYTE* vertices = nullptr;
    BYTE* indices = nullptr;
    if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices)) || vertices == nullptr) return false;
    // The members are set only after both locks succeed, so the destructor would not know of the
    // vertex lock; it is undone here by hand.
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices)) || indices == nullptr) {
      mesh->UnlockVertexBuffer();
      return false;
    }
    vertices_ = reinterpret_cast<const MeshVertex*>(vertices);
    indices_ = reinterpret_cast<const WORD*>(indices);
    return true;
  }
  // The body of a destructor runs before the members are destroyed, so file_ still holds the mesh
  // when it is unlocked.
  ~ConvertedMesh() {
    if (vertices_ != nullptr) file_.systemMesh->UnlockVertexBuffer();
    if (indices_ != nullptr) file_.systemMesh->UnlockIndexBuffer();
  }
  DWORD VertexCount() const { return vertexCount_; }
  DWORD FaceCount() const { return faceCount_; }
  const MeshVertex* Vertices() const { return vertices_; }
  const WORD* Indices() const { return indices_; }

 private:
  MeshFile file_;
  DWORD vertexCount_ = 0, faceCount_ = 0;
  const MeshVertex* vertices_ = nullptr;
  const WORD* indices_ = nullptr;
};

// A buffer filled through a lock: false when it is missing or does not lock.
template <typename Buffer, typename Fill>
bool FillBuffer(Buffer* buffer, UINT bytes, Fill fill) {
  // Accepting null lets callers pass on the result of MakeVertexBuffer or MakeIndexBuffer
  // unchecked and test once for both failures.
  if (buffer == nullptr) return false;
  BYTE* data = nullptr;
  if (FAILED(buffer->Lock(0, bytes, &data, 0)) || data == nullptr) return false;
  fill(data);
  buffer->Unlock();
  return true;
}

// The format is the vertex format code of the buffer. The tween streams pass 0, because each holds
// only some of the vertex components and has no such code.
IDirect3DVertexBuffer8* MakeVertexBuffer(const DeviceTarget& target, UINT bytes, DWORD format, D3DPOOL pool) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (FAILED(target.device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, format, pool, &buffer))) return nullptr;
  return buffer;
}

IDirect3DIndexBuffer8* MakeIndexBuffer(const DeviceTarget& target, UINT bytes, D3DPOOL pool) {
  IDirect3DIndexBuffer8* buffer = nullptr;
  if (FAILED(target.device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool, &buffer)))
    return nullptr;
  return buffer;
}

void ReleasePart(MeshPart& part) {
  ReleaseAndClear(part.vertexBuffer);
  ReleaseAndClear(part.indexBuffer);
  part.vertexCount = part.primitiveCount = 0;
}

void ReleaseTween(TweenSet& set) {
  ReleaseAndClear(set.indexBuffer);
  ReleaseAndClear(set.texCoords);
  ReleaseAndClear(set.keyA);
  ReleaseAndClear(set.keyB);
  ReleaseAndClear(set.keyC);
  set.vertexCount = set.primitiveCount = 0;
  set.hasKeyC = 0;
}

// The table and its count are taken by reference so that both are reset in the caller's record;
// the textures are released before the table holding them is deleted.
void ReleaseSeries(IDirect3DTexture8**& textures, std::uint16_t& count) {
  if (textures != nullptr)
    for (std::uint16_t i = 0; i < count; ++i) ReleaseAndClear(textures[i]);
  delete[] textures;
  textures = nullptr;
  count = 0;
}

// Entry 0 serves the tween buffers and entry 1 the plain mesh parts. A target without a pool table
// gets system memory for the first and the managed pool for the second; no other entry has a
// default.
D3DPOOL Pool(const DeviceTarget& target, int entry) {
  static constexpr D3DPOOL kDefaults[] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED};
  return target.bufferPool != nullptr ? target.bufferPool[entry] : kDefaults[entry];
}

// The count is passed in because a later tween key may have more vertices than the first; those
// are not used and must not widen the bounds.
void TakeBounds(const ConvertedMesh& mesh, DWORD count, ModelBounds& bounds) {
  for (DWORD i = 0; i < count; ++i) bounds.Add(mesh.Vertices()[i].position);
}

// A key stream of `count` vertices of `mesh`.
IDirect3DVertexBuffer8* MakeKeyStream(const DeviceTarget& target, const ConvertedMesh& mesh, DWORD count) {
  // For 100 vertices this is 2400 bytes. Null comes back when the buffer cannot be created or
  // locked, and a buffer that was created but not filled is released here.
  const UINT bytes = count * kTweenKeyStride;
  IDirect3DVertexBuffer8* key = MakeVertexBuffer(target, bytes, 0, Pool(target, 0));
  const bool filled = FillBuffer(key, bytes, [&](BYTE* data) {
    auto* out = reinterpret_cast<KeyVertex*>(data);
    for (DWORD i = 0; i < count; ++i) out[i] = KeyVertex{mesh.Vertices()[i].position, mesh.Vertices()[i].normal};
  });
  if (!filled) ReleaseAndClear(key);
  return key;
}

HRESULT LoadOneTexture(IDirect3DDevice8* device, const char* name, TextureLoad load, IDirect3DTexture8** texture) {
  return load.keyed ? LoadTextureKeyed(device, name, texture, kColourKey, load.mipLevels)
                    : LoadTexture(device, name, texture, load.mipLevels);
}

}  // namespace

// fmin and fmax return the other operand when one is not a number, so a broken coordinate leaves
// the bound as it was.
void ModelBounds::Add(const D3DXVECTOR3& p) {
  minimum.x = std::fmin(minimum.x, p.x);
  minimum.y = std::fmin(minimum.y, p.y);
  minimum.z = std::fmin(minimum.z, p.z);
  maximum.x = std::fmax(maximum.x, p.x);
  maximum.y = std::fmax(maximum.y, p.y);
  maximum.z = std::fmax(maximum.z, p.z);
}

// Width and depth become whole cells, at least one and at most kMaxMapSize, while the height stays
// as measured plus 0.2. Bounds to which nothing was added give the fallback.
ModelSizes SizesOfBounds(const ModelBounds& bounds, const ModelSizes& fallback) {
  if (bounds.Empty()) return fallback;
  // At most the widest map: a mesh of absurd size still gives loops over cells that end.
  constexpr float kWidest = kCellSize * kMaxMapSize;
  auto cells = [](float low, float high) {
    // Taking off 0.4 before rounding up lets a mesh overhang its last cell by up to 1.2 units
    // without claiming another. A width of 7.0 gives ceil(1.93) = 2 cells, so 6.0; a width of 7.5
    // gives ceil(2.1) = 3 cells, so 9.0. A width of 1.0 rounds to zero and is raised to one cell
    // on the next line.
    const float whole = std::ceil(std::fabs(high - low) / kCellSize - 0.4f) * kCellSize;
    return whole < kCellSize ? kCellSize : (whole > kWidest ? kWidest : whole);
  };
  return ModelSizes{cells(bounds.minimum.x, bounds.maximum.x), std::fabs(bounds.maximum.y - bounds.minimum.y) + 0.2f,
                    cells(bounds.minimum.z, bounds.maximum.z)};
}

// The counts are set last, so a part with counts above zero has both buffers filled; any failure
// leaves the part empty.
bool LoadMeshPart(const DeviceTarget& target, const char* fileName, MeshPart& part, ModelBounds& bounds) {
  ReleasePart(part);
  if (target.device == nullptr) return false;
  ConvertedMesh mesh;
  if (!mesh.Load(target.device, fileName)) return false;
  TakeBounds(mesh, mesh.VertexCount(), bounds);
  const UINT vertexBytes = mesh.VertexCount() * kModelVertexStride;
  // Three 16-bit indices per triangle: 100 faces take 600 bytes.
  const UINT indexBytes = mesh.FaceCount() * 3 * sizeof(WORD);
  part.vertexBuffer = MakeVertexBuffer(target, vertexBytes, kModelVertexFormat, Pool(target, 1));
  part.indexBuffer = MakeIndexBuffer(target, indexBytes, Pool(target, 1));
  const bool filled =
      FillBuffer(part.vertexBuffer, vertexBytes,
                 [&](BYTE* data) { std::memcpy(data, mesh.Vertices(), vertexBytes); }) &&
      FillBuffer(part.indexBuffer, indexBytes, [&](BYTE* data) { std::memcpy(data, mesh.Indices(), indexBytes); });
  if (!filled) {
    ReleasePart(part);
    return false;
  }
  part.vertexCount = mesh.VertexCount();
  part.primitiveCount = mesh.FaceCount();
  return true;
}

// The first key supplies the vertex count, the indices and the texture coordinates; the others add
// only positions and normals. The first two keys are required, while the third may be absent or
// fail without failing the set.
bool LoadTweenSet(const DeviceTarget& target, const char* keyAName, const char* keyBName, const char* keyCName,
                  TweenSet& set, ModelBounds& bounds) {
  ReleaseTween(set);
  if (target.device == nullptr) return false;
  ConvertedMesh a, b;
  if (!a.Load(target.device, keyAName) || !b.Load(target.device, keyBName)) return false;
  const DWORD count = a.VertexCount();
  // The keys pair up vertex by vertex: a second key must have every vertex of the first.
  if (b.VertexCount() < count) return false;
  const UINT indexBytes = a.FaceCount() * 3 * sizeof(WORD);
  const UINT texBytes = count * kTweenTexCoordStride;
  set.keyA = MakeKeyStream(target, a, count);
  set.keyB = MakeKeyStream(target, b, count);
  set.texCoords = MakeVertexBuffer(target, texBytes, 0, Pool(target, 0));
  set.indexBuffer = MakeIndexBuffer(target, indexBytes, Pool(target, 0));
  // MakeKeyStream has already filled the keys, so a null test is enough for them; the other two
  // buffers are filled here. If one of the four is missing, the whole set is released.
  const bool filled =
      set.keyA != nullptr && set.keyB != nullptr &&
      FillBuffer(set.texCoords, texBytes,
                 [&](BYTE* data) {
                   auto* out = reinterpret_cast<float*>(data);
                   for (DWORD i = 0; i < count; ++i) {
                     // The pairs lie one after another: vertex 3 writes floats 6 and 7.
                     out[2 * i] = a.Vertices()[i].u;
                     out[2 * i + 1] = a.Vertices()[i].v;
                   }
                 }) &&
      FillBuffer(set.indexBuffer, indexBytes, [&](BYTE* data) { std::memcpy(data, a.Indices(), indexBytes); });
  if (!filled) {
    ReleaseTween(set);
    return false;
  }
  // The bounds are widened only once the buffers are filled, so a failed set leaves them
  // unchanged.
  TakeBounds(a, count, bounds);
  TakeBounds(b, count, bounds);
  set.vertexCount = count;
  set.primitiveCount = a.FaceCount();
  set.hasKeyC = 0;
  if (keyCName != nullptr) {
    ConvertedMesh c;
    // A third key with too few vertices is treated like a missing one: hasKeyC stays 0 and the set
    // works with two keys.
    if (c.Load(target.device, keyCName) && c.VertexCount() >= count) {
      set.keyC = MakeKeyStream(target, c, count);
      if (set.keyC != nullptr) {
        TakeBounds(c, count, bounds);
        set.hasKeyC = 1;
      }
    }
  }
  return true;
}

// Files are numbered from 0 and the first that does not load ends the series: with 0, 1 and 3
// present, two textures are kept. No file at all leaves the table null and the count 0.
void LoadTextureSeries(IDirect3DDevice8* device, const char* pattern, const char* stem, TextureLoad load,
                       IDirect3DTexture8**& frames, std::uint16_t& count) {
  ReleaseSeries(frames, count);
  if (device == nullptr || pattern == nullptr) return;
  std::vector<IDirect3DTexture8*> found;
  for (int i = 0; i < kMaxSeriesTextures; ++i) {
    char name[kNameSize];
    // The stem is passed before the number, so a pattern must hold %s first and %d second;
    // "%sn%d.bmp" with stem "abc" starts at "abcn0.bmp".
    std::snprintf(name, sizeof name, pattern, stem, i);
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(LoadOneTexture(device, name, load, &texture)) || texture == nullptr) break;
    found.push_back(texture);
  }
  if (found.empty()) return;
  frames = new (std::nothrow) IDirect3DTexture8*[found.size()];
  if (frames == nullptr) {
    // The vector holds plain pointers and would not release the textures when it goes, so they are
    // released here one by one.
    for (IDirect3DTexture8*& texture : found) ReleaseAndClear(texture);
    return;
  }
  // Only the pointers are copied, with no added reference: the table now owns the textures, and
  // ReleaseSeries releases them.
  std::memcpy(frames, found.data(), found.size() * sizeof(IDirect3DTexture8*));
  count = static_cast<std::uint16_t>(found.size());
}

// The values are matched to the fields of ModelFiles by position, so a field added or moved there
// must be added or moved here too.
const ModelFiles kBuildingModelFiles = {"%s.bmp",    "%sn%d.bmp", "%s.x",    "%sa1.x",  "%sa2.x",    "%sa3.x",
                                        "%sr.x",     "%st.x",     "%sp.x",   "%sd.x",   "%sd%d.bmp", "%ss.x",
                                        "%ss%d.bmp", {true, 3},   {true, 3}, {true, 3}, {false, 3},  true};

// No result is returned: each part is tried on its own, and one that fails is left empty while the
// rest still load. With files.textures off, only the meshes are loaded.
void LoadModelSet(const DeviceTarget& target, const ModelFiles& files, const char* stem, const char* folder,
                  ModelSet& models, ModelBounds& bounds) {
  ReleaseModelSet(models);
  IDirect3DDevice8* device = target.device;
  if (device == nullptr) return;
  // The output buffer must hold kNameSize characters; a longer name is cut off there.
  auto name = [stem](const char* pattern, char* out) {
    std::snprintf(out, kNameSize, pattern, stem);
    return out;
  };
  char file[kNameSize];
  if (files.textures) {
    if (FAILED(LoadOneTexture(device, name(files.mainTexture, file), files.textureLoad, &models.texture)))
      models.texture = nullptr;
    LoadTextureSeries(device, files.night, stem, files.nightLoad, models.nightTextures, models.nightTextureCount);
    // Without night textures the table gets a single null entry and a count of 1, so entry 0 can
    // be read unless memory ran out.
    if (models.nightTextureCount == 0) {
      models.nightTextures = new (std::nothrow) IDirect3DTexture8* [1] { nullptr };
      models.nightTextureCount = models.nightTextures != nullptr ? 1 : 0;
    }
  }
  // A mesh that does not load leaves the folder entered again for the next.
  auto mesh = [&](const char* pattern, MeshPart& part) {
    // A null pattern means that this set has no such part, so no load is tried.
    if (pattern == nullptr) return false;
    if (LoadMeshPart(target, name(pattern, file), part, bounds)) return true;
    EnterGameFolder(folder);
    return false;
  };
  mesh(files.mainMesh, models.main);
  if (files.keyA != nullptr && files.keyB != nullptr) {
    // All three names must exist at once for the call below, so each needs its own buffer instead
    // of the shared one.
    char a[kNameSize], b[kNameSize], c[kNameSize];
    if (!LoadTweenSet(target, name(files.keyA, a), name(files.keyB, b),
                      files.keyC != nullptr ? name(files.keyC, c) : nullptr, models.tween, bounds)) {
      EnterGameFolder(folder);
    }
  }
  mesh(files.r, models.r);
  mesh(files.t, models.t);
  mesh(files.p, models.p);
  // The mesh is tried first, so its frames are loaded only when there is a mesh to show them on.
  if (mesh(files.d, models.d) && files.textures)
    LoadTextureSeries(device, files.dFrames, stem, files.dLoad, models.dFrames, models.dFrameCount);
  if (mesh(files.s, models.s) && files.textures)
    LoadTextureSeries(device, files.sFrames, stem, files.sLoad, models.sFrames, models.sFrameCount);
}

// Pointers and counts are cleared along with the release, so a released set can be released again
// or loaded anew.
void ReleaseModelSet(ModelSet& models) {
  ReleasePart(models.main);
  ReleaseTween(models.tween);
  ReleasePart(models.r);
  ReleasePart(models.t);
  ReleasePart(models.p);
  ReleasePart(models.d);
  ReleaseSeries(models.dFrames, models.dFrameCount);
  ReleasePart(models.s);
  ReleaseSeries(models.sFrames, models.sFrameCount);
  ReleaseAndClear(models.texture);
  ReleaseSeries(models.nightTextures, models.nightTextureCount);
}
