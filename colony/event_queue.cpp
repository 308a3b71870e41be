#include "colony/event_queue.h"

#include <cstring>
#include <new>

#include "app/core/pending_step.h"

EventQueue GameEvents;

namespace {

void CopyText(char (&field)[kScriptTextSize], const char* text) {
  const size_t length = text != nullptr ? strnlen(text, kScriptTextSize - 1) : 0;
  if (length > 0) std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

void EventQueue::List::Append(ScriptNode* node) {
  node->next = nullptr;
  if (tail != nullptr) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
}

bool EventQueue::List::Unlink(ScriptNode* node) {
  ScriptNode* previous = nullptr;
  for (ScriptNode* n = head; n != nullptr; previous = n, n = n->next) {
    if (n != node) continue;
    (previous != nullptr ? previous->next : head) = n->next;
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
  if (events_.Unlink(node) || actions_.Unlink(node)) delete node;
}

void EventQueue::Clear() {
  events_.Free();
  actions_.Free();
}

void EventQueue::ExecuteNextAction() { PendingStep("EventQueue::ExecuteNextAction"); }
