// The drawing globals every draw pass shares: the scene material, the fog colour and the
// primitives drawn this frame.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

// The scene material, set by RestoreDeviceObjects.
extern D3DMATERIAL8 WorldMaterial;
// The fog colour; black until a mission sets it.
extern D3DCOLOR FogColour;
// Primitives drawn this frame (for the debug overlay); the building and terrain-object
// passes add theirs.
extern std::int32_t DrawnPrimitiveCount;
