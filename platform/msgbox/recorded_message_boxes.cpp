/*
 * Answers each box with the oldest queued answer, or with its first button when none is queued,
 * and records both.
 */
#include "platform/msgbox/recorded_message_boxes.h"

int RecordedMessageBoxes::Show(HWND owner, const char* text, const char* caption, UINT type) {
  int answer = DefaultAnswer(type);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown.push_back({owner, text, caption, type, answer});
  return answer;
}
