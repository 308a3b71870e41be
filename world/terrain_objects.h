// The living world's object store: every live terrain object (scenery, treasure, ruins,
// objects inside buildings, movers, enemies and their shots, disaster objects) is one
// TerrainObject of one TerrainObjectType, kept in one of the four lists of the one
// TerrainObjectManager, with a spatial grid for the movers' mutual avoidance. Here also the
// creation rules (new maps, docked objects, ruins, disasters, variants), the per-step
// update and the two draw passes; their bodies are in the world's other files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"
#include "world/id_set.h"
#include "world/particles.h"
#include "world/terrain_object_types.h"

class BitmapFont;
class TokenReader;
struct TerrainMesh;

// The enemies alive on the map: every creation of an enemy raises it, every removal
// lowers it; 0 while there is none.
extern std::int32_t EnemyCount;
// The map depth the scenery's appearance ranges are tested against (50 unless a mission
// sets it).
extern std::int32_t MapDepth;

// The lists: 0 scenery and whatever is not below, 1 objects inside buildings, 2 moving
// objects, 3 enemies.
constexpr int kTerrainObjectLists = 4;
// The instances of the building most recently completed (or re-created on load).
constexpr int kDockedObjectSlotCount = 50;

struct TerrainObject;
extern TerrainObject* DockedObjectSlots[kDockedObjectSlotCount];
// Every slot emptied (a new colony).
void ClearDockedObjectSlots();

// What the living world asks of the colony above it, installed by the game object: the
// next id of the colony's id counter (it counts up first), the counter raised to at least a
// value, the three colony ratings, the scene's light level (the movers' lamps shine while
// it is dark), the enemy score a destroyed enemy adds to, the destruction of the building
// covering a cell, and the disasters' end when their object leaves or crashes. Without
// them ids count in the world's own counter, the ratings are 0, the light is day's and the
// rest does nothing.
struct ColonyRatings {
  float morale = 0.0f, attraction = 0.0f, environment = 0.0f;
};
struct WorldUpcalls {
  std::function<std::int32_t()> nextId;
  std::function<void(std::int32_t atLeast)> raiseIdCounter;
  std::function<ColonyRatings()> ratings;
  std::function<float()> lightLevel;
  std::function<void(float serviceLife)> addEnemyScore;
  std::function<void(std::int32_t row, std::int32_t column)> destroyBuildingAt;
  std::function<void(std::int32_t kind, std::int32_t objectId)> disasterObjectGone;
};
void SetWorldUpcalls(WorldUpcalls upcalls);
const WorldUpcalls& CurrentWorldUpcalls();

// The terrain edits a crater or an impact makes, installed by the game object over the
// map's terrain: one level off the highest corner of a cell (inside the map's border),
// a crater of a depth around a cell (mode 0), and the refresh of normals and buffers after
// them. Without them nothing is edited.
struct TerrainEdits {
  std::function<void(std::int32_t row, std::int32_t column, std::int32_t border)> lowerInsideBorder;
  std::function<void(std::int32_t row, std::int32_t column, std::int32_t mode, float depth)> makeCrater;
  std::function<void()> refresh;
};
void SetWorldTerrainEdits(TerrainEdits edits);
const TerrainEdits& CurrentTerrainEdits();
// The map's terrain, whose corner heights the treasure is buried under (installed by the
// game object; null: the cell's level).
void SetWorldTerrain(TerrainMesh* terrain);

struct TerrainObject {
  TerrainObject();
  ~TerrainObject();
  TerrainObject(const TerrainObject&) = delete;
  TerrainObject& operator=(const TerrainObject&) = delete;

  // Where a raider heads: a random placed building among those that are targets for
  // enemies (else any), or a random cell of the map without buildings.
  void ChooseDestination();
  // The world matrix: rotation about y by the heading (a random one first unless
  // `keepHeading`), then the tilt about the x axis turned by that heading, then the move to
  // the position.
  void UpdateWorldMatrix(bool keepHeading);
  // The camera distance and whether the object is in view this frame.
  void UpdateVisibility(TerrainObjectType* const* types, std::int32_t typeCount);
  // The same for a pass over many objects that found once whether the map exists.
  void UpdateVisibility(TerrainObjectType* const* types, std::int32_t typeCount, bool mapExists);

  // The particle emitter (world/terrain_object_emitters.cpp). Made anew from the type's
  // particle settings (nothing for a type without particles), its texture frames loaded
  // through the shared cache unless they are already there, moved with its particles,
  // drawn while the object is visible, kept at the object and animated, destroyed.
  void CreateEmitter(IDirect3DDevice8* device, const TerrainObjectType& type);
  void LoadEmitterTexture(IDirect3DDevice8* device, const TerrainObjectType& type);
  void SetEmitterPosition(const D3DXVECTOR3& point);
  void RenderEmitter(IDirect3DDevice8* device);
  void UpdateEmitter(const TerrainObjectType& type);
  void DestroyEmitter();

  TerrainObject* next = nullptr;
  std::int32_t typeIndex = -1;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 moveVector{0.0f, 0.0f, 0.0f};
  std::int32_t id = 0;
  std::int32_t owner = 0;
  float cameraDistance = 1.0f;
  D3DXMATRIX matrix;
  ParticleSystem* emitter = nullptr;  // the particle emitter of a particle type; owned
  std::int32_t textureFrame = 0;
  float lastTweenTime = 0.0f;
  float tweenPhase = 0.0f;
  float lastFrameTime = 0.0f;
  float lastDFrameTime = 0.0f;
  float lastSFrameTime = 0.0f;
  std::int32_t dFrame = 0;
  std::int32_t sFrame = 0;
  float lastUpdateTime = 0.0f;
  float altitude = 0.0f;
  std::int32_t visible = 1;
  float tilt = 0.0f;
  float heading = 0.0f;
  std::int32_t turnSign = 0;
  std::int32_t randomValue = 0;
  std::int32_t state = 0;
  float animPhase = 0.0f;
  char name[64] = {};
  D3DXVECTOR3 targetPoint{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 pointA{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 pointB{0.0f, 0.0f, 0.0f};
  std::int32_t gridRow = 0, gridColumn = 0;
  std::int32_t callerValue = 0;
  std::int32_t dockBuildingTypeId = -1;
  float speed = 1.0f;
  std::int32_t dockEntry = 0;
  float damage = 0.0f;
  float hitPoints = 10.0f;
  TerrainObject* target = nullptr;
  std::int32_t targetId = -1;
  std::int32_t takenMark = 0;
  std::int32_t targetLocked = 0;
  float markTime = 0.0f;
  std::int32_t source = 0;
  std::int32_t lightIndex = -1;
  std::int32_t childrenLeft = 0;
  std::int32_t ammunition = 0;
  float lastShotTime = 0.0f;
  float lastChildTime = 0.0f;
  std::int32_t removalMark = 0;
};

// The values of one saved block as read (world/terrain_object_save.cpp), with the defaults
// of a missing line: what a block gives before any object is made of it.
struct SavedTerrainObject {
  std::int32_t id = 0, typeIndex = 0;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  std::int32_t state = 0;
  float altitude = 0.0f, volume = 10.0f;
  D3DXVECTOR3 moveVector{0.0f, 0.0f, 0.0f}, pointB{0.0f, 0.0f, 0.0f}, pointA{0.0f, 0.0f, 0.0f};
  float animPhase = 0.0f, tilt = 0.0f, heading = 0.0f;
  std::int32_t gridRow = 0, gridColumn = 0;
  char name[sizeof TerrainObject::name] = {};
  D3DXVECTOR3 targetPoint{0.0f, 0.0f, 0.0f};
  float cameraDistance = 0.0f, tweenPhase = 0.0f;
  std::int32_t dockBuildingTypeId = 0, callerValue = 0;
  char modelName[kTerrainObjectStemSize] = {};
  std::int32_t dockEntry = 0;
  float damage = 12.0f, hitPoints = 10.0f;
  std::int32_t takenMark = 0, targetLocked = 0;
  float markTime = 0.0f;
  std::int32_t source = -1;
  // No light unless the file gives one: an object without a light never switches one off.
  std::int32_t lightIndex = -1;
  std::int32_t targetId = -1;
  std::int32_t ammunition = 0, childrenLeft = 0;
};
// Reads one block's lines after its "[TERRAIN_OBJECT]", up to and including
// "[TERRAIN_OBJECT_END]", into `block`; false when the text ends first. Nothing but `in`
// and `block` changes.
bool ReadSavedTerrainObject(TokenReader& in, SavedTerrainObject& block);
// The same from `position` of a whole text, which is moved past what was read.
bool ReadSavedTerrainObject(std::string_view text, size_t& position, SavedTerrainObject& block);

class TerrainObjectManager {
 public:
  static constexpr std::int32_t kGridSize = 100;
  // The most instances each list destroys when everything is removed: the rest of a longer
  // list is destroyed as well, so nothing outlives its list.
  static constexpr std::int32_t kRemoveAllCap = 30000;
  static constexpr std::int32_t kFinalCleanupCap = 10000;

  TerrainObjectManager() = default;
  ~TerrainObjectManager();
  TerrainObjectManager(const TerrainObjectManager&) = delete;
  TerrainObjectManager& operator=(const TerrainObjectManager&) = delete;

  // --- types (world/terrain_object_types.cpp, world/terrain_object_manager.cpp)
  // "terrain_objects.inf" of the game folder read into the table (a missing file: none),
  // children resolved and the building types that fire its shots armed.
  void LoadTypes();
  // The same over a text (LoadTypes' reading); the table must be empty.
  void TakeTypes(std::string_view text);
  // Every type's graphics released, the loaded flags kept; the device forgotten.
  void DeleteDeviceObjects();
  // The same with the flags cleared, so that each type loads again on first use.
  void UnloadTypeModels();
  // Everything freed at exit, with its "exit.log" lines.
  void FinalCleanup();
  void SetDevice(IDirect3DDevice8* device) { device_ = device; }
  IDirect3DDevice8* Device() const { return device_; }

  // --- store
  // A new instance at the tail of its type's list, placed in the grid (built first when
  // missing); null when the grid cannot be built or the index names no type.
  TerrainObject* AddInstance(std::int32_t typeIndex, float altitude, float x, float y, float z, float vx, float vy,
                             float vz, std::int32_t gridRow, std::int32_t gridColumn, float heading,
                             std::int32_t state);
  void PlaceInGrid(TerrainObject* object);
  void Remove(TerrainObject* object);
  void RemoveById(std::int32_t id);
  void RemoveAll();
  void RemoveFromGrid(TerrainObject* object);
  void ClearTargetReferences(TerrainObject* object);
  void RemoveDockedObjectsAt(std::int32_t row, std::int32_t column);
  void ClearSceneryNear(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t rowCount,
                        std::int32_t columnCount, std::int32_t includeMarked);
  void RemoveMarked();
  TerrainObject* FindById(std::int32_t id) const;
  D3DXVECTOR3 GetPositionById(std::int32_t id) const;
  std::int32_t CountByModelName(const char* name) const;
  std::int32_t HasEnabledModel(const char* name) const;
  std::int32_t FindTypeByModelName(const char* name) const;
  std::int32_t CountFreeEnemiesNear(float x, float y, float z) const;
  std::int32_t ClassifyType(std::int32_t typeIndex) const;
  float GetCost(const TerrainObject* object) const;
  void ResetIdCounter() const;
  // The list a type's instances live in.
  std::int32_t ListOfType(std::int32_t typeIndex) const;
  // The grid slot of a point, each index clamped to the grid.
  void GridSlotOf(float x, float z, std::int32_t& row, std::int32_t& column) const;
  // The grid built anew (any grid freed first) for the current map size; false when it
  // cannot be allocated.
  bool RebuildGrid();
  // The instance in a grid slot (null for an empty slot, no grid, or a slot off the grid).
  TerrainObject* GridSlot(std::int32_t row, std::int32_t column) const;
  float CellSize() const { return cellSize_; }
  TerrainObject* Head(int list) const { return list >= 0 && list < kTerrainObjectLists ? lists_[list] : nullptr; }
  TerrainObjectType* Type(std::int32_t index) const { return index >= 0 && index < typeCount ? types[index] : nullptr; }

  // --- spawning (world/terrain_object_spawning.cpp)
  void PopulateNewMap();
  TerrainObject* SpawnByModelName(std::int32_t row, std::int32_t column, const char* modelName, std::int32_t playSound,
                                  std::int32_t callerValue);
  void SpawnDockedObjects(std::int32_t row, std::int32_t column, std::int32_t buildingTypeId);
  void NudgeDockPoint(TerrainObject* object, float dx, float dy, float dz, std::int32_t whichPoint);
  void SpawnRuin(float x, float y, float z);
  std::int32_t SpawnDisasterObject(float x, float y, float z, std::int32_t number);
  void LinkVariantTypes();
  std::int32_t MorphToVariants(std::int32_t randomMode);
  void MorphInstance(TerrainObject* object, std::int32_t newTypeIndex);
  void ReseatTreasure();
  void LoadModelsInUse(IDirect3DDevice8* device, BitmapFont* font);

  // --- saved games (world/terrain_object_save.cpp)
  // The section of every object of the four lists in order, but those inside buildings,
  // appended to `out`.
  void SaveInstances(std::string& out) const;
  // One block read after its "[TERRAIN_OBJECT]", up to and including "[TERRAIN_OBJECT_END]"
  // (or the end of the text), and its object made; null when none is made (no such type,
  // a disabled one, a block the text cuts short, no room). Ids and light indices stay
  // unique among the objects loaded since the lists were last emptied.
  TerrainObject* LoadInstance(TokenReader& in);
  // The object of a block ReadSavedTerrainObject read whole, made as LoadInstance makes it.
  TerrainObject* LoadInstance(const SavedTerrainObject& block);
  // A run of loads with nothing else adding, removing or relighting objects or changing the
  // types until it ends: the light indices in use are then counted once for the run, not
  // looked for among every object at each block, and each type's model looked up once.
  void BeginLoadRun();
  void EndLoadRun();
  // The looping sound of every object whose type has one, after a load.
  void RestartLoopSounds();

  // --- update and drawing (world/terrain_object_update.cpp, world/terrain_object_draw.cpp)
  void UpdateAllLists(IDirect3DDevice8* device);
  void UpdateList(std::int32_t list, IDirect3DDevice8* device);

  // --- fighting (world/terrain_object_fighting.cpp)
  // A shot of the shooter's weapon: -1 without a weapon, 0 without ammunition, 1 when it
  // holds no target or its weapon is not ready, else the ammunition left after the shot.
  std::int32_t FireWeapon(TerrainObject* shooter);
  // A child of the parent's child type, by the same rules (one a second, no target needed).
  std::int32_t SpawnChild(TerrainObject* parent);
  // The nearest enemy of another side becomes the shooter's target; `exclusive` claims it.
  void AcquireTarget(TerrainObject* shooter, bool exclusive);
  // The shot tested against every object near it; 1 when the shot or what it hit was
  // removed (the pass over the list then stops), else 0.
  std::int32_t CheckProjectileHit(TerrainObject* shot);
  void LoadTypeModels(std::int32_t typeIndex);
  void LoadAllTypeModels(HWND window);
  void Render(DWORD tweenShader, const D3DXVECTOR3& view, const D3DXVECTOR3& eye);
  // The emitters of every object of a particle type in the four lists: their texture
  // frames loaded, drawn (inside the particle bracket), kept at their objects and animated.
  void RestoreEmitterTextures();
  void RenderEmitters();
  void UpdateEmitters();
  void RenderTransparent(DWORD tweenShader, const D3DXVECTOR3& view, const D3DXVECTOR3& eye);

  TerrainObjectType** types = nullptr;
  std::int32_t typeCount = 0;

 private:
  friend struct TerrainObjectAccess;
  // Unlinks and destroys every instance, at most `cap` a list counted in the walk but all
  // of them destroyed; the dock slots are cleared.
  void DestroyAllInstances();
  // A new object at the tail of its type's list, not counted; null when the type does not
  // exist. Append counts an enemy as well.
  TerrainObject* NewAtTail(std::int32_t typeIndex);
  void LinkAtTail(int list, TerrainObject* object);
  // Takes the object out of a list; false when it is not in it.
  bool Unlink(int list, TerrainObject* object);
  TerrainObject* Append(std::int32_t typeIndex);
  void FreeGrid();
  bool EnsureGrid();
  void ForgetDockSlot(const TerrainObject* object);
  // Whether the colony's three ratings lie in the type's ranges (minimum inclusive).
  bool RatingsAllow(const TerrainObjectType& type) const;
  // The finishing rules of a creation.
  void ApplyInitialState(TerrainObject& object, const TerrainObjectType& type) const;
  void ApplyEmitterRule(TerrainObject& object, const TerrainObjectType& type) const;
  void ApplyLightRule(TerrainObject& object, const TerrainObjectType& type) const;
  void ApplyStockRule(TerrainObject& object, const TerrainObjectType& type) const;
  void ApplyLoopSound(const TerrainObject& object, const TerrainObjectType& type) const;
  // The type of a block's model name (FindTypeByModelName), for a block of the enabled type
  // `saved`.
  std::int32_t TypeByModelName(std::int32_t saved, const char* name);
  // A loaded object's saved light index taken when it is one the object may have.
  void TakeSavedLight(TerrainObject& object, const TerrainObjectType& type, std::int32_t saved);
  // Points, position, heading and move vector of a docked object from its home cell.
  void PlaceDockedObject(TerrainObject& object, const DockEntry& entry, std::int32_t row, std::int32_t column) const;
  // A and B of a dock entry at a building's anchor cell, relative to the cell's base point:
  // the footprint transform of the cell's rotation.
  void DockPointsAt(const DockEntry& entry, std::int32_t row, std::int32_t column, D3DXVECTOR3& a,
                    D3DXVECTOR3& b) const;
  // The movement of an object inside a building by its dock mode.
  void MoveDockedObject(TerrainObject& object, const TerrainObjectType& type, const DockEntry& entry) const;
  // The whole step of a mover or fighter of lists 2 and 3 after its visibility; false when
  // the pass over the list must stop (a hit may have removed any object).
  bool StepMover(TerrainObject& object, TerrainObjectType& type, std::int32_t r);
  // The object's lamp by the scene's light level.
  void StepSpotLight(const TerrainObject& object, const TerrainObjectType& type) const;
  // The mover's choice of a building to visit or to dock with (state 1).
  void ChooseVisit(TerrainObject& object, const TerrainObjectType& type, std::int32_t r) const;
  void StepDocking(TerrainObject& object, const TerrainObjectType& type, float dt) const;
  // The fighting steps: far-away removal (true when removed), and the roles' own steps.
  bool RemoveFarAway(TerrainObject& object, const TerrainObjectType& type);
  enum class FightResult { kCarryOn, kNext, kStopList };
  FightResult StepFighter(TerrainObject& object, TerrainObjectType& type, std::int32_t r);
  FightResult StepShot(TerrainObject& object, TerrainObjectType& type);
  FightResult StepFallingShot(TerrainObject& object, TerrainObjectType& type);
  FightResult StepFallingDisaster(TerrainObject& object, TerrainObjectType& type, bool heavy);
  void StepHunter(TerrainObject& object, TerrainObjectType& type, bool& next);
  void StepAttacker(TerrainObject& object, TerrainObjectType& type, std::int32_t r, bool& next);
  void LeaveMap(TerrainObject& object, std::int32_t r, bool fresh) const;
  // A shot off the map: exploded below the floor, else gone when high or lost far away.
  void EndOffMap(TerrainObject& object, const TerrainObjectType& type);
  void GroundImpact(TerrainObject& object, const TerrainObjectType& type, std::int32_t row, std::int32_t column) const;
  void BuildingHit(TerrainObject& object, const TerrainObjectType& type, std::int32_t row, std::int32_t column) const;
  // The destruction of an object by a hit: an enemy scores, a mover of the map's own
  // population is moved out of the way, anything else is removed. True when removed.
  bool DestroyByHit(TerrainObject* object);
  void StepTextureFrame(TerrainObject& object, const TerrainObjectType& type) const;
  void DrawTypeParts(TerrainObject& object, TerrainObjectType& type, DWORD tweenShader);

  TerrainObject* lists_[kTerrainObjectLists] = {};
  TerrainObject* tails_[kTerrainObjectLists] = {};
  IDirect3DDevice8* device_ = nullptr;
  TerrainObject*** grid_ = nullptr;
  float cellSize_ = 3.0f;
  std::vector<const TerrainObject*> releasedClaims_;
  // The ids of the loaded objects still in the lists.
  IdSet loadedIds_;
  // During a load run: how many objects hold each light index, counted when a saved index
  // is first checked and kept as the run's objects are loaded.
  bool loadRun_ = false, lightsCounted_ = false;
  std::unordered_map<std::int32_t, std::int32_t> lightHolders_;
  // During a load run: for each type, the first enabled type of its model, once looked up.
  static constexpr std::int32_t kStemNotLookedUp = -2;
  std::vector<std::int32_t> stemTypes_;
};

// The one manager of the game.
extern TerrainObjectManager TerrainObjects;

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

// The player's shot from inside a building: the weapon's object made at the cell and
// launched as `launch` says, facing `heading`, its world matrix set keeping that heading;
// false when no such object can be made.
bool SpawnPlayerShot(const char* weaponName, std::int32_t row, std::int32_t column, const ProjectileLaunch& launch,
                     float heading);

// An object made at cell (0, 0) and just moved to where it starts (a shot, a released child,
// an arrival, a building's product): its world matrix, its emitter's particles and its grid
// slot follow it there.
void PlaceLaunched(TerrainObjectManager& manager, TerrainObject& o, bool keepHeading);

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

// The instance's next id (the colony's counter through the upcalls).
std::int32_t NextTerrainObjectId();
