// The fighting half of the terrain objects' pass: far-away removal, the falling disaster
// objects, hunters, attackers and bombers, and the shots that fall, fly straight or home
// in; with the operations building defence and the disasters share: firing a weapon,
// releasing a child, choosing a target, testing a shot against the objects around it,
// and choosing a destination. Impacts crater the ground and age buildings.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/sound_manager.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"
#include "world/world_cells.h"

using namespace world_cells;

namespace {

// The most particles one burst asks for: a type without meshes keeps huge extents, whose
// volume would ask for billions.
constexpr float kMaxBurst = 2000.0f;

// The negated test sends NaN to the zero case along with zero and negative amounts. The cap is
// applied while the value is still a float, because converting an out-of-range float to an integer
// is undefined. 2.9 gives 2 and 1e9 gives 2000.
std::int32_t BurstCount(float amount) {
  if (!(amount > 0.0f)) return 0;
  return static_cast<std::int32_t>(std::min(std::trunc(amount), kMaxBurst));
}

void Burst(std::int32_t kind, float amount, const D3DXVECTOR3& at) {
  SpawnEffect(kind, BurstCount(amount), -1, at.x, at.y, at.z, 1.0f);
}
// The count passed is 0 and only the scale varies. An infinite or NaN scale becomes 1 and a finite
// one is cut at 100.
void Sprite(std::int32_t kind, const D3DXVECTOR3& at, float scale) {
  SpawnEffect(kind, 0, -1, at.x, at.y, at.z, std::isfinite(scale) ? std::min(scale, 100.0f) : 1.0f);
}

void DestroySound(const D3DXVECTOR3& at, int preset) {
  // Drawn before the manager is tested, so the shared random sequence advances by one with or
  // without sound.
  const int n = platform::rand() % 5;
  if (GameSoundManager == nullptr) return;
  char wave[32];
  std::snprintf(wave, sizeof wave, "destroy_%d.wav", n);
  GameSoundManager->Play3D(wave, at.x, at.y, at.z, preset, -1, 0, 0x10);
}

bool NameIs(const TerrainObject& o, const char* name) { return std::strcmp(o.name, name) == 0; }
// These four names share two things: StepFighter sends them through StepAttacker whatever their
// path type, and their end is reported through DisasterObjectGone.
bool IsRaidingDisaster(const TerrainObject& o) {
  return NameIs(o, "d8") || NameIs(o, "d13") || NameIs(o, "d16") || NameIs(o, "d7");
}

// Reads the object's id, so it has to run before Remove. With no handler installed nothing is
// reported.
void DisasterObjectGone(const TerrainObject& o) {
  const WorldUpcalls& up = CurrentWorldUpcalls();
  if (up.disasterObjectGone) up.disasterObjectGone(1, o.id);
}
// Callers pass rows up to three away from an impact, so the map test here lets them ignore the
// border.
void DestroyBuildingAt(std::int32_t row, std::int32_t column) {
  const WorldUpcalls& up = CurrentWorldUpcalls();
  if (up.destroyBuildingAt && CellAt(row, column) != nullptr) up.destroyBuildingAt(row, column);
}
void LowerCell(std::int32_t row, std::int32_t column) {
  const TerrainEdits& edits = CurrentTerrainEdits();
  if (edits.lowerInsideBorder && CellAt(row, column) != nullptr) edits.lowerInsideBorder(row, column, 5);
}
// Callers run this once after a whole batch of cell edits, not after each cell.
void RefreshTerrain() {
  const TerrainEdits& edits = CurrentTerrainEdits();
  if (edits.refresh) edits.refresh();
}

float Volume(const TerrainObjectType& t) { return t.extents.x * t.extents.y * t.extents.z; }

// The attack steps towards `targetPoint`: small turns, the candidate nearer to the target
// taken (minus on a tie), recorded in `turnSign`.
void AttackYaw(TerrainObject& o, bool turningAway) {
  // The angle has no sign, so it says how far to turn but not which way; the two test steps below
  // decide that. At speed 1 an angle of 0.5 would give 0.025 and is capped at 0.01, while 0.1
  // gives 0.005.
  const float a = AngleBetweenVectors(Flat(o.moveVector), Flat(o.targetPoint - o.position));
  float t = std::min(o.speed * a * 0.05f, 0.01f);
  // Nearly in line, the whole remaining angle is taken at once so the heading settles. With
  // turningAway a fixed 0.006 is used, so the heading keeps moving even at angle 0.
  if (a < 0.006f) t = turningAway ? 0.006f : a;
  const float plus = Distance(TestStepEnd(o.position, o.tilt, o.heading + t), o.targetPoint);
  const float minus = Distance(TestStepEnd(o.position, o.tilt, o.heading - t), o.targetPoint);
  if (plus < minus) {
    o.heading += t;
    o.turnSign = 1;
  } else {
    o.heading -= t;
    o.turnSign = 0;
  }
}
void AttackPitch(TerrainObject& o) {
  // The scheme of AttackYaw applied to the tilt, with a cap of 0.012 and without touching
  // turnSign. The limit of 1.2 is tested before the step, so the tilt can pass it by less than one
  // step.
  const float a = AngleBetweenVectors(NoX(o.moveVector), NoX(o.targetPoint - o.position));
  float t = std::min(o.speed * a * 0.05f, 0.012f);
  if (a < 0.006f) t = a;
  const float plus = Distance(TestStepEnd(o.position, o.tilt + t, o.heading), o.targetPoint);
  const float minus = Distance(TestStepEnd(o.position, o.tilt - t, o.heading), o.targetPoint);
  if (plus < minus) {
    if (o.tilt < 1.2f) o.tilt += t;
  } else if (o.tilt > -1.2f) {
    o.tilt -= t;
  }
}

// Hunting steering towards a point: yaw and pitch by their factors and caps.
void Hunt(TerrainObject& o, const D3DXVECTOR3& p, float yawFactor, float yawCap, float pitchFactor, float pitchCap) {
  // The turn is proportional to the angle until the cap holds it. With factor 0.16 and cap 0.003,
  // an angle of 0.01 turns by 0.0016, while 0.5 would turn by 0.08 and is held to 0.003.
  const float a = std::min(AngleBetweenVectors(Flat(o.moveVector), Flat(p - o.position)) * yawFactor, yawCap);
  const bool plusYaw = Distance(TestStepEnd(o.position, o.tilt, o.heading + a), p) <
                       Distance(TestStepEnd(o.position, o.tilt, o.heading - a), p);
  o.heading += plusYaw ? a : -a;
  // The pitch candidates are tried with the heading already turned, so yaw has to come first. The
  // angle itself still uses the old move vector.
  const float b = std::min(AngleBetweenVectors(NoX(o.moveVector), NoX(p - o.position)) * pitchFactor, pitchCap);
  const bool plusPitch = Distance(TestStepEnd(o.position, o.tilt + b, o.heading), p) <
                         Distance(TestStepEnd(o.position, o.tilt - b, o.heading), p);
  if (plusPitch) {
    if (o.tilt < 1.2f) o.tilt += b;
  } else if (o.tilt > -1.2f) {
    o.tilt -= b;
  }
  // Rebuilt here because StepShot moves the object along this vector right after the call.
  // AttackYaw and AttackPitch leave that to the movement part of StepMover.
  o.moveVector = Forward(0.04f, o.tilt, o.heading);
}

// A random cell index kept two or three cells inside the map, whatever its size.
std::int32_t InnerCell() {
  // A map of 100 cells gives 3 to 96. With 7 cells or fewer the span is 1, so the index is 3 or,
  // on a smaller map, the last cell. The caller makes sure that a map exists.
  const std::int32_t span = std::max(MapSize - 6, 1);
  return std::min(platform::rand() % span + 3, MapSize - 1);
}

}  // namespace

// ---------------------------------------------------------------------------- shared operations

std::int32_t TerrainObjectManager::FireWeapon(TerrainObject* shooter) {
  // Returns -1 without a usable weapon, 0 without ammunition, 1 while unlocked or still waiting,
  // and otherwise the ammunition left. The last shot therefore also returns 0, and callers read
  // zero or less as finished.
  const TerrainObjectType* type = shooter != nullptr ? Type(shooter->typeIndex) : nullptr;
  if (type == nullptr || type->weapon < 1 || type->weapon >= WeaponTypeCount) return -1;
  if (shooter->ammunition < 1) return 0;
  const WeaponType& weapon = WeaponTypes[type->weapon];
  // Tested after the ammunition, so an empty shooter returns 0 even without a lock. StepAttacker
  // recognises this case by a positive result together with targetLocked being 0.
  if (shooter->targetLocked == 0) return 1;
  // A weapon without a positive rate is never ready.
  if (!(weapon.fireRate > 0.0f) || std::fabs(GameClock - shooter->lastShotTime) < 1000.0f / weapon.fireRate) return 1;
  // The wait counts from here: a rate of 4 allows one shot per 1000 / 4 = 250 on the game clock.
  // It is set before the spawn, so a failed spawn also waits the full interval.
  shooter->lastShotTime = GameClock;
  TerrainObject* shot = SpawnByModelName(0, 0, weapon.name, 1, 0);
  if (shot == nullptr) return shooter->ammunition;
  const TerrainObjectType* shotType = Type(shot->typeIndex);
  // The owner has to be carried over, because CheckProjectileHit and AcquireTarget pass over
  // objects of the same owner.
  shot->owner = shooter->owner;
  shot->position = shooter->position + type->weaponPosition;
  shot->moveVector = shooter->moveVector;
  if (shotType != nullptr && shotType->pathType == 10) {
    // The launch gives a falling shot its whole path, since StepFallingShot never changes the move
    // vector. A shooter moving by (0.04, 0, 0) yields (0.032, -0.02, 0).
    shot->moveVector *= 0.8f;
    shot->moveVector.y -= 0.02f;
  }
  shot->tilt = shooter->tilt;
  shot->heading = shooter->heading;
  PlaceLaunched(*this, *shot, true);
  shooter->ammunition -= 1;
  return shooter->ammunition;
}

std::int32_t TerrainObjectManager::SpawnChild(TerrainObject* parent) {
  // Results follow FireWeapon: -1 without a child type, 0 with none left, 1 while the last release
  // is less than 1000 old, otherwise the number left. StepAttacker stays in state 21 until the
  // result is zero or less.
  const TerrainObjectType* type = parent != nullptr ? Type(parent->typeIndex) : nullptr;
  if (type == nullptr || Type(type->childType) == nullptr) return -1;
  if (parent->childrenLeft < 1) return 0;
  if (std::fabs(GameClock - parent->lastChildTime) < 1000.0f) return 1;
  parent->lastChildTime = GameClock;
  TerrainObject* child = SpawnByModelName(0, 0, Type(type->childType)->modelStem, 0, 0);
  if (child == nullptr) return parent->childrenLeft;
  child->owner = parent->owner;
  child->position = parent->position + type->childPosition;
  child->moveVector = parent->moveVector;
  child->tilt = parent->tilt;
  child->heading = parent->heading;
  PlaceLaunched(*this, *child, true);
  parent->childrenLeft -= 1;
  return parent->childrenLeft;
}

void TerrainObjectManager::AcquireTarget(TerrainObject* shooter, bool exclusive) {
  if (shooter == nullptr) return;
  // A shooter that already has a target changes only to a nearer one. Without a target the 100000
  // is no limit, because the first candidate is accepted whatever its distance.
  float best = shooter->target != nullptr ? Distance(shooter->target->position, shooter->position) : 100000.0f;
  // A claim released in this call is still passed over by its second pass.
  std::vector<const TerrainObject*>& released = releasedClaims_;
  released.clear();
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass admits types with objectType 0, and only if the first pass left the shooter
    // with no target at all.
    if (pass == 1 && shooter->target != nullptr) break;
    for (TerrainObject* x = lists_[3]; x != nullptr; x = x->next) {
      const TerrainObjectType* t = Type(x->typeIndex);
      if (x == shooter || t == nullptr || t->enemy == 0 || x->owner == shooter->owner) continue;
      if (pass == 0 && t->objectType == 0) continue;
      if (exclusive && x->takenMark != 0) {
        // A claim more than 12000 from the clock is given up. The new markTime lies 1100 back,
        // already beyond the 1000 that StepShot waits for before homing.
        if (std::fabs(x->markTime - GameClock) > 12000.0f) {
          x->takenMark = 0;
          x->markTime = GameClock - 1100.0f;
          released.push_back(x);
        }
        continue;
      }
      if (std::find(released.begin(), released.end(), x) != released.end()) continue;
      const float d = Distance(x->position, shooter->position);
      if (shooter->target == nullptr || d < best) {
        shooter->target = x;
        shooter->targetId = x->id;
        best = d;
      }
    }
  }
  if (shooter->target == nullptr) return;
  // The lock is renewed even when the old target was kept. Only exclusive callers, the homing
  // shots and building projectiles, leave a claim; hunters ask without one and may share a target.
  shooter->targetLocked = 1;
  if (exclusive) shooter->target->takenMark = 1;
}

bool TerrainObjectManager::DestroyByHit(TerrainObject* x) {
  // Returns true if the object was removed, after which the caller must not touch it, and false if
  // it was only moved away and is still in its list.
  const TerrainObjectType* t = Type(x->typeIndex);
  if (t != nullptr && t->enemy != 0) {
    const WorldUpcalls& up = CurrentWorldUpcalls();
    if (up.addEnemyScore) up.addEnemyScore(t->serviceLife);
    Remove(x);
    return true;
  }
  // Path types 6, 7 and 8 are the ones StepShot flies. They are excluded from the relocation
  // below, so a spent shot is removed.
  const bool shot = t != nullptr && (t->pathType == 6 || t->pathType == 7 || t->pathType == 8);
  if (t != nullptr && !shot && t->autogenerate != 0 && t->objectType != 0) {
    // A mover of the map's own population leaves the scene instead.
    x->position = D3DXVECTOR3(-20.0f, 60.0f, -20.0f);
    // The matrix and the grid slot have to follow the jump, or the object would still be drawn and
    // found by its neighbours at the old place.
    x->UpdateWorldMatrix(true);
    PlaceInGrid(x);
    return false;
  }
  Remove(x);
  return true;
}

std::int32_t TerrainObjectManager::CheckProjectileHit(TerrainObject* shot) {
  // Returns 1 as soon as the shot is spent or a struck object was removed, which tells StepShot to
  // stop walking the list. It returns 0 otherwise, even if damage was dealt on the way.
  const TerrainObjectType* shotType = shot != nullptr ? Type(shot->typeIndex) : nullptr;
  if (shotType == nullptr) return 0;
  for (int list = 0; list < kTerrainObjectLists; ++list)
    for (TerrainObject* x = lists_[list]; x != nullptr;) {
      TerrainObject* const following = x->next;
      const TerrainObjectType* t = Type(x->typeIndex);
      // A shot passes through its shooter, whose id is its owner, and through everything with the
      // same owner. The reach of 1.9 is measured between positions, whatever the size of either
      // object.
      if (x == shot || t == nullptr || t->useParticles == 1 || shot->owner == x->id || shot->owner == x->owner ||
          Distance(x->position, shot->position) >= 1.9f) {
        x = following;
        continue;
      }
      DestroySound(x->position, 2);
      // The shot pays for the damage it could really deal plus the target's own damage, so a
      // strong shot can go on to further targets. With damage 50 against 30 hit points and a
      // target damage of 5 it loses 30 + 5 = 35. This must be computed before the target's points
      // are reduced.
      const float m = std::min(x->hitPoints, shot->damage);
      shot->hitPoints -= m + x->damage;
      x->hitPoints -= shot->damage;
      bool removed = false;
      if (x->hitPoints <= 0.5f) {
        // The effects need the object's position, so they come before DestroyByHit, which may
        // remove the object or move it off the map.
        Burst(2, Volume(*t), x->position);
        Sprite(10, x->position, t->extents.z / 3.0f);
        removed = DestroyByHit(x);
      }
      if (shot->hitPoints <= 0.5f) {
        Burst(2, Volume(*shotType), shot->position);
        Sprite(10, shot->position, shotType->extents.z / 3.0f);
        DestroyByHit(shot);
        return 1;
      }
      // The walk ends after a removal even though the shot lives on, and StepShot checks it again
      // on its next step.
      if (removed) return 1;
      x = following;
    }
  return 0;
}

void TerrainObject::ChooseDestination() {
  // The first pass collects placed types flagged as targets for enemies. Only if there are none
  // does the second pass accept every placed type.
  std::vector<std::int32_t> candidates;
  for (int pass = 0; pass < 2 && candidates.empty(); ++pass)
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
      const BuildingType& b = *BuildingTypes[t];
      if (b.placedCount <= 0 || b.placedPositions == nullptr) continue;
      if (pass == 0 && b.enemyFlags.targetForEnemies == 0) continue;
      candidates.push_back(t);
    }
  if (!MapExists()) return;
  if (!candidates.empty()) {
    // The type is drawn first and the placement second, so a type with a single building is as
    // likely to be chosen as one with fifty.
    const BuildingType& b = *BuildingTypes[candidates[static_cast<std::size_t>(platform::rand()) % candidates.size()]];
    const PlacementRecord& at = b.placedPositions[platform::rand() % b.placedCount];
    const MapCell* anchor = CellAt(at.row, at.column);
    const std::int32_t q = anchor != nullptr ? anchor->MAP_ROTIRAN : 0;
    // An odd quarter turn swaps the sides of the footprint. With sizeX 6, sizeZ 3 and rotation 1,
    // w is 3, so column 10 gives x = 30 + 1.5 = 31.5.
    const bool turned = q == 1 || q == 3;
    const float w = turned ? b.sizeZ : b.sizeX, dz = turned ? b.sizeX : b.sizeZ;
    targetPoint.x = static_cast<float>(at.column) * 3.0f + w / 2.0f;
    targetPoint.z = static_cast<float>(at.row) * 3.0f + dz / 2.0f;
    const MapCell& cell = MapCells[ClampToMap(ImpactIndex(targetPoint.z))][ClampToMap(ImpactIndex(targetPoint.x))];
    // The aim is at two fifths of the building's height above the ground, not at its foot.
    targetPoint.y = GroundOf(cell) + b.height * 0.4f;
    targetLocked = 1;
    return;
  }
  const std::int32_t row = InnerCell();
  const std::int32_t column = InnerCell();
  targetPoint.z = static_cast<float>(row) * 3.0f;
  targetPoint.x = static_cast<float>(column) * 3.0f;
  targetPoint.y = GroundOf(MapCells[row][column]) + 5.0f;
  // A random point gets no lock, so FireWeapon will not fire at it. Attackers use the missing lock
  // to break off.
  targetLocked = 0;
}

// ---------------------------------------------------------------------------- impacts

void TerrainObjectManager::GroundImpact(TerrainObject& o, const TerrainObjectType& type, std::int32_t row,
                                        std::int32_t column) const {
  // The extra 10 gives even the smallest type a visible burst.
  Burst(2, Volume(type) + 10.0f, o.position);
  Sprite(7, o.position, type.extents.z / 3.0f);
  DestroySound(o.position, 2);
  // A crater never reaches past the map, whatever the damage.
  const std::int32_t r = std::min(std::abs(TruncateToRange<std::int32_t>(o.damage * 0.01f)), MapSize);
  // The hit cell is lowered here on its own, because damage below 100 gives r = 0 and the loops
  // below then do nothing.
  if (o.damage > 50.0f) {
    LowerCell(row, column);
    Burst(9, (type.extents.x + type.extents.y + type.extents.z) * 30.0f, o.position);
  }
  // Each round covers a smaller square, so inner cells are lowered more often and the crater
  // deepens in steps. Damage 250 gives r = 2: first offsets -2 to 1, a square of 4 by 4, then -1
  // to 0, a square of 2 by 2.
  for (std::int32_t k = 0; k < r; ++k)
    for (std::int32_t i = -r + k; i <= r - 1 - k; ++i)
      for (std::int32_t j = -r + k; j <= r - 1 - k; ++j) LowerCell(row + i, column + j);
  RefreshTerrain();
}

void TerrainObjectManager::BuildingHit(TerrainObject& o, const TerrainObjectType& type, std::int32_t row,
                                       std::int32_t column) const {
  Sprite(7, o.position, type.extents.z / 3.0f);
  const MapCell* hit = CellAt(row, column);
  const BuildingType* b = hit != nullptr ? BuildingOn(*hit) : nullptr;
  if (b != nullptr) {
    // The shot may have struck any cell of the footprint, so the search runs n cells both ways
    // from it. The placement number then picks out the cells of this one building, leaving its
    // neighbours alone.
    const std::int32_t n = std::min(TruncateToRange<std::int32_t>(std::max(b->sizeX + 0.1f, b->sizeZ)) + 1, MapSize);
    const std::int32_t placement = hit->MAP_ID_POSTAVLJENIH;
    for (std::int32_t i = -n; i <= n; ++i)
      for (std::int32_t j = -n; j <= n; ++j) {
        MapCell* c = CellAt(row + i, column + j);
        // Every cell of the placement gets the same shift, so their times stay in step. Damage 20
        // moves the time back by 600.
        if (c != nullptr && c->MAP_ID_POSTAVLJENIH == placement) c->MAP_VRIJEME_POSTAVLJANJA -= o.damage * 30.0f;
      }
  }
  DestroySound(o.position, 2);
}

// ---------------------------------------------------------------------------- the roles' steps

void TerrainObjectManager::EndOffMap(TerrainObject& o, const TerrainObjectType& type) {
  // There is no cell to give a ground height here, so -0.1 serves as the surface. Above it the
  // object goes only when over 70 high, or when unseen and far from the camera: more than 450 on a
  // map of 100 cells.
  if (o.position.y < -0.1f) {
    Burst(2, 10.0f, o.position);
    Sprite(7, o.position, type.extents.z / 3.0f);
    Burst(9, (type.extents.x + type.extents.y + type.extents.z) * 30.0f + 5.0f, o.position);
    DestroySound(o.position, 2);
    Remove(&o);
  } else if (o.position.y > 70.0f || (o.cameraDistance > 4.5f * static_cast<float>(MapSize) && o.visible == 0)) {
    Remove(&o);
  }
}

// Returns true when the object is gone and must not be used again. Types outside the fighting
// roles and visible objects are never removed here.
bool TerrainObjectManager::RemoveFarAway(TerrainObject& o, const TerrainObjectType& type) {
  const bool fighter =
      type.pathType == 6 || type.pathType == 7 || type.pathType == 8 || type.pathType == 9 || type.enemy != 0;
  if (!fighter || o.visible != 0) return false;
  // The height limit spares enemy types, which go by distance alone: 750 on a map of 100 cells.
  if (!((o.position.y > 80.0f && type.enemy == 0) || o.cameraDistance > 7.5f * static_cast<float>(MapSize)))
    return false;
  if (IsRaidingDisaster(o)) DisasterObjectGone(o);
  Remove(&o);
  return true;
}

TerrainObjectManager::FightResult TerrainObjectManager::StepFallingDisaster(TerrainObject& o, TerrainObjectType& type,
                                                                            bool heavy) {
  // Set anew on each step, so the fall has a constant direction whatever the object was spawned
  // with. The tilt, and the heading of the light kind, are functions of the height and sway as it
  // drops.
  o.moveVector = D3DXVECTOR3(0.003f, -0.06f, 0.003f);
  o.position += o.moveVector * o.speed;
  if (heavy) {
    o.tilt = std::sin(o.position.y * 0.1f);
  } else {
    o.tilt = std::sin(o.position.y);
    o.heading = std::cos(o.position.y);
  }
  o.UpdateWorldMatrix(true);
  const std::int32_t row = ImpactIndex(o.position.z), column = ImpactIndex(o.position.x);
  const MapCell* cell = CellAt(row, column);
  // The heavy object counts as landed only once it is 6 below the surface: over ground at 10 it
  // strikes when its height falls under 4. The light one strikes at the surface itself.
  const float sink = heavy ? 6.0f : 0.0f;
  enum { kNone, kGround, kBuilding, kOff } impact = kNone;
  if (cell == nullptr) {
    if (o.position.y < (heavy ? -6.0f : -0.1f)) impact = kOff;
  } else if (cell->typeIndex < 0) {
    if (o.position.y < GroundOf(*cell) - sink) impact = kGround;
  } else if (o.position.y < GroundOf(*cell) + BuildingHeightOn(*cell) * 0.85f - sink) {
    impact = kBuilding;
  }
  if (impact == kNone) return FightResult::kNext;
  if (!heavy) {
    // On a building the light object destroys what stands in that one cell. Elsewhere it explodes,
    // and only real ground is lowered, since off the map there is no cell to edit.
    if (impact == kBuilding) {
      Burst(9, 40.0f, o.position);
      DestroyBuildingAt(row, column);
      RefreshTerrain();
    } else {
      Burst(2, 10.0f, o.position);
      Sprite(7, o.position, type.extents.z / 3.0f);
      Burst(9, 30.0f, o.position);
      DestroySound(o.position, 2);
      if (impact == kGround) {
        LowerCell(row, column);
        RefreshTerrain();
      }
    }
    Remove(&o);
    return FightResult::kNext;
  }
  DisasterObjectGone(o);
  // A reference into the object, so each use has to come before the Remove at the end.
  const D3DXVECTOR3& p = o.position;
  Burst(2, 100.0f, p + D3DXVECTOR3(0, 5, 0));
  Sprite(7, p + D3DXVECTOR3(0, 5, 0), 2.0f);
  Burst(2, 100.0f, p + D3DXVECTOR3(5, 7, 0));
  Sprite(7, p + (impact == kOff ? D3DXVECTOR3(5, 7, 0) : D3DXVECTOR3(6, 7, 0)), 2.0f);
  Burst(2, 100.0f, p + D3DXVECTOR3(-5, 3, 0));
  Sprite(7, p + (impact == kOff ? D3DXVECTOR3(-5, -3, 0) : D3DXVECTOR3(-6, -3, 0)), 2.0f);
  Burst(8, 50.0f, p);
  if (impact == kGround) {
    DestroySound(p, 1);
    const TerrainEdits& edits = CurrentTerrainEdits();
    // The crater is a strip of five cells along one row. The two arrays are paired by index: the
    // struck column goes to -2 and its four neighbours to -1.
    const std::int32_t columns[5] = {column, column - 1, column + 1, column - 2, column + 2};
    const float depths[5] = {-2.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 5; ++i)
      if (edits.makeCrater && CellAt(row, columns[i]) != nullptr) edits.makeCrater(row, columns[i], 0, depths[i]);
    RefreshTerrain();
  } else if (impact == kBuilding) {
    // The destruction runs along the column instead: the struck row and three on each side, seven
    // cells in all.
    const std::int32_t rows[7] = {row, row - 1, row + 1, row + 2, row - 2, row - 3, row + 3};
    for (std::int32_t r : rows) DestroyBuildingAt(r, column);
    RefreshTerrain();
  } else {
    DestroySound(p, 1);
  }
  Remove(&o);
  return FightResult::kNext;
}

TerrainObjectManager::FightResult TerrainObjectManager::StepFallingShot(TerrainObject& o, TerrainObjectType& type) {
  o.position += o.moveVector * o.speed;
  // The angles copied at launch are replaced on each step, so the model hangs at a quarter turn
  // while its path still follows the launch vector.
  o.tilt = 1.5707964f;
  o.heading = 0.0f;
  o.UpdateWorldMatrix(true);
  const std::int32_t row = ImpactIndex(o.position.z), column = ImpactIndex(o.position.x);
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr) {
    // Off the map a falling shot ends like a straight one, so none is left falling for good.
    EndOffMap(o, type);
    return FightResult::kNext;
  }
  // A cell without a building is struck at ground level, a built one at nine tenths of the
  // building's height. Both impact functions read the object, so Remove comes after them.
  if (cell->typeIndex < 0) {
    if (o.position.y < GroundOf(*cell)) {
      GroundImpact(o, type, row, column);
      Remove(&o);
    }
  } else if (o.position.y < GroundOf(*cell) + BuildingHeightOn(*cell) * 0.9f) {
    BuildingHit(o, type, row, column);
    Remove(&o);
  }
  return FightResult::kNext;
}

TerrainObjectManager::FightResult TerrainObjectManager::StepShot(TerrainObject& o, TerrainObjectType& type) {
  // The check may have removed this shot or another node of the list, so neither the object nor
  // the walk can be continued.
  if (CheckProjectileHit(&o) != 0) return FightResult::kStopList;
  if (type.pathType == 7) {
    // A homing shot first needs a target, then steers only when its markTime is more than 1000
    // from the clock. Until then it flies straight, as types 6 and 8 do throughout.
    if (o.target != nullptr) {
      if (std::fabs(GameClock - o.markTime) > 1000.0f)
        Hunt(o, o.target->position, 0.16f, o.speed * 0.003f, 0.17f, o.speed * 0.0035f);
    } else {
      AcquireTarget(&o, true);
    }
  }
  o.position += o.moveVector * o.speed;
  o.UpdateWorldMatrix(true);
  const std::int32_t row = ImpactIndex(o.position.z), column = ImpactIndex(o.position.x);
  const MapCell* cell = CellAt(row, column);
  if (cell != nullptr) {
    // A shot with a source passes through the building of that placement, so it can leave the
    // building that launched it. The height limit of 70 matches the one EndOffMap uses beyond the
    // border.
    if (cell->typeIndex < 0 && o.position.y < GroundOf(*cell)) {
      GroundImpact(o, type, row, column);
      Remove(&o);
    } else if (cell->typeIndex >= 0 && cell->MAP_ID_POSTAVLJENIH != o.source &&
               o.position.y < GroundOf(*cell) + BuildingHeightOn(*cell) * 0.9f) {
      BuildingHit(o, type, row, column);
      Remove(&o);
    } else if (o.position.y > 70.0f) {
      Remove(&o);
    }
    return FightResult::kNext;
  }
  EndOffMap(o, type);
  return FightResult::kNext;
}

void TerrainObjectManager::StepHunter(TerrainObject& o, TerrainObjectType& /*type*/, bool& next) {
  // Losing the target sends the hunter back to state 40, where StepMover searches again. States
  // 41, the chase, and 42, the attack, are therefore reached only with a target to dereference.
  if (o.target == nullptr) o.state = 40;
  if (o.state != 41 && o.state != 42) return;
  const D3DXVECTOR3 v = o.target->position - o.position;
  const float d = D3DXVec3Length(&v);
  // Within 20 the hunter stops steering and flies straight on.
  if (d > 20.0f) Hunt(o, o.target->position, 0.16f, o.speed * 0.003f, 0.19f, o.speed * 0.0039f);
  // The attack begins under 60 but is given up only beyond 100, so a target at 80 does not make
  // the hunter switch back and forth.
  if (d < 60.0f && o.state == 41) o.state = 42;
  if (o.state != 42) return;
  if (o.ammunition > 0) {
    if (AngleBetweenVectors(o.moveVector, v) < 0.35f && d < 60.0f) FireWeapon(&o);
    if (d > 100.0f) {
      o.state = 40;
      o.targetLocked = 0;
      o.target = nullptr;
    }
    return;
  }
  // Without ammunition the target is dropped, and next ends this object's step before the general
  // movement.
  o.target = nullptr;
  o.targetLocked = 0;
  o.state = 1;
  next = true;
}

void TerrainObjectManager::LeaveMap(TerrainObject& o, std::int32_t r, bool fresh) const {
  // State 24 heads for a point outside the map with a new cruising height of 80. The parity of r
  // picks the side: with 100 cells, r = 44 and no fresh draw, k1 and k2 are 4 and the point is
  // (384, 80, -84).
  o.state = 24;
  o.altitude = 80.0f;
  std::int32_t k1 = r % 20, k2 = r % 20;
  if (fresh) {
    k1 = platform::rand() % 20;
    k2 = platform::rand() % 20;
  }
  const float n = static_cast<float>(MapSize);
  o.targetPoint = (r % 2 == 1)
                      ? D3DXVECTOR3(-80.0f - static_cast<float>(k2), 80.0f, -80.0f - static_cast<float>(k1))
                      : D3DXVECTOR3(3.0f * n + 80.0f + static_cast<float>(k2), 80.0f, -80.0f - static_cast<float>(k1));
  o.targetLocked = 0;
}

void TerrainObjectManager::StepAttacker(TerrainObject& o, TerrainObjectType& type, std::int32_t r, bool& next) {
  const bool bomber = type.pathType == 11;
  const bool named = NameIs(o, "d8") || NameIs(o, "d13") || NameIs(o, "d16");
  D3DXVECTOR3 v = Flat(o.targetPoint - o.position);
  // Measured once, horizontally, at the start. Later changes of targetPoint in the same call do
  // not alter d, which is why state 25 measures again.
  const float d = D3DXVec3Length(&v);
  auto fresh = [] {
    // Values 0 to 627, multiplied by 0.01 where they are used, give angles from 0 to 6.27, about a
    // full circle.
    const float r1 = static_cast<float>(platform::rand() % 628);
    const float r2 = static_cast<float>(platform::rand() % 628);
    return std::pair<float, float>(r1, r2);
  };
  if (o.state >= 21 && o.state <= 23) {
    const MapCell* t = CellAt(CellIndex(o.targetPoint.z), CellIndex(o.targetPoint.x));
    // The target's building is gone, or a random destination fell on an empty cell: there is
    // nothing to attack, so the object leaves at once. A target point off the map does not count.
    if (t != nullptr && t->typeIndex < 0) {
      LeaveMap(o, r, true);
      next = true;
      return;
    }
    // Within 22 the heading is held, so the object passes over its target without turning; d8 and
    // d13 keep steering.
    if (d > 22.0f || NameIs(o, "d8") || NameIs(o, "d13")) AttackYaw(o, false);
    if (!bomber) {
      AttackPitch(o);
      const MapCell* own = CellAt(CellIndex(o.position.z), CellIndex(o.position.x));
      if (own != nullptr && type.useParticles != 1 && o.position.y < GroundOf(*own) + type.extents.y * 0.6f + 2.0f) {
        // Too close to the ground, the object is lifted directly and its nose raised, a smaller
        // tilt pointing higher. With extents.y = 5 the limit is 5 * 0.6 + 2 = 5 above the ground.
        o.position.y += o.speed * 0.009f;
        if (o.tilt > -1.2f) o.tilt -= 0.005f;
      }
    }
  }
  // Children are released one at a time within 85. A type without children gets -1 and moves on
  // immediately, and since these tests follow each other, one call can pass through several
  // states.
  if (o.state == 21 && d < 85.0f && SpawnChild(&o) <= 0) o.state = 22;
  // A bomber starts its run earlier the more it carries: 10 bombs give a distance of 40.
  if (o.state == 22 && (bomber ? d < static_cast<float>(o.ammunition) * 3.0f + 10.0f : d < 60.0f)) o.state = 23;
  if (o.state == 23) {
    const float a2 = AngleBetweenVectors(Flat(o.moveVector), Flat(o.targetPoint - o.position));
    if ((a2 < 0.24f && r % 100 < 6 && d > 7.0f) || named || bomber) {
      // Set once LeaveMap has been called, to skip the other attack branches while still steering
      // towards the exit in this same step.
      bool left = false;
      if (bomber) {
        const std::int32_t result = FireWeapon(&o);
        // Ammunition remains but the destination was only a random point, so the bomber flies on
        // in state 25.
        if (result > 0 && o.targetLocked == 0) {
          o.state = 25;
          next = true;
          return;
        }
        if (result <= 0) {
          LeaveMap(o, r, false);
          left = true;
        }
      }
      if (type.pathType == 9 && !left) {
        if (a2 < 0.15f) {
          const std::int32_t result = FireWeapon(&o);
          const MapCell* t = CellAt(CellIndex(o.targetPoint.z), CellIndex(o.targetPoint.x));
          if (result <= 0 || (t != nullptr && t->typeIndex < 0)) {
            LeaveMap(o, r, false);
            next = true;
            return;
          }
        }
      }
      if (!left && !bomber && type.pathType != 9) {
        // Almost over the target: fly on to a random point nearby before coming round again.
        if (d < 8.0f) {
          o.state = 25;
          o.targetLocked = 0;
          const auto [r1, r2] = fresh();
          o.targetPoint = o.position + D3DXVECTOR3(60.0f * std::sin(r2 * 0.01f), 5.0f, 60.0f * std::cos(r1 * 0.01f));
        }
        if (named) {
          const std::int32_t result = FireWeapon(&o);
          // FireWeapon tests the ammunition before the lock, so emptying it makes the next call
          // return 0, and LeaveMap follows.
          if (result > 0 && o.targetLocked == 0) o.ammunition = 0;
          if (result <= 0) LeaveMap(o, r, false);
        } else if (type.enemy != 0) {
          o.state = 25;
          const std::int32_t result = FireWeapon(&o);
          const auto [r1, r2] = fresh();
          // Only -1, no usable weapon, sends the enemy far away; an empty weapon still gives 70.
          // Each horizontal offset is drawn on its own and lies between minus and plus the reach.
          const float reach = result >= 0 ? 70.0f : 15.0f * static_cast<float>(MapSize);
          const float up = result >= 0 ? 5.0f : 20.0f;
          o.targetPoint = o.position + D3DXVECTOR3(reach * std::sin(r2 * 0.01f), up, reach * std::cos(r1 * 0.01f));
          o.targetLocked = 0;
        }
      }
    }
  }
  if (o.state == 24) {
    if (IsRaidingDisaster(o) && (o.position.y > 70.0f || o.position.y < -6.0f)) DisasterObjectGone(o);
    AttackYaw(o, false);
    AttackPitch(o);
  } else if (o.state == 25) {
    AttackYaw(o, true);
    v = Flat(o.targetPoint - o.position);
    // Having come within 9 of the point, the object returns to state 20, where StepMover picks a
    // new destination.
    if (D3DXVec3Length(&v) < 9.0f) o.state = 20;
    AttackPitch(o);
  }
}

TerrainObjectManager::FightResult TerrainObjectManager::StepFighter(TerrainObject& o, TerrainObjectType& type,
                                                                    std::int32_t r) {
  // This adds to the 0.002 per unit of speed that StepMover has already applied, 0.007 in all.
  if (NameIs(o, "d17")) o.animPhase += o.speed * 0.005f;
  // The two falling objects are recognised by name before any path type is looked at, and never
  // reach the general movement.
  if (NameIs(o, "d11")) return StepFallingDisaster(o, type, false);
  if (NameIs(o, "d10")) return StepFallingDisaster(o, type, true);
  bool next = false;
  if (type.pathType == 12) {
    StepHunter(o, type, next);
    if (next) return FightResult::kNext;
  }
  // Hunters and attackers only steer and fire here, and the final kCarryOn lets StepMover move
  // them. Falling and flying shots move themselves and return before that.
  if (IsRaidingDisaster(o) || type.pathType == 9 || type.enemy != 0 || type.pathType == 11) {
    StepAttacker(o, type, r, next);
    if (next) return FightResult::kNext;
  }
  if (type.pathType == 10) return StepFallingShot(o, type);
  if (type.pathType == 6 || type.pathType == 7 || type.pathType == 8) return StepShot(o, type);
  return FightResult::kCarryOn;
}

// ---------------------------------------------------------------------------- launches

bool SpawnBuildingProjectile(const char* weaponName, std::int32_t row, std::int32_t column,
                             const ProjectileLaunch& launch) {
  // Unlike the player's shot, this one looks for a target at once and claims it. Its heading is
  // not set from the launch, and PlaceLaunched is told not to keep it.
  TerrainObject* shot = TerrainObjects.SpawnByModelName(row, column, weaponName, 1, 0);
  if (shot == nullptr) return false;
  shot->owner = launch.owner;
  shot->position = launch.position;
  shot->moveVector = launch.move;
  shot->tilt = launch.tilt;
  shot->source = launch.source;
  PlaceLaunched(TerrainObjects, *shot, false);
  TerrainObjects.AcquireTarget(shot, true);
  return true;
}

bool SpawnPlayerShot(const char* weaponName, std::int32_t row, std::int32_t column, const ProjectileLaunch& launch,
                     float heading) {
  TerrainObject* shot = TerrainObjects.SpawnByModelName(row, column, weaponName, 1, 0);
  if (shot == nullptr) return false;
  shot->owner = launch.owner;
  shot->position = launch.position;
  shot->moveVector = launch.move;
  shot->tilt = launch.tilt;
  shot->source = launch.source;
  // The caller's heading is kept and no target is chosen here; a shot of path type 7 finds its own
  // in StepShot.
  shot->heading = heading;
  PlaceLaunched(TerrainObjects, *shot, true);
  return true;
}

void PlaceLaunched(TerrainObjectManager& manager, TerrainObject& o, bool keepHeading) {
  // Everything here is derived from the position and the angles, so callers set those first.
  o.UpdateWorldMatrix(keepHeading);
  o.SetEmitterPosition(o.position);
  manager.PlaceInGrid(&o);
}

bool SpawnArrivingObject(const char* modelName, const std::function<ObjectArrival()>& arrival) {
  TerrainObject* o = TerrainObjects.SpawnByModelName(0, 0, modelName, 0, 0);
  if (o == nullptr) return false;
  // The arrival is asked for only once the object exists, so a failed spawn never runs the
  // callback.
  const ObjectArrival a = arrival();
  o->position = a.position;
  o->moveVector = a.move;
  o->heading = a.heading;
  o->tilt = a.tilt;
  PlaceLaunched(TerrainObjects, *o, true);
  return true;
}
