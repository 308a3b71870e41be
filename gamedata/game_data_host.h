// The one way up from the game data and the map: whatever they must ask of the game above
// them (the framework's pause and display-mode change, and the subsystems above: the
// world's particle and effect lists and terrain objects, the colony's buildings and funds)
// goes through the host that the game object installs at start-up. Without a host, frames
// count as stopped and nothing is asked.
#pragma once

#include <cstdint>

#include "app/core/d3d_helpers.h"
#include "platform/base/win_types.h"

class GameDataHost {
 public:
  virtual ~GameDataHost() = default;
  // Whether frames run now: the window is active and the device ready.
  virtual bool FramesRun() = 0;
  // The framework's pause counter, one step up (true) or down (false).
  virtual void SetPaused(bool pause) = 0;
  // The display-mode change of the options; a change may leave a new device behind.
  virtual HRESULT ChangeDisplayMode() = 0;
  // The device and pools the map's objects are made with now.
  virtual DeviceTarget Target() = 0;
  // The treasure objects settle on the cells' new levels after the ground changed.
  virtual void ReseatTreasure() {}
  // The colony's funds, and a charge against them (the terrain editor's costs).
  virtual float Funds() = 0;
  virtual void ChargeFunds(float amount) = 0;
  // Before a terrain edit of the cell in a direction (+1 up, -1 down): the buildings of the
  // 3 x 3 block around it that the edit would leave further off their level are removed.
  virtual void DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction) = 0;
  // The world's effect sprites and particle systems freed, with a new anchor first.
  virtual void EmptyEffects() {}
};

// Installs the host (null removes it).
void SetGameDataHost(GameDataHost* host);
GameDataHost* ActiveGameDataHost();
