// The game object on a test's recording device: the device handed over with its 800 x 600
// back buffer, and at the end its map, the map's device objects and the device released.
#pragma once

#include "app/core/d3d_helpers.h"
#include "app/game_app.h"

inline void UseDevice(GameApp& app, IDirect3DDevice8* device) {
  device->AddRef();
  app.device = device;
  app.backBufferDesc.Width = 800;
  app.backBufferDesc.Height = 600;
}

inline void ReleaseMapAndDevice(GameApp& app) {
  app.FreeMap();
  ReleaseAndClear(app.terrain.gridLineIB);
  ReleaseAndClearAll(app.terrain.landIndexBuffers, kLandTextureCount);
  ReleaseAndClear(app.device);
}
