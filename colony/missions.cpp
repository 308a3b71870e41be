// The mission lists: the list files, selecting and starting a mission, the objectives
// judged, the win's medal, skill points and score, and the completed-missions section.
#include "colony/missions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/core/data_file.h"
#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "app/core/root_path.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/player_profile.h"
#include "common/tokens.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "platform/files/files.h"
#include "world/terrain_objects.h"

// Each list owns its missions and its own selected mission, so selecting in one leaves the other's
// choice alone. The calls build on each other: Load fills a list, Select picks a mission by name,
// StartMission copies its settings into the game's globals, and CheckObjectives then judges it
// until it is won or lost.
MissionList CampaignMissions;
MissionList SandboxMissions;

namespace {

constexpr const char* kMissionsFolder = "missions";
// The hidden key sequence that wins the current mission once it has reached its length.
constexpr int kWinSequence = 1;
// CheckObjectives tests for less than this, so a progress of 14 or more wins.
constexpr std::int32_t kWinSequenceLength = 14;

struct ObjectiveKey {
  const char* key;
  std::int32_t type;
  // How many words follow the key in the list file. Read gathers them in an array of two strings,
  // so a larger number here would write past it.
  int texts;
};
// Read compares a key with these rows in turn. A key found neither here nor among its own branches
// is passed over, and the words after it are then tried as keys themselves.
constexpr ObjectiveKey kObjectiveKeys[] = {
    {"[MISSION_OBJECTIVE_DATE]", kObjectiveDate, 2},
    {"[MISSION_OBJECTIVE_DAYS_FROM_START]", kObjectiveDaysFromStart, 1},
    {"[MISSION_OBJECTIVE_BUILDING]", kObjectiveBuilding, 2},
    {"[MISSION_OBJECTIVE_CONNECT_BUILDINGS]", kObjectiveConnect, 2},
    {"[MISSION_OBJECTIVE_FUNDS]", kObjectiveFunds, 1},
    {"[MISSION_OBJECTIVE_MORALE]", kObjectiveMorale, 2},
    {"[MISSION_OBJECTIVE_ATTRACTION]", kObjectiveAttraction, 2},
    {"[MISSION_OBJECTIVE_ENVIRONMENT]", kObjectiveEnvironment, 2},
    {"[MISSION_OBJECTIVE_POPULATION]", kObjectivePopulation, 1},
    {"[MISSION_OBJECTIVE_TOURISTS]", kObjectiveTourists, 1},
    {"[MISSION_OBJECTIVE_PRISONERS]", kObjectivePrisoners, 1},
    {"[MISSION_OBJECTIVE_MAXPRISONERS]", kObjectiveMaxPrisoners, 1},
    {"[MISSION_OBJECTIVE_RESOURCE]", kObjectiveResource, 2},
    {"[MISSION_OBJECTIVE_KILL_ALL_ENEMIES]", kObjectiveKillAllEnemies, 0},
};

// Copies as much of the text as fits and always ends it with a zero: a field of 32 takes at most
// 31 characters. The capacity must be at least 1, or the subtraction wraps round.
void CopyField(char* field, size_t capacity, std::string_view text) {
  const size_t n = std::min(text.size(), capacity - 1);
  // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
  if (n > 0) std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// A word that names a file of a game folder (or a part of its name): it fits its field
// whole and holds no zero byte and no path separator.
bool IsFileNameWord(const std::string& word, size_t capacity) {
  // The zero byte is looked for first because the check of the name takes a C string and would see
  // only the part before it.
  return !word.empty() && word.size() < capacity && word.find('\0') == std::string::npos &&
         IsPlainFileName(word.c_str());
}

// The words up to the end key: each preceded by a blank (the title), or joined by blanks
// with "[NL]" a line break (the description); at most `keep` characters are kept.
std::string ReadWords(TokenReader& reader, const char* endKey, bool description, size_t keep) {
  std::string text, word;
  // The end key is consumed too, so the caller goes on with the word after it. A text without an
  // end key runs to the end of the file.
  while (reader.Next(word) && word != endKey) {
    std::string part;
    if (description && word == "[NL]") {
      part = "\n";
    } else {
      // The title "Red Sand" becomes " Red Sand". A description starts without a blank, but the
      // word after a line break gets one: "A [NL] B" gives "A", the break, then " B".
      if (!description || !text.empty()) part = " ";
      part += word;
    }
    // Once the text is full, nothing more is added, but the words are still read so that the
    // reader ends up behind the end key. The inner min keeps the unsigned difference from going
    // below 0. The cut may fall inside a word.
    text.append(part, 0, keep - std::min(keep, text.size()));
  }
  return text;
}

// A rating objective: "+" at least the value, "-" at most it, anything else never.
bool RatingMet(float rating, const ScriptNode& node) {
  // Both bounds include the value itself: "50" with "+" is met at exactly 50, and so is "50" with
  // "-".
  const float value = LeadingFloat(node.a);
  if (std::strcmp(node.b, "+") == 0) return rating >= value;
  if (std::strcmp(node.b, "-") == 0) return rating <= value;
  return false;
}

// The first text is the resource's name, compared exactly, and the second the least stock. A name
// the economy does not have is never met.
bool ResourceStockMet(const ScriptNode& node) {
  const float amount = LeadingFloat(node.b);
  for (std::int32_t i = 0; i < Economy.resourceCount; ++i)
    if (std::strcmp(Economy.resources[i].name, node.a) == 0 && Economy.resources[i].stock >= amount) return true;
  return false;
}

// -1 for an unknown type, apart from 0 for a known type with none working. ObjectiveMet needs the
// difference: an objective asking for 0 buildings is met for a known type but not for an unknown
// one.
std::int32_t WorkingInstancesOf(std::int32_t typeId) {
  const std::int32_t index = FindBuildingTypeById(typeId);
  return index < 0 ? -1 : BuildingTypes[index]->activeCount;
}

// Counts placed buildings, whether working or not, where AllWorkingBuildings counts the active
// ones.
std::int32_t PlacedTargetBuildings() {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    if (BuildingTypes[i]->enemyFlags.targetForEnemies != 0) count += BuildingTypes[i]->placedCount;
  return count;
}

std::int32_t AllWorkingBuildings() {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) count += BuildingTypes[i]->activeCount;
  return count;
}

// Whether a deadline has passed.
bool DeadlinePassed(const ScriptNode& node) {
  if (node.type == kObjectiveDate) {
    // The texts are the month and then the year, and the named month is still in time: with "6"
    // and "2050" the deadline passes when the calendar reaches July 2050.
    const long year = CalendarYear(ColonyState.day);
    const long lastYear = LeadingInt(node.b);
    return year > lastYear || (year == lastYear && CalendarMonth(ColonyState.day) > LeadingInt(node.a));
  }
  return ColonyState.daysFromStart > LeadingFloat(node.a);
}

// Whether a counted objective is met now.
bool ObjectiveMet(const Mission& mission, const ScriptNode& node) {
  switch (node.type) {
    case kObjectiveBuilding: {
      const std::int32_t working = WorkingInstancesOf(LeadingInt(node.a));
      return working >= 0 && working >= LeadingInt(node.b);
    }
    case kObjectiveConnect:
      return true;
    case kObjectiveFunds:
      return ColonyState.funds >= LeadingFloat(node.a);
    case kObjectiveMorale:
      return RatingMet(ColonyState.morale, node);
    case kObjectiveAttraction:
      return RatingMet(ColonyState.attraction, node);
    case kObjectiveEnvironment:
      return RatingMet(ColonyState.environment, node);
    case kObjectivePopulation:
      return ColonyState.people >= LeadingInt(node.a);
    case kObjectiveTourists:
      return Economy.tourists >= LeadingInt(node.a);
    case kObjectivePrisoners:
      return Economy.prisoners >= LeadingInt(node.a);
    case kObjectiveMaxPrisoners:
      return Economy.maxPrisoners >= LeadingInt(node.a);
    case kObjectiveResource:
      return ResourceStockMet(node);
    case kObjectiveKillAllEnemies:
      // No enemies on the map is not enough, since the mission's script may still bring some. The
      // objective therefore waits for the end of the script, as SetEndOfScript marks it.
      return mission.endOfScript != 0 && EnemyCount < 1;
    default:
      return false;
  }
}

}  // namespace

Mission::Mission() = default;

// Objectives past the limit are dropped without a sign, so they neither count towards the win nor
// set a deadline.
void Mission::AddObjective(const ScriptNode& node) {
  if (objectives.size() >= MissionListLimits::kObjectives) return;
  objectives.push_back(node);
  // The vector gives the order of the objectives, so the copy must not keep a link into the list
  // its source belonged to.
  objectives.back().next = nullptr;
}

void Mission::SetDescription(std::string_view text) {
  description.assign(text.substr(0, MissionListLimits::kDescription));
}

// Judges the mission once and then leaves it alone, so the win's rewards are given a single time
// per run. The win is decided only after the whole loop, so a passed deadline loses the mission
// even when all other objectives are met, wherever it stands in the list.
void Mission::CheckObjectives() {
  if (result != kMissionRunning) return;
  int counted = 0, met = 0;
  for (const ScriptNode& node : objectives) {
    if (node.type == kObjectiveDate || node.type == kObjectiveDaysFromStart) {
      if (DeadlinePassed(node)) {
        result = kMissionLost;
        return;
      }
      // A deadline can only lose the mission. It is left out of the count, since it would
      // otherwise have to be met like a goal.
      continue;
    }
    if (node.type == kObjectiveKillAllEnemies) {
      const std::int32_t targets = PlacedTargetBuildings();
      Economy.summary.buildings = targets;
      // Losing the last building that enemies aim at loses the mission, even if no enemies are
      // left.
      if (targets == 0) {
        result = kMissionLost;
        return;
      }
    }
    ++counted;
    if (ObjectiveMet(*this, node)) ++met;
  }
  // The key sequence stands in for unmet objectives, but not for a loss, which has already
  // returned above.
  if (met < counted && KeySequenceState[kWinSequence] < kWinSequenceLength) return;

  // Without this reset the finished sequence would also win the next mission at its first check.
  for (std::int32_t& progress : KeySequenceState) progress = 0;
  result = kMissionWon;
  MissionSummary& s = Economy.summary;
  s.buildings += AllWorkingBuildings();
  s.population = ColonyState.people;
  s.morale = ColonyState.morale;
  s.attraction = ColonyState.attraction;
  s.environment = ColonyState.environment;
  s.funds = ColonyState.funds;
  // A win in the first second counts as a second played, so the skill stays finite.
  const std::int32_t seconds = std::max(ColonyState.seconds, 1);
  // Whole minutes decide the medal, the rest being cut off. With a target of 10 minutes, 10:59
  // still earns gold, 20:59 silver and 21:00 bronze.
  const std::int32_t minutes = ColonyState.seconds / 60;
  if (static_cast<float>(minutes) <= targetMinutes)
    s.medal = kGoldMedal;
  else if (static_cast<float>(minutes) <= 2.0f * targetMinutes)
    s.medal = kSilverMedal;
  else
    s.medal = kBronzeMedal;
  // Here the seconds count as fractions of a minute. With a target of 20 minutes and a factor of
  // 10, a win after 5 minutes gives sqrt(20 / 5) * 10 = 20 points, one after 80 minutes gives 5. A
  // negative target is taken as 0, as it has no real root.
  const float played = static_cast<float>(seconds) / 60.0f;
  const float skill = FiniteFigure(std::sqrt(std::max(0.0f, targetMinutes) / played) * skillFactor);
  s.skillPoints = skill;
  // Only the first win adds to the profile, so replaying a mission gathers no further points. The
  // test must come before completed is set below.
  if (completed == 0 && CurrentProfile != nullptr) {
    const long sum = static_cast<long>(CurrentProfile->skillPoints) + TruncateToRange<std::int32_t>(skill);
    CurrentProfile->skillPoints = static_cast<std::int32_t>(
        std::clamp<long>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  completed = 1;
  // A mission that starts without funds scores nothing for them.
  const float fundsPart = funds != 0.0f ? ColonyState.funds * 20.0f / funds : 0.0f;
  // Funds count relative to the start: beginning with 10000 and ending with 15000 gives 30. Skill
  // weighs most heavily per point: 20 skill points add 2000. The score is worked out at every win,
  // replays included.
  s.score = FiniteFigure(fundsPart + skill * 100.0f + static_cast<float>(ColonyState.people) + ColonyState.environment +
                         ColonyState.attraction + ColonyState.morale);
}

// ---- The list ----

void MissionList::Clear() {
  missions_.clear();
  // The selection points into the missions just freed, so it must go with them.
  current_ = nullptr;
}

// The old missions go first, so a refused name or a file that cannot be loaded leaves the list
// empty. Nothing is selected afterwards.
void MissionList::Load(const char* fileName) {
  Clear();
  if (fileName == nullptr || !IsPlainFileName(fileName)) return;
  const std::string plain = std::string("decoded_") + fileName;
  std::string text;
  if (LoadDataFile(nullptr, fileName, plain.c_str(), text)) Read(text);
  LoadScripts();
  EnterRootFolder();
}

void MissionList::Read(std::string_view text) {
  Clear();
  if (text.size() > MissionListLimits::kFileBytes) return;
  TokenReader reader(text);
  // The missions are gathered here and handed over only at the end, so a file refused halfway
  // leaves the list empty, not partly filled.
  std::vector<std::unique_ptr<Mission>> read;
  // Keys before the first mission, and those of a refused mission, go to a mission that
  // is not kept.
  auto scratch = std::make_unique<Mission>();
  // Never null, so the branches below can write through it without a test.
  Mission* m = scratch.get();
  std::string key, word;
  while (reader.Next(key) && key != "[END]") {
    if (key == "[MISSION]") {
      reader.Next(word);
      // A mission's name names its script and state files in "missions": it must fit
      // its field whole and hold no path separator; nor may it be a key (the profile's
      // section ends at one).
      if (!IsFileNameWord(word, kMissionNameSize) || word[0] == '[' || read.size() >= MissionListLimits::kMissions) {
        // One mission too many refuses the file, while a bad name costs only its own mission. The
        // keys that follow go to a fresh scratch mission, so they cannot alter the mission read
        // before.
        if (read.size() >= MissionListLimits::kMissions) return;  // refused whole
        scratch = std::make_unique<Mission>();
        m = scratch.get();
        continue;
      }
      // Each mission is allocated on its own, so its address holds while the vector grows and
      // after it is moved into the list.
      read.push_back(std::make_unique<Mission>());
      m = read.back().get();
      CopyField(m->name, sizeof m->name, word);
    } else if (key == "[TITLE]") {
      CopyField(m->title, sizeof m->title, ReadWords(reader, "[TITLE_END]", false, kMissionTitleSize - 1));
    } else if (key == "[DESC]") {
      m->SetDescription(ReadWords(reader, "[DESC_END]", true, MissionListLimits::kDescription));
    } else if (key == "[LAND_TEXTURES]" || key == "[CAUSTIC_TEXTURES]" || key == "[SURFACE_TEXTURES]") {
      char* field = key == "[LAND_TEXTURES]"      ? m->landPrefix
                    : key == "[CAUSTIC_TEXTURES]" ? m->causticPrefix
                                                  : m->surfacePrefix;
      reader.Next(word);
      // A prefix names files of "land_graphics": one that does not fit, or would reach
      // out of the folder, is not taken.
      if (IsFileNameWord(word, kTexturePrefixSize)) CopyField(field, kTexturePrefixSize, word);
    } else if (key == "[MAP_DEPTH]") {
      reader.ScanInt(m->mapDepth);
    } else if (key == "[LIGHT_POSITION]") {
      reader.ScanFloat(m->light);
    } else if (key == "[MAP_SIZE]") {
      std::int32_t size = m->mapSize;
      // Only a size the map can be built at is taken.
      if (reader.ScanInt(size) && IsAcceptedMapSize(size)) m->mapSize = size;
    } else if (key == "[FOG_COLOR]") {
      std::int32_t rgb[3] = {10, 10, 255};
      // Reading stops at the first part that is not a number, and the parts not read keep their
      // defaults.
      if (reader.ScanInt(rgb[0]) && reader.ScanInt(rgb[1])) reader.ScanInt(rgb[2]);
      // A part above 255 would otherwise spill into its neighbour when the colour is put together.
      // 10, 10 and 255 give 0xFF0A0AFF.
      for (std::int32_t& c : rgb) c = std::clamp(c, 0, 255);
      m->fogColour = 0xFF000000u + (static_cast<std::uint32_t>(rgb[0]) << 16) +
                     (static_cast<std::uint32_t>(rgb[1]) << 8) + static_cast<std::uint32_t>(rgb[2]);
    } else if (key == "[START_DATE]") {
      if (reader.ScanInt(m->startMonth)) reader.ScanInt(m->startYear);
    } else if (key == "[FUNDS]") {
      reader.ScanFloat(m->funds);
    } else if (key == "[SKILL_POINTS]") {
      if (reader.ScanFloat(m->skillFactor)) reader.ScanFloat(m->targetMinutes);
    } else if (key == "[ENABLE_SPECIAL_REQUESTS]") {
      reader.ScanInt(m->specialRequests);
    } else if (key == "[MISSION_TO_COMPLETE_BEFORE]") {
      reader.Next(word);
      // A name too long is dropped, not cut, because a cut one could match another mission. An
      // empty prerequisite matches no mission, since Read takes no empty names, and so counts as
      // met.
      CopyField(m->prerequisite, sizeof m->prerequisite, word.size() < kMissionNameSize ? word : std::string_view{});
    } else {
      for (const ObjectiveKey& k : kObjectiveKeys) {
        if (key != k.key) continue;
        std::string texts[2];
        // Words missing at the end of the file leave their texts empty.
        for (int i = 0; i < k.texts; ++i) reader.Next(texts[i]);
        m->AddObjective(MakeScriptNode(k.type, texts[0], texts[1], ""));
        break;
      }
    }
  }
  missions_ = std::move(read);
}

void MissionList::LoadScripts() {
  for (const auto& m : missions_) {
    const std::string script = std::string(m->name) + ".txt";
    m->LoadScript(script.c_str(), kMissionsFolder);
  }
  EnterRootFolder();
}

// The first of several missions with the same name is found, so later ones can be reached only by
// index. The pointer holds until the list is cleared or read again.
Mission* MissionList::Find(const char* missionName) const {
  if (missionName == nullptr) return nullptr;
  for (const auto& m : missions_)
    if (std::strcmp(m->name, missionName) == 0) return m.get();
  return nullptr;
}

Mission* MissionList::At(std::int32_t index) const {
  return index >= 0 && index < Count() ? missions_[static_cast<size_t>(index)].get() : nullptr;
}

// An unknown name or null leaves nothing selected. This only makes the mission current and
// running; its date, funds and map settings take effect in StartMission.
void MissionList::Select(const char* missionName) {
  current_ = Find(missionName);
  if (current_ != nullptr) current_->result = kMissionRunning;
}

void MissionList::StartMission() {
  Mission* m = current_;
  if (m == nullptr) return;
  m->result = kMissionRunning;
  MapSize = m->mapSize;
  // The calendar has 12 months of 30 days, and the months count from 1: month 3 of year 2030 is
  // 2030 * 360 + 90 - 30 = day 730860. Without both numbers the day stays as it was.
  if (m->startYear > 0 && m->startMonth > 0)
    ColonyState.day = static_cast<float>(m->startYear) * 360.0f + static_cast<float>(m->startMonth) * 30.0f - 30.0f;
  ColonyState.funds = m->funds;
  // An empty prefix means the mission names none, and the one in use stays.
  if (m->landPrefix[0] != '\0') CopyField(LandTexturePrefix, kTexturePrefixSize, m->landPrefix);
  if (m->causticPrefix[0] != '\0') CopyField(CausticTexturePrefix, kTexturePrefixSize, m->causticPrefix);
  if (m->surfacePrefix[0] != '\0') CopyField(SurfaceTexturePrefix, kTexturePrefixSize, m->surfacePrefix);
  // 0 stands for no colour given. A colour read from the file has its top byte set, so even black
  // is not mistaken for it.
  if (m->fogColour != 0) FogColour = m->fogColour;
  // 0 is a valid light; only a negative one means that the mission sets none.
  if (m->light >= 0.0f) ColonyState.light = m->light;
  MapDepth = m->mapDepth;
}

void MissionList::CheckObjectives() {
  if (current_ != nullptr) current_->CheckObjectives();
}

std::int32_t MissionList::GetResult() const { return current_ != nullptr ? current_->result : kMissionRunning; }

void MissionList::SetResult(std::int32_t value) {
  if (current_ == nullptr) return;
  current_->result = value;
  current_->endOfScript = value;
}

void MissionList::SetEndOfScript() {
  if (current_ != nullptr) current_->endOfScript = 1;
}

// Only the selected mission sees the events, so the scripts of the others cannot fire meanwhile.
void MissionList::ProcessTriggerEvents(EventQueue& queue, std::int32_t consume) {
  if (current_ != nullptr) current_->ProcessTriggerEvents(queue, consume);
}

void MissionList::RenderMessage(BitmapFont* font, EventQueue& queue, IDirect3DDevice8* device) {
  if (current_ != nullptr) current_->RenderMessage(font, queue, device);
}

void MissionList::SaveMessageData(std::FILE* file) const {
  if (current_ != nullptr) current_->SaveMessageData(file);
}

void MissionList::LoadMessageData(TokenReader& reader) {
  if (current_ != nullptr) current_->LoadMessageData(reader);
}

// Replaces the messages and empties their queue, while the objectives and the result stay as they
// are.
void MissionList::ReloadScript() {
  if (current_ == nullptr) return;
  const std::string script = std::string(current_->name) + ".txt";
  current_->LoadScript(script.c_str(), kMissionsFolder);
  EnterRootFolder();
}

void MissionList::ResetCounters() {
  for (const auto& m : missions_) m->ResetCounters();
}

void MissionList::SetScreenSize(std::int32_t width, std::int32_t height) {
  for (const auto& m : missions_) m->SetScreenSize(width, height);
}

// Done for every mission, not just the selected one, so a later selection finds its portraits
// ready.
void MissionList::RestoreDeviceObjects(IDirect3DDevice8* device) {
  for (const auto& m : missions_) m->RestoreDeviceObjects(device);
}

void MissionList::DeleteDeviceObjects() {
  for (const auto& m : missions_) m->DeleteDeviceObjects();
}

// The text belongs to the mission, so the pointer must not be kept once the list is cleared or
// read again.
const char* MissionList::GetTitle(const char* missionName) const {
  const Mission* m = Find(missionName);
  return m != nullptr ? m->title : "Can't find specified mission";
}

const char* MissionList::GetDescription() const { return current_ != nullptr ? current_->description.c_str() : ""; }
const char* MissionList::GetCurrentName() const { return current_ != nullptr ? current_->name : ""; }
// Without a selected mission the requests are allowed.
bool MissionList::SpecialRequestsEnabled() const { return current_ == nullptr || current_->specialRequests != 0; }
float MissionList::CurrentLight() const {
  return current_ != nullptr && current_->light >= 0.0f ? current_->light : -1.0f;
}

// Only this list is searched. A prerequisite that names no mission in it counts as met, so a
// misspelt name unlocks the mission instead of blocking it for good.
bool MissionList::PrerequisiteMet(const Mission& mission) const {
  for (const auto& m : missions_)
    if (std::strcmp(m->name, mission.prerequisite) == 0) return m->completed != 0;
  return true;
}

bool MissionList::IsCurrentUnlocked() const { return current_ != nullptr && PrerequisiteMet(*current_); }

bool MissionList::IsAvailable(const char* missionName) const {
  const Mission* m = Find(missionName);
  return m != nullptr && PrerequisiteMet(*m);
}

void MissionList::WriteCompleted(std::FILE* file) const {
  std::fputs("\n[COMPLETED_MISSIONS] ", file);
  // Names are written as single words parted by blanks. That can be read back because Read took
  // each name as one word, and none starts with "[" and could pass for the end key.
  for (const auto& m : missions_)
    if (m->completed != 0) std::fprintf(file, "%s ", m->name);
  std::fputs("[END_COMPLETED_MISSIONS]\n", file);
}

void MissionList::ReadCompleted(TokenReader& reader) {
  // The section replaces the marks and does not add to them, so one profile's wins do not carry
  // over to the next. Names the list does not have are passed over.
  ClearCompleted();
  char word[kScriptTokenSize];
  while (reader.Next(word, sizeof word) && std::strcmp(word, "[END_COMPLETED_MISSIONS]") != 0)
    for (const auto& m : missions_)
      if (word[0] != '\0' && std::strcmp(m->name, word) == 0) m->completed = 1;
}

void MissionList::ClearCompleted() {
  for (const auto& m : missions_) m->completed = 0;
}
