/*
 * Offers DirectInput 8 mouse and keyboard devices on top of an InputBackend, which does the actual
 * reading. DirectInput8Create gives an object whose CreateDevice makes the devices; each is then
 * given a data format, optionally a cooperative level, and acquired before its state can be read.
 * The live devices are kept in one shared set, so that a single activation observer can take input
 * away from foreground devices when their window is deactivated. Objects are reference counted and
 * delete themselves on the last Release.
 */
#include "platform/input/dinput.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

InputBackend* g_backend = nullptr;

// Looked up on every call, so a backend set later also serves existing devices. Without one, SDL
// input is used.
InputBackend& Backend() { return g_backend ? *g_backend : SdlInput(); }

constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = MakeStatus(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = MakeStatus(0x80070481u);
constexpr HRESULT DIERR_NOAGGREGATION = MakeStatus(0x80040110u);

class Device;
// Holds plain pointers without a reference; the destructor of Device takes its own entry out.
std::set<Device*>& LiveDevices() {
  static std::set<Device*> devices;
  return devices;
}

class Device final : public IDirectInputDevice8A {
 public:
  explicit Device(InputDevice kind) : kind_(kind) {
    LiveDevices().insert(this);
    // The first live device registers the observer for all of them. While the loop inside it runs,
    // no device may be created or destroyed, since that would change the set being walked.
    if (LiveDevices().size() == 1) {
      observer_ = AddActivationObserver([](HWND window, bool active) {
        if (active) return;
        for (Device* device : LiveDevices()) device->WindowDeactivated(window);
      });
    }
  }

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is copied because the member is gone after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    if (acquired_) return DIERR_ACQUIRED;
    if (!format) return DIERR_INVALIDPARAM;
    const DWORD size = format->dwDataSize;
    // Only the total size is compared, not the individual objects of the format. It later fixes
    // how many bytes GetDeviceState writes.
    const bool fits =
        kind_ == InputDevice::Mouse ? (size == sizeof(DIMOUSESTATE) || size == sizeof(DIMOUSESTATE2)) : size == 256;
    if (!fits) return DIERR_INVALIDPARAM;
    dataSize_ = size;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    if (acquired_) return DIERR_ACQUIRED;
    const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    // Equal values mean that both flags of the pair were given or neither; exactly one is
    // required, here and in the next test.
    if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0)) return DIERR_INVALIDPARAM;
    if (foreground == ((flags & DISCL_BACKGROUND) != 0)) return DIERR_INVALIDPARAM;
    if (foreground && !IsWindow(window)) return DIERR_INVALIDPARAM;
    if (exclusive && kind_ == InputDevice::Mouse && !foreground) return DIERR_UNSUPPORTED;
    if (exclusive && !Backend().GrantsExclusive(kind_)) return DIERR_UNSUPPORTED;
    // Stored only after every check, so a refused call leaves the earlier level in force.
    window_ = window;
    flags_ = flags;
    return DI_OK;
  }

  HRESULT Acquire() override {
    if (dataSize_ == 0) return DIERR_INVALIDPARAM;
    if (Foreground() && GetActiveWindow() != window_) return DIERR_OTHERAPPHASPRIO;
    // Acquiring again clears a pending loss, even one that no read has reported yet.
    lost_ = false;
    if (acquired_) return DI_NOEFFECT;
    acquired_ = true;
    // Reached only on the change from unacquired to acquired, and Unacquire mirrors this, so the
    // backend is not told twice in a row.
    Backend().Acquired(kind_, (flags_ & DISCL_EXCLUSIVE) != 0);
    return DI_OK;
  }

  HRESULT Unacquire() override {
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    Backend().Unacquired(kind_);
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (!data || dataSize_ == 0 || size != dataSize_) return DIERR_INVALIDPARAM;
    // Tested before acquired_, because a device that lost its input is also unacquired. The loss
    // is reported once; later reads return DIERR_NOTACQUIRED until Acquire succeeds.
    if (lost_) {
      lost_ = false;
      return DIERR_INPUTLOST;
    }
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (kind_ == InputDevice::Mouse) {
      // The larger structure is always read. DIMOUSESTATE is its leading part with fewer buttons,
      // so copying the first bytes serves both formats.
      DIMOUSESTATE2 state{};
      Backend().ReadMouse(&state);
      std::memcpy(data, &state, size);
    } else {
      BYTE keys[256] = {};
      Backend().ReadKeyboard(keys);
      std::memcpy(data, keys, sizeof(keys));
    }
    return DI_OK;
  }

  // A foreground device loses its window's activation: it is unacquired, and the next read
  // says the input was lost.
  void WindowDeactivated(HWND window) {
    // Background devices and those tied to another window keep their input.
    if (!acquired_ || !Foreground() || window != window_) return;
    Unacquire();
    lost_ = true;
  }

 private:
  // Private, so that devices end through Release. An acquired device is given back to the backend
  // first, and the last one to go removes the observer.
  ~Device() override {
    Unacquire();
    LiveDevices().erase(this);
    if (LiveDevices().empty()) RemoveActivationObserver(observer_);
  }

  bool Foreground() const { return (flags_ & DISCL_FOREGROUND) != 0; }

  InputDevice kind_;
  ULONG references_ = 1;
  DWORD dataSize_ = 0;
  // With these defaults a device can be acquired without any call to SetCooperativeLevel.
  DWORD flags_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  HWND window_ = nullptr;
  bool acquired_ = false;
  bool lost_ = false;
  // Shared, because the device that registers the observer need not be the one that removes it.
  static inline int observer_ = 0;
};

class DirectInput final : public IDirectInput8A {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The result is cleared before the other checks, so a failed call leaves null. A new device
  // starts with one reference, which belongs to the caller.
  HRESULT CreateDevice(REFGUID device, IDirectInputDevice8A** out, IUnknown* outer) override {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (device == GUID_SysMouse) {
      *out = new Device(InputDevice::Mouse);
    } else if (device == GUID_SysKeyboard) {
      *out = new Device(InputDevice::Keyboard);
    } else {
      return DIERR_DEVICENOTREG;
    }
    return DI_OK;
  }

 private:
  ~DirectInput() override = default;
  ULONG references_ = 1;
};

}  // namespace

// These formats list no objects; SetDataFormat needs just the data size from them.
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 0, 0, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), 0, 0, sizeof(DIMOUSESTATE2), 0, nullptr};
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, 0, 256, 0, nullptr};

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID interfaceId, void** out, IUnknown* outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  // Only the exact version passes: lower ones are reported as old, higher ones as beta.
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (!(interfaceId == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  *out = static_cast<IDirectInput8A*>(new DirectInput());
  return DI_OK;
}

// The backend is not owned and must outlive its use here; null returns to SDL input.
void SetInputBackend(InputBackend* backend) { g_backend = backend; }
