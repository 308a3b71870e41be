// Particle systems on the recording device: counts by kind, the shared texture cache,
// the draw batches over the texture frames, each kind's end rule, moving, the fade with
// distance and the states a render leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "tests/world/world_fixture.h"
#include "world/particles.h"

namespace {

class ParticlesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    CameraEye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    EffectsViewDistance = 100.0f;
    TopViewActive = 0;
    GameClock = 1000.0f;
    anchor.CreateVertexBuffer(device);
    device->BeginScene();
  }
  void TearDown() override {
    device->EndScene();
    anchor.FinalCleanup();
    EffectsViewDistance = 100.0f;
    WorldFixture::TearDown();
  }
  void Frames(const char* base, int n) {
    for (int i = 0; i < n; ++i)
      Scene(std::string(base) + "_" + std::to_string(i) + ".bmp", Bmp24(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFF)));
  }
  static std::vector<std::string> CacheNames() {
    std::vector<std::string> names;
    for (const ParticleTextureEntry& e : ParticleTextureCache()) names.emplace_back(e.name);
    return names;
  }
  std::unique_ptr<ParticleSystem> Made(std::int32_t kind, std::int32_t count, float x = 0, float y = 0, float z = 0) {
    auto p = std::make_unique<ParticleSystem>(kind, count, 0xFFFFFFFFu, x, y, z);
    p->Generate();
    return p;
  }

  ParticleSystem anchor{kParticleAnchor, 1, 0xFFFFFFFFu, 0, 0, 0};
};

TEST_F(ParticlesTest, CountsFollowTheKindTheCapacityAndTheRequest) {
  const struct {
    std::int32_t kind, asked;
    std::uint16_t held;
  } cases[] = {
      {kParticleSwarm, 0, 15},
      {kParticleSparks, 0, 35},
      {kParticleBubbles, 0, 20},
      {kParticleEruption, 0, 20},
      {kParticleSmallBubbles, 0, 10},
      {kParticleBubbleColumn, 0, 100},
      {kParticleSmoke, 0, 100},
      {kParticleLargePoint, 50, 1},
      {kParticleSparks, 500, 200},
      {kParticleBubbles, 12, 12},
      {1, 0, 0},
      {kParticleAnchor, 0, 0},
      {11, 0, 0},
      {kParticleSmoke, -5, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " asked " << c.asked);
    auto p = Made(c.kind, c.asked);
    EXPECT_EQ(p->count, c.held);
    EXPECT_EQ(p->particles.size(), c.held);
    const bool parameters = c.kind == kParticleSparks || c.kind == kParticleSmoke || c.kind == kParticleEruption;
    EXPECT_EQ(p->paramA.size(), parameters ? c.held : 0u);
  }
}

// Every quotient of a random draw is a float one: with whole-number division sparks would
// leave with C of -0.5 only and bubbles on a grid of whole units.
TEST_F(ParticlesTest, GenerationDividesInFloatingPoint) {
  random = platform::ScriptedRandom({50});
  auto sparks = Made(kParticleSparks, 1, 1, 2, 3);
  EXPECT_FLOAT_EQ(sparks->paramC[0], 50.0f / 200.0f - 0.5f);
  const float angle = 50 * 6.283f / 200.0f, radius = 50.0f / 200.0f + 0.2f;
  EXPECT_FLOAT_EQ(sparks->paramD[0], radius * std::sin(angle) * 0.5f);
  EXPECT_FLOAT_EQ(sparks->paramB[0], radius * std::cos(angle) * 0.5f);
  EXPECT_FLOAT_EQ(sparks->particles[0].y, 2.0f);
  auto bubbles = Made(kParticleBubbles, 1, 1, 2, 3);
  EXPECT_FLOAT_EQ(bubbles->particles[0].x, 1.0f + 50.0f / 14.0f);
  EXPECT_FLOAT_EQ(bubbles->particles[0].y, 2.0f + 50.0f / 3.0f + 2.0f);
  auto smoke = Made(kParticleSmoke, 1);
  EXPECT_FLOAT_EQ(smoke->paramC[0], 50.0f / 120.0f + 2.8f);
  EXPECT_FLOAT_EQ(smoke->particles[0].y, 50.0f / 90.0f);
}

TEST_F(ParticlesTest, TheCacheSharesFilesKeepsFailuresAndRetriesThem) {
  Frames("smoke", 1);
  Frames("shine", 10);
  auto a = Made(kParticleSmoke, 0), b = Made(kParticleSmoke, 0), c = Made(kParticleSparks, 0);
  a->LoadTextures(device, "smoke", 1);
  b->LoadTextures(device, "smoke", 1);
  c->LoadTextures(device, "shine", 10);
  std::vector<std::string> expected = {"smoke_0.bmp"};
  for (int i = 0; i < 10; ++i) expected.push_back("shine_" + std::to_string(i) + ".bmp");
  EXPECT_EQ(CacheNames(), expected);
  EXPECT_EQ(b->frameIndices, std::vector<std::uint16_t>{0});
  EXPECT_EQ(c->frameIndices.front(), 1);
  EXPECT_EQ(c->frameIndices.back(), 10);
  for (const ParticleTextureEntry& e : ParticleTextureCache()) EXPECT_NE(e.texture, nullptr) << e.name;

  // A frame whose file is missing keeps its name without a texture until it can load.
  auto d = Made(kParticleBubbles, 0);
  d->LoadTextures(device, "bubble2", 1);
  EXPECT_EQ(CacheNames().back(), "bubble2_0.bmp");
  EXPECT_EQ(ParticleTextureCache().back().texture, nullptr);
  d->RestoreTextures(device);
  EXPECT_EQ(ParticleTextureCache().back().texture, nullptr);
  Frames("bubble2", 1);
  d->RestoreTextures(device);
  EXPECT_NE(ParticleTextureCache().back().texture, nullptr);
  EXPECT_EQ(ParticleTextureCache().size(), 12u);
  // A count of no frames asks for nothing.
  d->LoadTextures(device, "other", 0);
  EXPECT_EQ(ParticleTextureCache().size(), 12u);
  EXPECT_EQ(d->frameCount, 1u);
}

// Frames made before the cache was emptied name other textures once it refills in another
// order: they draw untextured, and loading them again makes them current.
TEST_F(ParticlesTest, FramesOfAnEmptiedCacheDrawUntextured) {
  Frames("smoke", 1);
  Frames("shine", 1);
  auto old = Made(kParticleSmoke, 3);
  old->LoadTextures(device, "smoke", 1);
  anchor.ReleaseTextures();
  EXPECT_TRUE(ParticleTextureCache().empty());
  auto other = Made(kParticleSparks, 3);
  other->LoadTextures(device, "shine", 1);
  EXPECT_FALSE(old->FramesCurrent());
  graphics.draws.clear();
  old->Render(device);
  ASSERT_EQ(graphics.draws.size(), 1u);
  EXPECT_EQ(graphics.draws[0].state.textures[0], nullptr);
  old->LoadTextures(device, "smoke", 1);
  EXPECT_TRUE(old->FramesCurrent());
  EXPECT_EQ(old->frameIndices, std::vector<std::uint16_t>{1});
}

TEST_F(ParticlesTest, DrawsBatchOverTheFramesAndRotateWithTheOffset) {
  Frames("shine", 10);
  const struct {
    int frames, particles;
    std::uint32_t offset;
    std::vector<std::pair<UINT, UINT>> batches;  // first point, points
    std::vector<int> textures;                   // cache index of each batch, -1 none
  } cases[] = {
      {3, 35, 0, {{0, 11}, {11, 11}, {22, 11}, {33, 2}}, {0, 1, 2, 2}},
      {3, 35, 1, {{0, 11}, {11, 11}, {22, 11}, {33, 2}}, {1, 2, 0, 0}},
      {10, 35, 0, {{0, 7}, {7, 7}, {14, 7}, {21, 7}, {28, 7}}, {0, 1, 2, 3, 4}},
      {10, 35, 8, {{0, 7}, {7, 7}, {14, 7}, {21, 7}, {28, 7}}, {8, 9, 0, 1, 2}},
      {3, 2, 0, {{0, 1}, {1, 1}}, {0, 1}},
      {0, 35, 0, {{0, 35}}, {-1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.particles << " particles, offset " << c.offset);
    auto p = Made(kParticleBubbles, c.particles);
    p->LoadTextures(device, "shine", c.frames);
    p->frameOffset = c.offset;
    graphics.draws.clear();
    p->Render(device);
    ASSERT_EQ(graphics.draws.size(), c.batches.size());
    for (size_t k = 0; k < c.batches.size(); ++k) {
      const auto& d = graphics.draws[k];
      EXPECT_EQ(d.call.type, D3DPT_POINTLIST);
      EXPECT_EQ(d.call.startVertex, c.batches[k].first);
      EXPECT_EQ(d.call.primitiveCount, c.batches[k].second);
      EXPECT_EQ(d.state.vertexShader, kParticleVertexFormat);
      IDirect3DTexture8* texture = c.textures[k] < 0 ? nullptr : ParticleTextureCache()[c.textures[k]].texture;
      EXPECT_EQ(d.state.textures[0], texture) << "batch " << k;
    }
  }
  // The anchor and an empty system draw nothing.
  graphics.draws.clear();
  anchor.Generate();
  anchor.Render(device);
  Made(1, 0)->Render(device);
  EXPECT_TRUE(graphics.draws.empty());
}

// The points reach the shared buffer unchanged, over several systems in one frame.
TEST_F(ParticlesTest, EachSystemFillsTheSharedBufferBeforeItsDraws) {
  auto a = Made(kParticleBubbles, 3, 1, 2, 3), b = Made(kParticleSmallBubbles, 2, 4, 5, 6);
  for (ParticleSystem* p : {a.get(), b.get()}) {
    graphics.draws.clear();
    p->Render(device);
    ASSERT_EQ(graphics.draws.size(), 1u);
    BYTE* data = nullptr;
    ASSERT_EQ(ParticleVertexBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(data, p->particles.data(), p->count * sizeof(ParticleVertex)), 0);
    ParticleVertexBuffer()->Unlock();
  }
}

TEST_F(ParticlesTest, EachOneShotKindEndsByItsRule) {
  // Sparks: once any falls 40 below the origin. They dim by 10 a byte each step and stay
  // dark once spent.
  random = platform::ScriptedRandom({100});  // C 0, straight out: every spark falls alike
  auto sparks = Made(kParticleSparks, 4, 0, 10, 0);
  int steps = 0;
  while (sparks->active && steps < 1000) {
    const float y = sparks->particles[0].y;
    sparks->Animate();
    ++steps;
    if (sparks->active) {
      EXPECT_GE(sparks->particles[0].y, 10.0f - 40.0f) << steps;
    } else {
      EXPECT_LT(sparks->particles[0].y, -30.0f) << "from " << y;
    }
  }
  EXPECT_GT(steps, 26);
  EXPECT_EQ(sparks->particles[0].colour, 0u);

  // A bubble column: while any bubble is at most 30 above its origin or at most 60 high.
  auto column = Made(kParticleBubbleColumn, 2, 0, 40, 0);
  column->particles[0].y = 70.5f, column->particles[1].y = 69.0f;
  column->Animate();
  EXPECT_EQ(column->active, 1);  // 69 + 0.04: at most 30 above 40
  column->particles[1].y = 71.0f;
  column->Animate();
  EXPECT_EQ(column->active, 0);
  auto low = Made(kParticleBubbleColumn, 1, 0, -100, 0);
  low->particles[0].y = 59.0f;
  low->Animate();
  EXPECT_EQ(low->active, 1);  // far above its origin but below 60

  // Smoke: once every brightness value is spent.
  auto smoke = Made(kParticleSmoke, 5, 0, 0, 10);
  steps = 0;
  while (smoke->active && steps < 1000) {
    smoke->Animate();
    ++steps;
  }
  EXPECT_GT(steps, 50);
  EXPECT_LT(steps, 100);  // 255 spent by at least 2.8 a step
  for (const ParticleVertex& v : smoke->particles) EXPECT_EQ(v.colour, 0u);

  // One large point: one pass through its frames, a step every 100 ms.
  Frames("ex", 3);
  auto point = Made(kParticleLargePoint, 0);
  point->LoadTextures(device, "ex", 3);
  point->frameTime = GameClock;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(point->active, 1) << i;
    GameClock += 100.0f;
    point->Animate();
    EXPECT_EQ(point->active, 1) << "no step at exactly 100 ms";
    GameClock += 1.0f;
    point->Animate();
  }
  EXPECT_EQ(point->frameOffset, 0u);
  EXPECT_EQ(point->active, 0);
}

TEST_F(ParticlesTest, MovingMirrorsEachOffsetAboutTheNewOrigin) {
  auto p = Made(kParticleLargePoint, 1);
  p->particles[0] = ParticleVertex{1.0f, 2.0f, 3.0f, 0};
  p->MoveTo(D3DXVECTOR3(10.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(p->particles[0].x, 9.0f);
  EXPECT_FLOAT_EQ(p->particles[0].y, -2.0f);
  EXPECT_FLOAT_EQ(p->particles[0].z, -3.0f);
  EXPECT_EQ(p->origin, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
}

TEST_F(ParticlesTest, ColoursFadeWithDistanceAndBeyondTheViewDistanceAreZero) {
  const struct {
    float viewDistance, distance;
    DWORD grey;
  } cases[] = {
      {100.0f, 50.0f, 0x7F7F7F7Fu}, {100.0f, 0.0f, 0xFFFFFFFFu},
      {100.0f, 150.0f, 0u},         {0.0f, 10.0f, 0u},  // no view distance: nothing to divide by, all faded
      {-5.0f, 10.0f, 0u},           {NAN, 10.0f, 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.viewDistance << " at " << c.distance);
    EffectsViewDistance = c.viewDistance;
    for (std::int32_t kind : {kParticleEruption, kParticleSmallBubbles, kParticleBubbleColumn}) {
      auto p = Made(kind, 3, c.distance, 0, 0);
      p->Animate();
      for (const ParticleVertex& v : p->particles) EXPECT_EQ(v.colour, c.grey) << "kind " << kind;
    }
  }
}

TEST_F(ParticlesTest, ARenderBetweenBeginAndEndLeavesTheEndStates) {
  auto swarm = Made(kParticleSwarm, 4);
  auto sparks = Made(kParticleSparks, 4);
  graphics.draws.clear();
  anchor.BeginRender(device, 64.0f);
  swarm->Render(device);
  sparks->Render(device);
  anchor.EndRender(device);
  ASSERT_EQ(graphics.draws.size(), 2u);
  const auto& s = graphics.draws[0].state;
  EXPECT_EQ(s.render[D3DRS_POINTSPRITEENABLE], 1u);
  EXPECT_EQ(s.render[D3DRS_POINTSCALEENABLE], 1u);
  EXPECT_EQ(s.render[D3DRS_POINTSCALE_A], FloatBits(2.5f));
  EXPECT_EQ(s.render[D3DRS_POINTSIZE_MAX], FloatBits(50.0f));
  EXPECT_EQ(s.render[D3DRS_ZWRITEENABLE], 1u);
  EXPECT_EQ(s.render[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(s.render[D3DRS_ALPHATESTENABLE], 1u);
  EXPECT_EQ(s.render[D3DRS_FOGENABLE], 1u);
  EXPECT_EQ(s.stage[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_SELECTARG1));
  // The sparks after the swarm draw with the bracket's blending, not the swarm's.
  const auto& t = graphics.draws[1].state;
  EXPECT_EQ(t.render[D3DRS_ZWRITEENABLE], 0u);
  EXPECT_EQ(t.render[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(t.render[D3DRS_FOGENABLE], 0u);
  EXPECT_EQ(t.render[D3DRS_POINTSIZE], FloatBits(0.8f));
  EXPECT_EQ(t.stage[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));

  DWORD v = 0;
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } after[] = {{D3DRS_POINTSPRITEENABLE, 0},      {D3DRS_POINTSCALEENABLE, 0}, {D3DRS_ZWRITEENABLE, 1},
               {D3DRS_ALPHABLENDENABLE, 0},       {D3DRS_FOGENABLE, 1},        {D3DRS_ALPHATESTENABLE, 0},
               {D3DRS_POINTSIZE, FloatBits(1.0f)}};
  for (const auto& a : after) {
    device->GetRenderState(a.state, &v);
    EXPECT_EQ(v, a.value) << a.state;
  }
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
  // In the top view the fog stays off.
  TopViewActive = 1;
  anchor.EndRender(device);
  device->GetRenderState(D3DRS_FOGENABLE, &v);
  EXPECT_EQ(v, 0u);
  TopViewActive = 0;
}

TEST_F(ParticlesTest, DeletingTheDeviceObjectsEmptiesTheCacheAndSaysHowMany) {
  Frames("spark", 1);
  Frames("smoke", 1);
  anchor.LoadTextures(device, "spark", 1);
  auto smoke = Made(kParticleSmoke, 0);
  smoke->LoadTextures(device, "smoke", 1);
  smoke->LoadTextures(device, "bubble2", 1);  // no such file: an entry all the same
  LogEnabled = 1;
  anchor.DeleteDeviceObjects();
  LogEnabled = 0;
  EXPECT_EQ(ParticleVertexBuffer(), nullptr);
  EXPECT_TRUE(ParticleTextureCache().empty());
  EXPECT_EQ(anchor.frameCount, 0u);
  EXPECT_NE(Text("/game/exit.log").find("Particle.tx.del. :3\n"), std::string::npos);
  // Emptying again finds nothing to release; the particles stay until the final clean-up.
  anchor.ReleaseTextures();
  EXPECT_EQ(smoke->count, 100);
  smoke->FinalCleanup();
  EXPECT_TRUE(smoke->particles.empty());
}

}  // namespace
