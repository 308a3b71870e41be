// Window handles and the keyboard focus. A handle names one window of the layer; the real
// window facet keeps its SDL window behind it, a headless window has none. Game code never
// sees the SDL type: it is passed as an opaque pointer.
#pragma once

#include "platform/base/win_types.h"

// Makes a handle for a window; `native` is the backend's window object (null: headless),
// `owner` the window it lives in (null for a top-level window).
HWND CreateWindowHandle(void* native, HWND owner = nullptr);
// The window a handle lives in; null for top-level windows and unknown handles.
HWND OwnerOf(HWND window);
// Forgets the handle; focus on it is dropped.
void DestroyWindowHandle(HWND window);
// The backend's window object behind a handle, null for headless windows and unknown handles.
void* NativeWindowOf(HWND window);
bool IsWindowHandle(HWND window);
// The handle whose backend window is `native`; null when none is.
HWND WindowOfNative(void* native);

// The window that receives keyboard input. SetFocus returns the window that had it.
HWND SetFocus(HWND window);
HWND GetFocus();
