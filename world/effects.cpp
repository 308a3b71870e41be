/*
 * Holds the running effects in one global object with two linked lists: particle systems behind an
 * anchor, and explosion sprites. A request picks a texture name or a frame list by its kind and
 * appends a node to one list. Update steps the nodes and unlinks the finished ones, while
 * DrawSprites and RenderSystems walk the lists without changing their order. The anchor must exist
 * before a system is appended, so Spawn and Reset make it first.
 */
#include "world/effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/drawing_state.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"

WorldEffects Effects;

void SpawnEffect(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z, float scale) {
  Effects.Spawn(kind, count, colour, x, y, z, scale);
}

SpriteVertex MakeSpriteVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float u, float v) {
  return SpriteVertex{position, normal, u, v};
}

// Quad order matters: DrawSprites draws a leading run of them, so the two upright quads come first
// and the flat one last.
void BuildSpriteQuads(IDirect3DVertexBuffer8* buffer) {
  if (buffer == nullptr) return;
  static constexpr float kCorners[12][3] = {
      {0, -1.5f, -1.5f}, {0, 1.5f, -1.5f}, {0, 1.5f, 1.5f}, {0, -1.5f, 1.5f},   // upright, across x
      {-1.5f, -1.5f, 0}, {-1.5f, 1.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, -1.5f, 0},   // upright, across z
      {-1.5f, 0, -1.5f}, {-1.5f, 0, 1.5f}, {1.5f, 0, 1.5f}, {1.5f, 0, -1.5f}};  // flat
  static constexpr float kUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  BYTE* data = nullptr;
  if (buffer->Lock(0, 12 * sizeof(SpriteVertex), &data, 0) < 0 || data == nullptr) return;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < 12; ++i) {
    const SpriteVertex v =
        MakeSpriteVertex(D3DXVECTOR3(kCorners[i][0], kCorners[i][1], kCorners[i][2]), up, kUv[i % 4][0], kUv[i % 4][1]);
    std::memcpy(data + i * sizeof(SpriteVertex), &v, sizeof v);
  }
  buffer->Unlock();
}

void WorldEffects::MakeAnchor() {
  if (particleSystems == nullptr) particleSystems = new ParticleSystem(kParticleAnchor, 1, 0xFFFFFFFFu, 0, 0, 0);
}

void WorldEffects::FreeSprites() {
  for (EffectSprite* s = effectSprites; s != nullptr;) {
    EffectSprite* const next = s->next;
    delete s;
    s = next;
  }
  effectSprites = nullptr;
}

void WorldEffects::FreeSystems() {
  for (ParticleSystem* p = particleSystems; p != nullptr;) {
    ParticleSystem* const next = p->next;
    delete p;
    p = next;
  }
  particleSystems = nullptr;
}

void WorldEffects::Reset() {
  FreeAll();
  MakeAnchor();
  particleSystems->Generate();
}

void WorldEffects::Spawn(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z,
                         float scale) {
  // Only the sprites use the scale: 9 becomes 5, and 0 becomes 0.1 so that a quad does not
  // collapse to a point.
  scale = std::clamp(scale, 0.1f, 5.0f);
  // Every request joins a list behind its anchor: a list without one gets one first, so the
  // effect itself can finish and leave like any other.
  MakeAnchor();
  EnterGameFolder("scene_graphics");
  const char* texture = nullptr;
  std::int32_t frames = 0;
  const std::vector<IDirect3DTexture8*>* sprites = nullptr;
  switch (kind) {
    case kEffectSparks:
      texture = "shine", frames = 10;
      break;
    case kEffectBubbleColumn:
      texture = "bubble2", frames = 1;
      break;
    case kEffectSmoke:
      texture = "smoke", frames = 1;
      break;
    case kEffectExplosion:
      sprites = explosionTextures;
      break;
    case kEffectAirExplosion:
      sprites = airExplosionTextures;
      break;
    default:
      break;
  }
  if (texture != nullptr && ParticlesOn) {
    // The anchor guarantees a first node, so the new system's prev is not null and Update can
    // unlink it without checking.
    ParticleSystem* last = particleSystems;
    while (last->next != nullptr) last = last->next;
    // A count of 0 or less is not an empty effect: the constructor clamps it to 0 and Generate
    // then puts in the kind's default.
    auto* system = new ParticleSystem(kind, count, static_cast<D3DCOLOR>(colour), x, y, z);
    system->prev = last;
    last->next = system;
    system->Generate();
    system->LoadTextures(device, texture, frames);
  } else if (sprites != nullptr && !sprites->empty()) {
    auto* sprite = new EffectSprite;
    sprite->position = D3DXVECTOR3(x, y, z);
    sprite->scale = scale;
    sprite->kind = kind;
    sprite->frameCount = static_cast<std::int32_t>(sprites->size());
    // Set 20 ahead, so the first frame lasts longer: with 13 frames a step needs a gap above 100,
    // and the first needs 120.
    sprite->lastFrameTime = GameClock + 20.0f;
    // The start is random within the first 35 percent of the frames. Ten frames give 3.5, cut to
    // 3, hence frame 0, 1 or 2; two frames give 0, where the test avoids a remainder by zero.
    const std::int32_t start = TruncateToRange<std::int32_t>(static_cast<float>(sprite->frameCount) * 0.35f);
    sprite->frame = start >= 1 ? platform::rand() % start : 0;
    EffectSprite** tail = &effectSprites;
    while (*tail != nullptr) {
      sprite->prev = *tail;
      tail = &(*tail)->next;
    }
    *tail = sprite;
  }
  EnterRootFolder();
}

void WorldEffects::Update() {
  for (EffectSprite* s = effectSprites; s != nullptr;) {
    EffectSprite* const next = s->next;
    // The count is tested first because the period divides by it. A full run spans about 1300 on
    // the clock, whatever the number of frames.
    if (s->frameCount > 0 && std::fabs(GameClock - s->lastFrameTime) > 1300.0f / static_cast<float>(s->frameCount)) {
      s->frame = (s->frame + 1) % s->frameCount;
      s->lastFrameTime = GameClock;
      // Wrapping to 0 ends the sprite. The test sits inside the step, so a sprite that starts on
      // frame 0 is not taken for finished.
      if (s->frame == 0) {
        (s->prev != nullptr ? s->prev->next : effectSprites) = s->next;
        if (s->next != nullptr) s->next->prev = s->prev;
        delete s;
      }
    }
    s = next;
  }
  ParticleSystem* const first = particleSystems;
  for (ParticleSystem* p = first; p != nullptr;) {
    if (p->kind != kParticleAnchor) p->Animate();
    if (p != first && p->active == 0) {
      p->prev->next = p->next;
      if (p->next != nullptr) p->next->prev = p->prev;
      delete p;
      // The walk starts again behind the first system.
      p = first->next;
      continue;
    }
    p = p->next;
  }
}

void WorldEffects::DrawSprites(IDirect3DDevice8* target, IDirect3DVertexBuffer8* quads,
                               IDirect3DIndexBuffer8* quadIndices, bool mixedDevice) const {
  if (mixedDevice) target->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 0);
  target->SetRenderState(D3DRS_FOGENABLE, 0);
  target->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  target->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // The source is multiplied by itself and added, so black parts of a frame add nothing, and with
  // depth writes off the sprites need no sorting.
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  target->SetRenderState(D3DRS_AMBIENT, 0xBBBBBBBBu);
  target->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  target->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  for (const EffectSprite* s = effectSprites; s != nullptr; s = s->next) {
    const D3DXVECTOR3 off = s->position - CameraEye;
    // Brightness falls with distance: at 50 of a view distance of 200 it is 0.75 less 0.01, so
    // 0.74, with ambient at 0.444.
    const float t = EffectNearness(std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z)) - 0.01f;
    D3DMATERIAL8 material{};
    material.Diffuse = {t, t, t, t};
    material.Ambient = {0.6f * t, 0.6f * t, 0.6f * t, 0.6f * t};
    target->SetMaterial(&material);
    D3DXMATRIX scaling, translation, world;
    // The quads are 3 wide, so a scale of 1 draws them 6 wide. Scaling comes first in the product,
    // or the position would be scaled too.
    D3DXMatrixScaling(&scaling, 2.0f * s->scale, 2.0f * s->scale, 2.0f * s->scale);
    D3DXMatrixTranslation(&translation, s->position.x, s->position.y, s->position.z);
    D3DXMatrixMultiply(&world, &scaling, &translation);
    target->SetTransform(D3DTS_WORLD, &world);
    target->SetIndices(quadIndices, 0);
    target->SetStreamSource(0, quads, sizeof(SpriteVertex));
    const std::vector<IDirect3DTexture8*>* frames = s->kind == kEffectExplosion      ? explosionTextures
                                                    : s->kind == kEffectAirExplosion ? airExplosionTextures
                                                                                     : nullptr;
    if (frames == nullptr) continue;
    // The frame was bounded by the list's size at Spawn; the list is not owned here and may have
    // changed since.
    const bool inRange = s->frame >= 0 && static_cast<size_t>(s->frame) < frames->size();
    target->SetTexture(0, inRange ? (*frames)[static_cast<size_t>(s->frame)] : nullptr);
    // Four vertices and four triangles to a quad: an explosion uses 8 of each, leaving out the
    // flat quad, and an air explosion 12, which takes 36 indices.
    const UINT quadsDrawn = s->kind == kEffectExplosion ? 2 : 3;
    target->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4 * quadsDrawn, 0, 4 * quadsDrawn);
  }
  target->SetRenderState(D3DRS_FOGENABLE, TopViewActive ? 0 : 1);
  target->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  target->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  target->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  target->SetRenderState(D3DRS_AMBIENT, 0x666666u);
  target->SetMaterial(&WorldMaterial);
}

void WorldEffects::RenderSystems(IDirect3DDevice8* target) const {
  // The anchor needs no test here, as Render returns at once for its kind.
  for (ParticleSystem* p = particleSystems; p != nullptr; p = p->next) p->Render(target);
}
