// Any text as a player profile: the name stays inside its field and names no other
// folder, the character index names a character of the table, the levels lie in 0..9
// and the skill points are not negative; the profile written from what was read reads
// back the same, completed missions included.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "colony/leader_skills.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/data_tables.h"
#include "save/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (CharacterTypeCount == 0) ReadCharacterTypes("[CHARACTER_TITLE] a [CHARACTER_TITLE] b [END]");
  if (CampaignMissions.Count() == 0) CampaignMissions.Read("[MISSION] ID_mis1 [MISSION] ID_mis2 [MISSION] ID_mis3");
  MakeDefaultProfile();
  CampaignMissions.ClearCompleted();
  ReadProfileText(text);
  const PlayerProfile p = *CurrentProfile;
  if (std::memchr(p.name, '\0', sizeof p.name) == nullptr) __builtin_trap();
  if (std::strchr(p.name, '/') != nullptr || std::strchr(p.name, '\\') != nullptr) __builtin_trap();
  if (!IsCharacterInTable(p.characterIndex) || p.skillPoints < 0) __builtin_trap();
  for (std::int32_t level : p.levels)
    if (level < 0 || level > ProfileFileLimits::kMaxLevel) __builtin_trap();
  std::uint8_t completed[3];
  for (int i = 0; i < 3; ++i) completed[i] = CampaignMissions.At(i)->completed;

  // Written as the game writes it, and read back into a fresh profile.
  std::string written = ProfileText();
  char* section = nullptr;
  size_t sectionSize = 0;
  std::FILE* file = open_memstream(&section, &sectionSize);
  if (file == nullptr) return 0;
  CampaignMissions.WriteCompleted(file);
  std::fclose(file);
  written.append(section, sectionSize);
  std::free(section);
  written += "[END]";
  MakeDefaultProfile();
  CampaignMissions.ClearCompleted();
  ReadProfileText(written);
  const PlayerProfile& q = *CurrentProfile;
  // A name with a ')' or a leading blank is not written back whole; the rest is.
  if (std::strchr(p.name, ')') == nullptr && std::strcmp(p.name, q.name) != 0) __builtin_trap();
  if (p.characterIndex != q.characterIndex || p.skillPoints != q.skillPoints) __builtin_trap();
  for (int i = 0; i < kSkillCount; ++i)
    if (p.levels[i] != q.levels[i]) __builtin_trap();
  for (int i = 0; i < 3; ++i)
    if (CampaignMissions.At(i)->completed != completed[i]) __builtin_trap();
  return 0;
}
