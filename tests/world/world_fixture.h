// The living world on the map fixture: the one terrain-object manager on the recording
// device, over the game folder in memory, with the colony's ratings and ids given by the
// test; everything the manager holds is freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gamedata/building_types.h"
#include "gamedata/light_indices.h"
#include "tests/gamedata/map_fixture.h"
#include "world/terrain_objects.h"

class WorldFixture : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    fs.AddFolder("/game/scene_graphics");
    platform::SetRandomSource(&random);
    nextId = 0;
    SetWorldUpcalls(WorldUpcalls{[this] { return ++nextId; },
                                 [this](std::int32_t atLeast) { nextId = std::max(nextId, atLeast); },
                                 [this] { return ratings; }});
    SetWorldTerrain(&terrain);
    TerrainObjects.SetDevice(device);
    EnemyCount = 0;
    MapDepth = 50;
    NextLightIndex = FirstLightIndex = 10;
  }
  void TearDown() override {
    TerrainObjects.FinalCleanup();
    FreeBuildingTypes();
    SetWorldUpcalls({});
    SetWorldTerrain(nullptr);
    MapFixture::TearDown();
  }
  // The types of a "terrain_objects.inf" text taken into the manager.
  void Types(const std::string& text) { TerrainObjects.TakeTypes(text); }
  TerrainObjectType& TypeAt(int index) { return *TerrainObjects.types[index]; }
  // A scene file of the game folder.
  void Scene(const std::string& name, const std::string& contents) {
    fs.AddFile("/game/scene_graphics/" + name, contents);
  }
  static int ListLength(int list) {
    int n = 0;
    for (const TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next) ++n;
    return n;
  }

  platform::ScriptedRandom random{{50}};
  std::int32_t nextId = 0;
  ColonyRatings ratings;
};
