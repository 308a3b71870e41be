// The framework's fixed error messages and the box that shows them.
#pragma once

#include "platform/base/win_types.h"

// The window title, which is also the caption of every framework error box.
inline constexpr const char* kWindowTitle = "Game";

constexpr HRESULT kAppErrNoDirect3D = MakeStatus(0x82000001u);
constexpr HRESULT kAppErrNoCompatibleDevices = MakeStatus(0x82000003u);
constexpr HRESULT kAppErrNoWindowableDevices = MakeStatus(0x82000004u);
constexpr HRESULT kAppErrNoHardwareDevice = MakeStatus(0x82000005u);
constexpr HRESULT kAppErrHalNotCompatible = MakeStatus(0x82000006u);
constexpr HRESULT kAppErrNoWindowedHal = MakeStatus(0x82000007u);
constexpr HRESULT kAppErrNoDesktopHal = MakeStatus(0x82000008u);
constexpr HRESULT kAppErrNoHalThisMode = MakeStatus(0x82000009u);
constexpr HRESULT kAppErrNonZeroRefCount = MakeStatus(0x8200000Au);
constexpr HRESULT kAppErrMediaNotFound = MakeStatus(0x8200000Bu);
constexpr HRESULT kAppErrResetFailed = MakeStatus(0x8200000Cu);
constexpr HRESULT kErrOutOfVideoMemory = MakeStatus(0x8876017Cu);

// Kinds of box: the program will exit, or it switches to the reference device.
constexpr int kErrorKindExit = 1;
constexpr int kErrorKindSwitchToReference = 2;

// The message for a status code (the generic one for codes without their own).
const char* ErrorMessageText(HRESULT code);
// Shows the message for `code` with the suffix and icon of `kind` in a box without an
// owner, captioned with the window title. Returns `code`.
HRESULT ShowErrorMessage(HRESULT code, int kind);
