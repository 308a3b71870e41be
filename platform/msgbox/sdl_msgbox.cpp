// Message boxes through SDL. Without a display SDL cannot show one; the text then goes
// to the standard error stream and the box answers with its first button.
#include <SDL.h>

#include <cstdio>

#include "platform/msgbox/msgbox.h"

namespace {

Uint32 IconFlags(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

class SdlMessageBoxBackend final : public MessageBoxBackend {
 public:
  int Show(HWND, const char* text, const char* caption, UINT type) override {
    SDL_MessageBoxButtonData buttons[2]{};
    int count = 1;
    switch (type & MB_TYPEMASK) {
      case MB_YESNO:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        count = 2;
        break;
      case MB_OKCANCEL:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        count = 2;
        break;
      default:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = IconFlags(type);
    data.window = nullptr;
    data.title = caption;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) == 0) {
      // Closing the box without a button counts as its Escape button.
      return pressed > 0 ? pressed : buttons[count - 1].buttonid;
    }
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return DefaultAnswer(type);
  }
};

}  // namespace

MessageBoxBackend& SdlMessageBoxes() {
  static SdlMessageBoxBackend backend;
  return backend;
}
