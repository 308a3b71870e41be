// Calls into the living world that later work builds: the terrain-object manager and the
// docking slots. Each stands where it is called, under the name of the operation it
// stands for, and reports that name (PendingStep) until its system fills it; results are
// those of a map without terrain objects.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

class BitmapFont;

// TerrainObjectManager: the variant change of the still scenery (mode 1 random, 0 by
// prerequisites; the number of objects changed), the type models released, every object
// removed, a new map populated, the docked objects of a complete building made, the models
// of the types in use loaded, the emitter textures restored, and the per-step update of
// all four lists.
std::int32_t MorphToVariants(std::int32_t mode);
void UnloadTerrainObjectTypeModels();
void RemoveAllTerrainObjects();
void PopulateNewMap();
void SpawnDockedObjects(std::int32_t row, std::int32_t column, std::int32_t typeId);
void LoadTerrainObjectModelsInUse(IDirect3DDevice8* device, BitmapFont* font);
void RestoreEmitterTextures();
void UpdateAllTerrainObjectLists(IDirect3DDevice8* device);
// The 50 docking slots cleared.
void ClearDockedObjectSlots();

// The objects around buildings: the objects that live inside the building anchored at a
// cell removed; the small scenery near a rectangle of cells cleared (scenery its creator
// marked only with `includeMarked`); the ruin left on a removed building's cell (at x, z;
// y is not used); the free enemies within 60 units of a point that no other shooter has
// claimed.
void RemoveDockedObjectsAt(std::int32_t row, std::int32_t column);
void ClearSceneryNear(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t rowCount, std::int32_t columnCount,
                      std::int32_t includeMarked);
void SpawnRuin(float x, float y, float z);
std::int32_t CountFreeEnemiesNear(float x, float y, float z);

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

// An object of the terrain-object type named `name` made at the cell (`sound` 1 plays its
// sound; `caller` tells the spawner who asks); 1 when one was made.
std::int32_t SpawnByModelName(std::int32_t row, std::int32_t column, const char* name, std::int32_t sound,
                              std::int32_t caller);
// The player's shot from inside a building: the weapon's object made at the cell and
// launched as `launch` says, facing `heading`, its world matrix set keeping that heading;
// false when no such object can be made.
bool SpawnPlayerShot(const char* weaponName, std::int32_t row, std::int32_t column, const ProjectileLaunch& launch,
                     float heading);
// The docking slots' editor: whether slot `slot` (0 .. 49) holds an object, and one of its
// dock points (0 A, 1 B) moved by (dx, dy, dz).
bool DockedObjectSlotFilled(std::int32_t slot);
void NudgeDockPoint(std::int32_t slot, float dx, float dy, float dz, std::int32_t point);
