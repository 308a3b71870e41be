/*
 * Holds the shared clock, zero until a frame sets it.
 */
#include "app/core/game_clock.h"

float GameClock = 0.0f;
