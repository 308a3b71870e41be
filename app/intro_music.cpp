#include "app/intro_music.h"

#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "platform/media/media_window.h"
#include "platform/window/window_handles.h"

std::int32_t IntroState = 0;
std::int32_t QuitRequested = 0;
HWND MciWindow = nullptr;
HWND MainWindow = nullptr;
std::int32_t IntroScreenWidth = 800;

namespace {

// Opens the music track in the media window and plays it (paused at once while the
// music is switched off). True when every step answered 0; with `stopAtFailure` the
// first failing step ends it, otherwise every step is sent whatever the replies.
bool OpenAndPlayMusic(bool stopAtFailure) {
  bool ok = MCIWndOpen(MciWindow, "track_1.wma", 0) == 0;
  if (ok || !stopAtFailure) ok = MCIWndSetVolume(MciWindow, MciVolumeOf(MusicVolume)) == 0 && ok;
  if (ok || !stopAtFailure) ok = MCIWndPlay(MciWindow) == 0 && ok;
  if (!MusicOn && (ok || !stopAtFailure)) ok = MCIWndPause(MciWindow) == 0 && ok;
  return ok;
}

}  // namespace

void CreateMciWindow(HWND mainWindow) {
  MainWindow = mainWindow;
  MciWindow = MCIWndCreateA(mainWindow, nullptr, kMciWindowStyle, nullptr);
}

// "options.inf" is edited by hand: a volume outside -10000..0 still gives the media
// window a volume within 0..1000.
int MciVolumeOf(std::int32_t musicVolume) {
  const std::int64_t volume = (std::int64_t{musicVolume} + 10000) / 10;
  return volume < 0 ? 0 : (volume > 1000 ? 1000 : static_cast<int>(volume));
}

void PlayIntro() {
  IntroState = 1;
  if (VideoDisabled) {
    IntroState = 3;
    StartMusic();
    return;
  }
  EnterGameFolder("music_tracks");
  bool playing = MCIWndOpen(MciWindow, "Intro.avi", 0) == 0;
  if (playing) {
    MCIWndSetZoom(MciWindow, IntroScreenWidth * 100 / 720);  // its reply does not matter
    playing = MCIWndSetVolume(MciWindow, MciVolumeOf(MusicVolume)) == 0 && MCIWndPlay(MciWindow) == 0;
  }
  // The root folder again on every path, so that no later file access starts elsewhere.
  EnterRootFolder();
  if (playing) {
    SetFocus(MciWindow);
  } else {
    SetFocus(MainWindow);
    IntroState = 2;  // straight to the title screen
  }
}

void StartMusic() {
  if (MusicDisabled) {
    MusicOn = 0;
  } else {
    EnterGameFolder("music_tracks");
    const bool playing = OpenAndPlayMusic(true);
    EnterRootFolder();
    if (!playing) {
      // Off for the rest of the run: later stops of the window do not reopen it.
      MusicOn = 0;
      MusicDisabled = 1;
      return;
    }
    if (LogEnabled) AppendLogLine("Music track loaded ok", 1);
  }
  EnterRootFolder();
  SetFocus(MainWindow);
}

void HandleMediaNotification(std::uintptr_t, std::intptr_t lParam) {
  if (lParam != MCI_MODE_STOP) return;
  if (!MusicDisabled && IntroState == 3) {
    if (QuitRequested) return;
    // One pass of the music has ended: the track is played again from the start.
    MCIWndClose(MciWindow);
    EnterGameFolder("music_tracks");
    OpenAndPlayMusic(false);
    EnterRootFolder();
    SetFocus(MainWindow);
  } else if (IntroState == 1) {
    MCIWndClose(MciWindow);
    SetFocus(MainWindow);
    IntroState = 2;
  }
}
