// The fighters: weapons by ammunition and rate, target claims and their release, hits and
// the enemy score, craters by damage, building hits, attackers whose target goes, hunters
// out of ammunition, and the falling disaster object's craters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gamedata/data_tables.h"
#include "tests/world/living_world_fixture.h"

namespace {

class FightingTest : public LivingWorldFixture {
 protected:
  void SetUp() override {
    LivingWorldFixture::SetUp();
    ReadWeaponTypes(
        "[WEAPON] No_weapon 1 0 0 [WEAPON] Dart 2 40 5 [WEAPON] Torpedo 2 250 5 [WEAPON] Jammed 0 40 1 "
        "[WEAPON] Bomb 2 120 1 [END]");
    Start(
        "[OBJECT_START] [ID] 3 [MODEL_NAME] hall [TARGET_FOR_ENEMIES] 1 [OBJECT_START] [ID] 4 [MODEL_NAME] silo [END]",
        // 0 raider (a dart gun, 3 darts, scores 25); 1 a jammed gun; 2 an unarmed enemy;
        // 3 hunter; 4 dart; 5 torpedo; 6 homing bolt; 7 a scenery fish of the map's own
        // population; 8 bomb; 9 the falling disaster object.
        "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 [WEAPON] Dart [AMUNITION] 3 "
        "[SERVICE_LIFE] 25 "
        "[OBJECT_BEGIN] [MODEL_NAME] jammer [OBJECT_TYPE] 1 [ENEMY] 1 [WEAPON] Jammed [AMUNITION] 3 "
        "[OBJECT_BEGIN] [MODEL_NAME] drone [OBJECT_TYPE] 1 [ENEMY] 1 "
        "[OBJECT_BEGIN] [MODEL_NAME] hunter [OBJECT_TYPE] 1 [PATH_TYPE] 12 [WEAPON] Dart [AMUNITION] 0 "
        "[OBJECT_BEGIN] [MODEL_NAME] Dart [OBJECT_TYPE] 1 [PATH_TYPE] 6 "
        "[OBJECT_BEGIN] [MODEL_NAME] Torpedo [OBJECT_TYPE] 1 [PATH_TYPE] 8 "
        "[OBJECT_BEGIN] [MODEL_NAME] bolt [OBJECT_TYPE] 1 [PATH_TYPE] 7 "
        "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 "
        "[OBJECT_BEGIN] [MODEL_NAME] Bomb [OBJECT_TYPE] 1 [PATH_TYPE] 10 "
        "[OBJECT_BEGIN] [MODEL_NAME] disaster_10 [OBJECT_TYPE] 1 [END]");
  }
  void TearDown() override {
    LivingWorldFixture::TearDown();
    FreeWeaponTypes();
  }
  int Count(const char* model) { return TerrainObjects.CountByModelName(model); }
};

TEST_F(FightingTest, AWeaponFiresByItsAmmunitionItsTargetAndItsRate) {
  TerrainObject* raider = Mover(0, 60.0f, 20.0f, 60.0f);
  ASSERT_EQ(raider->ammunition, 3);
  // Without a target nothing is fired.
  EXPECT_EQ(TerrainObjects.FireWeapon(raider), 1);
  EXPECT_EQ(Count("Dart"), 0);
  raider->targetLocked = 1;
  const std::int32_t expected[] = {2, 1, 0, 0};
  for (std::int32_t e : expected) {
    GameClock += 600.0f;
    EXPECT_EQ(TerrainObjects.FireWeapon(raider), e);
  }
  EXPECT_EQ(Count("Dart"), 3);
  // A shot takes its side, its damage, the shooter's place and direction.
  const TerrainObject* dart = TerrainObjects.Head(2);
  while (dart != nullptr && TerrainObjects.types[dart->typeIndex]->pathType != 6) dart = dart->next;
  ASSERT_NE(dart, nullptr);
  EXPECT_EQ(dart->owner, raider->owner);
  EXPECT_FLOAT_EQ(dart->damage, 40.0f);
  EXPECT_EQ(dart->moveVector, raider->moveVector);

  // At a rate of 2 a shot every 500 ms: 400 ms apart fires once, 500 ms apart twice.
  const struct {
    float gap;
    int shots;
  } rates[] = {{400.0f, 1}, {500.0f, 2}};
  for (const auto& c : rates) {
    raider->ammunition = 5;
    GameClock += 10000.0f;
    TerrainObjects.FireWeapon(raider);
    GameClock += c.gap;
    TerrainObjects.FireWeapon(raider);
    EXPECT_EQ(5 - raider->ammunition, c.shots) << c.gap;
  }
  // No weapon; a weapon of rate 0 never fires and never breaks the clock.
  EXPECT_EQ(TerrainObjects.FireWeapon(Mover(2, 0, 0, 0)), -1);
  EXPECT_EQ(TerrainObjects.FireWeapon(nullptr), -1);
  TerrainObject* jammer = Mover(1, 0, 0, 0);
  jammer->targetLocked = 1;
  GameClock += 100000.0f;
  EXPECT_EQ(TerrainObjects.FireWeapon(jammer), 1);
  EXPECT_EQ(jammer->ammunition, 3);
}

TEST_F(FightingTest, ExclusiveClaimsHoldTwelveSecondsAndAreReleasedOnce) {
  TerrainObject* enemy = Mover(0, 60.0f, 20.0f, 60.0f);
  TerrainObject* farther = Mover(0, 90.0f, 20.0f, 90.0f);
  TerrainObject* first = Mover(6, 50.0f, 20.0f, 50.0f);
  TerrainObject* second = Mover(6, 52.0f, 20.0f, 52.0f);
  first->owner = second->owner = -2;
  // Its own side is never a target.
  farther->owner = -2;
  TerrainObjects.AcquireTarget(first, true);
  EXPECT_EQ(first->target, enemy);
  EXPECT_EQ(first->targetId, enemy->id);
  EXPECT_EQ(first->targetLocked, 1);
  EXPECT_EQ(enemy->takenMark, 1);
  TerrainObjects.AcquireTarget(second, true);
  EXPECT_EQ(second->target, nullptr);  // the only other enemy is on its side
  EXPECT_EQ(second->targetLocked, 0);
  // A hunter's look is not exclusive: the claimed enemy is still the nearest.
  TerrainObject* hunter = Mover(3, 58.0f, 20.0f, 58.0f);
  TerrainObjects.AcquireTarget(hunter, false);
  EXPECT_EQ(hunter->target, enemy);

  // After 12 s the first exclusive look that meets the claim releases it, still passing
  // it over; the next one claims it again.
  GameClock = enemy->markTime + 12001.0f;
  TerrainObjects.AcquireTarget(second, true);
  EXPECT_EQ(second->target, nullptr);
  EXPECT_EQ(enemy->takenMark, 0);
  EXPECT_FLOAT_EQ(enemy->markTime, GameClock - 1100.0f);
  TerrainObjects.AcquireTarget(second, true);
  EXPECT_EQ(second->target, enemy);
  EXPECT_EQ(enemy->takenMark, 1);
  // A removed target leaves no shooter pointing at it.
  TerrainObjects.Remove(enemy);
  EXPECT_EQ(first->target, nullptr);
  EXPECT_EQ(second->target, nullptr);
}

TEST_F(FightingTest, HitsTradeHitPointsScoreEnemiesAndMoveTheMapsOwnMoversAway) {
  const struct {
    const char* name;
    int target;
    float targetHitPoints, targetDamage;
    float shotLeft, targetLeft;
    bool removed;
    float score;
  } cases[] = {
      // The shot loses min(target's hit points, its damage) and the target's damage.
      {"an enemy destroyed", 0, 10.0f, 0.0f, 40.0f, -30.0f, true, 25.0f},
      {"an enemy survives", 0, 100.0f, 0.0f, 10.0f, 60.0f, false, 0.0f},
      {"hits back and destroys the shot", 2, 100.0f, 45.0f, -35.0f, 60.0f, true, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enemyScore = 0.0f;
    TerrainObject* x = Mover(c.target, 60.0f, 20.0f, 60.0f);
    x->hitPoints = c.targetHitPoints;
    x->damage = c.targetDamage;
    TerrainObject* dart = Mover(4, 60.5f, 20.0f, 60.0f);
    dart->owner = -2;
    dart->damage = 40.0f;
    dart->hitPoints = 40.0f + 10.0f;
    const std::int32_t xId = x->id, dartId = dart->id;
    const std::int32_t result = TerrainObjects.CheckProjectileHit(dart);
    EXPECT_EQ(result, c.removed ? 1 : 0);
    EXPECT_FLOAT_EQ(enemyScore, c.score);
    TerrainObject* still = TerrainObjects.FindById(xId);
    if (still != nullptr) {
      EXPECT_FLOAT_EQ(still->hitPoints, c.targetLeft);
    }
    TerrainObject* shot = TerrainObjects.FindById(dartId);
    if (shot != nullptr) {
      EXPECT_FLOAT_EQ(shot->hitPoints, c.shotLeft);
    }
    TerrainObjects.RemoveById(xId);
    TerrainObjects.RemoveById(dartId);
  }
  // A fish of the map's own population is moved out of the scene instead.
  TerrainObject* fish = Mover(7, 60.0f, 20.0f, 60.0f);
  TerrainObject* torpedo = Mover(5, 60.0f, 21.0f, 60.0f);
  torpedo->damage = 250.0f;
  torpedo->hitPoints = 1000.0f;
  EXPECT_EQ(TerrainObjects.CheckProjectileHit(torpedo), 0);
  EXPECT_EQ(fish->position, D3DXVECTOR3(-20.0f, 60.0f, -20.0f));
  // Its own side and anything beyond 1.9 are not hit.
  TerrainObject* friendOf = Mover(0, 60.0f, 60.0f, 60.0f);
  friendOf->owner = torpedo->owner = 77;
  friendOf->position = torpedo->position;
  EXPECT_EQ(TerrainObjects.CheckProjectileHit(torpedo), 0);
  EXPECT_FLOAT_EQ(friendOf->hitPoints, 10.0f);
}

TEST_F(FightingTest, CratersFollowTheDamageAndBuildingHitsAgeTheirBuilding) {
  const struct {
    float damage;
    size_t lowerings;
  } damages[] = {{40.0f, 0}, {250.0f, 1 + 16 + 4}};
  for (const auto& c : damages) {
    lowered.clear();
    TerrainObject* shot = Mover(5, 31.5f, 0.01f, 31.5f);
    shot->damage = c.damage;
    shot->moveVector = D3DXVECTOR3(0.0f, -0.04f, 0.0f);
    Pass(2);
    EXPECT_EQ(Count("Torpedo"), 0);
    ASSERT_EQ(lowered.size(), c.lowerings) << c.damage;
    if (c.lowerings == 0) continue;
    EXPECT_EQ(lowered[0], (Cell{10, 10}));  // the extra lowering with smoke
    // A 4 x 4 block from (8, 8) once, its inner 2 x 2 block a second time.
    for (std::int32_t r = 8; r < 12; ++r)
      for (std::int32_t k = 8; k < 12; ++k) {
        const bool inner = r >= 9 && r <= 10 && k >= 9 && k <= 10;
        EXPECT_EQ(std::count(lowered.begin() + 1, lowered.end(), Cell{r, k}), inner ? 2 : 1) << r << "," << k;
      }
  }
  EXPECT_GT(terrainRefreshes, 0);

  // A shot fired by the hall passes through the hall and ages the silo beside it by
  // damage x 30 days, and only the silo's cells.
  Stand(0, 10, 10, 1);
  Stand(1, 10, 11, 2);
  MapCells[10][12].typeIndex = 1;
  MapCells[10][12].MAP_ID_POSTAVLJENIH = 2;
  for (auto* c : {&MapCells[10][10], &MapCells[10][11], &MapCells[10][12]}) c->MAP_VRIJEME_POSTAVLJANJA = 1000.0f;
  TerrainObject* shot = Mover(4, 31.5f, 0.5f, 31.5f);
  shot->source = 1;
  shot->damage = 2.0f;
  shot->moveVector = D3DXVECTOR3(0.04f, 0.0f, 0.0f);
  for (int i = 0; i < 100 && Count("Dart") > 0; ++i) Pass(2, 200.0f);
  EXPECT_EQ(Count("Dart"), 0);
  EXPECT_FLOAT_EQ(MapCells[10][10].MAP_VRIJEME_POSTAVLJANJA, 1000.0f);
  EXPECT_FLOAT_EQ(MapCells[10][11].MAP_VRIJEME_POSTAVLJANJA, 940.0f);
  EXPECT_FLOAT_EQ(MapCells[10][12].MAP_VRIJEME_POSTAVLJANJA, 940.0f);
}

TEST_F(FightingTest, AttackersTurnForHomeAndHuntersWithoutAmmunitionGiveUp) {
  // A raider heading for the hall: the hall demolished, it leaves at its next pass.
  Stand(0, 10, 10, 1);
  TerrainObject* raider = Mover(0, 100.0f, 20.0f, 100.0f);
  ASSERT_EQ(raider->state, 20);
  Pass(3);
  ASSERT_EQ(raider->state, 21);
  EXPECT_EQ(raider->targetLocked, 1);
  EXPECT_FLOAT_EQ(raider->targetPoint.x, 30.0f + 1.5f);
  MapCells[10][10].typeIndex = -1;
  Pass(3);
  EXPECT_EQ(raider->state, 24);
  EXPECT_FLOAT_EQ(raider->altitude, 80.0f);
  EXPECT_FLOAT_EQ(raider->targetPoint.y, 80.0f);
  EXPECT_EQ(raider->targetLocked, 0);

  // A hunter without ammunition drops its target and goes back to roaming.
  TerrainObject* hunter = Mover(3, 90.0f, 20.0f, 90.0f);
  ASSERT_EQ(hunter->state, 40);
  hunter->state = 42;
  hunter->target = raider;
  hunter->targetLocked = 1;
  Pass(2);
  EXPECT_EQ(hunter->state, 1);
  EXPECT_EQ(hunter->target, nullptr);
  EXPECT_EQ(hunter->targetLocked, 0);

  // A map without buildings: the raider heads for a random cell inside the map, unlocked,
  // even on the smallest map.
  ErasePlacementRecord(*BuildingTypes[0], 0);
  MapSize = 11;
  NewMap();
  CameraEye = D3DXVECTOR3(15.0f, 30.0f, 15.0f);
  for (int i = 0; i < 20; ++i) {
    raider->position = D3DXVECTOR3(15.0f, 20.0f, 15.0f);
    raider->state = 20;
    Pass(3);
    EXPECT_EQ(raider->targetLocked, 0);
    EXPECT_GE(raider->targetPoint.x, 9.0f);
    EXPECT_LE(raider->targetPoint.x, 30.0f);
  }
}

TEST_F(FightingTest, TheFallingDisasterObjectCratersFiveColumnsOfItsRow) {
  TerrainObject* rock = Mover(9, 31.5f, -5.9f, 31.5f);
  std::strcpy(rock->name, "d10");
  const std::int32_t id = rock->id;
  Pass(2, 200.0f);
  EXPECT_EQ(Count("disaster_10"), 0);
  EXPECT_EQ(goneDisasterObjects, std::vector<std::int32_t>{id});
  const std::vector<Crater> expected = {
      {10, 10, -2.0f}, {10, 9, -1.0f}, {10, 11, -1.0f}, {10, 8, -1.0f}, {10, 12, -1.0f}};
  EXPECT_EQ(craters, expected);

  // On a building it destroys the column of buildings around its row.
  Stand(0, 20, 20, 1);
  TerrainObject* other = Mover(9, 61.5f, -5.0f, 61.5f);
  std::strcpy(other->name, "d10");
  Pass(2, 200.0f);
  const std::vector<Cell> rows = {{20, 20}, {19, 20}, {21, 20}, {22, 20}, {18, 20}, {17, 20}, {23, 20}};
  EXPECT_EQ(destroyed, rows);
}

}  // namespace
