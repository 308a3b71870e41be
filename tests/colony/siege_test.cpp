// A headless siege: raiders arrive from the ring around the map and attack the colony, its
// armed building fires homing bolts at them, shots hit both ways, a disaster strikes and
// ends with its event; for minutes of game time every object's numbers stay finite.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "colony/building_lifecycle.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "gamedata/data_tables.h"
#include "tests/colony/colony_map_fixture.h"
#include "tests/world/finite_object.h"

namespace {

using namespace colony_test;

class SiegeTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 4 4 1 [WEAPON] Raider_torpedo 1 40 0 [END]");
    TerrainObjects.FinalCleanup();
    TerrainObjects.TakeTypes(
        "[OBJECT_BEGIN] [MODEL_NAME] demolished "
        "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 [WEAPON] Raider_torpedo [AMUNITION] 4 "
        "[SERVICE_LIFE] 30 [MOVING_SPEED] 120 [ALTITUDE] 8 "
        "[OBJECT_BEGIN] [MODEL_NAME] Harpoon_bolt [OBJECT_TYPE] 1 [PATH_TYPE] 7 [MOVING_SPEED] 60 "
        "[OBJECT_BEGIN] [MODEL_NAME] Raider_torpedo [OBJECT_TYPE] 1 [PATH_TYPE] 8 [MOVING_SPEED] 50 "
        "[OBJECT_BEGIN] [MODEL_NAME] disaster_2 [OBJECT_TYPE] 1 [END]");
    for (int t = 0; t < TerrainObjects.typeCount; ++t) TerrainObjects.types[t]->graphicsLoaded = 1;
    WorldUpcalls up;
    up.nextId = [] { return ++ColonyState.idGenerator; };
    up.addEnemyScore = [](float life) { Economy.enemyScore += life; };
    up.destroyBuildingAt = [](std::int32_t row, std::int32_t column) { DestroyBuilding(row, column); };
    up.disasterObjectGone = [](std::int32_t kind, std::int32_t id) { SetDisasterExpiresByObject(kind, id); };
    SetWorldUpcalls(std::move(up));
    Disasters.Take("[DISASTER] d2 Algal_bloom [END]");
    CameraEye = D3DXVECTOR3(31.5f, 30.0f, 31.5f);
    CameraTarget = D3DXVECTOR3(31.5f, 0.0f, 32.0f);
    GameClock = 100000.0f;
    // A long cycle of varied numbers, so that the raiders' one-in-many choices come up.
    std::vector<int> numbers;
    for (int i = 0; i < 997; ++i) numbers.push_back((i * 7919 + 13) % 32768);
    random = platform::ScriptedRandom(numbers);
  }
  void TearDown() override {
    SetWorldUpcalls({});
    ColonyMapFixture::TearDown();
    FreeWeaponTypes();
  }
};

TEST_F(SiegeTest, RaidersArriveTheTurretFiresAndADisasterComesAndGoes) {
  Build(kGen, 10, 10);
  Type(kGen).weapon = 1;
  Type(kGen).armed = 1;
  Cell(10, 10).MAP_VRIJEME_POSTAVLJANJA = ColonyState.day;
  GameEvents.Clear();
  GameEvents.Post(kActionAddTerrainObject, "raider", "6", "-1", 1);
  GameEvents.ExecuteNextAction();
  ASSERT_EQ(EnemyCount, 6);
  const float funds = ColonyState.funds;
  ASSERT_EQ(Disasters.Launch("d2"), 1);

  int boltsSeen = 0, torpedoesSeen = 0, disasterEnded = 0;
  // Three minutes of game time in world steps of 30 ms.
  for (int step = 0; step < 6000; ++step) {
    GameClock += 30.0f;
    TerrainObjects.UpdateAllLists(device);
    UpdateBuildingLifecycle(kGen, 10, 10);
    Disasters.Update(terrain.terrainVertices);
    boltsSeen = std::max(boltsSeen, Objects("Harpoon_bolt"));
    torpedoesSeen = std::max(torpedoesSeen, Objects("Raider_torpedo"));
    for (const ScriptNode* e = GameEvents.Events(); e != nullptr; e = e->next)
      if (e->type == kTriggerAfterDisaster) disasterEnded = 1;
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (const TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next)
        ASSERT_TRUE(Finite(*o)) << "step " << step << " list " << list;
  }
  // The turret fired, paid for its bolts and killed raiders, which scored.
  EXPECT_GT(boltsSeen, 0);
  EXPECT_LT(ColonyState.funds, funds);
  EXPECT_LT(EnemyCount, 6);
  EXPECT_GT(Economy.enemyScore, 0.0f);
  EXPECT_FLOAT_EQ(std::fmod(Economy.enemyScore, 30.0f), 0.0f);
  // The raiders fired at the colony; the bloom ended with its event.
  EXPECT_GT(torpedoesSeen, 0);
  EXPECT_EQ(disasterEnded, 1);
  EXPECT_EQ(Disasters.Head(), nullptr);
}

}  // namespace
