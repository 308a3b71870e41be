/*
 * Keeps the state of a media player for each window handle and carries out the MCIWnd calls on it
 * through a MediaSource. The calls find their window in one shared map; playback and volume
 * changes also need a file opened by MCIWndOpen. During play the position is worked out from the
 * clock, and PumpMediaWindows has to be called repeatedly to fetch pictures and notice the end. A
 * stop is reported to the parent through a hook or, without one, through a queue that
 * TakeMediaNotifications empties.
 */
#include "platform/media/media_window.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/clock/clock.h"
#include "platform/files/files.h"
#include "platform/window/window_handles.h"

namespace {

struct MediaWindow {
  HWND parent = nullptr;
  DWORD style = 0;
  std::unique_ptr<MediaSource> source;
  MediaSource::Info info;
  LONG mode = MCI_MODE_NOT_READY;
  DWORD positionMs = 0;  // where the media stands while not playing
  DWORD startClock = 0;  // timeGetTime when playing began at startPosition
  DWORD startPosition = 0;
  int volume = 1000;
  int zoom = 100;
  MediaFrame frame;
};

// A std::map leaves its elements in place, so a pointer from Find stays valid until that window is
// erased, even when others are added.
std::map<HWND, MediaWindow>& Windows() {
  static std::map<HWND, MediaWindow> windows;
  return windows;
}

MediaBackend* g_backend = nullptr;
MediaPostHook g_hook = nullptr;
void* g_hookContext = nullptr;
std::deque<PostedMessage>& Queue() {
  static std::deque<PostedMessage> queue;
  return queue;
}

MediaWindow* Find(HWND window) {
  auto it = Windows().find(window);
  return it == Windows().end() ? nullptr : &it->second;
}

// Started at position 2000 when the clock read 10000, a window stands at 2500 when it reads 10500.
// The unsigned difference stays right when the clock wraps round to zero.
DWORD PositionNow(const MediaWindow& w) {
  if (w.mode != MCI_MODE_PLAY) return w.positionMs;
  const DWORD at = w.startPosition + static_cast<DWORD>(timeGetTime() - w.startClock);
  return at < w.info.lengthMs ? at : w.info.lengthMs;
}

void Post(HWND window, const MediaWindow& w, LONG mode) {
  if (!(w.style & MCIWNDF_NOTIFYMODE) || !w.parent) return;
  const PostedMessage message{w.parent, MCIWNDM_NOTIFYMODE, reinterpret_cast<std::uintptr_t>(window), mode};
  if (g_hook)
    g_hook(message, g_hookContext);
  else
    Queue().push_back(message);
}

// Stops playing at the current position; the parent hears of it once.
void EnterStopped(HWND window, MediaWindow& w) {
  // Has to come before the mode changes, because PositionNow follows the clock only in play mode.
  w.positionMs = PositionNow(w);
  const bool changed = w.mode == MCI_MODE_PLAY || w.mode == MCI_MODE_PAUSE;
  w.mode = MCI_MODE_STOP;
  if (changed) Post(window, w, MCI_MODE_STOP);
}

// Zoom is a percentage of the file's own size: a width of 320 at 150 becomes 480. Files without
// pictures have width 0 and are passed over.
void ApplyZoom(MediaWindow& w) {
  if (w.source && w.info.width > 0) w.source->SetPictureSize(w.info.width * w.zoom / 100, w.info.height * w.zoom / 100);
}

// The window with an open file, or null with the error to answer.
MediaWindow* Opened(HWND window, LONG& error) {
  MediaWindow* w = Find(window);
  error = !w ? MCIERR_INVALID_DEVICE_ID : !w->source ? MCIERR_UNSUPPORTED_FUNCTION : 0;
  return error ? nullptr : w;
}

std::string InCurrentDirectory(const char* file) {
  const std::string name = NativePath(file);
  if (!name.empty() && name[0] == '/') return name;
  char cwd[1024];
  const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  // 0 means failure, and a count of at least the buffer size means the path did not fit; the name
  // is then used as it stands.
  if (n == 0 || n >= sizeof cwd) return name;
  return NativePath(cwd) + "/" + name;
}

}  // namespace

void SetMediaBackend(MediaBackend* backend) { g_backend = backend; }

void SetMediaPostHook(MediaPostHook hook, void* context) {
  g_hook = hook;
  g_hookContext = context;
}

std::vector<PostedMessage> TakeMediaNotifications() {
  std::vector<PostedMessage> out(Queue().begin(), Queue().end());
  Queue().clear();
  return out;
}

HWND MCIWndCreateA(HWND parent, void*, DWORD style, const char* file) {
  HWND window = CreateWindowHandle(nullptr, parent);
  MediaWindow& w = Windows()[window];
  w.parent = parent;
  w.style = style;
  // A failed opening is not reported: the window is returned all the same, in the not ready mode.
  if (file && *file) MCIWndOpen(window, file, 0);
  return window;
}

bool IsMediaWindow(HWND window) { return Find(window) != nullptr; }

LONG MCIWndOpen(HWND window, const char* file, UINT) {
  MediaWindow* w = Find(window);
  if (!w) return MCIERR_INVALID_DEVICE_ID;
  if (!file || !*file) return MCIERR_FILE_NOT_FOUND;
  // The old file goes before the new one is tried, so a failed opening leaves the window without a
  // file.
  MCIWndClose(window);
  auto source = (g_backend ? *g_backend : FfmpegMedia()).MakeSource();
  MediaSource::Info info;
  const LONG status = source->Open(InCurrentDirectory(file), info);
  if (status != 0) return status;
  w->source = std::move(source);
  w->info = info;
  w->mode = MCI_MODE_STOP;
  w->positionMs = 0;
  w->frame = MediaFrame{};
  // Volume and zoom belong to the window and outlast its files, so each new source has to be told
  // them.
  w->source->SetVolume(w->volume);
  ApplyZoom(*w);
  return 0;
}

LONG MCIWndPlay(HWND window) {
  LONG error = 0;
  MediaWindow* w = Opened(window, error);
  if (!w) return error;
  DWORD from = PositionNow(*w);
  if (from >= w->info.lengthMs) from = 0;  // played to its end: from the start again
  const LONG status = w->source->Play(from);
  if (status != 0) return status;
  w->mode = MCI_MODE_PLAY;
  w->startPosition = from;
  // Read after the source has started, so the time its Play call takes does not count as played.
  w->startClock = timeGetTime();
  return 0;
}

// Pausing posts nothing to the parent, and is a successful no-op unless the window is playing.
LONG MCIWndPause(HWND window) {
  LONG error = 0;
  MediaWindow* w = Opened(window, error);
  if (!w) return error;
  if (w->mode != MCI_MODE_PLAY) return 0;
  const LONG status = w->source->Pause();
  if (status != 0) return status;
  w->positionMs = PositionNow(*w);
  w->mode = MCI_MODE_PAUSE;
  return 0;
}

LONG MCIWndResume(HWND window) {
  LONG error = 0;
  MediaWindow* w = Opened(window, error);
  if (!w) return error;
  if (w->mode != MCI_MODE_PAUSE) return 0;
  const LONG status = w->source->Play(w->positionMs);
  if (status != 0) return status;
  w->mode = MCI_MODE_PLAY;
  w->startPosition = w->positionMs;
  w->startClock = timeGetTime();
  return 0;
}

LONG MCIWndStop(HWND window) {
  LONG error = 0;
  MediaWindow* w = Opened(window, error);
  if (!w) return error;
  const LONG status = w->source->Stop();
  if (status != 0) return status;
  EnterStopped(window, *w);
  return 0;
}

LONG MCIWndClose(HWND window) {
  MediaWindow* w = Find(window);
  if (!w) return MCIERR_INVALID_DEVICE_ID;
  w->source.reset();  // closing never notifies
  w->info = MediaSource::Info{};
  w->mode = MCI_MODE_NOT_READY;
  w->positionMs = 0;
  w->frame = MediaFrame{};
  return 0;
}

LONG MCIWndSetVolume(HWND window, int volume) {
  LONG error = 0;
  MediaWindow* w = Opened(window, error);
  if (!w) return error;
  if (volume < 0 || volume > 1000) return MCIERR_OUTOFRANGE;
  const LONG status = w->source->SetVolume(volume);
  if (status == 0) w->volume = volume;
  return status;
}

LONG MCIWndGetVolume(HWND window) {
  MediaWindow* w = Find(window);
  return w ? w->volume : 0;
}

// Unlike the volume, the zoom can be set with no file open; MCIWndOpen applies it later.
LONG MCIWndSetZoom(HWND window, int percent) {
  MediaWindow* w = Find(window);
  if (!w) return MCIERR_INVALID_DEVICE_ID;
  if (percent <= 0 || percent > 1000) return MCIERR_OUTOFRANGE;
  w->zoom = percent;
  ApplyZoom(*w);
  return 0;
}

LONG MCIWndGetZoom(HWND window) {
  MediaWindow* w = Find(window);
  return w ? w->zoom : 0;
}

LONG MCIWndGetMode(HWND window, char* text, UINT textSize) {
  MediaWindow* w = Find(window);
  const LONG mode = w ? w->mode : MCI_MODE_NOT_READY;
  if (text && textSize) {
    const char* name = mode == MCI_MODE_PLAY    ? "playing"
                       : mode == MCI_MODE_PAUSE ? "paused"
                       : mode == MCI_MODE_STOP  ? "stopped"
                                                : "not ready";
    std::snprintf(text, textSize, "%s", name);
  }
  return mode;
}

LONG MCIWndGetLength(HWND window) {
  MediaWindow* w = Find(window);
  return w ? static_cast<LONG>(w->info.lengthMs) : 0;
}

LONG MCIWndGetPosition(HWND window) {
  MediaWindow* w = Find(window);
  return w ? static_cast<LONG>(PositionNow(*w)) : 0;
}

LONG MCIWndDestroy(HWND window) {
  if (!Find(window)) return MCIERR_INVALID_DEVICE_ID;
  MCIWndClose(window);
  Windows().erase(window);
  DestroyWindowHandle(window);
  return 0;
}

void DestroyMediaWindowsOf(HWND parent) {
  std::vector<HWND> children;
  for (auto& [window, w] : Windows())
    if (w.parent == parent) children.push_back(window);
  // Destroying erases from the map, which would break the loop above, so the handles are gathered
  // first.
  for (HWND child : children) MCIWndDestroy(child);
}

// Null until a picture has been converted. The pointer leads to the window's own frame, which
// later pumps overwrite and closing clears.
const MediaFrame* LatestMediaFrame(HWND window) {
  MediaWindow* w = Find(window);
  return w && w->frame.width > 0 ? &w->frame : nullptr;
}

void PumpMediaWindows() {
  for (auto& [window, w] : Windows()) {
    if (w.mode != MCI_MODE_PLAY || !w.source) continue;
    const DWORD at = PositionNow(w);
    // The serial goes up only with a new picture, so an unchanged one means the same picture.
    if (w.source->Advance(at, w.frame)) ++w.frame.serial;
    // Tested after Advance, so pictures due by the end are still fetched before the stop.
    if (at >= w.info.lengthMs) {
      w.source->Stop();
      EnterStopped(window, w);  // the end of the media
    }
  }
}
