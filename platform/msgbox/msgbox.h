// Modal message boxes with the kinds the game uses. The real backend is SDL's message
// box (sdl_msgbox.cpp); the headless one records every box and answers from a script
// (recorded_message_boxes.h).
#pragma once

#include "platform/base/win_types.h"

constexpr UINT MB_OK = 0x0u;
constexpr UINT MB_OKCANCEL = 0x1u;
constexpr UINT MB_YESNO = 0x4u;
constexpr UINT MB_ICONHAND = 0x10u;
constexpr UINT MB_ICONQUESTION = 0x20u;
constexpr UINT MB_ICONEXCLAMATION = 0x30u;
constexpr UINT MB_ICONASTERISK = 0x40u;
constexpr UINT MB_TYPEMASK = 0xFu;
constexpr UINT MB_ICONMASK = 0xF0u;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box and returns the button pressed.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// The answer a box gives when nobody can press a button: its first button.
int DefaultAnswer(UINT type);

class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  virtual int Show(HWND owner, const char* text, const char* caption, UINT type) = 0;
};

// Installs a backend; nullptr goes back to the real one.
void SetMessageBoxBackend(MessageBoxBackend* backend);
MessageBoxBackend& SdlMessageBoxes();
