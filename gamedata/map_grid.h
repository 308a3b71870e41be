// The map grid: MapSize x MapSize cells, each one MapCell record holding everything the
// game keeps per square of ground. Cell (row r, column c) covers x 3c..3c+3 and
// z 3r..3r+3; one height level is 1.6 units of y. Here also the operations on the whole
// grid and its cells (ClearMap, the cell resets, the cell lights); GameApp's operations of
// the same names call them. A new map and the freeing of one are in map_life_cycle.h.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

// The map sizes a mission or a saved game may ask for. Random terrain needs 11 or more
// (ridges start modulo MapSize - 10), and (MapSize + 1)^2 vertices must fit 16-bit indices.
constexpr std::int32_t kMinMapSize = 11;
constexpr std::int32_t kMaxMapSize = 255;
constexpr std::int32_t kDefaultMapSize = 61;
// Whether a map size read from a file can be built; a refused size keeps the current one.
bool IsAcceptedMapSize(long size);

// World units per cell side and per height level.
constexpr float kCellSize = 3.0f;
constexpr float kLevelHeight = 1.6f;

constexpr int kTreasureKeySize = 32;

// One cell. The names in capitals are the cell's save keys (the saved-game format writes
// them in its own order); the lower-case fields are not saved.
struct MapCell {
  std::int32_t MAP_OBJEKT;                   // 1 on the anchor cell of a placed building
  std::int32_t typeIndex;                    // building-type table index, -1 none
  std::int32_t MAP_ID;                       // the building type's [ID], -1 none
  std::int32_t MAP_ID_POSTAVLJENIH;          // placed-building id, 0 none
  std::int32_t MAP_TIP_POLJA;                // height level (truncated level of the highest corner)
  float* MAP_KOLICINA_RESURSA;               // amount per resource type, owned; null until scattered
  std::int32_t MAP_POLJE_NAKOSENO;           // 1 when the corners are not level
  float MAP_VRIJEME_POSTAVLJANJA;            // colony day of placement
  std::int32_t MAP_FAZA_IZGRADNJE;           // construction phase (anchor cell)
  std::int32_t MAP_SPOJENO_S;                // electricity supply of the cell's network
  std::int32_t MAP_SPOJENO_V;                // water supply
  std::int32_t MAP_SPOJENO_K;                // oxygen supply
  std::int32_t MAP_SPOJENO_LJ;               // people supply
  std::int32_t MAP_ID_GRUPE;                 // utility network id, -1 none
  float MAP_KUT_ANTENA;                      // angle of the rotating part
  float MAP_FAZA_ANIMACIJE;                  // phase of the tweened animation
  std::int32_t MAP_FAZA_REKLAME;             // frame of the frame-animated part
  float MAP_VRIJEME_REKLAME;                 // GameClock of that part's last step
  std::int32_t MAP_FAZA_REKLAME_S;           // frame of the glowing part
  float MAP_VRIJEME_REKLAME_S;               // GameClock of that part's last step
  float MAP_VRIJEME_TEXTURE_NIGHT;           // GameClock of the last night-texture change
  std::int32_t MAP_TRENUNTNA_TEXTURA_NIGHT;  // current night texture
  std::int32_t MAP_ROTIRAN;                  // quarter turns 0..3
  float MAP_VRIJEME_POMAKA;                  // GameClock of the last animation step
  float MAP_D;                               // distance from the camera when last drawn
  std::int32_t MAP_VIDLJIV;                  // 1 while drawn in the last frame
  std::int32_t MAP_WORKING;                  // 1 while the building works
  std::int32_t MAP_WORKING_ENABLED;          // 1 unless switched off by the player
  std::int32_t MAP_INDEX_INFO;               // which information text the cell shows
  char MAP_TREASURE[kTreasureKeySize];       // treasure key buried here, "-1" none
  std::int32_t MAP_TREASURE_VISIBLE;         // 1 when the treasure lies on the surface
  std::int32_t MAP_DOCKING;                  // 1 while a docking object occupies the dock
  float lastShotTime;                        // GameClock of the weapon's last shot
  float lastMakeTime;                        // GameClock of the last "make" on the cell
  D3DXMATRIX worldMatrix;                    // world matrix of the building drawn from here
  std::int32_t MAP_INDEX_SVJETLA;            // Direct3D light index of the cell
  D3DLIGHT8* light;                          // light record owned by the cell, null none
};

// Save formats of the cell fields, by save key, for the saved-game writer and reader.
struct MapCellSaveFormat {
  const char* key;
  const char* format;
};
extern const MapCellSaveFormat kMapCellSaveFormats[];
extern const int kMapCellSaveFormatCount;

// The length of every cell's resource array (the resource types when they were scattered).
extern std::int32_t MapCellResourceCount;

// Rows and columns of the map; 61 at start.
extern std::int32_t MapSize;
// MapSize row pointers, each to MapSize cells; null while no map exists.
extern MapCell** MapCells;

// The cell at (row, column) when a complete map exists and the cell is inside it, else null.
MapCell* CellAt(int row, int column);
// Whether a complete map exists: every row allocated, for the current MapSize.
bool MapExists();
// The cell at (row, column) when it lies inside the grid built for the current MapSize,
// else null: for walks over many cells of a map the caller knows exists (MapExists once
// before), constant time for each. A grid of another size or a missing row still gives
// null, never a cell outside the rows there are.
MapCell* CellOfExistingMap(int row, int column);

// Builds the grid for the current MapSize (any grid there is freed first): every cell
// initialised with no building (-1 type, id and network), no treasure ("-1"), no resource
// array and no light. False, with no grid kept, when MapSize is not accepted or memory
// runs out. The save-game reader builds its grid through this as well.
bool AllocateMapGrid();
// A grid taken out of MapCells for a new map to reuse: its row table (the cells still own
// their lights and resource arrays), its rows, and the length of its resource arrays.
struct RetiredMapGrid {
  MapCell** rows = nullptr;
  std::int32_t size = 0;
  std::int32_t resourceCount = 0;
};

// AllocateMapGrid followed by ClearMap, in one walk over the new cells: the same cells,
// placements and light indices, and the same random numbers drawn (none when it fails).
bool AllocateClearedMapGrid();
// The same, reusing the memory of a retired grid of the current size (any other is freed;
// `old` is empty afterwards, whatever the result), and with `resourceTypes` >= 0 every cell
// given a zeroed resource array of that many amounts (MapCellResourceCount becomes it), as
// a new array of each cell would be; below 0 no cell has one.
bool AllocateClearedMapGrid(RetiredMapGrid& old, std::int32_t resourceTypes);
// Frees every cell's light record (allocated with new) and resource array (new[]), the
// rows and the row table; MapCells becomes null. Nothing happens without a grid.
void FreeMapGrid();
// ClearMap followed by taking the grid out of MapCells unfreed, without writing its cells:
// the same placements, light indices, running angle and random numbers drawn as ClearMap.
RetiredMapGrid RetireMapGrid();
// Frees a retired grid as FreeMapGrid frees a grid; `old` is empty afterwards.
void FreeRetiredMapGrid(RetiredMapGrid& old);
// ClearMap followed by FreeMapGrid, without writing the cells that are freed.
void ClearAndFreeMapGrid();

// A whole map starts here: the object lights are handed out from the first map light
// again and every cell is cleared.
void ClearMap();
// The full reset of one cell, and the reset of a cell whose building was removed (the
// ground keeps its treasure and deposits); nothing without a map.
void ClearMapCell(int row, int column);
void ResetMapCell(int row, int column);
// Switches the light of every cell that owns one at or above FirstLightIndex on or off;
// nothing without a device or a map.
void EnableCellLights(IDirect3DDevice8* device, int on);
// Switches one light by index; nothing without a device or for a negative index.
void EnableLight(IDirect3DDevice8* device, int index, int on);
