// The real input backend: SDL's mouse and keyboard events, gathered as the window facet pumps
// them and handed out as DirectInput states at each read; a button or key pressed since the
// last read reads as down even when it was released again before it.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/input/dinput.h"
#include "platform/window/sdl_events.h"

namespace {

// DirectInput's button order: left, right, middle, then the extra buttons.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return sdlButton >= SDL_BUTTON_X1 && sdlButton - SDL_BUTTON_X1 + 3 < 8 ? sdlButton - SDL_BUTTON_X1 + 3 : -1;
  }
}

class SdlInputBackend final : public InputBackend {
 public:
  SdlInputBackend() {
    AddSdlEventObserver([this](const SDL_Event& event) { Observe(event); });
  }

  bool GrantsExclusive(InputDevice) override { return true; }

  void Acquired(InputDevice device, bool exclusive) override {
    if (device != InputDevice::Mouse) return;
    // Movement from before the acquisition belongs to nobody.
    dx_ = dy_ = wheel_ = 0;
    wheelRest_ = 0.0f;
    if (exclusive && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_TRUE);
  }

  void Unacquired(InputDevice device) override {
    if (device == InputDevice::Mouse && SDL_WasInit(SDL_INIT_VIDEO)) {
      SDL_SetRelativeMouseMode(SDL_FALSE);
    }
  }

  void ReadMouse(DIMOUSESTATE2* state) override {
    *state = DIMOUSESTATE2{};
    state->lX = dx_;
    state->lY = dy_;
    state->lZ = wheel_;
    for (size_t i = 0; i < sizeof(buttons_); ++i) state->rgbButtons[i] = buttons_[i] | buttonsPressed_[i];
    std::memset(buttonsPressed_, 0, sizeof(buttonsPressed_));
    dx_ = dy_ = wheel_ = 0;
  }

  void ReadKeyboard(BYTE keys[256]) override {
    for (size_t i = 0; i < sizeof(keys_); ++i) keys[i] = keys_[i] | keysPressed_[i];
    std::memset(keysPressed_, 0, sizeof(keysPressed_));
  }

 private:
  void Observe(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        dx_ += event.motion.xrel;
        dy_ += event.motion.yrel;
        break;
      case SDL_MOUSEWHEEL: {
        // 120 units a notch, forward positive; fractions of smooth wheels add up.
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        wheelRest_ += notches * static_cast<float>(kWheelUnitsPerNotch);
        const float whole = std::trunc(wheelRest_);
        wheel_ += static_cast<LONG>(whole);
        wheelRest_ -= whole;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int index = ButtonIndex(event.button.button);
        if (index >= 0) {
          buttons_[index] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0x00;
          buttonsPressed_[index] |= buttons_[index];
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const BYTE code = DikFromScancode(event.key.keysym.scancode);
        if (code != 0) {
          keys_[code] = event.type == SDL_KEYDOWN ? 0x80 : 0x00;
          keysPressed_[code] |= keys_[code];
        }
        break;
      }
      case SDL_WINDOWEVENT:
        // Releases happen elsewhere while the focus is away: nothing stays held.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          std::memset(keys_, 0, sizeof(keys_));
          std::memset(buttons_, 0, sizeof(buttons_));
          std::memset(keysPressed_, 0, sizeof(keysPressed_));
          std::memset(buttonsPressed_, 0, sizeof(buttonsPressed_));
        }
        break;
      default:
        break;
    }
  }

  LONG dx_ = 0;
  LONG dy_ = 0;
  LONG wheel_ = 0;
  float wheelRest_ = 0.0f;
  BYTE buttons_[8] = {};
  BYTE keys_[256] = {};
  // Pressed since the device's last read: a press released before the next read (a quick
  // tap while a frame takes long) still reads as down once, as it would not be seen at all.
  BYTE buttonsPressed_[8] = {};
  BYTE keysPressed_[256] = {};
};

}  // namespace

InputBackend& SdlInput() {
  static SdlInputBackend backend;
  return backend;
}
