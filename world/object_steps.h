// The steps every terrain object of the update pass takes, shared by the lists' own steps:
// its ambient sound, its sounds following it, and its time step (at most 200 ms, so that a
// long pause moves nothing farther than 200 ms would; the step's milliseconds returned).
#pragma once

#include <cstdint>

#include "world/terrain_objects.h"

void ObjectAmbientSound(const TerrainObject& o, const TerrainObjectType& type, int list, std::int32_t r,
                        std::int32_t typeCount);
void ObjectSoundsFollow(const TerrainObject& o, const TerrainObjectType& type, int list);
float ObjectTimeStep(TerrainObject& o, const TerrainObjectType& type);
