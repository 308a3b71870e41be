// A small flat map on a recording device with a roster of building types the colony's
// tests place: three utility plants that feed one another, a habitat, the two corridor
// pieces, a relay, the once-only landmark and a hall of two rows and three columns. The
// calls into systems still to come are recorded by name, the posted events kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/pending_step.h"
#include "colony/building_lifecycle.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/networks.h"
#include "colony/placement.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/placed_buildings.h"
#include "platform/random/random.h"
#include "platform/random/scripted_random.h"
#include "tests/gamedata/map_fixture.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace colony_test {

struct Event {
  std::int32_t type;
  std::string a, b;
  bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.type << " '" << e.a << "' '" << e.b << "'";
}

enum Roster : std::int32_t { kGen, kPump, kAir, kHab, kCorridor, kJunction, kRelay, kLandmark, kHall, kRosterCount };

// Generator, water and oxygen plants, a habitat with its engineers, corridors and relays.
constexpr const char* kRoster =
    "[OBJECT_START] [ID] 3 [MODEL_NAME] gen [GROUP] 2 [COST] 9000 [BUILD_TIME] 10 [SERVICE_LIFE] 20 "
    "[COST_DEMOLISH_BEFORE] 4500 [COST_DEMOLISH_AFTER] 1000 [DEMOLISH_PENALTY_COST] 200 "
    "[DEMOLISH_PENALTY_MORALE] 1 [DEMOLISH_PENALTY_ATTRACTION] 2 [DEMOLISH_PENALTY_ENVIRONMENT] 3 "
    "[EFFECT_ENVIRONMENT] -1 [MODIFIERS] [MODIFIER_BEGIN] Electricity 60 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 5 [MODEL_NAME] pump [GROUP] 2 [COST] 8000 [BUILD_TIME] 8 [SERVICE_LIFE] 20 "
    "[RESOURCE_REQ_ELECTRICITY] 10 [MODIFIERS] [MODIFIER_BEGIN] Water 50 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 6 [MODEL_NAME] air [GROUP] 3 [COST] 10000 [BUILD_TIME] 10 [SERVICE_LIFE] 20 "
    "[RESOURCE_REQ_ELECTRICITY] 14 [RESOURCE_REQ_WATER] 8 "
    "[MODIFIERS] [MODIFIER_BEGIN] _Oxygen 60 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 1 [MODEL_NAME] hab [GROUP] 1 [COST] 12000 [BUILD_TIME] 12 [SERVICE_LIFE] 20 "
    "[RESOURCE_REQ_ELECTRICITY] 8 [RESOURCE_REQ_WATER] 6 [RESOURCE_REQ_OXYGEN] 10 "
    "[PERSONEL_PRODUCED] Engineers 4 [PERSONEL_PRODUCED_END] [EFFECT_MORALE] 3 [EFFECT_ATTRACTION] 2 "
    "[MODIFIERS] [MODIFIER_BEGIN] People 40 0 -1 [MODIFIER_BEGIN] Morale 2 0 -1 [MODIFIERS_END] "
    "[OBJECT_START] [ID] 7 [MODEL_NAME] corridor [COST] 300 [BUILD_TIME] 2 [SERVICE_LIFE] 40 "
    "[ABILITY_TO_BUILD_OVER] 1 [FUNCTION_CODE] Connection_2 "
    "[OBJECT_START] [ID] 24 [MODEL_NAME] junction [COST] 500 [BUILD_TIME] 2 [SERVICE_LIFE] 40 "
    "[ABILITY_TO_BUILD_OVER] 1 [FUNCTION_CODE] Connection_4 "
    "[OBJECT_START] [ID] 25 [MODEL_NAME] relay [COST] 6000 [BUILD_TIME] 5 [SERVICE_LIFE] 20 "
    "[FUNCTION_CODE] Connection_u "
    "[OBJECT_START] [ID] 19 [MODEL_NAME] b0 [COST] 150000 [BUILD_TIME] 60 [SERVICE_LIFE] 100 "
    "[OBJECT_START] [ID] 30 [MODEL_NAME] hall [COST] 20000 [BUILD_TIME] 20 [SERVICE_LIFE] 25 "
    "[COST_DEMOLISH_BEFORE] 7000 [COST_DEMOLISH_AFTER] 2000 [RESOURCE_REQ_PEOPLE] 5 [END]";

// The living world the placement calls reach: small scenery, the ruin, a worker that lives
// in generators, halls and both corridor pieces, an enemy and a homing shot.
constexpr const char* kWorldTypes =
    "[OBJECT_BEGIN] [MODEL_NAME] kelp "
    "[OBJECT_BEGIN] [MODEL_NAME] demolished "
    "[OBJECT_BEGIN] [MODEL_NAME] worker [INSIDE_BUILDING] 1 "
    "[DOCK_WITH] 3 1 1 0 1 2 0 2 30 0 1 0 1 1 0 1 7 0 1 0 1 1 0 1 24 0 1 0 1 1 0 1 -1 "
    "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] Harpoon_bolt [OBJECT_TYPE] 1 [PATH_TYPE] 7 [END]";

class ColonyMapFixture : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    MapSize = 21;
    NewMap();
    ASSERT_TRUE(MapExists());
    Flatten(3);
    SetColonyTerrain(&terrain);
    platform::SetRandomSource(&random);
    SetPendingStepListener([this](const char* name) { steps.emplace_back(name); });
    ColonyState = ColonyFiguresState{};
    ColonyState.funds = 1000000.0f;
    ColonyState.day = 1000.0f;
    FreeResourceTables(Economy);
    Economy = ColonyEconomy{};
    GameEvents.Clear();
    CameraEye = D3DXVECTOR3(31.5f, 20.0f, 31.5f);
    EffectsViewDistance = 100.0f;
    InsideBuildingMode = 0;
    CursorCell = {-1.0f, -1.0f};
    EnemyCount = 0;
    BuildingStepRandom = 0;
    ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [END]");
    ASSERT_EQ(ReadBuildingTypes(kRoster, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    ASSERT_EQ(BuildingTypeCount, kRosterCount);
    TerrainObjects.TakeTypes(kWorldTypes);
    Type(kHall).sizeX = 9.0f;  // three columns
    Type(kHall).sizeZ = 6.0f;  // two rows
    // Effects on an empty list behind its anchor; explosions over frames not loaded.
    ParticlesOn = 1;
    Effects.FreeAll();
    Effects.MakeAnchor();
    Effects.explosionTextures = Effects.airExplosionTextures = &explosionFrames;
    steps.clear();
  }
  void TearDown() override {
    Disasters.Clear();
    Effects.FreeAll();
    Effects.explosionTextures = Effects.airExplosionTextures = nullptr;
    TerrainObjects.FinalCleanup();
    GameEvents.Clear();
    FreeMap(terrain, device);
    FreeBuildingTypes();
    FreeDataTables(Economy);
    SetColonyTerrain(nullptr);
    SetPendingStepListener({});
    MapFixture::TearDown();
  }

 public:
  // Every corner at one level: the whole map flat.
  void Flatten(int level) {
    for (int i = 0; i < terrain.vertexCount; ++i) terrain.terrainVertices[i].y = static_cast<float>(level) * 1.6f;
    UpdateCellLevels(terrain);
  }
  // One corner of a cell raised.
  void RaiseCorner(int row, int column, float by) {
    terrain.terrainVertices[row * (MapSize + 1) + column].y += by;
    UpdateCellLevels(terrain);
  }

  static BuildingType& Type(std::int32_t index) { return *BuildingTypes[index]; }
  static MapCell& Cell(int row, int column) { return MapCells[row][column]; }

  std::vector<Event> TakeEvents() {
    std::vector<Event> events;
    for (ScriptNode* n = GameEvents.Events(); n != nullptr; n = n->next) events.push_back({n->type, n->a, n->b});
    GameEvents.Clear();
    return events;
  }
  // The kinds of the effects started: the effect systems behind the anchor, then the
  // sprites, each in list order.
  static std::vector<std::int32_t> EffectKinds() {
    std::vector<std::int32_t> kinds;
    for (const ParticleSystem* p = Effects.particleSystems->next; p != nullptr; p = p->next) kinds.push_back(p->kind);
    for (const EffectSprite* s = Effects.effectSprites; s != nullptr; s = s->next) kinds.push_back(s->kind);
    return kinds;
  }
  int Count(const char* step) const { return static_cast<int>(std::count(steps.begin(), steps.end(), step)); }
  // The objects of a model on the map, and the objects living in the building of a cell.
  static int Objects(const char* model) { return TerrainObjects.CountByModelName(model); }
  static int DockedAt(int row, int column) {
    int n = 0;
    for (const TerrainObject* o = TerrainObjects.Head(1); o != nullptr; o = o->next)
      if (static_cast<int>((o->targetPoint.z + 0.1f) / 3.0f) == row &&
          static_cast<int>((o->targetPoint.x + 0.1f) / 3.0f) == column)
        ++n;
    return n;
  }

  // A placed building's life-cycle steps until its construction is over: placed its build
  // time ago, three steps take it through the stages and complete it.
  void Complete(int row, int column) {
    MapCell& anchor = Cell(row, column);
    anchor.MAP_VRIJEME_POSTAVLJANJA =
        ColonyState.day - static_cast<float>(Type(anchor.typeIndex).costTimeLife.buildTime.current);
    for (int step = 0; step < 3; ++step) UpdateBuildingLifecycle(anchor.typeIndex, row, column);
  }
  // Places a building and completes it.
  void Build(std::int32_t type, int row, int column, int rotation = 0) {
    ASSERT_EQ(PlaceBuilding(type, row, column, rotation), 1) << BuildingTypes[type]->modelStem;
    Complete(row, column);
  }

  platform::ScriptedRandom random{{50}};
  std::vector<std::string> steps;
  std::vector<IDirect3DTexture8*> explosionFrames = std::vector<IDirect3DTexture8*>(20, nullptr);
};

}  // namespace colony_test
