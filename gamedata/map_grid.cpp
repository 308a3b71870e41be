#include "gamedata/map_grid.h"

#include "app/game_app.h"

std::int32_t MapSize = kDefaultMapSize;
MapCell** MapCells = nullptr;

bool IsAcceptedMapSize(long size) { return size >= kMinMapSize && size <= kMaxMapSize; }

bool MapExists() {
  if (MapCells == nullptr) return false;
  for (int row = 0; row < MapSize; ++row) {
    if (MapCells[row] == nullptr) return false;
  }
  return true;
}

MapCell* CellAt(int row, int column) {
  if (MapCells == nullptr || row < 0 || column < 0 || row >= MapSize || column >= MapSize) return nullptr;
  MapCell* cells = MapCells[row];
  return cells == nullptr ? nullptr : &cells[column];
}

const MapCellSaveFormat kMapCellSaveFormats[] = {{"MAP_OBJEKT", "%d "}};
const int kMapCellSaveFormatCount = 1;

void GameApp::CreateRandomMap() {}
void GameApp::FreeMap() {}
void GameApp::ClearMap() {}
void GameApp::ClearMapCell(int, int) {}
void GameApp::ResetMapCell(int, int) {}
void GameApp::EnableCellLights(int) {}
void GameApp::EnableLight(int, int) {}
