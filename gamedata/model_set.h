// The graphics block every building type, construction site, terrain tool and
// terrain-object type is drawn from: up to seven mesh parts with their roles in the draw
// passes, the main texture, the night textures and the frame textures. Meshes are copied
// from ".x" files into the game's own vertex and index buffers and the mesh objects are
// destroyed at once, so a draw binds one vertex and one index buffer per part.
#pragma once

#include <cstdint>

#include "app/core/d3d_helpers.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

// The mesh vertex of every part: position, normal, one texture pair (32 bytes); the
// tween streams hold position and normal (24 bytes) and the texture pair (8 bytes).
constexpr DWORD kModelVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr UINT kModelVertexStride = 32;
constexpr UINT kTweenKeyStride = 24;
constexpr UINT kTweenTexCoordStride = 8;

// A texture series (night textures, animation frames) holds at most this many pictures:
// the numbered names are tried until one is missing, and a folder full of them ends here.
constexpr int kMaxSeriesTextures = 1000;

// One mesh of a ".x" file in the game's buffers. Absent: both buffers null, counts 0.
struct MeshPart {
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  std::uint32_t primitiveCount = 0;  // triangles
  std::uint32_t vertexCount = 0;
};

// A mesh animated by blending two or three key meshes that share one index list and one
// set of texture coordinates.
struct TweenSet {
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  std::uint32_t primitiveCount = 0;
  std::uint32_t vertexCount = 0;
  IDirect3DVertexBuffer8* texCoords = nullptr;
  IDirect3DVertexBuffer8* keyA = nullptr;
  IDirect3DVertexBuffer8* keyB = nullptr;
  IDirect3DVertexBuffer8* keyC = nullptr;
  std::int32_t hasKeyC = 0;
};

struct ModelSet {
  MeshPart main;
  TweenSet tween;
  MeshPart r;  // turned about the vertical axis by an angle kept per building
  MeshPart t;  // drawn with additive blending
  MeshPart p;  // drawn like the main part
  MeshPart d;  // frame-animated
  IDirect3DTexture8** dFrames = nullptr;
  std::uint16_t dFrameCount = 0;
  MeshPart s;  // frame-animated, additive
  IDirect3DTexture8** sFrames = nullptr;
  std::uint16_t sFrameCount = 0;
  IDirect3DTexture8* texture = nullptr;
  // At least one entry once loaded: a single null one when the model has no night texture.
  IDirect3DTexture8** nightTextures = nullptr;
  std::uint16_t nightTextureCount = 0;
};

// Whether a part can be drawn: it has vertices and both its buffers.
inline bool PartPresent(const MeshPart& part) {
  return part.vertexCount > 0 && part.vertexBuffer != nullptr && part.indexBuffer != nullptr;
}
inline bool TweenPresent(const TweenSet& set) {
  return set.vertexCount > 0 && set.indexBuffer != nullptr && set.keyA != nullptr && set.keyB != nullptr &&
         set.texCoords != nullptr && (set.hasKeyC == 0 || set.keyC != nullptr);
}

// The box around every vertex position of the parts loaded so far; empty until the first.
struct ModelBounds {
  D3DXVECTOR3 minimum{10000.0f, 10000.0f, 10000.0f};
  D3DXVECTOR3 maximum{-10000.0f, -10000.0f, -10000.0f};
  bool Empty() const { return minimum.x > maximum.x; }
  void Add(const D3DXVECTOR3& p);
};

// A building's footprint width and depth (whole cells of 3 units) and its height.
struct ModelSizes {
  float sizeX, height, sizeZ;
};
// The footprint of a box: an extent e gives ceil(e / 3 - 0.4) cells, so up to 0.4 of a
// cell past a whole number is rounded down; the height is the extent along y plus 0.2.
// Every axis keeps at least one cell and at most the widest map, and a box of no part at
// all (nothing loaded) keeps `fallback`: a building always covers the cells it stands on.
ModelSizes SizesOfBounds(const ModelBounds& bounds, const ModelSizes& fallback);

// The texture loaders a model's series use: colour-keyed (opaque black transparent) or
// plain, with a number of mip levels.
struct TextureLoad {
  bool keyed;
  UINT mipLevels;
};

// Loads `fileName` (found in the current directory) into `part`: converted to the mesh
// vertex format with its normals recomputed, its vertices and 16-bit indices copied into
// a write-only vertex buffer (format 0x112) and index buffer of the managed pool
// (target.bufferPool[1]), every position taken into `bounds`. The part stays absent when
// the file does not load or convert, when the converted vertices are not 32 bytes, or when
// a buffer cannot be made or filled. Any part held before is released first.
bool LoadMeshPart(const DeviceTarget& target, const char* fileName, MeshPart& part, ModelBounds& bounds);

// Loads the tween keys "a1" and "a2" (and "a3" when `keyCName` is given and the set has
// vertices) into `set`: vertex and triangle counts, indices and texture coordinates of
// "a1"; positions and normals of each key in its own stream; all in plain streams of the
// tween pool (target.bufferPool[0]), every position of the keys taken into `bounds`. Both
// "a1" and "a2" must load, and a key with fewer vertices than "a1" cannot be paired with
// it: without "a2" there is no set; a short "a3" gives no key C.
bool LoadTweenSet(const DeviceTarget& target, const char* keyAName, const char* keyBName, const char* keyCName,
                  TweenSet& set, ModelBounds& bounds);

// A numbered texture series: `pattern` with one "%d" (after `stem` as its first "%s"),
// tried from 0 upwards until a name fails to load or gives no texture, at most
// kMaxSeriesTextures. `frames` is replaced by an owned array of exactly the textures found
// (null and 0 when none).
void LoadTextureSeries(IDirect3DDevice8* device, const char* pattern, const char* stem, TextureLoad load,
                       IDirect3DTexture8**& frames, std::uint16_t& count);

// The names and texture loaders of one model's files, each with the stem put in.
struct ModelFiles {
  const char* mainTexture;  // "%s.bmp"
  const char* night;        // "%sn%d.bmp"
  const char* mainMesh;     // "%s.x"
  const char* keyA;         // "%sa1.x"
  const char* keyB;         // "%sa2.x"
  const char* keyC;         // "%sa3.x", or null: no key C
  const char* r;            // "%sr.x", or null for every part below: not loaded
  const char* t;
  const char* p;
  const char* d;
  const char* dFrames;  // "%sd%d.bmp"
  const char* s;
  const char* sFrames;  // "%ss%d.bmp"
  TextureLoad textureLoad;
  TextureLoad nightLoad;
  TextureLoad dLoad;
  TextureLoad sLoad;
  bool textures;  // false: no main, night or frame textures at all
};
// A building type's files: every part, the main and night textures keyed with 3 mip
// levels, d frames keyed and s frames plain, 3 levels each.
extern const ModelFiles kBuildingModelFiles;

// Loads every part and texture of `files` with `stem` put in, from the current directory,
// into `models` (released first), taking the parts' positions into `bounds`. After the
// night series a model without a night texture holds one null entry. The frames of a part
// are read only when that part loaded. A mesh that fails to load puts the current
// directory back to `folder`.
void LoadModelSet(const DeviceTarget& target, const ModelFiles& files, const char* stem, const char* folder,
                  ModelSet& models, ModelBounds& bounds);

// Releases every texture, frame and night texture (and frees their arrays), every buffer
// of every part, and sets every count to 0.
void ReleaseModelSet(ModelSet& models);
