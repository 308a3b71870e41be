// The map's terrain record on a recording device, over a game folder in memory with a few
// land textures, and resource and treasure tables of the demo roster.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "gamedata/data_tables.h"
#include "gamedata/light_indices.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "gamedata/terrain.h"
#include "platform/gfx/recording_graphics.h"
#include "platform/random/scripted_random.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/memory_game_folder.h"

// The land tiles of the fixture's "land_graphics".
inline void AddLandTiles(MemoryFileSystem& fs) {
  fs.AddFolder("/game/land_graphics");
  const std::string tile = Bmp24(4, 4, std::vector<std::uint32_t>(16, 0x808080));
  for (const char* name : {"1.bmp", "2.bmp", "0.bmp", "00.bmp", "31.bmp", "reef_1.bmp"})
    fs.AddFile(std::string("/game/land_graphics/") + name, tile);
}

// The demo roster's resources and treasures, read by their readers, so that whatever frees
// the tables at the end owns them.
inline void ReadDemoGoods(ResourceTables& tables) {
  ReadResourceTypes("[RESOURCE] Manganese_nodules 1 40.0 [RESOURCE] Rare_earth_sand 1 65.0 [END]", tables);
  ReadTreasureTypes("[TREASURE] amphora Amphora 500.0 [TREASURE] bell Bronze_bell 800.0 [END]", tables);
}

class MapFixture : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    AddLandTiles(fs);
    SetGraphicsBackend(&graphics);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    ASSERT_EQ(graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &device), S_OK);
    ReadDemoGoods(goods);
    GameClock = 12345.0f;
    LandTexturePrefix[0] = CausticTexturePrefix[0] = SurfaceTexturePrefix[0] = '\0';
    MapSize = 61;
    StartLogs();
  }
  void TearDown() override {
    FreeMap(terrain, device);
    ReleaseAndClear(terrain.gridLineIB);
    FreeTerrainArrays(terrain);
    ReleaseAndClear(device);
    EXPECT_EQ(graphics.LiveObjects(), 0);
    platform::SetRandomSource(nullptr);
    FreeResourceTables(goods);
    MapSize = 61;
    SetGraphicsBackend(nullptr);
    MemoryGameFolder::TearDown();
  }
  // The device and pools the fixture's maps are made with (the pools the game starts with).
  DeviceTarget Target() const { return DeviceTarget{device, pools}; }
  // A new random map of the current MapSize.
  void NewMap() { CreateRandomMap(terrain, Target(), goods); }
  template <typename Buffer>
  static UINT BufferSize(Buffer* buffer) {
    if (buffer == nullptr) return 0;
    typename std::conditional<std::is_same<Buffer, IDirect3DVertexBuffer8>::value, D3DVERTEXBUFFER_DESC,
                              D3DINDEXBUFFER_DESC>::type desc{};
    buffer->GetDesc(&desc);
    return desc.Size;
  }
  // A copy of a buffer's contents.
  template <typename T, typename Buffer>
  static std::vector<T> Contents(Buffer* buffer) {
    const UINT size = BufferSize(buffer);
    std::vector<T> out(size / sizeof(T));
    BYTE* data = nullptr;
    if (buffer != nullptr && SUCCEEDED(buffer->Lock(0, size, &data, 0))) {
      std::memcpy(out.data(), data, out.size() * sizeof(T));
      buffer->Unlock();
    }
    return out;
  }

  RecordingGraphics graphics;
  IDirect3DDevice8* device = nullptr;
  const D3DPOOL pools[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};
  TerrainMesh terrain;
  ResourceTables goods;
};
