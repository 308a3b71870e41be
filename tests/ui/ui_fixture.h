// The interface's tests: a game folder "/game" in memory with its "menu_graphics", a
// recording device of 800 x 600, and the interface's globals set back around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/d3d_helpers.h"
#include "app/core/game_state.h"
#include "app/core/root_path.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "platform/gfx/device_core.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/memory_game_folder.h"
#include "ui/colony_actions.h"
#include "ui/menu.h"

class UiTest : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/menu_graphics");
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    ASSERT_EQ(graphics.CreateDevice(nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, params, &device), S_OK);
    UiScreenWidth = 800;
    UiScreenHeight = 600;
    ActivePopupMenu = nullptr;
    ActiveMenuId = 0;
    PendingTooltip[0] = '\0';
    InMainMenu = 1;
    TextEntryActive = 0;
    CreateUiQuadBuffer(device);
    device->BeginScene();  // the frame the menus are drawn in
  }
  void TearDown() override {
    menus.Clear();
    ReleaseUiTextures();
    ActivePopupMenu = nullptr;
    if (device != nullptr) {
      device->EndScene();
      EXPECT_EQ(device->Release(), 0u);
    }
    EXPECT_EQ(graphics.LiveObjects(), 0);
    InMainMenu = 1;
    TextEntryActive = 0;
    MemoryGameFolder::TearDown();
  }
  // A small picture in "menu_graphics" (one colour, black texels keyed out when loaded).
  void AddImage(const std::string& file, std::uint32_t colour = 0x336699) {
    fs.AddFile("/game/menu_graphics/" + file, Bmp24(4, 4, std::vector<std::uint32_t>(16, colour)));
  }
  // A menu at the end of the list.
  Menu& AddMenu(const char* name, float x = 0.0f, float y = 0.0f, float w = 0.5f, float h = 0.5f) {
    Menu* menu = menus.Append();
    menu->SetName(name);
    menu->x = x, menu->y = y, menu->w = w, menu->h = h;
    menu->state = kMenuShown;
    return *menu;
  }
  static Button& AddButton(Menu& menu, const char* name, float x, float y, float w, float h, bool onByDefault = true) {
    Button& b = *menu.AddButton(name, x, y, w, h);
    b.onByDefault = onByDefault ? 1 : 0;
    b.state = onByDefault ? kButtonNormal : kButtonHidden;
    return b;
  }
  // Textures alive once the last one drawn is no longer bound.
  int LiveTextures() {
    device->SetTexture(0, nullptr);
    return graphics.Count(gfx::ObjectKind::Texture).Live();
  }
  int TexturesMade() const { return graphics.Count(gfx::ObjectKind::Texture).created; }
  // The last quad written into the interface's quad buffer.
  std::vector<UiVertex> LastQuad() {
    std::vector<UiVertex> quad(4);
    BYTE* data = nullptr;
    if (UiQuadBuffer != nullptr && SUCCEEDED(UiQuadBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)) && data) {
      std::memcpy(quad.data(), data, 4 * sizeof(UiVertex));
      UiQuadBuffer->Unlock();
    }
    return quad;
  }

  RecordingGraphics graphics;
  IDirect3DDevice8* device = nullptr;
  MenuList menus;
};

// The panels of a running game over a new colony (no loans taken, an empty economy, the
// automatic selling off); the tables a test reads are freed after it, and the colony's
// figures and the panels' choices set back.
class ColonyPanelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InMainMenu = 0;
    savedColony_ = ColonyState;
    ColonyState.loanTable = nullptr;  // kept with the saved figures
    NewColony();
  }
  void TearDown() override {
    FreeColony();
    ColonyState = savedColony_;
    SelectedBuildingType = 0;
    SelectedResearch = 0;
    SelectedPersonnel = -1;
    ToolMode = 0;
    UiTest::TearDown();
  }
  void NewColony() {
    FreeLoanTable();  // a colony made before in this test
    ColonyState = ColonyFiguresState{};
    ResetLoanTable();
    Economy.Reset();
    Economy.autoSell = 0;  // a new colony keeps the switch as it was
  }
  void FreeColony() {
    FreeBuildingTypes();
    FreeDataTables(Economy);
    Economy.Reset();
    Economy.autoSell = 0;
    FreeLoanTable();
  }

 private:
  ColonyFiguresState savedColony_;
};
