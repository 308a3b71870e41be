/*
 * Gives callers a 32-bit pixel buffer for a window to draw in, then copies it to the window's SDL
 * surface. Lock finds or resizes the buffer and hands out a pointer into it; Unlock converts the
 * pixels to the surface's format and presents them. Both share a map keyed by window handle, so
 * drawing persists between calls while the client size stays the same.
 */
#include "platform/window/window_surfaces.h"

#include <SDL.h>

#include <map>
#include <vector>

namespace {

class SdlSurfaces final : public WindowSurfaces {
 public:
  bool Lock(HWND window, WindowSurface* surface) override {
    SDL_Window* native = static_cast<SDL_Window*>(NativeWindowOf(window));
    // SDL's window surface cannot be combined with OpenGL on one window, so the window of the
    // current context is refused.
    if (!native || !surface || SDL_GL_GetCurrentWindow() == native) return false;
    Prune();
    RECT client{};
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0) return false;
    Buffer& buffer = buffers_[window];
    if (buffer.width != client.right || buffer.height != client.bottom) {
      // A new size starts black, as a freshly painted window does.
      buffer.width = client.right;
      buffer.height = client.bottom;
      buffer.pixels.assign(static_cast<size_t>(buffer.width) * buffer.height, 0u);
    }
    // Points into the vector, so it holds only until a later Lock resizes or prunes this buffer.
    surface->pixels = buffer.pixels.data();
    surface->width = buffer.width;
    surface->height = buffer.height;
    surface->pitch = buffer.width * 4;
    return true;
  }

  void Unlock(HWND window) override {
    SDL_Window* native = static_cast<SDL_Window*>(NativeWindowOf(window));
    auto found = buffers_.find(window);
    if (!native || found == buffers_.end()) return;
    SDL_Surface* target = SDL_GetWindowSurface(native);
    if (!target) return;
    const Buffer& buffer = found->second;
    // The window may have changed size since Lock: a 640-pixel buffer row on a 600-pixel surface
    // copies 600, and the pitches step over the rest.
    const int width = std::min(buffer.width, target->w);
    const int height = std::min(buffer.height, target->h);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, buffer.pixels.data(), buffer.width * 4,
                      target->format->format, target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(native);
  }

 private:
  struct Buffer {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
  };

  // Buffers of windows that are gone.
  void Prune() {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      it = IsWindow(it->first) ? std::next(it) : buffers_.erase(it);
    }
  }

  std::map<HWND, Buffer> buffers_;
};

}  // namespace

WindowSurfaces& SdlWindowSurfaces() {
  static SdlSurfaces surfaces;
  return surfaces;
}

void AttachClientBuffer(WindowPixelBuffers& buffers, HWND window) {
  RECT client{};
  if (!GetClientRect(window, &client)) return;
  buffers.Attach(window, client.right, client.bottom);
}
