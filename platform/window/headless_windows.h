// The window facet's headless twin: windows without native windows, events scripted by
// the test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"

class HeadlessWindows final : public WindowBackend {
 public:
  bool Create(const char* title, const RECT& client, DWORD style, void** native) override;
  void Destroy(void*) override {}
  void ApplyStyle(void*, DWORD) override {}
  void Move(void*, const RECT&) override {}
  void Pump() override;
  bool WaitForEvent(int) override { return false; }
  void SetCursorPos(int x, int y) override { cursor = {x, y}; }
  POINT GetCursorPos() override { return cursor; }
  void ShowCursor(bool visible) override { cursorVisible = visible; }

  // Scripted events, delivered at the next pump (peek or get) in the order queued.
  void Minimize(HWND window);
  void Hide(HWND window);
  void Restore(HWND window);
  void Resize(HWND window, int width, int height);
  void Activate(HWND window, bool gained);
  void Close(HWND window);

  POINT cursor{0, 0};
  bool cursorVisible = true;
  bool refuseCreation = false;      // Create fails, as when no display can be opened
  std::vector<std::string> titles;  // of the windows created

 private:
  std::vector<std::function<void()>> events_;
};
