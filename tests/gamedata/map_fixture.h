// A GameApp whose device is a recording device, over a game folder in memory with a few
// land textures, and the economy's resource and treasure tables of the demo roster.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/d3d_helpers.h"
#include "app/game_app.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "colony/economy.h"
#include "gamedata/data_tables.h"
#include "platform/gfx/recording_graphics.h"
#include "platform/random/random.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/memory_game_folder.h"
#include "gamedata/light_indices.h"

// The app with a display-mode change a test decides.
class MapTestApp : public GameApp {
 public:
  HRESULT ChangeDisplayMode() override {
    ++modeChanges;
    return modeChangeResult;
  }
  HRESULT modeChangeResult = S_OK;
  int modeChanges = 0;
};

class MapFixture : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/land_graphics");
    const std::string tile = Bmp24(4, 4, std::vector<std::uint32_t>(16, 0x808080));
    for (const char* name : {"1.bmp", "2.bmp", "0.bmp", "00.bmp", "31.bmp", "reef_1.bmp"})
      fs.AddFile(std::string("/game/land_graphics/") + name, tile);
    SetGraphicsBackend(&graphics);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    ASSERT_EQ(graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &app.device), S_OK);
    app.backBufferDesc.Width = 800;
    app.backBufferDesc.Height = 600;
    // The tables come from their readers, so that whatever frees them (FinalCleanup) owns them.
    ReadResourceTypes("[RESOURCE] Manganese_nodules 1 40.0 [RESOURCE] Rare_earth_sand 1 65.0 [END]");
    ReadTreasureTypes("[TREASURE] amphora Amphora 500.0 [TREASURE] bell Bronze_bell 800.0 [END]");
    GameClock = 12345.0f;
    FogColour = 0;
    LandTexturePrefix[0] = CausticTexturePrefix[0] = SurfaceTexturePrefix[0] = '\0';
    MapSize = 61;
    StartLogs();
  }
  void TearDown() override {
    app.FreeMap();
    ReleaseAndClear(app.gridLineIB);
    ReleaseAndClear(app.device);
    EXPECT_EQ(graphics.LiveObjects(), 0);
    platform::SetRandomSource(nullptr);
    FreeResourceTables();
    MapSize = 61;
    SetGraphicsBackend(nullptr);
    MemoryGameFolder::TearDown();
  }
  // The launch log's lines after its header.
  std::vector<std::string> LaunchLines() {
    std::vector<std::string> lines;
    std::string text = Text("/game/launch.log"), line;
    for (char ch : text) {
      if (ch == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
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
  MapTestApp app;
};
