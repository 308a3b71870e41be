/*
 * Allocates window handles and records the live ones in a set, which lookups consult before
 * dereferencing, so a null or destroyed handle gives null or false.
 */
#include "platform/window/window_handles.h"

#include <set>

struct WindowHandleTag {
  void* native;
  HWND owner;
};

namespace {
std::set<HWND>& Handles() {
  static std::set<HWND> handles;
  return handles;
}
HWND g_focus = nullptr;
}  // namespace

HWND CreateWindowHandle(void* native, HWND owner) {
  HWND handle = new WindowHandleTag{native, owner};
  Handles().insert(handle);
  return handle;
}

void DestroyWindowHandle(HWND window) {
  // Erasing first makes null or a repeated destroy return before the delete.
  if (!Handles().erase(window)) return;
  if (g_focus == window) g_focus = nullptr;
  delete window;
}

bool IsWindowHandle(HWND window) { return window && Handles().count(window) > 0; }

void* NativeWindowOf(HWND window) { return IsWindowHandle(window) ? window->native : nullptr; }

// The owner is checked too, since destroying it leaves this pointer in place.
HWND OwnerOf(HWND window) { return IsWindowHandle(window) && IsWindowHandle(window->owner) ? window->owner : nullptr; }

HWND WindowOfNative(void* native) {
  if (!native) return nullptr;
  for (HWND handle : Handles()) {
    if (handle->native == native) return handle;
  }
  return nullptr;
}

HWND SetFocus(HWND window) {
  const HWND previous = g_focus;
  // An unregistered handle clears the focus.
  g_focus = IsWindowHandle(window) ? window : nullptr;
  return previous;
}

HWND GetFocus() { return g_focus; }
