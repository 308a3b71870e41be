// The disasters that strike the colony: their definitions ("disasters.inf"), the one
// DisasterManager with its running disasters newest first, the launch of a disaster by its
// code (its sound, object, rating hits and camera), the frame's update of the running ones
// (the wandering quake's craters, the strike on a building, the burrower's trail, the end
// with event 7), craters, and the small operations the living world and the scripts reach
// the colony by.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "gamedata/terrain.h"
#include "platform/d3dx/d3dx8math.h"

constexpr int kDisasterNameSize = 128;
constexpr int kDisasterCodeSize = 32;

struct DisasterType {
  float duration = 16000.0f;
  char name[kDisasterNameSize] = {};
  char code[kDisasterCodeSize] = {};  // "d" and a number
};

struct ActiveDisaster {
  // Stops its sound, removes its terrain object and takes it out of the manager's list.
  void Unlink();

  ActiveDisaster* next = nullptr;
  ActiveDisaster* previous = nullptr;
  float startTime = 0.0f;
  float duration = 15000.0f;
  float stepStamp = 0.0f;
  std::int32_t typeIndex = -1;
  D3DXVECTOR3 position{0.0f, 4.8f, 0.0f};
  std::int32_t id = 0;
  std::int32_t objectKey = -1;
  std::int32_t expires = 1;
  float unused = 0.0f;
  std::int32_t struck = 0;  // 1 once a strike has destroyed its building
};

// What the disasters ask of the game above the colony, installed by the game object: the
// camera placed to look at a disaster (target, eye, heading, then the camera's update).
struct DisasterUpcalls {
  std::function<void(const D3DXVECTOR3& target, const D3DXVECTOR3& eye, float heading)> lookAt;
};
void SetDisasterUpcalls(DisasterUpcalls upcalls);

// The most definitions the reader takes; the rest of a longer file is read past.
constexpr std::int32_t kMaxDisasterTypes = 1024;

class DisasterManager {
 public:
  DisasterManager() = default;
  ~DisasterManager();
  DisasterManager(const DisasterManager&) = delete;
  DisasterManager& operator=(const DisasterManager&) = delete;

  // "disasters.inf" of the game folder read into the types (a missing file: none); the
  // same over a text. Any types held before are freed first.
  void Load();
  void Take(std::string_view text);
  // Starts the first type of the code: 1 when a disaster was started, else 0.
  std::int32_t Launch(const char* code);
  // One frame's step of every running disaster; 1 when the terrain changed.
  std::int32_t Update(TerrainVertex* vertices);
  // The buildings on the 3 x 3 cells around the cell destroyed, the off-level neighbours
  // demolished and the vertices of the cell lowered by depth x 1.6 (mode 0 all four
  // corners, 1 .. 4 one of them); 0, changing nothing, outside 2 .. MapSize - 3.
  std::int32_t MakeCrater(TerrainVertex* vertices, std::int32_t row, std::int32_t column, std::int32_t mode,
                          float depth);
  // Every running disaster whose object has this key gets the expires flag.
  void SetExpiresByObject(std::int32_t value, std::int32_t objectKey);
  void ClearActive();
  // The running disasters and the types freed.
  void Clear();

  std::int32_t TypeCount() const { return typeCount_; }
  const DisasterType* Type(std::int32_t index) const {
    return index >= 0 && index < typeCount_ ? types_[index] : nullptr;
  }
  ActiveDisaster* Head() const { return head_; }

 private:
  friend struct ActiveDisaster;
  void Link(ActiveDisaster* record);
  void LookAt(const D3DXVECTOR3& target, const D3DXVECTOR3& eye, float heading) const;
  void LookAtQuake(const ActiveDisaster& d, float targetX) const;

  DisasterType** types_ = nullptr;
  std::int32_t typeCount_ = 0;
  ActiveDisaster* head_ = nullptr;
};

// The one manager of the game.
extern DisasterManager Disasters;

// The number of a disaster code: the (at most four) digits after its "d"; -1 for a code
// of another form.
std::int32_t DisasterNumber(const char* code);

// One level off the cell's terrain (the terrain edit's lowering) when the cell lies inside
// 2 .. MapSize - 3; cells nearer the border are never lowered.
void LowerTerrainInsideBorder(std::int32_t row, std::int32_t column, std::int32_t mode);

// The one manager's operations by the names their callers know: the running disasters
// freed (a new colony), one frame's update, a launch by a script's code (its result
// ignored), and the expires flag set by the living world.
void ClearActiveDisasters();
std::int32_t UpdateDisasters(TerrainVertex* vertices);
void LaunchDisasterGlobal(const char* code);
void SetDisasterExpiresByObject(std::int32_t value, std::int32_t objectKey);
