// The message-box facet's headless twin: every box shown is recorded and answered from a
// script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/msgbox/msgbox.h"

class RecordedMessageBoxes final : public MessageBoxBackend {
 public:
  struct Shown {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    int answer;
  };
  // Answers in the order queued; a box shown with none queued gets its first button.
  void QueueAnswer(int id) { answers_.push_back(id); }
  int Show(HWND owner, const char* text, const char* caption, UINT type) override;
  std::vector<Shown> shown;

 private:
  std::deque<int> answers_;
};
