// The world's effects and the emitters of terrain objects on the recording device: what
// each request makes, the life of a sprite by the clock, the lists' removals behind the
// anchor, the sprites' draw, the emitters' counts, frames and positions, and the effects
// the fighters' shots and hits start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/drawing_state.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "tests/world/world_fixture.h"
#include "world/effects.h"

namespace {

class EffectsTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    CameraEye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    EffectsViewDistance = 100.0f;
    ParticlesOn = 1;
    InMainMenu = 0;
    GameClock = 1000.0f;
    for (const char* name : {"shine", "bubble2", "smoke", "vent"})
      for (int i = 0; i < 10; ++i)
        Scene(std::string(name) + "_" + std::to_string(i) + ".bmp",
              Bmp24(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFF)));
    Effects.FreeAll();
    Effects.MakeAnchor();
    Effects.device = device;
    Effects.explosionTextures = &explosion;
    Effects.airExplosionTextures = &air;
    Effects.particleSystems->CreateVertexBuffer(device);
    device->BeginScene();
  }
  void TearDown() override {
    device->EndScene();
    Effects.particleSystems->FinalCleanup();
    Effects.FreeAll();
    Effects = WorldEffects{};
    ParticlesOn = 1;
    WorldFixture::TearDown();
  }
  static std::vector<std::int32_t> SystemKinds() {
    std::vector<std::int32_t> kinds;
    for (const ParticleSystem* p = Effects.particleSystems; p != nullptr; p = p->next) kinds.push_back(p->kind);
    return kinds;
  }
  static std::vector<EffectSprite*> Sprites() {
    std::vector<EffectSprite*> all;
    for (EffectSprite* s = Effects.effectSprites; s != nullptr; s = s->next) all.push_back(s);
    return all;
  }
  // The links both ways agree with the list read forwards.
  static void ExpectLinked() {
    const EffectSprite* prev = nullptr;
    for (const EffectSprite* s = Effects.effectSprites; s != nullptr; prev = s, s = s->next) EXPECT_EQ(s->prev, prev);
    const ParticleSystem* before = nullptr;
    for (const ParticleSystem* p = Effects.particleSystems; p != nullptr; before = p, p = p->next)
      EXPECT_EQ(p->prev, before);
  }

  std::vector<IDirect3DTexture8*> explosion = std::vector<IDirect3DTexture8*>(20, nullptr);
  std::vector<IDirect3DTexture8*> air = std::vector<IDirect3DTexture8*>(4, nullptr);
};

TEST_F(EffectsTest, ARequestMakesWhatItsKindAndTheParticleSwitchAsk) {
  const struct {
    std::int32_t kind;
    int particlesOn;
    std::int32_t system;  // kind of the system made, -1 none
    const char* texture;
    std::uint32_t frames;
    std::int32_t sprite;  // kind of the sprite made, -1 none
  } cases[] = {
      {2, 1, 2, "shine_9.bmp", 10, -1}, {8, 1, 8, "bubble2_0.bmp", 1, -1}, {9, 1, 9, "smoke_0.bmp", 1, -1},
      {2, 0, -1, nullptr, 0, -1},       {9, 0, -1, nullptr, 0, -1},        {7, 1, -1, nullptr, 0, 7},
      {7, 0, -1, nullptr, 0, 7},        {10, 1, -1, nullptr, 0, 10},       {5, 1, -1, nullptr, 0, -1},
      {0, 1, -1, nullptr, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " particles " << c.particlesOn);
    Effects.FreeAll();
    Effects.MakeAnchor();
    ParticlesOn = c.particlesOn;
    SpawnEffect(c.kind, 0, -1, 1.0f, 2.0f, 3.0f, 1.0f);
    const ParticleSystem* made = Effects.particleSystems->next;
    ASSERT_EQ(made != nullptr, c.system >= 0);
    if (made != nullptr) {
      EXPECT_EQ(made->kind, c.system);
      EXPECT_EQ(made->origin, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
      EXPECT_EQ(made->frameCount, c.frames);
      EXPECT_STREQ(ParticleTextureCache()[made->frameIndices.back()].name, c.texture);
      EXPECT_EQ(made->count, DefaultParticleCount(c.kind));
    }
    ASSERT_EQ(Effects.effectSprites != nullptr, c.sprite >= 0);
    if (c.sprite >= 0) {
      EXPECT_EQ(Effects.effectSprites->kind, c.sprite);
      EXPECT_EQ(Effects.effectSprites->frameCount, c.sprite == 7 ? 20 : 4);
    }
  }
  // Explosions without frames make nothing; scales are held to 0.1 .. 5.
  Effects.FreeAll();
  Effects.MakeAnchor();
  explosion.clear();
  SpawnEffect(7, 0, -1, 0, 0, 0, 1.0f);
  EXPECT_EQ(Effects.effectSprites, nullptr);
  const float scales[][2] = {{0.0f, 0.1f}, {12.0f, 5.0f}, {2.5f, 2.5f}};
  for (const auto& scale : scales) {
    SpawnEffect(10, 0, -1, 0, 0, 0, scale[0]);
    EXPECT_FLOAT_EQ(Sprites().back()->scale, scale[1]) << scale[0];
  }
  ExpectLinked();
}

// A list without its anchor gets one before the effect, so the effect can still leave.
TEST_F(EffectsTest, ARequestWithoutAnAnchorMakesOneFirst) {
  Effects.FreeAll();
  SpawnEffect(2, 3, -1, 0, 0, 0, 1.0f);
  EXPECT_EQ(SystemKinds(), (std::vector<std::int32_t>{kParticleAnchor, kParticleSparks}));
  for (int i = 0; i < 200 && Effects.HasEffectSystems(); ++i) Effects.Update();
  EXPECT_EQ(SystemKinds(), std::vector<std::int32_t>{kParticleAnchor});
}

TEST_F(EffectsTest, ASpriteStepsByTheClockAndLeavesWhenItWraps) {
  random = platform::ScriptedRandom({13, 7, 0});  // starts at 13 % 7, 7 % 7 and 0
  for (int i = 0; i < 3; ++i) SpawnEffect(7, 0, -1, static_cast<float>(i), 0, 0, 1.0f);
  std::vector<EffectSprite*> s = Sprites();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]->frame, 6);
  EXPECT_EQ(s[1]->frame, 0);
  EXPECT_FLOAT_EQ(s[0]->lastFrameTime, 1020.0f);
  // 1300 / 20 = 65 ms a frame: no step at exactly 65 ms.
  GameClock = 1020.0f + 65.0f;
  Effects.Update();
  EXPECT_EQ(s[0]->frame, 6);
  GameClock += 0.5f;
  Effects.Update();
  EXPECT_EQ(s[0]->frame, 7);
  // The head and the middle sprite wrap past frame 19 together; the last one stays.
  s[0]->frame = 19;
  s[1]->frame = 19;
  GameClock += 66.0f;
  Effects.Update();
  ASSERT_EQ(Sprites().size(), 1u);
  EXPECT_EQ(Effects.effectSprites, s[2]);
  EXPECT_EQ(s[2]->prev, nullptr);
  // The last one from frame 0: 20 steps, about 1.3 s.
  int steps = 0;
  s[2]->frame = 0;
  while (Effects.effectSprites != nullptr && steps < 100) {
    GameClock += 66.0f;
    Effects.Update();
    ++steps;
  }
  EXPECT_EQ(steps, 20);
}

// When a system finishes, the walk starts again behind the anchor: the systems before the
// one removed move twice, the smoke after it still moves, the anchor stays.
TEST_F(EffectsTest, AFinishedSystemLeavesAndTheWalkStartsAgainBehindTheAnchor) {
  SpawnEffect(2, 1, -1, 0, 0, 0, 1.0f);
  SpawnEffect(2, 1, -1, 0, 0, 0, 1.0f);
  SpawnEffect(9, 1, -1, 0, 0, 0, 1.0f);
  ParticleSystem* first = Effects.particleSystems->next;
  ParticleSystem* second = first->next;
  ParticleSystem* smoke = second->next;
  first->particles[0].y = 0.0f;
  first->paramC[0] = 0.0f;
  second->particles[0].y = -39.0f;
  second->paramC[0] = -1.0f;  // falls 1.6: below -40 in this step
  const float smokeY = smoke->particles[0].y;
  Effects.Update();
  EXPECT_EQ(SystemKinds(), (std::vector<std::int32_t>{kParticleAnchor, kParticleSparks, kParticleSmoke}));
  EXPECT_EQ(first->next, smoke);
  EXPECT_FLOAT_EQ(first->particles[0].y, -0.045f * 1.6f);  // moved twice
  EXPECT_FLOAT_EQ(first->paramC[0], -0.09f);
  EXPECT_FLOAT_EQ(smoke->particles[0].y, smokeY + 3 * 0.009f);  // once
  ExpectLinked();
  // Everything finishes; the anchor alone is left and is never animated.
  for (int i = 0; i < 500 && Effects.HasEffectSystems(); ++i) Effects.Update();
  EXPECT_EQ(SystemKinds(), std::vector<std::int32_t>{kParticleAnchor});
  EXPECT_TRUE(Effects.particleSystems->particles.empty());
}

TEST_F(EffectsTest, SpritesDrawAsCrossedQuadsFadingThroughTheirMaterial) {
  IDirect3DVertexBuffer8* quads = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(12 * 32, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &quads),
            D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(36 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
  BuildSpriteQuads(quads);
  BYTE* data = nullptr;
  ASSERT_EQ(quads->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  const auto* v = reinterpret_cast<const SpriteVertex*>(data);
  EXPECT_EQ(v[2].position, D3DXVECTOR3(0.0f, 1.5f, 1.5f));
  EXPECT_EQ(v[6].position, D3DXVECTOR3(1.5f, 1.5f, 0.0f));
  EXPECT_EQ(v[9].position, D3DXVECTOR3(-1.5f, 0.0f, 1.5f));
  EXPECT_EQ(v[9].normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(v[5].u, 0.0f);
  EXPECT_FLOAT_EQ(v[5].v, 1.0f);
  EXPECT_FLOAT_EQ(v[7].u, 1.0f);
  quads->Unlock();

  SpawnEffect(7, 0, -1, 50.0f, 0, 0, 1.5f);
  SpawnEffect(10, 0, -1, 0, 0, 200.0f, 1.0f);
  Sprites()[1]->frame = 9;  // beyond the four air frames: untextured
  graphics.draws.clear();
  WorldMaterial.Diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
  Effects.DrawSprites(device, quads, indices, true);
  ASSERT_EQ(graphics.draws.size(), 2u);
  const auto& d0 = graphics.draws[0];
  EXPECT_TRUE(d0.call.indexed);
  EXPECT_EQ(d0.call.numVertices, 8u);
  EXPECT_EQ(d0.call.primitiveCount, 8u);
  EXPECT_FLOAT_EQ(d0.state.material.Diffuse.r, 0.49f);
  EXPECT_FLOAT_EQ(d0.state.material.Ambient.g, 0.6f * 0.49f);
  EXPECT_FLOAT_EQ(d0.state.world._11, 3.0f);
  EXPECT_FLOAT_EQ(d0.state.world._41, 50.0f);
  EXPECT_EQ(d0.state.render[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
  EXPECT_EQ(d0.state.render[D3DRS_AMBIENT], 0xBBBBBBBBu);
  EXPECT_EQ(d0.state.render[D3DRS_ZWRITEENABLE], 0u);
  const auto& d1 = graphics.draws[1];
  EXPECT_EQ(d1.call.numVertices, 12u);
  EXPECT_EQ(d1.call.primitiveCount, 12u);
  EXPECT_LT(d1.state.material.Diffuse.r, 0.0f);  // beyond the view distance; the device clamps
  EXPECT_EQ(d1.state.textures[0], nullptr);
  DWORD s = 0;
  device->GetRenderState(D3DRS_AMBIENT, &s);
  EXPECT_EQ(s, 0x666666u);
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &s);
  EXPECT_EQ(s, 0u);
  D3DMATERIAL8 m{};
  device->GetMaterial(&m);
  EXPECT_FLOAT_EQ(m.Diffuse.b, 0.75f);
  quads->Release();
  indices->Release();
}

class EmitterTest : public EffectsTest {
 protected:
  void VentTypes() {
    Types(
        "[OBJECT_BEGIN] [MODEL_NAME] vent [USE_PARTICLES] 1 [PATICLES_EFFECT] 3 [NO_PARTICLES] 30 "
        "[PARTICLES_TEXTURE] vent [NUM_PARTICLES_TEXTURE] 3 "
        "[OBJECT_BEGIN] [MODEL_NAME] wreck [USE_PARTICLES] 2 [PATICLES_EFFECT] 5 [AUTO_NUM_PARTICLES] 1 "
        "[PARTICLES_XYZ] 1 2 3 [PARTICLES_TEXTURE] smoke "
        "[OBJECT_BEGIN] [MODEL_NAME] rock [END]");
  }
  TerrainObject* Add(int type, float x, float y, float z) {
    return TerrainObjects.AddInstance(type, 0, x, y, z, 0, 0, 0, 0, 0, 0, 0);
  }
};

TEST_F(EmitterTest, EmittersTakeTheirTypesCountKindAndFrames) {
  VentTypes();
  TerrainObject* vent = Add(0, 10, 0, 10);
  TerrainObject* wreck = Add(1, 20, 0, 20);
  TerrainObject* rock = Add(2, 30, 0, 30);
  ASSERT_NE(vent->emitter, nullptr);
  EXPECT_EQ(vent->emitter->kind, kParticleBubbles);
  EXPECT_EQ(vent->emitter->count, 30);
  EXPECT_EQ(vent->emitter->frameCount, 3u);
  EXPECT_EQ(vent->emitter->origin, vent->position);
  ASSERT_NE(wreck->emitter, nullptr);
  EXPECT_EQ(wreck->emitter->count, 10);  // chosen automatically
  EXPECT_EQ(wreck->emitter->frameCount, 1u);
  EXPECT_EQ(rock->emitter, nullptr);

  // Asked again at every draw, the frames are not looked up again.
  const std::uint16_t* frames = vent->emitter->frameIndices.data();
  const size_t entries = ParticleTextureCache().size();
  for (int i = 0; i < 3; ++i) vent->LoadEmitterTexture(device, TypeAt(0));
  EXPECT_EQ(vent->emitter->frameIndices.data(), frames);
  EXPECT_EQ(ParticleTextureCache().size(), entries);
  // Once the cache is emptied they are made again.
  Effects.particleSystems->ReleaseTextures();
  TerrainObjects.RestoreEmitterTextures();
  EXPECT_TRUE(vent->emitter->FramesCurrent());
  EXPECT_EQ(ParticleTextureCache().size(), entries);

  // Made while the main menu shows: no frames until the map's restore.
  InMainMenu = 1;
  TerrainObject* early = Add(0, 40, 0, 40);
  InMainMenu = 0;
  EXPECT_EQ(early->emitter->frameCount, 0u);
  TerrainObjects.RestoreEmitterTextures();
  EXPECT_EQ(early->emitter->frameCount, 3u);

  // A new type replaces the emitter; removing the object frees it.
  TerrainObjects.MorphInstance(vent, 2);
  EXPECT_EQ(vent->emitter, nullptr);
  TerrainObjects.Remove(wreck);
}

TEST_F(EmitterTest, AnEmitterFollowsItsObjectByItsTypesRule) {
  VentTypes();
  TerrainObject* vent = Add(0, 10, 0, 10);
  TerrainObject* wreck = Add(1, 20, 0, 20);
  for (TerrainObject* o : {vent, wreck}) {
    o->position = D3DXVECTOR3(o->position.x + 1.0f, 5.0f, o->position.z);
    o->heading = 1.5707964f;
    o->tilt = 0.0f;
    o->UpdateWorldMatrix(true);
    o->speed = 2.0f;
    o->moveVector = D3DXVECTOR3(0.5f, 0.0f, -1.0f);
  }
  TerrainObjects.UpdateEmitters();
  EXPECT_EQ(vent->emitter->origin, vent->position);
  D3DXVECTOR3 expected;
  const D3DXVECTOR3 local(1.0f, 2.0f, 3.0f);
  TransformPointSilent(&expected, &local, &wreck->matrix);
  EXPECT_NEAR(wreck->emitter->origin.x, expected.x, 1e-4f);
  EXPECT_NEAR(wreck->emitter->origin.y, expected.y, 1e-4f);
  EXPECT_NEAR(wreck->emitter->origin.z, expected.z, 1e-4f);
  EXPECT_NE(wreck->emitter->origin, wreck->position);
  EXPECT_EQ(wreck->emitter->velocity, D3DXVECTOR3(1.0f, 0.0f, -2.0f));

  // Drawn while visible, one batch per frame of the vent, one of the wreck.
  graphics.draws.clear();
  wreck->visible = 0;
  TerrainObjects.RenderEmitters();
  EXPECT_EQ(graphics.draws.size(), 3u);
  vent->SetEmitterPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(vent->emitter->origin, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

// A raider firing flares that carry bubbles, over a flat map: where the flare's emitter
// starts, and what an impact on the ground and a hit on an enemy start.
TEST_F(EmitterTest, ShotsStartTheirEmittersWhereTheyAreAndImpactsAndHitsTheirEffects) {
  NewMap();
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) MapCells[r][c].MAP_TIP_POLJA = 0;
  ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Flare 2 250 5 [END]");
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 [WEAPON] Flare [AMUNITION] 3 "
      "[OBJECT_BEGIN] [MODEL_NAME] Flare [OBJECT_TYPE] 1 [PATH_TYPE] 6 [USE_PARTICLES] 1 [PATICLES_EFFECT] 3 "
      "[NO_PARTICLES] 20 [PARTICLES_TEXTURE] vent [NUM_PARTICLES_TEXTURE] 3 "
      "[OBJECT_BEGIN] [MODEL_NAME] drone [OBJECT_TYPE] 1 [ENEMY] 1 [END]");
  for (int t = 0; t < TerrainObjects.typeCount; ++t) TypeAt(t).graphicsLoaded = 1;
  auto spawn = [](const char* model, const D3DXVECTOR3& at) {
    TerrainObject* o = TerrainObjects.SpawnByModelName(0, 0, model, 0, 0);
    o->position = at;
    o->moveVector = D3DXVECTOR3(0.0f, 0.0f, 0.04f);
    o->UpdateWorldMatrix(true);
    TerrainObjects.PlaceInGrid(o);
    return o;
  };
  auto flare = [] {
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next)
        if (o->typeIndex == 1) return std::pair<TerrainObject*, int>(o, list);
    return std::pair<TerrainObject*, int>(nullptr, -1);
  };
  auto count = [](const std::vector<std::int32_t>& kinds, std::int32_t kind) {
    return std::count(kinds.begin(), kinds.end(), kind);
  };

  // The flare's particles start around the flare, not at the corner it was spawned on.
  TerrainObject* raider = spawn("raider", D3DXVECTOR3(60.0f, 20.0f, 60.0f));
  raider->targetLocked = 1;
  ASSERT_EQ(TerrainObjects.FireWeapon(raider), 2);
  auto [shot, list] = flare();
  ASSERT_NE(shot, nullptr);
  ASSERT_NE(shot->emitter, nullptr);
  EXPECT_EQ(shot->emitter->origin, shot->position);
  for (std::uint16_t i = 0; i < shot->emitter->count; ++i) {
    const ParticleVertex& p = shot->emitter->particles[i];
    EXPECT_LT(std::fabs(p.x - shot->position.x) + std::fabs(p.z - shot->position.z), 20.0f) << i;
  }

  // Into the ground: sparks, an explosion and, for damage over 50, smoke and a crater.
  shot->position = D3DXVECTOR3(31.5f, 0.01f, 31.5f);
  shot->moveVector = D3DXVECTOR3(0.0f, -0.04f, 0.0f);
  shot->speed = 1.0f;
  GameClock += 30.0f;
  TerrainObjects.UpdateList(list, device);
  EXPECT_EQ(flare().first, nullptr);
  std::vector<std::int32_t> kinds = SystemKinds();
  EXPECT_EQ(count(kinds, kEffectSparks), 1);
  EXPECT_EQ(count(kinds, kEffectSmoke), 1);
  ASSERT_EQ(Sprites().size(), 1u);
  EXPECT_EQ(Sprites()[0]->kind, kEffectExplosion);
  EXPECT_FLOAT_EQ(Sprites()[0]->position.x, 31.5f);
  EXPECT_FLOAT_EQ(Sprites()[0]->position.z, 31.5f);
  EXPECT_FALSE(lowered.empty());

  // Into an enemy: sparks and an air explosion where each one is destroyed.
  Effects.FreeAll();
  Effects.MakeAnchor();
  TerrainObject* drone = spawn("drone", D3DXVECTOR3(90.0f, 20.0f, 90.0f));
  drone->hitPoints = 10.0f;
  GameClock += 1000.0f;
  ASSERT_EQ(TerrainObjects.FireWeapon(raider), 1);
  shot = flare().first;
  shot->position = D3DXVECTOR3(90.5f, 20.0f, 90.0f);
  shot->hitPoints = 1.0f;
  EXPECT_EQ(TerrainObjects.CheckProjectileHit(shot), 1);
  kinds = SystemKinds();
  EXPECT_EQ(count(kinds, kEffectSparks), 2);
  ASSERT_EQ(Sprites().size(), 2u);
  EXPECT_EQ(Sprites()[0]->kind, kEffectAirExplosion);
  EXPECT_EQ(Sprites()[0]->position, D3DXVECTOR3(90.0f, 20.0f, 90.0f));
  EXPECT_EQ(Sprites()[1]->position, D3DXVECTOR3(90.5f, 20.0f, 90.0f));
  FreeWeaponTypes();
}

// The falling disaster objects on open ground: a falling rock bursts sparks and smoke under
// one explosion; the heavy one three sparks and explosions around it and a column of bubbles.
TEST_F(EmitterTest, FallingDisasterObjectsStrikeTheGroundWithTheirEffects) {
  NewMap();
  for (int r = 0; r < MapSize; ++r)
    for (int c = 0; c < MapSize; ++c) MapCells[r][c].MAP_TIP_POLJA = 0;
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] disaster_11 [OBJECT_TYPE] 1 [MOVING_SPEED] 20 "
      "[OBJECT_BEGIN] [MODEL_NAME] disaster_10 [OBJECT_TYPE] 1 [MOVING_SPEED] 20 [END]");
  for (int t = 0; t < TerrainObjects.typeCount; ++t) TypeAt(t).graphicsLoaded = 1;
  const struct {
    std::int32_t number;
    float height;  // just above where it strikes
    std::vector<std::int32_t> systems, sprites;
  } cases[] = {
      {11, 0.01f, {kEffectSparks, kEffectSmoke}, {kEffectExplosion}},
      {10,
       -5.99f,
       {kEffectSparks, kEffectSparks, kEffectSparks, kEffectBubbleColumn},
       {kEffectExplosion, kEffectExplosion, kEffectExplosion}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Effects.FreeAll();
    Effects.MakeAnchor();
    const std::int32_t id = TerrainObjects.SpawnDisasterObject(30.5f, c.height, 30.5f, c.number);
    ASSERT_NE(TerrainObjects.FindById(id), nullptr);
    GameClock += 30.0f;
    TerrainObjects.UpdateAllLists(device);  // one step down, and it strikes
    EXPECT_EQ(TerrainObjects.FindById(id), nullptr);
    std::vector<std::int32_t> systems = SystemKinds();
    systems.erase(systems.begin());  // the anchor
    EXPECT_EQ(systems, c.systems);
    std::vector<std::int32_t> sprites;
    for (const EffectSprite* sprite : Sprites()) sprites.push_back(sprite->kind);
    EXPECT_EQ(sprites, c.sprites);
  }
}

}  // namespace
