#include "gamedata/map_grid.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/core/game_clock.h"
#include "gamedata/building_types.h"
#include "gamedata/light_indices.h"
#include "platform/random/random.h"

std::int32_t MapSize = kDefaultMapSize;
MapCell** MapCells = nullptr;
std::int32_t MapCellResourceCount = 0;

namespace {

// The number of rows the grid in MapCells was built with: the grid is always walked and
// freed with its own size, even when MapSize was changed before the map was freed.
std::int32_t GridRows = 0;

// The running angles given to the cells' rotating parts by the two resets.
float ClearAngle = 0.0f;
float ResetAngle = 0.0f;
constexpr float kAngleStep = 0.0825f;

void MarkNoTreasure(MapCell& cell) { std::memcpy(cell.MAP_TREASURE, "-1", 3); }

// The fields both resets give a cell: no building, no supplies, level 3, the next angle of
// the reset's own running value and a night-texture time spread over 400 ms.
void ResetBuildingFields(MapCell& cell, float& angle) {
  cell.MAP_OBJEKT = 0;
  cell.typeIndex = -1;
  cell.MAP_ID = -1;
  cell.MAP_ID_POSTAVLJENIH = 0;
  cell.MAP_TIP_POLJA = 3;
  cell.MAP_POLJE_NAKOSENO = 0;
  cell.MAP_VRIJEME_POSTAVLJANJA = 0.0f;
  cell.MAP_FAZA_IZGRADNJE = 0;
  cell.MAP_SPOJENO_S = 0;
  cell.MAP_SPOJENO_V = 0;
  cell.MAP_SPOJENO_K = 0;
  cell.MAP_SPOJENO_LJ = 0;
  cell.MAP_ID_GRUPE = -1;
  angle += kAngleStep;
  cell.MAP_KUT_ANTENA = angle;
  cell.MAP_VRIJEME_TEXTURE_NIGHT = GameClock + static_cast<float>(platform::rand() % 400);
  cell.MAP_TRENUNTNA_TEXTURA_NIGHT = 0;
  cell.MAP_ROTIRAN = 0;
  cell.MAP_D = 0.0f;
  cell.MAP_VIDLJIV = 0;
  cell.MAP_WORKING = 0;
  cell.MAP_WORKING_ENABLED = 1;
  cell.MAP_INDEX_INFO = 0;
  cell.MAP_DOCKING = 0;
  cell.lastMakeTime = 0.0f;
  D3DXMatrixIdentity(&cell.worldMatrix);
  cell.MAP_INDEX_SVJETLA = 0;
  delete cell.light;
  cell.light = nullptr;
}

void ClearCell(MapCell& cell) {
  ResetBuildingFields(cell, ClearAngle);
  MarkNoTreasure(cell);
  cell.MAP_TREASURE_VISIBLE = 0;
  if (cell.MAP_KOLICINA_RESURSA != nullptr) {
    for (int i = 0; i < MapCellResourceCount; ++i) cell.MAP_KOLICINA_RESURSA[i] = 0.0f;
  }
}

}  // namespace

bool IsAcceptedMapSize(long size) { return size >= kMinMapSize && size <= kMaxMapSize; }

bool MapExists() {
  if (MapCells == nullptr || MapSize != GridRows) return false;
  for (int row = 0; row < MapSize; ++row) {
    if (MapCells[row] == nullptr) return false;
  }
  return true;
}

MapCell* CellOfExistingMap(int row, int column) {
  if (MapCells == nullptr || MapSize != GridRows || row < 0 || column < 0 || row >= MapSize || column >= MapSize)
    return nullptr;
  MapCell* cells = MapCells[row];
  return cells != nullptr ? &cells[column] : nullptr;
}

MapCell* CellAt(int row, int column) {
  if (!MapExists() || row < 0 || column < 0 || row >= MapSize || column >= MapSize) return nullptr;
  return &MapCells[row][column];
}

const MapCellSaveFormat kMapCellSaveFormats[] = {
    {"MAP_OBJEKT", "%d "},
    {"MAP_ID", "%ld "},
    {"MAP_ID_POSTAVLJENIH", "%ld "},
    {"MAP_TIP_POLJA", "%d "},
    {"MAP_KOLICINA_RESURSA", "%.3f "},
    {"MAP_POLJE_NAKOSENO", "%d "},
    {"MAP_VRIJEME_POSTAVLJANJA", "%f "},
    {"MAP_FAZA_IZGRADNJE", "%d "},
    {"MAP_SPOJENO_S", "%ld "},
    {"MAP_SPOJENO_V", "%ld "},
    {"MAP_SPOJENO_K", "%ld "},
    {"MAP_SPOJENO_LJ", "%ld "},
    {"MAP_ID_GRUPE", "%ld "},
    {"MAP_KUT_ANTENA", "%.3f "},
    {"MAP_FAZA_ANIMACIJE", "%.3f "},
    {"MAP_FAZA_REKLAME", "%d "},
    {"MAP_VRIJEME_REKLAME", "%f  "},
    {"MAP_FAZA_REKLAME_S", "%d "},
    {"MAP_VRIJEME_REKLAME_S", "%f "},
    {"MAP_VRIJEME_TEXTURE_NIGHT", "%f "},
    {"MAP_TRENUNTNA_TEXTURA_NIGHT", "%d "},
    {"MAP_ROTIRAN", "%d "},
    {"MAP_VRIJEME_POMAKA", "%f "},
    {"MAP_D", "%.2f "},
    {"MAP_VIDLJIV", "%d "},
    {"MAP_WORKING", "%d "},
    {"MAP_WORKING_ENABLED", "%d "},
    {"MAP_INDEX_INFO", "%d "},
    {"MAP_TREASURE", "%s "},
    {"MAP_TREASURE_VISIBLE", "%d "},
    {"MAP_DOCKING", "%d "},
    {"MAP_INDEX_SVJETLA", "%ld "},
};
const int kMapCellSaveFormatCount = static_cast<int>(sizeof kMapCellSaveFormats / sizeof kMapCellSaveFormats[0]);

namespace {

// The row table and the rows of a new grid for the current MapSize, the cells not yet
// initialised; false, with no grid kept, when MapSize is not accepted or memory runs out.
bool NewGridRows() {
  FreeMapGrid();
  if (!IsAcceptedMapSize(MapSize)) return false;
  MapCells = new (std::nothrow) MapCell*[MapSize];
  if (MapCells == nullptr) return false;
  GridRows = MapSize;
  bool complete = true;
  for (int row = 0; row < MapSize; ++row) {
    MapCells[row] = new (std::nothrow) MapCell[MapSize];
    if (MapCells[row] == nullptr) complete = false;
  }
  if (!complete) FreeMapGrid();
  return complete;
}

// A cell of a new grid: no building, network or treasure, no resource array, no light.
void InitNewCell(MapCell& cell) {
  cell = MapCell{};
  cell.typeIndex = -1;
  cell.MAP_ID = -1;
  cell.MAP_ID_GRUPE = -1;
  MarkNoTreasure(cell);
}

// What ClearMap does before it clears the cells.
void BeginClearMap() {
  ClearBuildingPlacements();
  // A whole map starts here: the object lights are handed out from the first map light.
  NextLightIndex = FirstLightIndex;
}

}  // namespace

bool AllocateMapGrid() {
  if (!NewGridRows()) return false;
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) InitNewCell(MapCells[row][column]);
  }
  return true;
}

bool AllocateClearedMapGrid() {
  if (!NewGridRows()) return false;
  BeginClearMap();
  // Each cell is cleared while it is still in the cache from its initialisation.
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      MapCell& cell = MapCells[row][column];
      InitNewCell(cell);
      ClearCell(cell);
    }
  }
  return true;
}

void FreeMapGrid() {
  if (MapCells != nullptr) {
    for (int row = 0; row < GridRows; ++row) {
      MapCell* cells = MapCells[row];
      if (cells == nullptr) continue;
      for (int column = 0; column < GridRows; ++column) {
        delete cells[column].light;
        delete[] cells[column].MAP_KOLICINA_RESURSA;
      }
      delete[] cells;
    }
    delete[] MapCells;
  }
  MapCells = nullptr;
  GridRows = 0;
}

void ClearAndFreeMapGrid() {
  BeginClearMap();
  if (MapExists()) {
    // Clearing a cell steps the running angle and draws one random number; the rest of
    // what it writes goes with the cell, and FreeMapGrid deletes its light.
    for (int k = 0; k < MapSize * MapSize; ++k) {
      ClearAngle += kAngleStep;
      platform::rand();
    }
  }
  FreeMapGrid();
}

void ClearMap() {
  BeginClearMap();
  if (!MapExists()) return;
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) ClearCell(MapCells[row][column]);
  }
}

void ClearMapCell(int row, int column) {
  if (MapCell* cell = CellAt(row, column)) ClearCell(*cell);
}

void ResetMapCell(int row, int column) {
  // A building was removed: the ground keeps its treasure and deposits, and the lights of
  // live objects keep their indices.
  MapCell* cell = CellAt(row, column);
  if (cell == nullptr) return;
  ResetBuildingFields(*cell, ResetAngle);
}

void EnableCellLights(IDirect3DDevice8* device, int on) {
  if (device == nullptr || !MapExists()) return;
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      const MapCell& cell = MapCells[row][column];
      if (cell.light != nullptr && cell.MAP_INDEX_SVJETLA >= FirstLightIndex) {
        device->LightEnable(static_cast<DWORD>(cell.MAP_INDEX_SVJETLA), on ? TRUE : FALSE);
      }
    }
  }
}

void EnableLight(IDirect3DDevice8* device, int index, int on) {
  if (device == nullptr || index < 0) return;
  device->LightEnable(static_cast<DWORD>(index), on ? TRUE : FALSE);
}
