// Calls of the living world into its parts that later work builds: the particle emitters
// of terrain objects, the behaviour of movers, docked objects and fighters, the shots of
// buildings and the effects. Each stands where it is called, under the name of the
// operation it stands for, and reports that name (PendingStep) until its system fills it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

// The particle emitter of an object of a particle type: made, its textures loaded, and
// destroyed; every emitter's textures restored after a map change.
void CreateTerrainObjectEmitter(IDirect3DDevice8* device, std::int32_t typeIndex);
void LoadTerrainObjectEmitterTexture(IDirect3DDevice8* device, std::int32_t typeIndex);
void DestroyTerrainObjectEmitter(std::int32_t typeIndex);
void RestoreEmitterTextures();

// The steps of one object in the update pass that the movers' and fighters' behaviour
// fills: the movement of an object inside a building by its dock mode, and the whole step
// of a mover or fighter after its common steps.
void MoveDockedObject(std::int32_t typeIndex);
void StepMoverOrFighter(std::int32_t typeIndex);

// How a building's shot starts: owned by the buildings (-2), at `position` with the move
// vector and tilt given (the shot starts upwards), then turned to a random heading; it
// never hits the building of placement id `source`, and it claims the nearest enemy as
// its target.
struct ProjectileLaunch {
  std::int32_t owner;
  D3DXVECTOR3 position;
  D3DXVECTOR3 move;
  float tilt;
  std::int32_t source;
};
// The shot of a building's weapon made as a terrain object of the weapon's name at the
// cell and launched; false when no such object can be made.
bool SpawnBuildingProjectile(const char* weaponName, std::int32_t row, std::int32_t column,
                             const ProjectileLaunch& launch);

// Where a terrain object arriving from outside the map is put, how it moves and where it
// heads.
struct ObjectArrival {
  D3DXVECTOR3 position;
  D3DXVECTOR3 move;
  float heading;
  float tilt;
};
// A terrain object of the model made at cell (0, 0) (TerrainObjectManager's spawn by
// model name); when one is made, `arrival` is asked for its place (drawing its random
// numbers then) and its world matrix follows. False when none is made.
bool SpawnArrivingObject(const char* modelName, const std::function<ObjectArrival()>& arrival);

// An effect started at a point (GameApp's one way to start one): sparks (2), an explosion
// sprite (7), a bubble column (8), smoke (9) or an air explosion (10); `count` and
// `colour` serve the particle kinds, `scale` the sprites.
void SpawnEffect(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z, float scale);

// The player's shot from inside a building: the weapon's object made at the cell and
// launched as `launch` says, facing `heading`, its world matrix set keeping that heading;
// false when no such object can be made.
bool SpawnPlayerShot(const char* weaponName, std::int32_t row, std::int32_t column, const ProjectileLaunch& launch,
                     float heading);
