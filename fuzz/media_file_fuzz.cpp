// Any bytes as a media file for the media window: opening, playing and decoding its
// pictures and sound never fault, and the window ends stopped or not ready.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/dsound.h"
#include "platform/clock/manual_clock.h"
#include "platform/media/media_window.h"
#include "platform/window/window_handles.h"

// Writes the input to a temporary file, since the media window opens its media by path, and plays
// it against a manual clock, so no real time passes. Input the window refuses to open skips
// playback, but the windows and the file are still removed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Static because it stays installed as the clock source after the function returns.
  static ManualClock clock;
  SetClockSource(&clock);
  SetAudioBackend(&SilentAudio());
  char path[] = "/tmp/brinemoor-media-fuzz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    HWND parent = CreateWindowHandle(nullptr);
    HWND window = MCIWndCreateA(parent, nullptr, WS_CHILD | MCIWNDF_NOTIFYMODE, nullptr);
    if (MCIWndOpen(window, path, 0) == 0) {
      MCIWndSetZoom(window, 50);
      MCIWndPlay(window);
      const DWORD length = static_cast<DWORD>(MCIWndGetLength(window));
      for (int step = 0; step < 8; ++step) {
        // Eight steps always pass the end: a length of 1000 gives steps of 167, 1336 in total. The
        // + 1 keeps the clock moving when the length is 0. This is why the mode must be stopped
        // afterwards.
        clock.Advance(length / 6 + 1);
        PumpMediaWindows();
      }
      if (const MediaFrame* frame = LatestMediaFrame(window))
        if (frame->rgba.size() != static_cast<size_t>(frame->width) * frame->height * 4) __builtin_trap();
      if (MCIWndGetMode(window, nullptr, 0) != MCI_MODE_STOP) __builtin_trap();
    }
    MCIWndDestroy(window);
    DestroyWindowHandle(parent);
    TakeMediaNotifications();
  }
  unlink(path);
  return 0;
}
