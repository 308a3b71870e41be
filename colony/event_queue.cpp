/*
 * Holds script events and actions in two linked lists and carries out the actions one per call,
 * oldest first. Post copies its texts into a new node that the queue then owns until Remove, Clear
 * or ExecuteNextAction deletes it. Events are only stored here; actions keep their arguments as
 * text, which is read as numbers or codes when they run.
 */
#include "colony/event_queue.h"

#include <cmath>
#include <cstring>
#include <new>

#include "colony/disasters.h"
#include "colony/missions.h"
#include "colony/placement.h"
#include "common/tokens.h"
#include "gamedata/map_grid.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

EventQueue GameEvents;

namespace {

// The most terrain objects one action sends in: a count from a script cannot keep the
// trigger pass spawning for ever.
constexpr std::int32_t kMaxArrivingObjects = 1000;
constexpr float kPi = 3.14159265f;

// Null text becomes an empty field, and strnlen stops reading at the field's limit however long
// the text is.
void CopyText(char (&field)[kScriptTextSize], const char* text) {
  CopyNodeText(field,
               text != nullptr ? std::string_view(text, strnlen(text, kScriptTextSize - 1)) : std::string_view());
}

// Objects of a model arrive from a point on a ring outside the map, each a little apart,
// moving slowly and heading inwards.
void AddArrivingObjects(const ScriptNode& action) {
  const float n = static_cast<float>(MapSize);
  float angle = static_cast<float>(platform::rand() % 628) * 0.01f;
  // An empty or non-numeric angle reads as 0: only a negative one keeps the random angle.
  const float given = LeadingFloat(action.c);
  if (given >= 0.0f) angle = given;
  // The ring is centred on 1.5 x MapSize with radius 2.1 x MapSize: for a map of 100 and angle 0
  // the point is x 360, z 150.
  const float x = 1.5f * n + 2.1f * n * std::cos(angle);
  const float y = 9.0f;
  const float z = 1.5f * n + 2.1f * n * std::sin(angle);
  std::int32_t count = LeadingInt(action.b);
  if (count > kMaxArrivingObjects) count = kMaxArrivingObjects;
  // A zero or negative count sends nothing.
  for (std::int32_t i = 0; i < count; ++i) {
    SpawnArrivingObject(action.a, [&] {
      // Separate statements fix the order of the draws; as constructor arguments their order would
      // be unspecified.
      const int r1 = platform::rand() % 15;
      const int r2 = platform::rand() % 5;
      const int r3 = platform::rand() % 15;
      ObjectArrival arrival{};
      arrival.position =
          D3DXVECTOR3(x + static_cast<float>(r3), y + static_cast<float>(r2), z + static_cast<float>(r1));
      arrival.move = D3DXVECTOR3(0.0f, 0.0f, 0.002f);
      arrival.heading = angle + kPi;
      arrival.tilt = 0.0f;
      return arrival;
    });
  }
}

}  // namespace

// Longer text is cut to leave room for the terminator.
void CopyNodeText(char (&field)[kScriptTextSize], std::string_view text) {
  const size_t length = text.size() < kScriptTextSize - 1 ? text.size() : kScriptTextSize - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

ScriptNode MakeScriptNode(std::int32_t type, std::string_view a, std::string_view b, std::string_view c) {
  ScriptNode node{};
  node.type = type;
  CopyNodeText(node.a, a);
  CopyNodeText(node.b, b);
  CopyNodeText(node.c, c);
  node.next = nullptr;
  return node;
}

void EventQueue::List::Append(ScriptNode* node) {
  node->next = nullptr;
  if (tail != nullptr) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
}

// Takes the node out without freeing it. Nodes are matched by address, and false means this list
// does not hold it.
bool EventQueue::List::Unlink(ScriptNode* node) {
  ScriptNode* previous = nullptr;
  for (ScriptNode* n = head; n != nullptr; previous = n, n = n->next) {
    if (n != node) continue;
    (previous != nullptr ? previous->next : head) = n->next;
    // Without this, the next Append would link to the removed node. Removing the only node leaves
    // both ends null.
    if (tail == n) tail = previous;
    return true;
  }
  return false;
}

void EventQueue::List::Free() {
  while (head != nullptr) {
    ScriptNode* next = head->next;
    delete head;
    head = next;
  }
  tail = nullptr;
}

// When memory runs out the post is silently dropped.
void EventQueue::Post(std::int32_t type, const char* a, const char* b, const char* c, std::int32_t isAction) {
  auto* node = new (std::nothrow) ScriptNode;
  if (node == nullptr) return;
  node->type = type;
  CopyText(node->a, a);
  CopyText(node->b, b);
  CopyText(node->c, c);
  (isAction ? actions_ : events_).Append(node);
}

void EventQueue::Remove(ScriptNode* node) {
  if (node == nullptr) return;
  // The node is deleted only when one of the lists held it, so an unknown pointer is left alone.
  if (events_.Unlink(node) || actions_.Unlink(node)) delete node;
}

void EventQueue::Clear() {
  events_.Free();
  actions_.Free();
}

void EventQueue::ExecuteNextAction() {
  ScriptNode* action = actions_.head;
  if (action == nullptr) return;
  // The node leaves the list first: an action may post again.
  actions_.Unlink(action);
  switch (action->type) {
    case kActionDestroyBuilding:
      DestroyRandomBuildingOfType(LeadingInt(action->a));
      break;
    case kActionLaunchDisaster:
      LaunchDisasterGlobal(action->a);
      break;
    case kActionAddTerrainObject:
      AddArrivingObjects(*action);
      break;
    case kActionEndOfScript:
      CampaignMissions.SetEndOfScript();
      break;
    default:
      break;
  }
  // Deleted last because the handlers read the node's texts; an unknown type is discarded here
  // too.
  delete action;
}
