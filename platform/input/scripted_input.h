// The input facet's headless twin: mouse and keyboard states played from a script.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/dinput.h"

// The scripted twin: each mouse read takes the next mouse step and each keyboard read the next
// keyboard step; when a script has run out, nothing moves and nothing is held.
class ScriptedInput final : public InputBackend {
 public:
  struct MouseStep {
    LONG dx = 0;
    LONG dy = 0;
    LONG wheel = 0;
    std::uint8_t buttons = 0;  // bit n: button n held
  };
  void QueueMouse(const MouseStep& step) { mouse_.push_back(step); }
  // The keys (DirectInput codes) held during one poll.
  void QueueKeys(std::vector<BYTE> held) { keys_.push_back(std::move(held)); }

  bool GrantsExclusive(InputDevice) override { return !refuseExclusive; }
  void Acquired(InputDevice device, bool exclusive) override;
  void Unacquired(InputDevice device) override;
  void ReadMouse(DIMOUSESTATE2* state) override;
  void ReadKeyboard(BYTE keys[256]) override;

  bool refuseExclusive = false;  // SetCooperativeLevel with DISCL_EXCLUSIVE is unsupported
  bool mouseCaptured = false;    // exclusive mouse acquired now
  int mouseReads = 0;
  int keyboardReads = 0;

 private:
  std::vector<MouseStep> mouse_;
  std::vector<std::vector<BYTE>> keys_;
};
