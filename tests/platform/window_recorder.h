// A window class whose procedure records every message it gets, for the window and input tests.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window.h"

struct RecordedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<RecordedMessage>& Recorded() {
  static std::vector<RecordedMessage> recorded;
  return recorded;
}

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorded().push_back({window, message, wParam, lParam});
  if (message == WM_CREATE || message == WM_SIZE || message == WM_ACTIVATE) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

inline void RegisterRecordingClass(const char* name) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RecordingProcedure;
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);  // a second registration of the name fails harmlessly
}

inline std::vector<UINT> RecordedNumbers(HWND window) {
  std::vector<UINT> numbers;
  for (const RecordedMessage& m : Recorded()) {
    if (m.window == window) numbers.push_back(m.message);
  }
  return numbers;
}

// Takes every waiting message and dispatches it, as a message loop's idle turn would.
inline int DispatchWaiting() {
  MSG message{};
  int count = 0;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) break;
    DispatchMessageA(&message);
    ++count;
  }
  return count;
}
