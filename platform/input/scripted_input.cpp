/*
 * Plays queued mouse steps and key lists back one per read, clearing the caller's state first so
 * that a read past the end of its script finds nothing moved or held.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>

void ScriptedInput::Acquired(InputDevice device, bool exclusive) {
  if (device == InputDevice::Mouse) mouseCaptured = exclusive;
}

void ScriptedInput::Unacquired(InputDevice device) {
  if (device == InputDevice::Mouse) mouseCaptured = false;
}

void ScriptedInput::ReadMouse(DIMOUSESTATE2* state) {
  *state = DIMOUSESTATE2{};
  const size_t index = static_cast<size_t>(mouseReads++);
  if (index >= mouse_.size()) return;
  const MouseStep& step = mouse_[index];
  state->lX = step.dx;
  state->lY = step.dy;
  state->lZ = step.wheel;
  for (int button = 0; button < 8; ++button) {
    // Buttons 0x05, for instance, sets bytes 0 and 2 to 0x80.
    state->rgbButtons[button] = (step.buttons >> button) & 1u ? 0x80 : 0x00;
  }
}

void ScriptedInput::ReadKeyboard(BYTE keys[256]) {
  std::fill(keys, keys + 256, BYTE{0});
  const size_t index = static_cast<size_t>(keyboardReads++);
  if (index >= keys_.size()) return;
  for (BYTE code : keys_[index]) keys[code] = 0x80;
}
