// The one application object: the framework with the game's fields, its device test and
// the six life-cycle operations that load the game data once, make and release the
// device-dependent objects around every device creation, reset and display-mode change,
// and free everything at exit. Each operation writes its checkpoint lines to the logs.
//
// The game data of the later systems (data tables, menus, map, terrain objects,
// particles, scripts, missions, disasters, profiles) is called at the places marked
// "Added with ..." below, once those systems exist.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/bitmap_font.h"
#include "app/framework.h"
#include "app/core/game_state.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain.h"
#include "platform/d3dx/d3dx8math.h"

// The scene material, set by RestoreDeviceObjects.
extern D3DMATERIAL8 WorldMaterial;
// The fog colour; black until a mission sets it.
extern D3DCOLOR FogColour;

// The pools GameApp.bufferPool holds, by index: system memory, managed, system, system.
constexpr int kBufferPoolCount = 4;
constexpr int kLandTextureCount = 17;
constexpr int kCausticFrameCount = 32;
constexpr int kAnimatedTextureCount = 13;
constexpr int kLevelPictureCount = 10;
constexpr int kCameraAxisCount = 10;

// The cursor quad's vertex: transformed position, two colours and one texture pair.
struct CursorVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};
constexpr DWORD kCursorVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1C4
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

  // ---- Game data (gamedata/data_tables.cpp) ----
  void LoadDataTypes();

  // ---- Map grid (gamedata/map_grid.cpp) ----
  void CreateRandomMap();
  void FreeMap();
  void ClearMap();
  void ClearMapCell(int row, int column);
  void ResetMapCell(int row, int column);
  void EnableCellLights(int on);
  void EnableLight(int index, int on);

  // ---- Terrain mesh (gamedata/terrain.cpp) ----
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
  // Creates the terrain vertex buffers and the environment vertex buffer for the current
  // map size (the part CreateRandomMap and the mode-change reload share).
  void CreateTerrainVertexBuffers();
  // Loads the land, water-surface and caustic textures of "land_graphics" with the
  // current prefixes.
  void LoadLandTextures();

  // ---- Camera (app/camera.cpp) ----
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
  // To stop a motion slot: its speed and hold to 0.
  void StopCameraSlot(int slot);
  // A slot's step this frame: speed x hold x the frame factor.
  float CameraStep(int slot) const;
  // The motion of `failedSlot` ran into the ground: stop it and raise the camera instead.
  void StartRaisingCamera(int failedSlot);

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
  // The world's own passes.
  void DrawWaterSurface();
  void DrawTerrain();
  void DrawGridLines();
  void DrawFloorApron();
  void DrawDebugOverlay();

  // ---- Game fields ----
  BitmapFont* font = nullptr;
  BitmapFont* smallFont = nullptr;
  D3DXMATRIX worldMatrix{}, viewMatrix{}, projectionMatrix{};
  float cameraDistance = 0.0f;
  float pickPointX = 0.0f, pickPointZ = 0.0f;
  std::int32_t randomMapParams[2] = {1, 0};
  float cameraFrameFactor = 0.1f;
  float fogStart = 15.0f, fogEnd = 0.0f, fogDensity = 0.023f;
  std::int32_t currentLandTexture = 0;
  std::int32_t terrainCornerMode = 0;

  // Terrain buffers and textures, made and drawn by the map, released here.
  IDirect3DTexture8* landTextures[kLandTextureCount] = {};
  IDirect3DTexture8* causticTextures[kCausticFrameCount] = {};
  IDirect3DVertexBuffer8* terrainSoftVB = nullptr;
  IDirect3DVertexBuffer8* terrainVB = nullptr;
  IDirect3DVertexBuffer8* terrainProcessedVB = nullptr;
  IDirect3DVertexBuffer8* terrainUv2VB = nullptr;
  IDirect3DIndexBuffer8* landIndexBuffers[kLandTextureCount] = {};
  IDirect3DVertexBuffer8* environmentVB = nullptr;
  IDirect3DIndexBuffer8* environmentIB = nullptr;
  IDirect3DIndexBuffer8* gridLineIB = nullptr;
  std::int32_t vertexCount = 0;
  TerrainVertex* terrainVertices = nullptr;
  TerrainIndexList terrainIndexLists[kLandTextureCount] = {};
  std::int32_t environmentVertexCount = 28;
  std::int32_t environmentIndexCount = 78;

  DWORD vertexShaders[2] = {};
  IDirect3DVertexBuffer8* boxVB = nullptr;
  IDirect3DIndexBuffer8* boxIB = nullptr;
  IDirect3DVertexBuffer8* box2VB = nullptr;
  IDirect3DIndexBuffer8* box2IB = nullptr;
  std::vector<IDirect3DTexture8*> explosionTextures;
  std::vector<IDirect3DTexture8*> airExplosionTextures;
  IDirect3DTexture8* cursorTexture = nullptr;
  IDirect3DTexture8* animatedTextures[kAnimatedTextureCount] = {};
  IDirect3DVertexBuffer8* cursorQuadVB = nullptr;
  // The ten level pictures of the profile screen.
  IDirect3DTexture8* levelPictures[kLevelPictureCount] = {};

  D3DXVECTOR3 eye{}, at{}, up{0.0f, 1.0f, 0.0f};
  D3DLIGHT8 light0{}, light1{};
  D3DMATERIAL8 material{}, darkMaterial{};
  std::int32_t landTextureCount = kLandTextureCount;
  std::int32_t causticFrameCount = kCausticFrameCount;
  float cameraSpeed[kCameraAxisCount] = {};
  float speedStep = 0.02f;
  float cameraHold[kCameraAxisCount] = {};
  float cameraHoldAny = 0.0f;
  float tickCounter = 0.0f;
  D3DPOOL bufferPool[kBufferPoolCount] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM};

 private:
  void CreateCursorQuad();
  void CreateOverlayBuffers();
  void LoadExplosionFrames(const char* pattern, std::vector<IDirect3DTexture8*>& frames);
  void RemakeFonts();
  void SetTextureFiltering();
  void SetFog();
  // The perspective of the world for the back buffer's aspect and the view distance.
  void ComputeProjection();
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
  // The camera motions (app/camera.cpp): whether they may run now (a map, not inside a
  // building), one orbit step (+1 left, -1 right) and one horizontal move.
  bool CameraMayMove() const;
  void OrbitCamera(int slot, float direction);
  void MoveCamera(int slot, float sign, bool sideways);
  void ReleaseTextures(IDirect3DTexture8** textures, int count);

  bool firstDeviceCreation_ = true;
  DWORD fontHeight_ = 10;
  DWORD smallFontHeight_ = 9;
};
