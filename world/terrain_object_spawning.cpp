// Creation of terrain objects and the change of their types: a new map's population, the
// treasure, the objects inside a finished building, ruins, disaster objects, objects made
// by name, the variant links and the morphs, the treasure re-seated after terrain edits
// and the loading of every type in use.
#include <strings.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "app/core/bitmap_font.h"
#include "app/core/d3d_helpers.h"
#include "app/core/sound_manager.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/light_indices.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

// Every object made here goes through Append, which links it into the list of its type, and is
// then given a position and a world matrix before the emitter, light, stock and sound rules run.
// Those rules read the position and the id, so they come after the placing. Docked objects keep a
// dock entry index in state and their building's corner in targetPoint, and nudges and morphs find
// the building again from these two. A morph changes the type inside the same object, so its id
// and outside pointers to it stay good.
constexpr float kQuarterTurn = 1.5707964f;
constexpr DWORD k3DSound = 0x10;  // the creation flag of positional sounds

// Borrowed pointer, read by ReseatTreasure. While it is null the ground of the cell stands in for
// the lowest corner height.
TerrainMesh* WorldTerrain = nullptr;

// One level of MAP_TIP_POLJA is 1.6 units high, so a cell with the value 3 has its ground at 4.8.
float GroundOf(const MapCell& cell) { return static_cast<float>(cell.MAP_TIP_POLJA) * 1.6f; }

// Indices off the map are pulled to the edge: with MapSize 100, -5 becomes 0 and 120 becomes 99.
std::int32_t ClampToMap(std::int32_t v) { return v < 0 ? 0 : (v > MapSize - 1 ? MapSize - 1 : v); }

// The cell of a point as the living world rounds it: trunc(v x 1/3 + 0.1).
std::int32_t CellIndexOf(float v) { return TruncateToRange<std::int32_t>(v * 0.33333334f + 0.1f); }

// The vector is taken as a point, so the translation part of the matrix counts. Move vectors go
// through pure rotations and keep their length.
D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

// "%s.wav" of a sound name, which is never longer than its field.
void WaveName(const char* soundName, char (&out)[kTerrainObjectStemSize + 8]) {
  std::snprintf(out, sizeof out, "%s.wav", soundName);
}

}  // namespace

void SetWorldTerrain(TerrainMesh* terrain) { WorldTerrain = terrain; }

// ---------------------------------------------------------------------------- finishing rules

void TerrainObjectManager::ApplyInitialState(TerrainObject& object, const TerrainObjectType& type) const {
  // The tests run in order and the last match wins: a type with a moveNearBy list and pathType 12
  // ends at 40, not 1. A type that matches none keeps the state it had.
  if (!type.moveNearBy.empty()) object.state = 1;
  if (!type.dockWith.empty()) object.state = 1;
  if (type.pathType == 9) object.state = 20;
  if (type.enemy != 0) object.state = 20;
  if (type.pathType == 11) object.state = 20;
  if (type.pathType == 12) object.state = 40;
}

void TerrainObjectManager::ApplyEmitterRule(TerrainObject& object, const TerrainObjectType& type) const {
  object.CreateEmitter(device_, type);
}

void TerrainObjectManager::ApplyLightRule(TerrainObject& object, const TerrainObjectType& type) const {
  // Each lit object takes the next number of a shared counter, so two objects do not share a
  // light. The destructor uses the number kept in lightIndex to switch the light off.
  if (type.activeLight == 0) return;
  object.lightIndex = NextLightIndex;
  ++NextLightIndex;
}

void TerrainObjectManager::ApplyStockRule(TerrainObject& object, const TerrainObjectType& type) const {
  // Copied into the instance, so that one object's stock can change without touching the type's
  // numbers.
  object.ammunition = type.ammunition;
  object.childrenLeft = type.childCount;
}

void TerrainObjectManager::ApplyLoopSound(const TerrainObject& object, const TerrainObjectType& type) const {
  // The sound is started under the object's id, the key by which the destructor and MorphInstance
  // stop it again.
  if (type.loopSound == 0 || GameSoundManager == nullptr) return;
  char wave[kTerrainObjectStemSize + 8];
  WaveName(type.soundName, wave);
  const float v = type.extents.x * type.extents.y * type.extents.z;
  D3DXVECTOR3 at = object.position;
  int preset = 3;
  // The preset follows the volume of the extents. A box of 5 x 4 x 4 (80) gets 1, one of 2 x 3 x 4
  // (24) gets 2, and an indoor one of 2 x 2 x 2 (8) gets 3. Outdoor types get at least the middle
  // preset, however small.
  if (type.insideBuilding == 0 || v > 16.0f) {
    preset = v > 60.0f ? 1 : 2;
  } else {
    // Small indoor objects sound from the centre of the model and not from its origin.
    at += type.centreOffset;
  }
  GameSoundManager->Play3D(wave, at.x, at.y, at.z, preset, object.id, 1, k3DSound);
}

// ---------------------------------------------------------------------------- new map

void TerrainObjectManager::PopulateNewMap() {
  // The grid is made anew because its slot size depends on MapSize. The random cells below need a
  // MapSize above 10, since the remainders are taken by n - 4 and n - 10.
  if (!RebuildGrid() || !MapExists()) return;
  const std::int32_t n = MapSize;
  for (std::int32_t t = 0; t < typeCount; ++t) {
    const TerrainObjectType& type = *types[t];
    if (type.autogenerate == 0 || type.insideBuilding != 0 || type.disabled != 0) continue;
    // Both ends of appearAt count as inside: a range of 30 to 50 still admits a MapDepth of 50.
    if (type.appearAt[0] > MapDepth || MapDepth > type.appearAt[1] || !RatingsAllow(type)) continue;
    for (std::int32_t k = 0; k < type.objectsOnMap; ++k) {
      TerrainObject* o = Append(t);
      // A failed allocation ends the whole population, the treasure included. What was made so far
      // stays in the lists.
      if (o == nullptr) return;
      if (type.objectType != 1) {
        o->altitude = type.altitude;
        std::int32_t row = 0, column = 0;
        // Draws until a cell has MAP_POLJE_NAKOSENO 0, keeping two cells off the border: 2 to 97
        // on a map of 100. The draws are capped so that a map without such a cell cannot hang the
        // loop; the last cell drawn is then used.
        for (int draws = 0; draws < 30001; ++draws) {
          row = platform::rand() % (n - 4) + 2;
          column = platform::rand() % (n - 4) + 2;
          if (MapCells[row][column].MAP_POLJE_NAKOSENO == 0) break;
        }
        // Half a cell is added to reach the middle: column 4 gives x = 13.5.
        o->position =
            D3DXVECTOR3((static_cast<float>(column) + 0.5f) * 3.0f, GroundOf(MapCells[row][column]) + o->altitude,
                        (static_cast<float>(row) + 0.5f) * 3.0f);
        o->UpdateWorldMatrix(false);
      } else {
        // Objects of objectType 1 keep five cells off the border, 5 to 94 on a map of 100, and
        // take any cell there without looking at its slope field.
        const std::int32_t row = platform::rand() % (n - 10) + 5;
        const std::int32_t column = platform::rand() % (n - 10) + 5;
        // The draw runs from -10 to 10, which spreads the altitude between 0.9 and 1.1 times the
        // type's value.
        o->altitude = type.altitude * (1.0f + static_cast<float>(platform::rand() % 21 - 10) * 0.01f);
        o->position = D3DXVECTOR3((static_cast<float>(column) + 0.5f) * 3.0f, o->altitude + 8.0f,
                                  (static_cast<float>(row) + 0.5f) * 3.0f);
        // The slot is written first because PlaceInGrid leaves these fields alone when it finds no
        // free place. It works from the position, which must therefore be set by now.
        GridSlotOf(o->position.x, o->position.z, o->gridRow, o->gridColumn);
        PlaceInGrid(o);
        // The steps of 0.0625 reach 6.1875, just short of a full turn of about 6.283.
        o->heading = static_cast<float>(platform::rand() % 100) * 0.0625f;
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, o->heading);
        // A step of 0.02 along z turned by the heading, so the object moves the way it faces.
        o->moveVector = Transformed(D3DXVECTOR3(0.0f, 0.0f, 0.02f), turn);
        o->UpdateWorldMatrix(true);
        ApplyInitialState(*o, type);
      }
      ApplyEmitterRule(*o, type);
      ApplyLightRule(*o, type);
      ApplyStockRule(*o, type);
      ApplyLoopSound(*o, type);
    }
  }
  // Treasure comes last and goes through the by-name path, so it gets the same finishing as any
  // named object. The text "-1" marks a cell without treasure.
  for (std::int32_t row = 0; row < n; ++row)
    for (std::int32_t column = 0; column < n; ++column)
      if (std::strcmp(MapCells[row][column].MAP_TREASURE, "-1") != 0) SpawnByModelName(row, column, "treasure", 1, 0);
}

// ---------------------------------------------------------------------------- by name

TerrainObject* TerrainObjectManager::SpawnByModelName(std::int32_t row, std::int32_t column, const char* modelName,
                                                      std::int32_t playSound, std::int32_t callerValue) {
  // Takes the first enabled type whose stem matches without regard to case; the ratings are not
  // asked. Null means no map, no such type or no memory. The returned object belongs to the
  // manager's lists, so a caller must not delete it.
  if (modelName == nullptr || !MapExists()) return nullptr;
  std::int32_t t = -1;
  for (std::int32_t i = 0; i < typeCount && t < 0; ++i)
    if (types[i]->disabled == 0 && strcasecmp(types[i]->modelStem, modelName) == 0) t = i;
  if (t < 0) return nullptr;
  // A mover made here takes part in the avoidance: the grid must exist.
  if (!EnsureGrid()) return nullptr;
  const TerrainObjectType& type = *types[t];
  TerrainObject* o = Append(t);
  if (o == nullptr) return nullptr;
  o->altitude = type.altitude;
  // A value other than 0 keeps the object out of ClearSceneryNear, unless that call includes
  // marked objects.
  o->callerValue = callerValue;
  // A cell outside the map is moved to the nearest edge cell, so the MapCells access below stays
  // in range.
  row = ClampToMap(row);
  column = ClampToMap(column);
  o->heading = 0.0f;
  o->tilt = 0.0f;
  o->position = D3DXVECTOR3(static_cast<float>(column) * 3.0f + 1.5f, GroundOf(MapCells[row][column]) + o->altitude,
                            static_cast<float>(row) * 3.0f + 1.5f);
  o->UpdateWorldMatrix(true);
  ApplyInitialState(*o, type);
  ApplyEmitterRule(*o, type);
  // These path types take their damage from the weapon of the same name. This comparison minds the
  // case, unlike the type search above, so modelName must be spelled as in the weapon table.
  // Without a match the damage stays as constructed.
  if (type.pathType == 6 || type.pathType == 7 || type.pathType == 8 || type.pathType == 10) {
    for (std::int32_t w = 0; w < WeaponTypeCount; ++w)
      if (std::strcmp(WeaponTypes[w].name, modelName) == 0) {
        o->damage = WeaponTypes[w].damage;
        break;
      }
  }
  ApplyLightRule(*o, type);
  ApplyStockRule(*o, type);
  // A looping type starts its loop whatever playSound says; the flag decides only for types
  // without one.
  if (type.loopSound != 0) {
    ApplyLoopSound(*o, type);
  } else if (playSound != 0 && GameSoundManager != nullptr) {
    char wave[kTerrainObjectStemSize + 8];
    WaveName(type.soundName, wave);
    GameSoundManager->Play3D(wave, o->position.x, o->position.y, o->position.z, 1, o->id, 0, k3DSound);
  }
  return o;
}

// ---------------------------------------------------------------------------- docked objects

void TerrainObjectManager::DockPointsAt(const DockEntry& entry, std::int32_t row, std::int32_t column, D3DXVECTOR3& a,
                                        D3DXVECTOR3& b) const {
  // Dock points are stored for the unturned building. They are moved so that its centre is the
  // origin, turned, and moved back by half the turned size, which puts the footprint's corner at
  // zero again. With a size of 6 x 3 and one quarter turn, the point (6, 0, 0) lands on (0, 0, 0).
  const MapCell& cell = MapCells[row][column];
  const std::int32_t t = FindBuildingTypeById(entry.buildingTypeId);
  // An unknown building counts as one cell wide and one level high.
  const D3DXVECTOR3 s = t >= 0 ? D3DXVECTOR3(BuildingTypes[t]->sizeX, BuildingTypes[t]->height, BuildingTypes[t]->sizeZ)
                               : D3DXVECTOR3(3.0f, 1.6f, 3.0f);
  const std::int32_t q = cell.MAP_ROTIRAN;
  // An odd number of quarter turns swaps width and depth.
  const D3DXVECTOR3 turned = (q == 1 || q == 3) ? D3DXVECTOR3(s.z, s.y, s.x) : s;
  D3DXMATRIX in, rotation, out, m;
  D3DXMatrixTranslation(&in, -s.x / 2.0f, -s.y / 2.0f, -s.z / 2.0f);
  D3DXMatrixRotationY(&rotation, static_cast<float>(q) * kQuarterTurn);
  D3DXMatrixTranslation(&out, turned.x / 2.0f, turned.y / 2.0f, turned.z / 2.0f);
  // D3DX multiplies row vectors, so the leftmost matrix acts first. Another order would turn the
  // points about the corner instead of the centre.
  m = in * rotation * out;
  a = Transformed(entry.pointA, m);
  // In mode 3 the second point is no place but a set of plain offsets that PlaceDockedObject
  // reads, so it must not be turned.
  b = entry.mode == 3 ? entry.pointB : Transformed(entry.pointB, m);
}

// Derives the whole pose of a docked object from its entry and the building's cell: both points,
// position, targetPoint, heading, tilt, move vector and matrix. It can be called again at any
// time, as nudges and morphs do.
void TerrainObjectManager::PlaceDockedObject(TerrainObject& o, const DockEntry& entry, std::int32_t row,
                                             std::int32_t column) const {
  const MapCell& cell = MapCells[row][column];
  const std::int32_t q = cell.MAP_ROTIRAN;
  DockPointsAt(entry, row, column, o.pointA, o.pointB);

  // The corner of the cell, not its middle, because the dock points are measured from the corner.
  const D3DXVECTOR3 g(static_cast<float>(column) * 3.0f, GroundOf(cell), static_cast<float>(row) * 3.0f);
  // Midway between the points unless mode 3 or 0 replaces it below.
  o.position = g + (o.pointA + o.pointB) / 2.0f;
  if (entry.mode == 3) {
    // The sign of pointB.y picks the side. With pointA.x 2 and pointB.x 0.5 the object stands 1.5
    // from the corner for a y of 0 or more, and 2.5 for a negative one.
    o.position.x = o.pointB.y >= 0.0f ? g.x + (o.pointA.x - o.pointB.x) : g.x + (o.pointA.x + o.pointB.x);
    o.position.y = g.y + o.pointA.y;
    o.position.z = g.z + o.pointA.z;
  } else if (entry.mode == 0) {
    o.position = g + o.pointA;
  }
  // Later calls recover the building's cell from this corner, among them NudgeDockPoint,
  // MorphInstance and RemoveDockedObjectsAt. Storing another point here would detach the object
  // from its building.
  o.targetPoint = g;

  const D3DXVECTOR3 d = o.pointB - o.pointA;
  const D3DXVECTOR3 flat(d.x, 0.0f, d.z);
  o.heading = AngleBetweenVectors(flat, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
  // The angle itself carries no side, so the sign comes from the x order: from (0, 0, 0) to (3, 0,
  // 0) is a positive quarter turn, the way back a negative one. The tilt gets its sign from y in
  // the same way.
  if (o.pointA.x > o.pointB.x) o.heading = -o.heading;
  o.tilt = AngleBetweenVectors(flat, d);
  if (o.pointA.y > o.pointB.y) o.tilt = -o.tilt;
  if (entry.mode == 3) o.heading = 0.0f;
  // In modes 0 and 2 the direction between the points is dropped: the object stands level and
  // faces as the building is turned.
  if (entry.mode == 0 || entry.mode == 2) {
    o.heading = static_cast<float>(q) * kQuarterTurn;
    o.tilt = 0.0f;
  }
  D3DXMATRIX pitch, yaw;
  D3DXMatrixRotationX(&pitch, o.tilt);
  D3DXMatrixRotationY(&yaw, o.heading);
  // Pitch comes before yaw, so the tilt is about the object's own side axis and not a fixed axis
  // of the world.
  o.moveVector = Transformed(D3DXVECTOR3(0.0f, 0.0f, 0.02f), pitch * yaw);
  o.UpdateWorldMatrix(true);
}

void TerrainObjectManager::SpawnDockedObjects(std::int32_t row, std::int32_t column, std::int32_t buildingTypeId) {
  if (!MapExists()) return;
  row = ClampToMap(row);
  column = ClampToMap(column);
  // The slots describe the building handled last; clearing them deletes no object.
  for (TerrainObject*& slot : DockedObjectSlots) slot = nullptr;
  for (std::int32_t t = 0; t < typeCount; ++t) {
    const TerrainObjectType& type = *types[t];
    if (type.insideBuilding == 0 || type.dockWith.empty() || type.disabled != 0 || !RatingsAllow(type)) continue;
    // Only the first entry for this building counts, so one type yields at most one object per
    // call.
    std::int32_t e = -1;
    for (size_t i = 0; i < type.dockWith.size() && e < 0; ++i)
      if (type.dockWith[i].buildingTypeId == buildingTypeId) e = static_cast<std::int32_t>(i);
    if (e < 0) continue;
    TerrainObject* o = Append(t);
    if (o == nullptr) return;
    // When the slots are full, further objects are still made and live in the lists, only without
    // a slot.
    for (TerrainObject*& slot : DockedObjectSlots)
      if (slot == nullptr) {
        slot = o;
        break;
      }
    // The entry index must stay in state for later nudges and morphs. ApplyInitialState is left
    // out for this reason: it would write 1 over it for any type that has dock entries.
    o->state = e;
    PlaceDockedObject(*o, type.dockWith[e], row, column);
    ApplyStockRule(*o, type);
    ApplyEmitterRule(*o, type);
    ApplyLightRule(*o, type);
    ApplyLoopSound(*o, type);
  }
}

void TerrainObjectManager::NudgeDockPoint(TerrainObject* object, float dx, float dy, float dz,
                                          std::int32_t whichPoint) {
  // The shift goes into the type's own entry, so objects placed from it later follow too, while of
  // those already standing only the given one is placed anew. The shift is in the building's
  // unturned axes.
  if (object == nullptr || !MapExists()) return;
  TerrainObjectType* type = Type(object->typeIndex);
  // The entry index is the object's state: only an entry the type has is moved.
  if (type == nullptr || object->state < 0 || object->state >= static_cast<std::int32_t>(type->dockWith.size())) return;
  DockEntry& entry = type->dockWith[object->state];
  D3DXVECTOR3& point = whichPoint == 0 ? entry.pointA : entry.pointB;
  point += D3DXVECTOR3(dx, dy, dz);
  const std::int32_t row = CellIndexOf(object->targetPoint.z), column = CellIndexOf(object->targetPoint.x);
  if (CellAt(row, column) != nullptr) PlaceDockedObject(*object, entry, row, column);
}

// ---------------------------------------------------------------------------- ruins and disasters

void TerrainObjectManager::SpawnRuin(float x, float /*y*/, float z) {
  // x and z are the corner of a cell; the height passed in is ignored in favour of the ground.
  if (!MapExists()) return;
  std::int32_t t = -1;
  for (std::int32_t i = 0; i < typeCount && t < 0; ++i)
    if (types[i]->disabled == 0 && strcasecmp(types[i]->modelStem, "demolished") == 0) t = i;
  if (t < 0) return;
  TerrainObject* o = Append(t);
  if (o == nullptr) return;
  const TerrainObjectType& type = *types[t];
  // A fixed small lift above the ground replaces the type's altitude.
  o->altitude = 0.05f;
  // The half guards the truncation against values just under a whole cell: x = 21 gives 7.5 and so
  // column 7, and the object then stands at 22.5, the middle of it.
  const std::int32_t row = ClampToMap(TruncateToRange<std::int32_t>(z / 3.0f + 0.5f));
  const std::int32_t column = ClampToMap(TruncateToRange<std::int32_t>(x / 3.0f + 0.5f));
  o->heading = 0.0f;
  o->tilt = 0.0f;
  o->position = D3DXVECTOR3(x + 1.5f, GroundOf(MapCells[row][column]) + 0.05f, z + 1.5f);
  o->UpdateWorldMatrix(false);
  ApplyEmitterRule(*o, type);
  ApplyLightRule(*o, type);
  ApplyStockRule(*o, type);
  ApplyLoopSound(*o, type);
}

std::int32_t TerrainObjectManager::SpawnDisasterObject(float x, float y, float z, std::int32_t number) {
  // Returns the new object's id, or -1 for a number below 1, a missing type or a failed
  // allocation. The position is used as given, with no ground height added.
  if (number <= 0) return -1;
  char model[32];
  std::snprintf(model, sizeof model, "disaster_%d", static_cast<int>(number));
  std::int32_t t = -1;
  for (std::int32_t i = 0; i < typeCount && t < 0; ++i)
    if (types[i]->disabled == 0 && strcasecmp(types[i]->modelStem, model) == 0) t = i;
  if (t < 0) return -1;
  TerrainObject* o = Append(t);
  if (o == nullptr) return -1;
  const TerrainObjectType& type = *types[t];
  // Number 3 gives the name "d3". A name that is not empty also keeps the object out of the grid,
  // since PlaceInGrid turns such objects away.
  std::snprintf(o->name, sizeof o->name, "d%d", static_cast<int>(number));
  o->altitude = type.altitude;
  o->heading = 0.0f;
  o->tilt = 0.0f;
  o->position = D3DXVECTOR3(x, y, z);
  o->UpdateWorldMatrix(true);
  ApplyEmitterRule(*o, type);
  ApplyLightRule(*o, type);
  ApplyStockRule(*o, type);
  ApplyLoopSound(*o, type);
  ApplyInitialState(*o, type);
  return o->id;
}

// ---------------------------------------------------------------------------- variants

void TerrainObjectManager::LinkVariantTypes() {
  for (std::int32_t x = 0; x < typeCount; ++x) {
    TerrainObjectType& type = *types[x];
    if (type.disabled != 0) continue;
    // -1 marks an absent variant. The reset lets the links be made again after the table has
    // grown.
    type.variants[0] = type.variants[1] = -1;
    const std::string n = type.modelStem;
    std::string candidates[2];
    // With "tree_1" the partners are "tree_2" and "tree"; with plain "tree" they are "tree_1" and
    // "tree_2". Three characters are required so that something is left before the ending.
    if (n.size() >= 3 && n[n.size() - 2] == '_' && (n.back() == '1' || n.back() == '2')) {
      candidates[0] = n;
      candidates[0].back() = n.back() == '1' ? '2' : '1';
      candidates[1] = n.substr(0, n.size() - 2);
    } else {
      candidates[0] = n + "_1";
      candidates[1] = n + "_2";
    }
    int slot = 0;
    // The slots fill in table order, not in candidate order, so variants[0] need not be the "_1"
    // form.
    for (std::int32_t i = 0; i < typeCount && slot < 2; ++i) {
      if (i == x || types[i]->disabled != 0) continue;
      if (candidates[0] == types[i]->modelStem || candidates[1] == types[i]->modelStem) type.variants[slot++] = i;
    }
  }
}

std::int32_t TerrainObjectManager::MorphToVariants(std::int32_t randomMode) {
  std::int32_t changed = 0;
  // A morph may move an object to another list: the lists are walked as they stood.
  std::vector<TerrainObject*> all;
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) all.push_back(o);
  for (TerrainObject* o : all) {
    const TerrainObjectType* type = Type(o->typeIndex);
    if (type == nullptr) continue;
    if (randomMode != 0) {
      // A coin toss between the two links. The change happens only when the drawn variant is of
      // class 2 and the object is not visible, so a failed draw leaves the object for another
      // call.
      const std::int32_t v = type->variants[platform::rand() % 2];
      if (ClassifyType(v) == 2 && o->visible == 0) {
        MorphInstance(o, v);
        ++changed;
      }
    } else if (ClassifyType(o->typeIndex) == 0) {
      // Without random mode, only objects whose ratings no longer fit their type change, to the
      // first variant whose ratings do fit.
      for (const std::int32_t v : type->variants)
        if (ClassifyType(v) == 1) {
          MorphInstance(o, v);
          ++changed;
          break;
        }
    }
  }
  return changed;
}

// Swaps the type and redoes what hangs on it, while the id, light index, ammunition and state
// stay. Null objects and unknown types are ignored.
void TerrainObjectManager::MorphInstance(TerrainObject* object, std::int32_t newTypeIndex) {
  const TerrainObjectType* to = Type(newTypeIndex);
  if (object == nullptr || to == nullptr) return;
  // The old type, list and enemy flag must be read before typeIndex is overwritten, as they can no
  // longer be found afterwards.
  const TerrainObjectType* from = Type(object->typeIndex);
  const std::int32_t oldList = ListOfType(object->typeIndex);
  const bool wasEnemy = from != nullptr && from->enemy != 0;
  object->typeIndex = newTypeIndex;
  // The object belongs to its new type's list and count from now on.
  const std::int32_t newList = ListOfType(newTypeIndex);
  // Relinking depends on a successful unlink, so an object that was not in its old list is not put
  // into a new one.
  if (newList != oldList && Unlink(oldList, object)) LinkAtTail(newList, object);
  if (wasEnemy) --EnemyCount;
  if (to->enemy != 0) ++EnemyCount;
  // The frame counters may run past the new type's series: they start again.
  object->textureFrame = object->dFrame = object->sFrame = 0;
  object->altitude = to->altitude * (1.0f + static_cast<float>(platform::rand() % 21 - 10) * 0.01f);
  // The old loop must stop before ApplyLoopSound starts another under the same id.
  if (from != nullptr && from->loopSound != 0 && GameSoundManager != nullptr) GameSoundManager->StopById(object->id);
  // The new type may dock at other points, so the object is placed again at the building its
  // targetPoint names.
  if (from != nullptr && from->insideBuilding != 0) {
    const std::int32_t row = TruncateToRange<std::int32_t>((object->targetPoint.z + 0.1f) * 0.33333334f);
    const std::int32_t column = TruncateToRange<std::int32_t>((object->targetPoint.x + 0.1f) * 0.33333334f);
    // Only an entry the new type has places the object again.
    if (CellAt(row, column) != nullptr && object->state >= 0 &&
        object->state < static_cast<std::int32_t>(to->dockWith.size()))
      PlaceDockedObject(*object, to->dockWith[object->state], row, column);
  }
  MapCell* cell = CellAt(CellIndexOf(object->position.z), CellIndexOf(object->position.x));
  if (cell != nullptr) cell->MAP_DOCKING = 0;
  // The old emitter goes before the new type's rule makes its own.
  object->DestroyEmitter();
  ApplyEmitterRule(*object, *to);
  ApplyLoopSound(*object, *to);
}

// ---------------------------------------------------------------------------- treasure and loading

void TerrainObjectManager::ReseatTreasure() {
  if (!MapExists()) return;
  // List 0 holds the types that are neither indoor nor enemy nor of objectType 1; treasure is
  // looked for only there.
  for (TerrainObject* o = lists_[0]; o != nullptr; o = o->next) {
    const TerrainObjectType* type = Type(o->typeIndex);
    if (type == nullptr || std::strcmp(type->modelStem, "treasure") != 0) continue;
    const std::int32_t row = CellIndexOf(o->position.z), column = CellIndexOf(o->position.x);
    const MapCell* cell = CellAt(row, column);
    if (cell == nullptr) continue;
    if (cell->MAP_TREASURE_VISIBLE == 1) {
      o->position.y = GroundOf(*cell) + type->altitude;
    } else if (cell->MAP_TREASURE_VISIBLE == 0) {
      // Hidden treasure is sunk two levels of 1.6 below the lowest corner, so that a slope does
      // not uncover it.
      const float low = WorldTerrain != nullptr ? GetMinCornerHeight(*WorldTerrain, row, column) : GroundOf(*cell);
      o->position.y = low - 3.2f;
    } else {
      // Any other value leaves the object where it is.
      continue;
    }
    o->UpdateWorldMatrix(true);
  }
}

void TerrainObjectManager::LoadModelsInUse(IDirect3DDevice8* device, BitmapFont* font) {
  // Counted beforehand to give the percentage its base. Progress runs over objects, not types: the
  // 30th of 120 shows 25%.
  std::int32_t total = 0;
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) ++total;
  std::int32_t k = 0;
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) {
      ++k;
      TerrainObjectType* type = Type(o->typeIndex);
      // Objects whose type is already loaded only advance the count and draw no frame.
      if (type == nullptr || type->graphicsLoaded != 0) continue;
      LoadTypeModels(o->typeIndex);
      // Without a device the models are still requested, only the progress picture is left out.
      if (device == nullptr) continue;
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x11111111, 1.0f, 0);
      device->BeginScene();
      char line[48];
      std::snprintf(line, sizeof line, "LOADING...  %d%%", static_cast<int>(k * 100 / total));
      if (font != nullptr) font->DrawText(100.0f, 300.0f, 0xffc8c8ff, line, 0);
      device->EndScene();
      // A full frame is shown after each load, because the caller does not get control back until
      // the loop ends.
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}
