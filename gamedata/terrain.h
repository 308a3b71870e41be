// The terrain mesh over the map grid: one vertex per cell corner, the per-land-texture
// index lists, the buffers and textures it is drawn with (one TerrainMesh record, which
// GameApp holds as GameApp.terrain), and the texture prefixes of the current map. The
// operations work on the record, the grid and the device target they are given; GameApp's
// operations of the same names call them.
#pragma once

#include <cstdint>

#include "app/core/d3d_helpers.h"
#include "platform/base/win_types.h"
#include "platform/gfx/d3d8.h"

struct ResourceTables;

// One cell corner: position, normal, the land-texture pair (one repeat per cell) and the
// caustic pair (one repeat per 20 cells).
struct TerrainVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float s, t;
};

// The indices of the cells drawn with one land texture.
struct TerrainIndexList {
  WORD* indices;
  std::int32_t count;
};

constexpr int kTexturePrefixSize = 128;
// The file-name prefixes of the land, caustic and water-surface textures of
// "land_graphics"; empty at start, replaced by a mission's non-empty prefixes.
extern char LandTexturePrefix[kTexturePrefixSize];
extern char CausticTexturePrefix[kTexturePrefixSize];
extern char SurfaceTexturePrefix[kTexturePrefixSize];

// The vertex formats of the terrain buffers.
constexpr DWORD kTerrainVertexFormat = 0x112;           // position, normal, one texture pair
constexpr DWORD kProcessedTerrainVertexFormat = 0x2c4;  // transformed, diffuse, specular, two pairs
constexpr unsigned kTerrainVertexStride = 32;
constexpr unsigned kTerrainUv2Stride = 8;
constexpr unsigned kProcessedTerrainStride = 40;

constexpr int kEnvironmentVertexCount = 28;
constexpr int kEnvironmentIndexCount = 78;
// The height of the water surface above the floor.
constexpr float kWaterSurfaceHeight = 50.0f;

// The 78 indices of the environment: 24 floor triangles around the map and the 2 of the
// water surface.
extern const WORD kEnvironmentIndices[kEnvironmentIndexCount];

constexpr int kLandTextureCount = 17;
constexpr int kCausticFrameCount = 32;
constexpr int kAnimatedTextureCount = 13;

// The terrain of the current map. The fields keep the names the game object's terrain
// fields have always had (GameApp.terrainVB is GameApp.terrain.terrainVB).
struct TerrainMesh {
  // (MapSize + 1)^2 corner vertices, and the index list of the cells of each land texture.
  std::int32_t vertexCount = 0;
  TerrainVertex* terrainVertices = nullptr;
  TerrainIndexList terrainIndexLists[kLandTextureCount] = {};
  std::int32_t landTextureCount = kLandTextureCount;
  std::int32_t causticFrameCount = kCausticFrameCount;
  // The land, caustic and water-surface textures of "land_graphics".
  IDirect3DTexture8* landTextures[kLandTextureCount] = {};
  IDirect3DTexture8* causticTextures[kCausticFrameCount] = {};
  IDirect3DTexture8* animatedTextures[kAnimatedTextureCount] = {};
  // The vertices for the hardware path, for the software path with their second texture
  // pair, and as the device processed them; one index buffer per land texture.
  IDirect3DVertexBuffer8* terrainSoftVB = nullptr;
  IDirect3DVertexBuffer8* terrainVB = nullptr;
  IDirect3DVertexBuffer8* terrainProcessedVB = nullptr;
  IDirect3DVertexBuffer8* terrainUv2VB = nullptr;
  IDirect3DIndexBuffer8* landIndexBuffers[kLandTextureCount] = {};
  // The floor apron with the water surface, and the lines of the grid overlay.
  IDirect3DVertexBuffer8* environmentVB = nullptr;
  IDirect3DIndexBuffer8* environmentIB = nullptr;
  IDirect3DIndexBuffer8* gridLineIB = nullptr;
  std::int32_t environmentVertexCount = kEnvironmentVertexCount;
  std::int32_t environmentIndexCount = kEnvironmentIndexCount;
  // The arguments of the last GenerateRandomTerrain, and the terrain editor's texture and
  // corner mode.
  std::int32_t randomMapParams[2] = {1, 0};
  std::int32_t currentLandTexture = 0;
  std::int32_t terrainCornerMode = 0;
};

// Random relief for the current grid (ridges, valleys, noise, the sunken border rings),
// seeded with GameClock, then ScatterResourcesAndTreasure; a and b are kept in
// randomMapParams (b makes deposits richer).
void GenerateRandomTerrain(TerrainMesh& terrain, int a, int b, const ResourceTables& goods);
// Every cell's resource array (one amount per resource type) with its deposits, and the
// treasure buried by chance.
void ScatterResourcesAndTreasure(const TerrainMesh& terrain, const ResourceTables& goods);
// The corner vertices from the cell levels: positions, flat normals, both texture pairs.
void BuildTerrainVertices(TerrainMesh& terrain);
// The vertex buffers and the environment buffer filled from the vertex array (each
// buffer that exists and locks).
void FillTerrainVertexBuffers(TerrainMesh& terrain);
// Every cell's level and slope flag from its corners.
void UpdateCellLevels(TerrainMesh& terrain);
// UpdateCellLevels, then the normals from the slopes.
void ComputeTerrainNormals(TerrainMesh& terrain);
// The highest and lowest corner of a cell; 0 outside the map or without a mesh.
float GetMaxCornerHeight(const TerrainMesh& terrain, int row, int column);
float GetMinCornerHeight(const TerrainMesh& terrain, int row, int column);
// Every cell's two triangles dealt to a random land-texture list.
void BuildTerrainIndexLists(TerrainMesh& terrain);
// The land-texture index buffers (an empty list gets none), the environment index buffer
// and the grid-line index buffer, made and filled.
void CreateTerrainIndexBuffers(TerrainMesh& terrain, const DeviceTarget& target);
// Creates the terrain vertex buffers (hardware, software, second texture pair) and the
// environment vertex buffer for the current map size, releasing the old ones, the
// environment index buffer and every land-texture index buffer first. With checkpoints the
// new map's lines "pm11" to "pm13" go to the launch log.
void CreateTerrainVertexBuffers(TerrainMesh& terrain, const DeviceTarget& target, bool checkpoints = false);
// (Re)creates the index buffer of land texture k from its index list on the device with
// the given usage and pool; a list without indices gets none. With checkpoints "nib1" and
// "nib2" go to the launch log.
void MakeLandIndexBuffer(TerrainMesh& terrain, IDirect3DDevice8* device, int k, DWORD usage, D3DPOOL pool,
                         bool checkpoints);
// (Re)creates the buffer the device writes the processed terrain vertices into.
void CreateProcessedTerrainBuffer(TerrainMesh& terrain, const DeviceTarget& target);
// Loads the land, water-surface and caustic textures of "land_graphics" with the current
// prefixes; without a device every slot is left empty.
void LoadLandTextures(TerrainMesh& terrain, IDirect3DDevice8* device);
// After the options' display-mode change, while frames run: the change itself with the
// game paused (through the game-data host), then the terrain's buffers and textures again
// on the device it leaves. A change that fails returns at once and leaves the game paused:
// the host closes it.
void ReloadTerrainAfterModeChange(TerrainMesh& terrain);
// Frees the vertex array and every index list's array (the lists become {null, 0}).
void FreeTerrainArrays(TerrainMesh& terrain);
