// The living world on a flat map with buildings, for the movers' and fighters' tests: a
// one-cell building stood on a cell, an object made by its type (initial state, stock,
// lamp) and moved, one pass of a list some milliseconds later, and whether every number of
// an object is finite.
#pragma once

#include <cmath>
#include <string>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/options.h"
#include "gamedata/placed_buildings.h"
#include "tests/world/finite_object.h"
#include "tests/world/world_fixture.h"

class LivingWorldFixture : public WorldFixture {
 protected:
  // A flat map, the building types and the object types given, every type's graphics
  // taken as loaded.
  void Start(const char* buildings, const std::string& objects) {
    NewMap();
    for (int r = 0; r < MapSize; ++r)
      for (int c = 0; c < MapSize; ++c) MapCells[r][c].MAP_TIP_POLJA = 0;
    ASSERT_EQ(ReadBuildingTypes(buildings, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    Types(objects);
    for (int t = 0; t < TerrainObjects.typeCount; ++t) TypeAt(t).graphicsLoaded = 1;
    CameraEye = D3DXVECTOR3(30.0f, 40.0f, 30.0f);
    CameraTarget = D3DXVECTOR3(30.0f, 0.0f, 31.0f);
    EffectsViewDistance = 100.0f;
    GameClock = 10000.0f;
  }
  // A one-cell building of the type at (row, column), working.
  void Stand(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t placement) {
    MapCell& cell = MapCells[row][column];
    cell.typeIndex = type;
    cell.MAP_ID = BuildingTypes[type]->id;
    cell.MAP_ID_POSTAVLJENIH = placement;
    cell.MAP_OBJEKT = 1;
    cell.MAP_WORKING = 1;
    cell.MAP_FAZA_IZGRADNJE = 3;
    cell.MAP_VIDLJIV = 1;
    AppendPlacementRecord(*BuildingTypes[type], PlacementRecord{column, row});
  }
  // One pass of a list, `ms` later.
  void Pass(int list, float ms = 30.0f) {
    GameClock += ms;
    TerrainObjects.UpdateList(list, device);
  }
  // A new object of the type (its initial state, stock and lamp) moved to a point.
  TerrainObject* Mover(int type, float x, float y, float z) {
    TerrainObject* o = TerrainObjects.SpawnByModelName(0, 0, TypeAt(type).modelStem, 0, 0);
    o->position = D3DXVECTOR3(x, y, z);
    o->moveVector = D3DXVECTOR3(0.0f, 0.0f, 0.04f);
    o->heading = o->tilt = 0.0f;
    o->lastUpdateTime = GameClock;
    TerrainObjects.PlaceInGrid(o);
    return o;
  }
};
