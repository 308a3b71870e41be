// Mouse and keyboard through DirectInput: the devices, one poll of each per frame, the
// game's own cursor, button edges, and the characters typed for text entry.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/framework.h"
#include "platform/msgbox/msgbox.h"

// GameClock value at the last character ReadTypedChar gave out; its pause between characters
// counts from here, whichever key was typed.
float LastTypedTime = 0.0f;

namespace {

// Input stays lost while another program holds the device; a few tries per poll are
// enough, the next poll tries again.
constexpr int kMaxReacquireTries = 8;

// Only DIERR_INPUTLOST is tried again; success or another error ends the loop. The first Acquire
// counts as a try, so one call makes at most eight. The result is dropped, since the next poll's
// read shows whether the device is back.
void Reacquire(IDirectInputDevice8A& device) {
  HRESULT status = device.Acquire();
  for (int tries = 1; status == DIERR_INPUTLOST && tries < kMaxReacquireTries; ++tries) status = device.Acquire();
}

// DirectInput sets the high bit of a button's byte while it is down.
bool Held(BYTE button) { return (button & 0x80u) != 0; }

// The code indexes both keyState and keyPressTime.
struct TypedKey {
  BYTE code;
  char character;
};
// Tested in the order of the rows of a keyboard with Z in the top row; each key gives the
// character of its own name.
constexpr TypedKey kTypedKeys[] = {
    {DIK_Q, 'q'}, {DIK_W, 'w'},     {DIK_E, 'e'},         {DIK_R, 'r'}, {DIK_T, 't'}, {DIK_Z, 'z'}, {DIK_U, 'u'},
    {DIK_I, 'i'}, {DIK_O, 'o'},     {DIK_P, 'p'},         {DIK_A, 'a'}, {DIK_S, 's'}, {DIK_D, 'd'}, {DIK_F, 'f'},
    {DIK_G, 'g'}, {DIK_H, 'h'},     {DIK_J, 'j'},         {DIK_K, 'k'}, {DIK_L, 'l'}, {DIK_Y, 'y'}, {DIK_X, 'x'},
    {DIK_C, 'c'}, {DIK_V, 'v'},     {DIK_B, 'b'},         {DIK_N, 'n'}, {DIK_M, 'm'}, {DIK_1, '1'}, {DIK_2, '2'},
    {DIK_3, '3'}, {DIK_4, '4'},     {DIK_5, '5'},         {DIK_6, '6'}, {DIK_7, '7'}, {DIK_8, '8'}, {DIK_9, '9'},
    {DIK_0, '0'}, {DIK_SPACE, ' '}, {DIK_UNDERLINE, '_'},
};

constexpr const char* kMouseRefusedText =
    "SetCooperativeLevel() returned DIERR_UNSUPPORTED.\nFor security reasons, background exclusive mouse\n"
    "access is not allowed.";

}  // namespace

// The distance in time is absolute, so a clock that was set back also lets the key through. With a
// press at 1000 and an interval of 200, a held key gives false at 1200 and true at 1201.
bool KeyRepeatGuard(BYTE keyState, float pressTime, float now, float intervalMs) {
  return (keyState & 0x80u) != 0 && std::fabs(now - pressTime) > intervalMs;
}

HRESULT D3DAppFramework::CreateDirectInput() {
  // Drops what an earlier call made, including one that failed halfway and left some objects
  // behind.
  ReleaseDirectInput();
  HRESULT status = DirectInput8Create(instance_, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                      reinterpret_cast<void**>(&directInput), nullptr);
  if (FAILED(status)) return status;
  status = directInput->CreateDevice(GUID_SysMouse, &mouseDevice, nullptr);
  if (FAILED(status)) return status;
  status = directInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, nullptr);
  if (FAILED(status)) return status;
  // DirectInput needs the data format before a device can be acquired.
  status = mouseDevice->SetDataFormat(&c_dfDIMouse2);
  if (FAILED(status)) return status;
  status = keyboardDevice->SetDataFormat(&c_dfDIKeyboard);
  if (FAILED(status)) return status;
  status = mouseDevice->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (status == DIERR_UNSUPPORTED) {
    MessageBoxA(window, kMouseRefusedText, "Mouse", MB_OK);
    return S_OK;
  }
  if (FAILED(status)) return status;
  status = keyboardDevice->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY);
  if (FAILED(status)) return status;
  // Failure is ignored here: a foreground device cannot be acquired while the window is not in
  // front, and the polls try again when a read fails.
  mouseDevice->Acquire();
  keyboardDevice->Acquire();
  return S_OK;
}

HRESULT D3DAppFramework::PollMouse() {
  if (mouseDevice == nullptr) return S_OK;
  DIMOUSESTATE2 state{};
  if (FAILED(mouseDevice->GetDeviceState(sizeof state, &state))) {
    Reacquire(*mouseDevice);
    return S_OK;
  }
  bool left = Held(state.rgbButtons[0]);
  bool right = Held(state.rgbButtons[1]);
  bool middle = Held(state.rgbButtons[2]);
  // Buttons count as up until a poll finds all three released; that last poll is masked too.
  if (swallowingButtons) {
    swallowingButtons = left || right || middle;
    left = right = middle = false;
  }
  // A click is the release: down at the last poll, up now. This must come before the down flags
  // are overwritten.
  leftClick = leftDown && !left ? 1 : 0;
  middleClick = middleDown && !middle ? 1 : 0;
  middleDown = middle;
  rightDown = right;
  leftDown = left;

  // While the right button is held the cursor and wheel total stand still, but the movement still
  // reaches mouseDx and mouseDy below.
  if (!right) {
    cursorX += 2 * state.lX;
    cursorY += 2 * state.lY;
    wheelTotal += state.lZ;
  }
  // Overrides the movement just added, pinning the cursor near the top right corner.
  if (InsideBuildingMode) {
    cursorX = screenWidth - 10;
    cursorY = 10;
  }
  // Keeps the cursor on the screen: at a width of 800, 805 becomes 799.
  if (cursorX >= screenWidth) cursorX = screenWidth - 1;
  if (cursorX <= 0) cursorX = 0;
  if (cursorY >= screenHeight) cursorY = screenHeight - 1;
  if (cursorY <= 0) cursorY = 0;

  mouseDx = state.lX;
  mouseDy = state.lY;
  wheelAbs = std::abs(state.lZ);
  // The horizontal sign is reversed, the vertical one is not: lX of 5 gives -1, lY of 5 gives 1.
  mouseDirX = state.lX > 0 ? -1 : (state.lX < 0 ? 1 : 0);
  mouseDirY = state.lY > 0 ? 1 : (state.lY < 0 ? -1 : 0);
  if (state.lZ > 1) {
    wheelDir = 1;
  } else if (state.lZ < -1) {
    wheelDir = -1;
  } else if (state.lZ == 0) {
    wheelDir = 0;
  }
  return S_OK;
}

// Clearing the down flags as well means that letting go of a held button later makes no click.
void D3DAppFramework::SwallowHeldMouseButtons() {
  swallowingButtons = leftDown || rightDown || middleDown;
  leftDown = rightDown = middleDown = 0;
  leftClick = middleClick = 0;
}

HRESULT D3DAppFramework::PollKeyboard() {
  if (keyboardDevice == nullptr) return S_OK;
  std::memset(keyState, 0, sizeof keyState);
  if (FAILED(keyboardDevice->GetDeviceState(sizeof keyState, keyState))) {
    std::memset(keyState, 0, sizeof keyState);  // no key is down this frame
    Reacquire(*keyboardDevice);
  }
  return S_OK;
}

void D3DAppFramework::ReleaseDirectInput() {
  // Devices are given up before their release, and the DirectInput object goes last. The null
  // pointers let the polls and a second call skip them.
  if (mouseDevice != nullptr) mouseDevice->Unacquire();
  if (keyboardDevice != nullptr) keyboardDevice->Unacquire();
  if (keyboardDevice != nullptr) keyboardDevice->Release();
  keyboardDevice = nullptr;
  if (mouseDevice != nullptr) mouseDevice->Release();
  mouseDevice = nullptr;
  if (directInput != nullptr) directInput->Release();
  directInput = nullptr;
}

// Gives at most one character per call, the first held key in table order, so Q and W together
// give 'q'. '#' means nothing was typed.
char D3DAppFramework::ReadTypedChar() {
  // After a character at 1000, calls up to 1115 give '#'; a key still held then repeats.
  if (std::fabs(LastTypedTime - GameClock) <= 115.0f) return '#';
  for (const TypedKey& key : kTypedKeys) {
    if ((keyState[key.code] & 0x80u) == 0) continue;
    keyPressTime[key.code] = GameClock;
    // The key reads as up for the rest of this frame, until PollKeyboard fills the array again.
    keyState[key.code] = 0;
    LastTypedTime = GameClock;
    return key.character;
  }
  return '#';
}
