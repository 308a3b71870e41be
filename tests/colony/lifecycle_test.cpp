// The life of a placed building step by step: the construction stages by age, completion
// with and without supply, the player's switch, wear in the years of grace, the sound
// windows, the defence's gates and shot clock, and the frame's loop over buildings that
// are destroyed or change type on the way.
#include <cmath>
#include <limits>
#include <tuple>

#include "app/core/game_clock.h"
#include "tests/colony/colony_map_fixture.h"

namespace {

using namespace colony_test;
using LifecycleTest = ColonyMapFixture;

struct StageCase {
  const char* name;
  std::int32_t buildTime;
  float age;
  std::int32_t phases[3];  // after each of three steps
};

TEST_F(LifecycleTest, ConstructionAdvancesOneStageAStepAsItsAgeAllows) {
  const StageCase cases[] = {
      {"a build time of 0 is done in three steps", 0, 0.0f, {1, 2, 3}},
      {"an old building still takes three steps", 10, 500.0f, {1, 2, 3}},
      {"a third of the build time", 100, 33.0f, {1, 1, 1}},
      {"two thirds", 100, 66.0f, {1, 2, 2}},
      {"just short of a third", 100, 32.5f, {0, 0, 0}},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Type(kHall).costTimeLife.buildTime.current = c.buildTime;
    ASSERT_EQ(PlaceBuilding(kHall, 5, 5, 0), 1);
    Cell(5, 5).MAP_VRIJEME_POSTAVLJANJA = ColonyState.day - c.age;
    for (int step = 0; step < 3; ++step) {
      UpdateBuildingLifecycle(kHall, 5, 5);
      EXPECT_EQ(Cell(5, 5).MAP_FAZA_IZGRADNJE, c.phases[step]) << "step " << step;
    }
  }
}

TEST_F(LifecycleTest, ASuppliedBuildingStartsWorkingWhenComplete) {
  ASSERT_EQ(PlaceBuilding(kGen, 5, 5, 0), 1);
  TakeEvents();
  steps.clear();
  Complete(5, 5);
  const MapCell& anchor = Cell(5, 5);
  EXPECT_EQ(anchor.MAP_FAZA_IZGRADNJE, kPhaseComplete);
  EXPECT_EQ(anchor.MAP_WORKING, 1);
  EXPECT_EQ(Type(kGen).activeCount, 1);
  EXPECT_EQ(ColonyState.electricity, 60);
  EXPECT_EQ(anchor.MAP_SPOJENO_S, 60);
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kEnvironment], -1.0f);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{kTriggerAfterConstruction, "gen", "g2"}}));
  // The worker that lives in generators moved in, into the first of the dock slots.
  EXPECT_EQ(DockedAt(5, 5), 1);
  EXPECT_EQ(DockedObjectSlots[0], TerrainObjects.Head(1));
}

TEST_F(LifecycleTest, AnUnsuppliedBuildingWaitsInItsNetwork) {
  Build(kGen, 5, 5);
  Build(kAir, 5, 6);  // needs water, which nothing makes
  EXPECT_EQ(Cell(5, 6).MAP_FAZA_IZGRADNJE, kPhaseComplete);
  EXPECT_EQ(Cell(5, 6).MAP_WORKING, 0);
  EXPECT_EQ(Cell(5, 5).MAP_WORKING, 1);  // the network keeps running
  EXPECT_EQ(Cell(5, 6).MAP_SPOJENO_S, 60);
  // Water comes, and the next step switches it on.
  Build(kPump, 4, 6);
  UpdateBuildingLifecycle(kAir, 5, 6);
  EXPECT_EQ(Cell(5, 6).MAP_WORKING, 1);
  EXPECT_EQ(ColonyState.electricity, 60 - 10 - 14);
  EXPECT_EQ(ColonyState.water, 50 - 8);
  EXPECT_EQ(ColonyState.oxygen, 60);
  EXPECT_EQ(Cell(4, 6).MAP_SPOJENO_K, 60);
}

TEST_F(LifecycleTest, AnUnsuppliedBuildingInNoNetworkJoinsOneAndTakesItDown) {
  Build(kGen, 5, 5);
  ASSERT_EQ(PlaceBuilding(kPump, 5, 6, 0), 1);
  // Out of its network (as a saved game may leave it), with totals that do not cover it.
  Cell(5, 6).MAP_ID_GRUPE = -1;
  Cell(5, 6).MAP_SPOJENO_S = 5;
  Complete(5, 6);
  EXPECT_EQ(Cell(5, 6).MAP_WORKING, 0);
  EXPECT_EQ(Cell(5, 5).MAP_WORKING, 0);  // taken down
  EXPECT_EQ(Cell(5, 5).MAP_ID_GRUPE, -1);
  EXPECT_GE(Cell(5, 6).MAP_ID_GRUPE, 1);
  EXPECT_EQ(Type(kGen).activeCount, 0);
  // In the next steps the generator comes back, and with its supply the pump.
  UpdateBuildingLifecycle(kGen, 5, 5);
  UpdateBuildingLifecycle(kPump, 5, 6);
  EXPECT_EQ(Cell(5, 5).MAP_WORKING, 1);
  EXPECT_EQ(Cell(5, 6).MAP_WORKING, 1);
  EXPECT_EQ(ColonyState.water, 50);
}

TEST_F(LifecycleTest, SwitchingOneOffTakesItsNetworkDownAndTheRestComeBackAsSupplied) {
  Build(kGen, 5, 5);
  Build(kPump, 5, 6);
  Build(kAir, 5, 7);
  ASSERT_EQ(ColonyState.oxygen, 60);
  Cell(5, 6).MAP_WORKING_ENABLED = 0;
  UpdateBuildingLifecycle(kPump, 5, 6);
  for (int column : {5, 6, 7}) EXPECT_EQ(Cell(5, column).MAP_WORKING, 0) << column;
  EXPECT_EQ(ColonyState.electricity, 0);
  EXPECT_EQ(ColonyState.oxygen, 0);
  // A frame later the generator works again; without the pump's water the oxygen plant
  // cannot.
  RunBuildingLoop({});
  EXPECT_EQ(Cell(5, 5).MAP_WORKING, 1);
  EXPECT_EQ(Cell(5, 6).MAP_WORKING, 0);
  EXPECT_EQ(Cell(5, 7).MAP_WORKING, 0);
  EXPECT_EQ(ColonyState.electricity, 60);
  EXPECT_EQ(Cell(5, 7).MAP_ID_GRUPE, Cell(5, 5).MAP_ID_GRUPE);
  // Switched on again, the pump and then the oxygen plant return.
  Cell(5, 6).MAP_WORKING_ENABLED = 1;
  RunBuildingLoop({});
  EXPECT_EQ(Cell(5, 6).MAP_WORKING, 1);
  EXPECT_EQ(Cell(5, 7).MAP_WORKING, 1);
  EXPECT_EQ(ColonyState.oxygen, 60);
}

struct WearCase {
  const char* name;
  float age;
  std::int32_t random;
  bool wornOut;
};

TEST_F(LifecycleTest, ABuildingWearsOutInItsYearsOfGraceAndAtTheirEndForCertain) {
  // Build time 10 days and a service life of 20 years: 7210 days, then 720 of grace.
  const WearCase cases[] = {
      {"on its last day", 7210.0f, 0, false},
      {"in the grace, by chance", 7211.0f, 14, true},
      {"in the grace, not this time", 7211.0f, 15, false},
      {"at the end of the grace", 7930.0f, 32767, false},
      {"after the grace, whatever the chance", 7931.0f, 32767, true},
  };
  for (const WearCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Build(kGen, 5, 5);
    TakeEvents();
    Cell(5, 5).MAP_VRIJEME_POSTAVLJANJA = ColonyState.day - c.age;
    BuildingStepRandom = c.random;
    UpdateBuildingLifecycle(kGen, 5, 5);
    EXPECT_EQ(Cell(5, 5).MAP_FAZA_IZGRADNJE, c.wornOut ? kPhaseWornOut : kPhaseComplete);
    // A worn-out building is destroyed in its next step, taking its share with it.
    UpdateBuildingLifecycle(kGen, 5, 5);
    EXPECT_EQ(Type(kGen).placedCount, c.wornOut ? 0 : 1);
    EXPECT_EQ(ColonyState.electricity, c.wornOut ? 0 : 60);
    const std::vector<Event> destroyed = {{kTriggerBuildingDemolished, "3", "0"}};
    EXPECT_EQ(TakeEvents(), c.wornOut ? destroyed : std::vector<Event>{});
  }
}

struct SoundCase {
  const char* name;
  std::int32_t type;
  bool complete;
  std::int32_t random;
  float distance;
  bool plays;
};

TEST_F(LifecycleTest, ABuildingSoundsOnlyInItsWindowOfTheRandomValueAndNearTheCamera) {
  // A sound draws the random value anew: the scripted 777.
  const SoundCase cases[] = {
      {"the first type under construction", kGen, false, 14, 119.0f, true},
      {"at the window's edge", kGen, false, 15, 119.0f, false},
      {"at the window's other edge", kGen, false, 0, 119.0f, false},
      {"too far", kGen, false, 5, 120.0f, false},
      {"the fourth type's window", kHab, false, 305, 10.0f, true},
      {"working", kGen, true, 5, 10.0f, true},
      {"complete but idle", kAir, true, 205, 10.0f, false},
      {"working, out of its window", kGen, true, 105, 10.0f, false},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.complete) {
      Build(c.type, 5, 5);
    } else {
      ASSERT_EQ(PlaceBuilding(c.type, 5, 5, 0), 1);
    }
    random = platform::ScriptedRandom({777});
    Cell(5, 5).MAP_D = c.distance;
    BuildingStepRandom = c.random;
    UpdateBuildingLifecycle(c.type, 5, 5);
    EXPECT_EQ(BuildingStepRandom, c.plays ? 777 : c.random);
  }
}

struct ShotClockCase {
  const char* name;
  float rate, last, now;
  bool fires;
};

TEST_F(LifecycleTest, TheShotClockWaitsItsPeriodAndARateOfNothingNeverFires) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ShotClockCase cases[] = {
      {"half a second at 2 a second, less a millisecond", 2.0f, 1000.0f, 1499.0f, false},
      {"half a second", 2.0f, 1000.0f, 1500.0f, true},
      {"a clock that went back", 2.0f, 1500.0f, 1000.0f, true},
      {"a rate of 0", 0.0f, 0.0f, 1.0e9f, false},
      {"a negative rate", -1.0f, 1000.0f, 1000.0f, false},
      {"no rate", nan, 0.0f, 1.0e9f, false},
  };
  for (const ShotClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    float last = c.last;
    EXPECT_EQ(ShotClockAllows(last, c.rate, c.now), c.fires);
    EXPECT_EQ(last, c.fires ? c.now : c.last);
  }
}

struct GateCase {
  const char* name;
  std::int32_t enemies;
  float funds;
  std::int32_t weapon;
  bool inside;
  bool looks;  // counts the free enemies near it
};

TEST_F(LifecycleTest, AnArmedBuildingLooksForEnemiesOnlyWhenItCouldShoot) {
  ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Harpoon_bolt 2 15 5 [END]");
  const GateCase cases[] = {
      {"enemies about and money for a shot", 1, 5.0f, 1, false, true}, {"no enemies", 0, 5.0f, 1, false, false},
      {"short of the shot's cost", 1, 4.0f, 1, false, false},          {"no weapon", 1, 5.0f, 0, false, false},
      {"a weapon past the table", 1, 5.0f, 2, false, false},
  };
  // An enemy within reach: a building that looks finds it and makes its shot, which
  // claims the enemy, starts from the building and never hits it.
  TerrainObject* raider = TerrainObjects.SpawnByModelName(7, 7, "raider", 0, 0);
  ASSERT_NE(raider, nullptr);
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ColonyState.funds = 1000000.0f;
    Build(kGen, 5, 5);
    Type(kGen).weapon = c.weapon;
    Type(kGen).armed = 1;
    EnemyCount = c.enemies;
    ColonyState.funds = c.funds;
    raider->takenMark = 0;
    UpdateBuildingLifecycle(kGen, 5, 5);
    const std::int32_t shots = TerrainObjects.CountByModelName("Harpoon_bolt");
    EXPECT_EQ(shots, c.looks ? 1 : 0);
    EXPECT_EQ(ColonyState.funds, c.looks ? c.funds - 5.0f : c.funds);
    for (TerrainObject* o = TerrainObjects.Head(2); o != nullptr; o = o->next) {
      if (std::strcmp(TerrainObjects.types[o->typeIndex]->modelStem, "Harpoon_bolt") != 0) continue;
      EXPECT_EQ(o->owner, -2);
      EXPECT_EQ(o->source, Cell(5, 5).MAP_ID_POSTAVLJENIH);
      EXPECT_EQ(o->target, raider);
      EXPECT_EQ(raider->takenMark, 1);
      TerrainObjects.Remove(o);
      break;
    }
    DestroyBuilding(5, 5);
  }
  // An empty cell has no weapon; an idle building does not defend.
  EnemyCount = 1;
  ColonyState.funds = 1000000.0f;
  FireBuildingWeapon(8, 8);
  ASSERT_EQ(PlaceBuilding(kGen, 5, 5, 0), 1);
  Type(kGen).weapon = 1;
  Type(kGen).armed = 1;
  Cell(5, 5).MAP_FAZA_IZGRADNJE = kPhaseComplete;
  Cell(5, 5).MAP_WORKING_ENABLED = 0;
  UpdateBuildingLifecycle(kGen, 5, 5);
  EXPECT_EQ(TerrainObjects.CountByModelName("Harpoon_bolt"), 0);
}

using Visit = std::tuple<std::int32_t, int, int>;

struct LoopRecord {
  std::vector<std::int32_t> types;
  std::vector<std::int32_t> randomAtType;
  std::vector<Visit> drawn;
  BuildingLoopHooks Hooks() {
    return BuildingLoopHooks{
        [this](std::int32_t type) {
          types.push_back(type);
          randomAtType.push_back(BuildingStepRandom);
        },
        [this](std::int32_t type, std::int32_t row, std::int32_t column) { drawn.emplace_back(type, row, column); }};
  }
};

TEST_F(LifecycleTest, TheLoopStepsEachTypesBuildingsInOrderDrawingTheRandomValueEverySixthType) {
  ASSERT_EQ(PlaceBuilding(kRelay, 2, 2, 0), 1);  // type 6
  ASSERT_EQ(PlaceBuilding(kPump, 8, 2, 0), 1);   // type 1
  ASSERT_EQ(PlaceBuilding(kGen, 2, 8, 0), 1);    // type 0
  ASSERT_EQ(PlaceBuilding(kGen, 8, 8, 0), 1);
  random = platform::ScriptedRandom({5000, 7000});  // in no type's sound window
  LoopRecord record;
  RunBuildingLoop(record.Hooks());
  EXPECT_EQ(record.types, (std::vector<std::int32_t>{kGen, kPump, kRelay}));
  EXPECT_EQ(record.randomAtType, (std::vector<std::int32_t>{5000, 5000, 7000}));
  EXPECT_EQ(record.drawn, (std::vector<Visit>{{kGen, 2, 8}, {kGen, 8, 8}, {kPump, 8, 2}, {kRelay, 2, 2}}));
}

TEST_F(LifecycleTest, ABuildingDestroyedInTheLoopIsNotDrawnAndSkipsNoOther) {
  Build(kGen, 2, 2);
  Build(kGen, 2, 6);
  Build(kGen, 2, 10);
  Cell(2, 2).MAP_FAZA_IZGRADNJE = kPhaseWornOut;
  // A crossing that becomes a straight piece when the first generator goes: the piece
  // waits for the next frame under its new type.
  Build(kPump, 1, 3);
  Build(kJunction, 2, 3);
  ASSERT_EQ(Cell(2, 3).typeIndex, kJunction);
  LoopRecord record;
  RunBuildingLoop(record.Hooks());
  EXPECT_EQ(Type(kGen).placedCount, 2);
  EXPECT_EQ(Cell(2, 3).typeIndex, kCorridor);
  EXPECT_EQ(record.drawn, (std::vector<Visit>{{kGen, 2, 6}, {kGen, 2, 10}, {kPump, 1, 3}}));
  LoopRecord next;
  RunBuildingLoop(next.Hooks());
  EXPECT_EQ(next.drawn, (std::vector<Visit>{{kGen, 2, 6}, {kGen, 2, 10}, {kPump, 1, 3}, {kCorridor, 2, 3}}));
  // Its working count moved with it.
  EXPECT_EQ(Type(kCorridor).activeCount, 1);
  EXPECT_EQ(Type(kJunction).activeCount, 0);
}

}  // namespace
