// The terrain objects' graphics and their two draw passes: a type's models and textures
// loaded from "scene_graphics" on first use (and again after a new device), the box they
// span, and the opaque pass (main, rotating, tweened and d parts) and additive pass (t and
// s parts) over every visible instance, each advancing the instance's animation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/drawing_state.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "platform/gdi/gdi.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

// Tween streams in system memory, every other part in the managed pool.
constexpr D3DPOOL kObjectPools[] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED};
constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;
constexpr UINT kMipLevels = 3;

// The loads below use bare file names, looked up in the current directory, so this has to run
// before them.
void EnterSceneFolder(IDirect3DDevice8* device) {
  EnterGameFolder("scene_graphics");
  if (device != nullptr) device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 0);
}

// One mesh file into a part; a mesh that fails puts the current directory back.
void LoadPart(const DeviceTarget& target, const char* pattern, const char* stem, MeshPart& part, ModelBounds& bounds) {
  char file[kTerrainObjectStemSize + 16];
  std::snprintf(file, sizeof file, pattern, stem);
  if (!LoadMeshPart(target, file, part, bounds)) EnterGameFolder("scene_graphics");
}

// The variant count a type's arrays are made with: a count the file gives outside the
// range a type can use is taken as one variant.
std::size_t VariantCount(const TerrainObjectType& type) {
  // A count of 0 or one above the limit gives 1, so both texture arrays have at least entry 0. The
  // type's textureCount itself is left as the file gave it.
  return type.textureCount >= 1 && type.textureCount <= TerrainObjectTypeLimits::kTextureVariants
             ? static_cast<std::size_t>(type.textureCount)
             : 1u;
}

// Rebuilds all a type draws with: variant textures, then each mesh part. Every part load is given
// the same bounds, from which the box is worked out at the end.
void LoadTypeGraphics(const DeviceTarget& target, TerrainObjectType& type, float minimumExtent) {
  IDirect3DDevice8* device = target.device;
  EnterSceneFolder(device);
  // Must precede the assigns below, which overwrite the stored texture pointers without releasing
  // them.
  ReleaseTypeGraphics(type);
  ModelBounds bounds;
  const std::size_t variants = VariantCount(type);
  type.textures.assign(variants, nullptr);
  type.nightTextures.assign(variants, nullptr);
  for (std::size_t i = 0; i < variants; ++i) {
    char file[kTerrainObjectStemSize + 24];
    std::snprintf(file, sizeof file, "%s_%d.bmp", type.textureStem, static_cast<int>(i));
    if (device != nullptr && FAILED(LoadTextureKeyed(device, file, &type.textures[i], kOpaqueBlack, kMipLevels)))
      type.textures[i] = nullptr;
    std::snprintf(file, sizeof file, "%s_%d_n.bmp", type.textureStem, static_cast<int>(i));
    if (device != nullptr && FAILED(LoadTextureKeyed(device, file, &type.nightTextures[i], kOpaqueBlack, kMipLevels)))
      type.nightTextures[i] = nullptr;
  }
  ModelSet& m = type.models;
  LoadPart(target, "%s.x", type.modelStem, m.main, bounds);
  char keyA[kTerrainObjectStemSize + 8], keyB[kTerrainObjectStemSize + 8];
  std::snprintf(keyA, sizeof keyA, "%s_a1.x", type.modelStem);
  std::snprintf(keyB, sizeof keyB, "%s_a2.x", type.modelStem);
  if (!LoadTweenSet(target, keyA, keyB, nullptr, m.tween, bounds)) EnterGameFolder("scene_graphics");
  LoadPart(target, "%s_r.x", type.modelStem, m.r, bounds);
  LoadPart(target, "%s_t.x", type.modelStem, m.t, bounds);
  LoadPart(target, "%s_d.x", type.modelStem, m.d, bounds);
  if (PartPresent(m.d))
    LoadTextureSeries(device, "%s_d_%d.bmp", type.textureStem, TextureLoad{true, kMipLevels}, m.dFrames, m.dFrameCount);
  m.sFrameCount = 0;
  LoadPart(target, "%s_s.x", type.modelStem, m.s, bounds);
  if (PartPresent(m.s))
    LoadTextureSeries(device, "%s_s_%d.bmp", type.modelStem, TextureLoad{false, kMipLevels}, m.sFrames, m.sFrameCount);

  // A flat model would have a zero volume. With a minimum of 0.05, bounds of 4 by 0 by 3 give 4 by
  // 0.05 by 3, a volume of 0.6.
  const float x = std::max(std::fabs(bounds.maximum.x - bounds.minimum.x), minimumExtent);
  const float y = std::max(std::fabs(bounds.maximum.y - bounds.minimum.y), minimumExtent);
  const float z = std::max(std::fabs(bounds.maximum.z - bounds.minimum.z), minimumExtent);
  type.extents = D3DXVECTOR3(x, y, z);
  // Only the height is centred, using the raised extent: a lowest point of -1 and a height of 4
  // give 1.
  type.centreOffset = D3DXVECTOR3(0.0f, bounds.minimum.y + y / 2.0f, 0.0f);
  type.volume = z * y * x;
  // Set even when files failed to load, so the opaque pass does not go back to the disk for the
  // type at every frame.
  type.graphicsLoaded = 1;
}

// Draws with the world matrix and textures the caller has set. The vertex format is set on each
// call because the tween part leaves its own shader selected.
void DrawMeshPart(IDirect3DDevice8* device, const MeshPart& part) {
  device->SetVertexShader(kModelVertexFormat);
  device->SetIndices(part.indexBuffer, 0);
  device->SetStreamSource(0, part.vertexBuffer, kModelVertexStride);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, part.vertexCount, 0, part.primitiveCount);
  DrawnPrimitiveCount += static_cast<std::int32_t>(part.primitiveCount);
}

// An entry of a texture array by an instance's frame, null past its end.
IDirect3DTexture8* EntryAt(const std::vector<IDirect3DTexture8*>& textures, std::int32_t frame) {
  // The frame wraps on the type's textureCount, which can exceed the array VariantCount sized. The
  // sign is tested before the cast, which would turn a negative frame into a huge index.
  return frame >= 0 && static_cast<std::size_t>(frame) < textures.size() ? textures[frame] : nullptr;
}
IDirect3DTexture8* FrameAt(IDirect3DTexture8* const* frames, std::uint16_t count, std::int32_t frame) {
  return frames != nullptr && frame >= 0 && frame < count ? frames[frame] : nullptr;
}

// One step of a frame series of n frames over 2 seconds: the frame to draw.
void StepPartFrame(std::int32_t& frame, float& time, std::uint16_t n) {
  if (n == 0) return;
  // Four frames last 500 ms each. The absolute difference keeps the series going if the clock is
  // set back, and a long gap moves it by one frame only.
  if (std::fabs(GameClock - time) > 2000.0f / static_cast<float>(n)) {
    time = GameClock;
    frame = (frame + 1) % n;
  }
}

// Puts one level into alpha, red, green and blue: 128 gives 0x80808080. Without the clamp a level
// above 255 would spill into the neighbouring byte.
DWORD Grey(std::int32_t g) {
  const DWORD v = static_cast<DWORD>(std::clamp(g, 0, 255));
  return (v << 24) | (v << 16) | (v << 8) | v;
}

void SetNearProjection(IDirect3DDevice8* device) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.75f, 1.33333f, 0.1f, 15.0f);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}

}  // namespace

void TerrainObjectManager::LoadTypeModels(std::int32_t typeIndex) {
  TerrainObjectType* type = Type(typeIndex);
  // Without a device nothing can be loaded: the type is tried again when next needed.
  if (type == nullptr || type->graphicsLoaded != 0 || type->useParticles == 1 || device_ == nullptr) return;
  LoadTypeGraphics(DeviceTarget{device_, kObjectPools}, *type, 0.05f);
}

// Loads again the types that already had graphics; those not yet used are left to LoadTypeModels.
// With a null window the loading runs without progress text.
void TerrainObjectManager::LoadAllTypeModels(HWND window) {
  EnterSceneFolder(device_);
  HDC dc = window != nullptr ? GetWindowDC(window) : nullptr;
  if (dc != nullptr) {
    SetTextColor(dc, RGB(100, 100, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    // Opaque text paints its background too, so each new line covers the one before; the spaces at
    // the end of the line wipe leftovers of a longer one.
    SetBkMode(dc, OPAQUE);
  }
  for (std::int32_t i = 0; i < typeCount; ++i) {
    // A table of one type is shown whole at once.
    const float percent = typeCount > 1 ? static_cast<float>(i) * 100.0f / static_cast<float>(typeCount - 1) : 100.0f;
    char line[64];
    std::snprintf(line, sizeof line, "Loading terrain objects: %.0f %%     ", percent);
    if (dc != nullptr) TextOutA(dc, 80, 240, line, static_cast<int>(std::strlen(line)));
    TerrainObjectType& type = *types[i];
    if (type.graphicsLoaded != 0 && type.useParticles != 1)
      LoadTypeGraphics(DeviceTarget{device_, kObjectPools}, type, 0.1f);
  }
  if (dc != nullptr) ReleaseDC(window, dc);
}

void TerrainObjectManager::StepTextureFrame(TerrainObject& o, const TerrainObjectType& type) const {
  if (type.textureCount < 1) return;
  // A speed of 4 holds each frame for 250 ms; a speed of 0 makes the wait infinite. Both draw
  // passes share lastFrameTime, so a step in one restarts the wait for the other.
  if (std::fabs(GameClock - o.lastFrameTime) > 1000.0f / type.textureAnimationSpeed) {
    o.lastFrameTime = GameClock;
    o.textureFrame = (o.textureFrame + 1) % type.textureCount;
  }
}

// Expects the world matrix and variant texture to be set. The d part comes last because it binds
// its own texture, which would otherwise show on the other parts.
void TerrainObjectManager::DrawTypeParts(TerrainObject& o, TerrainObjectType& type, DWORD tweenShader) {
  IDirect3DDevice8* device = device_;
  ModelSet& m = type.models;
  if (PartPresent(m.main) && m.main.primitiveCount > 0) DrawMeshPart(device, m.main);
  if (PartPresent(m.r)) {
    D3DXMATRIX turn, world;
    D3DXMatrixRotationY(&turn, o.animPhase);
    // The turn stands on the left, so the part spins about its own vertical axis before the
    // instance's matrix places it.
    world = turn * o.matrix;
    device->SetTransform(D3DTS_WORLD, &world);
    DrawMeshPart(device, m.r);
    device->SetTransform(D3DTS_WORLD, &o.matrix);
  }
  if (TweenPresent(m.tween) && m.tween.primitiveCount > 0) {
    const float delta = std::fabs(GameClock - o.lastTweenTime);
    o.lastTweenTime = GameClock;
    // An animationSpeed of 100 adds 0.005 per millisecond, so a full sine cycle takes about 1257
    // ms.
    o.tweenPhase += delta * type.animationSpeed * 0.00005f;
    const float s = std::sin(o.tweenPhase);
    // With three keys the sign of s picks the first stream and its size is the factor: -0.5 gives
    // key C and 0.5. With two keys, -0.5 gives 0.25.
    const float factor = m.tween.hasKeyC != 0 ? std::fabs(s) : (s + 1.0f) / 2.0f;
    // The key streams were loaded into system memory, which hardware vertex processing cannot
    // read. The state goes back to 0 afterwards for the managed-pool parts.
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 1);
    device->SetVertexShader(tweenShader);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    // SetRenderState takes a DWORD, so the float's bits are passed unchanged; a cast would turn
    // 0.5 into 0.
    DWORD bits;
    std::memcpy(&bits, &factor, sizeof bits);
    device->SetRenderState(D3DRS_TWEENFACTOR, bits);
    DrawnPrimitiveCount += static_cast<std::int32_t>(m.tween.primitiveCount);
    device->SetStreamSource(0, (m.tween.hasKeyC != 0 && s < 0.0f) ? m.tween.keyC : m.tween.keyA, kTweenKeyStride);
    device->SetStreamSource(1, m.tween.keyB, kTweenKeyStride);
    device->SetStreamSource(2, m.tween.texCoords, kTweenTexCoordStride);
    device->SetIndices(m.tween.indexBuffer, 0);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, m.tween.vertexCount, 0, m.tween.primitiveCount);
    // Left on, blending would also apply to the d part and the next objects.
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 0);
  }
  if (PartPresent(m.d) && m.d.primitiveCount > 0) {
    StepPartFrame(o.dFrame, o.lastDFrameTime, m.dFrameCount);
    device->SetVertexShader(kModelVertexFormat);
    device->SetTexture(0, FrameAt(m.dFrames, m.dFrameCount, o.dFrame));
    DrawMeshPart(device, m.d);
  }
}

// Sets the shared states once, then loads, binds and draws each visible instance in turn. States
// changed for near or fade mode are put back before the next instance, which relies on them.
void TerrainObjectManager::Render(DWORD tweenShader, const D3DXVECTOR3& /*view*/, const D3DXVECTOR3& /*eye*/) {
  IDirect3DDevice8* device = device_;
  if (device == nullptr) return;
  const bool night = Daylight == 0;
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  // Stage 1 keeps the caller's setup only by day with caustics on; at night it is needed for the
  // night textures.
  if (CausticsOn == 0 || night) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) {
      TerrainObjectType* type = Type(o->typeIndex);
      if (o->visible == 0 || type == nullptr) continue;
      // Comes before the near test, which needs the extents that loading works out.
      if (type->graphicsLoaded == 0) {
        LoadTypeModels(o->typeIndex);
        // LoadTypeModels leaves particle types unmarked, so they get here at every frame;
        // LoadEmitterTexture returns early when the frames are current.
        o->LoadEmitterTexture(device, *type);
      }
      if (type->useParticles == 1) continue;
      // An unnamed outdoor object 10 deep enters near mode under a distance of 8. Fade needs
      // insideBuilding set and near mode needs it 0, so the two never overlap.
      const bool nearMode =
          o->name[0] == '\0' && o->cameraDistance < 0.8f * type->extents.z && type->insideBuilding == 0;
      const bool fade = o->cameraDistance > 20.0f && type->insideBuilding != 0;
      // The projection of the frame comes back after the near projection, whatever its
      // aspect.
      D3DXMATRIX frameProjection;
      if (nearMode) {
        device->GetTransform(D3DTS_PROJECTION, &frameProjection);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_FOGENABLE, 0);
        SetNearProjection(device);
        // Depths from this projection do not compare with those already in the buffer, so every
        // pixel is let through.
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
      }
      if (fade) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
        device->SetRenderState(D3DRS_FOGENABLE, 0);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        // At a distance of 25 the level is 125, and from 30 on it is 0.
        const float g = (1.0f - (o->cameraDistance - 20.0f) * 0.1f) * 250.0f;
        device->SetRenderState(D3DRS_TEXTUREFACTOR, Grey(g < 0.0f ? 0 : static_cast<std::int32_t>(g)));
      }
      StepTextureFrame(*o, *type);
      device->SetTransform(D3DTS_WORLD, &o->matrix);
      if (type->textureCount > 0) device->SetTexture(0, EntryAt(type->textures, o->textureFrame));
      IDirect3DTexture8* nightTexture = night ? EntryAt(type->nightTextures, o->textureFrame) : nullptr;
      if (night) {
        if (nightTexture != nullptr) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        device->SetTexture(1, nightTexture);
      }
      DrawTypeParts(*o, *type, tweenShader);
      if (nearMode) {
        device->SetRenderState(D3DRS_FOGENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTransform(D3DTS_PROJECTION, &frameProjection);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      }
      if (fade) {
        device->SetRenderState(D3DRS_FOGENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      }
      // Switches the night stage off again, so a following object without a night texture gets
      // nothing added.
      if (CausticsOn == 0 || (night && nightTexture != nullptr))
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }

  // Unbinding drops the device's hold on the last textures, so a later release can free them.
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void TerrainObjectManager::RenderTransparent(DWORD /*tweenShader*/, const D3DXVECTOR3& /*view*/,
                                             const D3DXVECTOR3& /*eye*/) {
  IDirect3DDevice8* device = device_;
  if (device == nullptr) return;
  const bool night = Daylight == 0;
  // Fog would mix its colour into each surface, and the additive blend would then add it to the
  // scene.
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // The source colour is multiplied by itself and added: 0.5 adds 0.25, and black adds nothing.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // Without depth writes these surfaces do not hide one another, whatever order the lists hold
  // them in.
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  if (CausticsOn == 0 || night) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) {
      TerrainObjectType* type = Type(o->typeIndex);
      // Only types the opaque pass has loaded have parts to draw.
      if (o->visible == 0 || type == nullptr || type->useParticles == 1 || type->graphicsLoaded == 0) continue;
      // Stepped before the skips below, so the frame keeps running for types that draw nothing
      // here.
      StepTextureFrame(*o, *type);
      if (night && std::strcmp(type->modelStem, "rays") == 0) continue;
      ModelSet& m = type->models;
      if (!PartPresent(m.t) && !PartPresent(m.s)) continue;
      // Half the view distance gives 115; at the view distance and beyond the level is 0.
      const float g = (1.0f - o->cameraDistance / EffectsViewDistance) * 230.0f;
      device->SetRenderState(D3DRS_TEXTUREFACTOR, Grey(g > 0.0f ? static_cast<std::int32_t>(g) : 0));
      device->SetTransform(D3DTS_WORLD, &o->matrix);
      device->SetTexture(0, type->textureCount < 1 ? nullptr : EntryAt(type->textures, o->textureFrame));
      IDirect3DTexture8* nightTexture = night ? EntryAt(type->nightTextures, o->textureFrame) : nullptr;
      if (night) {
        if (nightTexture != nullptr) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        device->SetTexture(1, nightTexture);
      }
      if (PartPresent(m.t)) DrawMeshPart(device, m.t);
      if (PartPresent(m.s)) {
        StepPartFrame(o->sFrame, o->lastSFrameTime, m.sFrameCount);
        // Replaces the variant texture, which is why the t part is drawn first.
        device->SetTexture(0, FrameAt(m.sFrames, m.sFrameCount, o->sFrame));
        DrawMeshPart(device, m.s);
      }
      if (CausticsOn == 0 || (night && nightTexture != nullptr))
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }

  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}
