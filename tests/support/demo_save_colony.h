// The demo content's tables read from the plain files of content/data, and a colony of
// them on the current map with everything a saved game holds: the demo colony's buildings
// (one cell each, spread over the map), a network, treasure, terrain objects of every demo
// type, a loan, weapons, research, personnel, the first campaign mission with message
// data. For the saved-game tests, the fuzz target's seeds and the benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/camera_view.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "gamedata/terrain.h"
#include "tests/support/demo_colony.h"
#include "world/terrain_objects.h"

namespace sample {

inline std::string ContentText(const std::string& dataFolder, const char* name) {
  std::ifstream in(dataFolder + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every table a saved game refers to, from the demo's plain files.
inline void ReadDemoTables(const std::string& dataFolder) {
  ReadEffectTable(ContentText(dataFolder, "effects.inf"));
  ReadResourceTypes(ContentText(dataFolder, "resource_type.txt"), Economy);
  ReadTreasureTypes(ContentText(dataFolder, "treasure_type.inf"), Economy);
  ReadWeaponTypes(ContentText(dataFolder, "weapons.inf"));
  ReadResearchTypes(ContentText(dataFolder, "research_type.inf"));
  ReadPersonnelTypes(ContentText(dataFolder, "personel_type.inf"));
  ReadBuildingTypes(ContentText(dataFolder, "buildings.inf"), DisasterNames{}, nullptr);
  TerrainObjects.TakeTypes(ContentText(dataFolder, "terrain_objects.inf"));
  CampaignMissions.Read(ContentText(dataFolder, "missions.txt"));
  SandboxMissions.Read(ContentText(dataFolder, "sandbox.txt"));
  Advisors.ReadScript(ContentText(dataFolder, "advisors.txt"));
  Comments.ReadScript(ContentText(dataFolder, "special_comments.txt"));
  Requests.ReadScript(ContentText(dataFolder, "special_requests.txt"));
  if (CampaignMissions.Count() > 0) CampaignMissions.At(0)->ReadScript(ContentText(dataFolder, "missions/ID_mis1.txt"));
}

inline void FreeDemoTables() {
  ClearBuildingPlacements();
  FreeBuildingTypes();
  for (MessageList* list : {static_cast<MessageList*>(&Advisors), static_cast<MessageList*>(&Comments),
                            static_cast<MessageList*>(&Requests)})
    list->Clear();
  CampaignMissions.Clear();
  SandboxMissions.Clear();
  FreeWeaponTypes();
  FreeResearchTypes();
  FreePersonnelTypes();
  FreeResourceTables(Economy);
  FreeEffectTable();
  FreeLoanTable();
}

// The colony over the current map (which must exist), with `buildings` one-cell buildings
// and `objects` terrain objects; the first campaign mission current.
inline void BuildDemoSaveColony(TerrainMesh& terrain, int buildings, int objects) {
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) BuildingTypes[t]->sizeX = BuildingTypes[t]->sizeZ = kCellSize;
  ClearBuildingPlacements();
  PlaceDemoColony(buildings);
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) BuildingTypes[t]->activeCount = BuildingTypes[t]->placedCount;
  // A network through the first row band, and treasure where the buildings end.
  for (int c = 1; c < MapSize - 1; ++c) {
    MapCell& cell = *CellAt(1, c);
    cell.MAP_ID_GRUPE = 1;
    cell.MAP_SPOJENO_S = 40;
    cell.MAP_SPOJENO_V = 30;
  }
  std::strcpy(CellAt(MapSize - 1, MapSize - 1)->MAP_TREASURE,
              Economy.treasureCount > 0 ? Economy.treasures[0].key : "-1");
  for (int k = 0; k < objects && TerrainObjects.typeCount > 0; ++k) {
    const int type = k % TerrainObjects.typeCount;
    const float x = 1.5f + static_cast<float>((k * 7) % (MapSize * 3 - 3));
    const float z = 1.5f + static_cast<float>((k * 13) % (MapSize * 3 - 3));
    TerrainObjects.AddInstance(type, 0.0f, x, 0.0f, z, 0.0f, 0.0f, 0.02f, 0, 0, 0.0f, 0);
  }
  ColonyState.day = 400.0f;
  ColonyState.funds = 250000.0f;
  ColonyState.networkIds = 1;
  ColonyState.idGenerator = 5000 + objects;
  ColonyState.people = 120;
  Economy.storage = 800.0f;
  if (Economy.resourceCount > 0) Economy.resources[0].stock = 150.0f;
  ResetLoanTable();
  if (ColonyState.loanTable != nullptr) {
    LoanSlot& loan = ColonyState.loanTable->slots[0];
    loan.active = 1;
    loan.remaining = 40000.0f;
    loan.instalment = 700.0f;
  }
  if (WeaponTypeCount > 0) WeaponTypes[0].stock = 3;
  if (ResearchTypeCount > 0) ResearchTypes[0].state = 1;
  if (PersonnelTypeCount > 0) PersonnelTypes[0].employed = 4;
  if (CampaignMissions.Count() > 0) CampaignMissions.Select(CampaignMissions.At(0)->name);
  if (!Advisors.messages.empty()) Advisors.messages[0].timesFired = 1;
  CameraEye = D3DXVECTOR3(1.5f * MapSize, 25.0f, 0.9f * MapSize);
  CameraTarget = D3DXVECTOR3(1.5f * MapSize, 24.5f, 0.9f * MapSize + 0.866f);
  (void)terrain;
}

}  // namespace sample
