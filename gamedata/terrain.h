// The terrain mesh over the map grid: one vertex per cell corner, the per-land-texture
// index lists, and the texture prefixes of the current map. The operations are those of
// the application object (app/game_app.h), defined in gamedata/terrain.cpp.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/gfx/d3d8.h"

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

class GameApp;
// Creates the terrain vertex buffers (hardware, software, second texture pair) and the
// environment vertex buffer for the current map size, releasing the old ones, the
// environment index buffer and every land-texture index buffer first. With checkpoints the
// new map's lines "pm11" to "pm13" go to the launch log.
void MakeTerrainVertexBuffers(GameApp& app, bool checkpoints);
// (Re)creates the index buffer of land texture k from its index list with the given usage
// and pool; a list without indices gets none. With checkpoints "nib1" and "nib2" go to the
// launch log.
void MakeLandIndexBuffer(GameApp& app, int k, DWORD usage, D3DPOOL pool, bool checkpoints);
// (Re)creates the buffer the device writes the processed terrain vertices into.
void CreateProcessedTerrainBuffer(GameApp& app);
// The 78 indices of the environment: 24 floor triangles around the map and the 2 of the
// water surface.
extern const WORD kEnvironmentIndices[kEnvironmentIndexCount];
