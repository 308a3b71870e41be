// The types table's life cycle and the store of live instances: the four lists, the
// spatial grid, insertion, removal and the look-ups other systems make.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/data_file.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/sound_manager.h"
#include "gamedata/light_indices.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "platform/clock/clock.h"
#include "platform/random/random.h"
#include "world/terrain_objects.h"

// Keeps live terrain objects in four linked lists chosen by ListOfType, with a grid beside them
// that holds at most one object per slot for neighbour checks. The lists own the objects, while
// grid, dock slots and target fields only point at them. Remove therefore clears those pointers
// before it deletes, and the bulk paths drop grid and slots as a whole. Append raises EnemyCount
// and Remove lowers it, so a direct delete would leave both the count and the pointers wrong.
// Instances refer to types by index, which is why the table grows only at its end.
std::int32_t EnemyCount = 0;
// Compared with each type's appearAt range when a new map is populated.
std::int32_t MapDepth = 50;
// Borrowed pointers to the docked objects of the building handled last. Remove clears a slot
// before its object is deleted.
TerrainObject* DockedObjectSlots[kDockedObjectSlotCount] = {};
TerrainObjectManager TerrainObjects;

namespace {

WorldUpcalls& Upcalls() {
  // Allocated once and not deleted, so the callbacks outlive static objects such as
  // TerrainObjects, whose destructor may still run at exit.
  static auto* upcalls = new WorldUpcalls;
  return *upcalls;
}
// Serves as the id source only while no nextId callback is set; it is raised before use, so the
// first id is 1.
std::int32_t OwnIdCounter = 0;

}  // namespace

void ClearDockedObjectSlots() {
  for (TerrainObject*& slot : DockedObjectSlots) slot = nullptr;
}

// Replaces the whole set, so a callback left empty in the new one falls back to the built-in
// behaviour.
void SetWorldUpcalls(WorldUpcalls upcalls) { Upcalls() = std::move(upcalls); }
const WorldUpcalls& CurrentWorldUpcalls() { return Upcalls(); }

namespace {
TerrainEdits& Edits() {
  static auto* edits = new TerrainEdits;
  return *edits;
}
}  // namespace

void SetWorldTerrainEdits(TerrainEdits edits) { Edits() = std::move(edits); }
const TerrainEdits& CurrentTerrainEdits() { return Edits(); }

std::int32_t NextTerrainObjectId() { return Upcalls().nextId ? Upcalls().nextId() : ++OwnIdCounter; }

// ---------------------------------------------------------------------------- instance

TerrainObject::TerrainObject() {
  D3DXMatrixIdentity(&matrix);
  // Random phases keep objects of one type from moving in step. Both stay just below a full turn:
  // 99 x 0.0625 is 6.1875 and 619 x 0.01 is 6.19.
  tweenPhase = static_cast<float>(platform::rand() % 100) * 0.0625f;
  turnSign = platform::rand() % 2;
  randomValue = platform::rand();
  animPhase = static_cast<float>(platform::rand() % 620) * 0.01f;
  // Set 200 ms ahead of the present clock value.
  lastUpdateTime = static_cast<float>(timeGetTime()) + 200.0f;
  // Drawn once per object. Owner and source start as the object itself until someone sets another.
  id = NextTerrainObjectId();
  owner = id;
  source = id;
  markTime = GameClock;
}

// Gives back dock, sound, light and emitter but leaves lists, grid and other objects' targets
// alone. The object must be unlinked from those first, as Remove does.
TerrainObject::~TerrainObject() {
  // A docking object that held its building's dock gives it back.
  if (state > 2 && dockBuildingTypeId >= 0) {
    MapCell* cell = CellAt(TruncateToRange<std::int32_t>(targetPoint.z * 0.33333334f),
                           TruncateToRange<std::int32_t>(targetPoint.x * 0.33333334f));
    if (cell != nullptr) cell->MAP_DOCKING = 0;
  }
  if (GameSoundManager != nullptr) GameSoundManager->StopById(id);
  // Only the object lights handed out are switched off, never the fixed scene lights below
  // them; without a device (released at exit) there is nothing to switch.
  if (lightIndex >= FirstLightIndex) EnableLight(TerrainObjects.Device(), lightIndex, 0);
  DestroyEmitter();
}

// ---------------------------------------------------------------------------- types

TerrainObjectManager::~TerrainObjectManager() {
  // Cleared first, because each instance's destructor asks this manager for the device when it
  // switches its light off.
  device_ = nullptr;
  DestroyAllInstances();
  FreeGrid();
  for (std::int32_t i = 0; i < typeCount; ++i) delete types[i];
  delete[] types;
}

void TerrainObjectManager::TakeTypes(std::string_view text) {
  std::vector<TerrainObjectType*> read;
  // Text that cannot be read or holds no types leaves the table as it was.
  if (!ReadTerrainObjectTypes(text, read) || read.empty()) return;
  // Appended to whatever the table holds.
  auto* table = new TerrainObjectType*[typeCount + read.size()];
  // Old entries keep their places, so the typeIndex of live objects stays right: with 40 types
  // held and 5 read, the new ones become 40 to 44. Only pointers are copied; the table owns the
  // types from here on.
  for (std::int32_t i = 0; i < typeCount; ++i) table[i] = types[i];
  for (size_t i = 0; i < read.size(); ++i) table[typeCount + i] = read[i];
  delete[] types;
  types = table;
  typeCount += static_cast<std::int32_t>(read.size());
  // Both passes run over the whole table and need the raised count, so they follow the swap.
  ArmBuildingTypes(types, typeCount);
  ResolveChildTypes(types, typeCount);
}

void TerrainObjectManager::LoadTypes() {
  std::string text;
  if (!LoadDataFile(nullptr, "terrain_objects.inf", "terrain_objects.dec", text)) return;
  TakeTypes(text);
}

void TerrainObjectManager::DeleteDeviceObjects() {
  // The graphics go before the device pointer is dropped. The types themselves stay in the table.
  for (std::int32_t i = 0; i < typeCount; ++i) ReleaseTypeGraphics(*types[i]);
  device_ = nullptr;
  if (LogEnabled) {
    char line[32];
    std::snprintf(line, sizeof line, "TO.del. :%d", static_cast<int>(typeCount));
    AppendLogLine(line, 0);
  }
}

void TerrainObjectManager::UnloadTypeModels() {
  for (std::int32_t i = 0; i < typeCount; ++i) {
    // The cleared flag makes LoadModelsInUse load the type again when an object of it is met.
    types[i]->graphicsLoaded = 0;
    ReleaseTypeGraphics(*types[i]);
  }
}

void TerrainObjectManager::FinalCleanup() {
  // The device is gone before the instances are destroyed, so their destructors have no light to
  // switch. Types may be deleted ahead of the instances because the instance destructor does not
  // look at its type.
  EnemyCount = 0;
  FreeGrid();
  DeleteDeviceObjects();
  if (LogEnabled) AppendLogLine("Device Dep. Obj. deleted OK", 0);
  for (std::int32_t i = 0; i < typeCount; ++i) delete types[i];
  if (LogEnabled) AppendLogLine("TList deleted OK", 0);
  delete[] types;
  // Pointer and count are reset so that the manager's destructor does not delete the types a
  // second time.
  types = nullptr;
  typeCount = 0;
  if (LogEnabled) AppendLogLine("Terrain objects list ptr. deleted OK", 0);
  DestroyAllInstances();
  if (LogEnabled) AppendLogLine("Terrain objects ,dynamic, deleted OK", 0);
}

// ---------------------------------------------------------------------------- grid

void TerrainObjectManager::FreeGrid() {
  if (grid_ == nullptr) return;
  // Only the rows of pointers are freed; the objects belong to the lists.
  for (std::int32_t r = 0; r < kGridSize; ++r) delete[] grid_[r];
  delete[] grid_;
  grid_ = nullptr;
}

bool TerrainObjectManager::RebuildGrid() {
  FreeGrid();
  // The empty parentheses set each pointer to null, which is what marks a free slot.
  auto** rows = new (std::nothrow) TerrainObject**[kGridSize]();
  if (rows == nullptr) return false;
  for (std::int32_t r = 0; r < kGridSize; ++r) {
    rows[r] = new (std::nothrow) TerrainObject*[kGridSize]();
    if (rows[r] == nullptr) {
      // Only the rows made so far are freed. The old grid is already gone, so after a failure
      // there is none, and EnsureGrid tries again on its next call.
      for (std::int32_t k = 0; k < r; ++k) delete[] rows[k];
      delete[] rows;
      return false;
    }
  }
  grid_ = rows;
  // The grid covers the map and 20 cells more on each side. A map of 100 cells gives 140 x 3 = 420
  // units, shared among the slots of a row.
  cellSize_ = static_cast<float>(MapSize + 40) * 3.0f / static_cast<float>(kGridSize);
  return true;
}

bool TerrainObjectManager::EnsureGrid() { return grid_ != nullptr || RebuildGrid(); }

void TerrainObjectManager::GridSlotOf(float x, float z, std::int32_t& row, std::int32_t& column) const {
  auto slot = [this](float v) {
    // The 60 units are the 20 extra cells, so v = -60 falls at the start of slot 0. Points farther
    // out go to the border slots. The grid must have been built once, as cellSize_ is set there.
    const std::int32_t s = TruncateToRange<std::int32_t>((v + 60.0f) / cellSize_);
    return s < 0 ? 0 : (s > kGridSize - 1 ? kGridSize - 1 : s);
  };
  row = slot(z);
  column = slot(x);
}

TerrainObject* TerrainObjectManager::GridSlot(std::int32_t row, std::int32_t column) const {
  // No grid, a bad index and an empty slot all answer null, so callers cannot tell them apart.
  if (grid_ == nullptr || row < 0 || row >= kGridSize || column < 0 || column >= kGridSize) return nullptr;
  return grid_[row][column];
}

void TerrainObjectManager::PlaceInGrid(TerrainObject* object) {
  // An object with a name stays out of the grid.
  if (object == nullptr || object->name[0] != '\0' || !EnsureGrid()) return;
  std::int32_t row = 0, column = 0;
  GridSlotOf(object->position.x, object->position.z, row, column);
  // The slot the object last had may come from a file: only a slot inside the grid is
  // looked at.
  TerrainObject* const old = GridSlot(object->gridRow, object->gridColumn);
  // The old slot is emptied only if it really holds this object; another one may have taken it
  // since.
  if ((row != object->gridRow || column != object->gridColumn) && old == object)
    grid_[object->gridRow][object->gridColumn] = nullptr;
  auto take = [&](std::int32_t r, std::int32_t c) {
    grid_[r][c] = object;
    object->gridRow = r;
    object->gridColumn = c;
  };
  if (grid_[row][column] == nullptr || grid_[row][column] == object) {
    take(row, column);
    return;
  }
  // When the slot is taken, the first free one among its neighbours is used, row by row. If none
  // is free the object is in no slot, and its gridRow and gridColumn keep their former values.
  for (std::int32_t r = row - 1; r <= row + 1; ++r)
    for (std::int32_t c = column - 1; c <= column + 1; ++c) {
      if (r < 0 || r >= kGridSize || c < 0 || c >= kGridSize) continue;
      if (grid_[r][c] == nullptr) {
        take(r, c);
        return;
      }
    }
}

void TerrainObjectManager::RemoveFromGrid(TerrainObject* object) {
  if (grid_ == nullptr) return;
  // The whole grid is searched instead of trusting gridRow and gridColumn, since a pointer left
  // behind would outlive the object.
  for (std::int32_t r = 0; r < kGridSize; ++r)
    for (std::int32_t c = 0; c < kGridSize; ++c)
      if (grid_[r][c] == object) grid_[r][c] = nullptr;
}

// ---------------------------------------------------------------------------- lists

std::int32_t TerrainObjectManager::ListOfType(std::int32_t typeIndex) const {
  const TerrainObjectType* type = Type(typeIndex);
  if (type == nullptr) return 0;
  // The order of the tests matters: an indoor enemy goes to list 1, and an enemy of objectType 1
  // goes to list 3 and not to 2. An unknown type falls to list 0.
  if (type->insideBuilding != 0) return 1;
  if (type->enemy != 0) return 3;
  if (type->objectType == 1) return 2;
  return 0;
}

void TerrainObjectManager::LinkAtTail(int list, TerrainObject* object) {
  // The object must be in no list when it comes here, as its next pointer is overwritten.
  object->next = nullptr;
  if (tails_[list] == nullptr) {
    lists_[list] = object;
  } else {
    tails_[list]->next = object;
  }
  tails_[list] = object;
}

bool TerrainObjectManager::Unlink(int list, TerrainObject* object) {
  TerrainObject* previous = nullptr;
  for (TerrainObject* o = lists_[list]; o != nullptr; previous = o, o = o->next) {
    // The loop step keeps the predecessor, which a singly linked list needs for removal.
    if (o != object) continue;
    if (previous == nullptr) {
      lists_[list] = o->next;
    } else {
      previous->next = o->next;
    }
    // Taking out the last object moves the tail back. If it was the only one, head and tail both
    // become null, which LinkAtTail reads as an empty list.
    if (tails_[list] == o) tails_[list] = previous;
    o->next = nullptr;
    return true;
  }
  return false;
}

TerrainObject* TerrainObjectManager::NewAtTail(std::int32_t typeIndex) {
  // Null for an unknown type or no memory. The enemy count is raised by Append, not here.
  if (Type(typeIndex) == nullptr) return nullptr;
  auto* object = new (std::nothrow) TerrainObject;
  if (object == nullptr) return nullptr;
  // Set before linking so that the object agrees with the list it is put into.
  object->typeIndex = typeIndex;
  LinkAtTail(ListOfType(typeIndex), object);
  return object;
}

TerrainObject* TerrainObjectManager::Append(std::int32_t typeIndex) {
  TerrainObject* object = NewAtTail(typeIndex);
  if (object != nullptr && types[typeIndex]->enemy != 0) ++EnemyCount;
  return object;
}

TerrainObject* TerrainObjectManager::AddInstance(std::int32_t typeIndex, float altitude, float x, float y, float z,
                                                 float vx, float vy, float vz, std::int32_t gridRow,
                                                 std::int32_t gridColumn, float heading, std::int32_t state) {
  // Places an object from explicit values, so the initial state and stock rules are not run; only
  // emitter and light are added.
  if (Type(typeIndex) == nullptr || !EnsureGrid()) return nullptr;
  TerrainObject* object = NewAtTail(typeIndex);
  if (object == nullptr) return nullptr;
  const TerrainObjectType& type = *types[typeIndex];
  object->altitude = altitude;
  object->position = D3DXVECTOR3(x, y, z);
  // The caller's slot is stored first and then corrected by PlaceInGrid from the position.
  object->gridRow = gridRow;
  object->gridColumn = gridColumn;
  PlaceInGrid(object);
  object->heading = heading;
  object->moveVector = D3DXVECTOR3(vx, vy, vz);
  object->state = state;
  object->UpdateWorldMatrix(type.objectType == 1);
  ApplyEmitterRule(*object, type);
  ApplyLightRule(*object, type);
  return object;
}

void TerrainObjectManager::ForgetDockSlot(const TerrainObject* object) {
  for (TerrainObject*& slot : DockedObjectSlots)
    if (slot == object) slot = nullptr;
}

// An object found in no list is left alone and not deleted. After a successful call the pointer is
// dead, so a loop must read next beforehand.
void TerrainObjectManager::Remove(TerrainObject* object) {
  if (object == nullptr) return;
  for (int list = 0; list < kTerrainObjectLists; ++list) {
    if (!Unlink(list, object)) continue;
    // Pointers from other objects, the grid and the dock slots have to go while the object still
    // exists.
    ClearTargetReferences(object);
    RemoveFromGrid(object);
    ForgetDockSlot(object);
    const TerrainObjectType* type = Type(object->typeIndex);
    // The type is read before the delete, since typeIndex lies in the object.
    if (type != nullptr && type->enemy != 0) --EnemyCount;
    loadedIds_.Erase(object->id);
    delete object;
    return;
  }
}

void TerrainObjectManager::RemoveById(std::int32_t id) {
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next)
      if (o->id == id) {
        Remove(o);
        // Leaves the inner loop at once, because o has been freed and its next may not be read.
        // The outer loop still looks through the other lists for the same id.
        break;
      }
}

void TerrainObjectManager::DestroyAllInstances() {
  // Grid and EnemyCount are not touched here; callers such as RemoveAll and FinalCleanup see to
  // them.
  for (TerrainObject*& slot : DockedObjectSlots) slot = nullptr;
  loadedIds_.Clear();
  for (int list = 0; list < kTerrainObjectLists; ++list) {
    // Every instance goes, however long the list: none is left behind with its light on.
    while (lists_[list] != nullptr) {
      // Read before the delete frees the node.
      TerrainObject* next = lists_[list]->next;
      delete lists_[list];
      lists_[list] = next;
    }
    tails_[list] = nullptr;
  }
}

void TerrainObjectManager::RemoveAll() {
  // Empties the world but keeps types and device, so new objects can be made straight away.
  FreeGrid();
  EnemyCount = 0;
  DestroyAllInstances();
}

void TerrainObjectManager::ClearTargetReferences(TerrainObject* object) {
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next)
      if (o->target == object) {
        // Pointer, lock and id are reset together, so no object stays locked on a target that no
        // longer exists.
        o->target = nullptr;
        o->targetLocked = 0;
        o->targetId = -1;
      }
}

void TerrainObjectManager::RemoveDockedObjectsAt(std::int32_t row, std::int32_t column) {
  for (TerrainObject* o = lists_[1]; o != nullptr;) {
    // Kept beforehand because Remove may free the current object.
    TerrainObject* next = o->next;
    const TerrainObjectType* type = Type(o->typeIndex);
    // The 0.1 guards the truncation: a corner at z = 21 gives 21.1 / 3 = 7.03 and so row 7.
    if (type != nullptr && type->insideBuilding != 0 &&
        TruncateToRange<std::int32_t>((o->targetPoint.z + 0.1f) * 0.33333334f) == row &&
        TruncateToRange<std::int32_t>((o->targetPoint.x + 0.1f) * 0.33333334f) == column)
      Remove(o);
    o = next;
  }
}

void TerrainObjectManager::ClearSceneryNear(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t rowCount,
                                            std::int32_t columnCount, std::int32_t includeMarked) {
  // Objects are marked first and deleted together at the end, so these loops walk unchanged lists.
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) {
      const TerrainObjectType* type = Type(o->typeIndex);
      if (type == nullptr || type->objectType != 0 || type->insideBuilding != 0) continue;
      // Anything over 15 units in one direction is spared.
      if (type->extents.x > 15.0f || type->extents.y > 15.0f || type->extents.z > 15.0f) continue;
      if (o->callerValue != 0 && includeMarked == 0) continue;
      for (std::int32_t r = firstRow; r < firstRow + rowCount && o->removalMark == 0; ++r)
        for (std::int32_t c = firstColumn; c < firstColumn + columnCount; ++c) {
          const float dx = o->position.x - (static_cast<float>(c) + 0.5f) * 3.0f;
          const float dz = o->position.z - (static_cast<float>(r) + 0.5f) * 3.0f;
          // Measured from the middle of each cell of the area. An object two cells straight away
          // (6.0) is marked, one two cells across and one along (about 6.7) is not.
          if (std::sqrt(dx * dx + dz * dz) < 6.3f) {
            o->removalMark = 1;
            break;
          }
        }
    }
  // This also removes objects that were marked before the call.
  RemoveMarked();
}

void TerrainObjectManager::RemoveMarked() {
  for (int list = 0; list < kTerrainObjectLists; ++list)
    for (TerrainObject* o = lists_[list]; o != nullptr;) {
      // Remove deletes only the object it is given, so the saved neighbour stays valid.
      TerrainObject* next = o->next;
      if (o->removalMark != 0) Remove(o);
      o = next;
    }
}

// ---------------------------------------------------------------------------- look-ups

TerrainObject* TerrainObjectManager::FindById(std::int32_t id) const {
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next)
      if (o->id == id) return o;
  return nullptr;
}

D3DXVECTOR3 TerrainObjectManager::GetPositionById(std::int32_t id) const {
  const TerrainObject* o = FindById(id);
  // An unknown id yields the origin, which looks the same as an object that stands there.
  return o != nullptr ? o->position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

std::int32_t TerrainObjectManager::CountByModelName(const char* name) const {
  std::int32_t first = -1;
  // The first type of that name decides which list is walked, and disabled types count here. Types
  // of the same name that belong to another list are not counted.
  for (std::int32_t i = 0; i < typeCount && first < 0; ++i)
    if (std::strcmp(types[i]->modelStem, name) == 0) first = i;
  if (first < 0) return 0;
  std::int32_t count = 0;
  for (const TerrainObject* o = lists_[ListOfType(first)]; o != nullptr; o = o->next) {
    const TerrainObjectType* type = Type(o->typeIndex);
    if (type != nullptr && std::strcmp(type->modelStem, name) == 0) ++count;
  }
  return count;
}

std::int32_t TerrainObjectManager::HasEnabledModel(const char* name) const { return FindTypeByModelName(name) >= 0; }

std::int32_t TerrainObjectManager::FindTypeByModelName(const char* name) const {
  // The case must match, unlike in SpawnByModelName, and the first enabled type wins.
  for (std::int32_t i = 0; i < typeCount; ++i)
    if (types[i]->disabled == 0 && std::strcmp(types[i]->modelStem, name) == 0) return i;
  return -1;
}

std::int32_t TerrainObjectManager::CountFreeEnemiesNear(float x, float y, float z) const {
  std::int32_t count = 0;
  for (const TerrainObject* o = lists_[3]; o != nullptr; o = o->next) {
    const TerrainObjectType* type = Type(o->typeIndex);
    // Enemies already marked as taken are left out. Indoor enemies are in list 1 and so do not
    // count either.
    if (type == nullptr || type->enemy == 0 || o->takenMark != 0) continue;
    const D3DXVECTOR3 d = o->position - D3DXVECTOR3(x, y, z);
    // The distance includes height; 60 units are 20 cells.
    if (D3DXVec3Length(&d) < 60.0f) ++count;
  }
  return count;
}

bool TerrainObjectManager::RatingsAllow(const TerrainObjectType& type) const {
  // Without a callback the default ratings are judged.
  const ColonyRatings r = Upcalls().ratings ? Upcalls().ratings() : ColonyRatings{};
  auto within = [&](float value, int first) {
    // The lower bound belongs to the range and the upper does not: with 20 to 60, a value of 20
    // passes and 60 fails. The numbers sit in pairs, morale first, then attraction, then
    // environment.
    return value >= static_cast<float>(type.prereqRanges[first]) &&
           value < static_cast<float>(type.prereqRanges[first + 1]);
  };
  return within(r.environment, 4) && within(r.attraction, 2) && within(r.morale, 0);
}

std::int32_t TerrainObjectManager::ClassifyType(std::int32_t typeIndex) const {
  const TerrainObjectType* type = Type(typeIndex);
  if (type == nullptr) return -1;
  // Tested before the ratings, so a type with randomMae set is class 2 whatever the colony is
  // like. MorphToVariants relies on these numbers.
  if (type->randomMae != 0) return 2;
  return RatingsAllow(*type) ? 1 : 0;
}

float TerrainObjectManager::GetCost(const TerrainObject* object) const {
  // A null object costs nothing, like one of an unknown type.
  const TerrainObjectType* type = object != nullptr ? Type(object->typeIndex) : nullptr;
  return type != nullptr ? type->cost : 0.0f;
}

void TerrainObjectManager::ResetIdCounter() const {
  std::int32_t highest = 0;
  bool any = false;
  for (const TerrainObject* head : lists_)
    for (const TerrainObject* o = head; o != nullptr; o = o->next)
      if (!any || o->id > highest) {
        highest = o->id;
        any = true;
      }
  // With no objects there is nothing to collide with, and the counters stay.
  if (!any) return;
  // The largest id has no successor, so it is used as it is instead of overflowing.
  const std::int32_t atLeast = highest < INT32_MAX ? highest + 1 : highest;
  if (Upcalls().raiseIdCounter) {
    Upcalls().raiseIdCounter(atLeast);
  } else if (OwnIdCounter < atLeast) {
    // Only raised, not lowered. With 41 as the highest id the counter becomes 42, and the next
    // object gets 43.
    OwnIdCounter = atLeast;
  }
}
