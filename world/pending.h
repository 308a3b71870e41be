// Calls of the living world into its parts that later work builds: the particle emitters
// of terrain objects and the effects. Each stands where it is called, under the name of the
// operation it stands for, and reports that name (PendingStep) until its system fills it.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

// The particle emitter of an object of a particle type: made, its textures loaded, and
// destroyed; every emitter's textures restored after a map change.
void CreateTerrainObjectEmitter(IDirect3DDevice8* device, std::int32_t typeIndex);
void LoadTerrainObjectEmitterTexture(IDirect3DDevice8* device, std::int32_t typeIndex);
void DestroyTerrainObjectEmitter(std::int32_t typeIndex);
void RestoreEmitterTextures();

// An effect started at a point (GameApp's one way to start one): sparks (2), an explosion
// sprite (7), a bubble column (8), smoke (9) or an air explosion (10); `count` and
// `colour` serve the particle kinds, `scale` the sprites.
void SpawnEffect(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z, float scale);
