// The per-step update of the terrain objects: the pass over the four lists with the steps
// every object takes (its graphics on first use, whether it is in view, its ambient sound,
// its sounds following it, its time step), the decay of ruins, the objects inside buildings
// that go with their building; and the world matrix and visibility of one object.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/camera_view.h"
#include "app/core/d3d_helpers.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"
#include "world/effects.h"
#include "world/object_steps.h"
#include "world/terrain_objects.h"

namespace {

constexpr DWORD k3DSound = 0x10;

// The cell at (row, column) when a complete map exists (`mapExists`, found once for a pass
// over many objects) and the cell is inside it, else null.
MapCell* CellIfMap(bool mapExists, std::int32_t row, std::int32_t column) {
  return mapExists ? CellOfExistingMap(row, column) : nullptr;
}

// The home cell of an object inside a building.
MapCell* HomeCell(const TerrainObject& o, bool mapExists) {
  return CellIfMap(mapExists, TruncateToRange<std::int32_t>((o.targetPoint.z + 0.1f) * 0.33333334f),
                   TruncateToRange<std::int32_t>((o.targetPoint.x + 0.1f) * 0.33333334f));
}

// Where an object's sounds stand: inside a building at its model's centre.
D3DXVECTOR3 SoundPoint(const TerrainObject& o, const TerrainObjectType& type, int list) {
  return list == 1 ? o.position + type.centreOffset : o.position;
}

}  // namespace

void ObjectAmbientSound(const TerrainObject& o, const TerrainObjectType& type, int list, std::int32_t r,
                        std::int32_t typeCount) {
  if (type.loopSound != 0 || o.cameraDistance >= 80.0f || typeCount <= 0) return;
  const std::int32_t window = r % typeCount;
  if (window < o.typeIndex || window > o.typeIndex + 4) return;
  if (platform::rand() % 100 >= 8 || GameSoundManager == nullptr) return;
  const float v = type.extents.x * type.extents.y * type.extents.z;
  const int preset = v > 60.0f ? 1 : ((type.insideBuilding == 0 || v > 16.0f) ? 2 : 3);
  char wave[kTerrainObjectStemSize + 8];
  std::snprintf(wave, sizeof wave, "%s.wav", type.soundName);
  const D3DXVECTOR3 at = SoundPoint(o, type, list);
  GameSoundManager->Play3D(wave, at.x, at.y, at.z, preset, o.id, 0, k3DSound);
}

void ObjectSoundsFollow(const TerrainObject& o, const TerrainObjectType& type, int list) {
  if (GameSoundManager == nullptr) return;
  const D3DXVECTOR3 at = SoundPoint(o, type, list);
  GameSoundManager->SetPositionById(o.id, at.x, at.y, at.z);
}

float ObjectTimeStep(TerrainObject& o, const TerrainObjectType& type) {
  const float dt = std::min(std::fabs(GameClock - o.lastUpdateTime), 200.0f);
  o.lastUpdateTime = GameClock;
  o.speed = dt * type.movingSpeed * 0.001f;
  return dt;
}

void TerrainObject::UpdateWorldMatrix(bool keepHeading) {
  if (!keepHeading) heading = static_cast<float>(platform::rand() % 629) * 0.01f;
  D3DXMATRIX yaw, pitch, move;
  D3DXMatrixRotationY(&yaw, heading);
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
  D3DXVec3TransformCoord(&axis, &x, &yaw);
  D3DXMatrixRotationAxis(&pitch, &axis, tilt);
  D3DXMatrixTranslation(&move, position.x, position.y, position.z);
  matrix = yaw * pitch * move;
}

void TerrainObject::UpdateVisibility(TerrainObjectType* const* types, std::int32_t typeCount) {
  UpdateVisibility(types, typeCount, MapExists());
}

void TerrainObject::UpdateVisibility(TerrainObjectType* const* types, std::int32_t typeCount, bool mapExists) {
  if (TopViewActive != 0) {
    visible = 0;
    return;
  }
  const TerrainObjectType* type = typeIndex >= 0 && typeIndex < typeCount ? types[typeIndex] : nullptr;
  D3DXVECTOR3 d = position - CameraEye;
  if (type != nullptr && type->insideBuilding != 0) d.y += type->centreOffset.y;
  cameraDistance = D3DXVec3Length(&d);
  visible = 1;
  if (type == nullptr) return;
  if (type->insideBuilding != 0) {
    const MapCell* home = HomeCell(*this, mapExists);
    if (cameraDistance > 30.0f || (home != nullptr && home->typeIndex >= 0 && home->MAP_FAZA_IZGRADNJE <= 2)) {
      visible = 0;
      return;
    }
  }
  if (cameraDistance > EffectsViewDistance - 3.0f) {
    visible = 0;
    return;
  }
  const float r = std::max({type->extents.x, type->extents.y, type->extents.z});
  const float t = std::fabs(std::atan(r * 0.7f / cameraDistance)) + 0.5f + (type->useParticles == 1 ? 0.2f : 0.0f);
  const D3DXVECTOR3 view = CameraTarget - CameraEye;
  if (name[0] == '\0' && cameraDistance >= 8.0f && r <= 20.0f && AngleBetweenVectors(view, d) >= t) {
    visible = 0;
    return;
  }
  if (type->objectType == 0) {
    const MapCell* cell = CellIfMap(mapExists, TruncateToRange<std::int32_t>((position.z + 0.1f) / 3.0f),
                                    TruncateToRange<std::int32_t>((position.x + 0.1f) / 3.0f));
    if (cell != nullptr && std::strcmp(cell->MAP_TREASURE, "-1") != 0 && cell->MAP_TREASURE_VISIBLE == 0) visible = 0;
  }
}

void TerrainObjectManager::UpdateAllLists(IDirect3DDevice8* device) {
  for (std::int32_t list = 0; list < kTerrainObjectLists; ++list) UpdateList(list, device);
}

void TerrainObjectManager::UpdateList(std::int32_t list, IDirect3DDevice8* device) {
  if (list < 0 || list >= kTerrainObjectLists) return;
  const std::int32_t r = platform::rand();
  // No object's step makes or frees the map.
  const bool mapExists = MapExists();
  for (TerrainObject* o = lists_[list]; o != nullptr;) {
    TerrainObject* const next = o->next;
    TerrainObjectType* type = Type(o->typeIndex);
    if (type == nullptr) {
      o = next;
      continue;
    }
    if (type->graphicsLoaded == 0) {
      LoadTypeModels(o->typeIndex);
      o->LoadEmitterTexture(device, *type);
    }
    if (list == 0) {
      o->UpdateVisibility(types, typeCount, mapExists);
      ObjectAmbientSound(*o, *type, list, r, typeCount);
      // All ruins go together, in the same pass.
      if (std::strcmp(type->modelStem, "demolished") == 0 && r < 150) {
        Remove(o);
      } else {
        o->animPhase += 0.02f;
      }
    } else if (list == 1) {
      const MapCell* home = HomeCell(*o, mapExists);
      if (home != nullptr) {
        if (home->MAP_VIDLJIV == 0) {
          o->visible = 0;
        } else {
          o->UpdateVisibility(types, typeCount, mapExists);
        }
      }
      ObjectAmbientSound(*o, *type, list, r, typeCount);
      ObjectSoundsFollow(*o, *type, list);
      ObjectTimeStep(*o, *type);
      o->animPhase += 0.02f;
      if (o->state >= 0 && o->state < static_cast<std::int32_t>(type->dockWith.size()) &&
          type->dockWith[o->state].buildingTypeId >= 0) {
        const DockEntry& entry = type->dockWith[o->state];
        // The building it lives in is gone (a wanderer lives on in any building).
        if (home != nullptr && (home->typeIndex < 0 || (home->MAP_ID != entry.buildingTypeId && entry.mode != 2))) {
          Remove(o);
        } else {
          MoveDockedObject(*o, *type, entry);
        }
      }
    } else {
      o->UpdateVisibility(types, typeCount, mapExists);
      if (!StepMover(*o, *type, r)) return;
    }
    o = next;
  }
}
