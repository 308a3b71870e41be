// The living world on the map fixture: the one terrain-object manager on the recording
// device, over the game folder in memory, with the colony's ratings and ids given by the
// test; everything the manager holds is freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
    WorldUpcalls up;
    up.nextId = [this] { return ++nextId; };
    up.raiseIdCounter = [this](std::int32_t atLeast) { nextId = std::max(nextId, atLeast); };
    up.ratings = [this] { return ratings; };
    up.lightLevel = [this] { return lightLevel; };
    up.addEnemyScore = [this](float life) { enemyScore += life; };
    up.destroyBuildingAt = [this](std::int32_t row, std::int32_t column) { destroyed.push_back({row, column}); };
    up.disasterObjectGone = [this](std::int32_t, std::int32_t id) { goneDisasterObjects.push_back(id); };
    SetWorldUpcalls(std::move(up));
    TerrainEdits edits;
    edits.lowerInsideBorder = [this](std::int32_t row, std::int32_t column, std::int32_t) {
      lowered.push_back({row, column});
    };
    edits.makeCrater = [this](std::int32_t row, std::int32_t column, std::int32_t, float depth) {
      craters.push_back({row, column, depth});
    };
    edits.refresh = [this] { ++terrainRefreshes; };
    SetWorldTerrainEdits(std::move(edits));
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
    SetWorldTerrainEdits({});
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
  float lightLevel = 1.0f;
  float enemyScore = 0.0f;
  struct Cell {
    std::int32_t row, column;
    bool operator==(const Cell&) const = default;
  };
  struct Crater {
    std::int32_t row, column;
    float depth;
    bool operator==(const Crater&) const = default;
  };
  std::vector<Cell> destroyed, lowered;
  std::vector<Crater> craters;
  std::vector<std::int32_t> goneDisasterObjects;
  int terrainRefreshes = 0;
};
