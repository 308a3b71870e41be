// Typing a name: the player's name on the main-menu screens, the saved game's name in a
// map. While text entry is on, typed characters go to the name instead of the keys.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"

// One update of text entry with the typed character `c` ('#' when none): it is appended
// while the name holds fewer than kTypedNameLimit characters, in upper case when either
// Shift key is down (both Shift keys are then cleared), a blank as '_' when
// `blankAsUnderscore`; Backspace (repeat guard of 100 ms) removes the last character;
// then every key state is cleared, so that no key acts elsewhere in this update. A null
// `name` (no profile to type into) takes nothing.
void EnterTypedText(char c, char* name, size_t capacity, bool blankAsUnderscore, BYTE keyState[256],
                    float keyPressTime[256], float now);
