// Particle systems: small clouds of at most 200 points drawn as textured point sprites
// (swarms, bubbles, sparks, smoke, eruptions). Each kind has its own generation, movement
// and end rule. Every system shares one cache of textures, looked up by file name, and one
// point vertex buffer that each system fills just before it draws.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

// One point as it goes into the vertex buffer (position and diffuse colour, 16 bytes).
struct ParticleVertex {
  float x, y, z;
  D3DCOLOR colour;
};
static_assert(sizeof(ParticleVertex) == 16);
constexpr DWORD kParticleVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;  // 0x42

enum ParticleKind : std::int32_t {
  kParticleSwarm = 0,
  kParticleSparks = 2,
  kParticleBubbles = 3,
  kParticleEruption = 4,
  kParticleSmallBubbles = 5,
  kParticleAnchor = 6,  // first system of the effect list: never generated, animated or drawn
  kParticleLargePoint = 7,
  kParticleBubbleColumn = 8,
  kParticleSmoke = 9,
};

// 1 at the camera, 0 at the effects' view distance, negative beyond it; 0 when the view
// distance is not a positive number. Particles and effect sprites fade by it.
float EffectNearness(float distance);

// The count a kind gets when it is asked for 0 particles (0 for kinds that make none).
std::uint16_t DefaultParticleCount(std::int32_t kind);

// One texture of the shared cache: the file name with its extension and its texture, null
// while it could not be loaded.
struct ParticleTextureEntry {
  char name[128] = {};
  IDirect3DTexture8* texture = nullptr;
};
// The shared cache as it stands (entries are only added, or all emptied at once).
const std::vector<ParticleTextureEntry>& ParticleTextureCache();

class ParticleSystem {
 public:
  static constexpr std::uint16_t kCapacity = 200;

  ParticleSystem(std::int32_t kind, std::int32_t count, D3DCOLOR colour, float x, float y, float z);
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // Makes the particles (and parameters) of the kind around the origin.
  void Generate();
  // n texture frames "<base>_<i>.bmp" from "scene_graphics" through the shared cache.
  void LoadTextures(IDirect3DDevice8* device, const char* baseName, std::int32_t frames);
  // Every cache entry without a texture is loaded again.
  void RestoreTextures(IDirect3DDevice8* device);
  // The shared point buffer, made anew.
  void CreateVertexBuffer(IDirect3DDevice8* device);
  // The states every system draws under, set once around all of them.
  void BeginRender(IDirect3DDevice8* device, float maxPointSize);
  void Render(IDirect3DDevice8* device);
  void EndRender(IDirect3DDevice8* device);
  // One movement step (one 30 ms world step).
  void Animate();
  // A new origin; each particle's offset from the origin is mirrored.
  void MoveTo(const D3DXVECTOR3& point);
  // Shared buffer and every cached texture released and the cache emptied (with the log
  // line); this system's frames dropped.
  void DeleteDeviceObjects();
  // The same, keeping the buffer and writing no line.
  void ReleaseTextures();
  // Buffer and cache released, and this system's particles and frames freed.
  void FinalCleanup();

  // True when this system's frames were made against the cache as it stands now (a cache
  // emptied since leaves them stale, and they draw untextured).
  bool FramesCurrent() const;

  ParticleSystem* next = nullptr;
  ParticleSystem* prev = nullptr;
  std::vector<std::uint16_t> frameIndices;
  std::uint32_t frameCount = 0;
  D3DCOLOR colour;
  std::vector<ParticleVertex> particles;
  std::uint16_t count;
  std::uint16_t capacity = kCapacity;
  float frameTime = 0.0f;
  std::uint32_t frameOffset = 0;
  D3DXVECTOR3 origin;
  D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
  std::int32_t kind;
  std::vector<float> paramA, paramB, paramC, paramD;
  std::int32_t active = 1;

 private:
  void FreeArrays();
  void FreeFrames();
  std::uint64_t cacheGeneration_ = 0;
};

// The shared point buffer (for the draw pass's checks and tests).
IDirect3DVertexBuffer8* ParticleVertexBuffer();
