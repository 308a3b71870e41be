// Missions: scenarios with their own map settings, funds, start date, message script and
// objectives. The campaign's come from "missions.txt", the sandbox maps from
// "sandbox.txt"; each file is one MissionList with a current mission. A mission speaks
// through its own message list; the campaign's current mission is judged once a second,
// won with a medal, skill points and a score, or lost to a deadline. The missions a
// player has completed are written into and read from the player's profile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "colony/event_queue.h"
#include "colony/messages.h"
#include "gamedata/terrain.h"

class TokenReader;

constexpr int kMissionNameSize = 32;    // a name: at most 31 characters
constexpr int kMissionTitleSize = 128;  // a title: at most 127 characters

enum MissionResult : std::int32_t { kMissionLost = -1, kMissionRunning = 0, kMissionWon = 1 };

// The objectives of a mission's list file; a and b are the node's texts. Deadlines (1, 2)
// can only lose; the others are counted, and a mission is won once every counted one is met.
enum MissionObjectiveType : std::int32_t {
  kObjectiveDate = 1,            // a: month, b: year; lost after that month
  kObjectiveDaysFromStart = 2,   // a: days; lost after them
  kObjectiveBuilding = 3,        // a: type [ID], b: working instances at least
  kObjectiveConnect = 4,         // a, b; always met
  kObjectiveFunds = 5,           // a: funds at least
  kObjectiveMorale = 6,          // a: value, b: "+" at least, "-" at most
  kObjectiveAttraction = 7,      // as morale
  kObjectiveEnvironment = 8,     // as morale
  kObjectivePopulation = 9,      // a: people at least
  kObjectiveTourists = 10,       // a
  kObjectivePrisoners = 11,      // a
  kObjectiveMaxPrisoners = 12,   // a
  kObjectiveResource = 13,       // a: resource name (exact case), b: stock at least
  kObjectiveKillAllEnemies = 14  // lost without a target building; met at the script's end with no enemy left
};

// The most a list reader takes: a larger file, or one with more missions, is refused
// whole (the list stays empty); a mission keeps its first objectives.
struct MissionListLimits {
  static constexpr size_t kFileBytes = 1u << 20;
  static constexpr size_t kMissions = 256;
  static constexpr size_t kObjectives = 256;
  static constexpr size_t kDescription = 8192;  // characters of a description
};

class Mission : public MessageList {
 public:
  Mission();
  // Appends a copy of the node (unlinked).
  void AddObjective(const ScriptNode& node);
  void SetDescription(std::string_view text);
  // Judges the objectives (nothing once the mission has a result): a passed deadline, or
  // the enemies' objective without a building for them to attack, loses it; with every
  // counted objective met (or the win key sequence completed) it is won: the summary,
  // the medal, the skill points (to the profile the first time only) and the score.
  void CheckObjectives();

  std::uint8_t completed = 0;
  std::int32_t result = kMissionRunning;
  char name[kMissionNameSize] = {};
  char title[kMissionTitleSize] = "Mission name";
  std::string description;
  char landPrefix[kTexturePrefixSize] = {};
  char causticPrefix[kTexturePrefixSize] = {};
  char surfacePrefix[kTexturePrefixSize] = {};
  std::int32_t mapDepth = 20;
  float light = -100.0f;  // below 0: the day cycle runs
  std::int32_t mapSize = 61;
  std::uint32_t fogColour = 0x005555FF;
  std::int32_t startMonth = 0, startYear = 0;
  float funds = 100000.0f;
  float skillFactor = 50.0f, targetMinutes = 10.0f;
  std::int32_t specialRequests = 1;
  std::vector<ScriptNode> objectives;
  char prerequisite[kMissionNameSize] = {};
  std::int32_t endOfScript = 0;
};

class MissionList {
 public:
  // Reads the list file of the game folder (its plain copy "decoded_<file>"), replacing
  // the missions, then every mission's script "<name>.txt" of "missions". Ends at RootPath.
  void Load(const char* fileName);
  // The same from the list's plain text, without the scripts.
  void Read(std::string_view text);
  // Each mission's script "<name>.txt" from the folder "missions".
  void LoadScripts();

  // The mission of that name becomes current with no result; no match leaves none.
  void Select(const char* missionName);
  // The current mission's settings applied to the colony and the map: the map size, the
  // start day (with both month and year above 0), the funds, the texture prefixes that are
  // set, the fog colour (when not 0), the light (when 0 or more) and the map depth.
  void StartMission();
  void CheckObjectives();

  Mission* Current() const { return current_; }
  bool HasCurrent() const { return current_ != nullptr; }
  std::int32_t GetResult() const;
  // The current mission's result and end-of-script flag.
  void SetResult(std::int32_t value);
  void SetEndOfScript();

  void ProcessTriggerEvents(EventQueue& queue, std::int32_t consume);
  void RenderMessage(BitmapFont* font, EventQueue& queue, IDirect3DDevice8* device);
  void SaveMessageData(std::FILE* file) const;
  void LoadMessageData(TokenReader& reader);
  // The current mission's script read again.
  void ReloadScript();
  void ResetCounters();
  void SetScreenSize(std::int32_t width, std::int32_t height);
  void RestoreDeviceObjects(IDirect3DDevice8* device);
  void DeleteDeviceObjects();

  // The named mission's title, or "Can't find specified mission".
  const char* GetTitle(const char* missionName) const;
  const char* GetDescription() const;   // "" without a current mission
  const char* GetCurrentName() const;   // "" without a current mission
  bool SpecialRequestsEnabled() const;  // true without a current mission
  // The current light of a mission that keeps one (0 or more), -1 otherwise.
  float CurrentLight() const;

  // Whether the current (the named) mission's prerequisite is completed: true when it
  // names no mission of the list; false without a current (a named) mission.
  bool IsCurrentUnlocked() const;
  bool IsAvailable(const char* missionName) const;

  // The completed-missions section of a profile.
  void WriteCompleted(std::FILE* file) const;
  // Every flag cleared, then set for each name read up to "[END_COMPLETED_MISSIONS]".
  void ReadCompleted(TokenReader& reader);
  void ClearCompleted();

  Mission* Find(const char* missionName) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(missions_.size()); }
  Mission* At(std::int32_t index) const;
  // Every mission destroyed; none current.
  void Clear();

 private:
  bool PrerequisiteMet(const Mission& mission) const;
  std::vector<std::unique_ptr<Mission>> missions_;
  Mission* current_ = nullptr;
};

// The campaign and the sandbox. Only the campaign's current mission drives triggers,
// objectives and the end of its script.
extern MissionList CampaignMissions;
extern MissionList SandboxMissions;
