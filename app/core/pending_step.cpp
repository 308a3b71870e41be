#include "app/core/pending_step.h"

#include <utility>

namespace {

// Never destroyed: a step may still run while the program's statics go at exit.
std::function<void(const char*)>& Listener() {
  static auto* listener = new std::function<void(const char*)>;
  return *listener;
}

}  // namespace

void PendingStep(const char* name) {
  if (Listener()) Listener()(name);
}

void SetPendingStepListener(std::function<void(const char*)> listener) { Listener() = std::move(listener); }
