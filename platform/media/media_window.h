// The media window of Video for Windows: a child window that opens a video or sound file,
// plays, pauses, resumes and stops it, sets its volume (0..1000) and its zoom (per cent
// of the picture's own size), and tells its parent window when it has stopped (at the end
// of the media or after a stop; never after a pause or a close) with the mode
// notification, mode stopped (525). Every command answers 0 on success and an MCI error
// code otherwise.
//
// The rules live here once; a MediaBackend only decodes and plays: FFmpeg's libraries
// (video to RGBA frames scaled by the zoom, the sound through the audio facet;
// ffmpeg_media.cpp) or the headless RecordedMedia that records the commands and plays
// files of scripted lengths (recorded_media.h).
// Everything runs on the caller's thread: PumpMediaWindows, called by the message loop
// on every turn, moves the pictures on and notices the end of the media.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/window/window.h"

constexpr DWORD MCIWNDF_NOAUTOSIZEWINDOW = 0x0001u;
constexpr DWORD MCIWNDF_NOPLAYBAR = 0x0002u;
constexpr DWORD MCIWNDF_NOTIFYMODE = 0x0100u;
constexpr DWORD MCIWNDF_NOERRORSHOW = 0x4000u;

// Sent to the parent when the mode changes (with MCIWNDF_NOTIFYMODE): wParam the media
// window, lParam the new mode.
constexpr UINT MCIWNDM_NOTIFYMODE = WM_USER + 200;

constexpr LONG MCI_MODE_NOT_READY = 524;
constexpr LONG MCI_MODE_STOP = 525;
constexpr LONG MCI_MODE_PLAY = 526;
constexpr LONG MCI_MODE_PAUSE = 529;
constexpr LONG MCI_MODE_OPEN = 530;

constexpr LONG MCIERR_INVALID_DEVICE_ID = 257;
constexpr LONG MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr LONG MCIERR_FILE_NOT_FOUND = 275;
constexpr LONG MCIERR_OUTOFRANGE = 282;
constexpr LONG MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr LONG MCIERR_INVALID_FILE = 304;
constexpr LONG MCIERR_HARDWARE = 262;

// Creates a media window under `parent`, opening `file` at once when one is given.
HWND MCIWndCreateA(HWND parent, void* instance, DWORD style, const char* file);
// The file is looked up in the current directory of the files facet.
LONG MCIWndOpen(HWND window, const char* file, UINT flags);
LONG MCIWndPlay(HWND window);
LONG MCIWndPause(HWND window);
LONG MCIWndResume(HWND window);
LONG MCIWndStop(HWND window);
LONG MCIWndClose(HWND window);
LONG MCIWndSetVolume(HWND window, int volume);  // 0..1000
LONG MCIWndGetVolume(HWND window);
LONG MCIWndSetZoom(HWND window, int percent);
LONG MCIWndGetZoom(HWND window);
LONG MCIWndGetMode(HWND window, char* text, UINT textSize);
LONG MCIWndGetLength(HWND window);    // milliseconds
LONG MCIWndGetPosition(HWND window);  // milliseconds
// Closes the file and destroys the window (what WM_CLOSE does to it).
LONG MCIWndDestroy(HWND window);
// Destroys every media window of a parent (the parent is being destroyed).
void DestroyMediaWindowsOf(HWND parent);
bool IsMediaWindow(HWND window);

// Moves every playing window on to the current time of timeGetTime.
void PumpMediaWindows();

// The picture the window shows now, RGBA, its size already scaled by the zoom. Empty
// before the first picture and for files without one.
struct MediaFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t serial = 0;  // grows with every new picture
};
const MediaFrame* LatestMediaFrame(HWND window);

// Notifications for the parent window. The window facet installs a hook that posts them
// to its message queue; without one they wait in a queue of their own.
struct PostedMessage {
  HWND window;
  UINT message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};
using MediaPostHook = void (*)(const PostedMessage& message, void* context);
void SetMediaPostHook(MediaPostHook hook, void* context);
std::vector<PostedMessage> TakeMediaNotifications();

// ---- Backends ----

// One open file of one window.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  struct Info {
    DWORD lengthMs = 0;
    int width = 0;  // the picture's own size, 0 for sound only
    int height = 0;
  };
  // 0 or an MCI error code.
  virtual LONG Open(const std::string& path, Info& info) = 0;
  virtual LONG Play(DWORD fromMs) = 0;
  virtual LONG Pause() = 0;
  virtual LONG Stop() = 0;
  virtual LONG SetVolume(int volume) = 0;
  virtual LONG SetPictureSize(int width, int height) = 0;
  // Decodes the pictures up to `positionMs`; true when a new one is in `frame`.
  virtual bool Advance(DWORD positionMs, MediaFrame& frame) = 0;
};

class MediaBackend {
 public:
  virtual ~MediaBackend() = default;
  virtual std::unique_ptr<MediaSource> MakeSource() = 0;
};

// FFmpeg's libraries, the sound played through the audio facet's installed backend.
MediaBackend& FfmpegMedia();
// Installs the backend new files are opened with; nullptr goes back to FFmpeg.
void SetMediaBackend(MediaBackend* backend);
