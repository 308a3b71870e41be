/*
 * Stands in for a display: creating a window only records its title, and scripted events wait as
 * closures until Pump runs them into the window facet's event functions.
 */
#include "platform/window/headless_windows.h"

bool HeadlessWindows::Create(const char* title, const RECT&, DWORD, void** native) {
  *native = nullptr;
  if (refuseCreation) return false;
  titles.emplace_back(title);
  return true;
}

void HeadlessWindows::Pump() {
  std::vector<std::function<void()>> events;
  // The list is swapped out before it runs, so an event queued by one of these waits for the next
  // pump and cannot disturb the loop.
  events.swap(events_);
  for (auto& event : events) event();
}

void HeadlessWindows::Minimize(HWND window) {
  events_.push_back([window] { WindowMinimized(window); });
}
void HeadlessWindows::Hide(HWND window) {
  events_.push_back([window] { WindowHidden(window); });
}
void HeadlessWindows::Restore(HWND window) {
  events_.push_back([window] { WindowRestored(window, false); });
}
void HeadlessWindows::Resize(HWND window, int width, int height) {
  events_.push_back([=] { WindowResized(window, width, height); });
}
void HeadlessWindows::Activate(HWND window, bool gained) {
  events_.push_back([=] { WindowFocusChanged(window, gained); });
}
void HeadlessWindows::Close(HWND window) {
  events_.push_back([window] { WindowCloseRequested(window); });
}
