// Calls into the living world that later work builds: the terrain-object manager and the
// docking slots. Each stands where it is called, under the name of the operation it
// stands for, and reports that name (PendingStep) until its system fills it; results are
// those of a map without terrain objects.
#pragma once

#include <cstdint>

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
