// The life of a map: a new random map over the grid with its terrain record, and the
// freeing of a map and everything built for it. GameApp's operations of the same names call
// them.
#pragma once

#include "app/core/d3d_helpers.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain.h"
#include "platform/gfx/d3d8.h"

struct ResourceTables;

// A new random map of the current MapSize (a refused size builds nothing and keeps no
// map): the grid, ClearMap, the relief with its deposits and treasure dealt from `goods`,
// the mesh with its lists, normals, buffers and textures on the target's device, the cell
// lights off; checkpoints "pm1" to "pm17". The fog and the perspective of the new map are
// the game object's (GameApp::CreateRandomMap sets them afterwards).
void CreateRandomMap(TerrainMesh& terrain, const DeviceTarget& target, const ResourceTables& goods);
// Frees the current map and everything built for it, its cell lights switched off on the
// device first (checkpoints "om1" to "om15"); the texture tables are kept for the next
// map. Twice in a row frees nothing the second time.
void FreeMap(TerrainMesh& terrain, IDirect3DDevice8* device);
// The same for a new map made at once: the grid is retired into `keep` unfreed, for the new
// grid to reuse (AllocateClearedMapGrid), instead of freed.
void FreeMap(TerrainMesh& terrain, IDirect3DDevice8* device, RetiredMapGrid& keep);
