#include "gamedata/map_grid.h"

#include <algorithm>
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

// Frees what a cell owns: its light record (new) and its resource array (new[]).
void FreeCellRecords(MapCell& cell) {
  delete cell.light;
  delete[] cell.MAP_KOLICINA_RESURSA;
}

// Frees a row table of `size` rows; the cells of a row marked `owning` own their records,
// those of a row just allocated hold nothing yet.
void FreeRows(MapCell** rows, std::int32_t size, const bool* owning) {
  if (rows == nullptr) return;
  for (int row = 0; row < size; ++row) {
    MapCell* cells = rows[row];
    if (cells == nullptr) continue;
    if (owning[row])
      for (int column = 0; column < size; ++column) FreeCellRecords(cells[column]);
    delete[] cells;
  }
  delete[] rows;
}

}  // namespace

bool AllocateMapGrid() {
  FreeMapGrid();
  if (!IsAcceptedMapSize(MapSize)) return false;
  MapCells = new (std::nothrow) MapCell*[MapSize];
  if (MapCells == nullptr) return false;
  GridRows = MapSize;
  bool complete = true;
  for (int row = 0; row < MapSize; ++row) {
    MapCells[row] = new (std::nothrow) MapCell[MapSize];
    if (MapCells[row] == nullptr) {
      complete = false;
      continue;
    }
    for (int column = 0; column < MapSize; ++column) InitNewCell(MapCells[row][column]);
  }
  if (!complete) FreeMapGrid();
  return complete;
}

bool AllocateClearedMapGrid() {
  RetiredMapGrid none;
  return AllocateClearedMapGrid(none, -1);
}

bool AllocateClearedMapGrid(RetiredMapGrid& old, std::int32_t resourceTypes) {
  FreeMapGrid();
  if (old.rows != nullptr && (old.size != MapSize || !IsAcceptedMapSize(MapSize))) FreeRetiredMapGrid(old);
  if (!IsAcceptedMapSize(MapSize)) return false;
  // The retired grid's rows are taken over with what their cells own; a missing row, or
  // every row without a grid of this size, is allocated.
  MapCell** rows = old.rows != nullptr ? old.rows : new (std::nothrow) MapCell*[MapSize]();
  const std::int32_t oldTypes = old.resourceCount;
  old = RetiredMapGrid{};
  if (rows == nullptr) return false;
  bool owning[kMaxMapSize];
  bool complete = true;
  for (int row = 0; row < MapSize; ++row) {
    owning[row] = rows[row] != nullptr;
    if (!owning[row]) rows[row] = new (std::nothrow) MapCell[MapSize];
    if (rows[row] == nullptr) complete = false;
  }
  if (!complete) {
    FreeRows(rows, MapSize, owning);
    return false;
  }
  MapCells = rows;
  GridRows = MapSize;
  const std::int32_t types = std::max(resourceTypes, 0);
  const bool arrays = resourceTypes >= 0;
  BeginClearMap();
  // One walk: each cell is initialised and cleared while it is in the cache, and given its
  // zeroed resource array, the old one where it has the length.
  for (int row = 0; row < MapSize; ++row) {
    for (int column = 0; column < MapSize; ++column) {
      MapCell& cell = MapCells[row][column];
      float* amounts = nullptr;
      if (owning[row]) {
        delete cell.light;
        amounts = cell.MAP_KOLICINA_RESURSA;
        if (!arrays || oldTypes != types || types == 0) {
          delete[] amounts;
          amounts = nullptr;
        } else if (amounts != nullptr) {
          std::fill_n(amounts, types, 0.0f);
        }
      }
      if (arrays && amounts == nullptr && types > 0) amounts = new (std::nothrow) float[static_cast<size_t>(types)]();
      InitNewCell(cell);
      ClearCell(cell);
      cell.MAP_KOLICINA_RESURSA = amounts;
    }
  }
  if (arrays) MapCellResourceCount = types;
  return true;
}

void FreeMapGrid() {
  if (MapCells != nullptr) {
    for (int row = 0; row < GridRows; ++row) {
      MapCell* cells = MapCells[row];
      if (cells == nullptr) continue;
      for (int column = 0; column < GridRows; ++column) FreeCellRecords(cells[column]);
      delete[] cells;
    }
    delete[] MapCells;
  }
  MapCells = nullptr;
  GridRows = 0;
}

RetiredMapGrid RetireMapGrid() {
  BeginClearMap();
  if (MapExists()) {
    // Clearing a cell steps the running angle and draws one random number; the rest of
    // what it writes goes with the cell, and what the cell owns is freed or reused later.
    for (int k = 0; k < MapSize * MapSize; ++k) {
      ClearAngle += kAngleStep;
      platform::rand();
    }
  }
  const RetiredMapGrid old{MapCells, GridRows, MapCellResourceCount};
  MapCells = nullptr;
  GridRows = 0;
  return old;
}

void FreeRetiredMapGrid(RetiredMapGrid& old) {
  bool owning[kMaxMapSize];
  std::fill_n(owning, kMaxMapSize, true);
  FreeRows(old.rows, old.size, owning);
  old = RetiredMapGrid{};
}

void ClearAndFreeMapGrid() {
  RetiredMapGrid old = RetireMapGrid();
  FreeRetiredMapGrid(old);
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
