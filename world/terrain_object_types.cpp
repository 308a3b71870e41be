/*
 * Turns the text of a type file into heap-allocated records and links the finished table.
 * ReadTerrainObjectTypes walks the words: each "[OBJECT_BEGIN]" adds a record holding the header's
 * defaults, and ReadKey overwrites fields of the newest record through tables that pair a key with
 * a member pointer. ResolveChildTypes and ArmBuildingTypes compare model stems across records, so
 * they need the whole table read first. ReleaseTypeGraphics stands apart and drops what drawing
 * has loaded into a record.
 */
#include "world/terrain_object_types.h"

#include <cstring>
#include <string>

#include "common/tokens.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"

namespace {

// Three separate statements fix the order of the reads; as arguments of one call they could be
// evaluated in any order.
void ReadVector(TokenReader& in, D3DXVECTOR3& v) {
  v.x = in.ReadFloat();
  v.y = in.ReadFloat();
  v.z = in.ReadFloat();
}

// One value of a list that ends with -1 or with the text: false at either.
bool NextListValue(TokenReader& in, std::int32_t& value) {
  if (in.AtEnd()) return false;
  value = in.ReadInt();
  return value != -1;
}

// Only the id position is tested for -1, so a coordinate or mode of -1 inside an entry does not
// end the list. A repeated key replaces the earlier list.
void ReadDockList(TokenReader& in, std::vector<DockEntry>& list) {
  list.clear();
  std::int32_t id = 0;
  while (NextListValue(in, id)) {
    DockEntry entry{};
    entry.buildingTypeId = id;
    entry.mode = in.ReadInt();
    ReadVector(in, entry.pointA);
    ReadVector(in, entry.pointB);
    // The entry is read whole before the limit is tested: a 257th entry is dropped, but its values
    // are consumed and the next read still starts at an id.
    if (static_cast<std::int32_t>(list.size()) < TerrainObjectTypeLimits::kListEntries) list.push_back(entry);
  }
}

void ReadIdList(TokenReader& in, std::vector<std::int32_t>& list) {
  list.clear();
  std::int32_t id = 0;
  while (NextListValue(in, id))
    if (static_cast<std::int32_t>(list.size()) < TerrainObjectTypeLimits::kListEntries) list.push_back(id);
}

// The words of a name block appended, each followed by one blank, to the name read so far
// (a second block adds to the first); the blank after the last word is dropped.
void ReadNameBlock(TokenReader& in, char (&name)[kTerrainObjectNameSize]) {
  std::string block;
  in.ReadLongText("[OBJECT_NAME_END]", block, false);
  std::string whole = name;
  whole += block;
  // The guard keeps an empty block from cutting the last letter off a name read earlier.
  if (!block.empty()) whole.pop_back();
  // At most 127 characters stay, so that the copy of size() + 1 bytes, terminator included, fits
  // the 128 of the field.
  if (whole.size() > kTerrainObjectNameSize - 1) whole.resize(kTerrainObjectNameSize - 1);
  std::memcpy(name, whole.c_str(), whole.size() + 1);
}

// The name is consumed even when no weapon matches; the field then keeps its value, 0 in a fresh
// record.
void ReadWeapon(TokenReader& in, TerrainObjectType& type) {
  std::string word;
  if (!in.Next(word)) return;
  for (std::int32_t i = 0; i < WeaponTypeCount; ++i)
    if (word == WeaponTypes[i].name) {
      type.weapon = i;
      return;
    }
}

using IntField = std::int32_t TerrainObjectType::*;
using FloatField = float TerrainObjectType::*;
using WordField = char (TerrainObjectType::*)[kTerrainObjectStemSize];
using VectorField = D3DXVECTOR3 TerrainObjectType::*;

struct IntKey {
  const char* key;
  IntField field;
};
// Keys are compared letter for letter, brackets included, so a spelling such as
// "[PATICLES_EFFECT]" is part of the file format. A new integer key needs only a row here.
constexpr IntKey kIntKeys[] = {
    {"[OBJECT_TYPE]", &TerrainObjectType::objectType},
    {"[DISABLE]", &TerrainObjectType::disabled},
    {"[LOOP_SOUND]", &TerrainObjectType::loopSound},
    {"[PREREQUISIT_BUILDING]", &TerrainObjectType::prereqBuilding},
    {"[OBJECT_OCCURANCE]", &TerrainObjectType::occurrence},
    {"[PATH_TYPE]", &TerrainObjectType::pathType},
    {"[ENTER_EXIT_COLONY]", &TerrainObjectType::enterExitColony},
    {"[INSIDE_BUILDING]", &TerrainObjectType::insideBuilding},
    {"[ENABLE_FOR_AUTOGENERATE_MAP]", &TerrainObjectType::autogenerate},
    {"[OBJECTS_ON_MAP]", &TerrainObjectType::objectsOnMap},
    {"[NO_TEXTURES]", &TerrainObjectType::textureCount},
    {"[USE_PARTICLES]", &TerrainObjectType::useParticles},
    {"[PATICLES_EFFECT]", &TerrainObjectType::particlesEffect},
    {"[NO_PARTICLES]", &TerrainObjectType::particleCount},
    {"[AUTO_NUM_PARTICLES]", &TerrainObjectType::autoNumParticles},
    {"[RANDOM_PARTICLES_POSITION]", &TerrainObjectType::randomParticlesPosition},
    {"[NUM_PARTICLES_TEXTURE]", &TerrainObjectType::particlesTextureCount},
    {"[DEFAULT_PARTICLES_TEXTURE]", &TerrainObjectType::defaultParticlesTexture},
    {"[ENEMY]", &TerrainObjectType::enemy},
    {"[IS_ALIVE]", &TerrainObjectType::isAlive},
    {"[PRE_REQ_RESEARCH]", &TerrainObjectType::preReqResearch},
    {"[ACTIVE_LIGHT]", &TerrainObjectType::activeLight},
    {"[NO_CHILD_OBJECTS]", &TerrainObjectType::childCount},
    {"[AMUNITION]", &TerrainObjectType::ammunition},
    {"[RANDOM_MAE]", &TerrainObjectType::randomMae},
};
struct FloatKey {
  const char* key;
  FloatField field;
};
constexpr FloatKey kFloatKeys[] = {
    {"[MOVING_SPEED]", &TerrainObjectType::movingSpeed},
    {"[ALTITUDE]", &TerrainObjectType::altitude},
    {"[ANIMATION_SPEED]", &TerrainObjectType::animationSpeed},
    {"[TEXTURE_ANIMATION_SPEED]", &TerrainObjectType::textureAnimationSpeed},
    {"[SERVICE_LIFE]", &TerrainObjectType::serviceLife},
    {"[COST]", &TerrainObjectType::cost},
};
// The array size is part of the member pointer's type, so only fields of kTerrainObjectStemSize
// characters fit this table; the longer name has its own branch in ReadKey.
struct WordKey {
  const char* key;
  WordField field;
};
constexpr WordKey kWordKeys[] = {
    {"[MODEL_NAME]", &TerrainObjectType::modelStem},     {"[OBJECT_TEXTURE]", &TerrainObjectType::textureStem},
    {"[SOUND_NAME]", &TerrainObjectType::soundName},     {"[PARTICLES_TEXTURE]", &TerrainObjectType::particlesTexture},
    {"[CHILD_OBJECT]", &TerrainObjectType::childObject},
};
struct VectorKey {
  const char* key;
  VectorField field;
};
constexpr VectorKey kVectorKeys[] = {
    {"[PARTICLES_XYZ]", &TerrainObjectType::particlesPosition},
    {"[WEAPON_POSITION]", &TerrainObjectType::weaponPosition},
    {"[CHILD_POSITION]", &TerrainObjectType::childPosition},
};
// `first` is the index of the minimum in prereqRanges; the maximum sits right after it.
// "[PREREQUISIT_ATTRACTION] 10 60" thus sets element 2 to 10 and element 3 to 60.
struct RangeKey {
  const char* key;
  int first;
};
constexpr RangeKey kRangeKeys[] = {
    {"[PREREQUISIT_MORALE]", 0}, {"[PREREQUISIT_ATTRACTION]", 2}, {"[PREREQUISIT_ENVIRONMENT]", 4}};

// One key of the last type read; false when the word is no key.
bool ReadKey(TokenReader& in, const std::string& word, TerrainObjectType& type) {
  for (const IntKey& k : kIntKeys)
    if (word == k.key) {
      type.*k.field = in.ReadInt();
      return true;
    }
  for (const FloatKey& k : kFloatKeys)
    if (word == k.key) {
      type.*k.field = in.ReadFloat();
      return true;
    }
  for (const WordKey& k : kWordKeys)
    if (word == k.key) {
      in.ReadWord(type.*k.field, kTerrainObjectStemSize);
      return true;
    }
  for (const VectorKey& k : kVectorKeys)
    if (word == k.key) {
      ReadVector(in, type.*k.field);
      return true;
    }
  for (const RangeKey& k : kRangeKeys)
    if (word == k.key) {
      type.prereqRanges[k.first] = in.ReadInt();
      type.prereqRanges[k.first + 1] = in.ReadInt();
      return true;
    }
  if (word == "[APPEAR_AT]") {
    // Minimum and maximum come under separate keys, so a type giving just one keeps the default of
    // the other, 0 or 50.
    type.appearAt[0] = in.ReadInt();
  } else if (word == "[APPEAR_AT_MAX]") {
    type.appearAt[1] = in.ReadInt();
  } else if (word == "[OBJECT_NAME_START]") {
    ReadNameBlock(in, type.name);
  } else if (word == "[DOCK_WITH]") {
    ReadDockList(in, type.dockWith);
  } else if (word == "[MOVE_NEAR_BY]") {
    ReadIdList(in, type.moveNearBy);
  } else if (word == "[WEAPON]") {
    ReadWeapon(in, type);
  } else {
    return false;
  }
  return true;
}

// The vector holds plain pointers, so clearing it alone would leak the records.
void FreeTypes(std::vector<TerrainObjectType*>& types) {
  for (TerrainObjectType* t : types) delete t;
  types.clear();
}

}  // namespace

// Records gather in a local list, so a refused text leaves `out` untouched. On success they are
// appended to `out`, and the caller then owns them.
bool ReadTerrainObjectTypes(std::string_view text, std::vector<TerrainObjectType*>& out) {
  TokenReader in(text);
  std::vector<TerrainObjectType*> types;
  std::string word;
  while (in.Next(word) && word != "[END]") {
    if (word == "[OBJECT_BEGIN]") {
      // Tested before the allocation: 4096 types are accepted, and the 4097th "[OBJECT_BEGIN]"
      // frees them all.
      if (static_cast<std::int32_t>(types.size()) == TerrainObjectTypeLimits::kTypes) {
        FreeTypes(types);
        return false;
      }
      types.push_back(new TerrainObjectType);
      continue;
    }
    // back() needs a non-empty list. ReadKey's result is ignored: the values after an unknown key
    // come round as words of their own and are passed over likewise.
    if (!types.empty()) ReadKey(in, word, *types.back());
  }
  out.insert(out.end(), types.begin(), types.end());
  return true;
}

void ResolveChildTypes(TerrainObjectType* const* types, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    TerrainObjectType& type = *types[i];
    // Reset first, so a child name without a match ends as -1 and a repeated call leaves no stale
    // index.
    type.childType = -1;
    if (std::strcmp(type.childObject, "NONE") == 0) continue;
    for (std::int32_t j = 0; j < count; ++j)
      if (std::strcmp(types[j]->modelStem, type.childObject) == 0) {
        type.childType = j;
        // Stopping here makes the lowest index win: if types 3 and 7 share the stem, childType is
        // 3.
        break;
      }
  }
}

// The flag is only ever set here, so a building without a match keeps the value it had.
void ArmBuildingTypes(TerrainObjectType* const* types, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    const TerrainObjectType& type = *types[i];
    if (type.pathType != 7 && type.pathType != 8) continue;
    for (std::int32_t b = 0; b < BuildingTypeCount; ++b) {
      BuildingType& building = *BuildingTypes[b];
      // The range test must precede the lookup, since it guards the index into WeaponTypes; index
      // 0 is left out as well.
      if (building.weapon > 0 && building.weapon < WeaponTypeCount &&
          std::strcmp(WeaponTypes[building.weapon].name, type.modelStem) == 0)
        building.armed = 1;
    }
  }
}

// The pointers are released before the arrays are cleared, because clear() would drop them without
// releasing the textures. graphicsLoaded is left alone, so whether the type loads again is up to
// the caller.
void ReleaseTypeGraphics(TerrainObjectType& type) {
  for (IDirect3DTexture8*& t : type.textures) ReleaseAndClear(t);
  for (IDirect3DTexture8*& t : type.nightTextures) ReleaseAndClear(t);
  type.textures.clear();
  type.nightTextures.clear();
  ReleaseModelSet(type.models);
}
