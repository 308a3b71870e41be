// Any text as a message script, and as the message-data section of a saved game: every
// node text, name, speaker and message text stays inside its bound, colours in 0..255,
// and matching events, queueing, answering, the comments log and the saved counters work
// on what was read without reading outside it; the counters written come back as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/game_clock.h"
#include "colony/messages.h"
#include "colony/player_profile.h"
#include "common/tokens.h"

namespace {

void CheckNode(const ScriptNode& node) {
  for (const char* text : {node.a, node.b, node.c})
    if (std::memchr(text, '\0', kScriptTextSize) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (CurrentProfile == nullptr) MakeDefaultProfile();
  MessageLog log;
  log.ReadScript(text);
  for (const Message& m : log.messages) {
    if (m.text.size() >= kMessageTextSize || m.person.size() >= kPersonNameSize) __builtin_trap();
    for (std::int32_t c : m.colour)
      if (c < 0 || c > 255) __builtin_trap();
    for (const auto* nodes : {&m.triggers, &m.conditions, &m.yesActions, &m.noActions})
      for (const ScriptNode& node : *nodes) CheckNode(node);
  }
  // Every event type the game posts, and the first triggers' own words as events.
  EventQueue events;
  for (std::int32_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 22, 23, 24, 25, 29})
    events.Post(type, "12", "g1", "", 0);
  int posted = 0;
  for (const Message& m : log.messages)
    for (const ScriptNode& t : m.triggers)
      if (++posted <= 64) events.Post(t.type, t.a, t.b, t.c, 0);
  log.ProcessTriggerEvents(events, 1);
  if (events.Events() != nullptr) __builtin_trap();
  GameClock += 100000.0f;
  log.Lines();
  log.Scroll(3);
  log.orderFlag = kLogByPendingCount;
  log.Render(nullptr, 0.0f, 0.0f);
  log.ExpireMessages();
  while (log.HasMessage()) log.AnswerMessage(events, 1);
  // The same text as a saved section of the counters.
  TokenReader reader(text);
  log.LoadMessageData(reader);
  for (const Message& m : log.messages)
    if (m.pending < 0 || m.pending > MessageScriptLimits::kSavedPending) __builtin_trap();
  // Written and read back into the same script, every message of a name of its own keeps
  // its counts.
  char* saved = nullptr;
  size_t savedSize = 0;
  std::FILE* file = open_memstream(&saved, &savedSize);
  if (file == nullptr) return 0;
  log.SaveMessageData(file);
  std::fclose(file);
  MessageLog again;
  again.ReadScript(text);
  TokenReader back(std::string_view(saved, savedSize));
  again.LoadMessageData(back);
  std::free(saved);
  for (size_t i = 0; i < log.messages.size(); ++i) {
    const Message& m = log.messages[i];
    if (m.name.empty() || m.name == "[MISSION_MESSAGE_DATA]" || m.name == "[MISSION_MESSAGE_DATA_END]" ||
        log.FindMessage(m.name) != static_cast<std::int32_t>(i))
      continue;
    bool unique = true;
    for (size_t j = i + 1; j < log.messages.size(); ++j) unique = unique && log.messages[j].name != m.name;
    if (!unique) continue;
    if (again.messages[i].timesFired != m.timesFired || again.messages[i].pending != m.pending) __builtin_trap();
  }
  return 0;
}
