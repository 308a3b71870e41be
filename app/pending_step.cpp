/*
 * Hands each reported step name to one replaceable listener, kept in a function-local static;
 * without a listener, reports are dropped.
 */
#include "app/pending_step.h"

#include <utility>

namespace {

std::function<void(const char*)>& Listener() {
  static std::function<void(const char*)> listener;
  return listener;
}

}  // namespace

void PendingStep(const char* name) {
  if (Listener()) Listener()(name);
}

void SetPendingStepListener(std::function<void(const char*)> listener) { Listener() = std::move(listener); }
