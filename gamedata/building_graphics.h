// When the building graphics are loaded, reloaded and released: a building type's models,
// textures, description picture and footprint on first use; every type in use again after
// the device was made anew; the construction sites, the terrain tools and the treasure
// hunt's model, which the game object holds; and the placed buildings' world matrices.
// All files are read from the game folder's "building_graphics" and "other_graphics"; each
// operation ends at RootPath.
#pragma once

#include <cstdint>

#include "app/core/d3d_helpers.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/model_set.h"
#include "gamedata/placed_buildings.h"

constexpr int kConstructionPhaseModels = 3;
constexpr int kToolModelCount = 3;
// The tool models by index.
enum ToolModelIndex : int { kRaiseToolModel = 0, kLowerToolModel = 1, kDemolishToolModel = 2 };

// The building-like records of the construction sites (phases 0, 1, 2), the terrain tools
// (raise, lower, demolish) and the hunting tool: of each only the graphics, the three
// size fields and the loaded flag are used.
struct HeldModels {
  BuildingType* constructionModels[kConstructionPhaseModels] = {};
  BuildingType* toolModels[kToolModelCount] = {};
  BuildingType* huntingModel = nullptr;
};

// The type's graphics on first use: 0 at once when they are loaded or the index is outside
// the table; else its model set, description picture and footprint, the loaded flag set,
// the world matrices of its placed buildings placed (records of cells off the map are
// skipped), and 1. A model stem that is no plain file name loads no model.
std::int32_t LoadBuildingTypeGraphics(std::int32_t typeIndex, const DeviceTarget& target);

// After a device creation: every type's description picture again, and for every type whose
// graphics were loaded its model set and footprint again (the placed buildings' matrices
// are kept). A picture or part that is missing stops nothing: the result is always 1.
std::int32_t ReloadBuildingGraphics(const DeviceTarget& target);

// Every type's description picture "desc_p_<index>.bmp" released and loaded again.
void ReloadBuildingPictures(IDirect3DDevice8* device);

// The construction sites "c0" .. "c2" (textures with 2 mip levels) from "building_graphics",
// the tools "raise", "lower", "demolish" and "hunting" (a main mesh and two tween keys
// "<name>_a1.x", "<name>_a2.x", no textures) from "other_graphics". Records held from an
// earlier call are released and loaded again, never made twice.
void LoadConstructionAndToolModels(HeldModels& models, const DeviceTarget& target);

// Every type's graphics and picture released and its part counts 0. The first keeps the
// loaded flags, so that ReloadBuildingGraphics loads exactly the types in use again (the
// device is going); the second clears them (the map is left).
void ReleaseBuildingDeviceObjects();
void ReleaseBuildingTypeGraphics();

// The held models' graphics released (the records stay), and the records freed.
void ReleaseHeldModelGraphics(HeldModels& models);
void FreeHeldModels(HeldModels& models);
