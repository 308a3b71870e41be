// The movers of the living world: objects inside buildings moving by their dock mode, and
// the travelling objects of lists 2 and 3 that arrive from buildings, visit and dock with
// them, avoid each other, keep clear of the ground and of buildings and stay near the map;
// their lamps at night. The fighting roles' own steps are in terrain_object_fighting.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "gamedata/building_types.h"
#include "gamedata/light_indices.h"
#include "gamedata/map_grid.h"
#include "platform/random/random.h"
#include "world/object_steps.h"
#include "world/terrain_objects.h"
#include "world/world_cells.h"

using namespace world_cells;

namespace {

constexpr float kPi = 3.1415927f;
// Below this, two points count as one: no direction, no division by their distance.
constexpr float kTiny = 1e-4f;

// Yaw steering towards `p`: the angle between the horizontal parts, times the factor, at
// most the cap; the candidate whose test step ends nearer is taken (minus on a tie).
// Returns 1 for plus, 0 for minus.
std::int32_t SteerYaw(TerrainObject& o, const D3DXVECTOR3& p, float factor, float cap) {
  // With factor 0.1 and cap 0.008, an angle of 0.05 turns by 0.005 and an angle of 1 by 0.008.
  // Callers store the returned side in turnSign when later steps should go on turning the same
  // way.
  const float a = std::min(AngleBetweenVectors(Flat(o.moveVector), Flat(p - o.position)) * factor, cap);
  const float plus = Distance(TestStepEnd(o.position, o.tilt, o.heading + a), p);
  const float minus = Distance(TestStepEnd(o.position, o.tilt, o.heading - a), p);
  if (plus < minus) {
    o.heading += a;
    return 1;
  }
  o.heading -= a;
  return 0;
}

// The move from `from` towards `to` that arrivals and docks share; a path of no length puts
// the object on its end.
void MoveAlongPath(TerrainObject& o, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float lead, float movingSpeed,
                   float dt) {
  const float length = Distance(to, from);
  if (length < kTiny) {
    o.position = to;
    return;
  }
  // The step grows with the distance already covered, and the lead keeps it above zero at the
  // start. On a path of 10 with lead 0.5 the factor runs from 0.05 to 1.05. Nothing stops the
  // object at the end, so callers test the distance.
  o.position += (to - from) * ((Distance(o.position, from) + lead) / length) * movingSpeed * dt / 500000.0f;
}

// Towards 0 by `step`, snapped to 0 inside (-snap, snap).
void Level(float& tilt, float step, float snap) {
  if (tilt > 0.0f)
    tilt -= step;
  else if (tilt < 0.0f)
    tilt += step;
  // The snap also catches a step that crossed zero: 0.005 less a step of 0.01 is -0.005, which a
  // snap of 0.009 turns into 0.
  if (tilt > -snap && tilt < snap) tilt = 0.0f;
}

// z gives the row and x the column, the order CellAt expects.
MapCell* CellOfPoint(const D3DXVECTOR3& p) { return CellAt(CellIndex(p.z), CellIndex(p.x)); }

}  // namespace

// ---------------------------------------------------------------------------- inside buildings

void TerrainObjectManager::MoveDockedObject(TerrainObject& o, const TerrainObjectType& /*type*/,
                                            const DockEntry& entry) const {
  // Modes 4 and 5 store pointA and pointB relative to this point, so it is added before each
  // comparison. In mode 2 it marks the home building instead.
  const D3DXVECTOR3 g = o.targetPoint;
  const float dAB = Distance(o.pointB, o.pointA);
  switch (entry.mode) {
    case 0:
      return;
    case 2: {
      // Looks ten move vectors ahead, so the object turns round before it leaves the walk-through
      // buildings. The move vector must be rebuilt with the new heading, or it would go on in the
      // old direction.
      const D3DXVECTOR3 ahead = o.position + o.moveVector * 10.0f;
      const std::int32_t row = CellIndex(ahead.z), column = CellIndex(ahead.x);
      const MapCell* cell = CellAt(row, column);
      const BuildingType* there = cell != nullptr ? BuildingOn(*cell) : nullptr;
      const bool inside = row >= 1 && row <= MapSize - 1 && column >= 1 && column <= MapSize - 1;
      if (!inside || there == nullptr || there->walkThrough == 0) {
        o.heading += kPi;
        o.tilt = 0.0f;
        o.moveVector = Forward(0.02f, 0.0f, o.heading);
        break;
      }
      // The added 0.1 keeps a coordinate just below a cell border in the right cell: 29.99999
      // becomes 30.09999 and gives cell 10 instead of 9.
      const std::int32_t homeRow = TruncateToRange<std::int32_t>((g.z + 0.1f) * 0.33333334f);
      const std::int32_t homeColumn = TruncateToRange<std::int32_t>((g.x + 0.1f) * 0.33333334f);
      const MapCell* home = CellAt(homeRow, homeColumn);
      if (home != nullptr && (cell == home || cell->typeIndex == home->typeIndex)) break;
      // A new home in another walk-through building: its anchor cell, which carries the
      // building's visibility and construction phase.
      std::int32_t anchorRow = row, anchorColumn = column;
      const MapCell* anchor = AnchorCellOf(row, column, &anchorRow, &anchorColumn);
      if (anchor == nullptr) anchor = cell;
      o.targetPoint =
          D3DXVECTOR3(static_cast<float>(anchorColumn) * 3.0f, GroundOf(*anchor), static_cast<float>(anchorRow) * 3.0f);
      break;
    }
    case 3: {
      // A radius too small for the step (or none) turns at the widest the step allows.
      float ratio = std::fabs(o.pointB.x) < kTiny ? 1.0f : 0.02f / o.pointB.x;
      ratio = std::clamp(ratio, -1.0f, 1.0f);
      // In mode 3 pointB.x is the radius of a circle and the sign of pointB.y its direction. A
      // radius of 2 gives asin(0.01), about 0.01 per unit of speed.
      const float turn = std::asin(ratio) * o.speed;
      o.heading += o.pointB.y >= 0.0f ? turn : -turn;
      o.tilt = 0.0f;
      o.moveVector = Forward(0.02f, 0.0f, o.heading);
      break;
    }
    case 4: {
      const float dA = Distance(o.position, g + o.pointA), dB = Distance(o.position, g + o.pointB);
      // Mode 4 goes to and fro. Being farther from one end than the ends are apart means the other
      // end was passed, so the object is put back on the nearer end and sent the other way. On a
      // path of 10, a point 10.1 from pointA returns to pointB.
      if (dA > dAB || dB > dAB) {
        o.heading += kPi;
        o.tilt = -o.tilt;
        // With both ends on one spot there is no direction to divide out, and the object stands
        // still.
        const D3DXVECTOR3 along = dAB < kTiny ? D3DXVECTOR3(0, 0, 0) : (o.pointB - o.pointA) / dAB * 0.02f;
        if (dA < dB) {
          o.position = g + o.pointA;
          o.moveVector = along;
        } else {
          o.position = g + o.pointB;
          o.moveVector = -along;
        }
      }
      break;
    }
    case 5:
      // Mode 5 runs one way only: past the length of the path it jumps back to pointA and starts
      // again.
      if (Distance(o.position, g + o.pointA) > dAB) {
        o.position = g + o.pointA;
        o.moveVector = Forward(0.02f, o.tilt, o.heading);
      }
      break;
    default:
      break;
  }
  o.position += o.moveVector * o.speed;
  o.UpdateWorldMatrix(true);
}

// ---------------------------------------------------------------------------- lamps

void TerrainObjectManager::StepSpotLight(const TerrainObject& o, const TerrainObjectType& type) const {
  // Without a lamp, a light slot of its own or a device there is nothing to switch.
  if (type.activeLight == 0 || o.lightIndex < FirstLightIndex || device_ == nullptr) return;
  const WorldUpcalls& up = CurrentWorldUpcalls();
  const float level = up.lightLevel ? up.lightLevel() : 1.0f;
  const DWORD index = static_cast<DWORD>(o.lightIndex);
  // The lamp burns below 0.6 and above 2.55. With no handler the level is 1, inside the range
  // where it is off, and the slot is disabled explicitly because Direct3D keeps a light enabled
  // until told otherwise.
  if (!(level < 0.6f || level > 2.55f)) {
    device_->LightEnable(index, FALSE);
    return;
  }
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_SPOT;
  light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  light.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  light.Position = o.position;
  // Subtracting from the short move vector tips the beam down: for level flight at length 0.04 the
  // slope is 0.03 to 0.04, about 37 degrees.
  const D3DXVECTOR3 direction = o.moveVector - D3DXVECTOR3(0.0f, 0.03f, 0.0f);
  light.Direction = direction;
  light.Range = 18.0f;
  light.Falloff = 4.0f;
  // Direct3D divides the light by 2 + 0.06d + 0.009d², so at distance 10 it is divided by 2 + 0.6
  // + 0.9 = 3.5.
  light.Attenuation0 = 2.0f;
  light.Attenuation1 = 0.06f;
  light.Attenuation2 = 0.009f;
  light.Theta = 0.4f;
  light.Phi = 1.2f;
  device_->SetLight(index, &light);
  device_->LightEnable(index, TRUE);
}

// ---------------------------------------------------------------------------- visits and docks

void TerrainObjectManager::ChooseVisit(TerrainObject& o, const TerrainObjectType& type, std::int32_t r) const {
  constexpr std::size_t kMaxCandidates = 20;
  struct Candidate {
    std::int32_t buildingType;
    std::int32_t entry;
  };
  Candidate candidates[kMaxCandidates];
  std::size_t count = 0;
  // Finds the first building type with this id that has a placement on the map, or -1. It returns
  // an index into BuildingTypes, not the id.
  auto firstPlaced = [](std::int32_t id) {
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t)
      if (BuildingTypes[t]->id == id && BuildingTypes[t]->placedCount > 0 &&
          BuildingTypes[t]->placedPositions != nullptr)
        return t;
    return -1;
  };
  const bool visits = !type.moveNearBy.empty();
  if (visits) {
    // Most steps end here, so a resting object waits a varying time before it chooses. A type with
    // visits never gets to its docks.
    if (r % 5 != 0) return;
    for (std::size_t e = 0; e < type.moveNearBy.size() && count < kMaxCandidates; ++e) {
      const std::int32_t t = firstPlaced(type.moveNearBy[e]);
      if (t >= 0) candidates[count++] = {t, static_cast<std::int32_t>(e)};
    }
  } else {
    if (r % 6 != 0) return;
    for (std::size_t e = 0; e < type.dockWith.size() && count < kMaxCandidates; ++e) {
      const std::int32_t t = firstPlaced(type.dockWith[e].buildingTypeId);
      if (t >= 0) candidates[count++] = {t, static_cast<std::int32_t>(e)};
    }
  }
  // No listed building stands on the map (a fresh map): nothing to choose.
  if (count == 0) return;
  const Candidate& c = candidates[static_cast<std::size_t>(r) % count];
  const BuildingType& b = *BuildingTypes[c.buildingType];
  const PlacementRecord& at = b.placedPositions[r % b.placedCount];
  const MapCell* anchor = CellAt(at.row, at.column);
  if (anchor == nullptr) return;
  const D3DXVECTOR3 target(static_cast<float>(at.column) * 3.0f + b.sizeX * 0.45f, GroundOf(*anchor) + b.height * 0.5f,
                           static_cast<float>(at.row) * 3.0f + b.sizeZ * 0.45f);
  o.targetPoint = target;
  // A visit needs only the target point; state 2 lets StepMover turn the object towards it.
  if (visits) {
    o.state = 2;
    return;
  }
  // Too near, already taken or not working: the state stays as it was, and a later step tries
  // again.
  if (Distance(target, o.position) <= 20.0f || anchor->MAP_DOCKING != 0 || anchor->MAP_WORKING == 0) return;
  const DockEntry& entry = type.dockWith[static_cast<std::size_t>(c.entry)];
  const D3DXVECTOR3 base(static_cast<float>(at.column) * 3.0f, GroundOf(*anchor), static_cast<float>(at.row) * 3.0f);
  D3DXVECTOR3 a, bPoint;
  DockPointsAt(entry, at.row, at.column, a, bPoint);
  a += base;
  bPoint += base;
  // Points outwards from the dock, horizontally. The small addition gives the vector a length when
  // both dock points share one spot in plan, so that it can be normalised.
  D3DXVECTOR3 away = (a - bPoint) + D3DXVECTOR3(0.1f, 0.0f, 0.1f);
  away.y = 0.0f;
  D3DXVec3Normalize(&away, &away);
  // For now pointA is an approach point 12 beyond the dock. StepDocking replaces it with the
  // dock's real point when the object gets there.
  o.pointA = a + away * 12.0f;
  o.pointB = bPoint;
  o.state = 12;
  o.dockBuildingTypeId = b.id;
  o.dockEntry = c.entry;
}

void TerrainObjectManager::StepDocking(TerrainObject& o, const TerrainObjectType& type, float dt) const {
  std::int32_t row = 0, column = 0;
  // The building is looked up again on each step, so one that was demolished or replaced during
  // the docking is noticed.
  MapCell* anchor = AnchorCellOf(CellIndex(o.targetPoint.z), CellIndex(o.targetPoint.x), &row, &column);
  const bool onMap = CellOfPoint(o.targetPoint) != nullptr;
  if (!onMap) return;
  // Frees the dock, so it suits an object that holds it. State 12 sets state 1 directly instead,
  // since the mark it finds there belongs to another object.
  auto release = [&] {
    if (anchor != nullptr) anchor->MAP_DOCKING = 0;
    o.state = 1;
  };
  auto heightApproach = [&] {
    // The squared difference softens the climb over the last unit: at 0.5 below, the factor is
    // 0.25. Descent starts only more than 1 above the point, so between 0 and 1 the height is left
    // alone.
    const float dy = std::min(std::fabs(o.position.y - o.pointA.y), 1.0f);
    if (o.position.y < o.pointA.y)
      o.position.y += o.speed * dy * dy * 0.01f;
    else if (o.position.y > o.pointA.y + 1.0f)
      o.position.y -= o.speed * dy * dy * 0.01f;
  };
  const BuildingType* building = anchor != nullptr ? BuildingOn(*anchor) : nullptr;
  const float ms = type.movingSpeed;
  switch (o.state) {
    case 12:
      heightApproach();
      o.turnSign = SteerYaw(o, o.pointA, 0.1f, o.speed * 0.004f);
      if (Distance(o.position, o.pointA) < 4.0f) {
        o.state = 13;
        // The dock was free when it was chosen but may have been taken or demolished during the
        // approach, so everything is tested again before it is claimed.
        if (anchor == nullptr) {
          o.state = 1;
        } else if (anchor->MAP_DOCKING != 0) {
          o.state = 1;  // the dock is taken
        } else if (o.dockEntry < 0 || o.dockEntry >= static_cast<std::int32_t>(type.dockWith.size())) {
          o.state = 1;
        } else {
          D3DXVECTOR3 a, b;
          DockPointsAt(type.dockWith[static_cast<std::size_t>(o.dockEntry)], row, column, a, b);
          const D3DXVECTOR3 base(static_cast<float>(column) * 3.0f, GroundOf(*anchor), static_cast<float>(row) * 3.0f);
          // From here on pointA is the dock's own outer point, which states 13, 14 and 16 rely on.
          // Marking the dock keeps other objects out until release.
          o.pointA = a + base;
          anchor->MAP_DOCKING = 1;
        }
      }
      break;
    case 13:
      if (anchor == nullptr) {
        release();
        break;
      }
      heightApproach();
      // Above the point the height approach does little, so the object is also drawn straight
      // towards it.
      if (o.position.y > o.pointA.y) o.position += (o.pointA - o.position) * dt * ms * 0.000005f;
      o.turnSign = SteerYaw(o, o.pointA, 0.1f, o.speed * 0.005f);
      if (Distance(o.position, o.pointA) < 1.0f) o.state = 14;
      break;
    case 14:
    case 15:
      if (anchor == nullptr) {
        o.dockBuildingTypeId = -1;
        release();
        break;
      }
      // Another type of building now stands here, and the stored dock points no longer fit it.
      if (building == nullptr || building->id != o.dockBuildingTypeId) {
        release();
        break;
      }
      if (o.state == 15) {
        // The object stays docked for a random time: 2 chances in 700 on each step, some 350 steps
        // on average.
        if (platform::rand() % 700 < 2) o.state = 16;
        break;
      }
      anchor->MAP_DOCKING = 1;
      SteerYaw(o, o.pointB, 0.1f, o.speed * 0.001f);
      Level(o.tilt, ms * 0.0001f, 0.01f);
      MoveAlongPath(o, o.pointA, o.pointB, 0.5f, ms, dt);
      // SteerYaw and Level change only the angles, so the move vector is brought into line with
      // them here.
      o.moveVector = Forward(0.02f, o.tilt, o.heading);
      if (Distance(o.pointB, o.position) < 0.4f) {
        o.state = 15;
      } else if (Distance(o.pointB, o.position) > Distance(o.pointB, o.pointA) + 4.0f) {
        release();  // strayed from the dock, which is free again
      }
      break;
    case 16:
      if (building == nullptr || building->id != o.dockBuildingTypeId) {
        release();
        break;
      }
      // The way back runs the same path from pointB to pointA, and the dock is freed once the
      // object is within 2 of pointA.
      SteerYaw(o, o.pointA, 0.1f, o.speed * 0.001f);
      MoveAlongPath(o, o.pointB, o.pointA, 0.1f, ms, dt);
      if (Distance(o.position, o.pointA) < 2.0f) release();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------- lists 2 and 3

bool TerrainObjectManager::StepMover(TerrainObject& o, TerrainObjectType& type, std::int32_t r) {
  // True lets the walk over the list go on and false ends it. After a removal nothing below may
  // touch the object, so this comes first.
  if (RemoveFarAway(o, type)) return true;

  // Ambient sound, sounds follow, lamp, time step: shared with the other lists.
  ObjectAmbientSound(o, type, 2, r, typeCount);
  ObjectSoundsFollow(o, type, 2);
  StepSpotLight(o, type);
  const float dt = ObjectTimeStep(o, type);
  o.animPhase += o.speed * 0.002f;
  const float ms = type.movingSpeed;

  switch (StepFighter(o, type, r)) {
    case FightResult::kStopList:
      return false;
    // The object may already have been removed by its role's step, so it is not used again.
    case FightResult::kNext:
      return true;
    case FightResult::kCarryOn:
      break;
  }
  // Arrival from a building.
  if (o.state == 30) {
    // An arriving object follows its path alone, without avoidance, ground clearance or general
    // movement, until it is within 2 of pointB.
    SteerYaw(o, o.pointB, 0.05f, o.speed * 0.001f);
    MoveAlongPath(o, o.pointA, o.pointB, 0.5f, ms, dt);
    o.moveVector = Forward(0.02f, o.tilt, o.heading);
    o.UpdateWorldMatrix(true);
    if (Distance(o.pointB, o.position) < 2.0f) {
      // Later lines override earlier ones. An enemy type with docks therefore ends in state 1, and
      // path type 12 ends in state 40 whatever else applies.
      o.state = 0;
      if (type.pathType == 9) o.state = 20;
      if (type.enemy != 0) o.state = 20;
      if (!type.moveNearBy.empty()) o.state = 1;
      if (!type.dockWith.empty()) o.state = 1;
      if (type.pathType == 12) o.state = 40;
    }
    return true;
  }

  // Probes: the own cell and three cells ahead along the horizontal direction of travel.
  const std::int32_t ownRow = CellIndex(o.position.z), ownColumn = CellIndex(o.position.x);
  MapCell* own = CellAt(ownRow, ownColumn);
  D3DXVECTOR3 travel = Flat(o.moveVector);
  // Moving almost straight up or down leaves no horizontal direction to normalise, so the heading
  // supplies one.
  if (D3DXVec3Length(&travel) < kTiny) travel = Flat(Forward(1.0f, 0.0f, o.heading));
  D3DXVec3Normalize(&travel, &travel);
  const MapCell* ahead[3] = {};
  // Multiples of the object's length, not in order of distance: a length of 4 probes at 4, 8 and
  // 6. The clearance limits further down use the same indices.
  const float reach[3] = {1.0f, 2.0f, 1.5f};
  for (int i = 0; i < 3; ++i) {
    const D3DXVECTOR3 p = o.position + travel * (type.extents.z * reach[i]);
    // Probes beyond the border read the nearest border cell, so these pointers are null only when
    // no map exists.
    if (MapExists()) ahead[i] = &MapCells[ClampToMap(CellIndex(p.z))][ClampToMap(CellIndex(p.x))];
  }

  // Avoidance of the larger objects around it.
  if (o.name[0] == '\0' && o.gridRow > 0 && o.gridRow < kGridSize - 1 && o.gridColumn > 0 &&
      o.gridColumn < kGridSize - 1) {
    // Only unnamed objects avoid others, looking through a block of 7 by 7 grid slots around their
    // own.
    const float ownVolume = type.volume;
    for (std::int32_t gr = o.gridRow - 3; gr <= o.gridRow + 3; ++gr)
      for (std::int32_t gc = o.gridColumn - 3; gc <= o.gridColumn + 3; ++gc) {
        const TerrainObject* other = GridSlot(gr, gc);
        if (other == nullptr || other == &o) continue;
        const TerrainObjectType* ot = Type(other->typeIndex);
        // Anything smaller than a seventieth of the own volume is ignored: an object of volume 700
        // does not turn for one below 10.
        if (ot == nullptr || ot->volume * 70.0f < ownVolume) continue;
        const float d = Distance(other->position, o.position);
        // The next step already increases the distance, so no turn is needed.
        if (Distance(other->position, o.position + o.moveVector) > d + 0.01f) continue;
        if (std::fabs(other->position.y - o.position.y) >= (type.extents.y + ot->extents.y) * 0.6f + 2.0f) continue;
        const float volumes = ownVolume + ot->volume;
        if (volumes <= 0.0f) continue;
        // Objects on one spot push each other as from the nearest distance that counts.
        const float turn = std::sqrt(3.5f / std::max(d, 0.01f)) * (ot->volume / volumes) * ms * 0.000125f;
        // The smaller object gives way more: with volumes 1 and 9, the small one turns with a
        // share of 0.9 and the large one with 0.1. Here the candidate that ends farther away is
        // taken.
        const float plus = Distance(TestStepEnd(o.position, o.tilt, o.heading + o.speed * turn), other->position);
        const float minus = Distance(TestStepEnd(o.position, o.tilt, o.heading - o.speed * turn), other->position);
        o.heading += plus > minus ? o.speed * turn : -o.speed * turn;
      }
    PlaceInGrid(&o);
  }

  // Visits near buildings.
  if (!type.moveNearBy.empty()) {
    const float distance = Distance(o.targetPoint, o.position);
    // State 2 turns towards the building until it lies within 0.3 of the direction of travel or
    // nearer than 7. State 3 then flies past, and the next turn begins only at some distance.
    if (o.state == 2) {
      if (AngleBetweenVectors(o.moveVector, o.targetPoint - o.position) > 0.3f && distance > 7.0f) {
        o.heading += o.turnSign == 1 ? ms * 0.0005f : -ms * 0.0005f;
      } else {
        o.state = 3;
      }
    } else if (o.state == 3 && distance > type.extents.z * 3.0f + 5.0f) {
      const MapCell* target = CellOfPoint(o.targetPoint);
      // With the building gone, the object usually goes back to choosing another; for low values
      // of r it circles the empty place once more.
      if ((target == nullptr || target->typeIndex < 0) && r % 100 >= 5) {
        o.state = 1;
      } else {
        o.state = 2;
        // The side is decided once for the whole turn. State 2 then only follows turnSign and
        // cannot waver between the two.
        const float plus = Distance(TestStepEnd(o.position, o.tilt, o.heading + ms * 0.000625f), o.targetPoint);
        const float minus = Distance(TestStepEnd(o.position, o.tilt, o.heading - ms * 0.000625f), o.targetPoint);
        o.turnSign = plus <= minus ? 1 : 0;
      }
    }
  }

  // Docks.
  if (!type.dockWith.empty() && o.state >= 12 && o.state <= 16) StepDocking(o, type, dt);

  // Back towards the map when far outside it.
  if (type.pathType != 9) {
    const bool far = type.enterExitColony != 0;
    // On a map of 100 cells the ordinary range is -2 to 101, and -15 to 115 for types that enter
    // and leave.
    const std::int32_t low = far ? -15 : -2, high = far ? MapSize + 15 : MapSize + 1;
    if (ownRow < low || ownRow > high || ownColumn < low || ownColumn > high) {
      const float half = 1.5f * static_cast<float>(MapSize);
      const D3DXVECTOR3 centre(half - o.position.x, 0.0f, half - o.position.z);
      // Each object has its own tolerance through randomValue, from 0.2 to 0.695 ordinarily and
      // from 0.1 to about 0.57 for the wide range, so they do not all turn back alike.
      const float threshold =
          static_cast<float>(o.randomValue % 100) * (far ? 0.0047619f : 0.005f) + (far ? 0.1f : 0.2f);
      if (AngleBetweenVectors(Flat(o.moveVector), centre) > threshold) {
        const float turn = far ? ms / 9000.0f : ms / 6000.0f;
        o.heading += o.turnSign == 1 ? turn : -turn;
      }
    }
  }

  // Clearance over the ground and the buildings.
  bool climbing = false;
  if (own != nullptr && ahead[0] != nullptr) {
    if (!(o.state == 12 && type.enemy == 0)) {
      // Paired with the probes, so the farthest one has the strictest limit, 1.92. One probe that
      // is too high is enough; the break prevents a second turn.
      const float limits[3] = {3.2f, 1.92f, 2.24f};
      for (int i = 0; i < 3; ++i)
        if (GroundOf(*ahead[i]) + BuildingHeightOn(*ahead[i]) - o.position.y > limits[i]) {
          o.heading += o.turnSign == 1 ? ms * 0.00025f : -ms * 0.00025f;
          break;
        }
    }
    const D3DXVECTOR3 p0 = o.position + travel * type.extents.z;
    const float top = GroundOf(*ahead[0]) + BuildingHeightOn(*ahead[0]);
    // With the top at 10 and extents.y = 5, the object wants 10 + 3 + 4 = 17. Below that, climbing
    // holds off the descent and levelling that follow, which would work against it.
    const float clear = top + type.extents.y * 0.6f + 4.0f;
    if (o.position.y < clear) {
      climbing = true;
      const D3DXVECTOR3 p(p0.x, clear, p0.z);
      const float a = AngleBetweenVectors(o.moveVector, p - o.position);
      if (o.tilt > 0.15f - a) o.tilt -= ms / 9000.0f;
    }
    if (o.name[0] == '\0' && o.position.y > o.altitude && !climbing) {
      const D3DXVECTOR3 p(p0.x, top + 4.0f, p0.z);
      const float a = AngleBetweenVectors(o.moveVector, p - o.position);
      // A larger tilt points lower. The descent stops steepening at 0.4, or once the nose is
      // nearly as low as the point ahead requires.
      if (o.tilt < 0.4f && o.tilt < a - 0.1f) o.tilt += ms / 14000.0f;
      if (r < 30 && !type.moveNearBy.empty()) o.turnSign = o.turnSign == 1 ? 0 : 1;
    }
    if (o.name[0] == '\0' && std::fabs(o.position.y - o.altitude) <= 0.5f && !climbing)
      Level(o.tilt, ms / 18000.0f, 0.009f);
  } else if (o.name[0] == '\0') {
    // Off the map there is no ground to keep clear of, so the object only levels out.
    Level(o.tilt, ms * 0.00004f, 0.009f);
  }

  // Choices of the resting states.
  if (o.state == 1 && (!type.moveNearBy.empty() || !type.dockWith.empty())) {
    ChooseVisit(o, type, r);
  } else if (o.state == 20) {
    // ChooseDestination may fall back to a random point, but state 21 follows in either case, and
    // StepAttacker deals with the missing building.
    o.ChooseDestination();
    o.state = 21;
  } else if (o.state == 40) {
    o.targetLocked = 0;
    AcquireTarget(&o, false);
    if (o.target != nullptr) o.state = 41;
    // Tested last, so an empty hunter rests even if it has just found a target.
    if (o.ammunition <= 0) o.state = 1;
  }

  // A docked object keeps to the dock's own path.
  if (o.state >= 14 && o.state <= 16 && !type.dockWith.empty()) {
    // StepDocking has already placed the object; the movement below would push it off the dock.
    o.UpdateWorldMatrix(true);
    return true;
  }

  // Movement.
  o.speed = dt * ms * 0.001f;
  if (type.useParticles != 1) {
    // A direct lift on top of the steering, for ground that rises faster than the tilt can follow.
    // Both probes can add to it in the same step.
    if (ahead[0] != nullptr && GroundOf(*ahead[0]) + type.extents.y * 0.7f + 1.0f >= o.position.y)
      o.position.y += o.speed * 0.01f;
    if (ahead[1] != nullptr && GroundOf(*ahead[1]) + type.extents.y * 0.7f + 1.0f >= o.position.y)
      o.position.y += o.speed * 0.004f;
  }
  if (o.name[0] == '\0' && o.position.y < o.altitude) {
    // Below its cruising height the object drifts up slowly and raises its nose only slightly, to
    // just past -0.01.
    o.position.y += o.speed * 0.0006f;
    if (o.tilt > -0.01f) o.tilt -= ms / 22000.0f;
  }
  // Built last, after every change to tilt and heading, so the step and the matrix agree with
  // them.
  o.moveVector = Forward(0.04f, o.tilt, o.heading);
  o.position += o.moveVector * o.speed;
  o.UpdateWorldMatrix(true);
  return true;
}
