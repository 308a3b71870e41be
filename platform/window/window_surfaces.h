// Pixels for GDI text on windows (install one with SetWindowSurfaces). The SDL provider draws
// into a 32-bit buffer the size of the client area and shows it on the window when the device
// context is released, as long as no OpenGL context owns the window.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

WindowSurfaces& SdlWindowSurfaces();

// For headless windows: gives the window a pixel buffer the size of its client area.
void AttachClientBuffer(WindowPixelBuffers& buffers, HWND window);
