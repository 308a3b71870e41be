/*
 * Joins the framework's scene hooks to the game's modules. The constructor registers this object's
 * callbacks and pointers with the colony, world, disaster and menu code; the destructor withdraws
 * the callbacks. OneTimeSceneInit loads data that needs no device, InitDeviceObjects makes buffers
 * and textures, and RestoreDeviceObjects sets render states and shader handles.
 * InvalidateDeviceObjects, DeleteDeviceObjects and FinalCleanup undo this in stages, device
 * objects before the tables that describe them. Most other methods pass this object's terrain,
 * camera, models or device to a free function of the same name. File loads depend on the process's
 * current directory, so folder changes are part of the order.
 */
#include "app/game_app.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/core/d3d_helpers.h"
#include "app/core/error_message.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "app/core/texture_loaders.h"
#include "app/display_devices.h"
#include "app/intro_music.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/monthly_update.h"
#include "colony/placement.h"
#include "colony/player_profile.h"
#include "gamedata/data_tables.h"
#include "gamedata/game_data_host.h"
#include "gamedata/light_indices.h"
#include "gamedata/terrain_editing.h"
#include "platform/base/checked_convert.h"
#include "platform/clock/clock.h"
#include "platform/media/media_window.h"
#include "ui/main_menu_actions.h"
#include "ui/menu_layout.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
// Both vertex declarations are created for software vertex processing, whatever kind of device was
// chosen.
constexpr DWORD kVertexShaderUsage = D3DUSAGE_SOFTWAREPROCESSING;
// Stops a picture series whose files never run out (a folder full of frames).
constexpr int kMaxSeriesFrames = 1000;
// The near clipping distance, and the fog that ends 15 units short of the far plane.
constexpr float kNearPlane = 1.0f;
constexpr float kFogEndMargin = 15.0f;
constexpr float kMaxViewDistance = 100000.0f;
constexpr DWORD kMaxAnisotropyUsed = 16;
// Where the menus' loading progress is shown on the window.
constexpr int kMenuProgressX = 80;
constexpr int kMenuProgressY = 220;

// A buffer filled at once through a lock; a buffer that cannot be made stays null.
template <typename T>
void FillBuffer(T* buffer, const void* data, UINT size) {
  // Callers ignore the result of the create call and rely on this test: they clear the pointer
  // first, so a failed creation arrives here as null. If the lock fails the buffer stays allocated
  // but unfilled.
  if (buffer == nullptr) return;
  BYTE* target = nullptr;
  if (SUCCEEDED(buffer->Lock(0, size, &target, 0)) && target != nullptr) {
    std::memcpy(target, data, size);
    buffer->Unlock();
  }
}

D3DCOLORVALUE Colour(float r, float g, float b, float a) { return D3DCOLORVALUE{r, g, b, a}; }

// The vector is scaled to unit length, about (0.27, -0.68, 0.68), so it points downwards and
// towards positive z. Both lights in SetLights share it.
D3DXVECTOR3 LightDirection() {
  D3DXVECTOR3 direction(0.4f, -1.0f, 1.0f);
  D3DXVec3Normalize(&direction, &direction);
  return direction;
}

}  // namespace

// Levels are 1 for point, 2 for linear and 3 for anisotropic filtering. The result never exceeds
// the wish, except that anything below 1 becomes 1. One of the two capability bits, minifying or
// magnifying, is enough for a level. A wish of 3 on a device with only linear bits gives 2; with
// no bits at all it gives 1.
int ReachableFilterLevel(int wanted, DWORD caps) {
  int level = 1;
  if (wanted >= 2 && (caps & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR)) != 0) level = 2;
  if (wanted >= 3 && (caps & (D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC)) != 0) level = 3;
  return level;
}

// The result lies between 17 (15 + 1 + 1) and 100000. NaN and both infinities give 17, not the
// maximum. At 17 the fog ends at 2, still beyond the near plane at 1; at a wish of 100 it ends at
// 85. ComputeProjection and SetFog must both go through here, or the fog and the far plane would
// no longer match.
float UsableViewDistance(float wanted) {
  // The fog ends 15 units short of the far plane and its density divides by that end, so
  // the distance must leave the fog end beyond the near plane.
  const float minimum = kFogEndMargin + kNearPlane + 1.0f;
  if (!std::isfinite(wanted) || wanted < minimum) return minimum;
  return wanted > kMaxViewDistance ? kMaxViewDistance : wanted;
}

// What the game data ask of the game object: the framework's state, pause and display-mode
// change, its device, and the colony's funds and buildings for the terrain editor.
class GameApp::DataHost final : public GameDataHost {
 public:
  // Holds a plain reference to its owner. The application object owns this host through
  // `dataHost_`, so the host cannot outlive what it refers to, but it must be unregistered before
  // it is destroyed.
  explicit DataHost(GameApp& app) : app_(app) {}
  // Frames count as running only while both framework flags are set; either one at zero is enough
  // to say no.
  bool FramesRun() override { return app_.active && app_.ready; }
  void SetPaused(bool pause) override { app_.SetPaused(pause ? TRUE : FALSE); }
  HRESULT ChangeDisplayMode() override {
    const HRESULT status = app_.ChangeDisplayMode();
    // The change has shown its box with the exit suffix: the game closes when the frame
    // that asked for it is over.
    if (FAILED(status)) PostMessageA(app_.window, WM_CLOSE, 0, 0);
    return status;
  }
  DeviceTarget Target() override { return app_.MapTarget(); }
  void ReseatTreasure() override { TerrainObjects.ReseatTreasure(); }
  float Funds() override { return ColonyState.funds; }
  void ChargeFunds(float amount) override { ColonyState.funds -= amount; }
  void DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction) override {
    app_.DemolishOffLevelNeighbours(row, column, direction);
  }
  void EmptyEffects() override { Effects.Reset(); }

 private:
  GameApp& app_;
};

// Registers callbacks, gives the globals their start values and makes the objects that need no
// device. There is no device yet, so the fonts get only their sizes here and are made again in
// RemakeFonts. Allocations use the non-throwing form, which is why later code tests the fonts and
// the hunting model for null.
GameApp::GameApp() : dataHost_(std::make_unique<DataHost>(*this)) {
  SetGameDataHost(dataHost_.get());
  windowTitle = "Game";
  useDepthBuffer = 1;
  font = new (std::nothrow) BitmapFont("Arial", fontHeight_, kFontFiltered);
  smallFont = new (std::nothrow) BitmapFont("Arial Narrow", smallFontHeight_, kFontFiltered);
  Effects.FreeAll();
  // The anchor must exist before OneTimeSceneInit generates its vertices and before any hook calls
  // Effects.Anchor().
  Effects.MakeAnchor();
  // Effects keeps the addresses of these two vectors, not copies. LoadExplosionFrames can
  // therefore refill them for a new device without registering them again.
  Effects.explosionTextures = &explosionTextures;
  Effects.airExplosionTextures = &airExplosionTextures;

  EffectsViewDistance = 100.0f;
  MapSize = 61;
  FirstLightIndex = 10;
  NextLightIndex = 10;
  terrain.landTextureCount = kLandTextureCount;
  terrain.causticFrameCount = kCausticFrameCount;
  // These three fog values are only a start: SetFog replaces them. For the view distance of 100
  // set above, the end becomes 85 instead of 93 and the density about 0.027.
  fogStart = 15.0f;
  fogEnd = EffectsViewDistance - 7.0f;
  fogDensity = 0.023f;
  heldModels.huntingModel = new (std::nothrow) BuildingType;
  if (heldModels.huntingModel != nullptr) InitialBuildingType(*heldModels.huntingModel);
  // A map of n by n cells has n + 1 corner points along each side. With a size of 61 that is 62 *
  // 62 = 3844 vertices.
  terrain.vertexCount = (MapSize + 1) * (MapSize + 1);

  const float size = static_cast<float>(MapSize);
  // For a map size of 61 the eye stands at (91.5, 25, 54.9) and looks at (91.5, 24.5, 55.766), so
  // half a unit down and 0.866 ahead along z. The heading of 0 set below goes with this view along
  // positive z.
  CameraEye = D3DXVECTOR3(1.5f * size, 25.0f, 0.9f * size);
  CameraTarget = D3DXVECTOR3(CameraEye.x, 24.5f, CameraEye.z + 0.866f);
  eye = CameraEye;
  at = CameraTarget;
  up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  CameraHeading = 0.0f;
  // The distance is measured in the ground plane only, without the height difference. Here x is
  // equal for both points, so it is 0.866.
  camera.cameraDistance = std::hypot(at.x - eye.x, at.z - eye.z);
  camera.cameraFrameFactor = 0.1f;

  active = 1;
  ready = 1;
  cursorX = 400;
  cursorY = 300;
  wheelTotal = 0;
  ObjectsHw = 1;
  TerrainHw = 1;
  GameClock = static_cast<float>(timeGetTime());
  Daylight = 1;
  CausticsOn = 1;
  ParticlesOn = 1;
  tickCounter = 0.0f;
  SelectedBuildingType = 0;
  TopViewActive = 0;
  ToolMode = 0;
  ColonyState.seconds = 0;
  ColonyState.light = 0.6f;
  ColonyState.placedIds = 0;
  ResetLoanTable();
  // Sounds, placed objects and disasters draw their ids from the colony's counter.
  SoundIdGenerator = &ColonyState.idGenerator;
  // The callbacks capture this object, so the destructor has to clear them. They read `device`
  // when they are called, not now, and so use whichever device is current at that moment.
  SetColonyUpcalls(ColonyUpcalls{[this] { ReleaseGameMenuTextures(menus, 1); },
                                 [this] { Effects.Anchor().RestoreTextures(device); }});
  // The buildings stand on this map's terrain, and so does the treasure.
  SetColonyTerrain(&terrain);
  SetWorldTerrain(&terrain);
  // The living world's objects take their ids from the colony's counter and test the
  // colony's ratings.
  SetWorldUpcalls(
      WorldUpcalls{[] { return ++ColonyState.idGenerator; },
                   [](std::int32_t atLeast) {
                     // Raises the counter but never lowers it, so that ids already in use are not
                     // handed out again. With the counter at 10 and a request of 25 it becomes 25,
                     // and the next id is 26; a request of 5 changes nothing.
                     if (ColonyState.idGenerator < atLeast) ColonyState.idGenerator = atLeast;
                   },
                   [] {
                     return ColonyRatings{ColonyState.morale, ColonyState.attraction, ColonyState.environment};
                   },
                   [] { return ColonyState.light; }, [](float serviceLife) { Economy.enemyScore += serviceLife; },
                   [](std::int32_t row, std::int32_t column) { ::DestroyBuilding(row, column); },
                   [](std::int32_t kind, std::int32_t id) { SetDisasterExpiresByObject(kind, id); }});
  // Impacts and craters edit this map's terrain.
  SetWorldTerrainEdits(TerrainEdits{
      [](std::int32_t row, std::int32_t column, std::int32_t mode) { LowerTerrainInsideBorder(row, column, mode); },
      [this](std::int32_t row, std::int32_t column, std::int32_t mode, float depth) {
        Disasters.MakeCrater(terrain.terrainVertices, row, column, mode, depth);
      },
      [this] {
        // A change to the ground makes the stored normals out of date, so they are computed before
        // the vertex buffers are filled again.
        ComputeTerrainNormals();
        FillTerrainVertexBuffers();
      }});
  // The two vectors and the number that come with the call are ignored; the camera is only updated
  // in mode 0.
  SetDisasterUpcalls(DisasterUpcalls{[this](const D3DXVECTOR3&, const D3DXVECTOR3&, float) { UpdateCamera(0); }});
  MakeDefaultProfile();
  // The picture array is a member of this object and still empty here. InitDeviceObjects fills the
  // same slots later, so the registered address stays valid until the destructor withdraws it.
  SetLevelPictures(levelPictures, kLevelPictureCount);
  // The main-menu screens stop the game and talk to the music window, which may not
  // exist (music disabled, or no media window made): then nothing is sent.
  SetMainMenuHost(MainMenuHost{[](MusicMessage message, int volume) {
                                 if (MciWindow == nullptr || !IsWindow(MciWindow)) return;
                                 switch (message) {
                                   case MusicMessage::kStop:
                                     MCIWndStop(MciWindow);
                                     break;
                                   case MusicMessage::kPause:
                                     MCIWndPause(MciWindow);
                                     break;
                                   case MusicMessage::kResume:
                                     MCIWndResume(MciWindow);
                                     break;
                                   case MusicMessage::kVolume:
                                     MCIWndSetVolume(MciWindow, volume);
                                     break;
                                 }
                               },
                               [] { QuitRequested = 1; }});
  // The dock editor's slots are made here.
}

// Runs after FinalCleanup in a normal end and without it after a failed start, so each step has to
// accept things that are already freed. It frees tables first and then withdraws the callbacks,
// because several of them capture this object and would be left with a dangling pointer.
GameApp::~GameApp() {
  SetLevelPictures(nullptr, 0);
  // Another host may have been registered since, and that one must stay. Only this object's own
  // registration is removed.
  if (ActiveGameDataHost() == dataHost_.get()) SetGameDataHost(nullptr);
  // A run that ended before FinalCleanup (a failed start) frees what is left here.
  delete font;
  delete smallFont;
  font = smallFont = nullptr;
  FreeTerrainArrays(terrain);
  FreeMapGrid();
  FreeBuildingTypes();
  ClearMessageLists();
  CampaignMissions.Clear();
  SandboxMissions.Clear();
  GameEvents.Clear();
  FreeCurrentProfile();
  FreeLoanTable();
  FreeHeldModels(heldModels);
  FreeUiTextureCache();
  menus.Clear();
  SetColonyUpcalls({});
  SetColonyTerrain(nullptr);
  SetWorldUpcalls({});
  SetWorldTerrainEdits({});
  SetDisasterUpcalls({});
  SetWorldTerrain(nullptr);
}

// The disasters must already be loaded, because their count and names are read here. LoadDataTypes
// does that, which is why OneTimeSceneInit calls it first.
void GameApp::LoadBuildingTypes() {
  // The disasters' names for the disaster modifiers.
  ::LoadBuildingTypes(DisasterNames{Disasters.TypeCount(), [](std::int32_t i) { return Disasters.Type(i)->name; }},
                      window);
}

// The leading :: is essential in this and the other forwarding methods. The member hides the free
// function of the same name, so without it this method would call itself without end.
std::int32_t GameApp::FindBuildingTypeById(std::int32_t id) const { return ::FindBuildingTypeById(id); }

// The answer depends on the colony's figures at the moment of the call, so it can change as the
// colony develops. The truth value is turned into 1 or 0 for callers that work with integers.
std::int32_t GameApp::IsBuildingTypeAvailable(std::int32_t typeIndex) const {
  return ::IsBuildingTypeAvailable(typeIndex, CurrentColonyFigures()) ? 1 : 0;
}

void GameApp::NewColony() { ::NewColony(); }

void GameApp::UpdateColonyClock() { ::UpdateColonyClock(); }

void GameApp::MonthlyUpdate() { ::MonthlyUpdate(); }

// The framework passes the capabilities as a pointer, while the game's own check takes a
// reference. Null is rejected here, before it would be dereferenced.
HRESULT GameApp::AcceptDevice(const D3DCAPS8* caps, DWORD flags, D3DFORMAT format) {
  if (caps == nullptr) return E_FAIL;
  return GameAcceptDevice(*caps, flags, format);
}

// Loads everything that does not depend on a device, in an order that matters: the disasters
// before the building types that use their names, and terrain object types before their variants
// are linked. It always returns S_OK, so a failed load is not reported through the result.
HRESULT GameApp::OneTimeSceneInit() {
  NewColony();
  LoadDataTypes();
  LaunchLine("Data types loaded - OK");
  LoadBuildingTypes();
  LaunchLine("buildings.inf loaded - OK");
  LoadMenus();
  LaunchLine("Menus loaded OK");
  TerrainObjects.LoadTypes();
  TerrainObjects.LinkVariantTypes();
  LaunchLine("Terrain Objects File loaded OK");
  Effects.Anchor().Generate();
  LaunchLine("Particle Vertices Generated - OK");
  LoadMessageScripts();
  // The mission files are named without a path and so are looked for in the current directory. The
  // root folder is entered before each load rather than once, so neither load depends on where the
  // previous step left the directory.
  EnterRootFolder();
  CampaignMissions.Load("missions.txt");
  EnterRootFolder();
  SandboxMissions.Load("sandbox.txt");
  EnterRootFolder();
  LaunchLine("Messages Loaded - OK");
  return S_OK;
}

// Builds the mouse pointer's rectangle, 12 pixels wide and 20 high, with corners in the order top
// left, top right, bottom right, bottom left. The position from (100, 100) to (112, 120) is only
// the initial content. The old buffer is released first, so a repeated call does not leak.
void GameApp::CreateCursorQuad() {
  ReleaseAndClear(cursorQuadVB);
  const CursorVertex quad[4] = {
      {100.0f, 100.0f, 0.0f, 0.5f, kOpaqueWhite, 0, 0.0f, 0.0f},
      {112.0f, 100.0f, 0.0f, 0.5f, kOpaqueWhite, 0, 1.0f, 0.0f},
      {112.0f, 120.0f, 0.0f, 0.5f, kOpaqueWhite, 0, 1.0f, 1.0f},
      {100.0f, 120.0f, 0.0f, 0.5f, kOpaqueWhite, 0, 0.0f, 1.0f},
  };
  device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, kCursorVertexFormat, bufferPool[2], &cursorQuadVB);
  FillBuffer(cursorQuadVB, quad, sizeof quad);
}

// Creates the wireframe box (8 corners, 12 edges) and a second set of 12 vertices for three quads.
// `boxVB` is only allocated here, without content. `bufferPool[3]` must already be adjusted to the
// device's vertex processing, which InitDeviceObjects does before this call.
void GameApp::CreateOverlayBuffers() {
  ReleaseAndClear(boxVB);
  device->CreateVertexBuffer(8 * kMeshVertexSize, D3DUSAGE_WRITEONLY, kMeshVertexFormat, bufferPool[2], &boxVB);

  // The twelve edges of the box as a line list.
  static constexpr WORD kBoxEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
  ReleaseAndClear(boxIB);
  device->CreateIndexBuffer(sizeof kBoxEdges, 0, D3DFMT_INDEX16, bufferPool[3], &boxIB);
  FillBuffer(boxIB, kBoxEdges, sizeof kBoxEdges);

  ReleaseAndClear(box2VB);
  device->CreateVertexBuffer(12 * kMeshVertexSize, 0, kMeshVertexFormat, bufferPool[1], &box2VB);
  BuildSpriteQuads();

  // Three quads, each drawn from both sides.
  WORD footprint[36];
  int n = 0;
  // The first corner of the quads is 0, 4 and 8. The quad at 4 gives 4 5 6, 4 6 5, 4 6 7 and 4 7
  // 6; the highest index overall is 11, matching the 12 vertices of `box2VB`.
  for (WORD a = 0; a < 12; a = static_cast<WORD>(a + 4)) {
    const WORD triangles[12] = {a, WORD(a + 1), WORD(a + 2), a, WORD(a + 2), WORD(a + 1),
                                a, WORD(a + 2), WORD(a + 3), a, WORD(a + 3), WORD(a + 2)};
    for (WORD index : triangles) footprint[n++] = index;
  }
  ReleaseAndClear(box2IB);
  device->CreateIndexBuffer(sizeof footprint, 0, D3DFMT_INDEX16, bufferPool[1], &box2IB);
  FillBuffer(box2IB, footprint, sizeof footprint);
}

// Loads numbered pictures from 0 upwards until one cannot be loaded. A gap ends the series: with
// numbers 0, 1 and 3 present only two frames are kept. The pattern must contain exactly one
// integer placeholder, and the caller must have entered the right folder. Old frames are released
// first, and none at all simply leaves the vector empty.
void GameApp::LoadExplosionFrames(const char* pattern, std::vector<IDirect3DTexture8*>& frames) {
  for (IDirect3DTexture8*& frame : frames) ReleaseAndClear(frame);
  frames.clear();
  for (int i = 0; i < kMaxSeriesFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, i);
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(LoadTexture(device, name, &texture, 2)) || texture == nullptr) break;
    frames.push_back(texture);
  }
}

// Passes the current screen size to the parts that lay out their own windows. InitDeviceObjects
// and RestoreDeviceObjects both call it.
void GameApp::SetScreenSizes() {
  UiScreenWidth = screenWidth;
  UiScreenHeight = screenHeight;
  Advisors.SetScreenSize(screenWidth, screenHeight);
  Comments.SetScreenSize(screenWidth, screenHeight);
  Requests.SetScreenSize(screenWidth, screenHeight);
  CampaignMissions.SetScreenSize(screenWidth, screenHeight);
  SandboxMissions.SetScreenSize(screenWidth, screenHeight);
}

void GameApp::RemakeFonts() {
  // The fonts follow the screen width; they hold no device objects between a
  // DeleteDeviceObjects and this point, so they are made again at the new height.
  // The width may still be the one "options.inf" gave (the start-up device is windowed):
  // any number at all, so the heights are converted within their range.
  fontHeight_ = TruncateToRange<DWORD>(static_cast<float>(screenWidth) * 0.0125f);
  // The heights are 1/80 and 1/88 of the width, with the fraction dropped. A width of 800 gives 10
  // and 9, a width of 1600 gives 20 and 18.
  smallFontHeight_ = TruncateToRange<DWORD>(static_cast<float>(screenWidth) * 0.011363637f);
  // The old fonts can be deleted because DeleteDeviceObjects has already released what they held
  // on the device. If an allocation fails the pointer is null, and every later use in these hooks
  // tests for that.
  delete font;
  delete smallFont;
  font = new (std::nothrow) BitmapFont("Arial", fontHeight_, kFontFiltered);
  smallFont = new (std::nothrow) BitmapFont("Arial Narrow", smallFontHeight_, kFontFiltered);
  if (font != nullptr) font->InitDeviceObjects(device);
  if (smallFont != nullptr) smallFont->InitDeviceObjects(device);
}

// Makes what depends on the device but not on the render state. The buffer pools and the hardware
// flags are settled first, because the buffer creation below reads the pools. Missing buildings
// are the only failure that is returned; a missing cursor or level picture just leaves a null
// pointer.
HRESULT GameApp::InitDeviceObjects() {
  if ((behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) != 0) {
    bufferPool[3] = D3DPOOL_SYSTEMMEM;
  }
  if ((behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0) {
    ObjectsHw = 0;
    TerrainHw = 0;
  }
  CreateCursorQuad();
  CreateOverlayBuffers();
  CreateUiQuadBuffer(device);
  Effects.Anchor().CreateVertexBuffer(device);
  LaunchLine("Buffers created - OK");

  ReloadMenuTextures();

  EnterGameFolder("other_graphics");
  ReleaseAndClear(cursorTexture);
  // Opaque black in the picture becomes transparent. The pointer is set back to null on failure so
  // that the following test, and later the release, see a clear state.
  if (FAILED(LoadTextureKeyed(device, "mouse.bmp", &cursorTexture, kOpaqueBlack, 1))) cursorTexture = nullptr;
  if (cursorTexture != nullptr) cursorTexture->SetPriority(2);
  LaunchLine("Other graphics - OK");

  // Returning here skips everything below, including the fonts and the first-creation step, so
  // `firstDeviceCreation_` stays set for another attempt.
  if (ReloadBuildingGraphics() == 0) return kAppErrMediaNotFound;
  LoadConstructionAndToolModels();
  LaunchLine("Building loaded - OK");

  EnterGameFolder("scene_graphics");
  TerrainObjects.SetDevice(device);
  Effects.device = device;
  Effects.Anchor().LoadTextures(device, "spark", 1);
  TerrainObjects.LoadAllTypeModels(window);
  LaunchLine("Terrain Objects loaded - OK");
  TerrainObjects.RestoreEmitterTextures();
  LaunchLine("Terrain Objects Particles loaded - OK");
  // A log line puts the current directory back to RootPath: enter the folder again.
  EnterGameFolder("scene_graphics");
  LoadExplosionFrames("ex_%d.bmp", explosionTextures);
  LoadExplosionFrames("airex_%d.bmp", airExplosionTextures);

  EnterRootFolder();
  SetScreenSizes();
  RemakeFonts();

  // No log line may be written between here and the last level picture, because a log line returns
  // the current directory to the root folder and the bare file names would no longer be found.
  EnterGameFolder("other_graphics");
  Advisors.RestoreDeviceObjects(device);
  CampaignMissions.RestoreDeviceObjects(device);
  SandboxMissions.RestoreDeviceObjects(device);
  LoadDataTablePictures(device);
  ReleaseAndClearAll(levelPictures, kLevelPictureCount);
  // The files are numbered from 1 and the slots from 0, so level_1.bmp goes into slot 0.
  for (int level = 1; level <= kLevelPictureCount; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%d.bmp", level);
    IDirect3DTexture8*& picture = levelPictures[level - 1];
    if (FAILED(LoadTextureKeyed(device, name, &picture, kOpaqueBlack, 1))) picture = nullptr;
  }
  LaunchLine("Advisors/Characters Graphics loaded - OK");

  EnterRootFolder();
  // This runs once per program run. When a later device creation comes through here, the flags
  // that play has changed since are left alone. Types are only switched on, never off.
  if (firstDeviceCreation_) {
    firstDeviceCreation_ = false;
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
      if (!BuildingTypes[i]->available && IsBuildingTypeAvailable(i)) BuildingTypes[i]->available = 1;
  }
  return S_OK;
}

// Starts both stages at point sampling and then raises each filter for which the device has the
// capability bit. The level really reached is written back to TextureFiltering, so a setting of 3
// on a device with only linear filtering becomes 2.
void GameApp::SetTextureFiltering() {
  const DWORD caps = deviceCaps.TextureFilterCaps;
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  }
  int level = 1;
  if (TextureFiltering >= 2) {
    for (DWORD stage = 0; stage < 2; ++stage) {
      if (caps & D3DPTFILTERCAPS_MINFLINEAR) device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      if (caps & D3DPTFILTERCAPS_MAGFLINEAR) device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
  }
  // Only stage 0 gets anisotropic filtering; stage 1 keeps the linear filter set above.
  if (TextureFiltering >= 3) {
    if (caps & D3DPTFILTERCAPS_MINFANISOTROPIC) device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
    if (caps & D3DPTFILTERCAPS_MAGFANISOTROPIC) device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
  }
  level = ReachableFilterLevel(TextureFiltering, caps);
  TextureFiltering = level;
  // Anisotropic filtering takes the device's best, up to 16; otherwise 1.
  DWORD anisotropy = 1;
  if (level == 3) {
    // A device that reports 0 is treated as 1, and one that reports 32 is limited to 16.
    anisotropy = deviceCaps.MaxAnisotropy == 0 ? 1 : deviceCaps.MaxAnisotropy;
    if (anisotropy > kMaxAnisotropyUsed) anisotropy = kMaxAnisotropyUsed;
  }
  device->SetTextureStageState(0, D3DTSS_MAXANISOTROPY, anisotropy);
  const DWORD mip = (caps & D3DPTFILTERCAPS_MIPFLINEAR) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_MIPFILTER, mip);
    if (deviceCaps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) {
      // The state call takes a DWORD, so the float is passed as its bit pattern; a plain
      // conversion would hand over the wrong value. A bias of -1 selects a mipmap one level more
      // detailed, which gives a sharper picture.
      device->SetTextureStageState(stage, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    }
  }
}

// Only fills `projectionMatrix`; the caller must still hand it to the device with SetTransform.
// The vertical field of view is 0.75 radians, about 43 degrees. A back buffer height of zero, as
// before a device exists, falls back to 4:3 instead of dividing by zero.
void GameApp::ComputeProjection() {
  const float viewDistance = UsableViewDistance(EffectsViewDistance);
  const float aspect = backBufferDesc.Height != 0
                           ? static_cast<float>(backBufferDesc.Width) / static_cast<float>(backBufferDesc.Height)
                           : 4.0f / 3.0f;
  D3DXMatrixPerspectiveFovLH(&projectionMatrix, 0.75f, aspect, kNearPlane, viewDistance);
}

// Derives all fog values from the same limited view distance as the projection, so scenery has
// faded before the far plane cuts it off. It must run again when the view distance or the fog
// colour changes, as CreateRandomMap does.
void GameApp::SetFog() {
  fogStart = 15.0f;
  fogEnd = UsableViewDistance(EffectsViewDistance) - kFogEndMargin;
  // Squared exponential fog leaves exp(-(distance * density)^2) of an object's colour. At the fog
  // end the product is 2.3, and exp(-5.29) is about 0.005, so half a percent remains. The division
  // relies on UsableViewDistance keeping `fogEnd` at 2 or more.
  fogDensity = 2.3f / fogEnd;
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(fogStart));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(fogEnd));
  device->SetRenderState(D3DRS_FOGCOLOR, FogColour);
  const DWORD both = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
  // Per-pixel fog needs both capabilities; a device with only one of them takes the other branch.
  // The first branch uses the density, as exponential fog ignores start and end. The second fades
  // linearly between start and end at each vertex, by true distance from the eye.
  if ((deviceCaps.RasterCaps & both) == both) {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(fogStart));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(fogEnd));
    device->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fogDensity));
  } else {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(fogStart));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(fogEnd));
    device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  }
}

// Fills both light descriptions every time but sends only one to the device: the directional light
// 0 by day, the spotlight 1 otherwise.
void GameApp::SetLights() {
  const D3DXVECTOR3 direction = LightDirection();
  light0 = {};
  light0.Type = D3DLIGHT_DIRECTIONAL;
  light0.Diffuse = Colour(1, 1, 1, 1);
  light0.Ambient = Colour(0.2f, 0.2f, 0.2f, 1);
  light0.Direction = direction;
  light1 = {};
  light1.Type = D3DLIGHT_SPOT;
  light1.Diffuse = light1.Specular = light1.Ambient = Colour(1, 1, 1, 1);
  light1.Direction = direction;
  light1.Range = 50.0f;
  light1.Falloff = 5.0f;
  // The spotlight's strength is divided by 0.9 + 0.05 * distance. At 10 units about 71 percent is
  // left, at 50 units about 29 percent, and beyond that the range cuts it off.
  light1.Attenuation0 = 0.9f;
  light1.Attenuation1 = 0.05f;
  light1.Attenuation2 = 0.0f;
  // Both cone angles are in radians, and the inner one must not exceed the outer one.
  light1.Theta = 0.25f;
  light1.Phi = 0.8f;
  if (Daylight) {
    device->SetLight(0, &light0);
    device->LightEnable(0, TRUE);
  } else {
    device->SetLight(1, &light1);
    device->LightEnable(1, TRUE);
  }
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

// The declarations fix the size of a vertex in each stream: 32 bytes and 8 bytes for the terrain,
// and 24, 24 and 8 bytes for the tweened parts. Buffers bound for these handles must match. Handle
// 0 is for the terrain and handle 1 is given to the building drawing through BuildingDraw.
void GameApp::CreateVertexDeclarations() {
  // Fixed-function vertex processing with a stream layout: the terrain's two streams ...
  const DWORD terrainStreams[] = {D3DVSD_STREAM(0),
                                  D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                                  D3DVSD_STREAM(1),
                                  D3DVSD_REG(D3DVSDE_TEXCOORD1, D3DVSDT_FLOAT2),
                                  D3DVSD_END()};
  // ... and the tweened building parts: two positions and normals, then the texture pair.
  const DWORD tweened[] = {
      D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(2), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
  // A handle that is still set is deleted first, so a repeated call does not leak. It is then
  // zeroed, so that a failed creation leaves 0 and not the number of a deleted shader.
  if (vertexShaders[0] != 0) device->DeleteVertexShader(vertexShaders[0]);
  vertexShaders[0] = 0;
  device->CreateVertexShader(terrainStreams, nullptr, &vertexShaders[0], kVertexShaderUsage);
  LaunchLine("1. VertexShader OK");
  if (vertexShaders[1] != 0) device->DeleteVertexShader(vertexShaders[1]);
  vertexShaders[1] = 0;
  device->CreateVertexShader(tweened, nullptr, &vertexShaders[1], kVertexShaderUsage);
  LaunchLine("2. VertexShader OK");
}

// Sets the complete render state again, because a device reset puts states, transforms, lights and
// materials back to their defaults. A state that should hold for the whole scene belongs here, or
// it is lost at the next reset.
HRESULT GameApp::RestoreDeviceObjects() {
  LaunchLine("Entering RestoreDeviceObjects");
  if (font != nullptr) font->RestoreDeviceObjects();
  if (smallFont != nullptr) smallFont->RestoreDeviceObjects();

  D3DXMatrixIdentity(&worldMatrix);
  D3DXMatrixLookAtLH(&viewMatrix, &CameraEye, &CameraTarget, &up);
  ComputeProjection();

  SetTextureFiltering();

  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // The second stage is prepared but switched off, so ordinary drawing uses one texture times the
  // vertex colour. Its coordinate index of 0 makes it read the first coordinate set unless the
  // drawing code changes that.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);

  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  if (DitherOn && (deviceCaps.RasterCaps & D3DPRASTERCAPS_DITHER) != 0) {
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  } else if (DitherOn) {
    // The option itself is switched off when the device cannot dither, so it shows what is really
    // in use.
    DitherOn = 0;
  }
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  if (SpecularOn == 1) device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00666666u);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  SetFog();

  device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR1);
  device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  // Emission comes from the material and not from the vertex colour, so the small emissive values
  // of `material` and `darkMaterial` below take effect.
  device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);

  // With point scaling on, a point's size is 1.5 * screen height / sqrt(0.2 + 0.2 * d + 1.7 * d *
  // d), limited to 0.2 to 16 pixels. At a height of 600 and a distance of 100 that is about 6.9
  // pixels; at a distance of 10 it would be about 69 and is cut to 16.
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.5f));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.2f));
  device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(16.0f));
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.2f));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.2f));
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.7f));
  // Where alpha testing is switched on, only pixels with an alpha of at least 240 are drawn, so
  // transparent and half-transparent texels leave no trace in the depth buffer.
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 0xF0);

  device->SetTransform(D3DTS_WORLD, &worldMatrix);
  device->SetTransform(D3DTS_VIEW, &viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);

  WorldMaterial = {};
  WorldMaterial.Diffuse = Colour(1, 1, 1, 0.5f);
  WorldMaterial.Ambient = Colour(0.5f, 0.5f, 0.5f, 0.5f);
  device->SetMaterial(&WorldMaterial);
  material = {};
  material.Ambient = material.Emissive = Colour(0.1f, 0.1f, 0.1f, 0);
  darkMaterial = {};
  darkMaterial.Ambient = darkMaterial.Emissive = Colour(0.1f, 0.2f, 0.1f, 0);

  SetLights();
  CreateVertexDeclarations();
  // The missions are given the screen size again here.
  SetScreenSizes();
  LaunchLine("Exiting RestoreDeviceObjects");
  return S_OK;
}

// Gives up what cannot survive a device reset; RestoreDeviceObjects makes it again. Buffers and
// textures are left to DeleteDeviceObjects.
HRESULT GameApp::InvalidateDeviceObjects() {
  if (font != nullptr) font->InvalidateDeviceObjects();
  LaunchLine("Font Invalidate ok");
  if (smallFont != nullptr) smallFont->InvalidateDeviceObjects();
  LaunchLine("Font1 Invalidate ok");
  for (int i = 0; i < 2; ++i) {
    // The handle is zeroed even without a device. Otherwise CreateVertexDeclarations would later
    // try to delete a handle that belongs to a device long gone.
    if (vertexShaders[i] != 0 && device != nullptr) device->DeleteVertexShader(vertexShaders[i]);
    vertexShaders[i] = 0;
    LaunchLine(i == 0 ? "VS1 deleted ok" : "VS2 deleted ok");
  }
  return S_OK;
}

// Releases everything tied to the device but keeps the tables, menus and models that describe it,
// so that InitDeviceObjects can build it again. Pointers are cleared as they are released, which
// makes a second call harmless for them. The log line after each step shows how far a run that
// stopped here had come.
HRESULT GameApp::DeleteDeviceObjects() {
  SaveMenus();
  ExitLine("Entering DeleteDeviceObjects");
  if (font != nullptr) font->DeleteDeviceObjects();
  if (smallFont != nullptr) smallFont->DeleteDeviceObjects();
  ExitLine("fonts deleted");
  Effects.Anchor().DeleteDeviceObjects();
  // InitDeviceObjects sets this pointer again; until then the effects hold no reference to a
  // device that is going away.
  Effects.device = nullptr;
  ExitLine("particles deleted");
  TerrainObjects.DeleteDeviceObjects();
  ExitLine("terrain objects deleted");
  Advisors.DeleteDeviceObjects();
  Comments.DeleteDeviceObjects();
  Requests.DeleteDeviceObjects();
  CampaignMissions.DeleteDeviceObjects();
  SandboxMissions.DeleteDeviceObjects();
  ExitLine("messages deleted");
  ReleaseAndClearAll(terrain.landTextures, kLandTextureCount);
  ReleaseAndClearAll(terrain.landIndexBuffers, kLandTextureCount);
  ReleaseAndClearAll(terrain.animatedTextures, kAnimatedTextureCount);
  ExitLine("land textures deleted");
  ReleaseUiTextures();
  ExitLine("menus deleted");
  ReleaseAndClearAll(terrain.causticTextures, kCausticFrameCount);
  ExitLine("cst. textures deleted");
  // The vector stores plain pointers, so each texture has to be released by hand before clear()
  // drops them.
  for (IDirect3DTexture8*& frame : explosionTextures) ReleaseAndClear(frame);
  explosionTextures.clear();
  ExitLine("te. textures deleted");
  for (IDirect3DTexture8*& frame : airExplosionTextures) ReleaseAndClear(frame);
  airExplosionTextures.clear();
  ExitLine("te1. textures deleted");

  ReleaseAndClear(terrain.terrainSoftVB);
  ExitLine("CP1");
  ReleaseAndClear(terrain.terrainVB);
  ExitLine("CP2");
  ReleaseAndClear(terrain.terrainProcessedVB);
  ExitLine("CP3");
  ReleaseAndClear(terrain.terrainUv2VB);
  ExitLine("CP4");
  ReleaseAndClear(cursorQuadVB);
  ExitLine("CP5");
  ReleaseAndClear(boxVB);
  ExitLine("CP6");
  ReleaseAndClear(boxIB);
  ExitLine("CP7");
  ReleaseAndClear(box2VB);
  ExitLine("CP8");
  ReleaseAndClear(box2IB);
  ExitLine("CP9");
  ReleaseAndClear(terrain.environmentVB);
  ExitLine("CP10");
  ReleaseAndClear(terrain.environmentIB);
  ExitLine("CP11");
  ReleaseAndClear(terrain.gridLineIB);
  ExitLine("CP12");
  ReleaseAndClear(cursorTexture);
  ExitLine("ptr deleted");
  ReleaseHeldModelGraphics(heldModels);
  ExitLine("c/d/m deleted");
  // The types' loaded flags stay: the next device creation loads exactly these again.
  ReleaseBuildingDeviceObjects();
  ExitLine("buildings deleted");
  ReleaseDataTablePictures();
  ReleaseAndClearAll(levelPictures, kLevelPictureCount);

  // The options are written at every release of the device, so a changed screen size is saved then
  // and not only at the end of the program.
  WriteOptions(ScreenSize{screenWidth, screenHeight, screenBpp});
  // Zero asks the device to throw out all managed resources from video memory, not just a certain
  // amount.
  if (device != nullptr) device->ResourceManagerDiscardBytes(0);
  ExitLine("Exiting DeleteDeviceObjects");
  return S_OK;
}

// Frees the data that outlives a device, and must come after DeleteDeviceObjects. The menus are
// saved before they are cleared, and the map is emptied before its grid and the building types are
// freed. The destructor repeats several of these steps.
HRESULT GameApp::FinalCleanup() {
  SaveMenus();
  EnterRootFolder();
  ExitLine("Entering FinalCleanup\n");
  ExitLineRaw("Save menu OK\n");
  delete font;
  delete smallFont;
  // The null pointers keep the destructor from deleting the fonts a second time.
  font = smallFont = nullptr;
  FreeEffectTable();
  FreeWeaponTypes();
  ExitLineRaw("Fonts deleted OK\n");
  ClearMap();
  ExitLineRaw("Clean map OK\n");
  FreeHeldModels(heldModels);
  ExitLineRaw("Cons deleted OK\n");
  // This drops the pointers without releasing any textures. It is correct only because
  // DeleteDeviceObjects has already released them and emptied the vectors.
  explosionTextures.clear();
  airExplosionTextures.clear();
  FreeTerrainArrays(terrain);
  FreeUiTextureCache();
  menus.Clear();
  ExitLineRaw("Menus deleted OK\n");
  Effects.Anchor().FinalCleanup();
  Effects.FreeSystems();
  ExitLineRaw("Particles deleted OK\n");
  Effects.FreeSprites();
  ExitLineRaw("Effects deleted OK\n");
  // The disasters and terrain objects are freed at their lines below.
  FreePersonnelTypes();
  ExitLineRaw("Colony personel deleted OK\n");
  FreeResearchTypes();
  ExitLineRaw("Colony research types deleted OK\n");
  FreeCharacterTypes();
  FreeCurrentProfile();
  ExitLineRaw("Characters deleted OK\n");
  Disasters.Clear();
  ExitLineRaw("Disasters deleted OK\n");
  TerrainObjects.FinalCleanup();
  ExitLineRaw("Terrain objects deleted OK\n");
  ClearMessageLists();
  CampaignMissions.Clear();
  SandboxMissions.Clear();
  ExitLineRaw("Messages deleted OK\n");
  GameEvents.Clear();
  ExitLineRaw("Trrigers deleted OK\n");
  FreeResourceTables(Economy);
  ExitLineRaw("Colony resources deleted OK\n");
  FreeMapGrid();
  ExitLineRaw("Map deleted OK\n");
  FreeLoanTable();
  FreeBuildingTypes([](const char* line) { ExitLineRaw(line); });
  ExitLineRaw("Objects deleted OK\n");
  ExitLineRaw("Final cleanup OK \n");
  return S_OK;
}

// ---- Building graphics and drawing: over `heldModels` and the device ----

std::int32_t GameApp::LoadBuildingTypeGraphics(std::int32_t typeIndex) {
  return ::LoadBuildingTypeGraphics(typeIndex, MapTarget());
}
std::int32_t GameApp::ReloadBuildingGraphics() { return ::ReloadBuildingGraphics(MapTarget()); }
void GameApp::LoadConstructionAndToolModels() { ::LoadConstructionAndToolModels(heldModels, MapTarget()); }
void GameApp::ReleaseBuildingTypeGraphics() { ::ReleaseBuildingTypeGraphics(); }

// Collects what one drawing call needs. The context points into this object and copies the current
// device and shader handle, so it is made anew for each call and not kept across a device reset.
// The view vector is the unit direction from the eye to the target.
BuildingDrawContext GameApp::BuildingDraw() const {
  BuildingDrawContext context;
  context.device = device;
  context.constructionModels = heldModels.constructionModels;
  context.material = &material;
  context.darkMaterial = &darkMaterial;
  context.tweenShader = vertexShaders[1];
  context.behaviorFlags = behaviorFlags;
  D3DXVECTOR3 view = CameraTarget - CameraEye;
  D3DXVec3Normalize(&context.view, &view);
  return context;
}
void GameApp::DrawBuildingTweenedParts() { ::DrawBuildingTweenedParts(BuildingDraw()); }
void GameApp::DrawBuildingAnimatedParts() { ::DrawBuildingAnimatedParts(BuildingDraw()); }
void GameApp::DrawBuildingTransparentParts() { ::DrawBuildingTransparentParts(BuildingDraw()); }
void GameApp::DrawBuildingGlowParts() { ::DrawBuildingGlowParts(BuildingDraw()); }

// ---- The menus ----

void GameApp::LoadMenus() { ::LoadMenus(menus); }
std::int32_t GameApp::SaveMenus() { return ::SaveMenus(menus); }

// The textures are found through the current directory, so the menu folder is entered first. The
// loop shows progress directly on the window.
void GameApp::ReloadMenuTextures() {
  // After each menu the share of menus done so far (the last shows 100 %).
  EnterGameFolder("menu_graphics");
  const std::int32_t count = menus.Count();
  std::int32_t done = 0;
  for (Menu* menu = menus.head; menu != nullptr; menu = menu->next, ++done) {
    menu->ReloadTextures(device);
    char text[64];
    // Five menus show 0, 25, 50, 75 and 100 percent. A single menu shows 100 at once, which also
    // avoids a division by zero. The trailing spaces paint over the end of a longer text drawn at
    // the same place before.
    std::snprintf(text, sizeof text, "Loading menus: %.0f %%     ", count > 1 ? done * 100.0 / (count - 1) : 100.0);
    ShowWindowTextOnBlack(window, kMenuProgressX, kMenuProgressY, text);
  }
}

// ---- Operations of the game data, the map and the terrain: over `terrain`, the device
// and the economy's tables ----

void GameApp::LoadDataTypes() {
  ::LoadDataTypes(Economy);
  // Must be done before LoadBuildingTypes, which reads the names of the disasters.
  Disasters.Load();
}

void GameApp::CreateRandomMap() {
  ::CreateRandomMap(terrain, MapTarget(), Economy);
  // The fog and the perspective of the new map, the same as after a device reset, with the
  // fog colour of the current mission.
  if (device != nullptr && MapExists()) {
    // This part is skipped without a device or when no map came about. The projection has to be
    // sent explicitly, since ComputeProjection only calculates it, while SetFog writes to the
    // device itself.
    ComputeProjection();
    device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
    SetFog();
  }
}

void GameApp::FreeMap() { ::FreeMap(terrain, device); }
void GameApp::ClearMap() { ::ClearMap(); }
void GameApp::ClearMapCell(int row, int column) { ::ClearMapCell(row, column); }
void GameApp::ResetMapCell(int row, int column) { ::ResetMapCell(row, column); }
void GameApp::EnableCellLights(int on) { ::EnableCellLights(device, on); }
void GameApp::EnableLight(int index, int on) { ::EnableLight(device, index, on); }

void GameApp::GenerateRandomTerrain(int a, int b) { ::GenerateRandomTerrain(terrain, a, b, Economy); }
void GameApp::ScatterResourcesAndTreasure() { ::ScatterResourcesAndTreasure(terrain, Economy); }
void GameApp::BuildTerrainVertices() { ::BuildTerrainVertices(terrain); }
void GameApp::FillTerrainVertexBuffers() { ::FillTerrainVertexBuffers(terrain); }
void GameApp::UpdateCellLevels() { ::UpdateCellLevels(terrain); }
void GameApp::ComputeTerrainNormals() { ::ComputeTerrainNormals(terrain); }
float GameApp::GetMaxCornerHeight(int row, int column) const { return ::GetMaxCornerHeight(terrain, row, column); }
float GameApp::GetMinCornerHeight(int row, int column) const { return ::GetMinCornerHeight(terrain, row, column); }
void GameApp::BuildTerrainIndexLists() { ::BuildTerrainIndexLists(terrain); }
void GameApp::CreateTerrainIndexBuffers() { ::CreateTerrainIndexBuffers(terrain, MapTarget()); }
void GameApp::ReloadTerrainAfterModeChange() { ::ReloadTerrainAfterModeChange(terrain); }
void GameApp::CreateTerrainVertexBuffers() { ::CreateTerrainVertexBuffers(terrain, MapTarget()); }
void GameApp::LoadLandTextures() { ::LoadLandTextures(terrain, device); }

// The stored point changes only when the cursor hits a cell. When it points past the map, the last
// hit remains in `pickPointX` and `pickPointZ`.
void GameApp::PickCellUnderCursor() {
  PickPoint point{};
  if (::PickCellUnderCursor(PickView{cursorX, cursorY, screenWidth, screenHeight}, point)) {
    pickPointX = point.x;
    pickPointZ = point.z;
  }
}
bool GameApp::RaiseTerrain(std::int32_t row, std::int32_t column, std::int32_t mode) {
  return ::RaiseTerrain(terrain, row, column, mode);
}
bool GameApp::LowerTerrain(std::int32_t row, std::int32_t column, std::int32_t mode) {
  return ::LowerTerrain(terrain, row, column, mode);
}
bool GameApp::DigTerrain(std::int32_t row, std::int32_t column) { return ::DigTerrain(terrain, row, column); }
std::int32_t GameApp::CanTerraform(std::int32_t row, std::int32_t column, std::int32_t direction) const {
  return ::CanTerraform(terrain, row, column, direction);
}
// The terrain editor reaches this through DataHost, so the game data code needs no knowledge of
// this class.
void GameApp::DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction) {
  ::DemolishOffLevelNeighbours(row, column, direction);
}
void GameApp::PaintTerrainTexture(std::int32_t row, std::int32_t column) {
  ::PaintTerrainTexture(terrain, MapTarget(), row, column);
}

// ---- Camera operations: over `camera`, with this frame's mouse and wheel input ----

void GameApp::UpdateCamera(int mode) { ::UpdateCamera(camera, mode); }
// Uses the mouse movement held in the framework's input fields, so the mouse must have been polled
// before in the same frame; old values would turn the camera again.
void GameApp::RotateCamera() { ::RotateCamera(camera, mouseDx, mouseDy); }
void GameApp::RaiseCamera() { ::RaiseCamera(camera); }
void GameApp::LowerCamera() { ::LowerCamera(camera); }
void GameApp::OrbitCameraLeft() { ::OrbitCameraLeft(camera); }
void GameApp::OrbitCameraRight() { ::OrbitCameraRight(camera); }
void GameApp::MoveCameraForward() { ::MoveCameraForward(camera); }
void GameApp::MoveCameraBack() { ::MoveCameraBack(camera); }
void GameApp::MoveCameraLeft() { ::MoveCameraLeft(camera); }
void GameApp::MoveCameraRight() { ::MoveCameraRight(camera); }
// Both zoom directions receive the same wheel value, and the choice of method decides the
// direction.
void GameApp::ZoomCameraIn() { ::ZoomCameraIn(camera, wheelAbs); }
void GameApp::ZoomCameraOut() { ::ZoomCameraOut(camera, wheelAbs); }
