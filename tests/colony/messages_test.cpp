// The message lists: the script reader, the trigger matcher and the conditions, the queue
// by priority, answers and actions, the head message's timing and fade with an injected
// clock and voice, the comments log, and the saved counters.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/game_clock.h"
#include "colony/colony_clock.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/tokens.h"
#include "platform/gfx/recording_graphics.h"
#include "tests/colony/colony_map_fixture.h"

namespace {

using colony_test::ColonyMapFixture;
using colony_test::Event;
using colony_test::kGen;
using colony_test::kHab;

// Runs the message lists on the colony map fixture with every outside input in the test's hands.
// Time moves only when a test writes GameClock, the voice player is a recorder that answers with
// voiceSeconds, and MessageDisplay starts from its defaults. Tests read a script into list or log,
// queue by index or by posted events, then look at the queue, the counters, the posted nodes and
// the colony's state. GameEvents, MessageDisplay and the profile are globals, so what one step
// leaves there is seen by the next.
class MessagesTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    // In milliseconds. Entries queued before a test moves the clock carry this stamp, so the times
    // in the tests below are written as 10000 plus an offset.
    GameClock = 10000.0f;
    MessageDisplay = MessageDisplayState{};
    MakeDefaultProfile();
    // The player keeps a pointer to this fixture, which is why TearDown replaces it with an empty
    // one before the object goes away.
    SetMessageVoicePlayer([this](const char* file) {
      voices.emplace_back(file);
      return voiceSeconds;
    });
  }
  void TearDown() override {
    SetMessageVoicePlayer({});
    list.Clear();
    log.Clear();
    FreeCurrentProfile();
    ColonyMapFixture::TearDown();
  }
  // The names of the queued messages, head first.
  std::vector<std::string> Queue(const MessageList& l) const {
    // An entry holds only an index into its list's messages, so the names can be looked up only
    // while the script that was queued from is still the one loaded.
    std::vector<std::string> names;
    for (const QueuedMessage& q : l.queue) names.push_back(l.messages[static_cast<size_t>(q.messageIndex)].name);
    return names;
  }
  std::vector<std::string> Queue() const { return Queue(list); }
  // The closing 0 puts the node on the list of events. The action tests pass 1 there, which puts
  // it on the list of actions.
  void Post(std::int32_t type, const char* a, const char* b = "") { GameEvents.Post(type, a, b, "", 0); }
  // Walks the action list without taking anything off it, so actions posted by earlier steps stay
  // in the result until something runs or clears them.
  std::vector<Event> Actions() const {
    std::vector<Event> actions;
    for (ScriptNode* n = GameEvents.Actions(); n != nullptr; n = n->next) actions.push_back({n->type, n->a, n->b});
    return actions;
  }
  // One frame of the head message at `ms`.
  void ShowAt(float ms) {
    // The frame is given null pointers for what it would draw with. Timing, fading, voice and
    // answers still run, so the timing tests need no graphics.
    GameClock = ms;
    list.RenderMessage(nullptr, GameEvents, nullptr);
  }

  MessageList list;
  MessageLog log;
  std::vector<std::string> voices;
  // Length in seconds that the recorder reports for any voice; -1 stands for no voice.
  float voiceSeconds = -1.0f;
};

// ---- The script reader ----

TEST_F(MessagesTest, EveryKeyOfAScriptSetsItsPartOfTheMessage) {
  // The table has to be filled before the script is read, because a modifier takes its effect's
  // title from it: Funds ends up with the text "Colony funds ", with a space after each word.
  ReadEffectTable("[EFFECT] Funds [TITLE] Colony funds [TITLE_END] [END]");
  // Underscores in the profile's name become spaces where [PLAYER] stands in a text.
  std::snprintf(CurrentProfile->name, sizeof CurrentProfile->name, "Captain_Ada_Reef");
  // The first two keys and the stray words come before any [MESSAGE], so they have no message to
  // land in and are dropped; Maren's message gets 7.5, not 3. Reading ends at [END], which is why
  // after_the_end does not become a third message.
  list.ReadScript(
      "[DURATION] 3 [PERSON] Nobody stray words before any message "
      "[MESSAGE] hello [PERSON] Maren [TXT_COLOR] 10 300 -5 [DURATION] 7.5 [PRIORITY] 4 "
      "[TXT] Hello [PLAYER] [NL] welcome  home [TXT_END] "
      "[TRIGGER_TIME_FROM_START] 60 [OCCURRENCE] 2 [TRIGGER_TILE_CLICKED] 4 5 "
      "[TRIGGER_CONDITION_BUILDING] 3 2 + [TRIGGER_CONDITION_PROBABILITY] 40 "
      "[MODIFIER] Funds 1000 0 -1 [ACTION_NO] [MODIFIER] Funds -5000 0 -1 [MODIFIER] Morale 2 1 -1 "
      "[TRIGGER_ACTION_DESTROY_BUILDING] 18 [ACTION_NO] [TRIGGER_ACTION_ADD_TERRAIN_OBJECT] raider 3 -1 "
      "[ACTION_YES] [TRIGGER_ACTION_END_OF_SCRIPT] "
      "[MESSAGE] plain [TRIGGER_DATE] 2030 1 [END] [MESSAGE] after_the_end");
  ASSERT_EQ(list.messages.size(), 2u);
  const Message& m = list.messages[0];
  EXPECT_EQ(m.name, "hello");
  EXPECT_EQ(m.person, "Maren");
  EXPECT_EQ(std::vector<int>(m.colour, m.colour + 3), (std::vector<int>{10, 255, 0}));  // bounded to 0..255
  EXPECT_FLOAT_EQ(m.duration, 7.5f);
  EXPECT_EQ(m.priority, 4);
  // Each word is followed by one space whatever the spacing in the script, while [NL] adds a line
  // break alone. That gives a space before the break and one at the very end.
  EXPECT_EQ(m.text, "Hello Captain Ada Reef \nwelcome home ");
  // The tile trigger forces one showing again after the explicit 2.
  EXPECT_EQ(m.occurrence, 1);
  ASSERT_EQ(m.triggers.size(), 2u);
  EXPECT_EQ(m.triggers[1].type, kTriggerTileClicked);
  EXPECT_STREQ(m.triggers[1].b, "5");
  // A building condition keeps its three words in order as a, b and c: the id 3, the count 2 and
  // the sign.
  ASSERT_EQ(m.conditions.size(), 2u);
  EXPECT_STREQ(m.conditions[0].c, "+");
  // [ACTION_NO] applies to the one key after it.
  ASSERT_EQ(m.yesModifiers.size(), 2u);
  ASSERT_EQ(m.noModifiers.size(), 1u);
  EXPECT_STREQ(m.yesModifiers[0].text, "Colony funds ");
  EXPECT_STREQ(m.noModifiers[0].name, "Funds");
  EXPECT_FLOAT_EQ(m.noModifiers[0].value, -5000.0f);
  EXPECT_EQ(m.noModifiers[0].isPercent, 0);
  EXPECT_EQ(m.noModifiers[0].targetTypeId, -1);
  // The words after a modifier's name are its value, its percent flag and its target type id, so
  // "Morale 2 1 -1" is 2 percent with no target type.
  EXPECT_EQ(m.yesModifiers[1].isPercent, 1);
  ASSERT_EQ(m.yesActions.size(), 2u);
  EXPECT_EQ(m.yesActions[0].type, kActionDestroyBuilding);
  EXPECT_EQ(m.yesActions[1].type, kActionEndOfScript);
  ASSERT_EQ(m.noActions.size(), 1u);
  EXPECT_STREQ(m.noActions[0].a, "raider");
  EXPECT_STREQ(m.noActions[0].c, "-1");
  // Defaults, and a message without a speaker.
  const Message& plain = list.messages[1];
  EXPECT_EQ(plain.occurrence, 1);
  EXPECT_FLOAT_EQ(plain.duration, kDefaultMessageDuration);
  // The colour a message has when its script gives no [TXT_COLOR].
  EXPECT_EQ(std::vector<int>(plain.colour, plain.colour + 3), (std::vector<int>{100, 255, 120}));
  EXPECT_TRUE(plain.person.empty());
  EXPECT_EQ(plain.personIndex, -1);
  FreeEffectTable();
}

// Two different limits are at work: a word that can be read but is longer than its field is cut,
// while a word too long to be read at all is skipped whole.
TEST_F(MessagesTest, LongWordsTextsAndNamesStayInsideTheirFields) {
  const std::string word40(40, 'w'), word300(300, 'x');
  std::string words;
  for (int i = 0; i < 400; ++i) words += "abcd ";
  // A name of 127 characters without underscores, so its length in the text is known exactly.
  std::snprintf(CurrentProfile->name, sizeof CurrentProfile->name, "%s", std::string(127, 'p').c_str());
  list.ReadScript("[MESSAGE] m [PERSON] " + word40 + " [TRIGGER_AFTER_MESSAGE] " + word40 + " [TXT] " + word300 +
                  " [PLAYER] " + words + " [TXT_END] [TRIGGER_AFTER_CONSTRUCTION] " + word300);
  ASSERT_EQ(list.messages.size(), 1u);
  const Message& m = list.messages[0];
  EXPECT_EQ(m.person, std::string(31, 'w'));
  EXPECT_EQ(std::string(m.triggers[0].a), std::string(31, 'w'));
  // A word longer than a script's words is passed over; the text stops at 1023 characters.
  EXPECT_EQ(m.text.size(), kMessageTextSize - 1);
  EXPECT_EQ(m.text.substr(0, 128), std::string(127, 'p') + " ");
  // The trigger itself is still added. Only its argument is missing, left empty instead of holding
  // the first part of the long word.
  EXPECT_STREQ(m.triggers[1].a, "");
}

TEST_F(MessagesTest, AScriptIsReadThroughItsPlainCopyAndANameMustStayInItsFolder) {
  AddStored("/game/advisors.txt", "[MESSAGE] one [TXT] hi [TXT_END] [MESSAGE] two");
  list.QueueMessage(0, 0);
  list.LoadScript("advisors.txt");
  EXPECT_EQ(list.messages.size(), 2u);
  EXPECT_TRUE(list.queue.empty());
  // Loading writes a decoded copy beside the script and reads from that; the copy must be gone
  // again afterwards.
  EXPECT_FALSE(fs.HasFile("/game/decoded_advisors.txt"));
  fs.AddFolder("/game/missions");
  AddStored("/game/missions/m1.txt", "[MESSAGE] three");
  list.LoadScript("m1.txt", "missions");
  // One message, not three: a load replaces what the list held.
  ASSERT_EQ(list.messages.size(), 1u);
  EXPECT_EQ(list.messages[0].name, "three");
  // The folder goes in the second argument, so a name with either kind of slash is refused even
  // where the file exists, as missions/m1.txt does. A refused load leaves the list empty and does
  // not keep "three".
  for (const char* outside : {"../advisors.txt", "missions/m1.txt", "missions\\m1.txt"}) {
    list.LoadScript(outside);
    EXPECT_TRUE(list.messages.empty()) << outside;
  }
  list.LoadScript("missing.txt");
  EXPECT_TRUE(list.messages.empty());
}

// ---- Triggers and conditions ----

struct TriggerCase {
  const char* script;  // the message's trigger
  std::int32_t type;
  const char *a, *b;
  bool fires;
};

// Each row reads a one-message script, posts one event and checks whether the message was queued.
// Most triggers come as a pair, one event that fits and one that just misses, to pin the edge of
// the comparison.
TEST_F(MessagesTest, EachTriggerFiresOnItsOwnEventOnly) {
  // The resource triggers compare these balances with the number in the script and fire at or
  // below it: with 5 power, "5" fires and "4" does not.
  ColonyState.electricity = 5;
  ColonyState.water = 3;
  ColonyState.oxygen = -2;
  ColonyState.people = 10;
  // The two random rows draw these in table order, so a further random row has to come with its
  // own value at the matching place.
  random = platform::ScriptedRandom({1230, 1250});  // mod 100: 30, 50
  // Elapsed time must pass the scripted number, so 61 fires a trigger of 60 and 60 does not, while
  // the resource rows fire on equality too. A construction event carries the stem in a and the
  // group in b, and the trigger may name either one.
  const TriggerCase cases[] = {
      {"[TRIGGER_TIME_FROM_START] 60", kTriggerTimeFromStart, "61", "", true},
      {"[TRIGGER_TIME_FROM_START] 60", kTriggerTimeFromStart, "60", "", false},
      {"[TRIGGER_TIME_FROM_START] 60", kTriggerDaysFromStart, "61", "", false},  // another event
      {"[TRIGGER_AFTER_CONSTRUCTION] g2", kTriggerAfterConstruction, "gen", "g2", true},
      {"[TRIGGER_AFTER_CONSTRUCTION] gen", kTriggerAfterConstruction, "gen", "g2", true},
      {"[TRIGGER_AFTER_CONSTRUCTION] hab", kTriggerAfterConstruction, "gen", "g2", false},
      {"[TRIGGER_RANDOM] 40", kTriggerRandom, "", "", true},               // 30 < 40
      {"[TRIGGER_RANDOM] 40", kTriggerRandom, "", "", false},              // 50
      {"[TRIGGER_RESOURCE_POW] 5", kTriggerResourcePow, "999", "", true},  // the balance now, not the event's
      {"[TRIGGER_RESOURCE_POW] 4", kTriggerResourcePow, "-999", "", false},
      {"[TRIGGER_RESOURCE_H2O] 3", kTriggerResourceH2O, "", "", true},
      {"[TRIGGER_RESOURCE_H2O] 2", kTriggerResourceH2O, "", "", false},
      {"[TRIGGER_RESOURCE_O2] -2", kTriggerResourceO2, "", "", true},
      {"[TRIGGER_RESOURCE_O2] -3", kTriggerResourceO2, "", "", false},
      {"[TRIGGER_RESOURCE_PEOPLE] 10", kTriggerResourcePeople, "", "", true},
      {"[TRIGGER_RESOURCE_PEOPLE] 9", kTriggerResourcePeople, "", "", false},
      {"[TRIGGER_AFTER_DISASTER] d9", kTriggerAfterDisaster, "d9", "", true},
      {"[TRIGGER_AFTER_DISASTER] d9", kTriggerAfterDisaster, "d12", "", false},
      {"[TRIGGER_AFTER_MESSAGE] greeting", kTriggerAfterMessage, "greeting", "", true},
      {"[TRIGGER_AFTER_MESSAGE] greeting", kTriggerAfterMessage, "Greeting", "", false},  // case counts
      {"[TRIGGER_NEW_BUILDING_AVAILABLE] ALL", kTriggerNewBuildingAvailable, "ALL", "", true},
      {"[TRIGGER_NEW_BUILDING_AVAILABLE] ALL", kTriggerNewBuildingAvailable, "gen", "", false},
      {"[TRIGGER_DATE] 2030 1", kTriggerDate, "2030", "1", true},
      {"[TRIGGER_DATE] 2030 1", kTriggerDate, "2030", "2", false},
      {"[TRIGGER_TILE_CLICKED] 4 5", kTriggerTileClicked, "4", "05", true},  // as integers
      {"[TRIGGER_TILE_CLICKED] 4 5", kTriggerTileClicked, "5", "4", false},
      {"[TRIGGER_BUILDING_CLICKED] 3", kTriggerBuildingClicked, "3", "", true},
      {"[TRIGGER_BUILDING_CLICKED] 3", kTriggerBuildingClicked, "5", "", false},
      {"[TRIGGER_BUILDING_DEMOLISHED] 1 0", kTriggerBuildingDemolished, "1", "0", true},
      {"[TRIGGER_BUILDING_DEMOLISHED] 1 0", kTriggerBuildingDemolished, "1", "1", false},
      {"[TRIGGER_POWER_ON_OFF_BUILDING] 3 1", kTriggerPowerOnOffBuilding, "3", "1", true},
      {"[TRIGGER_POWER_ON_OFF_BUILDING] 3 1", kTriggerPowerOnOffBuilding, "3", "0", false},
      {"[TRIGGER_BUILD_AT_LOCATION] 7 8", kTriggerBuildAtLocation, "7", "8", true},
      {"[TRIGGER_BUILD_AT_LOCATION] 7 8", kTriggerBuildAtLocation, "8", "7", false},
      {"[TRIGGER_DAYS_FROM_START] 29", kTriggerDaysFromStart, "30", "", true},
      {"[TRIGGER_DAYS_FROM_START] 29", kTriggerDaysFromStart, "29", "", false},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " on " + c.a + " " + c.b);
    list.ReadScript(std::string("[MESSAGE] m [OCCURRENCE] -1 ") + c.script);
    // Set again after reading because the tile trigger forces a single showing over the
    // [OCCURRENCE] in the script.
    list.messages[0].occurrence = -1;
    Post(c.type, c.a, c.b);
    list.ProcessTriggerEvents(GameEvents, 1);
    EXPECT_EQ(list.messages[0].timesFired, c.fires ? 1 : 0);
    // The pass was told to consume, so every row starts with an empty event list and cannot be
    // fired by the event of the row before.
    EXPECT_EQ(GameEvents.Events(), nullptr);
  }
}

// A condition needs no event: it is judged against the colony's state, which the test sets up once
// before it walks the rows.
struct ConditionCase {
  const char* condition;
  bool holds;
};

// Bounds are inclusive on both sides. Where a condition takes a sign, + asks for at least the
// number and - for at most the number.
TEST_F(MessagesTest, EachConditionHoldsWithinItsBoundsOnly) {
  // The generators answer to id 3 and the habitat to id 1 in the rows. The building condition
  // counts only working ones, hence two generators and no habitat.
  Build(kGen, 2, 2);
  Build(kGen, 2, 4);
  PlaceBuilding(kHab, 6, 6, 0);  // placed, not working
  ColonyState.water = 5;
  ColonyState.electricity = -3;
  ColonyState.oxygen = 0;
  ColonyState.morale = 10.5f;
  ColonyState.attraction = -1.0f;
  ColonyState.environment = 0.25f;
  ColonyState.people = 40;
  ColonyState.seconds = 90;
  ColonyState.daysFromStart = 12.0f;
  // Dates use years of 360 days and months of 30, with months counted from 0 here and from 1 in
  // the script. 723600 + 150 + 3 = 723753 is therefore day 3 of month index 5, which a script
  // calls 6 2010.
  ColonyState.day = 2010 * 360.0f + 5 * 30.0f + 3.0f;  // June 2010
  // The two probability rows take these in order. The draw is modulo 101 and compared with "at
  // most", so 39 holds against 39 and 40 does not.
  random = platform::ScriptedRandom({140, 141});       // mod 101: 39, 40
  // Only the first character of the sign counts, so "-x" works as "-". The date rows compare the
  // year before the month: June 2010 lies after 12 2009 although 6 is less than 12.
  const ConditionCase cases[] = {
      {"[TRIGGER_CONDITION_H2O] 5 9", true},
      {"[TRIGGER_CONDITION_H2O] 6 9", false},
      {"[TRIGGER_CONDITION_POW] -3 -3", true},
      {"[TRIGGER_CONDITION_POW] -2 100", false},
      {"[TRIGGER_CONDITION_O2] 0 0", true},
      {"[TRIGGER_CONDITION_O2] 1 0", false},
      {"[TRIGGER_CONDITION_MORALE] 10.5 11", true},  // as real numbers
      {"[TRIGGER_CONDITION_MORALE] 10.6 11", false},
      {"[TRIGGER_CONDITION_ATTRACTION] -1 0", true},
      {"[TRIGGER_CONDITION_ATTRACTION] -0.5 0", false},
      {"[TRIGGER_CONDITION_ENVIRONMENT] 0.2 0.3", true},
      {"[TRIGGER_CONDITION_ENVIRONMENT] 0.3 1", false},
      {"[TRIGGER_CONDITION_POPULATION] 40 40", true},
      {"[TRIGGER_CONDITION_POPULATION] 41 100", false},
      {"[TRIGGER_CONDITION_PROBABILITY] 39", true},   // 39 <= 39
      {"[TRIGGER_CONDITION_PROBABILITY] 39", false},  // 40
      {"[TRIGGER_CONDITION_BUILDING] 3 2 +", true},   // two working generators
      {"[TRIGGER_CONDITION_BUILDING] 3 3 +", false},
      {"[TRIGGER_CONDITION_BUILDING] 3 2 -x", true},
      {"[TRIGGER_CONDITION_BUILDING] 1 0 -", true},  // the habitat does not work
      {"[TRIGGER_CONDITION_BUILDING] 1 1 +", false},
      {"[TRIGGER_CONDITION_BUILDING] 3 9 ?", true},   // another sign holds
      {"[TRIGGER_CONDITION_BUILDING] 77 9 +", true},  // an id of no type holds
      {"[TRIGGER_CONDITION_TIME_FROM_START] 90 -", true},
      {"[TRIGGER_CONDITION_TIME_FROM_START] 89 -", false},
      {"[TRIGGER_CONDITION_TIME_FROM_START] 91 +", false},
      {"[TRIGGER_CONDITION_TIME_FROM_START] 91 =", true},
      {"[TRIGGER_CONDITION_DAYS_FROM_START] 12 +", true},
      {"[TRIGGER_CONDITION_DAYS_FROM_START] 11 -", false},
      {"[TRIGGER_CONDITION_DATE] 6 2010 -", true},  // through June 2010
      {"[TRIGGER_CONDITION_DATE] 5 2010 -", false},
      {"[TRIGGER_CONDITION_DATE] 6 2010 +", true},
      {"[TRIGGER_CONDITION_DATE] 7 2010 +", false},
      {"[TRIGGER_CONDITION_DATE] 12 2009 -", false},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.condition);
    list.ReadScript(std::string("[MESSAGE] m ") + c.condition);
    EXPECT_EQ(list.CheckConditions(0), c.holds);
  }
  // The last script holds one message, so 1 is just past the end. An index outside the list never
  // meets its conditions and does not read beyond the messages.
  EXPECT_FALSE(list.CheckConditions(1));
  EXPECT_FALSE(list.CheckConditions(-1));
}

// Two messages share the name a, at indices 0 and 2, and the condition of c holds only once both
// have fired. Being queued is enough: nothing is shown or answered here.
TEST_F(MessagesTest, AMessageConditionWaitsForEveryMessageOfThatName) {
  list.ReadScript("[MESSAGE] a [MESSAGE] b [MESSAGE] a [MESSAGE] c [TRIGGER_CONDITION_MESSAGE] a");
  EXPECT_FALSE(list.CheckConditions(3));
  list.QueueMessage(0, 0);
  EXPECT_FALSE(list.CheckConditions(3));
  list.QueueMessage(2, 0);
  EXPECT_TRUE(list.CheckConditions(3));
}

// A random trigger of 100 fires on every draw, since a draw modulo 100 is at most 99. That leaves
// the occurrence count and the conditions as the only things that can hold a message back.
TEST_F(MessagesTest, OccurrencesConsumeAndEventsPerPassLimitWhatFires) {
  list.ReadScript(
      "[MESSAGE] twice [OCCURRENCE] 2 [TRIGGER_RANDOM] 100 "
      "[MESSAGE] always [TRIGGER_RANDOM] 100 [TRIGGER_RANDOM] 100 "
      "[MESSAGE] blocked [TRIGGER_RANDOM] 100 [TRIGGER_CONDITION_POPULATION] 1 5");
  log.ReadScript("[MESSAGE] comment [TRIGGER_RANDOM] 100");
  for (int i = 0; i < 3; ++i) Post(kTriggerRandom, "");
  // Comments look without consuming; the same events then reach the last list.
  log.ProcessTriggerEvents(GameEvents, 0);
  // The closing 0 of the pass above left all three events in place. Were it 1, the advisors' list
  // below would find nothing to react to.
  EXPECT_EQ(log.messages[0].timesFired, 3);
  list.ProcessTriggerEvents(GameEvents, 1);
  EXPECT_EQ(GameEvents.Events(), nullptr);
  // Three events arrived, and the third is turned down because two showings are used up.
  EXPECT_EQ(list.messages[0].timesFired, 2);
  // The first trigger that fires ends the walk: once per event.
  EXPECT_EQ(list.messages[1].timesFired, 3);
  // Its trigger matches each time, but the population is outside 1 to 5 and the condition keeps it
  // from being queued.
  EXPECT_EQ(list.messages[2].timesFired, 0);
  // The counters set back, the message fires again.
  list.ResetCounters();
  // Resetting drops the waiting entries along with the counters, so no entry is left whose message
  // counts nothing pending.
  EXPECT_TRUE(list.queue.empty());
  Post(kTriggerRandom, "");
  list.ProcessTriggerEvents(GameEvents, 1);
  // One showing counted from zero. Without the reset the message would still be at its limit of
  // two.
  EXPECT_EQ(list.messages[0].timesFired, 1);

  // At most 10000 events a pass.
  for (int i = 0; i < 10003; ++i) Post(kTriggerDate, "1", "1");
  list.ProcessTriggerEvents(GameEvents, 1);
  int left = 0;
  for (ScriptNode* e = GameEvents.Events(); e != nullptr; e = e->next) ++left;
  EXPECT_EQ(left, 3);
}

// ---- The queue, answers and actions ----

TEST_F(MessagesTest, TheQueueKeepsPriorityOrderAndTheHeadBeingShown) {
  // A smaller number comes sooner, and a message without [PRIORITY] has 0. The second argument of
  // QueueMessage tells whether the head is on screen and must keep its place.
  list.ReadScript("[MESSAGE] p5 [PRIORITY] 5 [MESSAGE] p0 [MESSAGE] p3 [PRIORITY] 3 [MESSAGE] q0");
  list.QueueMessage(0, 0);
  list.QueueMessage(1, 1);  // the priority-5 head is being shown: the new one goes second
  EXPECT_EQ(Queue(), (std::vector<std::string>{"p5", "p0"}));
  // A head kept out of order takes every new entry of a smaller priority right behind it.
  list.QueueMessage(3, 1);
  list.QueueMessage(2, 1);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"p5", "p3", "q0", "p0"}));
  // With 0 as the second argument even the head can be displaced: priority 0 goes before the 5
  // that was first.
  list.QueueMessage(1, 0);  // without keeping the head it goes first
  EXPECT_EQ(Queue(), (std::vector<std::string>{"p0", "p5", "p3", "q0", "p0"}));
  // Behind a head of its own priority, equal priorities keep the order they came in.
  list.queue.clear();
  list.QueueMessage(1, 1);
  list.QueueMessage(3, 1);
  list.QueueMessage(2, 1);
  list.QueueMessage(1, 1);
  // The last p0 goes behind q0, which has the same priority, and before p3: p0, q0, then p0 slips
  // in ahead of the 3.
  EXPECT_EQ(Queue(), (std::vector<std::string>{"p0", "q0", "p0", "p3"}));
  EXPECT_EQ(list.messages[1].timesFired, 4);
  // Index 1 was queued four times in this test. Emptying the queue directly does not touch the
  // counters, so pending is 4 although only two of those entries are left.
  EXPECT_EQ(list.messages[1].pending, 4);
  EXPECT_FLOAT_EQ(list.queue.front().stamp, 10000.0f);
  list.QueueMessage(9, 0);  // no such message
  EXPECT_EQ(list.queue.size(), 4u);
}

// [ACTION_NO] covers a single key, so it is written twice. Yes means 5000 less funds and the
// disaster; no means 250 more and the building destroyed.
TEST_F(MessagesTest, AnAnswerPostsItsActionsAndAppliesItsModifiers) {
  list.ReadScript(
      "[MESSAGE] request [TXT] pay? [TXT_END] [MODIFIER] Funds -5000 0 -1 "
      "[ACTION_NO] [MODIFIER] Funds 250 0 -1 [TRIGGER_ACTION_LAUNCH_DISASTER] d9 "
      "[ACTION_NO] [TRIGGER_ACTION_DESTROY_BUILDING] 3 [MESSAGE] next");
  // Kept so the checks are relative to whatever the fixture starts with.
  const float funds = ColonyState.funds;
  list.AnswerMessage(GameEvents, 1);  // nothing waits
  EXPECT_FLOAT_EQ(ColonyState.funds, funds);
  list.QueueMessage(0, 0);
  list.QueueMessage(0, 0);
  list.QueueMessage(1, 0);
  // Moved on before the answer, so that the stamp of the new head can be told from the 10000 it
  // was queued with.
  GameClock = 12000.0f;
  list.AnswerMessage(GameEvents, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - 5000.0f);
  EXPECT_EQ(Actions(), (std::vector<Event>{{kActionLaunchDisaster, "d9", ""}}));
  // The next entry is the head now, stamped when it became it.
  EXPECT_EQ(Queue(), (std::vector<std::string>{"request", "next"}));
  EXPECT_FLOAT_EQ(list.queue.front().stamp, 12000.0f);
  // It was queued twice and one entry is answered. Pending falls with each answer, while the entry
  // behind it still waits.
  EXPECT_EQ(list.messages[0].pending, 1);
  list.AnswerMessage(GameEvents, -1);  // any answer but 1 is no
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - 5000.0f + 250.0f);
  // Answering only posts actions and does not run them, so the disaster from the first answer is
  // still ahead of the building.
  EXPECT_EQ(Actions(), (std::vector<Event>{{kActionLaunchDisaster, "d9", ""}, {kActionDestroyBuilding, "3", ""}}));
  EXPECT_EQ(list.messages[0].pending, 0);
}

// Each call takes the node at the head, carries it out if it is an action and removes it. The
// checks between the calls show that later nodes wait their turn.
TEST_F(MessagesTest, TheQueueRunsOneActionAPass) {
  Build(kGen, 2, 2);
  Build(kGen, 2, 4);
  // Drops what building the generators posted, so that the first event found below is the one from
  // the demolition.
  GameEvents.Clear();
  // The disaster's code has to be known before the action that launches it is run.
  Disasters.Take("[DISASTER] d9 Quake [END]");
  // The action names a building by its id in the building table, not by the index that a map cell
  // holds.
  GameEvents.Post(kActionDestroyBuilding, "3", "", "", 1);
  GameEvents.Post(kActionLaunchDisaster, "d9", "", "", 1);
  GameEvents.Post(kActionDestroyBuilding, "77", "", "", 1);  // no such type: nothing
  GameEvents.Post(kActionEndOfScript, "", "", "", 1);
  GameEvents.Post(kTriggerRandom, "", "", "", 1);  // no action: removed unrun
  random = platform::ScriptedRandom({3});          // 3 mod 2: the second generator
  GameEvents.ExecuteNextAction();
  EXPECT_EQ(Cell(2, 4).typeIndex, -1);
  EXPECT_EQ(Cell(2, 2).typeIndex, kGen);
  ASSERT_NE(GameEvents.Events(), nullptr);
  EXPECT_EQ(GameEvents.Events()->type, kTriggerBuildingDemolished);
  EXPECT_STREQ(GameEvents.Events()->b, "0");
  // One call ran one action, so the disaster behind it has not started yet.
  EXPECT_EQ(Disasters.Head(), nullptr);
  GameEvents.ExecuteNextAction();
  ASSERT_NE(Disasters.Head(), nullptr);
  EXPECT_STREQ(Disasters.Type(Disasters.Head()->typeIndex)->code, "d9");
  GameEvents.ExecuteNextAction();
  // The action for id 77 was used up without harming the remaining generator.
  EXPECT_EQ(Cell(2, 2).typeIndex, kGen);
  // The end of the script marks the current campaign mission's.
  CampaignMissions.Read("[MISSION] m1");
  // The end of the script is marked on the selected mission, so one has to be current before the
  // action runs.
  CampaignMissions.Select("m1");
  GameEvents.ExecuteNextAction();
  EXPECT_EQ(CampaignMissions.Current()->endOfScript, 1);
  CampaignMissions.Clear();
  GameEvents.ExecuteNextAction();
  EXPECT_EQ(GameEvents.Actions(), nullptr);
  GameEvents.ExecuteNextAction();  // an empty list: nothing
}

// The action's words are the model, how many, and the angle in radians, where a negative angle
// asks for a random one.
TEST_F(MessagesTest, ArrivingObjectsComeFromTheRingAroundTheMapWithTheirRandomNumbers) {
  // The random angle is drawn first, replaced by a given angle of 0 or more; each object
  // then draws its offsets (15, 5 and 15 wide) and heads for the map's centre.
  random = platform::ScriptedRandom({314, 7, 3, 11});
  GameEvents.Post(kActionAddTerrainObject, "raider", "1", "-1", 1);
  GameEvents.ExecuteNextAction();
  ASSERT_EQ(TerrainObjects.CountByModelName("raider"), 1);
  const TerrainObject* o = TerrainObjects.Head(3);
  ASSERT_NE(o, nullptr);
  const float n = static_cast<float>(MapSize);
  // The centre is 1.5 units per cell of the map's side and the ring's radius is 2.1 per cell. For
  // a side of 10 cells this gives 15 - 21 + 11, about 5.
  EXPECT_NEAR(o->position.x, 1.5f * n + 2.1f * n * std::cos(3.14f) + 11.0f, 1e-3f);
  EXPECT_NEAR(o->position.y, 9.0f + 3.0f, 1e-4f);
  EXPECT_NEAR(o->position.z, 1.5f * n + 2.1f * n * std::sin(3.14f) + 7.0f, 1e-3f);
  // Half a turn from the angle on the ring, so the object faces the centre it was placed around.
  EXPECT_NEAR(o->heading, 3.14f + 3.1415927f, 1e-5f);

  // A count from a script is bounded.
  random = platform::ScriptedRandom({100});
  GameEvents.Post(kActionAddTerrainObject, "raider", "2000000000", "0.5", 1);
  GameEvents.ExecuteNextAction();
  // Of the two billion asked for, 1000 are made. The one from the first part is still on the map
  // and is counted too.
  EXPECT_EQ(TerrainObjects.CountByModelName("raider"), 1 + 1000);
  // A model no type has makes nothing.
  GameEvents.Post(kActionAddTerrainObject, "sea_serpent", "3", "0", 1);
  GameEvents.ExecuteNextAction();
  EXPECT_EQ(TerrainObjects.CountByModelName("sea_serpent"), 0);
}

// ---- The head message's timing ----

struct DurationCase {
  // What [DURATION] says. A voice sets the length only when this is -1; otherwise the sign is
  // dropped, so -8 stays 8 seconds.
  float scripted;
  float voice;  // seconds, -1 none
  float stays;  // seconds
};

TEST_F(MessagesTest, TheTimeOnScreenFollowsTheVoiceAndTheDuration) {
  const DurationCase cases[] = {{-1.0f, 4.0f, 5.0f}, {1.0f, -1.0f, 15.0f}, {-8.0f, -1.0f, 8.0f},
                                {6.0f, 4.0f, 6.0f},  {1.5f, 4.0f, 15.0f},  {-1.0f, -1.0f, 15.0f}};
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.scripted) + " with a voice of " + std::to_string(c.voice));
    char script[96];
    std::snprintf(script, sizeof script, "[MESSAGE] hello [DURATION] %g [TXT] hi [TXT_END] [MESSAGE] next", c.scripted);
    // Reading also empties the queue, which gets rid of the "next" left over from the row before.
    list.ReadScript(script);
    // The first showing is what asks for the voice and settles the duration, so each row has to
    // begin as if nothing had been shown.
    MessageDisplay = MessageDisplayState{};
    voiceSeconds = c.voice;
    voices.clear();
    GameClock = 10000.0f;
    list.QueueMessage(0, 0);
    list.QueueMessage(1, 0);
    ShowAt(10000.0f);
    // The file is the message's name with .wav. It is asked for even in the rows where the player
    // answers that there is no voice.
    EXPECT_EQ(voices, (std::vector<std::string>{"hello.wav"}));
    // The settled length is written back into the message, replacing what the script gave.
    EXPECT_FLOAT_EQ(list.messages[0].duration, c.stays);
    // Still there at exactly its time and gone one millisecond later: for 5 seconds that is 15000
    // and 15001.
    ShowAt(10000.0f + c.stays * 1000.0f);
    EXPECT_EQ(Queue().front(), "hello");
    ShowAt(10001.0f + c.stays * 1000.0f);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"next"}));
    GameEvents.Clear();
  }
}

// Follows one message from its first frame to its end. It is stamped 10000 and lasts 4 seconds, so
// fading out is due after 13000 and expiry after 14000.
TEST_F(MessagesTest, TheHeadMessageFadesInAnnouncesItselfFadesOutAndExpiresAnsweringYes) {
  list.ReadScript(
      "[MESSAGE] hello [DURATION] 4 [TXT] hi [TXT_END] [MODIFIER] Funds 100 0 -1 "
      "[TRIGGER_ACTION_LAUNCH_DISASTER] d2 [ACTION_NO] [MODIFIER] Funds -900 0 -1 "
      "[MESSAGE] second [DURATION] 3");
  const float funds = ColonyState.funds;
  list.QueueMessage(0, 0);
  list.QueueMessage(1, 0);
  // Fade steps are timed from here, so the first frame is measured from the moment the message was
  // queued.
  MessageDisplay.fadeStamp = 10000.0f;
  ShowAt(10020.0f);  // 20 ms is not more than 20: no step yet
  EXPECT_EQ(MessageDisplay.fadeAlpha, 0);
  // The first showing posts its event once.
  ASSERT_NE(GameEvents.Events(), nullptr);
  EXPECT_EQ(GameEvents.Events()->type, kTriggerAfterMessage);
  EXPECT_STREQ(GameEvents.Events()->a, "hello");
  GameEvents.Clear();
  float t = 10020.0f;
  // Every frame is 21 ms after the last, just enough for one step. The loop ends at 10860, with
  // the fade complete and held at 255 long before the fade out is due.
  for (int step = 0; step < 40; ++step) ShowAt(t += 21.0f);
  EXPECT_EQ(MessageDisplay.fadeAlpha, 255);
  // Forty more frames post no second event and, as the next check shows, ask for no second voice.
  EXPECT_EQ(GameEvents.Events(), nullptr);
  EXPECT_EQ(voices.size(), 1u);
  // The fade out starts one second before the end.
  ShowAt(13000.0f);
  EXPECT_EQ(MessageDisplay.fadeDirection, 1);
  // One millisecond past 13000 the direction turns, and the same frame already takes the first
  // step down, to 247.
  ShowAt(13001.0f);
  EXPECT_EQ(MessageDisplay.fadeDirection, -1);
  EXPECT_EQ(MessageDisplay.fadeAlpha, 255 - 8);
  // Only 9 ms after that step, so the level has to stay where it is.
  ShowAt(13010.0f);
  EXPECT_EQ(MessageDisplay.fadeAlpha, 255 - 8);
  // Past its time it counts as answered yes; the next one is stamped and announced.
  ShowAt(14001.0f);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"second"}));
  EXPECT_EQ(list.messages[0].pending, 0);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds + 100.0f);
  // The disaster belongs to yes. The loss of 900 is tied to no and must not show up in the funds.
  EXPECT_EQ(Actions(), (std::vector<Event>{{kActionLaunchDisaster, "d2", ""}}));
  EXPECT_FLOAT_EQ(list.queue.front().stamp, 14001.0f);
  EXPECT_TRUE(MessageDisplay.startFlag);
  EXPECT_EQ(MessageDisplay.fadeDirection, 1);
  // The frame that ended the first message only set up its successor. Its voice and its event come
  // with this next frame.
  ShowAt(14002.0f);
  EXPECT_EQ(voices, (std::vector<std::string>{"hello.wav", "second.wav"}));
  EXPECT_STREQ(GameEvents.Events()->a, "second");
}

// The voice's file is named after the message, so a name with folder steps is turned down before
// the player is called. The message then counts as one without a voice and gets the 15 seconds.
TEST_F(MessagesTest, AVoiceNameThatWouldLeaveTheSoundsFolderIsNotPlayed) {
  list.ReadScript("[MESSAGE] ..\\\\secret [TXT] hi [TXT_END]");
  list.QueueMessage(0, 0);
  ShowAt(10000.0f);
  EXPECT_TRUE(voices.empty());
  EXPECT_FLOAT_EQ(list.messages[0].duration, 15.0f);
}

// ---- The comments log ----

TEST_F(MessagesTest, TheLogShowsTheLatestEntriesOrEachMessageByItsCount) {
  log.ReadScript(
      "[MESSAGE] zero [TXT] a [NL] b [TXT_END] [MESSAGE] one [TXT] c [TXT_END] [MESSAGE] two [TXT] d [TXT_END]");
  for (int index : {0, 1, 2, 0, 2, 0, 2}) log.QueueMessage(index, 0);
  // Asks for the lines anew on each call, so it follows a change of the order made between the two
  // checks.
  auto texts = [&] {
    std::vector<std::string> lines;
    for (const MessageLog::Line& line : log.Lines()) lines.push_back(line.text);
    return lines;
  };
  // The latest first.
  EXPECT_EQ(texts(), (std::vector<std::string>{"d ", "", "a ", "b ", "", "d ", "", "a ", "b ", "", "d ", "", "c ", "",
                                               "a ", "b ", ""}));
  // Pending counts 3, 1, 3: by count, equal counts in index order.
  log.orderFlag = kLogByPendingCount;
  // Every message appears once, with its count on its last line before the blank one. The counts
  // 3, 1 and 3 put indices 0 and 2 ahead of 1.
  EXPECT_EQ(texts(), (std::vector<std::string>{"a ", "b  (3)", "", "d  (3)", "", "c  (1)", ""}));
  log.scrollPosition = 9;
  log.Render(nullptr, 0.0f, 0.0f);
  // Five lines are visible, so with 7 lines the top can be at 2 at most. Drawing pulls a position
  // beyond that back, even when it has nothing to draw with.
  EXPECT_EQ(log.scrollPosition, 7 - 5);
}

// The split goes by length alone: 99 is not a multiple of the 6 characters of a word and its
// space, so the first line ends inside the seventeenth word. The third line is the blank one that
// closes each entry.
TEST_F(MessagesTest, LogLinesAreSplitAtTheirLengthAndTheLogScrollsWithinItsLines) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i % 10) + " ";  // 180 characters
  log.ReadScript("[MESSAGE] long [TXT] " + words + "[TXT_END] [MESSAGE] short [TXT] x [TXT_END]");
  log.QueueMessage(0, 0);
  const std::vector<MessageLog::Line> lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text.size(), 99u);
  EXPECT_EQ(lines[1].text.size(), 81u);
  // Lines 2 + 1 of the long message and 1 + 1 of the short one: 5.
  log.QueueMessage(1, 0);
  // The limit is tested before the step is taken. 5 lines with 5 visible give 0, and the position
  // 0 is not above it, so one step down goes through.
  log.Scroll(1);
  EXPECT_EQ(log.scrollPosition, 1);
  log.Scroll(-4);
  EXPECT_EQ(log.scrollPosition, 0);
  log.scrollPosition = 1;
  log.Scroll(1);  // 1 is above 5 - 5: no further down
  EXPECT_EQ(log.scrollPosition, 1);
  // A scroll of 0 is the way back to the top.
  log.Scroll(0);
  EXPECT_EQ(log.scrollPosition, 0);
}

// Each entry is judged by its own stamp, not its message. At 3001 the first short one is 2001 ms
// old against 2000 and goes, while the second is only 501 ms old and stays.
TEST_F(MessagesTest, ExpiringDropsOnlyTheEntriesShownLongerThanTheirDuration) {
  log.ReadScript("[MESSAGE] short [DURATION] 2 [MESSAGE] long [DURATION] 10");
  GameClock = 1000.0f;
  log.QueueMessage(0, 0);
  log.QueueMessage(1, 0);
  GameClock = 2500.0f;
  log.QueueMessage(0, 0);
  GameClock = 3001.0f;
  log.ExpireMessages();
  EXPECT_EQ(Queue(log), (std::vector<std::string>{"long", "short"}));
  EXPECT_EQ(log.messages[0].pending, 1);
  // Expiring lowers what is pending but not how often the message fired.
  EXPECT_EQ(log.messages[0].timesFired, 2);
}

// ---- The saved counters ----

TEST_F(MessagesTest, TheCountersAreWrittenAndReadBack) {
  // Between them a message whose name was too long to read, and one named as the
  // section's end: neither could be read back, so neither is written.
  list.ReadScript("[MESSAGE] alpha [MESSAGE] " + std::string(300, 'n') +
                  " [MESSAGE] beta [MESSAGE] [MISSION_MESSAGE_DATA_END] [MESSAGE] gamma");
  ASSERT_EQ(list.messages.size(), 5u);
  // The two unwritable messages are queued as well, so they have counts that would be written if
  // their names allowed it.
  list.QueueMessage(1, 0);
  list.QueueMessage(3, 0);
  list.QueueMessage(2, 0);
  list.QueueMessage(2, 0);
  list.QueueMessage(4, 0);
  // The entry stays in the queue, but gamma is saved with 0 waiting: the file takes the counter,
  // not the queue.
  list.messages[4].pending = 0;
  list.messages[0].timesFired = 4;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
  list.SaveMessageData(file);
  // The stream has to be closed before text and size are used, since only then do they hold the
  // finished output. The buffer was allocated by the stream and is freed here by the test.
  std::fclose(file);
  const std::string saved(text, size);
  std::free(text);
  // Each message is its name, how often it fired and how many wait.
  EXPECT_EQ(saved, "[MISSION_MESSAGE_DATA] alpha 4 0 beta 2 2 gamma 1 0 [MISSION_MESSAGE_DATA_END] \n");

  MessageList other;
  // In another order than the saved list, so the counts can reach the right messages only by name.
  other.ReadScript("[MESSAGE] beta [MESSAGE] alpha [MESSAGE] gamma");
  // Surrounded by an unknown name that must be passed over and by counts for alpha that would
  // overwrite the 4 if reading went on after the section's end.
  const std::string section = "unknown 5 5 " + saved + " alpha 9 9";
  TokenReader reader(section);
  other.LoadMessageData(reader);
  EXPECT_EQ(other.messages[1].timesFired, 4);
  EXPECT_EQ(other.messages[0].timesFired, 2);
  EXPECT_EQ(other.messages[0].pending, 2);
  EXPECT_EQ(other.messages[2].timesFired, 1);
  // The entries are put back from the pending counts, two for beta and none for the others. Doing
  // so must not raise the fired count, which is still the saved 2.
  EXPECT_EQ(Queue(other), (std::vector<std::string>{"beta", "beta"}));
  // The section ended at its key: the words after it are not read.
  EXPECT_EQ(reader.ReadInt(), 0);
}

// Counts come from a file, so one large number could otherwise fill the queue with two billion
// entries.
TEST_F(MessagesTest, ASavedCountIsBoundedAndAMessageWithoutCountsIsQueuedAsSaved) {
  list.ReadScript("[MESSAGE] alpha [MESSAGE] beta");
  const std::string section =
      "[MISSION_MESSAGE_DATA] alpha 3 1 beta 2000000000 2000000000 beta 0 5 [MISSION_MESSAGE_DATA_END]";
  TokenReader reader(section);
  list.LoadMessageData(reader);
  EXPECT_EQ(list.messages[0].timesFired, 3);
  EXPECT_EQ(list.messages[0].pending, 1);
  // Named twice, it still waits no more than the bound.
  EXPECT_EQ(list.messages[1].pending, MessageScriptLimits::kSavedPending);
  // The second pair for beta, 0 and 5, does not bring the fired count down from what the first one
  // set.
  EXPECT_EQ(list.messages[1].timesFired, 2000000000);
  // One entry for alpha and the full bound for beta, whose second pair adds nothing.
  EXPECT_EQ(list.queue.size(), 1u + MessageScriptLimits::kSavedPending);
  // A message counted at the top of its range stays there when it fires again.
  TokenReader top(std::string_view("alpha 2147483647 0"));
  list.LoadMessageData(top);
  // One more would go past the range of a signed 32-bit integer, so the count stops there instead
  // of wrapping.
  list.QueueMessage(0, 0);
  EXPECT_EQ(list.messages[0].timesFired, 2147483647);
}

// ---- The portraits ----

TEST_F(MessagesTest, PortraitsAreLoadedOncePerSpeakerAndDrawnOnlyForAKnownOne) {
  fs.AddFolder("/game/other_graphics");
  list.ReadScript(
      "[MESSAGE] a [PERSON] Maren [TXT] one [TXT_END] [MESSAGE] b [PERSON] Maren [TXT] two [TXT_END] "
      "[MESSAGE] c [TXT] three [TXT_END] [MESSAGE] d [PERSON] ../up [TXT] four [TXT_END]");
  // Speakers become persons when the device objects are restored, not when the script is read. Two
  // messages of Maren share one person, so four messages make two.
  list.RestoreDeviceObjects(device);
  ASSERT_EQ(list.persons.size(), 2u);
  EXPECT_STREQ(list.persons[0].name, "Maren");
  EXPECT_EQ(list.messages[0].personIndex, 0);
  EXPECT_EQ(list.messages[1].personIndex, 0);
  EXPECT_EQ(list.messages[2].personIndex, -1);  // no speaker, no portrait
  EXPECT_EQ(list.messages[3].personIndex, 1);
  ASSERT_NE(list.portraitQuad, nullptr);
  // A script read again keeps the speakers known: a new message of Maren finds her.
  list.ReadScript("[MESSAGE] e [PERSON] Maren [TXT] five [TXT_END] [MESSAGE] f [PERSON] Stranger [TXT] x [TXT_END]");
  EXPECT_EQ(list.messages[0].personIndex, 0);
  // Nothing has restored the device objects since this script was read, so the stranger is not
  // among the persons and has no index to draw with.
  EXPECT_EQ(list.messages[1].personIndex, -1);
  list.QueueMessage(1, 0);
  list.RenderMessage(nullptr, GameEvents, device);  // the stranger's message draws no portrait
  list.DeleteDeviceObjects();
  EXPECT_TRUE(list.persons.empty());
  EXPECT_EQ(list.portraitQuad, nullptr);
  // Without persons a message still shows, with no portrait to index.
  list.QueueMessage(0, 0);
  // Well past the 20 ms that a fade step has to wait for.
  GameClock += 200.0f;
  list.RenderMessage(nullptr, GameEvents, device);
  // It was 0 while Maren was loaded. Kept, that index would point into a list that is now empty.
  EXPECT_EQ(list.messages[0].personIndex, -1);
}

// ---- The demo colony's scripts ----

std::string ContentFile(const std::string& path) {
  // A file that cannot be opened gives an empty string and no error, so the callers have to check
  // that they got something.
  std::ifstream in(std::filesystem::path(BRINEMOOR_CONTENT_DATA) / path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every word that follows `key` in the text.
std::set<std::string> WordsAfter(const std::string& text, const char* key) {
  std::set<std::string> words;
  TokenReader reader(text);
  std::string token;
  // The word after the key is consumed as its value, so it is not looked at as a key itself. A key
  // at the very end of the text adds nothing.
  while (reader.Next(token))
    if (token == key && reader.Next(token)) words.insert(token);
  return words;
}

// Checks the shipped scripts against the other data files, so a renamed building, effect or
// disaster shows up here. It also asks the three scripts together to use every node type at least
// once.
TEST_F(MessagesTest, TheDemoScriptsUseEveryKeyAndSpeakOnlyOfWhatExists) {
  // What the demo folder holds for the scripts to name: its building types by [ID], stem
  // and group, its effects, the disaster codes its disaster window lists, and the
  // portraits of the speakers of the advisors' list (the one whose portraits are shown).
  const std::string buildings = ContentFile("buildings.inf");
  std::set<std::string> ids = WordsAfter(buildings, "[ID]"), stems = WordsAfter(buildings, "[MODEL_NAME]");
  std::set<std::string> things = stems;
  // A construction trigger may name a stem or a group, and a group is written with a g before its
  // number, as in g2.
  for (const std::string& group : WordsAfter(buildings, "[GROUP]")) things.insert("g" + group);
  const std::set<std::string> effects = WordsAfter(ContentFile("effects.inf"), "[EFFECT]");
  std::set<std::string> disasters;
  for (const std::string& name : WordsAfter(ContentFile("menu.txt"), "NAME"))
    if (name.size() > 1 && name[0] == 'd' && std::isdigit(static_cast<unsigned char>(name[1]))) disasters.insert(name);
  // Stops early if a content file was not found, instead of reporting every name in the scripts as
  // unknown.
  ASSERT_GE(ids.size(), 20u);
  ASSERT_FALSE(effects.empty());
  ASSERT_FALSE(disasters.empty());
  std::ifstream portraits(std::filesystem::path(BRINEMOOR_CONTENT_DATA) / ".." / "textures" / "portraits.txt");
  std::stringstream portraitRecipes;
  portraitRecipes << portraits.rdbuf();

  // Gathered over all three scripts, as are the flags below: no single script has to use
  // everything.
  std::set<std::int32_t> types;
  bool noModifier = false, noAction = false, player = false, lineBreak = false;
  for (const char* file : {"advisors.txt", "special_comments.txt", "special_requests.txt"}) {
    SCOPED_TRACE(file);
    const std::string text = ContentFile(file);
    player = player || text.find("[PLAYER]") != std::string::npos;
    // A fresh list for each file, so a message that waits for another one is looked up only within
    // its own script.
    MessageList script;
    script.ReadScript(text);
    ASSERT_FALSE(script.messages.empty());
    for (const Message& m : script.messages) {
      SCOPED_TRACE(m.name);
      EXPECT_FALSE(m.text.empty());
      EXPECT_FALSE(m.person.empty());
      EXPECT_FALSE(m.triggers.empty());
      // The portrait recipe is looked up for this list alone; the speakers in the other two need
      // only have a name.
      if (std::string(file) == "advisors.txt") {
        EXPECT_NE(portraitRecipes.str().find("files " + m.person + "_%d.bmp 0 7"), std::string::npos) << m.person;
      }
      lineBreak = lineBreak || m.text.find('\n') != std::string::npos;
      noModifier = noModifier || !m.noModifiers.empty();
      noAction = noAction || !m.noActions.empty();
      // A modifier's name may begin with an underscore that is not part of the effect's name, so
      // it is skipped before the lookup.
      for (const auto* modifiers : {&m.yesModifiers, &m.noModifiers})
        for (const Modifier& modifier : *modifiers)
          EXPECT_EQ(effects.count(modifier.name + (modifier.name[0] == '_' ? 1 : 0)), 1u) << modifier.name;
      // Triggers, conditions and actions are all ScriptNode with types from one range of numbers,
      // so one switch and one set serve the four lists.
      for (const auto* nodes : {&m.triggers, &m.conditions, &m.yesActions, &m.noActions})
        for (const ScriptNode& node : *nodes) {
          types.insert(node.type);
          const std::string a = node.a;
          switch (node.type) {
            case kTriggerAfterMessage:
            case kConditionMessage:
              // A message another one waits for is in the same script.
              EXPECT_GE(script.FindMessage(a), 0) << a;
              break;
            case kTriggerAfterConstruction:
              EXPECT_EQ(things.count(a), 1u) << a;
              break;
            case kTriggerNewBuildingAvailable:
              // ALL is a word of its own here, beside the stems. Groups are not accepted, unlike
              // for a construction trigger.
              EXPECT_TRUE(a == "ALL" || stems.count(a) == 1) << a;
              break;
            case kTriggerBuildingClicked:
            case kTriggerBuildingDemolished:
            case kTriggerPowerOnOffBuilding:
            case kConditionBuilding:
            case kActionDestroyBuilding:
              // Compared as text, so the script has to write an id just as the building file does.
              EXPECT_EQ(ids.count(a), 1u) << node.type << " " << a;
              break;
            case kTriggerAfterDisaster:
            case kActionLaunchDisaster:
              EXPECT_EQ(disasters.count(a), 1u) << a;
              break;
            case kTriggerTileClicked:
            case kTriggerBuildAtLocation:
              // A cell of the demo's 61 x 61 map.
              for (const char* cell : {node.a, node.b}) {
                EXPECT_GE(LeadingInt(cell), 0);
                EXPECT_LT(LeadingInt(cell), 61);
              }
              break;
            default:
              break;
          }
        }
    }
  }
  // Together these are the numbers 1 to 34, each once. A new node type has to be added here and
  // used in one of the demo scripts.
  for (std::int32_t code : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 20, 21, 22, 23, 24, 25, 29,
                            11, 12, 13, 14, 15, 16, 17, 18, 19, 26, 30, 31, 32, 27, 28, 33, 34})
    EXPECT_EQ(types.count(code), 1u) << code;
  EXPECT_TRUE(noModifier);
  EXPECT_TRUE(noAction);
  EXPECT_TRUE(player);
  EXPECT_TRUE(lineBreak);
}

}  // namespace
