/*
 * Turns the current profile into lines of bracketed keys with values and reads them back. Saving
 * checks the name, which becomes the file name, then writes the profile text, the completed
 * missions and an end mark, and commits. Loading fetches the whole text, refuses one over the size
 * limit, and lets ReadProfileText set fields key by key before Validate brings them into range.
 * Both directions work on CurrentProfile and share one table of level keys.
 */
#include "save/profile_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/data_file.h"
#include "app/core/root_path.h"
#include "colony/leader_skills.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/tokens.h"
#include "gamedata/data_tables.h"
#include "platform/files/files.h"

namespace {

constexpr const char* kSaveFolder = "save_game";

// The level keys in the order they are written, with their skill (charm, smarts,
// compassion, strength, leadership).
struct LevelKey {
  const char* key;
  int skill;
};
// Reading matches keys by name, so the order here shapes only the output. The number is the index
// into levels: [COMPASSION_LEVEL] goes to levels[2].
constexpr LevelKey kLevelKeys[] = {
    {"[CHARM_LEVEL]", 0},  {"[COMPASSION_LEVEL]", 2}, {"[LEADERSHIP_LEVEL]", 4},
    {"[SMARTS_LEVEL]", 1}, {"[STRENGTH_LEVEL]", 3},
};

// The name between the first '(' and the next ')' from `pos`; `pos` ends after the ')'
// (or at the end of the text). Empty when there is no '('.
std::string ReadParenthesised(std::string_view text, size_t& pos) {
  const size_t open = text.find('(', pos);
  if (open == std::string_view::npos) {
    pos = text.size();
    return {};
  }
  const size_t close = text.find(')', open + 1);
  const size_t end = close == std::string_view::npos ? text.size() : close;
  pos = close == std::string_view::npos ? text.size() : close + 1;
  // For "(Ann) 5" read from 0, open is 0 and close is 4: the result is "Ann" and pos becomes 5.
  // Without a ')' the rest of the text is taken, cut to fit the name field.
  return std::string(text.substr(open + 1, std::min<size_t>(end - open - 1, kProfileNameSize - 1)));
}

void Validate(PlayerProfile& p) {
  if (!IsCharacterInTable(p.characterIndex)) p.characterIndex = 0;
  for (std::int32_t& level : p.levels) level = std::clamp(level, 0, ProfileFileLimits::kMaxLevel);
  p.skillPoints = std::max(p.skillPoints, 0);
}

}  // namespace

// Needs a current profile: the pointer is used unchecked, and SavePlayerProfile tests it first.
std::string ProfileText() {
  const PlayerProfile& p = *CurrentProfile;
  std::string text;
  char line[kProfileNameSize + 64];
  std::snprintf(line, sizeof line, "[PLAYER_NAME] (%s)\n", p.name);
  text += line;
  std::snprintf(line, sizeof line, "[CHARACTER_INDEX] %d\n[SKILL_POINTS] %d\n", static_cast<int>(p.characterIndex),
                static_cast<int>(p.skillPoints));
  text += line;
  for (const LevelKey& k : kLevelKeys) {
    std::snprintf(line, sizeof line, "%s %d\n", k.key, static_cast<int>(p.levels[k.skill]));
    text += line;
  }
  return text;
}

bool SavePlayerProfile(int overwrite) {
  if (CurrentProfile == nullptr || CurrentProfile->name[0] == '\0') return false;
  // The name is the file's: one that would reach out of the folder is not written.
  if (!IsPlainFileName(CurrentProfile->name)) return false;
  const std::string stored = std::string(CurrentProfile->name) + ".apf";
  const std::string plain = std::string(CurrentProfile->name) + ".dec";
  if (overwrite == 0) {
    const bool exists = EnterGameFolder(kSaveFolder) && FileExists(stored.c_str());
    // Runs whether or not the file was found, so the early return also ends in the root folder.
    EnterRootFolder();
    if (exists) return false;
  }
  DataFileSave save(kSaveFolder, stored.c_str(), plain.c_str());
  std::FILE* file = save.File();
  if (file == nullptr) return false;
  std::fputs(ProfileText().c_str(), file);
  CampaignMissions.WriteCompleted(file);
  std::fputs("[END]", file);
  return save.Commit();
}

void ReadProfileText(std::string_view text) {
  if (CurrentProfile == nullptr) MakeDefaultProfile();
  if (CurrentProfile == nullptr) return;
  PlayerProfile& p = *CurrentProfile;
  size_t pos = 0;
  char key[ProfileFileLimits::kTokenSize];
  for (;;) {
    // Each round starts a new reader at pos, so its Position() is relative and gets added to pos.
    // An unknown key moves on by that one token.
    TokenReader reader(text.substr(pos));
    if (!reader.Next(key, sizeof key) || std::strcmp(key, "[END]") == 0) break;
    const std::string_view k(key);
    if (k == "[PLAYER_NAME]") {
      pos += reader.Position();
      // Taken from the text between parentheses, not as a token, so a name with blanks stays
      // whole.
      std::string name = ReadParenthesised(text, pos);
      name.resize(std::strlen(name.c_str()));  // a name ends at its first zero byte
      std::replace(name.begin(), name.end(), '/', '_');
      std::replace(name.begin(), name.end(), '\\', '_');
      if (!name.empty()) std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
      continue;
    }
    if (k == "[CHARACTER_INDEX]") {
      reader.ScanInt(p.characterIndex);
    } else if (k == "[SKILL_POINTS]") {
      reader.ScanInt(p.skillPoints);
    } else if (k == "[COMPLETED_MISSIONS]") {
      CampaignMissions.ReadCompleted(reader);
    } else {
      for (const LevelKey& level : kLevelKeys)
        if (k == level.key) reader.ScanInt(p.levels[level.skill]);
    }
    pos += reader.Position();
  }
  // Runs after the loop, so fields the text did not mention are held to their ranges too.
  Validate(p);
}

bool LoadPlayerProfile(const char* fileName) {
  if (CurrentProfile == nullptr) MakeDefaultProfile();
  if (fileName == nullptr || !IsPlainFileName(fileName)) return false;
  const size_t length = std::strlen(fileName);
  if (length < 3) return false;
  // "Ann.apf" has 7 characters: the first 4 plus "dec" give "Ann.dec", the plain name
  // SavePlayerProfile uses. The length test above keeps the subtraction from wrapping.
  const std::string plain = std::string(fileName, length - 3) + "dec";
  std::string text;
  if (!LoadDataFile(kSaveFolder, fileName, plain.c_str(), text)) return false;
  if (text.size() > ProfileFileLimits::kFileBytes) return false;
  ReadProfileText(text);
  return true;
}
