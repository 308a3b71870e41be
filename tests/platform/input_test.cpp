// DirectInput style devices: creation and formats, cooperative levels, acquisition that
// follows the window's activation, the scripted twin, and the SDL backend's events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/input/scripted_input.h"
#include "platform/window/headless_windows.h"
#include "tests/platform/window_recorder.h"

namespace {

// A window of the recording class and a DirectInput object with both devices and their
// data formats, over whichever backends the test installed.
class DeviceFixture : public ::testing::Test {
 protected:
  // The derived fixture must choose its window and input backends before calling this, since the
  // window and both devices are created here. A failed ASSERT leaves only this function, so
  // members may stay null and TearDown has to cope with that.
  void MakeWindowAndDevices() {
    RegisterRecordingClass("Recording");
    window_ = CreateWindowExA(0, "Recording", "Game", WS_VISIBLE | WS_CAPTION, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    // Delivers the messages that creating the window left waiting, so they do not arrive in the
    // middle of a test.
    DispatchWaiting();
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<void**>(&input_),
                                 nullptr),
              DI_OK);
    ASSERT_EQ(input_->CreateDevice(GUID_SysMouse, &mouse_, nullptr), DI_OK);
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr), DI_OK);
    // A device needs a data format before it can be acquired. The format also fixes the size of
    // the state that GetDeviceState accepts later.
    ASSERT_EQ(mouse_->SetDataFormat(&c_dfDIMouse2), DI_OK);
    ASSERT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  }
  // Devices go before the object that created them, then the window, and its last messages are
  // dispatched while the window backend is still installed. The backends are reset last, so no
  // pointer to a fixture's member stays behind after the test.
  void TearDown() override {
    if (keyboard_) keyboard_->Release();
    if (mouse_) mouse_->Release();
    if (input_) input_->Release();
    DestroyWindow(window_);
    DispatchWaiting();
    SetInputBackend(nullptr);
    SetWindowBackend(nullptr);
  }

  HWND window_ = nullptr;
  // Each of these three pointers holds one reference, given back in TearDown.
  IDirectInput8A* input_ = nullptr;
  IDirectInputDevice8A* mouse_ = nullptr;
  IDirectInputDevice8A* keyboard_ = nullptr;
};

// The game's set-up over a headless window and the scripted twin.
class InputTest : public DeviceFixture {
 protected:
  void SetUp() override {
    // Both backends must be in place before the base fixture creates anything.
    SetWindowBackend(&windows_);
    SetInputBackend(&script_);
    MakeWindowAndDevices();
  }
  // Kept apart from SetUp so that a test can choose other levels or check the device before any
  // are set. Foreground access ties both devices to the activation of window_.
  void SetGameLevels() {
    ASSERT_EQ(mouse_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(keyboard_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY), DI_OK);
  }

  // The backends are installed by address, so they live in the fixture and outlast the TearDown
  // that uninstalls them.
  HeadlessWindows windows_;
  ScriptedInput script_;
};

TEST(InputConstants, KeepTheirDocumentedValues) {
  // HRESULT is signed and failures have the top bit set, so the cast is needed to compare with an
  // unsigned constant. The low part is a Win32 error number: 0x1E in 0x8007001E is 30.
  EXPECT_EQ(static_cast<std::uint32_t>(DIERR_INPUTLOST), 0x8007001Eu);
  EXPECT_EQ(static_cast<std::uint32_t>(DIERR_NOTACQUIRED), 0x8007000Cu);
  EXPECT_EQ(static_cast<std::uint32_t>(DIERR_UNSUPPORTED), 0x80004001u);
  EXPECT_EQ(DISCL_EXCLUSIVE | DISCL_FOREGROUND, 5u);
  EXPECT_EQ(DISCL_NOWINKEY, 0x10u);
  // Three 4-byte axes and eight button bytes make 20; the keyboard state is one byte for each of
  // 256 codes.
  EXPECT_EQ(c_dfDIMouse2.dwDataSize, 20u);
  EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);
  // The codes follow the PC scan codes, with 0x80 added for the extended keys: up is 0x48 + 0x80 =
  // 0xC8.
  const std::pair<BYTE, BYTE> keys[] = {
      {DIK_ESCAPE, 0x01}, {DIK_1, 0x02},     {DIK_0, 0x0B},         {DIK_Q, 0x10},  {DIK_RETURN, 0x1C},
      {DIK_A, 0x1E},      {DIK_Z, 0x2C},     {DIK_SPACE, 0x39},     {DIK_F1, 0x3B}, {DIK_F10, 0x44},
      {DIK_F11, 0x57},    {DIK_F12, 0x58},   {DIK_UNDERLINE, 0x93}, {DIK_UP, 0xC8}, {DIK_DOWN, 0xD0},
      {DIK_LEFT, 0xCB},   {DIK_RIGHT, 0xCD}, {DIK_DELETE, 0xD3},
  };
  for (const auto& [code, documented] : keys) EXPECT_EQ(code, documented);
}

// SDL scancodes name a physical position and not the letter printed on it, so Y and Z map straight
// across even on layouts that swap them.
TEST(ScancodeTable, MapsKeysByPosition) {
  const std::pair<SDL_Scancode, BYTE> sample[] = {
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
      {SDL_SCANCODE_RETURN, DIK_RETURN},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_F1, DIK_F1},
      {SDL_SCANCODE_F12, DIK_F12},
      {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_DOWN, DIK_DOWN},
      {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_RIGHT, DIK_RIGHT},
      {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
      {SDL_SCANCODE_Q, DIK_Q},
      {SDL_SCANCODE_Z, DIK_Z},
      {SDL_SCANCODE_Y, DIK_Y},
      {SDL_SCANCODE_1, DIK_1},
      {SDL_SCANCODE_0, DIK_0},
      {SDL_SCANCODE_SPACE, DIK_SPACE},
      {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
      {SDL_SCANCODE_RALT, DIK_RMENU},
      {SDL_SCANCODE_DELETE, DIK_DELETE},
      {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
      {SDL_SCANCODE_GRAVE, DIK_GRAVE},
      {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
  };
  for (const auto& [scancode, code] : sample) {
    EXPECT_EQ(DikFromScancode(scancode), code) << SDL_GetScancodeName(scancode);
  }
  // Unknown, negative and past-the-end scancodes all answer 0, which the next test shows no table
  // row uses as a code. The last one guards the upper bound of the lookup.
  EXPECT_EQ(DikFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(DikFromScancode(-1), 0);
  EXPECT_EQ(DikFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST(ScancodeTable, EachCodeHasOneKeyUnlessTwoNamesShareAPosition) {
  // These two codes are each reached from two SDL scancodes; every other code in the table must
  // have exactly one.
  const std::set<BYTE> shared = {DIK_BACKSLASH, DIK_MUTE};
  int count = 0;
  const ScancodeMapping* table = ScancodeTable(&count);
  ASSERT_GT(count, 100);  // the whole 105-key keyboard and the media keys
  std::map<BYTE, int> uses;
  std::set<int> scancodes;
  for (int i = 0; i < count; ++i) {
    EXPECT_NE(table[i].dik, 0);
    // The insertion reports false for a scancode seen before, so a duplicate row fails here.
    // Otherwise one of the two rows would be hidden from the lookup checked on the next line.
    EXPECT_TRUE(scancodes.insert(table[i].sdlScancode).second) << table[i].sdlScancode;
    EXPECT_EQ(DikFromScancode(table[i].sdlScancode), table[i].dik);
    ++uses[table[i].dik];
  }
  for (const auto& [code, times] : uses) {
    // The count is exact in both directions: a shared code that loses one of its two keys fails as
    // well as an ordinary code that gains one.
    EXPECT_EQ(times, shared.count(code) ? 2 : 1) << "code " << int(code);
  }
  // Every key the typed characters read has a key on the keyboard.
  for (BYTE code : {DIK_Q, DIK_P, DIK_A, DIK_L, DIK_Z, DIK_M, DIK_1, DIK_0, DIK_SPACE}) {
    EXPECT_TRUE(uses.count(code)) << int(code);
  }
}

TEST_F(InputTest, CreationChecksVersionInterfaceDeviceAndFormat) {
  void* out = nullptr;
  EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr)));
  // A device GUID is no interface, so creation fails and the output pointer must remain null. The
  // reverse mistake, an interface id given as a device, is tried below.
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &out, nullptr), DIERR_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  IDirectInputDevice8A* device = nullptr;
  EXPECT_EQ(input_->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(mouse_->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse_->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
  DIMOUSESTATE2 state{};
  SetGameLevels();
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  // DIMOUSESTATE is the shorter structure with four buttons. The size passed must match the format
  // that was set, or the read is refused before anything is written.
  EXPECT_EQ(mouse_->GetDeviceState(sizeof(DIMOUSESTATE), &state), DIERR_INVALIDPARAM);
  // This is a valid mouse format, so it is refused only because the device is acquired; a format
  // can be changed only while it is not.
  EXPECT_EQ(mouse_->SetDataFormat(&c_dfDIMouse), DIERR_ACQUIRED);
}

// The flags must hold exactly one of exclusive and nonexclusive, and exactly one of foreground and
// background. Missing or doubled choices are invalid parameters, whereas exclusive background
// access is a well-formed request that is not supported.
TEST_F(InputTest, CooperativeLevels) {
  const struct {
    bool mouse;
    DWORD flags;
    HRESULT expected;
  } cases[] = {
      {true, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
      {true, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
      {true, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
      {true, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {true, DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {false, DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, DI_OK},
      {false, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((c.mouse ? mouse_ : keyboard_)->SetCooperativeLevel(window_, c.flags), c.expected) << c.flags;
  }
  EXPECT_EQ(mouse_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  // The twin refusing exclusive access, as a system that allows no exclusive mouse does.
  script_.refuseExclusive = true;
  EXPECT_EQ(mouse_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_UNSUPPORTED);
  // Falling back to nonexclusive access must still work after the refusal.
  EXPECT_EQ(mouse_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
}

TEST_F(InputTest, ReadsNeedAcquisitionAndPlayTheScriptOnePollAtATime) {
  SetGameLevels();
  DIMOUSESTATE2 mouse{};
  BYTE keys[256];
  // Levels and format alone are not enough: until Acquire succeeds a read is refused and takes
  // nothing from the script.
  EXPECT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DIERR_NOTACQUIRED);
  EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  // An entry holds the x and y movement, the wheel and a mask of buttons. The 0x86 in the next
  // entry has bits 1, 2 and 7 set, so those three buttons read as down.
  script_.QueueMouse({5, -3, 120, 0x01});
  script_.QueueMouse({0, 0, -240, 0x86});
  script_.QueueKeys({DIK_A, DIK_ESCAPE});
  EXPECT_EQ(mouse_->Acquire(), DI_OK);
  // Acquiring twice is harmless and reports that nothing changed. It is not counted: a single
  // Unacquire further down releases the mouse.
  EXPECT_EQ(mouse_->Acquire(), DI_NOEFFECT);
  EXPECT_TRUE(script_.mouseCaptured);
  EXPECT_EQ(keyboard_->Acquire(), DI_OK);

  ASSERT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
  EXPECT_EQ(mouse.lX, 5);
  EXPECT_EQ(mouse.lY, -3);
  EXPECT_EQ(mouse.lZ, 120);
  EXPECT_EQ(mouse.rgbButtons[0], 0x80);
  EXPECT_EQ(mouse.rgbButtons[1], 0);
  // Each successful read takes the next entry and replaces the state: the wheel reads -240 rather
  // than a sum with 120, and button 0 is up again.
  ASSERT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
  EXPECT_EQ(mouse.lZ, -240);
  EXPECT_EQ(mouse.rgbButtons[0], 0);
  EXPECT_EQ(mouse.rgbButtons[1], 0x80);
  EXPECT_EQ(mouse.rgbButtons[2], 0x80);
  EXPECT_EQ(mouse.rgbButtons[7], 0x80);
  ASSERT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DI_OK);  // the script has run out
  EXPECT_EQ(mouse.lX, 0);
  EXPECT_EQ(mouse.rgbButtons[1], 0);

  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  // Checks all 256 codes, so a key that is set by mistake is caught as well as one that is
  // missing.
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(keys[code], (code == DIK_A || code == DIK_ESCAPE) ? 0x80 : 0) << code;
  }
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0);

  EXPECT_EQ(mouse_->Unacquire(), DI_OK);
  EXPECT_FALSE(script_.mouseCaptured);
  EXPECT_EQ(mouse_->Unacquire(), DI_NOEFFECT);
}

TEST_F(InputTest, FocusLossLosesForegroundInputUntilTheWindowIsActiveAgain) {
  SetGameLevels();
  ASSERT_EQ(mouse_->Acquire(), DI_OK);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  windows_.Activate(window_, false);
  // The loss of activation reaches the devices through the window's messages, so it takes effect
  // only once they are dispatched.
  DispatchWaiting();
  EXPECT_FALSE(script_.mouseCaptured);  // the mouse is given back at once
  DIMOUSESTATE2 mouse{};
  BYTE keys[256];
  EXPECT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DIERR_INPUTLOST);
  EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
  // Acquiring again while another window has the focus is refused, so a loop that acquires
  // as long as the input is lost ends.
  EXPECT_EQ(mouse_->Acquire(), DIERR_OTHERAPPHASPRIO);
  // The refused Acquire has changed the answer from DIERR_INPUTLOST to DIERR_NOTACQUIRED, which is
  // what lets such a loop finish.
  EXPECT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DIERR_NOTACQUIRED);
  windows_.Activate(window_, true);
  DispatchWaiting();
  // Becoming active again does not restore the devices; each must be acquired anew.
  EXPECT_EQ(mouse_->Acquire(), DI_OK);
  EXPECT_EQ(keyboard_->Acquire(), DI_OK);
  EXPECT_EQ(mouse_->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
  EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
}

TEST_F(InputTest, BackgroundDevicesKeepReadingWithoutTheFocus) {
  ASSERT_EQ(keyboard_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  windows_.Activate(window_, false);
  DispatchWaiting();
  BYTE keys[256];
  // Background access needs no second Acquire, as the lost activation never took the device away.
  EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
}

// The SDL backend gathers pushed SDL events as the window facet pumps them.
class SdlInputTest : public DeviceFixture {
 protected:
  void SetUp() override {
    // Null selects the default backends, here the SDL ones, in place of the headless window and
    // the script.
    SetWindowBackend(nullptr);
    SetInputBackend(nullptr);
    SetSdlWindowsOpenGl(false);  // no OpenGL library: it keeps allocations to the end
    MakeWindowAndDevices();
    // Focus events of the offscreen driver do not decide these tests.
    mouse_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    keyboard_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  }
  // SDL copies the event into its queue, so a local is enough. It returns 1 when the event was
  // added and 0 when a filter dropped it.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
  void Motion(int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    Push(event);
  }
  void Wheel(float notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    // The whole-number field loses fractions: half a notch becomes 0 here and survives only in
    // preciseY.
    event.wheel.y = static_cast<Sint32>(notches);
    event.wheel.preciseY = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
  }
  void Button(Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    Push(event);
  }
  void Key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    Push(event);
  }
  // Dispatching comes first because pumping the window is what collects the SDL events. That
  // gathers the keyboard's events too, so tests call this before they read the keys.
  DIMOUSESTATE2 PollMouse() {
    DispatchWaiting();
    DIMOUSESTATE2 state{};
    EXPECT_EQ(mouse_->GetDeviceState(sizeof(state), &state), DI_OK);
    return state;
  }
};

TEST_F(SdlInputTest, MovementAndWheelAddUpBetweenPolls) {
  // Clears whatever movement came before, so the sums below start at zero.
  PollMouse();
  Motion(3, 4);
  Motion(2, -1);
  Wheel(1);
  Wheel(1);
  DIMOUSESTATE2 state = PollMouse();
  // 3 + 2 across and 4 - 1 down: movements between two reads add up instead of replacing each
  // other.
  EXPECT_EQ(state.lX, 5);
  EXPECT_EQ(state.lY, 3);
  EXPECT_EQ(state.lZ, 2 * kWheelUnitsPerNotch);
  state = PollMouse();  // read once only
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lZ, 0);
  Wheel(-1);
  EXPECT_EQ(PollMouse().lZ, -kWheelUnitsPerNotch);
  Wheel(0.5f);  // a smooth wheel: half a notch
  EXPECT_EQ(PollMouse().lZ, kWheelUnitsPerNotch / 2);
}

TEST_F(SdlInputTest, ButtonsAndKeysAreHeldFromPressToRelease) {
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_MIDDLE, true);
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_UP, true);
  DIMOUSESTATE2 state = PollMouse();
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0x80);
  EXPECT_EQ(state.rgbButtons[2], 0x80);
  BYTE keys[256];
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_RETURN], 0x80);
  EXPECT_EQ(keys[DIK_UP], 0x80);
  EXPECT_EQ(keys[DIK_DOWN], 0);
  Button(SDL_BUTTON_RIGHT, false);
  Key(SDL_SCANCODE_UP, false);
  // Only the released button and key may change; those without a new event must still read as
  // down.
  state = PollMouse();
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0);
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_RETURN], 0x80);
  EXPECT_EQ(keys[DIK_UP], 0);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_MIDDLE, false);
  Key(SDL_SCANCODE_RETURN, false);
  // Gathers the releases, so no button or key is left down at the end.
  PollMouse();
}

// A tap shorter than the time between two reads: down at the read after it, once.
TEST_F(SdlInputTest, APressReleasedBeforeTheNextReadReadsDownOnce) {
  PollMouse();
  BYTE keys[256];
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, false);
  EXPECT_EQ(PollMouse().rgbButtons[0], 0x80);
  // The read of the mouse above must not use up the keyboard's tap: each device keeps its short
  // presses until its own state is read.
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0x80);
  EXPECT_EQ(PollMouse().rgbButtons[0], 0);
  ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0);
}

}  // namespace
