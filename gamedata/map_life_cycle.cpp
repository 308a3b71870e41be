/*
 * Builds a complete random map, from the cell grid through the terrain mesh to its device buffers
 * and textures, and takes such a map down again. CreateRandomMap is one fixed sequence in which
 * the grid is allocated and cleared before the relief is generated, and the mesh is computed in
 * memory before the buffers are filled. Both FreeMap overloads run through FreeMapKeeping and
 * differ only in what becomes of the grid. The cells are shared global state from map_grid.h,
 * while the caller owns the TerrainMesh. Numbered checkpoints go to the launch log between the
 * steps, so the last one written shows how far a call came.
 */
#include "gamedata/map_life_cycle.h"

#include <new>

#include "app/core/d3d_helpers.h"
#include "app/core/logs.h"
#include "gamedata/game_data_host.h"
#include "gamedata/map_grid.h"

void CreateRandomMap(TerrainMesh& terrain, const DeviceTarget& target, const ResourceTables& goods) {
  // A size no mission or save may ask for builds nothing: the grid code below is correct
  // for every accepted size, and a refused one keeps no map at all.
  if (!IsAcceptedMapSize(MapSize)) {
    FreeMapGrid();
    return;
  }
  LaunchLine("pm1");
  // Vertices sit on the cell corners, one more per side than there are cells: 61 cells give 62 *
  // 62 = 3844 vertices, and the largest size, 255, gives 65536, the most that 16-bit indices can
  // address.
  terrain.vertexCount = (MapSize + 1) * (MapSize + 1);
  delete[] terrain.terrainVertices;
  terrain.terrainVertices = new (std::nothrow) TerrainVertex[terrain.vertexCount];
  LaunchLine("pm2");
  const bool grid = AllocateMapGrid();
  // Either allocation may have failed alone. Deleting a null array and freeing an absent grid both
  // do nothing, so one branch covers every combination.
  if (terrain.terrainVertices == nullptr || !grid) {
    // Out of memory: no half map is kept.
    delete[] terrain.terrainVertices;
    terrain.terrainVertices = nullptr;
    FreeMapGrid();
    return;
  }
  LaunchLine("pm3");
  ClearMap();
  LaunchLine("pm4");
  GenerateRandomTerrain(terrain, 1, 1, goods);
  LaunchLine("pm5");
  BuildTerrainVertices(terrain);
  LaunchLine("pm6");
  // The lists of an earlier map are dropped before BuildTerrainIndexLists makes new ones; on a
  // first map the pointers are null and the delete does nothing.
  for (TerrainIndexList& indexList : terrain.terrainIndexLists) {
    delete[] indexList.indices;
    indexList = {nullptr, 0};
  }
  LaunchLine("pm7");
  ReleaseAndClearAll(terrain.landTextures, kLandTextureCount);
  LaunchLine("pm8");
  BuildTerrainIndexLists(terrain);
  LaunchLine("pm9");
  ComputeTerrainNormals(terrain);
  LaunchLine("pm10");
  CreateTerrainVertexBuffers(terrain, target, true);
  ComputeTerrainNormals(terrain);
  LaunchLine("pm14");
  FillTerrainVertexBuffers(terrain);
  LaunchLine("pm15");
  CreateProcessedTerrainBuffer(terrain, target);
  LaunchLine("pm16");
  CreateTerrainIndexBuffers(terrain, target);
  LaunchLine("pm17");
  LoadLandTextures(terrain, target.device);
  EnableCellLights(target.device, 0);
}

namespace {

// The lights are switched off first because that step walks the cells, which leave MapCells in the
// grid step below. A null keep frees the grid; otherwise the grid moves into it and the caller
// must reuse or free it.
void FreeMapKeeping(TerrainMesh& terrain, IDirect3DDevice8* device, RetiredMapGrid* keep) {
  EnableCellLights(device, 0);
  LaunchLine("om1");
  delete[] terrain.terrainVertices;
  terrain.terrainVertices = nullptr;
  LaunchLine("om2");
  if (keep != nullptr) {
    // A grid still held in keep from an earlier call is freed first, as the assignment below would
    // overwrite the pointer to its rows.
    FreeRetiredMapGrid(*keep);
    *keep = RetireMapGrid();
  } else {
    ClearAndFreeMapGrid();
  }
  LaunchLine("om3");
  ReleaseAndClear(terrain.terrainVB);
  LaunchLine("om7");
  ReleaseAndClear(terrain.terrainSoftVB);
  LaunchLine("om8");
  ReleaseAndClear(terrain.terrainUv2VB);
  LaunchLine("om9");
  ReleaseAndClear(terrain.environmentVB);
  ReleaseAndClear(terrain.environmentIB);
  // The grid lines index the freed map's vertices: they go with it.
  ReleaseAndClear(terrain.gridLineIB);
  LaunchLine("om10");
  for (IDirect3DIndexBuffer8*& buffer : terrain.landIndexBuffers) ReleaseAndClear(buffer);
  LaunchLine("om5");
  // Each pointer becomes null after its delete, so a second FreeMap in a row finds nothing left to
  // free here.
  for (TerrainIndexList& indexList : terrain.terrainIndexLists) {
    delete[] indexList.indices;
    indexList.indices = nullptr;
  }
  LaunchLine("om4");
  for (TerrainIndexList& indexList : terrain.terrainIndexLists) indexList.count = 0;
  LaunchLine("om11");
  ReleaseAndClear(terrain.terrainProcessedVB);
  LaunchLine("om12");
  ReleaseAndClearAll(terrain.landTextures, kLandTextureCount);
  LaunchLine("om13");
  ReleaseAndClearAll(terrain.animatedTextures, kAnimatedTextureCount);
  LaunchLine("om14");
  ReleaseAndClearAll(terrain.causticTextures, kCausticFrameCount);
  // The effects are emptied only while a game data host is active; without one this step is
  // skipped.
  if (GameDataHost* host = ActiveGameDataHost()) host->EmptyEffects();
  LaunchLine("om15");
}

}  // namespace

void FreeMap(TerrainMesh& terrain, IDirect3DDevice8* device) { FreeMapKeeping(terrain, device, nullptr); }

void FreeMap(TerrainMesh& terrain, IDirect3DDevice8* device, RetiredMapGrid& keep) {
  FreeMapKeeping(terrain, device, &keep);
}
