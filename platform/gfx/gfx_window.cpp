/*
 * Pairs an SDL window with a window handle: creation wraps one in the other, and destruction
 * undoes both.
 */
#include "platform/gfx/gfx_window.h"

#include <SDL2/SDL.h>

#include "platform/window/sdl_events.h"
#include "platform/window/window_handles.h"

HWND CreateHiddenGraphicsWindow(int width, int height) {
  if (!EnsureSdlVideo()) return nullptr;
  SDL_Window* window = SDL_CreateWindow("Brinemoor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) return nullptr;
  return CreateWindowHandle(window);
}

void DestroyHiddenGraphicsWindow(HWND window) {
  // Looked up first, since the handle cannot lead to the SDL window once it is destroyed.
  auto* native = static_cast<SDL_Window*>(NativeWindowOf(window));
  DestroyWindowHandle(window);
  if (native != nullptr) SDL_DestroyWindow(native);
}
