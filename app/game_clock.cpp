/*
 * Holds the game time that other code shares, in timeGetTime milliseconds.
 */
#include "app/game_clock.h"

float GameClock = 0.0f;
