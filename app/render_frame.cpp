// The frame drawing: either the title screen and the main-menu screens, or the world of
// the current map in its fixed pass order (water surface, buildings, terrain, grid, floor
// apron, terrain objects, building parts, effects, overlays, particles, menus, head
// message, cursor, debug overlay), with the render states each pass expects from the one
// before. The comments name what each of the other subsystems' passes draws at its place.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/camera.h"
#include "app/core/game_clock.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "app/render_frame.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

// The water surface's current texture and the clock time it was reached; RenderWorld steps them.
std::int32_t AnimationFrame = 0;
float AnimationFrameTime = 0.0f;
// The same pair for the caustics, stepped by StepCausticFrame by day with caustics on. Other
// passes read the frame through CurrentCausticFrame.
std::int32_t CausticFrame = 0;
float CausticFrameTime = 0.0f;
float TitleStartTime = 0.0f;
// A separate flag says whether the start was taken, since any clock value, 0 included, can be a
// valid start time.
bool TitleStartTaken = false;

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr DWORD kGridAmbient = 0x00FFFFFFu;
constexpr DWORD kSceneAmbient = 0x00666666u;
constexpr float kCausticScale = 0.05f;
constexpr float kGridLift = 0.1f;
// The water-surface quad of the environment buffers: 4 vertices from 24, 2 triangles
// from index 72.
constexpr UINT kSurfaceFirstVertex = 24;
constexpr UINT kSurfaceVertexCount = 4;
constexpr UINT kSurfaceFirstIndex = 72;
constexpr UINT kSurfaceTriangles = 2;

// The absolute difference also counts a clock that was set back: with since at 5000 and the clock
// at 0, a period of 100 has elapsed, where a signed test would hold the animation until the clock
// caught up.
bool Elapsed(float since, float periodMs) { return std::fabs(GameClock - since) > periodMs; }

}  // namespace

bool GameApp::SoftwareDevice() const { return (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0; }
bool GameApp::MixedDevice() const { return (behaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) != 0; }
// Decides which terrain buffers are used as well as the processing mode, so the functions that
// bind terrain ask it instead of reading TerrainHw alone.
bool GameApp::TerrainOnHardware() const { return !SoftwareDevice() && MixedDevice() && TerrainHw == 1; }

void GameApp::UseTerrainProcessing() {
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TerrainOnHardware() ? FALSE : TRUE);
}

void GameApp::UseObjectProcessing() {
  const bool hardware = !SoftwareDevice() && MixedDevice() && ObjectsHw == 1;
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, hardware ? FALSE : TRUE);
}

// Follows the kind of device and ignores the terrain and object options: hardware on a mixed
// device, software otherwise.
void GameApp::UseFrameEndProcessing() {
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, SoftwareDevice() || !MixedDevice() ? TRUE : FALSE);
}

// Keeps worldMatrix equal to what the device was given, so code that changes the world transform
// should come through here.
void GameApp::SetWorldTransform(const D3DXMATRIX& world) {
  worldMatrix = world;
  device->SetTransform(D3DTS_WORLD, &worldMatrix);
}

// Makes stage 1 derive its coordinates from set 0, scaled by 0.05: a coordinate of 20 becomes 1,
// so one caustic image covers 20 units. The setting stays on the device until the transform flags
// are disabled, as RenderWorld does before the objects.
void GameApp::SetCausticScaleTransform() {
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, kCausticScale, kCausticScale, kCausticScale);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTransform(D3DTS_TEXTURE1, &scale);
}

void GameApp::ClearTextures() {
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
}

// Null when no frames are loaded or the index is outside the array; callers bind the result as it
// is, and null simply clears the stage.
IDirect3DTexture8* GameApp::CurrentCausticFrame() const {
  if (terrain.causticFrameCount <= 0 || CausticFrame < 0 || CausticFrame >= kCausticFrameCount) return nullptr;
  return terrain.causticTextures[CausticFrame];
}

// Clears the target and draws one scene. Without a device, or when the scene cannot begin, the
// frame is skipped and still reported as S_OK.
HRESULT GameApp::RenderFrame() {
  if (device == nullptr) return S_OK;
  DrawnPrimitiveCount = 0;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FogColour, 1.0f, 0);
  // EndScene may follow only a scene that did begin, so a failure leaves before it. The early
  // returns inside the two drawing functions still come back to the EndScene below.
  if (FAILED(device->BeginScene())) return S_OK;
  if (InMainMenu) {
    RenderMenuScreens();
  } else {
    RenderWorld();
  }
  device->EndScene();
  return S_OK;
}

// Handles two stages: the title while IntroState is 2, then the main menu. The title ends on a
// mouse button or when its time is up.
void GameApp::RenderMenuScreens() {
  ClearTextures();
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  if (IntroState == 2) {
    // The time is taken on the first title frame, so whatever ran before that does not shorten the
    // title.
    if (!TitleStartTaken) {
      TitleStartTaken = true;
      TitleStartTime = GameClock;
    }
    PollMouse();
    if (leftClick || leftDown || rightDown || middleClick || Elapsed(TitleStartTime, kTitleScreenMs)) {
      // The press that ends the title is swallowed before the main menu takes over, so it does not
      // also count as a click there.
      SwallowHeldMouseButtons();
      IntroState = 3;
      StartMusic();
      // Replaces the fog-coloured clear from RenderFrame, so this one frame between title and menu
      // is black.
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
      return;
    }
    // Only the title menus, shown whatever their state; no cursor.
    for (Menu* menu = menus.head; menu != nullptr; menu = menu->next) {
      if (std::strcmp(menu->name, "_title") != 0) continue;
      menu->linkDepth = 0;
      menu->state = kMenuShown;
      menu->Draw(device, font, smallFont);
    }
    return;
  }
  // The main-menu screens and the two windows they share with a game; not the title, nor
  // the game's panels.
  for (Menu* menu = menus.head; menu != nullptr; menu = menu->next) {
    // The title's name also begins with '_', so it has to be hidden and skipped before the test
    // below would draw it.
    if (std::strcmp(menu->name, "_title") == 0) {
      menu->state = kMenuHidden;
      menu->linkDepth = 0;
      continue;
    }
    // Apart from the title, these are the menus that TakesInput in menu_walk.cpp lets have input;
    // the two tests have to agree, or a menu could be drawn but not answer.
    if (menu->name[0] == '_' || std::strcmp(menu->name, "options") == 0 || std::strcmp(menu->name, "load_save") == 0)
      menu->Draw(device, font, smallFont);
  }
  RenderMouseCursor();
}

// Moves on by at most one frame per call and restarts the period from the current clock, so a long
// pause is not caught up. The early return also prevents a remainder by zero. The current frame is
// bound on stage 1 even when it did not advance.
void GameApp::StepCausticFrame() {
  if (terrain.causticFrameCount <= 0) return;
  if (Elapsed(CausticFrameTime, kCausticFrameMs)) {
    CausticFrame = (CausticFrame + 1) % terrain.causticFrameCount;
    CausticFrameTime = GameClock;
  }
  device->SetTexture(1, CurrentCausticFrame());
}

// Draws the quad stored at the end of the environment buffers, which DrawFloorApron leaves out. It
// is skipped in the top view and when no caustic frames are loaded.
void GameApp::DrawWaterSurface() {
  if (terrain.causticFrameCount <= 0 || TopViewActive) return;
  UseTerrainProcessing();
  // ADDSIGNED adds the second texture less 0.5: a caustic value of 0.5 changes nothing, and 0.7
  // brightens by 0.2.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetVertexShader(kTerrainVertexFormat);
  device->SetTexture(0, terrain.animatedTextures[AnimationFrame]);
  device->SetTexture(1, CurrentCausticFrame());
  if (terrain.environmentIB != nullptr && terrain.environmentVB != nullptr) {
    device->SetIndices(terrain.environmentIB, 0);
    device->SetStreamSource(0, terrain.environmentVB, kTerrainVertexStride);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kSurfaceFirstVertex, kSurfaceVertexCount, kSurfaceFirstIndex,
                                 kSurfaceTriangles);
  }
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Binds the vertices that DrawTerrain's land lists index, by the hardware or the software path.
// False means a needed buffer is missing and the terrain is not drawn.
bool GameApp::SelectTerrainSource() {
  if (TerrainOnHardware()) {
    if (terrain.terrainVB == nullptr) return false;
    UseTerrainProcessing();
    device->SetVertexShader(kTerrainVertexFormat);
    device->SetStreamSource(0, terrain.terrainVB, kTerrainVertexStride);
    return true;
  }
  // The software path converts every terrain vertex once (transformed, lit and fogged)
  // and draws all the land lists from the converted buffer.
  if (terrain.terrainSoftVB == nullptr || terrain.terrainUv2VB == nullptr || terrain.terrainProcessedVB == nullptr)
    return false;
  // ProcessVertices needs software processing, so the mode is set before it is called.
  UseTerrainProcessing();
  device->SetVertexShader(vertexShaders[0]);
  device->SetStreamSource(0, terrain.terrainSoftVB, kTerrainVertexStride);
  device->SetStreamSource(1, terrain.terrainUv2VB, kTerrainUv2Stride);
  // The transforms and lights set at this moment are baked into the result, so the world transform
  // has to be the identity already; a matrix left over from a building would move the whole
  // terrain.
  device->ProcessVertices(0, 0, static_cast<UINT>(terrain.vertexCount), terrain.terrainProcessedVB, 0);
  // The converted vertices have their own format, and the draws that follow no longer transform
  // them.
  device->SetVertexShader(kProcessedTerrainVertexFormat);
  device->SetStreamSource(0, terrain.terrainProcessedVB, kProcessedTerrainStride);
  return true;
}

// Draws one indexed list per land texture from a single set of vertices. By day the caustics are
// multiplied in on stage 1, and they stay set there for the floor apron.
void GameApp::DrawTerrain() {
  if (CausticsOn && Daylight && terrain.causticFrameCount > 0) {
    device->SetTexture(1, CurrentCausticFrame());
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    // The hardware path scales coordinate set 0 for the caustics; the software path reads set 1 of
    // the converted vertices.
    if (TerrainOnHardware()) {
      SetCausticScaleTransform();
    } else {
      device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    }
  }
  if (!SelectTerrainSource()) return;
  // The smaller of the loaded count and the array size, so a larger count cannot run past the
  // arrays.
  const int lists = terrain.landTextureCount < kLandTextureCount ? terrain.landTextureCount : kLandTextureCount;
  for (int k = 0; k < lists; ++k) {
    const TerrainIndexList& indexList = terrain.terrainIndexLists[k];
    if (indexList.count <= 0 || terrain.landIndexBuffers[k] == nullptr) continue;
    device->SetTexture(0, terrain.landTextures[k]);
    device->SetIndices(terrain.landIndexBuffers[k], 0);
    // Three indices make a triangle, so a list of 300 draws 100.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(terrain.vertexCount), 0,
                                 static_cast<UINT>(indexList.count / 3));
  }
}

void GameApp::DrawGridLines() {
  if (!GridOverlayOn) return;
  // Uses the source vertices, not the converted ones, because the lift is a world transform and
  // would have no effect on vertices already transformed.
  IDirect3DVertexBuffer8* vertices = TerrainOnHardware() ? terrain.terrainVB : terrain.terrainSoftVB;
  device->SetRenderState(D3DRS_AMBIENT, kGridAmbient);
  device->SetVertexShader(kTerrainVertexFormat);
  D3DXMATRIX lift;
  D3DXMatrixTranslation(&lift, 0.0f, kGridLift, 0.0f);
  SetWorldTransform(lift);
  device->SetTexture(0, nullptr);
  if (terrain.gridLineIB != nullptr && vertices != nullptr) {
    device->SetIndices(terrain.gridLineIB, 0);
    device->SetStreamSource(0, vertices, kTerrainVertexStride);
    // Each direction has MapSize + 1 lines of MapSize segments: a 64-cell map gives 2 * 64 * 65 =
    // 8320.
    device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(terrain.vertexCount), 0,
                                 static_cast<UINT>(2 * MapSize * (MapSize + 1)));
  }
  device->SetRenderState(D3DRS_AMBIENT, kSceneAmbient);
  D3DXMATRIX identity;
  SetWorldTransform(*D3DXMatrixIdentity(&identity));
}

void GameApp::DrawFloorApron() {
  // The software terrain may have left stage 1 reading coordinate set 1; the apron takes its
  // caustics from scaled set 0 instead.
  if (TerrainHw == 0) SetCausticScaleTransform();
  device->SetVertexShader(kTerrainVertexFormat);
  device->SetTexture(0, terrain.landTextures[0]);
  // These tests also keep the subtractions below above zero.
  if (terrain.environmentIB == nullptr || terrain.environmentVB == nullptr || terrain.environmentVertexCount <= 4 ||
      terrain.environmentIndexCount / 3 <= 2) {
    return;
  }
  device->SetIndices(terrain.environmentIB, 0);
  device->SetStreamSource(0, terrain.environmentVB, kTerrainVertexStride);
  // Leaves out the water surface at the end of the buffers: with 28 vertices and 78 indices, 24
  // vertices and 24 triangles are drawn, ending at index 72, where the surface begins.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(terrain.environmentVertexCount - 4), 0,
                               static_cast<UINT>(terrain.environmentIndexCount / 3 - 2));
}

// Each pass relies on device state left by the one before, above all on stage 1, the world
// transform and the vertex processing mode. Moving a pass means checking what it inherits and what
// it leaves.
void GameApp::RenderWorld() {
  // Day without caustics is a third case that neither flag covers; the branches below then leave
  // stage 1 as it stands.
  const bool causticDay = CausticsOn && Daylight;
  const bool night = !Daylight;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);

  // 1-3: the water-surface frame, fog, the water surface.
  ClearTextures();
  // Stepped here, not in DrawWaterSurface, so the animation also goes on while the surface is not
  // drawn.
  if (Elapsed(AnimationFrameTime, kSurfaceFrameMs)) {
    AnimationFrame = (AnimationFrame + 1) % kAnimatedTextureCount;
    AnimationFrameTime = GameClock;
  }
  device->SetRenderState(D3DRS_FOGENABLE, TopViewActive ? FALSE : TRUE);
  DrawWaterSurface();

  // 4-5: stage 1 for the building bodies; the caustics step only by day with caustics on.
  ClearTextures();
  // (The building drawing compares the unit view direction with the direction to each
  // building: BuildingDraw.)
  if (night) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  } else if (CausticsOn) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    StepCausticFrame();
  }

  // 6-8: the buildings, blended and alpha-tested.
  UseObjectProcessing();
  // Stays on for both building calls below and has to be turned off before the terrain.
  EnableTextureAlphaBlending(device);
  RunBuildingLoop();
  DrawBuildingTweenedParts();

  // 9: blending off again.
  DisableTextureAlphaBlending(device);
  device->SetTexture(0, nullptr);
  // Ends the night setting of stage 1, which would otherwise be added to the terrain as well.
  if (night) {
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
  // Terrain vertices are in world coordinates, and the software path bakes this matrix into them.
  SetWorldTransform(identity);

  // 10-12: terrain, grid lines, floor apron.
  DrawTerrain();
  DrawGridLines();
  // Comes after DrawTerrain because it draws with the caustic texture and operation set there.
  DrawFloorApron();

  // 13: stage 1 for the objects that follow.
  UseObjectProcessing();
  if (causticDay) {
    // Turns off the 0.05 scaling left by the terrain or the apron, which would otherwise shrink
    // the objects' stage 1 coordinates.
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  } else if (night) {
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  }
  // 14: the terrain objects, unless TopViewActive.
  if (!TopViewActive) TerrainObjects.Render(vertexShaders[1], CameraTarget - CameraEye, CameraEye);

  // 15: the d parts.
  if (causticDay) {
    // Bound again because the object drawing in between may have changed stage 1.
    if (terrain.causticFrameCount > 0) device->SetTexture(1, CurrentCausticFrame());
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  } else if (night) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
  DrawBuildingAnimatedParts();

  // 16: the t parts.
  if (causticDay && terrain.causticFrameCount > 0) device->SetTexture(1, CurrentCausticFrame());
  if (night) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTexture(1, nullptr);
  } else {
    // By day these parts are modulated at single strength, not doubled like the bodies.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  }
  DrawBuildingTransparentParts();

  // 17: the glowing parts.
  if (night) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DrawBuildingGlowParts();

  // 18: the transparent terrain objects.
  if (causticDay && terrain.causticFrameCount > 0) device->SetTexture(1, CurrentCausticFrame());
  UseObjectProcessing();
  if (!TopViewActive) TerrainObjects.RenderTransparent(vertexShaders[1], CameraTarget - CameraEye, CameraEye);

  // 19: effect sprites.
  device->SetMaterial(&WorldMaterial);
  DrawEffectSprites();

  // 20-21: the tool overlays.
  device->SetTexture(0, nullptr);
  // The tile cursor and the boxes are built in world coordinates and set no matrix of their own.
  SetWorldTransform(identity);
  if (night) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  if (causticDay) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  }
  RenderToolOverlays();

  // 22: particles.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Systems started by effects are drawn even with particles switched off; the emitters of terrain
  // objects are not. BeginRender and EndRender enclose both, so they share one set of point
  // states.
  if (ParticlesOn || Effects.HasEffectSystems()) {
    ParticleSystem& first = Effects.Anchor();
    first.BeginRender(device, deviceCaps.MaxPointSize);
    if (ParticlesOn) TerrainObjects.RenderEmitters();
    Effects.RenderSystems(device);
    first.EndRender(device);
  }

  // 23: emitters and effects advance at most once per world step.
  if (EffectsTick) {
    EffectsTick = 0;
    TerrainObjects.UpdateEmitters();
    UpdateEffects();
  }

  // 24-26: menus, head message, cursor.
  ClearTextures();
  // List order is drawing order, so a menu at the end of the list lies over the others.
  if (!TopViewActive)
    for (Menu* menu = menus.head; menu != nullptr; menu = menu->next) menu->Draw(device, font, smallFont);
  // A current campaign mission takes the message place; the advisors get it otherwise.
  if (CampaignMissions.HasCurrent()) {
    CampaignMissions.RenderMessage(font, GameEvents, device);
  } else {
    Advisors.RenderMessage(font, GameEvents, device);
  }
  RenderMouseCursor();
  device->SetTexture(0, nullptr);
  // Has to come after the cursor, which sets the processing mode itself.
  UseFrameEndProcessing();

  // 27: the debug overlay.
  if (DebugMode) DrawDebugOverlay();
}

// Text positions follow the screen height: at 600 the frame statistics stand at 300 and the
// counters at 150. The dock editor's part comes last, so its early returns cut nothing else off.
void GameApp::DrawDebugOverlay() {
  if (font == nullptr) return;
  const int height = screenHeight;
  font->DrawText(50.0f, static_cast<float>(height / 2), kDebugTextColour, frameStatsText, 0);
  const int uiTextures = CountLoadedUiTextures();
  int sounds = 0, looping = 0, oneShot = 0;
  // Without a sound manager the three counts are shown as 0.
  if (GameSoundManager != nullptr) {
    sounds = GameSoundManager->soundCount;
    looping = GameSoundManager->loopingCount;
    oneShot = GameSoundManager->oneShotCount;
  }
  char text[160];
  // snprintf cuts the text to the buffer. The primitive count is reset at the start of
  // RenderFrame, so it covers this frame up to here.
  std::snprintf(text, sizeof text, "poligon count = %ld\ntx= %d\nsnd=%d\nlp=%d\nnl=%d",
                static_cast<long>(DrawnPrimitiveCount), uiTextures, sounds, looping, oneShot);
  font->DrawText(60.0f, static_cast<float>(height / 4), kDebugTextColour, text, 0);
  // The terrain editor's treasure type, which its Enter key buries.
  if ((ToolMode == 2 || ToolMode == -2) && EditorTreasureType >= 0 && EditorTreasureType < Economy.treasureCount)
    font->DrawText(2.0f, static_cast<float>(height / 2 + 14), kDebugTextColour,
                   Economy.treasures[EditorTreasureType].name, 0);
  // The dock editor's object: its type's name, and the two points of the dock entry the
  // editor's keys move (a docked object keeps its entry index in its state).
  if (DockEditSlot < 0 || DockEditSlot >= kDockedObjectSlotCount) return;
  const TerrainObject* docked = DockedObjectSlots[DockEditSlot];
  if (docked == nullptr) return;
  const TerrainObjectType* type = TerrainObjects.Type(docked->typeIndex);
  if (type == nullptr) return;
  font->DrawText(200.0f, static_cast<float>(height / 2 + 40), kDebugTextColour, type->name, 0);
  // The state is checked before it is used as an index; when it names no entry, the type's name is
  // shown without the points.
  if (docked->state < 0 || docked->state >= static_cast<std::int32_t>(type->dockWith.size())) return;
  const DockEntry& entry = type->dockWith[static_cast<size_t>(docked->state)];
  std::snprintf(text, sizeof text, "start = %.2f %.2f %.2f \nend = %.2f %.2f %.2f", static_cast<double>(entry.pointA.x),
                static_cast<double>(entry.pointA.y), static_cast<double>(entry.pointA.z),
                static_cast<double>(entry.pointB.x), static_cast<double>(entry.pointB.y),
                static_cast<double>(entry.pointB.z));
  font->DrawText(200.0f, static_cast<float>(height / 2 + 70), kDebugTextColour, text, 0);
}
