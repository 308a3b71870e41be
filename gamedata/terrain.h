// The terrain mesh over the map grid: one vertex per cell corner, the per-land-texture
// index lists, and the texture prefixes of the current map. The operations are those of
// the application object (app/game_app.h), defined in gamedata/terrain.cpp.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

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
