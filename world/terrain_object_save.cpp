// The living world's section of a saved game: one keyed block of text per terrain object,
// framed by "[TERRAIN_OBJECT]" and "[TERRAIN_OBJECT_END]", written with the C locale's
// number formats and read back block by block; and the looping sounds restarted after a
// load.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "common/tokens.h"
#include "gamedata/light_indices.h"
#include "world/terrain_objects.h"

namespace {

constexpr const char* kBlockStart = "[TERRAIN_OBJECT]";
constexpr std::string_view kBlockEnd = "[TERRAIN_OBJECT_END]";
constexpr int kKeyCount = 16;
constexpr const char* kKeys[kKeyCount] = {"[T_O_P0]",  "[T_O_P1]",  "[T_O_P2]",  "[T_O_P3]", "[T_O_P4]",  "[T_O_P5]",
                                          "[T_O_P6]",  "[T_O_P7]",  "[T_O_P8]",  "[T_O_P9]", "[T_O_P10]", "[T_O_P11]",
                                          "[T_O_P12]", "[T_O_P13]", "[T_O_P14]", "[T_O_P15]"};

// Positions, vectors, angles and the other measures of a block are kept within this bound:
// far beyond any place on or around a map, and small enough that the movement's squares and
// products stay finite.
constexpr float kMeasureLimit = 1.0e6f;
// A loaded light index is kept below this bound, so that the counter of light indices can
// go on counting for any game's lit objects without overflowing.
constexpr std::int32_t kLightIndexLimit = 1 << 24;
// The same for ids: the id counter is raised above every loaded id and counts on from there.
constexpr std::int32_t kIdLimit = 1 << 30;

// The key's number, -1 for a token that is not a key of the block.
int KeyNumber(std::string_view token) {
  // "[T_O_P", the number without a leading zero, "]".
  const size_t n = token.size();
  if (n < 8 || n > 9 || std::memcmp(token.data(), "[T_O_P", 6) != 0 || token[n - 1] != ']') return -1;
  const unsigned first = static_cast<unsigned char>(token[6]) - '0';
  if (n == 8) return first <= 9 ? static_cast<int>(first) : -1;
  const unsigned second = static_cast<unsigned char>(token[7]) - '0';
  // Two digits: 10 to 15 are keys.
  return first == 1 && second < kKeyCount - 10 ? 10 + static_cast<int>(second) : -1;
}

// One line of the block: the key, then each value after a blank as printf's "%d" and
// "%.Nf" write it in the C locale, then a line break.
class Line {
 public:
  Line(TextWriter& out, int key) : out_(out) { out_.Text(kKeys[key]); }
  ~Line() { out_.Char('\n'); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Int(std::int32_t v) {
    out_.Char(' ');
    out_.Int(v);
    return *this;
  }
  Line& Fixed(float v, int decimals) {
    out_.Char(' ');
    out_.Fixed(v, decimals);
    return *this;
  }
  Line& Fixed(const D3DXVECTOR3& v, int decimals) {
    return Fixed(v.x, decimals).Fixed(v.y, decimals).Fixed(v.z, decimals);
  }
  Line& Word(const char* word) {
    out_.Char(' ');
    out_.Text(word);
    return *this;
  }

 private:
  TextWriter& out_;
};

// A block's text read as TokenReader reads it, straight from the whole text.
class BlockText {
 public:
  BlockText(std::string_view text, size_t position)
      : first_(text.data()), p_(text.data() + position), last_(text.data() + text.size()) {}
  size_t Position() const { return static_cast<size_t>(p_ - first_); }
  // The next token; empty at the end of the text.
  std::string_view Next() {
    SkipSpace();
    const char* start = p_;
    // Eight bytes at a time up to the first byte below 0x21, which may be white space (the
    // borrow of that byte's test can mark only bytes after it).
    using token_detail::kEach;
    for (; token_detail::kEightAtOnce && last_ - p_ >= 8; p_ += 8) {
      const std::uint64_t x = token_detail::EightBytes(p_);
      const std::uint64_t low = (x - kEach(0x21)) & ~x & kEach(0x80);
      if (low != 0) {
        p_ += std::countr_zero(low) / 8;
        break;
      }
    }
    while (p_ < last_ && !IsTokenSpace(*p_)) ++p_;
    return {start, static_cast<size_t>(p_ - start)};
  }
  // TokenReader's ScanInt and ScanFloat.
  bool Int(std::int32_t& v) {
    SkipSpace();
    return Took(ScanLeadingInt32(p_, last_, v));
  }
  bool Float(float& v) {
    SkipSpace();
    return Took(ScanLeadingFloat(p_, last_, v));
  }

 private:
  void SkipSpace() {
    while (p_ < last_ && IsTokenSpace(*p_)) ++p_;
  }
  bool Took(const char* end) {
    if (end == nullptr) return false;
    p_ = end;
    return true;
  }

  const char* first_;
  const char* p_;
  const char* last_;
};

// The values of a keyed line in order, as scanf reads them: the first value that is not a
// number ends the line and leaves it and the values after it as they were.
class Values {
 public:
  explicit Values(BlockText& in) : in_(in) {}
  Values& operator()(std::int32_t& v) {
    ok_ = ok_ && in_.Int(v);
    return *this;
  }
  Values& operator()(float& v) {
    ok_ = ok_ && in_.Float(v);
    return *this;
  }
  Values& operator()(D3DXVECTOR3& v) { return (*this)(v.x)(v.y)(v.z); }

 private:
  BlockText& in_;
  bool ok_ = true;
};

// The word of a keyed line into its field, at most its size - 1 characters (a longer word
// is read past and leaves the field empty). A key of the block or its end where the word
// should be is not taken: the line had no word, and that key is read next.
void ReadWord(BlockText& in, char* field, size_t capacity) {
  BlockText ahead = in;
  const std::string_view word = ahead.Next();
  if (word.empty() || KeyNumber(word) >= 0 || word == kBlockEnd) return;
  in = ahead;
  if (word.size() >= capacity) {
    field[0] = '\0';
    return;
  }
  std::memcpy(field, word.data(), word.size());
  field[word.size()] = '\0';
}

float Bounded(float v) { return std::clamp(v, -kMeasureLimit, kMeasureLimit); }
D3DXVECTOR3 Bounded(const D3DXVECTOR3& v) { return D3DXVECTOR3(Bounded(v.x), Bounded(v.y), Bounded(v.z)); }
std::int32_t GridIndex(std::int32_t v) { return std::clamp(v, 0, TerrainObjectManager::kGridSize - 1); }

}  // namespace

bool ReadSavedTerrainObject(TokenReader& in, SavedTerrainObject& b) {
  size_t position = in.Position();
  const bool ended = ReadSavedTerrainObject(in.Text(), position, b);
  in.Seek(position);
  return ended;
}

bool ReadSavedTerrainObject(std::string_view text, size_t& position, SavedTerrainObject& b) {
  BlockText in(text, position);
  for (std::string_view token = in.Next(); !token.empty(); token = in.Next()) {
    if (token == kBlockEnd) {
      position = in.Position();
      return true;
    }
    Values v(in);
    switch (KeyNumber(token)) {
      case 0:
        v(b.id)(b.typeIndex);
        break;
      case 1:
        v(b.position);
        break;
      case 2:
        v(b.state)(b.altitude)(b.volume);
        break;
      case 3:
        v(b.moveVector);
        break;
      case 4:
        v(b.pointB);
        break;
      case 5:
        v(b.pointA);
        break;
      case 6:
        v(b.animPhase)(b.tilt)(b.heading);
        break;
      case 7:
        v(b.gridRow)(b.gridColumn);
        break;
      case 8:
        ReadWord(in, b.name, sizeof b.name);
        break;
      case 9:
        v(b.targetPoint);
        break;
      case 10:
        v(b.cameraDistance)(b.tweenPhase);
        break;
      case 11:
        v(b.dockBuildingTypeId)(b.callerValue);
        break;
      case 12:
        ReadWord(in, b.modelName, sizeof b.modelName);
        break;
      case 13:
        v(b.dockEntry);
        break;
      case 14:
        v(b.damage)(b.hitPoints)(b.takenMark)(b.targetLocked)(b.markTime)(b.source)(b.lightIndex)(b.targetId);
        break;
      case 15:
        v(b.ammunition)(b.childrenLeft);
        break;
      default:
        break;  // not a key of the block: skipped
    }
  }
  position = in.Position();
  return false;
}

void TerrainObjectManager::SaveInstances(std::string& text) const {
  TextWriter out(text);
  out.Char('\n');
  for (const TerrainObject* head : lists_) {
    for (const TerrainObject* o = head; o != nullptr; o = o->next) {
      const TerrainObjectType* type = Type(o->typeIndex);
      // An object of no type is not written; objects inside buildings come back with their
      // buildings.
      if (type == nullptr || type->insideBuilding != 0) continue;
      out.Char('\n');
      out.Text(kBlockStart);
      out.Char('\n');
      Line(out, 0).Int(o->id).Int(o->typeIndex);
      Line(out, 1).Fixed(o->position, 2);
      Line(out, 2).Int(o->state).Fixed(o->altitude, 2).Fixed(type->volume, 2);
      Line(out, 3).Fixed(o->moveVector, 2);
      Line(out, 4).Fixed(o->pointB, 2);
      Line(out, 5).Fixed(o->pointA, 2);
      Line(out, 6).Fixed(o->animPhase, 3).Fixed(o->tilt, 3).Fixed(o->heading, 3);
      Line(out, 7).Int(o->gridRow).Int(o->gridColumn);
      if (o->name[0] != '\0') Line(out, 8).Word(o->name);
      Line(out, 9).Fixed(o->targetPoint, 3);
      Line(out, 10).Fixed(o->cameraDistance, 2).Fixed(o->tweenPhase, 2);
      Line(out, 11).Int(o->dockBuildingTypeId).Int(o->callerValue);
      Line(out, 12).Word(type->modelStem);
      Line(out, 13).Int(o->dockEntry);
      Line(out, 14)
          .Fixed(o->damage, 6)
          .Fixed(o->hitPoints, 6)
          .Int(o->takenMark)
          .Int(o->targetLocked)
          .Fixed(o->markTime, 6)
          .Int(o->source)
          .Int(o->lightIndex)
          .Int(o->targetId);
      Line(out, 15).Int(o->ammunition).Int(o->childrenLeft);
      out.Char('\n');
      out.Text(kBlockEnd);
      out.Char('\n');
    }
    out.Char('\n');
  }
}

TerrainObject* TerrainObjectManager::LoadInstance(TokenReader& in) {
  SavedTerrainObject b;
  // A block cut short by the end of the text makes nothing: no object is half restored.
  if (!ReadSavedTerrainObject(in, b)) return nullptr;
  return LoadInstance(b);
}

TerrainObject* TerrainObjectManager::LoadInstance(const SavedTerrainObject& b) {
  std::int32_t t = b.typeIndex;
  if (t < 0 || t >= typeCount || types[t]->disabled != 0) return nullptr;
  // The model's type wherever it stands in the table now.
  if (b.modelName[0] != '\0') {
    const std::int32_t byName = TypeByModelName(t, b.modelName);
    if (byName >= 0) t = byName;
  }
  const D3DXVECTOR3 position = Bounded(b.position), move = Bounded(b.moveVector);
  TerrainObject* o = AddInstance(t, Bounded(b.altitude), position.x, position.y, position.z, move.x, move.y, move.z,
                                 GridIndex(b.gridRow), GridIndex(b.gridColumn), Bounded(b.heading), b.state);
  if (o == nullptr) return nullptr;
  const TerrainObjectType& type = *types[t];
  o->pointA = Bounded(b.pointA);
  o->pointB = Bounded(b.pointB);
  o->targetPoint = Bounded(b.targetPoint);
  o->tilt = Bounded(b.tilt);
  o->animPhase = Bounded(b.animPhase);
  // A saved id is kept unless it is no id, one past the ids the counter can go on from, or
  // one another loaded object already has; the object then keeps the new id it was given.
  if (b.id > 0 && b.id < kIdLimit && !loadedIds_.Contains(b.id)) o->id = b.id;
  loadedIds_.Insert(o->id);
  // The side is not saved: a loaded object fights for itself, as every new object does.
  o->owner = o->id;
  std::memcpy(o->name, b.name, sizeof o->name);
  // A named object (a disaster's) moves by its own rules and never stands in the grid.
  if (o->name[0] != '\0') {
    if (GridSlot(o->gridRow, o->gridColumn) == o) grid_[o->gridRow][o->gridColumn] = nullptr;
    o->gridRow = GridIndex(b.gridRow);
    o->gridColumn = GridIndex(b.gridColumn);
  }
  o->cameraDistance = Bounded(b.cameraDistance);
  o->tweenPhase = Bounded(b.tweenPhase);
  o->dockBuildingTypeId = b.dockBuildingTypeId;
  o->dockEntry = b.dockEntry;
  o->callerValue = b.callerValue;
  o->damage = Bounded(b.damage);
  o->hitPoints = Bounded(b.hitPoints);
  o->takenMark = b.takenMark;
  o->targetLocked = b.targetLocked;
  o->markTime = b.markTime;
  o->source = b.source;
  TakeSavedLight(*o, type, b.lightIndex);
  o->targetId = b.targetId;
  o->ammunition = b.ammunition;
  o->childrenLeft = b.childrenLeft;
  if (type.enemy != 0) ++EnemyCount;
  return o;
}

void TerrainObjectManager::BeginLoadRun() {
  loadRun_ = true;
  lightsCounted_ = false;
  lightHolders_.clear();
  stemTypes_.assign(static_cast<size_t>(typeCount), kStemNotLookedUp);
}

void TerrainObjectManager::EndLoadRun() {
  loadRun_ = false;
  lightsCounted_ = false;
  lightHolders_.clear();
  stemTypes_.clear();
}

std::int32_t TerrainObjectManager::TypeByModelName(std::int32_t saved, const char* name) {
  // A block names the model of its own type nearly always: during a run the table's first
  // type of each type's model is looked up once.
  if (!loadRun_ || static_cast<size_t>(saved) >= stemTypes_.size() || std::strcmp(types[saved]->modelStem, name) != 0)
    return FindTypeByModelName(name);
  std::int32_t& first = stemTypes_[static_cast<size_t>(saved)];
  if (first == kStemNotLookedUp) first = FindTypeByModelName(name);
  return first;
}

void TerrainObjectManager::TakeSavedLight(TerrainObject& object, const TerrainObjectType& type, std::int32_t saved) {
  // Only a lit type has a light; an object of any other type keeps none, whatever the file
  // says, so that its removal switches off no other object's light.
  if (type.activeLight == 0) {
    object.lightIndex = -1;
    return;
  }
  // The run's count holds every object before this one; this one holds the index just given.
  if (lightsCounted_) ++lightHolders_[object.lightIndex];
  if (saved < FirstLightIndex || saved >= kLightIndexLimit) return;
  // The index just given is above every index in use: a saved one at or above it is free,
  // one below it only when no other object holds it.
  if (saved < object.lightIndex) {
    if (loadRun_) {
      if (!lightsCounted_) {
        for (const TerrainObject* head : lists_)
          for (const TerrainObject* o = head; o != nullptr; o = o->next) ++lightHolders_[o->lightIndex];
        lightsCounted_ = true;
      }
      // This object holds the index just given, never the saved one below it.
      const auto held = lightHolders_.find(saved);
      if (held != lightHolders_.end() && held->second > 0) return;
    } else {
      for (const TerrainObject* head : lists_)
        for (const TerrainObject* o = head; o != nullptr; o = o->next)
          if (o != &object && o->lightIndex == saved) return;
    }
  }
  if (lightsCounted_) {
    --lightHolders_[object.lightIndex];
    ++lightHolders_[saved];
  }
  object.lightIndex = saved;
  if (NextLightIndex <= saved) NextLightIndex = saved + 1;
}

void TerrainObjectManager::RestartLoopSounds() {
  for (const TerrainObject* head : lists_)
    for (const TerrainObject* o = head; o != nullptr; o = o->next) {
      const TerrainObjectType* type = Type(o->typeIndex);
      // "sound" is the name of no sound: the types without one.
      if (type != nullptr && type->loopSound != 0 && std::strcmp(type->soundName, "sound") != 0)
        ApplyLoopSound(*o, *type);
    }
}
