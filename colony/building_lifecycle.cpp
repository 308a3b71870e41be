/*
 * Moves placed buildings from construction through running and wear to removal, and lets armed
 * ones fire. RunBuildingLoop lists the placed buildings, then hands those still standing to Step,
 * which acts on the phase stored in the anchor cell: the timed stages lead to Complete, and a
 * completed building goes through Run on each later step. Both can switch the building on through
 * its network, and Run also marks wear, which the following step turns into destruction.
 * BuildingStepRandom is shared by the steps and decides sounds and early wear, so the order in
 * which buildings are stepped affects the outcome.
 */
#include "colony/building_lifecycle.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/sound_manager.h"
#include "colony/colony_state.h"
#include "colony/event_queue.h"
#include "colony/networks.h"
#include "colony/placement.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

// Drawn by the loop at type indices divisible by six and again by PlayNear; otherwise successive
// buildings and types test the same value.
std::int32_t BuildingStepRandom = 0;

namespace {

constexpr float kSecondStageShare = 0.33f;
constexpr float kThirdStageShare = 0.66f;
constexpr double kDaysPerYear = 360.0;
constexpr double kGraceYears = 2.0;
constexpr std::int32_t kWearChance = 15;  // of 32768, per step in the years of grace
constexpr std::int32_t kSoundWindow = 15;
constexpr float kSoundDistance = 120.0f;
constexpr DWORD k3DSound = 0x10;
constexpr float kEnemyReachHeight = 3.0f;

bool ValidType(std::int32_t type) { return type >= 0 && type < BuildingTypeCount; }

float Ground(const MapCell& cell) { return static_cast<float>(cell.MAP_TIP_POLJA) * kLevelHeight; }

// The sound window of a type in the frame's random value: types of index 328 and above
// never reach it.
bool InSoundWindow(std::int32_t type) {
  const std::int64_t low = std::int64_t{100} * type;
  // Both ends are excluded, so type 3 matches 301 to 314, which is 14 values.
  return BuildingStepRandom > low && BuildingStepRandom < low + kSoundWindow;
}

void PlayNear(const char* name, const BuildingType& type, const MapCell& anchor, std::int32_t row,
              std::int32_t column) {
  // A fresh value after a sound keeps the next buildings of the type from all repeating it. It is
  // drawn before the manager is checked, so the random sequence advances the same way without
  // sound.
  BuildingStepRandom = platform::rand();
  const D3DXVECTOR3 at = BuildingCentre(type, anchor, row, column);
  if (GameSoundManager != nullptr) GameSoundManager->Play3D(name, at.x, at.y, at.z, kDistanceNear, -1, 0, k3DSound);
}

void ConstructionSound(std::int32_t type, const MapCell& anchor, std::int32_t row, std::int32_t column) {
  if (InSoundWindow(type) && anchor.MAP_D < kSoundDistance)
    PlayNear("construction.wav", *BuildingTypes[type], anchor, row, column);
}

// Marks the whole footprint, whereas Complete sets the phase on the anchor alone; the other cells
// get theirs when the building first switches on.
void SetFootprintWorking(const BuildingType& type, std::int32_t row, std::int32_t column, std::int32_t rotation) {
  ForEachFootprintCell(BuildingFootprint(type, rotation), row, column, [](MapCell& cell, std::int32_t, std::int32_t) {
    cell.MAP_WORKING = 1;
    cell.MAP_FAZA_IZGRADNJE = kPhaseComplete;
  });
}

// Switches the building on when the player allows it, it does not work yet and its
// network supplies it.
void SwitchOnWhenSupplied(std::int32_t type, MapCell& anchor, std::int32_t row, std::int32_t column, bool join) {
  if (anchor.MAP_WORKING_ENABLED == 0 || anchor.MAP_WORKING != 0 || !NetworkSuppliesBuilding(row, column)) return;
  SetFootprintWorking(*BuildingTypes[type], row, column, anchor.MAP_ROTIRAN);
  // Run passes false for join because it has already tried to join the network itself.
  if (join && anchor.MAP_ID_GRUPE < 0) JoinNetwork(type, row, column);
  ActivateBuilding(type, row, column);
  RecomputeRequirements();
}

void Complete(std::int32_t type, MapCell& anchor, std::int32_t row, std::int32_t column) {
  const BuildingType& t = *BuildingTypes[type];
  anchor.MAP_FAZA_IZGRADNJE = kPhaseComplete;
  TerrainObjects.SpawnDockedObjects(row, column, t.id);
  char group[32];
  std::snprintf(group, sizeof group, "g%d", static_cast<int>(t.group));
  GameEvents.Post(kTriggerAfterConstruction, t.modelStem, group, "", 0);
  char sound[kBuildingNameSize + 8];
  std::snprintf(sound, sizeof sound, "%s.wav", t.modelStem);
  if (GameSoundManager != nullptr) GameSoundManager->Play2D(sound, 0, -1, 0, GUID_NULL, 1);
  SwitchOnWhenSupplied(type, anchor, row, column, true);
  // A building in no network that could not start joins one and takes it down, so that
  // its buildings come back as far as the supply reaches.
  if (anchor.MAP_ID_GRUPE < 0 && anchor.MAP_WORKING == 0) {
    // JoinNetwork comes first because the next line reads the group id from the anchor.
    JoinNetwork(type, row, column);
    DisconnectNetwork(anchor.MAP_ID_GRUPE);
  }
}

// The daily life of a completed building. The network comes first, since both switching off and
// switching on work through it, and firing comes last because it needs the resulting working
// state.
void Run(std::int32_t type, MapCell& anchor, std::int32_t row, std::int32_t column, float age) {
  const BuildingType& t = *BuildingTypes[type];
  if (anchor.MAP_ID_GRUPE < 0) JoinNetwork(type, row, column);
  // The player has forbidden a building that still works. The whole network is taken down, and its
  // other buildings can switch on again in their own steps if supplied.
  if (anchor.MAP_WORKING_ENABLED == 0 && anchor.MAP_WORKING != 0) {
    DisconnectNetwork(anchor.MAP_ID_GRUPE);
    RecomputeRequirements();
  }
  SwitchOnWhenSupplied(type, anchor, row, column, false);

  const double buildTime = t.costTimeLife.buildTime.current;
  const double serviceLife = t.costTimeLife.serviceLife.current;
  // Ages are in days. With a build time of 10 and a service life of 50 years, wear becomes
  // possible after day 18010 and certain after day 18730. In between, a random value of 0 to 14
  // causes it.
  if (age > buildTime + kDaysPerYear * serviceLife) {
    if (BuildingStepRandom < kWearChance || age > buildTime + kDaysPerYear * (serviceLife + kGraceYears))
      anchor.MAP_FAZA_IZGRADNJE = kPhaseWornOut;
  }

  if (anchor.MAP_WORKING != 0 && InSoundWindow(type) && anchor.MAP_D < kSoundDistance) {
    char sound[kBuildingNameSize + 8];
    std::snprintf(sound, sizeof sound, "%s.wav", t.modelStem);
    PlayNear(sound, t, anchor, row, column);
  }
  if (anchor.MAP_WORKING != 0 && t.armed != 0) FireBuildingWeapon(row, column);
}

// One building as the loop found it: it still stands when its anchor holds the same
// placement of the same type.
struct Visit {
  std::int32_t type;
  std::int32_t row;
  std::int32_t column;
  std::int32_t placementId;
};

// The placement id tells the listed building from a later one of the same type on the same cell,
// which must wait for the next pass.
bool Stands(const Visit& visit) {
  const MapCell* cell = CellOfExistingMap(visit.row, visit.column);
  return cell != nullptr && cell->MAP_OBJEKT == 1 && cell->typeIndex == visit.type &&
         cell->MAP_ID_POSTAVLJENIH == visit.placementId;
}

// The step of a building whose anchor lies on the map.
void Step(std::int32_t type, MapCell* anchor, std::int32_t row, std::int32_t column) {
  const float age = std::fabs(anchor->MAP_VRIJEME_POSTAVLJANJA - ColonyState.day);
  const float buildTime = static_cast<float>(BuildingTypes[type]->costTimeLife.buildTime.current);
  switch (anchor->MAP_FAZA_IZGRADNJE) {
    case kPhaseWornOut:
      DestroyBuilding(row, column);
      // The anchor pointer is still used after the destruction, to take the worn-out phase off the
      // cell.
      anchor->MAP_FAZA_IZGRADNJE = kPhaseFirstStage;
      return;
    case kPhaseFirstStage:
      if (age >= kSecondStageShare * buildTime) anchor->MAP_FAZA_IZGRADNJE = kPhaseSecondStage;
      break;
    case kPhaseSecondStage:
      if (age >= kThirdStageShare * buildTime) anchor->MAP_FAZA_IZGRADNJE = kPhaseThirdStage;
      break;
    case kPhaseThirdStage:
      if (age >= buildTime) Complete(type, *anchor, row, column);
      break;
    case kPhaseComplete:
      Run(type, *anchor, row, column, age);
      return;
    default:
      return;
  }
  ConstructionSound(type, *anchor, row, column);
}

}  // namespace

// Steps one building outside the loop, using whatever random value was left last; an invalid type
// or a position off the map is ignored.
void UpdateBuildingLifecycle(std::int32_t type, std::int32_t row, std::int32_t column) {
  MapCell* anchor = CellAt(row, column);
  if (ValidType(type) && anchor != nullptr) Step(type, anchor, row, column);
}

// The rate is in shots per 1000 clock units: a rate of 2 needs a gap of 500. The time is stored
// only when the shot is allowed, and a zero, negative or NaN rate never allows one.
bool ShotClockAllows(float& lastShotTime, float fireRate, float now) {
  if (!(fireRate > 0.0f)) return false;
  // The absolute difference lets a clock that was set back allow shots again once the gap is large
  // enough.
  if (!(std::fabs(lastShotTime - now) >= 1000.0f / fireRate)) return false;
  lastShotTime = now;
  return true;
}

void FireBuildingWeapon(std::int32_t row, std::int32_t column) {
  MapCell* cell = CellAt(row, column);
  if (EnemyCount == 0 || cell == nullptr || !ValidType(cell->typeIndex)) return;
  const BuildingType& type = *BuildingTypes[cell->typeIndex];
  if (type.weapon <= 0 || type.weapon >= WeaponTypeCount) return;
  const WeaponType& weapon = WeaponTypes[type.weapon];
  // A shot may use up the funds exactly, but not overdraw them.
  if (weapon.shotCost > ColonyState.funds) return;
  const float ground = Ground(*cell);
  const float x = static_cast<float>(column) * kCellSize, z = static_cast<float>(row) * kCellSize;
  if (TerrainObjects.CountFreeEnemiesNear(x, ground + kEnemyReachHeight, z) == 0) return;
  if (InsideBuildingMode && CursorIsOn(row, column)) return;
  // Asked after the other conditions, because a yes restarts the interval; a refusal above leaves
  // the weapon ready.
  if (!ShotClockAllows(cell->lastShotTime, weapon.fireRate, GameClock)) return;

  const FootprintExtents extents = BuildingExtents(type, cell->MAP_ROTIRAN);
  ProjectileLaunch launch{};
  launch.owner = -2;
  launch.position = D3DXVECTOR3(x + extents.x / 4.0f, ground + 1.0f, z + extents.z / 4.0f);
  launch.move = D3DXVECTOR3(0.0f, 0.04f, 0.00001f);
  const D3DXVECTOR3 ahead(0.0f, 0.0f, 0.00001f);
  // The move is almost straight up, so the tilt is close to a right angle, negated. The tiny z
  // parts give both vectors a direction to measure from.
  launch.tilt = -AngleBetweenVectors(ahead, launch.move);
  launch.source = cell->MAP_ID_POSTAVLJENIH;
  // The shot is paid for only once the projectile exists.
  if (!SpawnBuildingProjectile(weapon.name, row, column, launch)) return;
  ColonyState.funds -= weapon.shotCost;
}

// Runs one pass over all buildings, calling beginType once for each type that has records, in
// index order, and drawBuilding for those that survive their step. The hooks must not call this
// function again, since the list is shared between calls.
void RunBuildingLoop(const BuildingLoopHooks& hooks) {
  if (!MapExists()) return;
  // Destruction on the way changes the records (lists shrink, connection pieces move
  // between types): the loop walks the buildings as they stood at its start.
  static auto* visits = new std::vector<Visit>;
  // Clearing keeps the vector's capacity, so later passes seldom allocate.
  visits->clear();
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    for (std::int32_t n = 0; n < type.placedCount; ++n) {
      const PlacementRecord& place = type.placedPositions[n];
      const MapCell* anchor = CellOfExistingMap(place.row, place.column);
      // The id 0 is only a filler for an anchor off the map; Stands rejects such a visit by its
      // missing cell.
      visits->push_back(Visit{t, place.row, place.column, anchor != nullptr ? anchor->MAP_ID_POSTAVLJENIH : 0});
    }
  }
  std::int32_t current = -1;
  for (const Visit& visit : *visits) {
    if (visit.type != current) {
      current = visit.type;
      // The draw happens only when a type with records is reached. If type 6 has none, type 7 goes
      // on with the earlier value.
      if (current % 6 == 0) BuildingStepRandom = platform::rand();
      if (hooks.beginType) hooks.beginType(current);
    }
    // An earlier step or hook in this pass may have removed the building.
    if (!Stands(visit)) continue;
    Step(visit.type, CellOfExistingMap(visit.row, visit.column), visit.row, visit.column);
    // Checked again because the step itself may have destroyed the building, which then must not
    // be drawn.
    if (Stands(visit) && hooks.drawBuilding) hooks.drawBuilding(visit.type, visit.row, visit.column);
  }
}
