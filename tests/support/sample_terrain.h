// Terrain buffers and textures made by hand for drawing tests and benchmarks: an N x N
// grid of rolling hills in the layout the frame drawing reads (one vertex per cell corner,
// row-major; the second texture pair one repeat per 20 cells; land lists on textures 0, 2
// and 5 only; 2N(N+1) grid lines; 24 apron vertices with 72 indices followed by the water
// quad at vertex 24 and index 72), with small procedural textures. A generated map
// (CreateRandomMap) can borrow the textures where the game folder has none.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/game_app.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain.h"

namespace sample {

// The land lists that hold cells; every other list is empty.
constexpr int kUsedLandLists[3] = {0, 2, 5};
constexpr float kWaterHeight = 40.0f;

inline float HillLevel(int row, int column) {
  return std::floor(3.0f + 2.5f * std::sin(row * 0.31f) * std::cos(column * 0.23f) + 1.5f * std::sin(column * 0.11f));
}

template <typename T>
void Fill(T* buffer, const void* data, size_t size) {
  BYTE* target = nullptr;
  if (buffer != nullptr && SUCCEEDED(buffer->Lock(0, static_cast<UINT>(size), &target, 0))) {
    std::memcpy(target, data, size);
    buffer->Unlock();
  }
}

inline IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT size,
                                      const std::function<D3DCOLOR(UINT, UINT)>& texel) {
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) return nullptr;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
    for (UINT y = 0; y < size; ++y) {
      auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < size; ++x) row[x] = texel(x, y);
    }
    texture->UnlockRect(0);
  }
  return texture;
}

inline D3DCOLOR Rgb(float r, float g, float b) {
  auto q = [](float v) { return static_cast<DWORD>(std::fmin(255.0f, std::fmax(0.0f, v * 255.0f))); };
  return 0xFF000000u | (q(r) << 16) | (q(g) << 8) | q(b);
}

// Sand, rock and weed textures for every empty land slot (the used lists get one each),
// a blue water surface with ripples and bright caustic nets that move from frame to
// frame, each made only where the slot is still empty.
inline void MakeTextures(TerrainMesh& terrain, IDirect3DDevice8* device) {
  const float land[3][3] = {{0.76f, 0.68f, 0.48f}, {0.45f, 0.42f, 0.40f}, {0.30f, 0.50f, 0.28f}};
  for (int k = 0; k < kLandTextureCount; ++k) {
    if (terrain.landTextures[k] != nullptr) continue;
    const float* c = land[k % 3];
    const int seed = k;
    terrain.landTextures[k] = MakeTexture(device, 16, [c, seed](UINT x, UINT y) {
      const float grain = 0.85f + 0.15f * std::sin(float(x * 7 + y * 13 + seed));
      return Rgb(c[0] * grain, c[1] * grain, c[2] * grain);
    });
  }
  for (int f = 0; f < kAnimatedTextureCount; ++f) {
    if (terrain.animatedTextures[f] != nullptr) continue;
    terrain.animatedTextures[f] = MakeTexture(device, 16, [f](UINT x, UINT y) {
      const float ripple = 0.5f + 0.5f * std::sin(float(x + f) * 0.8f) * std::cos(float(y) * 0.6f);
      return Rgb(0.15f + 0.2f * ripple, 0.35f + 0.3f * ripple, 0.55f + 0.35f * ripple);
    });
  }
  for (int f = 0; f < kCausticFrameCount; ++f) {
    if (terrain.causticTextures[f] != nullptr) continue;
    terrain.causticTextures[f] = MakeTexture(device, 32, [f](UINT x, UINT y) {
      const float phase = float(f) * 0.2f;
      const float net = std::fabs(std::sin(float(x) * 0.4f + phase) + std::sin(float(y) * 0.35f - phase));
      const float bright = 0.45f + 0.35f * std::exp(-net * 3.0f);
      return Rgb(bright, bright, bright);
    });
  }
}

// Buffers for an N x N map (MapSize := n) and the counts that go with them.
inline void MakeBuffers(TerrainMesh& terrain, IDirect3DDevice8* device, int n) {
  MapSize = n;
  const int side = n + 1;
  terrain.vertexCount = side * side;
  std::vector<float> level(static_cast<size_t>(side * side));
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) level[r * side + c] = HillLevel(r, c) * kLevelHeight;
  auto height = [&](int r, int c) {
    r = r < 0 ? 0 : (r > n ? n : r);
    c = c < 0 ? 0 : (c > n ? n : c);
    return level[r * side + c];
  };
  std::vector<TerrainVertex> vertices(static_cast<size_t>(terrain.vertexCount));
  std::vector<float> uv2(static_cast<size_t>(terrain.vertexCount) * 2);
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      TerrainVertex& v = vertices[r * side + c];
      v.x = kCellSize * c;
      v.y = height(r, c);
      v.z = kCellSize * r;
      const float dx = height(r, c - 1) - height(r, c + 1), dz = height(r - 1, c) - height(r + 1, c);
      const float length = std::sqrt(dx * dx + 4.0f * kCellSize * kCellSize + dz * dz);
      v.nx = dx / length;
      v.ny = 2.0f * kCellSize / length;
      v.nz = dz / length;
      v.u = static_cast<float>(c);
      v.v = static_cast<float>(r);
      v.s = v.u * 0.05f;
      v.t = v.v * 0.05f;
      uv2[(r * side + c) * 2] = v.s;
      uv2[(r * side + c) * 2 + 1] = v.t;
    }
  }
  // The first eight floats of each vertex are the 0x112 layout.
  std::vector<float> mesh(static_cast<size_t>(terrain.vertexCount) * 8);
  for (size_t i = 0; i < vertices.size(); ++i) std::memcpy(&mesh[i * 8], &vertices[i], 8 * sizeof(float));
  const UINT meshBytes = static_cast<UINT>(mesh.size() * sizeof(float));
  device->CreateVertexBuffer(meshBytes, D3DUSAGE_WRITEONLY, kTerrainVertexFormat, D3DPOOL_MANAGED, &terrain.terrainVB);
  Fill(terrain.terrainVB, mesh.data(), meshBytes);
  device->CreateVertexBuffer(meshBytes, D3DUSAGE_SOFTWAREPROCESSING, kTerrainVertexFormat, D3DPOOL_SYSTEMMEM,
                             &terrain.terrainSoftVB);
  Fill(terrain.terrainSoftVB, mesh.data(), meshBytes);
  const UINT uvBytes = static_cast<UINT>(uv2.size() * sizeof(float));
  device->CreateVertexBuffer(uvBytes, D3DUSAGE_SOFTWAREPROCESSING, 0, D3DPOOL_SYSTEMMEM, &terrain.terrainUv2VB);
  Fill(terrain.terrainUv2VB, uv2.data(), uvBytes);
  device->CreateVertexBuffer(static_cast<UINT>(terrain.vertexCount) * kProcessedTerrainStride, 0,
                             kProcessedTerrainVertexFormat, D3DPOOL_SYSTEMMEM, &terrain.terrainProcessedVB);

  // Land lists: each cell on one of the used lists.
  std::vector<WORD> lists[kLandTextureCount];
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const WORD a = WORD(r * side + c), b = WORD((r + 1) * side + c), cc = WORD((r + 1) * side + c + 1),
                 d = WORD(r * side + c + 1);
      const int avg = static_cast<int>((height(r, c) + height(r + 1, c + 1)) / kLevelHeight);
      std::vector<WORD>& list = lists[kUsedLandLists[(avg + (r + c) / 7) % 3]];
      list.insert(list.end(), {a, b, cc, a, cc, d});
    }
  }
  for (int k = 0; k < kLandTextureCount; ++k) {
    delete[] terrain.terrainIndexLists[k].indices;
    terrain.terrainIndexLists[k].indices = nullptr;
    terrain.terrainIndexLists[k].count = static_cast<std::int32_t>(lists[k].size());
    if (lists[k].empty()) continue;
    terrain.terrainIndexLists[k].indices = new WORD[lists[k].size()];
    std::memcpy(terrain.terrainIndexLists[k].indices, lists[k].data(), lists[k].size() * sizeof(WORD));
    const UINT bytes = static_cast<UINT>(lists[k].size() * sizeof(WORD));
    device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &terrain.landIndexBuffers[k]);
    Fill(terrain.landIndexBuffers[k], lists[k].data(), bytes);
  }

  // Grid lines along the rows, then along the columns.
  std::vector<WORD> grid;
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c < n; ++c) grid.insert(grid.end(), {WORD(r * side + c), WORD(r * side + c + 1)});
  for (int c = 0; c <= n; ++c)
    for (int r = 0; r < n; ++r) grid.insert(grid.end(), {WORD(r * side + c), WORD((r + 1) * side + c)});
  const UINT gridBytes = static_cast<UINT>(grid.size() * sizeof(WORD));
  device->CreateIndexBuffer(gridBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &terrain.gridLineIB);
  Fill(terrain.gridLineIB, grid.data(), gridBytes);

  // The apron: six floor strips around the map, each quad drawn from both sides; then the
  // water quad above the map, facing down.
  const float e = kCellSize * n, m = 60.0f;
  const float strips[6][4] = {{-m, -m, 0, e + m}, {e, -m, e + m, e + m},         {0, -m, e, 0},
                              {0, e, e, e + m},   {-m, e + m, e + m, e + 2 * m}, {-m, -2 * m, e + m, -m}};
  std::vector<float> environment;
  std::vector<WORD> environmentIndices;
  auto vertex = [&](float x, float y, float z, float ny) {
    environment.insert(environment.end(), {x, y, z, 0.0f, ny, 0.0f, x / kCellSize, z / kCellSize});
  };
  for (int q = 0; q < 6; ++q) {
    const float* s = strips[q];
    const WORD base = WORD(q * 4);
    vertex(s[0], 0, s[1], 1);
    vertex(s[0], 0, s[3], 1);
    vertex(s[2], 0, s[3], 1);
    vertex(s[2], 0, s[1], 1);
    environmentIndices.insert(environmentIndices.end(),
                              {base, WORD(base + 1), WORD(base + 2), base, WORD(base + 2), WORD(base + 3), base,
                               WORD(base + 2), WORD(base + 1), base, WORD(base + 3), WORD(base + 2)});
  }
  vertex(-m, kWaterHeight, -m, -1);
  vertex(-m, kWaterHeight, e + m, -1);
  vertex(e + m, kWaterHeight, e + m, -1);
  vertex(e + m, kWaterHeight, -m, -1);
  environmentIndices.insert(environmentIndices.end(), {24, 26, 25, 24, 27, 26});
  terrain.environmentVertexCount = 28;
  terrain.environmentIndexCount = static_cast<std::int32_t>(environmentIndices.size());
  const UINT envBytes = static_cast<UINT>(environment.size() * sizeof(float));
  device->CreateVertexBuffer(envBytes, D3DUSAGE_WRITEONLY, kTerrainVertexFormat, D3DPOOL_MANAGED,
                             &terrain.environmentVB);
  Fill(terrain.environmentVB, environment.data(), envBytes);
  const UINT envIndexBytes = static_cast<UINT>(environmentIndices.size() * sizeof(WORD));
  device->CreateIndexBuffer(envIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &terrain.environmentIB);
  Fill(terrain.environmentIB, environmentIndices.data(), envIndexBytes);
}

// Gives a game the device a test or benchmark made on its own (mixed vertex processing,
// a window of the given size), as the device creation would, and drops its fonts, which
// need the GDI facet that the world passes do not.
inline void AttachDevice(GameApp& app, IDirect3DDevice8* device, UINT width, UINT height) {
  app.device = device;
  app.behaviorFlags = D3DCREATE_MIXED_VERTEXPROCESSING;
  app.device->GetDeviceCaps(&app.deviceCaps);
  app.backBufferDesc.Width = width;
  app.backBufferDesc.Height = height;
  app.screenWidth = int(width);
  app.screenHeight = int(height);
  delete app.font;
  delete app.smallFont;
  app.font = app.smallFont = nullptr;
}

// The end of AttachDevice: the map and the device objects freed, the device released (the
// references left on it, 0 when nothing else holds it), nothing when no device is attached.
inline ULONG DetachDevice(GameApp& app) {
  if (app.device == nullptr) return 0;
  app.FreeMap();
  app.InvalidateDeviceObjects();
  app.DeleteDeviceObjects();
  const ULONG left = app.device->Release();
  app.device = nullptr;
  return left;
}

// Frees the index lists MakeBuffers made (the device objects go with DeleteDeviceObjects).
inline void FreeIndexLists(TerrainMesh& terrain) {
  for (TerrainIndexList& list : terrain.terrainIndexLists) {
    delete[] list.indices;
    list.indices = nullptr;
    list.count = 0;
  }
}

}  // namespace sample
