// A hidden window for the OpenGL backend, behind a window handle: what tests, benchmarks
// and tools use until the window facet provides the game's own window.
#pragma once

#include "platform/base/win_types.h"

// Creates a hidden SDL window that can hold an OpenGL 3.3 core context; null when the
// video system cannot make one (the reason is in SDL's error text).
HWND CreateHiddenGraphicsWindow(int width, int height);
void DestroyHiddenGraphicsWindow(HWND window);
