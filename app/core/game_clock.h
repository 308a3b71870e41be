// The game clock: the system millisecond clock read into one float at the start of each
// frame; every timed effect compares with it.
#pragma once

extern float GameClock;
