// The kinds of living scenery, moving objects, enemies, shots, treasure and disaster
// objects of the map: one TerrainObjectType per "[OBJECT_BEGIN]" of "terrain_objects.inf",
// with its graphics (filled when first drawn, world/terrain_object_draw.h), the points it
// docks at inside buildings and the behaviour values the living world reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamedata/model_set.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

constexpr int kTerrainObjectNameSize = 128;
constexpr int kTerrainObjectStemSize = 64;

// Where an object lives inside a building of one type: how it moves there (DockMode
// 0..5) between two points given in the building's own frame.
struct DockEntry {
  std::int32_t buildingTypeId;
  std::int32_t mode;
  D3DXVECTOR3 pointA;
  D3DXVECTOR3 pointB;
};

struct TerrainObjectType {
  // The meshes and frame textures; the day and night textures of the variants are the two
  // arrays below (textureCount entries each once loaded, entries may be null).
  ModelSet models{};
  std::vector<IDirect3DTexture8*> textures;
  std::vector<IDirect3DTexture8*> nightTextures;
  D3DXVECTOR3 extents{6.0f, 6.0f, 6.0f};
  D3DXVECTOR3 centreOffset{0.0f, 0.0f, 0.0f};
  float volume = 100.0f;
  std::int32_t objectType = 0;
  char name[kTerrainObjectNameSize] = {};
  char modelStem[kTerrainObjectStemSize] = "model";
  char textureStem[kTerrainObjectStemSize] = "texture";
  char soundName[kTerrainObjectStemSize] = "sound";
  std::int32_t loopSound = 0;
  std::int32_t prereqBuilding = -1;
  // Minimum and maximum of morale, attraction and environment.
  std::int32_t prereqRanges[6] = {-10000, 10000, -10000, 10000, -10000, 10000};
  std::int32_t occurrence = 1;
  std::int32_t pathType = 0;
  std::int32_t enterExitColony = 0;
  float movingSpeed = 20.0f;
  std::vector<DockEntry> dockWith;
  std::vector<std::int32_t> moveNearBy;
  std::int32_t autogenerate = 1;
  std::int32_t appearAt[2] = {0, 50};
  std::int32_t textureCount = 1;
  float animationSpeed = 20.0f;
  float textureAnimationSpeed = 10.0f;
  std::int32_t useParticles = 0;
  std::int32_t particlesEffect = 0;
  std::int32_t particleCount = 1;
  std::int32_t autoNumParticles = 0;
  D3DXVECTOR3 particlesPosition{0.0f, 0.0f, 0.0f};
  std::int32_t randomParticlesPosition = 0;
  char particlesTexture[kTerrainObjectStemSize] = "particles_texture";
  std::int32_t defaultParticlesTexture = 0;
  std::int32_t particlesTextureCount = 1;
  float altitude = 0.0f;
  std::int32_t objectsOnMap = 1;
  std::int32_t insideBuilding = 0;
  std::int32_t graphicsLoaded = 0;
  std::int32_t variants[2] = {-1, -1};
  std::int32_t disabled = 0;
  float serviceLife = 10.0f;
  std::int32_t enemy = 0;
  std::int32_t isAlive = 1;
  std::int32_t weapon = 0;  // index into WeaponTypes
  std::int32_t ammunition = 0;
  std::int32_t childType = -1;
  std::int32_t childCount = 0;
  char childObject[kTerrainObjectStemSize] = "NONE";
  D3DXVECTOR3 weaponPosition{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 childPosition{0.0f, 0.0f, 0.0f};
  std::int32_t preReqResearch = -1;
  std::int32_t activeLight = 0;
  float cost = 0.0f;
  std::int32_t randomMae = 0;
};

// The most the reader takes: a file with more types is refused whole (the table stays
// empty); a dock or move list keeps its first entries and reads the rest past.
struct TerrainObjectTypeLimits {
  static constexpr std::int32_t kTypes = 4096;
  static constexpr std::int32_t kListEntries = 256;
  // Texture variants of one type: a count outside 1 .. this is taken as 1.
  static constexpr std::int32_t kTextureVariants = 64;
};

// Reads the types of a "terrain_objects.inf" text in file order. Keys before the first
// "[OBJECT_BEGIN]" are ignored, words that are no key are skipped, "[END]" or the end of
// the text ends it; words longer than their field leave it empty. The weapon names are
// matched against WeaponTypes. Returns false (and no types) for a text with more types
// than the limit.
bool ReadTerrainObjectTypes(std::string_view text, std::vector<TerrainObjectType*>& out);

// The type list's lists of children and armed buildings: every type's childType becomes
// the index of the first type whose model stem is its child object ("NONE": -1), and
// every building type whose weapon is named like a type of path type 7 or 8 is armed.
void ResolveChildTypes(TerrainObjectType* const* types, std::int32_t count);
void ArmBuildingTypes(TerrainObjectType* const* types, std::int32_t count);

// Releases a type's textures, frames and buffers, emptying both variant arrays and every
// count. Safe on a type never loaded.
void ReleaseTypeGraphics(TerrainObjectType& type);
