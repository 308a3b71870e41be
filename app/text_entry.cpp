/*
 * Applies one update's typed character and Backspace to a name buffer, then wipes the key states;
 * key times survive, as the Backspace repeat depends on them.
 */
#include "app/text_entry.h"

#include <algorithm>
#include <cstring>

#include "app/core/game_state.h"
#include "app/framework.h"
#include "platform/input/dinput.h"

namespace {

constexpr float kBackspaceRepeatMs = 100.0f;

bool Down(BYTE state) { return (state & 0x80u) != 0; }

}  // namespace

void EnterTypedText(char c, char* name, size_t capacity, bool blankAsUnderscore, BYTE keyState[256],
                    float keyPressTime[256], float now) {
  if (blankAsUnderscore && c == ' ') c = '_';
  const size_t length = name != nullptr ? strnlen(name, capacity) : 0;
  // One byte stays reserved for the terminator, so a capacity of 8 allows at most 7 characters.
  const size_t limit = capacity > 0 ? std::min<size_t>(kTypedNameLimit, capacity - 1) : 0;
  if (name != nullptr && c != '#' && length < limit) {
    if (Down(keyState[DIK_LSHIFT]) || Down(keyState[DIK_RSHIFT])) {
      keyState[DIK_LSHIFT] = 0;
      keyState[DIK_RSHIFT] = 0;
      // 'a' (0x61) becomes 'A' (0x41).
      if (c > 0x60) c = static_cast<char>(c - 0x20);
    }
    name[length] = c;
    name[length + 1] = '\0';
  }
  if (KeyRepeatGuard(keyState[DIK_BACK], keyPressTime[DIK_BACK], now, kBackspaceRepeatMs)) {
    keyPressTime[DIK_BACK] = now;
    keyState[DIK_BACK] = 0;
    if (name != nullptr) {
      // Measured again, since a character may just have been appended.
      const size_t current = strnlen(name, capacity);
      if (current > 0) name[current - 1] = '\0';
    }
  }
  std::memset(keyState, 0, 256);
}
