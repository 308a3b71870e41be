// The message lists' scripts, triggers, conditions, queue, answers and saved counters.
#include "colony/messages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "app/core/data_file.h"
#include "app/core/game_clock.h"
#include "app/core/root_path.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/modifiers.h"
#include "colony/player_profile.h"
#include "common/tokens.h"
#include "gamedata/building_types.h"
#include "platform/files/files.h"
#include "platform/random/random.h"

MessageList Advisors;
MessageLog Comments;
RequestList Requests;

namespace {

// Events one trigger matcher looks at in a call.
constexpr int kEventsPerPass = 10000;

// The keys of triggers, conditions and actions: their codes and how many texts they read.
struct NodeKey {
  const char* key;
  std::int32_t type;
  // The number of words ReadNode takes after the key. It has to match the scripts: one too few and
  // the leftover word is read as a key, one too many and the next key is swallowed.
  int texts;
  bool forcesOnce;  // a trigger that lets its message fire once
};
constexpr NodeKey kTriggerKeys[] = {
    {"[TRIGGER_TIME_FROM_START]", kTriggerTimeFromStart, 1, true},
    {"[TRIGGER_AFTER_CONSTRUCTION]", kTriggerAfterConstruction, 1, false},
    {"[TRIGGER_RANDOM]", kTriggerRandom, 1, false},
    {"[TRIGGER_RESOURCE_POW]", kTriggerResourcePow, 1, false},
    {"[TRIGGER_RESOURCE_H2O]", kTriggerResourceH2O, 1, false},
    {"[TRIGGER_RESOURCE_O2]", kTriggerResourceO2, 1, false},
    {"[TRIGGER_AFTER_DISASTER]", kTriggerAfterDisaster, 1, false},
    {"[TRIGGER_AFTER_MESSAGE]", kTriggerAfterMessage, 1, false},
    {"[TRIGGER_NEW_BUILDING_AVAILABLE]", kTriggerNewBuildingAvailable, 1, false},
    {"[TRIGGER_RESOURCE_PEOPLE]", kTriggerResourcePeople, 1, false},
    {"[TRIGGER_DATE]", kTriggerDate, 2, true},
    {"[TRIGGER_TILE_CLICKED]", kTriggerTileClicked, 2, true},
    {"[TRIGGER_BUILDING_CLICKED]", kTriggerBuildingClicked, 1, true},
    {"[TRIGGER_BUILDING_DEMOLISHED]", kTriggerBuildingDemolished, 2, true},
    {"[TRIGGER_POWER_ON_OFF_BUILDING]", kTriggerPowerOnOffBuilding, 2, true},
    {"[TRIGGER_BUILD_AT_LOCATION]", kTriggerBuildAtLocation, 2, true},
    {"[TRIGGER_DAYS_FROM_START]", kTriggerDaysFromStart, 1, true},
};
constexpr NodeKey kConditionKeys[] = {
    {"[TRIGGER_CONDITION_H2O]", kConditionH2O, 2, false},
    {"[TRIGGER_CONDITION_POW]", kConditionPow, 2, false},
    {"[TRIGGER_CONDITION_O2]", kConditionO2, 2, false},
    {"[TRIGGER_CONDITION_MORALE]", kConditionMorale, 2, false},
    {"[TRIGGER_CONDITION_ATTRACTION]", kConditionAttraction, 2, false},
    {"[TRIGGER_CONDITION_ENVIRONMENT]", kConditionEnvironment, 2, false},
    {"[TRIGGER_CONDITION_POPULATION]", kConditionPopulation, 2, false},
    {"[TRIGGER_CONDITION_PROBABILITY]", kConditionProbability, 1, false},
    {"[TRIGGER_CONDITION_MESSAGE]", kConditionMessage, 1, false},
    {"[TRIGGER_CONDITION_BUILDING]", kConditionBuilding, 3, false},
    {"[TRIGGER_CONDITION_TIME_FROM_START]", kConditionTimeFromStart, 2, false},
    {"[TRIGGER_CONDITION_DAYS_FROM_START]", kConditionDaysFromStart, 2, false},
    {"[TRIGGER_CONDITION_DATE]", kConditionDate, 3, false},
};
constexpr NodeKey kActionKeys[] = {
    {"[TRIGGER_ACTION_DESTROY_BUILDING]", kActionDestroyBuilding, 1, false},
    {"[TRIGGER_ACTION_LAUNCH_DISASTER]", kActionLaunchDisaster, 1, false},
    {"[TRIGGER_ACTION_ADD_TERRAIN_OBJECT]", kActionAddTerrainObject, 3, false},
    {"[TRIGGER_ACTION_END_OF_SCRIPT]", kActionEndOfScript, 0, false},
};

// Gives the entry of an exactly matching key, or null when the word belongs to another table or is
// no key at all. ReadScript tries the three tables in turn.
template <size_t N>
const NodeKey* FindKey(const NodeKey (&keys)[N], std::string_view token) {
  for (const NodeKey& key : keys)
    if (token == key.key) return &key;
  return nullptr;
}

// The next word of a script: a word longer than a script's words is read past and gives
// an empty word.
bool NextWord(TokenReader& reader, char (&word)[kScriptTokenSize]) { return reader.Next(word, sizeof word); }

// Texts the key does not ask for stay empty, and each is cut to 31 characters in the node. A long
// model name in a script therefore compares by its cut form.
ScriptNode ReadNode(TokenReader& reader, const NodeKey& key) {
  char texts[3][kScriptTokenSize] = {};
  for (int i = 0; i < key.texts; ++i) NextWord(reader, texts[i]);
  return MakeScriptNode(key.type, texts[0], texts[1], texts[2]);
}

std::int32_t ClampColour(std::int32_t value) { return std::clamp(value, 0, 255); }

// Appends to a message's text as long as it has room: at most 1023 characters.
void AppendBounded(std::string& text, std::string_view part) {
  // The inner minimum keeps the unsigned subtraction from wrapping round. With 1020 characters
  // already there, room is 3 and a longer word is cut after its third letter.
  const size_t room = kMessageTextSize - 1 - std::min(text.size(), kMessageTextSize - 1);
  text.append(part.substr(0, std::min(room, part.size())));
}

// The words up to "[TXT_END]": each followed by a blank, "[NL]" a line break instead,
// "[PLAYER]" the player's name with blanks for its underscores, and a blank.
std::string ReadMessageText(TokenReader& reader) {
  std::string text;
  char word[kScriptTokenSize];
  // Also ends when the script does, so a text without its closing key takes up all the words that
  // remain.
  while (NextWord(reader, word)) {
    const std::string_view w(word);
    if (w == "[TXT_END]") break;
    if (w.empty()) continue;
    if (w == "[NL]") {
      AppendBounded(text, "\n");
    } else if (w == "[PLAYER]") {
      std::string name = CurrentProfile != nullptr ? CurrentProfile->name : "";
      std::replace(name.begin(), name.end(), '_', ' ');
      AppendBounded(text, name);
      AppendBounded(text, " ");
    } else {
      AppendBounded(text, w);
      AppendBounded(text, " ");
    }
  }
  return text;
}

std::int32_t ToInt(const char* text) { return LeadingInt(text); }

// Both ends count, and a range with its limits the wrong way round holds for no value.
bool Between(std::int32_t value, const ScriptNode& node) { return ToInt(node.a) <= value && value <= ToInt(node.b); }
bool BetweenReal(float value, const ScriptNode& node) {
  return LeadingFloat(node.a) <= value && value <= LeadingFloat(node.b);
}

// "-": value <= limit, "+": value >= limit; any other sign holds. Only the first character
// of the sign counts.
bool SignedLimit(float value, float limit, const char* sign) {
  if (sign[0] == '-') return value <= limit;
  if (sign[0] == '+') return value >= limit;
  return true;
}

}  // namespace

// ---- Loading a script ----

MessageList::~MessageList() { Clear(); }

// The old messages and queue go first, so a refused name or a file that cannot be loaded leaves
// the list empty rather than with its former script. The speakers stay loaded.
void MessageList::LoadScript(const char* fileName, const char* folder) {
  messages.clear();
  queue.clear();
  if (fileName == nullptr || !IsPlainFileName(fileName)) return;
  const std::string plain = std::string("decoded_") + fileName;
  std::string text;
  if (!LoadDataFile(folder, fileName, plain.c_str(), text)) return;
  ReadScript(text);
}

// Reads the script word by word: a message key opens a new message, and every key after it fills
// in that message until the next one. Words that are no keys are passed over. A text above the
// size limit gives an empty list.
void MessageList::ReadScript(std::string_view text) {
  messages.clear();
  queue.clear();
  if (text.size() > MessageScriptLimits::kScriptBytes) return;
  const EffectTexts effects;
  TokenReader reader(text);
  char word[kScriptTokenSize];
  bool noPrefix = false;  // "[ACTION_NO]" before the key being read
  while (NextWord(reader, word)) {
    const std::string_view key(word);
    if (key == "[END]") break;
    if (key == "[MESSAGE]") {
      NextWord(reader, word);
      Message message;
      message.name = word;
      messages.push_back(std::move(message));
      noPrefix = false;
      continue;
    }
    if (key == "[ACTION_NO]" || key == "[ACTION_YES]") {
      // With the no prefix, the next modifier or action goes to the message's "no" answer. Without
      // it, or with the yes prefix, it goes to the "yes" answer.
      noPrefix = key == "[ACTION_NO]";
      continue;
    }
    // A key before the first message has no message to go to: it is passed over like
    // any word that is not a key.
    if (messages.empty()) continue;
    // The reference is taken afresh for each key, because adding a message can move the whole
    // vector.
    Message& m = messages.back();
    bool wasKey = true;
    if (key == "[PERSON]") {
      NextWord(reader, word);
      // Cut to the length a Person can hold, so that the comparison in FindPerson sees the same
      // text on both sides.
      m.person.assign(word, strnlen(word, kPersonNameSize - 1));
      // Gives -1 while the speaker's portraits are not loaded; RestoreDeviceObjects looks the name
      // up again.
      m.personIndex = FindPerson(m.person);
    } else if (key == "[TXT_COLOR]") {
      std::int32_t rgb[3] = {m.colour[0], m.colour[1], m.colour[2]};
      // Each number is read only if the one before it was, so a broken colour does not eat the
      // words after it as further numbers.
      if (reader.ScanInt(rgb[0]) && reader.ScanInt(rgb[1])) reader.ScanInt(rgb[2]);
      for (int i = 0; i < 3; ++i) m.colour[i] = ClampColour(rgb[i]);
    } else if (key == "[OCCURRENCE]") {
      reader.ScanInt(m.occurrence);
    } else if (key == "[DURATION]") {
      reader.ScanFloat(m.duration);
    } else if (key == "[PRIORITY]") {
      reader.ScanInt(m.priority);
    } else if (key == "[TXT]") {
      m.text = ReadMessageText(reader);
    } else if (key == "[MODIFIER]") {
      Modifier modifier;
      InitialModifier(modifier);
      ReadModifierLine(reader, effects, modifier);
      (noPrefix ? m.noModifiers : m.yesModifiers).push_back(modifier);
    } else if (const NodeKey* trigger = FindKey(kTriggerKeys, key)) {
      m.triggers.push_back(ReadNode(reader, *trigger));
      // Overrides an occurrence given earlier in the message, but an occurrence key after the
      // trigger still replaces this 1.
      if (trigger->forcesOnce) m.occurrence = 1;
    } else if (const NodeKey* condition = FindKey(kConditionKeys, key)) {
      m.conditions.push_back(ReadNode(reader, *condition));
    } else if (const NodeKey* action = FindKey(kActionKeys, key)) {
      (noPrefix ? m.noActions : m.yesActions).push_back(ReadNode(reader, *action));
    } else {
      // A word that is no key leaves the prefix standing for the next real key.
      wasKey = false;
    }
    // The prefix applies to the one key that follows it.
    if (wasKey) noPrefix = false;
  }
}

// ---- Triggers and conditions ----

namespace {

// Whether a trigger fires on an event of its own type.
bool TriggerFires(const ScriptNode& trigger, const ScriptNode& event) {
  // The caller has already matched the two type codes, so the event's texts mean the same as the
  // trigger's. Several cases ignore those texts and look at the colony as it is now.
  switch (trigger.type) {
    case kTriggerTimeFromStart:
    case kTriggerDaysFromStart:
      // Strictly later: a trigger at 60 fires on an event of 61, not on one of 60.
      return ToInt(trigger.a) < ToInt(event.a);
    case kTriggerAfterConstruction:
      // A script can name either the model or its whole group, such as "g3", as the event carries
      // both.
      return std::strcmp(trigger.a, event.a) == 0 || std::strcmp(trigger.a, event.b) == 0;
    case kTriggerRandom:
      // The remainder runs from 0 to 99, so 25 fires on 25 of the 100 values, 0 on none and 100 on
      // all. Each event of this type draws again.
      return platform::rand() % 100 < ToInt(trigger.a);
    case kTriggerResourcePow:
      // Fires at or below the given level: 5 fires at a balance of 5 or less. The balance in the
      // event's own text is not consulted, and the three resource cases below work the same way.
      return ToInt(trigger.a) >= ColonyState.electricity;
    case kTriggerResourceH2O:
      return ToInt(trigger.a) >= ColonyState.water;
    case kTriggerResourceO2:
      return ToInt(trigger.a) >= ColonyState.oxygen;
    case kTriggerResourcePeople:
      return ToInt(trigger.a) >= ColonyState.people;
    case kTriggerAfterDisaster:
    case kTriggerAfterMessage:
    case kTriggerNewBuildingAvailable:
      return std::strcmp(trigger.a, event.a) == 0;
    case kTriggerBuildingClicked:
      return ToInt(trigger.a) == ToInt(event.a);
    case kTriggerDate:
    case kTriggerTileClicked:
    case kTriggerBuildingDemolished:
    case kTriggerPowerOnOffBuilding:
    case kTriggerBuildAtLocation:
      return ToInt(trigger.a) == ToInt(event.a) && ToInt(trigger.b) == ToInt(event.b);
    default:
      return false;
  }
}

}  // namespace

// Stops at the first condition that fails. A message without conditions passes, and an index
// outside the list does not.
bool MessageList::CheckConditions(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(messages.size())) return false;
  for (const ScriptNode& c : messages[static_cast<size_t>(index)].conditions) {
    bool holds = true;
    switch (c.type) {
      case kConditionH2O:
        holds = Between(ColonyState.water, c);
        break;
      case kConditionPow:
        holds = Between(ColonyState.electricity, c);
        break;
      case kConditionO2:
        holds = Between(ColonyState.oxygen, c);
        break;
      case kConditionMorale:
        holds = BetweenReal(ColonyState.morale, c);
        break;
      case kConditionAttraction:
        holds = BetweenReal(ColonyState.attraction, c);
        break;
      case kConditionEnvironment:
        holds = BetweenReal(ColonyState.environment, c);
        break;
      case kConditionPopulation:
        holds = Between(ColonyState.people, c);
        break;
      case kConditionProbability:
        // The remainder runs from 0 to 100, so 100 always holds and 0 still holds once in 101
        // values.
        holds = platform::rand() % 101 <= ToInt(c.a);
        break;
      case kConditionMessage:
        // Every message of that name must have fired at least once. A name that no message of this
        // list carries does not hold anything back.
        for (const Message& m : messages)
          if (m.name == c.a && m.timesFired < 1) holds = false;
        break;
      case kConditionBuilding: {
        const std::int32_t type = FindBuildingTypeById(ToInt(c.a));
        // An id without a building type leaves the condition holding.
        if (type < 0 || type >= BuildingTypeCount) break;
        const std::int32_t working = BuildingTypes[type]->activeCount;
        if (c.c[0] == '-') holds = working <= ToInt(c.b);
        if (c.c[0] == '+') holds = working >= ToInt(c.b);
        break;
      }
      case kConditionTimeFromStart:
        holds = SignedLimit(static_cast<float>(ColonyState.seconds), static_cast<float>(ToInt(c.a)), c.b);
        break;
      case kConditionDaysFromStart:
        holds = SignedLimit(ColonyState.daysFromStart, static_cast<float>(ToInt(c.a)), c.b);
        break;
      case kConditionDate: {
        // Months counted from year 0: the dates compare as one number.
        const long now = CalendarYear(ColonyState.day) * 12L + CalendarMonth(ColonyState.day);
        // The year is the second text and the month the first, the other way round from the date
        // trigger. Year 2030 and month 5 give 24365, and with either sign the same month holds.
        const long date = static_cast<long>(ToInt(c.b)) * 12L + ToInt(c.a);
        if (c.c[0] == '-') holds = now <= date;
        if (c.c[0] == '+') holds = now >= date;
        break;
      }
      default:
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Matches every waiting event against every message, and queues those whose conditions hold and
// one of whose triggers fires.
void MessageList::ProcessTriggerEvents(EventQueue& events, std::int32_t consume) {
  // Read before the loop, so it protects just a head that was already there. If the queue starts
  // empty, the messages queued in this pass are ordered by priority alone.
  const bool keepHead = !queue.empty();
  ScriptNode* event = events.Events();
  // Events beyond the limit stay in the queue for a later call.
  for (int seen = 0; event != nullptr && seen < kEventsPerPass; ++seen) {
    // Remove frees the event, so its successor is read first.
    ScriptNode* next = event->next;
    for (size_t i = 0; i < messages.size(); ++i) {
      const Message& m = messages[i];
      // An occurrence of -1 sets no limit. The count rises as soon as a message is queued, so one
      // limited to a single firing is not queued again by the next event of the same pass.
      if (m.occurrence != -1 && m.timesFired >= m.occurrence) continue;
      // Conditions are checked before the triggers and again for each event, so a probability
      // condition is drawn even for events the message has no trigger for.
      if (!CheckConditions(static_cast<std::int32_t>(i))) continue;
      for (const ScriptNode& trigger : m.triggers) {
        if (trigger.type != event->type || !TriggerFires(trigger, *event)) continue;
        QueueMessage(static_cast<std::int32_t>(i), keepHead ? 1 : 0);
        // Several matching triggers queue the message once per event, not once each.
        break;
      }
    }
    // With consume at 0 the events stay, so that another list can be matched against the same
    // ones.
    if (consume) events.Remove(event);
    event = next;
  }
}

// ---- The queue and the answers ----

void MessageList::QueueMessage(std::int32_t index, std::int32_t keepHead) {
  if (index < 0 || index >= static_cast<std::int32_t>(messages.size())) return;
  Message& m = messages[static_cast<size_t>(index)];
  // Counts read from a saved game may stand at their top already.
  if (m.timesFired < std::numeric_limits<std::int32_t>::max()) ++m.timesFired;
  if (m.pending < std::numeric_limits<std::int32_t>::max()) ++m.pending;
  // The stamp is the time of queueing. PopHead sets it anew when the entry moves up to the head,
  // so waiting does not use up its showing time.
  const QueuedMessage entry{index, GameClock};
  // Lower numbers come first, and equal ones keep their order of arrival: a new 3 among 1, 3, 3, 5
  // goes in just before the 5. The lookup is unchecked, so the queue must hold none but valid
  // indices, as the check at the top ensures.
  auto at = std::find_if(queue.begin(), queue.end(), [&](const QueuedMessage& q) {
    return messages[static_cast<size_t>(q.messageIndex)].priority > m.priority;
  });
  // The head being shown keeps its place.
  if (at == queue.begin() && at != queue.end() && keepHead) ++at;
  queue.insert(at, entry);
}

// Answer 1 means yes, any other value no. Modifiers take effect at once, while actions are posted
// to the action list and run later, one at a time. The queue is not touched: the caller removes
// the entry.
void MessageList::ApplyAnswer(EventQueue& events, const QueuedMessage& queued, std::int32_t answer) {
  if (queued.messageIndex < 0 || queued.messageIndex >= static_cast<std::int32_t>(messages.size())) return;
  const Message& m = messages[static_cast<size_t>(queued.messageIndex)];
  const bool yes = answer == 1;
  for (const ScriptNode& action : yes ? m.yesActions : m.noActions)
    events.Post(action.type, action.a, action.b, action.c, 1);
  for (const Modifier& modifier : yes ? m.yesModifiers : m.noModifiers) ApplyModifierGlobal(modifier);
}

void MessageList::AnswerMessage(EventQueue& events, std::int32_t answer) {
  if (queue.empty()) return;
  // A copy, so the entry does not depend on the queue while its answer is applied.
  const QueuedMessage head = queue.front();
  ApplyAnswer(events, head, answer);
  PopHead();
}

void MessageList::PopHead() {
  if (queue.empty()) return;
  const std::int32_t index = queue.front().messageIndex;
  queue.pop_front();
  // The pending count has to fall with each entry that leaves the queue, or the saved section
  // would bring answered messages back.
  if (index >= 0 && index < static_cast<std::int32_t>(messages.size())) --messages[static_cast<size_t>(index)].pending;
  // The new head's time on screen is counted from now; RenderMessage measures its fade out and its
  // end from this stamp.
  if (!queue.empty()) queue.front().stamp = GameClock;
}

// The first message wins when several share a name, as in LoadMessageData.
std::int32_t MessageList::FindMessage(std::string_view name) const {
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i].name == name) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t MessageList::FindPerson(std::string_view name) const {
  // A message without a speaker has an empty name, which must not match any entry.
  if (name.empty()) return -1;
  for (size_t i = 0; i < persons.size(); ++i)
    if (name == persons[i].name) return static_cast<std::int32_t>(i);
  return -1;
}

// ---- Counters and the saved section ----

void MessageList::Clear() {
  messages.clear();
  queue.clear();
  // The textures must be released before the persons are cleared, as the list holds the pointers
  // to them.
  ReleasePortraits();
  persons.clear();
  if (portraitQuad != nullptr) portraitQuad->Release();
  portraitQuad = nullptr;
}

// Starts the list afresh with its scripts kept, so messages limited to a number of firings can
// fire again. The display state belongs to all lists, so resetting one restarts the fade and the
// opening of whichever message is shown next.
void MessageList::ResetCounters() {
  for (Message& m : messages) m.timesFired = m.pending = 0;
  queue.clear();
  MessageDisplay.fadeAlpha = 0;
  MessageDisplay.fadeDirection = 1;
  MessageDisplay.fadeStamp = GameClock;
  MessageDisplay.startFlag = true;
}

void MessageList::SetScreenSize(std::int32_t width, std::int32_t height) {
  layoutWidth = width;
  layoutHeight = height;
}

// Writes one line of words with a name and two counts for each message, such as "intro 1 0". The
// queue's order and stamps are not written; loading rebuilds the queue from the pending counts.
void MessageList::SaveMessageData(std::FILE* file) const {
  if (file == nullptr) return;
  std::fputs("[MISSION_MESSAGE_DATA] ", file);
  for (const Message& m : messages) {
    // A name the section cannot read back (none, from a script's overlong or missing
    // name, or one of the section's own keys) is left out: written, it would shift every
    // name and count after it, or end the section early.
    if (m.name.empty() || m.name == "[MISSION_MESSAGE_DATA]" || m.name == "[MISSION_MESSAGE_DATA_END]") continue;
    std::fprintf(file, "%s %d %d ", m.name.c_str(), static_cast<int>(m.timesFired), static_cast<int>(m.pending));
  }
  std::fputs("[MISSION_MESSAGE_DATA_END] \n", file);
}

void MessageList::LoadMessageData(TokenReader& reader) {
  // Names looked up by name: the first message of each name stands for it.
  std::unordered_map<std::string_view, std::int32_t> byName;
  // Filled from the end, so the first message of a name overwrites later ones. The keys are views
  // into the messages' own names, so the messages must not be added to or removed while the map is
  // in use.
  for (size_t i = messages.size(); i-- > 0;) byName[messages[i].name] = static_cast<std::int32_t>(i);
  char word[kScriptTokenSize];
  while (NextWord(reader, word)) {
    const std::string_view name(word);
    if (name == "[MISSION_MESSAGE_DATA]") continue;
    if (name == "[MISSION_MESSAGE_DATA_END]") break;
    // Both counts are read before the name is looked up, so an entry for an unknown message is
    // passed over whole and the next name is read in its place.
    const std::int32_t fired = reader.ReadInt();
    const std::int32_t pending = reader.ReadInt();
    const auto found = name.empty() ? byName.end() : byName.find(name);
    if (found == byName.end()) continue;
    const std::int32_t index = found->second;
    Message& m = messages[static_cast<size_t>(index)];
    // A message waits at most kSavedPending times, however often the section names it.
    const std::int32_t queued = std::clamp(pending, 0, std::max(0, MessageScriptLimits::kSavedPending - m.pending));
    // No head is protected here, so the queue is rebuilt by priority alone.
    for (std::int32_t i = 0; i < queued; ++i) QueueMessage(index, 0);
    // QueueMessage has already raised timesFired once per entry, so that many are taken off again.
    // With 0 before, 3 saved firings and 2 pending, the loop leaves 2, and 2 + 3 - 2 gives the
    // saved 3. The sum is wider than the field, so it can be clamped instead of overflowing.
    const long long total = static_cast<long long>(m.timesFired) + fired - queued;
    m.timesFired = static_cast<std::int32_t>(std::clamp<long long>(total, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
  }
}

// ---- The three lists ----

void LoadMessageScripts() {
  // The root folder is entered before each script and once more at the end. A script that cannot
  // be loaded leaves its own list empty, and the others are still read.
  EnterRootFolder();
  Advisors.LoadScript("advisors.txt");
  EnterRootFolder();
  Comments.LoadScript("special_comments.txt");
  EnterRootFolder();
  Requests.LoadScript("special_requests.txt");
  EnterRootFolder();
}

void ClearMessageLists() {
  // Drops scripts, queues and portraits together, so unlike after ResetCounters the scripts must
  // be loaded again before any message can fire.
  Advisors.Clear();
  Comments.Clear();
  Requests.Clear();
}
