/*
 * Runs disasters from their definitions to their end. Take fills the table of types, and Launch
 * finds a code there, links a record into one list and sets up the sound, object and view that
 * belong to it. Update walks that list, applies the effects on camera, ground and buildings, and
 * removes records whose time is up. The number in a type's code chooses the behaviour in both.
 * Records name their type by index, so they must be gone before the table is.
 */
#include "colony/disasters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/core/camera_view.h"
#include "app/core/data_file.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "colony/colony_state.h"
#include "colony/event_queue.h"
#include "colony/placement.h"
#include "common/tokens.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain_editing.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

DisasterManager Disasters;

namespace {

// Allocated once and not freed, so the calls can still be replaced while static objects are being
// destroyed.
DisasterUpcalls& Upcalls() {
  static auto* upcalls = new DisasterUpcalls;
  return *upcalls;
}

// A cell is 3 units wide, x giving the column and z the row: x = 10, z = 7 reads row 2, column 3.
// A cell value of 3 gives a height of 4.8. Where there is no cell the height is 0.
float GroundAt(float x, float z) {
  const MapCell* cell = CellAt(TruncateToRange<std::int32_t>(z / 3.0f), TruncateToRange<std::int32_t>(x / 3.0f));
  return cell != nullptr ? static_cast<float>(cell->MAP_TIP_POLJA) * 1.6f : 0.0f;
}

// A random cell index `offset` cells in from the map's edge over a span of N - `shrink`
// cells; a map too small for the span gives a span of one.
float RandomCellCoordinate(std::int32_t shrink, std::int32_t offset) {
  // With MapSize 100, shrink 8 and offset 3 the span is 92, the cells run from 3 to 94 and the
  // result from 9 to 282. The lower bound of 1 prevents a remainder by zero, and the cap keeps the
  // cell on a map smaller than the offset.
  const std::int32_t span = std::max(MapSize - shrink, 1);
  const std::int32_t cell = std::min(platform::rand() % span + offset, MapSize - 1);
  return static_cast<float>(cell) * 3.0f;
}

bool IsArriving(std::int32_t n) { return n == 7 || n == 8 || n == 13 || n == 16; }
// Launch's switch has a case for each number named here, and those of IsArriving share its default
// branch. A number added here without a case would be launched as a raider.
bool IsLaunchable(std::int32_t n) {
  return n == 9 || n == 10 || n == 11 || n == 17 || n == 2 || n == 15 || n == 12 || IsArriving(n);
}

}  // namespace

void SetDisasterUpcalls(DisasterUpcalls upcalls) { Upcalls() = std::move(upcalls); }

// "d12" gives 12 and "d9x" gives 9, while "d" or a code with another first letter gives -1.
// Reading stops after four digits, so the value cannot overflow.
std::int32_t DisasterNumber(const char* code) {
  if (code == nullptr || code[0] != 'd') return -1;
  std::int32_t n = 0, digits = 0;
  for (const char* p = code + 1; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits) n = n * 10 + (*p - '0');
  return digits == 0 ? -1 : n;
}

// Rows and columns 2 to MapSize - 3 pass, the same border that MakeCrater keeps: 2 to 97 on a map
// of 100.
void LowerTerrainInsideBorder(std::int32_t row, std::int32_t column, std::int32_t mode) {
  if (row < 2 || row > MapSize - 3 || column < 2 || column > MapSize - 3) return;
  if (TerrainMesh* terrain = ColonyTerrain(); terrain != nullptr) LowerTerrain(*terrain, row, column, mode);
}

// ---------------------------------------------------------------------------- records

void ActiveDisaster::Unlink() {
  // The sound was started under the record's id, so that id stops it. A negative key means no
  // object to remove. The record itself is left for the caller to delete.
  if (GameSoundManager != nullptr) GameSoundManager->StopById(id);
  if (objectKey >= 0) TerrainObjects.RemoveById(objectKey);
  // A record without a predecessor is either the head or not in the list at all, so head_ moves
  // only when it points to this record.
  if (previous != nullptr)
    previous->next = next;
  else if (Disasters.head_ == this)
    Disasters.head_ = next;
  if (next != nullptr) next->previous = previous;
  next = previous = nullptr;
}

// New records go to the front, so one linked while Update walks the list is first visited in the
// next call.
void DisasterManager::Link(ActiveDisaster* record) {
  record->next = head_;
  record->previous = nullptr;
  if (head_ != nullptr) head_->previous = record;
  head_ = record;
}

DisasterManager::~DisasterManager() { Clear(); }

void DisasterManager::ClearActive() {
  // Unlink moves head_ on to the next record, which is what brings this loop to its end.
  while (head_ != nullptr) {
    ActiveDisaster* d = head_;
    d->Unlink();
    delete d;
  }
}

void DisasterManager::Clear() {
  // The active records go first because they refer to the types by index. The null pointer and
  // zero count afterwards let Clear run again without harm.
  ClearActive();
  for (std::int32_t i = 0; i < typeCount_; ++i) delete types_[i];
  delete[] types_;
  types_ = nullptr;
  typeCount_ = 0;
}

// ---------------------------------------------------------------------------- definitions

void DisasterManager::Load() {
  std::string text;
  // When loading fails the old types go too, and Launch then finds no code and returns 0.
  if (!LoadDataFile(nullptr, "disasters.inf", "disasters.dec", text)) {
    Clear();
    return;
  }
  Take(text);
}

// Two passes over the text: the first counts the blocks, up to kMaxDisasterTypes, to size the
// array, and the second fills it. typeCount_ rises with each stored type, so Clear deletes only
// filled entries even if the second pass stores fewer than were counted.
void DisasterManager::Take(std::string_view text) {
  Clear();
  std::int32_t count = 0;
  {
    TokenReader in(text);
    std::string word;
    while (in.Next(word) && word != "[END]")
      if (word == "[DISASTER]" && count < kMaxDisasterTypes) ++count;
  }
  if (count == 0) return;
  types_ = new DisasterType*[count];
  TokenReader in(text);
  std::string word;
  while (typeCount_ < count && in.Next(word) && word != "[END]") {
    if (word != "[DISASTER]") continue;
    // Code and name alone come from the text; the other fields keep what DisasterType gives them.
    auto* type = new DisasterType;
    // Codes and names longer than their fields are read past and left empty.
    in.Next(type->code, sizeof type->code);
    in.Next(type->name, sizeof type->name);
    types_[typeCount_++] = type;
  }
}

// ---------------------------------------------------------------------------- launch

void DisasterManager::LookAt(const D3DXVECTOR3& target, const D3DXVECTOR3& eye, float heading) const {
  // The view moves only while CameraLock is not 0 and the player is outside the buildings.
  if (CameraLock == 0 || InsideBuildingMode != 0) return;
  CameraTarget = target;
  CameraEye = eye;
  // The eye is put in line with the target, so the x that a caller passes for it has no effect.
  CameraEye.x = target.x;
  CameraHeading = heading;
  if (Upcalls().lookAt) Upcalls().lookAt(CameraTarget, CameraEye, heading);
}

// The quake is watched from 25 units above a point 4.8 up, the ground of a map's base
// level; where the ground at that point stands higher, the view rises with it, so that the
// camera is never buried in a ridge.
void DisasterManager::LookAtQuake(const ActiveDisaster& d, float targetX) const {
  // On a map of 100 the limit is 297, where the last cell begins. std::clamp needs a limit of at
  // least 1, that is a MapSize of 2 or more.
  const float limit = 3.0f * static_cast<float>(MapSize) - 3.0f;
  D3DXVECTOR3 target(std::clamp(targetX, 1.0f, limit), 4.8f, std::clamp(d.position.z, 1.0f, limit));
  // Ground at 8.0 gives a lift of 3.2: the target rises from 4.8 to 8.0 and the eye from 29.8 to
  // 33.0. Lower ground gives no lift.
  const float lift = std::max(0.0f, GroundAt(target.x, target.z) - target.y);
  target.y += lift;
  LookAt(target, D3DXVECTOR3(target.x, 29.8f + lift, target.z - 20.0f), 0.0f);
}

// Returns 1 once a disaster has started. A null or unknown code, no map, a number that is not
// launchable, a strike without buildings, or no memory gives 0. Of two types with the same code
// the first is taken.
std::int32_t DisasterManager::Launch(const char* code) {
  if (code == nullptr || !MapExists()) return 0;
  std::int32_t typeIndex = -1;
  for (std::int32_t i = 0; i < typeCount_ && typeIndex < 0; ++i)
    if (std::strcmp(types_[i]->code, code) == 0) typeIndex = i;
  if (typeIndex < 0) return 0;
  const DisasterType& type = *types_[typeIndex];
  const std::int32_t n = DisasterNumber(type.code);
  if (!IsLaunchable(n)) return 0;
  const float size = static_cast<float>(MapSize);

  // The strike's building is chosen first: without one nothing starts.
  const BuildingType* struck = nullptr;
  PlacementRecord strikeAt{};
  // The type is drawn first and then one of its buildings, so types are about equally likely
  // however many buildings they have. With one type of 1 building and another of 9, the single one
  // is hit about half the time.
  if (n == 12) {
    std::int32_t placedTypes = 0;
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t)
      if (BuildingTypes[t]->placedCount > 0 && BuildingTypes[t]->placedPositions != nullptr) ++placedTypes;
    if (placedTypes == 0) return 0;
    std::int32_t pick = platform::rand() % placedTypes;
    // This loop must skip the same types as the count above; then pick reaches 0 at a counted type
    // and struck is not null below.
    for (std::int32_t t = 0; t < BuildingTypeCount && struck == nullptr; ++t) {
      const BuildingType& b = *BuildingTypes[t];
      if (b.placedCount <= 0 || b.placedPositions == nullptr) continue;
      if (pick-- == 0) struck = &b;
    }
    strikeAt = struck->placedPositions[platform::rand() % struck->placedCount];
  }
  // The ratings fall once, at launch; Update does not touch them.
  if (n == 2) {
    ColonyState.baseStats[kAttraction] -= 6.0f;
    ColonyState.baseStats[kEnvironment] -= 4.0f;
    ColonyState.baseStats[kMorale] -= 2.0f;
  } else if (n == 15) {
    ColonyState.baseStats[kAttraction] -= 7.0f;
    ColonyState.baseStats[kEnvironment] -= 8.0f;
    ColonyState.baseStats[kMorale] -= 3.0f;
  }

  auto* d = new (std::nothrow) ActiveDisaster;
  if (d == nullptr) return 0;
  // The middle of the map, 150 on a map of 100. It remains the position when a raider's object
  // cannot be found.
  d->position = D3DXVECTOR3(1.5f * size, 4.8f, 1.5f * size);
  // The sound below plays under this same id, which is how Unlink can stop it.
  d->id = ++ColonyState.idGenerator;
  d->typeIndex = typeIndex;
  d->startTime = GameClock;
  d->stepStamp = GameClock;
  d->duration = type.duration;
  Link(d);
  char wave[kDisasterCodeSize + 8];
  std::snprintf(wave, sizeof wave, "%s.wav", type.code);
  if (GameSoundManager != nullptr) GameSoundManager->Play2D(wave, n == 9 ? 1 : 0, d->id, 0, GUID_NULL, 1);

  // A reference to the record's own position: what a branch sets here is also where Update begins
  // its craters or its strike.
  D3DXVECTOR3& p = d->position;
  // Reads p when called, so a branch must set x and z first.
  auto spawn = [&](float height) { d->objectKey = TerrainObjects.SpawnDisasterObject(p.x, height, p.z, n); };
  switch (n) {
    case 9:
      p.z = RandomCellCoordinate(8, 3);
      p.x = RandomCellCoordinate(8, 3);
      p.y = GroundAt(p.x, p.z);
      spawn(p.y);
      LookAtQuake(*d, p.x);
      break;
    case 10:
    case 11:
      p.z = RandomCellCoordinate(8, 4);
      p.x = RandomCellCoordinate(8, 4);
      p.y = GroundAt(p.x, p.z);
      spawn(n == 10 ? 50.0f : 55.0f);
      if (n == 10) {
        d->duration = 1000.0f;
        // With expires at 0 Update does not end the record, whatever its duration, until
        // SetExpiresByObject sets another value.
        d->expires = 0;
        LookAt(D3DXVECTOR3(p.x, 9.0f, p.z), D3DXVECTOR3(p.x, 30.0f, p.z - 25.0f), 0.0f);
      } else {
        d->duration = 35000.0f;
        if (const TerrainObject* o = TerrainObjects.FindById(d->objectKey); o != nullptr) {
          // Copied before the loop, so the further spawns do not depend on o. Each companion lies
          // -10 to 9 units away on each axis, and the record keeps the key of the first object
          // alone.
          const D3DXVECTOR3 at = o->position;
          for (int i = 0; i < 25; ++i) {
            const float dx = static_cast<float>(platform::rand() % 20 - 10);
            const float dy = static_cast<float>(platform::rand() % 20 - 10);
            const float dz = static_cast<float>(platform::rand() % 20 - 10);
            TerrainObjects.SpawnDisasterObject(at.x + dx, at.y + dy, at.z + dz, n);
          }
        }
        LookAt(D3DXVECTOR3(p.x, 8.0f, p.z), D3DXVECTOR3(p.x, 25.0f, p.z - 20.0f), 0.0f);
      }
      break;
    case 17:
    case 2:
    case 15:
      p.z = RandomCellCoordinate(6, 3);
      p.x = RandomCellCoordinate(6, 3);
      p.y = GroundAt(p.x, p.z);
      // Number 17 starts 6.4 below the ground, four steps of 1.6, and keeps its type's duration.
      // The other two start at ground level and last 20 s.
      spawn(n == 17 ? p.y - 6.4f : p.y);
      if (n != 17) d->duration = 20000.0f;
      LookAt(p, D3DXVECTOR3(p.x, p.y + 15.0f, p.z - (n == 17 ? 15.0f : 20.0f)), 0.0f);
      break;
    case 12:
      p = D3DXVECTOR3(static_cast<float>(strikeAt.column) * 3.0f, 0.0f, static_cast<float>(strikeAt.row) * 3.0f);
      // The position is the corner of the building's anchor cell, right on a cell border. The 0.1
      // moves the lookup inside, so truncation cannot yield the neighbouring cell.
      p.y = GroundAt(p.x + 0.1f, p.z + 0.1f);
      d->duration = 30000.0f;
      LookAt(D3DXVECTOR3(p.x + struck->sizeX / 2.0f, p.y, p.z + struck->sizeZ / 2.0f),
             D3DXVECTOR3(p.x, p.y + 15.0f, p.z + struck->sizeZ / 2.0f - 20.0f), 0.0f);
      break;
    default: {  // the arriving raiders
      d->duration = 30000.0f;
      d->expires = 0;
      d->objectKey = TerrainObjects.SpawnDisasterObject(1.0f, 1.0f, 1.0f, n);
      if (TerrainObject* o = TerrainObjects.FindById(d->objectKey); o != nullptr) {
        // Comes before the position is set, which takes its x from targetPoint. The start lies at
        // z = -50, outside the map's edge at 0, and the matrix, emitter and grid follow so that
        // they take the new place rather than the spawn point.
        o->ChooseDestination();
        o->state = 21;
        o->tilt = o->heading = 0.0f;
        o->position = D3DXVECTOR3(o->targetPoint.x, o->altitude, -50.0f);
        o->UpdateWorldMatrix(true);
        o->SetEmitterPosition(o->position);
        TerrainObjects.PlaceInGrid(o);
        p = o->position;
      }
      float lift = 0.0f;
      const std::int32_t column = TruncateToRange<std::int32_t>(p.x / 3.0f);
      // Row 7 is the one under the camera: its z of 22 divided by 3 truncates to 7. The sign of x
      // is tested too, because an x of -2 would truncate to column 0.
      if (const MapCell* cell = CellAt(7, column); cell != nullptr && p.x >= 0.0f)
        lift = static_cast<float>(cell->MAP_TIP_POLJA) * 1.6f;
      LookAt(D3DXVECTOR3(p.x, p.y, 2.0f), D3DXVECTOR3(p.x, p.y + lift, 22.0f), 3.1415927f);
      break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------- update

std::int32_t DisasterManager::Update(TerrainVertex* vertices) {
  // Becomes 1 when a step of number 9 or 17 has run, even if its crater was refused at the border.
  // A strike leaves it as it is.
  std::int32_t changed = 0;
  for (ActiveDisaster* d = head_; d != nullptr; d = d->next) {
    const DisasterType* type = Type(d->typeIndex);
    // A record whose type is not found gets -1: it has no effects but can still run out, and then
    // posts an empty code.
    const std::int32_t n = type != nullptr ? DisasterNumber(type->code) : -1;
    if (n == 9) {
      // Each axis moves by -0.25 to 0.25. Eye and target get the same shift, so the view trembles
      // without turning.
      const D3DXVECTOR3 shake(static_cast<float>(platform::rand() % 51) * 0.01f - 0.25f,
                              static_cast<float>(platform::rand() % 51) * 0.01f - 0.25f,
                              static_cast<float>(platform::rand() % 51) * 0.01f - 0.25f);
      CameraEye += shake;
      CameraTarget += shake;
      if (std::fabs(GameClock - d->stepStamp) > 200.0f) {
        d->stepStamp = GameClock;
        changed = 1;
        const float s = static_cast<float>(platform::rand() % 3 - 1);
        // The quake goes one cell along x per step and drifts by -1, 0 or 1 cell along z.
        d->position.x += 3.0f;
        d->position.z += 3.0f * s;
        const std::int32_t row = TruncateToRange<std::int32_t>(d->position.z / 3.0f);
        const std::int32_t column = TruncateToRange<std::int32_t>(d->position.x / 3.0f);
        MakeCrater(vertices, row, column, 1, -4.0f);
        // The result is 1 only inside the border, so the effect does not appear where no crater
        // can be made. The amount is 15 to 34.
        if (MakeCrater(vertices, row - 1, column, 1, -5.0f) == 1) {
          const std::int32_t amount = platform::rand() % 20 + 15;
          SpawnEffect(8, amount, -1, d->position.x, d->position.y - 15.0f, d->position.z, 1.0f);
        }
        // About 15 steps in 100 jump to a new start. On a map of 100 the new column is 3 to 82,
        // which leaves room to run before the border at 97. The view is set two cells ahead of it.
        if (platform::rand() % 100 < 15) {
          d->position.x = RandomCellCoordinate(20, 3);
          d->position.z = RandomCellCoordinate(6, 3);
          d->position.y = 0.0f;
          LookAtQuake(*d, d->position.x + 6.0f);
        }
      }
    } else if (n == 12) {
      // A frame gap that carries the clock past the strike's window strikes late rather
      // than never; it strikes once.
      const float since = GameClock - d->startTime;
      if (since > 5000.0f && d->struck == 0) {
        d->struck = 1;
        // Moving the start back by the full duration makes the record due as soon as the clock
        // goes on, instead of 30 s after launch.
        d->startTime = GameClock - 30000.0f;
        DestroyBuilding(TruncateToRange<std::int32_t>(d->position.z / 3.0f + 0.1f),
                        TruncateToRange<std::int32_t>(d->position.x / 3.0f + 0.1f));
      }
    } else if (n == 17) {
      if (std::fabs(GameClock - d->stepStamp) > 900.0f) {
        d->stepStamp = GameClock;
        changed = 1;
        // The record takes over its object's present place, so the craters follow the object. Each
        // one lowers a corner by 1.6.
        d->position = TerrainObjects.GetPositionById(d->objectKey);
        MakeCrater(vertices, TruncateToRange<std::int32_t>(d->position.z / 3.0f),
                   TruncateToRange<std::int32_t>(d->position.x / 3.0f), 1, -1.0f);
      }
    }
    if (d->expires != 0 && GameClock - d->startTime > d->duration) {
      GameEvents.Post(kTriggerAfterDisaster, type != nullptr ? type->code : "", "", "", 0);
      // Unlink clears next and the record is then deleted, so the loop must not go on from it; the
      // break sees to that.
      d->Unlink();
      delete d;
      break;  // at most one disaster ends in a frame
    }
  }
  return changed;
}

std::int32_t DisasterManager::MakeCrater(TerrainVertex* vertices, std::int32_t row, std::int32_t column,
                                         std::int32_t mode, float depth) {
  // Refuses with 0 before anything is changed. Within these bounds the 3 x 3 block and all four
  // corners lie on the map.
  if (row < 2 || row > MapSize - 3 || column < 2 || column > MapSize - 3 || !MapExists()) return 0;
  // Buildings go before the ground under them moves. The cell is looked up anew each time, since a
  // building destroyed through one cell may have covered others.
  for (std::int32_t r = row - 1; r <= row + 1; ++r)
    for (std::int32_t c = column - 1; c <= column + 1; ++c)
      if (const MapCell* cell = CellAt(r, c); cell != nullptr && cell->typeIndex >= 0) DestroyBuilding(r, c);
  DemolishOffLevelNeighbours(row, column, -1);
  // Without vertices the buildings are still removed and the result is 1, but no ground is
  // lowered.
  if (vertices == nullptr) return 1;
  // A row has one vertex more than it has cells. With MapSize 100, vertex (5, 7) is 5 x 101 + 7 =
  // 512, and a depth of -4 moves it by -6.4.
  const std::int32_t stride = MapSize + 1;
  auto lower = [&](std::int32_t r, std::int32_t c) { vertices[r * stride + c].y += depth * 1.6f; };
  // Mode 0 lowers all four corners of the cell and 1 to 4 a single one. Other modes move nothing
  // yet still return 1.
  switch (mode) {
    case 0:
      lower(row, column);
      lower(row + 1, column);
      lower(row + 1, column + 1);
      lower(row, column + 1);
      break;
    case 1:
      lower(row, column);
      break;
    case 2:
      lower(row + 1, column);
      break;
    case 3:
      lower(row + 1, column + 1);
      break;
    case 4:
      lower(row, column + 1);
      break;
    default:
      break;
  }
  return 1;
}

// A non-zero value releases a record held by expires = 0. Its time still counts from the launch,
// so one already past its duration can end in the next Update.
void DisasterManager::SetExpiresByObject(std::int32_t value, std::int32_t objectKey) {
  for (ActiveDisaster* d = head_; d != nullptr; d = d->next)
    if (d->objectKey == objectKey) d->expires = value;
}

// ---------------------------------------------------------------------------- forwarders

void ClearActiveDisasters() { Disasters.ClearActive(); }
std::int32_t UpdateDisasters(TerrainVertex* vertices) { return Disasters.Update(vertices); }
// Launch's result is dropped, so callers of this form do not learn whether the disaster started.
void LaunchDisasterGlobal(const char* code) { Disasters.Launch(code); }
void SetDisasterExpiresByObject(std::int32_t value, std::int32_t objectKey) {
  Disasters.SetExpiresByObject(value, objectKey);
}
