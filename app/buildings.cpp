// GameApp's operations on the buildings of the map, each a call into the colony.
#include "app/game_app.h"
#include "colony/building_lifecycle.h"
#include "colony/modifiers.h"
#include "colony/networks.h"
#include "colony/placement.h"

// These wrappers pass their arguments on unchanged. The leading :: picks the colony function;
// without it the name would find this member first and the call would recurse without end.
std::int32_t GameApp::CanPlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column,
                                       std::int32_t rotation) const {
  return ::CanPlaceBuilding(type, row, column, rotation);
}
// The result of the colony function is returned as it came. All four arguments share one integer
// type, so a swapped row and column would compile without complaint.
std::int32_t GameApp::PlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation) {
  return ::PlaceBuilding(type, row, column, rotation);
}
// This and the next three have the same parameters but reach four different colony functions, so a
// mixed-up name would also compile.
void GameApp::DemolishBuilding(std::int32_t row, std::int32_t column) { ::DemolishBuilding(row, column); }
void GameApp::DestroyBuilding(std::int32_t row, std::int32_t column) { ::DestroyBuilding(row, column); }
void GameApp::RemoveBuildingFromMap(std::int32_t row, std::int32_t column) { ::RemoveBuildingFromMap(row, column); }
void GameApp::RemovePlacementRecord(std::int32_t row, std::int32_t column) { ::RemovePlacementRecord(row, column); }
std::int32_t GameApp::PlaceConnectionPiece(std::int32_t type, std::int32_t row, std::int32_t column,
                                           std::int32_t rotation) {
  return ::PlaceConnectionPiece(type, row, column, rotation);
}
void GameApp::UpdateConnectionPieces() { ::UpdateConnectionPieces(); }

void GameApp::ActivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column) {
  ::ActivateBuilding(type, row, column);
}
void GameApp::DeactivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column) {
  ::DeactivateBuilding(type, row, column);
}
void GameApp::RecomputeRequirements() { ::RecomputeRequirements(); }
// A const member hands back the colony's integer unchanged instead of turning it into a bool.
std::int32_t GameApp::NetworkSuppliesBuilding(std::int32_t row, std::int32_t column) const {
  return ::NetworkSuppliesBuilding(row, column);
}
void GameApp::JoinNetwork(std::int32_t type, std::int32_t row, std::int32_t column) {
  ::JoinNetwork(type, row, column);
}
// Six integers in a row: the network to keep comes before the old one, and the order must match
// the colony function, since the compiler cannot tell them apart.
void GameApp::MergeNetworks(std::int32_t keep, std::int32_t old, std::int32_t electricity, std::int32_t water,
                            std::int32_t oxygen, std::int32_t people) {
  ::MergeNetworks(keep, old, electricity, water, oxygen, people);
}
void GameApp::DisconnectNetwork(std::int32_t id) { ::DisconnectNetwork(id); }
// The sign travels as a separate factor beside the modifier, which stays const here; the global
// form below takes none.
void GameApp::ApplyModifier(const Modifier& modifier, float sign) { ::ApplyModifier(modifier, sign); }
void GameApp::ApplyModifierGlobal(const Modifier& modifier) { ::ApplyModifierGlobal(modifier); }

void GameApp::UpdateBuildingLifecycle(std::int32_t type, std::int32_t row, std::int32_t column) {
  ::UpdateBuildingLifecycle(type, row, column);
}
void GameApp::FireBuildingWeapon(std::int32_t row, std::int32_t column) { ::FireBuildingWeapon(row, column); }
