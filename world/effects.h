// The world's short visual effects: sparks, bubble columns and smoke as particle systems on
// the effect list (its first system an anchor that is never removed), and explosions as
// animated crossed billboards on the sprite list. The game object owns the explosion
// frames and the sprite quads' buffers and hands them in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"
#include "world/particles.h"

struct EffectSprite {
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  std::int32_t frame = 0;
  std::int32_t frameCount = 0;
  float lastFrameTime = 0.0f;
  float scale = 1.0f;  // 0.1 to 5
  std::int32_t kind = 7;
  EffectSprite* prev = nullptr;
  EffectSprite* next = nullptr;
};

// The effect kinds a request names.
enum EffectKind : std::int32_t {
  kEffectSparks = 2,
  kEffectExplosion = 7,
  kEffectBubbleColumn = 8,
  kEffectSmoke = 9,
  kEffectAirExplosion = 10,
};

// The quads' vertex: position, normal and one texture pair (32 bytes, format 0x112).
struct SpriteVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == 32);
SpriteVertex MakeSpriteVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float u, float v);
// The twelve vertices of the three quads of side 3 (upright across x, upright across z,
// flat) written into the buffer.
void BuildSpriteQuads(IDirect3DVertexBuffer8* buffer);

struct WorldEffects {
  // Makes the anchor when the list has none; and the anchor, made when missing (the
  // device life cycle and the texture cache are driven through it).
  void MakeAnchor();
  ParticleSystem& Anchor() {
    MakeAnchor();
    return *particleSystems;
  }
  // Both lists freed, the anchor included; each list alone.
  void FreeAll() {
    FreeSprites();
    FreeSystems();
  }
  void FreeSprites();
  void FreeSystems();
  // Both lists freed and a new anchor made (a map is freed).
  void Reset();

  // An effect of `kind` at (x, y, z): `count` and `colour` serve the particle kinds,
  // `scale` the sprites.
  void Spawn(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z, float scale);
  // Sprites step their frames and leave when they wrap; effect systems move and leave
  // when finished.
  void Update();
  // Every sprite drawn over the quads (`mixedDevice`: a device of mixed vertex processing).
  void DrawSprites(IDirect3DDevice8* device, IDirect3DVertexBuffer8* quads, IDirect3DIndexBuffer8* quadIndices,
                   bool mixedDevice) const;
  // The effect systems drawn in list order (inside the particle bracket).
  void RenderSystems(IDirect3DDevice8* device) const;
  // The anchor's successor exists: there are effect systems to draw.
  bool HasEffectSystems() const { return particleSystems != nullptr && particleSystems->next != nullptr; }

  ParticleSystem* particleSystems = nullptr;  // the anchor, then the effect systems
  EffectSprite* effectSprites = nullptr;
  // Installed by the game object: the device the particle textures load on, and the frames
  // of the two explosions.
  IDirect3DDevice8* device = nullptr;
  const std::vector<IDirect3DTexture8*>* explosionTextures = nullptr;
  const std::vector<IDirect3DTexture8*>* airExplosionTextures = nullptr;
};

extern WorldEffects Effects;

// The game's one way to start an effect (a request to `Effects`).
void SpawnEffect(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z, float scale);
