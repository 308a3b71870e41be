// DirectInput 8 style mouse and keyboard: the system mouse with relative movement, wheel and
// eight buttons, and the keyboard's 256 key bytes indexed by DirectInput key codes. Devices
// set to foreground access follow the active window: when it loses the focus they are
// unacquired and their next read reports the input lost. The real backend reads SDL's events
// (sdl_input.cpp); the scripted twin plays one state per poll (scripted_input.h).
#pragma once

#include "platform/base/win_types.h"
#include "platform/input/dik_codes.h"
#include "platform/window/window.h"

// Identifiers of this layer's own making: they only need to differ from each other.
inline constexpr GUID GUID_SysMouse{0xB81E0101u, 0x0001, 0x0001, {0x42, 0x52, 0x4D, 0x49, 0x4E, 0x50, 0x55, 0x54}};
inline constexpr GUID GUID_SysKeyboard{0xB81E0102u, 0x0001, 0x0001, {0x42, 0x52, 0x4D, 0x49, 0x4E, 0x50, 0x55, 0x54}};
inline constexpr GUID IID_IDirectInput8A{0xB81E0103u, 0x0001, 0x0001, {0x42, 0x52, 0x4D, 0x49, 0x4E, 0x50, 0x55, 0x54}};
#define IID_IDirectInput8 IID_IDirectInput8A

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;                                  // S_FALSE
constexpr HRESULT DIERR_UNSUPPORTED = MakeStatus(0x80004001u);      // E_NOTIMPL
constexpr HRESULT DIERR_NOINTERFACE = MakeStatus(0x80004002u);      // E_NOINTERFACE
constexpr HRESULT DIERR_GENERIC = MakeStatus(0x80004005u);          // E_FAIL
constexpr HRESULT DIERR_OTHERAPPHASPRIO = MakeStatus(0x80070005u);  // E_ACCESSDENIED
constexpr HRESULT DIERR_NOTACQUIRED = MakeStatus(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = MakeStatus(0x8007001Eu);
constexpr HRESULT DIERR_INVALIDPARAM = MakeStatus(0x80070057u);  // E_INVALIDARG
constexpr HRESULT DIERR_DEVICENOTREG = MakeStatus(0x80040154u);
constexpr HRESULT DIERR_ACQUIRED = MakeStatus(0x800700AAu);

constexpr DWORD DISCL_EXCLUSIVE = 0x00000001u;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002u;
constexpr DWORD DISCL_FOREGROUND = 0x00000004u;
constexpr DWORD DISCL_BACKGROUND = 0x00000008u;
constexpr DWORD DISCL_NOWINKEY = 0x00000010u;

// A data format as SetDataFormat takes it; only the size of the device state is read here.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
  const void* rgodf;
};
extern const DIDATAFORMAT c_dfDIMouse;     // 3 axes, 4 buttons: 16 bytes
extern const DIDATAFORMAT c_dfDIMouse2;    // 3 axes, 8 buttons: 20 bytes
extern const DIDATAFORMAT c_dfDIKeyboard;  // 256 key bytes

// Movement since the previous read, in mickeys (x right, y down) and wheel units (120 a notch,
// positive forward); a button byte has 0x80 while the button is held (0 left, 1 right, 2 middle).
struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
};
struct DIMOUSESTATE2 {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20);
constexpr int kWheelUnitsPerNotch = 120;

class IUnknown {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

class IDirectInputDevice8A : public IUnknown {
 public:
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
};
using IDirectInputDevice8 = IDirectInputDevice8A;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8A*;

class IDirectInput8A : public IUnknown {
 public:
  virtual HRESULT CreateDevice(REFGUID device, IDirectInputDevice8A** out, IUnknown* outer) = 0;
};
using IDirectInput8 = IDirectInput8A;
using LPDIRECTINPUT8 = IDirectInput8A*;

// Creates the DirectInput object (interface IID_IDirectInput8A, version 0x0800).
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId, void** out, IUnknown* outer);

// ---- Backends ---------------------------------------------------------------------------------

enum class InputDevice { Mouse, Keyboard };

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Whether exclusive access to the device is granted at all.
  virtual bool GrantsExclusive(InputDevice device) = 0;
  // The device was acquired (exclusive: the mouse is captured in relative mode) or released.
  virtual void Acquired(InputDevice device, bool exclusive) = 0;
  virtual void Unacquired(InputDevice device) = 0;
  // The movement since the last read and the buttons held now.
  virtual void ReadMouse(DIMOUSESTATE2* state) = 0;
  // 0x80 for each key held, by DirectInput key code.
  virtual void ReadKeyboard(BYTE keys[256]) = 0;
};

// Installs a backend; nullptr goes back to the real one (SDL).
void SetInputBackend(InputBackend* backend);
InputBackend& SdlInput();
