// The one application object: the framework with the game's fields, its device test and
// the six life-cycle operations that load the game data once, make and release the
// device-dependent objects around every device creation, reset and display-mode change,
// and free everything at exit. Each operation writes its checkpoint lines to the logs.
//
// The subsystems' state is held here as the records they own (the terrain of the map, the
// camera's motion, ...); the operations the game knows by GameApp's name (the map's, the
// terrain's, the camera's) are thin calls into the subsystem that owns the state. The
// game data reach up to the game object only through the host it installs
// (gamedata/game_data_host.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/camera.h"
#include "app/core/bitmap_font.h"
#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "app/framework.h"
#include "gamedata/building_draw.h"
#include "gamedata/building_graphics.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/map_life_cycle.h"
#include "gamedata/terrain.h"
#include "platform/d3dx/d3dx8math.h"
#include "ui/menu.h"
#include "world/effects.h"

constexpr int kLevelPictureCount = 10;

// The cursor quad is a 2-D quad of the interface's kind.
using CursorVertex = UiVertex;
constexpr DWORD kCursorVertexFormat = kUiVertexFormat;  // 0x1C4
// The mesh vertex of the overlays: position, normal, one texture pair (32 bytes).
constexpr DWORD kMeshVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr UINT kMeshVertexSize = 32;

// The filtering level RestoreDeviceObjects reaches for the wanted `TextureFiltering` value
// on a device with the given texture filter caps: 1 point, 2 linear, 3 anisotropic.
int ReachableFilterLevel(int wanted, DWORD textureFilterCaps);
// The view distance the transforms and fog use: the options file's value when it keeps the
// far plane beyond the fog start and finite, else the nearest such value.
float UsableViewDistance(float wanted);

class GameApp : public D3DAppFramework {
 public:
  GameApp();
  ~GameApp() override;

  HRESULT AcceptDevice(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) override;
  HRESULT OneTimeSceneInit() override;
  HRESULT InitDeviceObjects() override;
  HRESULT RestoreDeviceObjects() override;
  HRESULT UpdateFrame() override;
  HRESULT RenderFrame() override;
  HRESULT InvalidateDeviceObjects() override;
  HRESULT DeleteDeviceObjects() override;
  HRESULT FinalCleanup() override;

  // The heights the two fonts were last made with.
  DWORD FontHeight() const { return fontHeight_; }
  DWORD SmallFontHeight() const { return smallFontHeight_; }

  // ---- Game data (gamedata/data_tables.h): the tables, the resources and treasures into
  // the economy ----
  void LoadDataTypes();

  // ---- Building types (gamedata/building_types.h) and the colony (colony/) ----
  void LoadBuildingTypes();
  std::int32_t FindBuildingTypeById(std::int32_t id) const;
  std::int32_t IsBuildingTypeAvailable(std::int32_t typeIndex) const;
  void NewColony();
  void UpdateColonyClock();
  // The colony's month (colony/monthly_update.h), which the clock's rollover runs.
  void MonthlyUpdate();

  // ---- Building graphics and drawing (gamedata/building_graphics.h, building_draw.h) over
  // `heldModels` and the device ----
  std::int32_t LoadBuildingTypeGraphics(std::int32_t typeIndex);
  std::int32_t ReloadBuildingGraphics();
  void LoadConstructionAndToolModels();
  void ReleaseBuildingTypeGraphics();
  // What the building passes draw with: the device, the construction sites, the two looks
  // of buildings that do not work, the tween declaration, and the view direction.
  BuildingDrawContext BuildingDraw() const;
  void DrawBuildingTweenedParts();
  void DrawBuildingAnimatedParts();
  void DrawBuildingTransparentParts();
  void DrawBuildingGlowParts();
  // ---- Buildings on the map (colony/placement.h, networks.h, modifiers.h,
  // building_lifecycle.h; app/buildings.cpp) ----
  std::int32_t CanPlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation) const;
  std::int32_t PlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation);
  void DemolishBuilding(std::int32_t row, std::int32_t column);
  void DestroyBuilding(std::int32_t row, std::int32_t column);
  void RemoveBuildingFromMap(std::int32_t row, std::int32_t column);
  void RemovePlacementRecord(std::int32_t row, std::int32_t column);
  std::int32_t PlaceConnectionPiece(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation);
  void UpdateConnectionPieces();
  void ActivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column);
  void DeactivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column);
  void RecomputeRequirements();
  std::int32_t NetworkSuppliesBuilding(std::int32_t row, std::int32_t column) const;
  void JoinNetwork(std::int32_t type, std::int32_t row, std::int32_t column);
  void MergeNetworks(std::int32_t keep, std::int32_t old, std::int32_t electricity, std::int32_t water,
                     std::int32_t oxygen, std::int32_t people);
  void DisconnectNetwork(std::int32_t id);
  void ApplyModifier(const Modifier& modifier, float sign);
  void ApplyModifierGlobal(const Modifier& modifier);
  void UpdateBuildingLifecycle(std::int32_t type, std::int32_t row, std::int32_t column);
  void FireBuildingWeapon(std::int32_t row, std::int32_t column);

  // ---- Saved games and mission states (save/save_game.h) ----
  // 1 when the file was written (read), 0 when not. A refused file changes nothing and
  // gives its reason in "launch.log".
  std::int32_t SaveGame(const char* name, std::int32_t isMission);
  std::int32_t LoadGame(const char* name, std::int32_t isMission);

  // ---- Menus (ui/menu.h, ui/menu_layout.h) over `menus` ----
  void LoadMenus();
  std::int32_t SaveMenus();

  // ---- Map grid (gamedata/map_grid.h) over `terrain` and the device ----
  // CreateRandomMap also sets the fog and the perspective of the new map.
  void CreateRandomMap();
  void FreeMap();
  void ClearMap();
  void ClearMapCell(int row, int column);
  void ResetMapCell(int row, int column);
  void EnableCellLights(int on);
  void EnableLight(int index, int on);

  // ---- Terrain mesh (gamedata/terrain.h) over `terrain` ----
  void GenerateRandomTerrain(int a, int b);
  void ScatterResourcesAndTreasure();
  void BuildTerrainVertices();
  void FillTerrainVertexBuffers();
  void UpdateCellLevels();
  void ComputeTerrainNormals();
  float GetMaxCornerHeight(int row, int column) const;
  float GetMinCornerHeight(int row, int column) const;
  void BuildTerrainIndexLists();
  void CreateTerrainIndexBuffers();
  void ReloadTerrainAfterModeChange();
  void CreateTerrainVertexBuffers();
  void LoadLandTextures();
  // The device and pools the map's objects are made with.
  DeviceTarget MapTarget() const { return DeviceTarget{device, bufferPool}; }

  // ---- Terrain editing and picking (gamedata/terrain_editing.h) over `terrain`; the
  // demolition off the level is the colony's (colony/placement.h) ----
  // The cell under the cursor into CursorCell, where the ray met the ground into
  // pickPointX and pickPointZ; both kept on a miss.
  void PickCellUnderCursor();
  bool RaiseTerrain(std::int32_t row, std::int32_t column, std::int32_t mode);
  bool LowerTerrain(std::int32_t row, std::int32_t column, std::int32_t mode);
  bool DigTerrain(std::int32_t row, std::int32_t column);
  std::int32_t CanTerraform(std::int32_t row, std::int32_t column, std::int32_t direction) const;
  void DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction);
  void PaintTerrainTexture(std::int32_t row, std::int32_t column);

  // ---- Camera (app/camera.h) over `camera`, with the mouse and wheel input ----
  void UpdateCamera(int mode);
  void RotateCamera();
  void RaiseCamera();
  void LowerCamera();
  void OrbitCameraLeft();
  void OrbitCameraRight();
  void MoveCameraForward();
  void MoveCameraBack();
  void MoveCameraLeft();
  void MoveCameraRight();
  void ZoomCameraIn();
  void ZoomCameraOut();

  // ---- Effects (the world's `Effects`: GameApp.particleSystems of old is
  // Effects.particleSystems, GameApp.effectSprites Effects.effectSprites) ----
  void SpawnEffect(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z, float scale);
  void UpdateEffects();
  void DrawEffectSprites();
  void BuildSpriteQuads();
  // The placement and footprint boxes' buffers and the sprites' quads (made anew).
  void CreateOverlayBuffers();
  static SpriteVertex MakeSpriteVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float u, float v);

  // ---- Frame drawing (app/render_frame.cpp) ----
  // The vertex-processing rule: the kind of device, the terrain on the hardware path
  // (a mixed device with TerrainHw 1), and the software-processing state for the terrain
  // passes, the object passes and the end of the frame.
  bool SoftwareDevice() const;
  bool MixedDevice() const;
  bool TerrainOnHardware() const;
  void UseTerrainProcessing();
  void UseObjectProcessing();
  void UseFrameEndProcessing();
  // The title screen and the main-menu screens, or the world, between BeginScene and
  // EndScene.
  void RenderMenuScreens();
  void RenderWorld();
  // The building loop (app/building_loop.cpp): every placed building's life-cycle step,
  // each followed by its drawing (its type's graphics loaded on first use and its main
  // texture set before its buildings).
  void RunBuildingLoop();
  // The world's own passes.
  void DrawWaterSurface();
  void DrawTerrain();
  void DrawGridLines();
  void DrawFloorApron();
  void DrawDebugOverlay();
  // ---- Cursor and placement overlays (app/overlays.cpp) ----
  // The cursor sprite at (cursorX, cursorY), 1.9 % of the screen wide and 4 % high.
  void RenderMouseCursor();
  // The tile of the cell (taken into the map) in the paint texture, lifted 0.1 above the
  // ground, the corner of the corner mode shaded dark.
  void RenderTileCursor(std::int32_t row, std::int32_t column);
  // The box of SelectedBuildingType with its footprint from the cell (shifted into the
  // map): green, or red over a steep cell, a building that cannot be built over or for a
  // type not yet available. Returns the footprint's corner (x, bottom, z).
  D3DXVECTOR3 RenderPlacementBox(std::int32_t row, std::int32_t column);
  // The green box of the building on the cell; CursorCell moves to its anchor.
  void RenderFootprintBox(std::int32_t row, std::int32_t column);
  // The overlays of the world tool, by ToolMode, over the cell under the cursor.
  void RenderToolOverlays();

  // ---- Frame update (app/update_frame.cpp, app/map_transitions.cpp) ----
  // The game commands that replace or leave the map, and the one that starts a mission
  // from its state file.
  void ReturnToMainMenu();
  void StartMissionFromStateFile();
  void NewRandomMap();
  void LoadSavedGame();
  void LeaveMap();
  // The timed steps of a played map: colony clock, world step, trigger pass, disasters,
  // the middle-click tool drop and the decay of the camera motions.
  void RunTimedWorldSteps();
  void RunTriggerPass();
  // The commands that need a map, in their order: 18, 10, 17, 13, 12, 11, 8 or 9, 20.
  void PerformMapCommands();
  void ToggleTerrainProcessing();
  void CycleTextureFilter();
  void ApplyViewDistance();
  // The day-light step (every 200 ms) and the spot light of the night.
  void StepDaylightAndNightLight();
  // The view transform from the camera, set last in every update of a map.
  void SetViewFromCamera();
  // The perspective of the world for the back buffer's aspect and the view distance (into
  // projectionMatrix; the caller sets it on the device).
  void ComputeProjection();

  // ---- Game fields ----
  BitmapFont* font = nullptr;
  BitmapFont* smallFont = nullptr;
  D3DXMATRIX worldMatrix{}, viewMatrix{}, projectionMatrix{};
  float pickPointX = 0.0f, pickPointZ = 0.0f;
  float fogStart = 15.0f, fogEnd = 0.0f, fogDensity = 0.023f;
  // Model holders of the construction sites, the terrain tools and treasure hunting
  // (gamedata/building_graphics.h): heldModels.constructionModels, .toolModels and
  // .huntingModel.
  HeldModels heldModels;

  // The terrain of the map: made and drawn by the map, its device objects released here
  // with the others.
  TerrainMesh terrain;
  // The camera's motion slots.
  CameraMotion camera;
  // Every menu of the interface, in draw order.
  MenuList menus;

  DWORD vertexShaders[2] = {};
  IDirect3DVertexBuffer8* boxVB = nullptr;
  IDirect3DIndexBuffer8* boxIB = nullptr;
  IDirect3DVertexBuffer8* box2VB = nullptr;
  IDirect3DIndexBuffer8* box2IB = nullptr;
  std::vector<IDirect3DTexture8*> explosionTextures;
  std::vector<IDirect3DTexture8*> airExplosionTextures;
  IDirect3DTexture8* cursorTexture = nullptr;
  IDirect3DVertexBuffer8* cursorQuadVB = nullptr;
  // The ten level pictures of the profile screen.
  IDirect3DTexture8* levelPictures[kLevelPictureCount] = {};

  D3DXVECTOR3 eye{}, at{}, up{0.0f, 1.0f, 0.0f};
  D3DLIGHT8 light0{}, light1{};
  D3DMATERIAL8 material{}, darkMaterial{};
  float tickCounter = 0.0f;
  D3DPOOL bufferPool[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};

 private:
  void CreateCursorQuad();
  // Every menu that was loaded gets its images again, with the progress on the window.
  void ReloadMenuTextures();
  void LoadExplosionFrames(const char* pattern, std::vector<IDirect3DTexture8*>& frames);
  void RemakeFonts();
  // The screen size handed to the menus and the message lists.
  void SetScreenSizes();
  void SetTextureFiltering();
  void SetFog();
  // The frame update's own steps: text entry, the world input around the day light, the
  // docked objects of complete buildings, and the device's discard of managed resources.
  void RunTextEntry();
  void RunWorldInput(bool interfaceHasMouse);
  void SpawnDockedObjectsOfCompleteBuildings();
  void DiscardManagedResources();
  void SetLights();
  void CreateVertexDeclarations();
  // Frame drawing helpers (app/render_frame.cpp): the world transform kept in
  // worldMatrix, stage 1 reading texture pair 0 scaled by 0.05 (the caustics over
  // untextured-for-caustics geometry), no texture on stages 0 and 1, the caustic frame's
  // texture (null without frames), its timed step, and the terrain's geometry source
  // (false when its buffers are missing).
  void SetWorldTransform(const D3DXMATRIX& world);
  void SetCausticScaleTransform();
  void ClearTextures();
  IDirect3DTexture8* CurrentCausticFrame() const;
  void StepCausticFrame();
  bool SelectTerrainSource();
  // Overlay helpers: hardware processing again on a mixed device, the box in boxVB drawn
  // in one colour (its edges, and its bottom when asked), a tool's marker model, and the
  // ghost of the building being placed at the footprint's corner.
  void UseHardwareOnMixedDevice();
  void DrawOverlayBox(const D3DCOLORVALUE& colour, bool filledBottom);
  void DrawToolModel(const BuildingType* tool, const D3DMATERIAL8& material, DWORD ambient, const D3DXMATRIX& world);
  void DrawPlacementGhost(const D3DXVECTOR3& corner);

  // The game object as the game data's host.
  class DataHost;
  std::unique_ptr<DataHost> dataHost_;
  bool firstDeviceCreation_ = true;
  DWORD fontHeight_ = 10;
  DWORD smallFontHeight_ = 9;
};
