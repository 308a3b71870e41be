/*
 * Builds, moves and draws groups of point sprites, with behaviour chosen by kind. Generate places
 * the particles and picks their random parameters, LoadTextures finds the animation frames,
 * Animate moves everything one step per call and clears active when a finite kind is done, and
 * Render copies the vertices out and draws them between BeginRender and EndRender. The vertex
 * buffer and the texture cache are shared by all systems, which hold only indices into the cache.
 * Emptying it raises a generation number, so a system with older indices draws without texture
 * until LoadTextures runs again.
 */
#include "world/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"

namespace {

std::vector<ParticleTextureEntry> Cache;
// Counts each emptying of the cache: frames made against an older cache name other
// textures (or none) once it refills.
std::uint64_t CacheGeneration = 1;
IDirect3DVertexBuffer8* VertexBuffer = nullptr;

// A float, so that the quotients in Generate keep their fractions instead of being integer
// divisions.
constexpr float kCap = ParticleSystem::kCapacity;

int r(int n) { return platform::rand() % n; }

float FramePeriod(std::int32_t kind) {
  switch (kind) {
    case kParticleSparks:
    case kParticleEruption:
    case kParticleLargePoint:
      return 100.0f;
    default:
      return 200.0f;
  }
}

// Generate and Animate index paramA to paramC without a size check, so a kind that uses them must
// be named here.
bool UsesParameters(std::int32_t kind) {
  return kind == kParticleSparks || kind == kParticleEruption || kind == kParticleSmoke;
}

void LoadEntry(IDirect3DDevice8* device, ParticleTextureEntry& entry) {
  IDirect3DTexture8* texture = nullptr;
  // On failure the entry is left as it was, so one still without a texture is tried again by
  // RestoreTextures or the next LoadTextures that names it.
  if (LoadTextureKeyed(device, entry.name, &texture, 0xFF000000u, 1) >= 0) entry.texture = texture;
  EnterGameFolder("scene_graphics");
}

// Every cached texture released and the cache emptied; the number of entries released.
int EmptyCache() {
  const int released = static_cast<int>(Cache.size());
  for (ParticleTextureEntry& entry : Cache) ReleaseAndClear(entry.texture);
  Cache.clear();
  Cache.shrink_to_fit();
  ++CacheGeneration;
  return released;
}

DWORD Grey(std::int32_t v) {
  const DWORD b = static_cast<DWORD>(v) & 0xFFu;
  return b << 24 | b << 16 | b << 8 | b;
}

// Each byte of the colour less 10, stopping at 0: a spark dims and stays out.
D3DCOLOR Dim(D3DCOLOR c) {
  D3DCOLOR out = 0;
  // Done byte by byte, so no borrow crosses channels: 0x050B0AFF becomes 0x000100F5. A byte of 255
  // is down to 0 after 26 calls.
  for (int shift = 0; shift < 32; shift += 8) {
    const DWORD b = c >> shift & 0xFFu;
    out |= (b > 0x0Au ? b - 0x0Au : 0u) << shift;
  }
  return out;
}

float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

float EffectNearness(float distance) {
  // A view distance of 0 (or one that is no number) leaves every effect beyond it.
  if (!(EffectsViewDistance > 0.0f) || !std::isfinite(EffectsViewDistance)) return 0.0f;
  // The result is 1 at the camera, 0 at the view distance and negative beyond it: with 200, a
  // distance of 50 gives 0.75 and 300 gives -0.5. Animate raises negative values to 0.
  return 1.0f - distance / EffectsViewDistance;
}

// Generate asks this when the count is 0; a kind that is not listed stays at 0 and gets no
// particles.
std::uint16_t DefaultParticleCount(std::int32_t kind) {
  switch (kind) {
    case kParticleSwarm:
      return 15;
    case kParticleSparks:
      return 35;
    case kParticleBubbles:
    case kParticleEruption:
      return 20;
    case kParticleSmallBubbles:
      return 10;
    case kParticleLargePoint:
      return 1;
    case kParticleBubbleColumn:
    case kParticleSmoke:
      return 100;
    default:
      return 0;
  }
}

const std::vector<ParticleTextureEntry>& ParticleTextureCache() { return Cache; }
IDirect3DVertexBuffer8* ParticleVertexBuffer() { return VertexBuffer; }

// The request is clamped before it is narrowed to 16 bits, since 70000 would otherwise wrap to
// 4464. No particles exist until Generate runs.
ParticleSystem::ParticleSystem(std::int32_t kindOf, std::int32_t asked, D3DCOLOR colourOf, float x, float y, float z)
    : colour(colourOf),
      count(static_cast<std::uint16_t>(std::clamp<std::int32_t>(asked, 0, kCapacity))),
      origin(x, y, z),
      kind(kindOf) {}

// Does not unlink itself from its neighbours: the owner of the list joins them before the delete.
// Cached textures stay, as other systems may use them.
ParticleSystem::~ParticleSystem() {
  FreeArrays();
  FreeFrames();
  next = prev = nullptr;
}

void ParticleSystem::FreeArrays() {
  particles = {};
  paramA = {};
  paramB = {};
  paramC = {};
  paramD = {};
}

void ParticleSystem::FreeFrames() {
  frameIndices = {};
  frameCount = 0;
}

bool ParticleSystem::FramesCurrent() const { return frameCount > 0 && cacheGeneration_ == CacheGeneration; }

void ParticleSystem::Generate() {
  count = std::min(count, capacity);
  FreeArrays();
  if (count == 0) count = DefaultParticleCount(kind);
  if (kind == kParticleLargePoint) count = 1;
  particles.assign(count, ParticleVertex{0.0f, 0.0f, 0.0f, 0});
  if (UsesParameters(kind)) {
    paramA.assign(count, 0.0f);
    paramB.assign(count, 0.0f);
    paramC.assign(count, 0.0f);
    if (kind != kParticleEruption) paramD.assign(count, 0.0f);
  }
  const float ox = origin.x, oy = origin.y, oz = origin.z;
  for (std::uint16_t i = 0; i < count; ++i) {
    ParticleVertex& p = particles[i];
    p.colour = colour;
    switch (kind) {
      case kParticleSwarm: {
        // The cube's side grows with the root of the count: 15 particles give about 1.55, with
        // each offset from -0.48 to 0.5 of it.
        const float s = std::sqrt(static_cast<float>(count)) * 0.4f;
        p.x = ox + s * (0.5f - r(99) * 0.01f);
        p.y = oy + s * (0.5f - r(99) * 0.01f);
        p.z = oz + s * (0.5f - r(99) * 0.01f);
        break;
      }
      case kParticleSparks: {
        paramA[i] = 0.0f;
        p.x = ox, p.y = oy, p.z = oz;
        // paramC is the upward speed, -0.5 to 0.5. The angle and a radius of 0.2 to 1.2, halved,
        // make the sideways step kept in paramD for x and paramB for z.
        paramC[i] = r(ParticleSystem::kCapacity + 1) / kCap - 0.5f;
        const float angle = r(ParticleSystem::kCapacity + 1) * 6.283f / kCap;
        const float radius = r(ParticleSystem::kCapacity + 1) / kCap + 0.2f;
        paramD[i] = radius * std::sin(angle) * 0.5f;
        paramB[i] = radius * std::cos(angle) * 0.5f;
        break;
      }
      case kParticleBubbles:
        p.x = ox + r(100) / 14.0f;
        p.y = oy + r(100) / 3.0f + 2.0f;
        p.z = oz + r(100) / 14.0f;
        break;
      case kParticleEruption:
        paramA[i] = 0.0f;
        p.x = ox, p.y = oy, p.z = oz;
        paramB[i] = r(ParticleSystem::kCapacity) * 6.28f / kCap;
        paramC[i] = r(ParticleSystem::kCapacity) * 6.28f / kCap;
        break;
      case kParticleSmallBubbles:
        p.x = ox;
        p.y = oy + r(100) * 0.25f + 3.0f;
        p.z = oz;
        break;
      case kParticleLargePoint:
        p.x = ox, p.y = oy, p.z = oz;
        break;
      case kParticleBubbleColumn:
        p.x = ox;
        p.y = oy + r(100) / 42.0f;
        p.z = oz;
        break;
      case kParticleSmoke: {
        // paramA is the brightness, and paramC what each Animate takes off it, 2.8 to 3.625. At
        // 2.8 the 255 lasts 91 calls and falls below 0 on the 92nd.
        paramA[i] = 255.0f;
        p.x = ox + r(100) * 0.01f - 0.5f;
        p.y = oy + r(100) / 90.0f;
        p.z = oz + r(100) * 0.01f - 0.5f;
        paramC[i] = r(100) / 120.0f + 2.8f;
        const float angle = r(ParticleSystem::kCapacity + 1) * 6.283f / kCap;
        const float radius = r(ParticleSystem::kCapacity + 1) / kCap + 0.2f;
        paramD[i] = radius * std::sin(angle) * 0.009f;
        paramB[i] = radius * std::cos(angle) * 0.009f;
        break;
      }
      default:
        p.colour = 0;
        break;
    }
  }
}

void ParticleSystem::LoadTextures(IDirect3DDevice8* device, const char* baseName, std::int32_t frames) {
  if (frames <= 0 || baseName == nullptr) return;
  if (!FramesCurrent()) FreeFrames();
  frameIndices.assign(static_cast<size_t>(frames), 0);
  frameCount = static_cast<std::uint32_t>(frames);
  cacheGeneration_ = CacheGeneration;
  EnterGameFolder("scene_graphics");
  for (std::int32_t i = 0; i < frames; ++i) {
    ParticleTextureEntry wanted;
    // Frames are numbered from 0: "shine" with 10 frames asks for shine_0.bmp to shine_9.bmp. The
    // file name is also the cache key, so systems with the same base name share textures.
    std::snprintf(wanted.name, sizeof wanted.name, "%s_%d.bmp", baseName, i);
    size_t at = 0;
    while (at < Cache.size() && std::strcmp(Cache[at].name, wanted.name) != 0) ++at;
    if (at == Cache.size()) {
      if (Cache.size() >= 0xFFFFu) {
        // The cache cannot grow past its 16-bit indices: keep the frames made so far.
        frameIndices.resize(static_cast<size_t>(i));
        frameCount = static_cast<std::uint32_t>(i);
        break;
      }
      Cache.push_back(wanted);
      LoadEntry(device, Cache.back());
    } else if (Cache[at].texture == nullptr) {
      // Known by name but without a texture: the slot is loaded in place, so indices other systems
      // hold stay right.
      LoadEntry(device, Cache[at]);
    }
    frameIndices[static_cast<size_t>(i)] = static_cast<std::uint16_t>(at);
  }
  EnterRootFolder();
}

void ParticleSystem::RestoreTextures(IDirect3DDevice8* device) {
  if (Cache.empty()) return;
  EnterGameFolder("scene_graphics");
  for (ParticleTextureEntry& entry : Cache)
    if (entry.texture == nullptr) LoadEntry(device, entry);
  EnterRootFolder();
}

void ParticleSystem::CreateVertexBuffer(IDirect3DDevice8* device) {
  // Releasing first lets this be called again without losing the old buffer; with a null device it
  // only releases.
  ReleaseAndClear(VertexBuffer);
  if (device == nullptr) return;
  device->CreateVertexBuffer(kCapacity * sizeof(ParticleVertex),
                             D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS | D3DUSAGE_SOFTWAREPROCESSING, kParticleVertexFormat,
                             D3DPOOL_SYSTEMMEM, &VertexBuffer);
}

void ParticleSystem::BeginRender(IDirect3DDevice8* device, float) {
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 1);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, 1);
  // SetRenderState takes a DWORD, so floats are passed as their bit patterns: 1.0f goes in as
  // 0x3F800000.
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
  device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(50.0f));
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // Points shrink with distance by 1 / sqrt(A + B*d + C*d*d): at d = 10 the sum is 331.5, so size
  // 1 on a viewport 600 high is about 33 pixels.
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(2.5f));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(3.0f));
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(2.99f));
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
}

void ParticleSystem::Render(IDirect3DDevice8* device) {
  // Turns away the anchor, and also a system whose particles are freed or not yet generated, where
  // the copy would read past the array.
  if (count == 0 || kind == kParticleAnchor || VertexBuffer == nullptr || particles.size() < count) return;
  BYTE* data = nullptr;
  if (VertexBuffer->Lock(0, count * sizeof(ParticleVertex), &data, 0) < 0 || data == nullptr) return;
  std::memcpy(data, particles.data(), count * sizeof(ParticleVertex));
  VertexBuffer->Unlock();

  // State changed here would last into the next system's Render, so each change needs its
  // counterpart in the switch after the draw.
  switch (kind) {
    case kParticleSwarm:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
      device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
      device->SetRenderState(D3DRS_FOGENABLE, TopViewActive ? 0 : 1);
      break;
    case kParticleSparks:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(0.8f));
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
      break;
    case kParticleEruption:
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
      break;
    case kParticleSmallBubbles:
    case kParticleBubbleColumn:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(0.7f));
      break;
    case kParticleLargePoint:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(8.0f));
      break;
    case kParticleSmoke:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(6.0f));
      break;
    default:
      break;
  }

  device->SetStreamSource(0, VertexBuffer, sizeof(ParticleVertex));
  device->SetVertexShader(kParticleVertexFormat);
  if (frameCount > 0 && frameIndices.size() >= frameCount) {
    auto textureOf = [&](std::uint32_t frame) -> IDirect3DTexture8* {
      const std::uint16_t index = frameIndices[frame % frameCount];
      if (!FramesCurrent() || index >= Cache.size()) return nullptr;
      return Cache[index].texture;
    };
    // The particles are split into up to five runs, each taking the next frame: 35 particles with
    // 10 frames make 5 runs of 7. With 23 particles and 5 frames the runs hold 4, and the 3 left
    // over take the last run's texture.
    const std::uint32_t batches = std::max<std::uint32_t>(1, std::min<std::uint32_t>({frameCount, 5u, count}));
    const std::uint32_t per = count / batches;
    IDirect3DTexture8* last = nullptr;
    for (std::uint32_t k = 0; k < batches; ++k) {
      last = textureOf(k + frameOffset);
      device->SetTexture(0, last);
      device->DrawPrimitive(D3DPT_POINTLIST, k * per, per);
    }
    const std::uint32_t rest = count - batches * per;
    if (rest > 0) {
      device->SetTexture(0, last);
      device->DrawPrimitive(D3DPT_POINTLIST, batches * per, rest);
    }
  } else {
    device->SetTexture(0, nullptr);
    device->DrawPrimitive(D3DPT_POINTLIST, 0, count);
  }

  switch (kind) {
    case kParticleSwarm:
      device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
      device->SetRenderState(D3DRS_FOGENABLE, 0);
      break;
    case kParticleSparks:
    case kParticleLargePoint:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      break;
    case kParticleEruption:
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      break;
    case kParticleSmallBubbles:
    case kParticleBubbleColumn:
    case kParticleSmoke:
      device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
      break;
    default:
      break;
  }
}

// Call it after the last Render: it turns software vertex processing off, restores depth writes,
// ends blending, and brings fog back unless the top view is active.
void ParticleSystem::EndRender(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 0);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_FOGENABLE, TopViewActive ? 0 : 1);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 0);
}

void ParticleSystem::Animate() {
  const float nearness = EffectNearness(Length(origin - CameraEye));
  // A nearness of 0.75 gives 191, and beyond the view distance this is 0. The eruption, small
  // bubbles and bubble column take it as their colour, and smoke as its upper limit.
  const std::int32_t g = std::max(0, TruncateToRange<std::int32_t>(nearness * 255.0f));
  const DWORD G = Grey(g);

  if (frameCount > 0 && std::fabs(GameClock - frameTime) > FramePeriod(kind)) {
    frameOffset = (frameOffset + 1) % frameCount;
    frameTime = GameClock;
    // A large point lives for one pass through its frames and ends when they wrap.
    if (kind == kParticleLargePoint && frameOffset == 0) active = 0;
  }
  const float ox = origin.x, oy = origin.y, oz = origin.z;
  const size_t n = std::min<size_t>(count, particles.size());
  switch (kind) {
    case kParticleSwarm: {
      const float limit = count * 0.13f;
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        p.x += velocity.x, p.y += velocity.y, p.z += velocity.z;
        const D3DXVECTOR3 off(p.x - ox, p.y - oy, p.z - oz);
        const float d = Length(off);
        if (d > limit) {
          // off / d has length 1, so a particle past the limit is drawn 0.003 towards the origin
          // however far out it is. For 15 particles the limit is 1.95.
          const float pull = 0.003f / d;
          p.x -= off.x * pull, p.y -= off.y * pull, p.z -= off.z * pull;
        }
        p.z += r(11) * 0.005f - 0.025f;
        p.y += r(11) * 0.005f - 0.025f;
        p.x += r(11) * 0.005f - 0.025f;
      }
      break;
    }
    case kParticleSparks:
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        p.colour = Dim(p.colour);
        p.y += paramC[i] * 1.6f;
        p.x += paramD[i];
        p.z += paramB[i];
        // The speed loses 0.045 a call, so every spark ends up falling; the first one to drop 40
        // below the origin ends the whole system.
        paramC[i] -= 0.045f;
        if (p.y < oy - 40.0f) active = 0;
      }
      break;
    case kParticleBubbles:
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        p.y += static_cast<float>(i % 6 + 3) * 0.03f;
        p.x += 0.1f - r(21) * 0.01f;
        p.z += 0.1f - r(21) * 0.01f;
        p.colour = colour;
        if (p.y > oy + 30.0f) {
          p.y = oy;
          p.x = ox + r(100) / 14.0f;
          p.z = oz + r(100) / 14.0f;
        }
      }
      break;
    case kParticleEruption:
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        float& a = paramA[i];
        p.colour = G;
        // The height follows 5a - 2a*a: it peaks 3.125 above the origin at a = 1.25 and is 7 below
        // it at 3.5, past which the particle starts again with a new heading.
        p.y = oy + a * 5.0f - a * a * 2.0f;
        p.x += std::sin(paramB[i]) * 0.1f;
        p.z += std::cos(paramB[i]) * 0.1f;
        a += paramC[i] * 0.015f + 0.02f;
        if (a > 3.5f) {
          a = 0.0f;
          p.x = ox, p.y = oy, p.z = oz;
          paramB[i] = r(ParticleSystem::kCapacity + 1) * 6.283f / kCap;
        }
      }
      break;
    case kParticleSmallBubbles:
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        p.colour = G;
        p.y += static_cast<float>(i % 7 + 2) * 0.025f;
        p.x += 0.1f - r(21) * 0.01f;
        p.z += 0.1f - r(21) * 0.01f;
        if (p.y > oy + 14.0f) p.x = ox, p.y = oy, p.z = oz;
      }
      break;
    case kParticleBubbleColumn:
      // Cleared first and set again by any bubble still low enough. The system ends when all are
      // more than 30 above the origin and above 60: from 10 they must pass 60, from 40 they must
      // pass 70.
      active = 0;
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        p.colour = G;
        p.y += static_cast<float>(i % 6 + 2) * 0.02f;
        p.x += 0.1f - r(21) * 0.01f;
        p.z += 0.1f - r(21) * 0.01f;
        if (p.y <= oy + 30.0f || p.y <= 60.0f) active = 1;
      }
      break;
    case kParticleSmoke: {
      active = 0;
      // Carried from one particle to the next, so none is brighter than the one before. A limit of
      // 0 from distance does not end the smoke; paramA running out does.
      std::int32_t v = g;
      for (size_t i = 0; i < n; ++i) {
        ParticleVertex& p = particles[i];
        p.y += static_cast<float>(i % 7 + 3) * 0.009f;
        p.x += paramD[i];
        p.z += paramB[i];
        paramA[i] -= paramC[i];
        v = std::min(v, TruncateToRange<std::int32_t>(paramA[i]));
        if (v < 0)
          v = 0;
        else
          active = 1;
        p.colour = Grey(v);
      }
      break;
    }
    default:
      break;
  }
}

void ParticleSystem::MoveTo(const D3DXVECTOR3& point) {
  for (ParticleVertex& p : particles) {
    p.x = point.x + (origin.x - p.x);
    p.y = point.y + (origin.y - p.y);
    p.z = point.z + (origin.z - p.z);
  }
  origin = point;
}

// The particles stay, so the effect can be drawn again once a new vertex buffer exists; its frames
// need another LoadTextures.
void ParticleSystem::DeleteDeviceObjects() {
  ReleaseAndClear(VertexBuffer);
  const int released = EmptyCache();
  FreeFrames();
  if (LogEnabled) {
    char line[64];
    std::snprintf(line, sizeof line, "Particle.tx.del. :%d", released);
    AppendLogLine(line, 0);
  }
}

void ParticleSystem::ReleaseTextures() {
  EmptyCache();
  FreeFrames();
}

// Also drops the particles, so Render does nothing for this system until both Generate and
// CreateVertexBuffer have run again.
void ParticleSystem::FinalCleanup() {
  ReleaseAndClear(VertexBuffer);
  EmptyCache();
  FreeArrays();
  FreeFrames();
}
