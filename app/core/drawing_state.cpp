/*
 * Defines the shared drawing globals, zeroed until other code sets them.
 */
#include "app/core/drawing_state.h"

D3DMATERIAL8 WorldMaterial{};
D3DCOLOR FogColour = 0;
std::int32_t DrawnPrimitiveCount = 0;
