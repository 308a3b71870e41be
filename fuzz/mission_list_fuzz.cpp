// Any text as a mission list ("missions.txt", "sandbox.txt") and as the completed-missions
// section of a profile: names, titles, prefixes and prerequisites stay inside their
// fields and out of other folders, map sizes stay buildable, objective texts are bounded;
// starting and judging every mission reads nothing outside what was read, the figures
// of a win stay finite, and the completed flags written come back as they were.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "colony/economy.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/tokens.h"
#include "gamedata/map_grid.h"
#include "platform/files/files.h"

namespace {

void CheckField(const char* field, size_t size) {
  if (std::memchr(field, '\0', size) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (CurrentProfile == nullptr) MakeDefaultProfile();
  MissionList list;
  list.Read(text);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const Mission& m = *list.At(i);
    CheckField(m.name, sizeof m.name);
    CheckField(m.title, sizeof m.title);
    CheckField(m.prerequisite, sizeof m.prerequisite);
    for (const char* prefix : {m.landPrefix, m.causticPrefix, m.surfacePrefix}) {
      CheckField(prefix, kTexturePrefixSize);
      if (!IsPlainFileName(prefix)) __builtin_trap();
    }
    if (m.name[0] == '\0' || !IsPlainFileName(m.name)) __builtin_trap();
    if (!IsAcceptedMapSize(m.mapSize)) __builtin_trap();
    if (m.description.size() > MissionListLimits::kDescription) __builtin_trap();
    if (m.objectives.size() > MissionListLimits::kObjectives) __builtin_trap();
    for (const ScriptNode& node : m.objectives) {
      CheckField(node.a, kScriptTextSize);
      CheckField(node.b, kScriptTextSize);
    }
  }
  // Every mission started and judged, as the game would.
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    list.Select(list.At(i)->name);
    list.StartMission();
    list.IsCurrentUnlocked();
    list.CheckObjectives();
    list.SetEndOfScript();
    list.Current()->result = kMissionRunning;
    list.CheckObjectives();
    if (!std::isfinite(Economy.summary.score) || !std::isfinite(Economy.summary.skillPoints)) __builtin_trap();
    list.GetTitle(list.At(i)->prerequisite);
  }
  MapSize = kDefaultMapSize;
  // Every other mission marked completed, written and read back.
  for (std::int32_t i = 0; i < list.Count(); ++i) list.At(i)->completed = i % 2;
  char* saved = nullptr;
  size_t savedSize = 0;
  std::FILE* file = open_memstream(&saved, &savedSize);
  if (file == nullptr) return 0;
  list.WriteCompleted(file);
  std::fclose(file);
  MissionList again;
  again.Read(text);
  TokenReader back(std::string_view(saved, savedSize));
  std::string key;
  back.Next(key);
  again.ReadCompleted(back);
  std::free(saved);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    bool named = false;  // some mission of this name was completed
    for (std::int32_t j = 0; j < list.Count(); ++j)
      named = named || (list.At(j)->completed != 0 && std::strcmp(list.At(j)->name, list.At(i)->name) == 0);
    if ((again.At(i)->completed != 0) != named) __builtin_trap();
  }
  // The same text as a section.
  TokenReader section(text);
  again.ReadCompleted(section);
  return 0;
}
