// The particle emitters terrain objects of particle types carry.
#include <cstdint>

#include "app/core/d3d_helpers.h"
#include "app/core/game_state.h"
#include "world/particles.h"
#include "world/terrain_objects.h"

void TerrainObject::CreateEmitter(IDirect3DDevice8* device, const TerrainObjectType& type) {
  if (type.useParticles <= 0) return;
  // Automatic types get 10 particles. Otherwise the type's own count is passed, where 0 asks for
  // the kind's default.
  const std::int32_t wanted = type.autoNumParticles != 0 ? 10 : type.particleCount;
  // An emitter made earlier is freed first, since the new pointer overwrites it.
  DestroyEmitter();
  emitter = new ParticleSystem(type.particlesEffect, wanted, 0xFFFFFFFFu, position.x, position.y, position.z);
  emitter->Generate();
  if (!InMainMenu) LoadEmitterTexture(device, type);
}

void TerrainObject::LoadEmitterTexture(IDirect3DDevice8* device, const TerrainObjectType& type) {
  if (emitter == nullptr) return;
  // Frames already made against the cache as it stands are the ones this would make: the
  // draw pass asks for them at every frame, and a look-up per object would cost more than
  // its draws.
  if (emitter->FramesCurrent() && emitter->frameCount == static_cast<std::uint32_t>(type.particlesTextureCount)) return;
  emitter->LoadTextures(device, type.particlesTexture, type.particlesTextureCount);
}

void TerrainObject::SetEmitterPosition(const D3DXVECTOR3& point) {
  if (emitter != nullptr) emitter->MoveTo(point);
}

void TerrainObject::RenderEmitter(IDirect3DDevice8* device) {
  if (emitter != nullptr && visible) emitter->Render(device);
}

void TerrainObject::UpdateEmitter(const TerrainObjectType& type) {
  if (emitter == nullptr) return;
  // A type that is nothing but particles emits from the object's position; one with a model emits
  // from particlesPosition, carried into the world by the object's matrix.
  if (type.useParticles == 1) {
    emitter->origin = position;
  } else {
    D3DXVECTOR3 at;
    TransformPointSilent(&at, &type.particlesPosition, &matrix);
    emitter->origin = at;
  }
  // Set before Animate, as the origin is, so the movement step has the present values. Writing
  // origin directly keeps the particle offsets that MoveTo would mirror.
  emitter->velocity = D3DXVECTOR3(speed * moveVector.x, speed * moveVector.y, speed * moveVector.z);
  emitter->Animate();
}

void TerrainObject::DestroyEmitter() {
  delete emitter;
  // The other methods test this pointer, so it must not keep pointing at the freed system.
  emitter = nullptr;
}

void TerrainObjectManager::RestoreEmitterTextures() {
  // Emitters whose frames are still current are left alone by LoadEmitterTexture, so calling this
  // again costs little.
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next)
      if (o->emitter != nullptr && Type(o->typeIndex) != nullptr) o->LoadEmitterTexture(device_, *Type(o->typeIndex));
}

void TerrainObjectManager::RenderEmitters() {
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) {
      const TerrainObjectType* type = Type(o->typeIndex);
      // Any value above 0 counts here, so types that also draw a model get their particles drawn.
      if (type != nullptr && type->useParticles > 0) o->RenderEmitter(device_);
    }
}

void TerrainObjectManager::UpdateEmitters() {
  for (TerrainObject* head : lists_)
    for (TerrainObject* o = head; o != nullptr; o = o->next) {
      const TerrainObjectType* type = Type(o->typeIndex);
      if (type != nullptr && type->useParticles > 0) o->UpdateEmitter(*type);
    }
}
