// The drawing of placed buildings: the step that draws one building's opaque parts (main,
// p and r) inside the frame's building loop, right after the building's life-cycle step,
// and four passes over all placed buildings later in the frame, one for each kind of part:
// the tweened parts, the frame-animated d parts, the additive t parts and the glowing s
// parts. A building under construction (phases 0 to 2) is drawn with the construction
// site of its phase stretched to its type's footprint. All of it is driven by the anchor
// cell's fields, the camera, the clock and the day cycle; the per-building animation state
// lives in the anchor cell.
#pragma once

#include <cstdint>

#include "gamedata/building_graphics.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

// What the drawing takes from the game object; the rest (clock, day light, camera, view
// distance, top view, first-person view, cursor cell, scene material) are the game's
// globals.
struct BuildingDrawContext {
  IDirect3DDevice8* device = nullptr;
  // The construction sites of phases 0, 1, 2 (an entry may be null).
  BuildingType* const* constructionModels = nullptr;
  // The looks of a finished building that is not working, and of one switched off.
  const D3DMATERIAL8* material = nullptr;
  const D3DMATERIAL8* darkMaterial = nullptr;
  // The tweening stream declaration, and the device's behaviour flags.
  DWORD tweenShader = 0;
  DWORD behaviorFlags = 0;
  // The unit view direction, normalised CameraTarget - CameraEye.
  D3DXVECTOR3 view{0.0f, 0.0f, 1.0f};
};

// The scene's ambient light, and the ambient of a building that is not working in the
// opaque step and in the passes.
constexpr DWORD kSceneAmbientLight = 0x00666666u;
constexpr DWORD kNotWorkingAmbient = 0x00000000u;
constexpr DWORD kNotWorkingPassAmbient = 0x00222222u;

// One step of a texture series that a building cycles through (night textures, d and s
// frames): when more than `interval` ms of GameClock have passed since `time`, the time is
// taken and the frame moves on by one, back to 0 for a building that is not working
// (`resting`). The frame to draw, 0 .. count - 1; -1 for an empty series (nothing moves).
std::int32_t StepSeriesFrame(std::int32_t& frame, float& time, int count, float interval, bool resting);
// The intervals: night textures 2000 / n ms, frames 2000 / (n + 0.1) ms.
float NightTextureInterval(int count);
float AnimationFrameInterval(int count);

// The grey the additive parts are faded with, in all four channels: (1 - distance / view
// distance) x 255 truncated, at night a fifth of that truncated, below 0 taken as 0, its
// low 8 bits. A view distance that gives no number (0) gives 0.
DWORD FadeFactor(float distance, float viewDistance, bool night);
// How far the tween runs from its first key: |sin phase| with a third key, else
// (sin phase + 1) / 2; 0 for a building that is not working.
float TweenFactor(float phase, bool hasKeyC, bool resting);

// One part of a model as an indexed triangle list from its own buffers, counted in
// DrawnPrimitiveCount; nothing for a part that is absent.
void DrawMeshPart(IDirect3DDevice8* device, const MeshPart& part);
// A tween set from its keys A (or C) and B and its texture coordinates as an indexed
// triangle list, counted in DrawnPrimitiveCount; the caller sets the tween shader, the
// blend and its factor. Nothing for a set that is absent.
void DrawTweenSet(IDirect3DDevice8* device, const TweenSet& set, bool fromKeyC);

// The model a building is drawn with: the construction site of its phase (0 .. 2), null
// when that site is missing, else its own type.
const BuildingType* DrawingModel(const BuildingDrawContext& context, const BuildingType& type, std::int32_t phase);
// Its world matrix: the anchor cell's, under construction first scaled to the footprint
// (sizeX / 3, height / 3, sizeZ / 3) of its type.
D3DXMATRIX BuildingWorldMatrix(const BuildingType& type, const MapCell& anchor);

// The step of building `typeIndex` on anchor (row, column), run in the frame's building
// loop after its life-cycle step, with the type's main texture in stage 0: the night
// texture into stage 1 at night, the 30 ms animation tick, the r part turned with the view
// from inside it, the camera distance MAP_D and the visible flag MAP_VIDLJIV (cone and
// distance), then, when visible, its main, p and r parts. A cell that no longer anchors a
// building of the type (it went in its life-cycle step) is passed over.
void DrawBuildingBody(const BuildingDrawContext& context, std::int32_t typeIndex, std::int32_t row,
                      std::int32_t column);

// The four passes, each over every placed building in table and placement order, drawing
// its one kind of part where the building was found visible this frame (or in the top
// view) within the view distance plus 2; a building whose model lacks the part is passed
// over. Each sets the states it needs at its start and leaves those its successor expects.
void DrawBuildingTweenedParts(const BuildingDrawContext& context);
void DrawBuildingAnimatedParts(const BuildingDrawContext& context);
void DrawBuildingTransparentParts(const BuildingDrawContext& context);
void DrawBuildingGlowParts(const BuildingDrawContext& context);
