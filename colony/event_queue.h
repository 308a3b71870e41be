// The game's happenings as events, and the actions that answered messages ask for, in the
// one queue that the trigger pass consumes. Every system posts its events here.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kScriptTextSize = 32;  // a node's text: up to 31 characters

// One trigger, condition, action, queued event or mission objective: a type code and
// three texts, linked into a singly linked list.
struct ScriptNode {
  std::int32_t type;
  char a[kScriptTextSize];
  char b[kScriptTextSize];
  char c[kScriptTextSize];
  ScriptNode* next;
};

// The event codes: a trigger fires on a posted event of its own code.
enum TriggerType : std::int32_t {
  kTriggerTimeFromStart = 1,      // a: seconds
  kTriggerAfterConstruction = 2,  // a: model name, b: "g%d" of the group
  kTriggerRandom = 3,
  kTriggerResourcePow = 4,           // a: electricity balance
  kTriggerResourceH2O = 5,           // a: water balance
  kTriggerResourceO2 = 6,            // a: oxygen balance
  kTriggerAfterDisaster = 7,         // a: disaster code
  kTriggerAfterMessage = 8,          // a: message name
  kTriggerNewBuildingAvailable = 9,  // a: model name, or "ALL"
  kTriggerResourcePeople = 10,
  kTriggerDate = 20,                // a: year, b: month
  kTriggerTileClicked = 21,         // a: column, b: row
  kTriggerBuildingClicked = 22,     // a: type id
  kTriggerBuildingDemolished = 23,  // a: type id, b: "1" demolished, "0" destroyed
  kTriggerPowerOnOffBuilding = 24,  // a: type id, b: "1" on, "0" off
  kTriggerBuildAtLocation = 25,     // a: column, b: row
  kTriggerDaysFromStart = 29,       // a: days from start
};

// The conditions a message's script can ask for before it fires; all must hold.
enum ConditionType : std::int32_t {
  kConditionH2O = 11,            // a <= water <= b
  kConditionPow = 12,            // a <= electricity <= b
  kConditionO2 = 13,             // a <= oxygen <= b
  kConditionMorale = 14,         // a <= morale <= b (as real numbers)
  kConditionAttraction = 15,     // a <= attraction <= b (as real numbers)
  kConditionEnvironment = 16,    // a <= environment <= b (as real numbers)
  kConditionPopulation = 17,     // a <= people <= b
  kConditionProbability = 18,    // a random number mod 101 <= a
  kConditionMessage = 19,        // every message of the list named a has fired
  kConditionBuilding = 26,       // working instances of type [ID] a <= b ("-") or >= b ("+")
  kConditionTimeFromStart = 30,  // seconds <= a ("-") or >= a ("+")
  kConditionDaysFromStart = 31,  // days from start <= a ("-") or >= a ("+")
  kConditionDate = 32,           // (year b, month a) not after ("-") or not before ("+") now
};

// The actions an answered or expired message posts; the queue runs one per trigger pass.
enum ActionType : std::int32_t {
  kActionDestroyBuilding = 27,   // a: type [ID]
  kActionLaunchDisaster = 28,    // a: disaster code
  kActionAddTerrainObject = 33,  // a: model name, b: count, c: angle
  kActionEndOfScript = 34,
};

// Copies a text into a node's field, cut to its 31 characters.
void CopyNodeText(char (&field)[kScriptTextSize], std::string_view text);
// A node of that type and texts (each cut to 31 characters), linked to nothing.
ScriptNode MakeScriptNode(std::int32_t type, std::string_view a, std::string_view b, std::string_view c);

class EventQueue {
 public:
  EventQueue() = default;
  ~EventQueue() { Clear(); }
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Appends a node to the events, or to the actions when `isAction` is set. Each text is
  // cut to the node's 31 characters; a null text is empty. Without memory nothing is posted.
  void Post(std::int32_t type, const char* a, const char* b, const char* c, std::int32_t isAction);
  // Unlinks and frees a node of either list; a node of neither is left alone.
  void Remove(ScriptNode* node);
  // Frees both lists.
  void Clear();
  // Runs the first pending action and removes it: a building of a type destroyed, a
  // disaster launched, terrain objects sent in from outside the map, or the end of the
  // current mission's script; a node of any other type is removed unrun.
  void ExecuteNextAction();

  // The heads of the two lists, in posting order.
  ScriptNode* Events() const { return events_.head; }
  ScriptNode* Actions() const { return actions_.head; }

 private:
  // A list appended at its tail.
  struct List {
    ScriptNode* head = nullptr;
    ScriptNode* tail = nullptr;
    void Append(ScriptNode* node);
    bool Unlink(ScriptNode* node);
    void Free();
  };
  List events_;
  List actions_;
};

// The one queue.
extern EventQueue GameEvents;
