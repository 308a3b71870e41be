#include "gamedata/building_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/drawing_state.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "platform/base/checked_convert.h"

namespace {

constexpr float kAnimationTickMs = 30.0f;
constexpr float kAnimationStep = 0.02f;
constexpr float kSeriesPeriodMs = 2000.0f;
constexpr float kConeMargin = 0.5f;         // radians beyond a building's angular size
constexpr float kNearDrawDistance = 14.0f;  // drawn this close whatever the direction
constexpr float kViewDistanceMargin = 2.0f;
constexpr int kFinishedPhase = 3;

// The remainder of a stored frame index, which a saved game may hold negative or past
// its series, in 0 .. count - 1.
std::int32_t Wrapped(std::int32_t index, int count) {
  const std::int32_t r = index % count;
  return r < 0 ? r + count : r;
}

bool UnderConstruction(std::int32_t phase) { return phase >= 0 && phase < kFinishedPhase; }

// The anchor cell of a placed building of type t, or null when the cell no longer holds it.
MapCell* AnchorOf(std::int32_t typeIndex, std::int32_t row, std::int32_t column) {
  MapCell* cell = CellOfExistingMap(row, column);
  if (cell == nullptr || cell->MAP_OBJEKT != 1 || cell->typeIndex != typeIndex) return nullptr;
  return cell;
}

// One placed building as a step or pass sees it.
struct PlacedBuilding {
  const BuildingType& type;
  MapCell& cell;
  const BuildingType* model;  // the drawing model; null for a missing construction site
  bool building;              // under construction
  bool resting;               // finished and not working: no motion, frames back at 0
};

PlacedBuilding Placed(const BuildingDrawContext& context, const BuildingType& type, MapCell& cell) {
  const std::int32_t phase = cell.MAP_FAZA_IZGRADNJE;
  const bool building = UnderConstruction(phase);
  return PlacedBuilding{type, cell, DrawingModel(context, type, phase), building, !building && cell.MAP_WORKING == 0};
}

IDirect3DTexture8* NightTexture(const ModelSet& models, const MapCell& cell) {
  if (models.nightTextures == nullptr || models.nightTextureCount == 0) return nullptr;
  return models.nightTextures[Wrapped(cell.MAP_TRENUNTNA_TEXTURA_NIGHT, models.nightTextureCount)];
}

// A part of the drawing model: a construction site's with its own texture, the type's
// texture back in stage 0 after it.
void DrawModelPart(const BuildingDrawContext& context, const PlacedBuilding& b, const MeshPart& part) {
  if (!PartPresent(part)) return;
  if (b.building) {
    context.device->SetTexture(0, b.model->models.texture);
    DrawMeshPart(context.device, part);
    context.device->SetTexture(0, b.type.models.texture);
  } else {
    DrawMeshPart(context.device, part);
  }
}

void SetWorld(IDirect3DDevice8* device, const D3DXMATRIX& world) { device->SetTransform(D3DTS_WORLD, &world); }

// The look of a finished building that is not working, and the scene's look back.
void NotWorkingLook(const BuildingDrawContext& context, const PlacedBuilding& b, DWORD ambient) {
  if (!b.resting) return;
  context.device->SetRenderState(D3DRS_AMBIENT, ambient);
  const D3DMATERIAL8* look = b.cell.MAP_WORKING_ENABLED == 0 ? context.darkMaterial : context.material;
  if (look != nullptr) context.device->SetMaterial(look);
}
void SceneLook(const BuildingDrawContext& context) {
  context.device->SetRenderState(D3DRS_AMBIENT, kSceneAmbientLight);
  context.device->SetMaterial(&WorldMaterial);
}

bool TopView() { return TopViewActive != 0; }
void FogUnlessTopView(IDirect3DDevice8* device) { device->SetRenderState(D3DRS_FOGENABLE, TopView() ? FALSE : TRUE); }

// Whether a pass draws the building: found visible this frame within the view distance
// plus 2, or the top view.
bool PassDraws(const MapCell& cell) {
  return (cell.MAP_VIDLJIV == 1 && cell.MAP_D <= EffectsViewDistance + kViewDistanceMargin) || TopView();
}

// The loop the four passes share: every placed building of every type with placed
// buildings, the type's main texture in stage 0 first. `visit` gets each building whose
// anchor still holds it and whose drawing model may have the pass's part (`has`); with
// `seenOnly` only those the pass draws (the passes that step no frames). A type none of
// whose models has the part is passed over whole: nothing of it would be drawn.
template <typename Has, typename Visit>
void ForEachPlacedBuilding(const BuildingDrawContext& context, Has has, bool seenOnly, Visit visit) {
  bool sitesHave = false;
  for (int phase = 0; phase < kFinishedPhase && context.constructionModels != nullptr; ++phase) {
    const BuildingType* site = context.constructionModels[phase];
    sitesHave |= site != nullptr && has(site->models);
  }
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    if (type.placedCount <= 0 || type.placedPositions == nullptr) continue;
    const bool typeHas = has(type.models);
    if (!typeHas && !sitesHave) continue;
    context.device->SetTexture(0, type.models.texture);
    for (std::int32_t i = 0; i < type.placedCount; ++i) {
      const PlacementRecord placed = type.placedPositions[i];
      MapCell* cell = AnchorOf(t, placed.row, placed.column);
      if (cell == nullptr || (seenOnly && !PassDraws(*cell))) continue;
      if (!typeHas && !UnderConstruction(cell->MAP_FAZA_IZGRADNJE)) continue;
      visit(Placed(context, type, *cell));
    }
  }
}

// The additive passes (t and s): source colour added, no fog, no depth writes, stage 0
// modulating its texture by the texture factor; and back to fog (unless in the top view),
// depth writes, no blending, stage 0 texture by diffuse without alpha and without texture
// (stage 1's night texture too, when `clearStage1`).
void BeginAdditivePass(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetVertexShader(kModelVertexFormat);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
}
void EndAdditivePass(IDirect3DDevice8* device, bool clearStage1) {
  FogUnlessTopView(device);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTexture(0, nullptr);
  if (clearStage1) device->SetTexture(1, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

// A building's placement in the pass: its world matrix and, when it is not working, its look.
void BeginPassDraw(const BuildingDrawContext& context, const PlacedBuilding& b) {
  SetWorld(context.device, BuildingWorldMatrix(b.type, b.cell));
  NotWorkingLook(context, b, kNotWorkingPassAmbient);
}

}  // namespace

void DrawMeshPart(IDirect3DDevice8* device, const MeshPart& part) {
  if (!PartPresent(part)) return;
  device->SetIndices(part.indexBuffer, 0);
  device->SetStreamSource(0, part.vertexBuffer, kModelVertexStride);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, part.vertexCount, 0, part.primitiveCount);
  DrawnPrimitiveCount += static_cast<std::int32_t>(part.primitiveCount);
}

void DrawTweenSet(IDirect3DDevice8* device, const TweenSet& set, bool fromKeyC) {
  if (!TweenPresent(set)) return;
  device->SetStreamSource(0, fromKeyC && set.keyC != nullptr ? set.keyC : set.keyA, kTweenKeyStride);
  device->SetStreamSource(1, set.keyB, kTweenKeyStride);
  device->SetStreamSource(2, set.texCoords, kTweenTexCoordStride);
  device->SetIndices(set.indexBuffer, 0);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, set.vertexCount, 0, set.primitiveCount);
  DrawnPrimitiveCount += static_cast<std::int32_t>(set.primitiveCount);
}

std::int32_t StepSeriesFrame(std::int32_t& frame, float& time, int count, float interval, bool resting) {
  if (count <= 0) return -1;
  if (std::fabs(GameClock - time) > interval) {
    time = GameClock;
    frame = (Wrapped(frame, count) + 1) % count;
    if (resting) frame = 0;
  }
  return Wrapped(frame, count);
}

float NightTextureInterval(int count) { return kSeriesPeriodMs / static_cast<float>(count); }
float AnimationFrameInterval(int count) { return kSeriesPeriodMs / (static_cast<float>(count) + 0.1f); }

DWORD FadeFactor(float distance, float viewDistance, bool night) {
  std::int32_t grey = TruncateToRange<std::int32_t>((1.0f - distance / viewDistance) * 255.0f);
  if (night) grey = TruncateToRange<std::int32_t>(static_cast<float>(grey) * 0.2f);
  if (grey < 0) grey = 0;
  const DWORD g = static_cast<DWORD>(grey) & 0xFFu;
  return g * 0x01010101u;
}

float TweenFactor(float phase, bool hasKeyC, bool resting) {
  if (resting) return 0.0f;
  const float s = std::sin(phase);
  return hasKeyC ? std::fabs(s) : (s + 1.0f) / 2.0f;
}

const BuildingType* DrawingModel(const BuildingDrawContext& context, const BuildingType& type, std::int32_t phase) {
  if (!UnderConstruction(phase)) return &type;
  return context.constructionModels != nullptr ? context.constructionModels[phase] : nullptr;
}

D3DXMATRIX BuildingWorldMatrix(const BuildingType& type, const MapCell& anchor) {
  if (!UnderConstruction(anchor.MAP_FAZA_IZGRADNJE)) return anchor.worldMatrix;
  D3DXMATRIX scale, world;
  D3DXMatrixScaling(&scale, type.sizeX / 3.0f, type.height / 3.0f, type.sizeZ / 3.0f);
  D3DXMatrixMultiply(&world, &scale, &anchor.worldMatrix);
  return world;
}

void DrawBuildingBody(const BuildingDrawContext& context, std::int32_t typeIndex, std::int32_t row,
                      std::int32_t column) {
  MapCell* anchor = AnchorOf(typeIndex, row, column);
  if (anchor == nullptr || context.device == nullptr) return;
  IDirect3DDevice8* device = context.device;
  const PlacedBuilding b = Placed(context, *BuildingTypes[typeIndex], *anchor);
  MapCell& cell = b.cell;

  // Night: the night texture of this building's model, stepped, into stage 1.
  if (!Daylight && b.model != nullptr) {
    const ModelSet& models = b.model->models;
    StepSeriesFrame(cell.MAP_TRENUNTNA_TEXTURA_NIGHT, cell.MAP_VRIJEME_TEXTURE_NIGHT, models.nightTextureCount,
                    NightTextureInterval(models.nightTextureCount), b.resting);
    device->SetTexture(1, NightTexture(models, cell));
  }
  // The animation tick: tween phase and r angle move on, unless the building rests.
  if (std::fabs(cell.MAP_VRIJEME_POMAKA - GameClock) > kAnimationTickMs) {
    cell.MAP_VRIJEME_POMAKA = GameClock;
    if (!b.resting) {
      cell.MAP_FAZA_ANIMACIJE += kAnimationStep;
      cell.MAP_KUT_ANTENA += kAnimationStep;
    }
  }
  // From inside the building the r part turns with the view.
  if (InsideBuildingMode && CursorIsOn(row, column)) cell.MAP_KUT_ANTENA = -CameraHeading;

  // Distance and visibility.
  const FootprintExtents extents = BuildingExtents(b.type, cell.MAP_ROTIRAN);
  const D3DXVECTOR3 centre = BuildingCentre(b.type, cell, row, column);
  const float y0 = static_cast<float>(cell.MAP_TIP_POLJA) * kLevelHeight;
  const float dx = centre.x - CameraEye.x, dz = centre.z - CameraEye.z, dy0 = y0 - CameraEye.y;
  cell.MAP_D = std::sqrt(dx * dx + dy0 * dy0 + dz * dz);
  cell.MAP_VIDLJIV = 0;
  if (cell.MAP_D > EffectsViewDistance + kViewDistanceMargin && !TopView()) return;
  // Near by (or in the top view) it is drawn whatever the direction; else when it lies in
  // the cone of the view widened by its own angular size.
  const float across = std::sqrt(dx * dx + dz * dz);
  if (!(across < kNearDrawDistance || TopView())) {
    const float dyc = centre.y - CameraEye.y;
    const float length = std::sqrt(dx * dx + dyc * dyc + dz * dz);
    const float reach = std::max({extents.x, extents.z, b.type.height});
    const float allowance = std::fabs(std::atan(reach / length)) + kConeMargin;
    const D3DXVECTOR3 toCentre = length > 0.0f ? D3DXVECTOR3(dx / length, dyc / length, dz / length) : D3DXVECTOR3();
    if (!(AngleBetweenVectors(context.view, toCentre) < allowance)) return;
  }
  cell.MAP_VIDLJIV = 1;

  const D3DXMATRIX world = BuildingWorldMatrix(b.type, cell);
  SetWorld(device, world);
  device->SetVertexShader(kModelVertexFormat);
  NotWorkingLook(context, b, kNotWorkingAmbient);
  if (b.model != nullptr) {
    DrawModelPart(context, b, b.model->models.main);
    DrawModelPart(context, b, b.model->models.p);
    if (PartPresent(b.model->models.r)) {
      D3DXMATRIX turn, turned;
      D3DXMatrixRotationY(&turn, cell.MAP_KUT_ANTENA);
      D3DXMatrixMultiply(&turned, &turn, &world);
      SetWorld(device, turned);
      DrawModelPart(context, b, b.model->models.r);
    }
  }
  SceneLook(context);
}

void DrawBuildingTweenedParts(const BuildingDrawContext& context) {
  IDirect3DDevice8* device = context.device;
  if (device == nullptr) return;
  const bool night = !Daylight;
  FogUnlessTopView(device);
  EnableTextureAlphaBlending(device);
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
  device->SetVertexShader(context.tweenShader);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);

  ForEachPlacedBuilding(
      context, [](const ModelSet& m) { return TweenPresent(m.tween); }, true,
      [&](const PlacedBuilding& b) {
        if (b.model == nullptr) return;
        const TweenSet& set = b.model->models.tween;
        if (!TweenPresent(set)) return;
        BeginPassDraw(context, b);
        if (night) device->SetTexture(1, NightTexture(b.model->models, b.cell));
        const float phase = b.cell.MAP_FAZA_ANIMACIJE;
        device->SetRenderState(D3DRS_TWEENFACTOR, FloatBits(TweenFactor(phase, set.hasKeyC != 0, b.resting)));
        const bool fromKeyC = set.hasKeyC != 0 && std::sin(phase) < 0.0f;
        if (b.building) device->SetTexture(0, b.model->models.texture);
        DrawTweenSet(device, set, fromKeyC);
        if (b.building) device->SetTexture(0, b.type.models.texture);
        SceneLook(context);
      });

  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  if ((context.behaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) != 0 && ObjectsHw == 1)
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  DisableTextureAlphaBlending(device);
  device->SetTexture(0, nullptr);
  if (night) device->SetTexture(1, nullptr);
}

void DrawBuildingAnimatedParts(const BuildingDrawContext& context) {
  IDirect3DDevice8* device = context.device;
  if (device == nullptr) return;
  FogUnlessTopView(device);
  EnableTextureAlphaBlending(device);
  device->SetVertexShader(kModelVertexFormat);

  ForEachPlacedBuilding(
      context, [](const ModelSet& m) { return PartPresent(m.d); }, false,
      [&](const PlacedBuilding& b) {
        if (b.model == nullptr || !PartPresent(b.model->models.d)) return;
        const ModelSet& models = b.model->models;
        const std::int32_t frame =
            StepSeriesFrame(b.cell.MAP_FAZA_REKLAME, b.cell.MAP_VRIJEME_REKLAME, models.dFrameCount,
                            AnimationFrameInterval(models.dFrameCount), b.resting);
        // A d part without frames has no picture to show.
        if (frame < 0 || !PassDraws(b.cell)) return;
        BeginPassDraw(context, b);
        device->SetTexture(0, models.dFrames[frame]);
        DrawMeshPart(device, models.d);
        SceneLook(context);
      });

  device->SetTexture(0, nullptr);
  DisableTextureAlphaBlending(device);
}

void DrawBuildingTransparentParts(const BuildingDrawContext& context) {
  IDirect3DDevice8* device = context.device;
  if (device == nullptr) return;
  const bool night = !Daylight;
  BeginAdditivePass(device);

  ForEachPlacedBuilding(
      context, [](const ModelSet& m) { return PartPresent(m.t); }, true,
      [&](const PlacedBuilding& b) {
        if (b.model == nullptr || !PartPresent(b.model->models.t)) return;
        BeginPassDraw(context, b);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, FadeFactor(b.cell.MAP_D, EffectsViewDistance, night));
        if (night) device->SetTexture(1, NightTexture(b.model->models, b.cell));
        DrawModelPart(context, b, b.model->models.t);
        SceneLook(context);
      });

  EndAdditivePass(device, night);
}

void DrawBuildingGlowParts(const BuildingDrawContext& context) {
  IDirect3DDevice8* device = context.device;
  if (device == nullptr) return;
  BeginAdditivePass(device);

  ForEachPlacedBuilding(
      context, [](const ModelSet& m) { return PartPresent(m.s); }, false,
      [&](const PlacedBuilding& b) {
        if (b.model == nullptr || !PartPresent(b.model->models.s)) return;
        const ModelSet& models = b.model->models;
        const std::int32_t frame =
            StepSeriesFrame(b.cell.MAP_FAZA_REKLAME_S, b.cell.MAP_VRIJEME_REKLAME_S, models.sFrameCount,
                            AnimationFrameInterval(models.sFrameCount), b.resting);
        // An s part without frames has no picture to show.
        if (frame < 0 || !PassDraws(b.cell)) return;
        // The fade of what is drawn (for a building that is not drawn it would show nothing).
        device->SetRenderState(D3DRS_TEXTUREFACTOR, FadeFactor(b.cell.MAP_D, EffectsViewDistance, false));
        BeginPassDraw(context, b);
        device->SetTexture(0, models.sFrames[frame]);
        DrawMeshPart(device, models.s);
        SceneLook(context);
      });

  EndAdditivePass(device, false);
}
