// The intro video and the music track, both played by the one media window `MciWindow`.
// The intro plays "Intro.avi" zoomed to the screen width; when it ends (or a click stops
// it) the title screen follows; then "track_1.wma" starts and is opened and played again
// each time it stops, until the player quits. The message procedure passes the media
// window's mode notifications to HandleMediaNotification.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

// 0 before the intro, 1 intro video playing, 2 title screen, 3 running.
extern std::int32_t IntroState;
// Set by the main menu's exit button; the music is then not restarted.
extern std::int32_t QuitRequested;
// The media window that plays the intro and the music.
extern HWND MciWindow;
// The main window: it gets the keyboard focus back from the media window. Set by whoever
// creates the main window.
extern HWND MainWindow;
// The screen width the intro is zoomed for (the application object's screen width).
extern std::int32_t IntroScreenWidth;

// Window style of the media window: child, visible, no play bar, mode notifications, no
// error boxes.
constexpr DWORD kMciWindowStyle = 0x50004102u;

// Creates `MciWindow` under the main window, with no file.
void CreateMciWindow(HWND mainWindow);
// The media window's volume (0..1000) for a music volume in hundredths of a decibel
// (-10000..0).
int MciVolumeOf(std::int32_t musicVolume);

void PlayIntro();
void StartMusic();
// The media window's mode notification (mode in lParam); only the mode stopped acts.
void HandleMediaNotification(std::uintptr_t wParam, std::intptr_t lParam);
