// GameApp's effect operations: thin calls into the world's effect lists, over the game
// object's device, explosion frames and sprite quads.
#include "world/effects.h"
#include "app/game_app.h"

void GameApp::SpawnEffect(std::int32_t kind, std::int32_t count, std::int32_t colour, float x, float y, float z,
                          float scale) {
  Effects.Spawn(kind, count, colour, x, y, z, scale);
}

void GameApp::UpdateEffects() { Effects.Update(); }

void GameApp::DrawEffectSprites() { Effects.DrawSprites(device, box2VB, box2IB, MixedDevice()); }

void GameApp::BuildSpriteQuads() { ::BuildSpriteQuads(box2VB); }

SpriteVertex GameApp::MakeSpriteVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float u, float v) {
  return ::MakeSpriteVertex(position, normal, u, v);
}
