// The utility networks and the activation of buildings. A network is not a record: it is
// the set of map cells whose MAP_ID_GRUPE holds the same id (1 or more; -1 is none), and
// every cell of it carries the network's supply totals of electricity, water, oxygen and
// people (MAP_SPOJENO_S, _V, _K, _LJ): what its working buildings produce less what they
// take, kept up to date by each activation and deactivation. A building works while its
// anchor's MAP_WORKING is 1; activating it adds its effects, productions and
// requirements to the colony's figures and its network's totals.
#pragma once

#include <cstdint>

// A building of type `type` anchored at (row, column) switched on: its effects on the
// base ratings, its requirements taken from the balances and the People, Electricity,
// Water and Oxygen modifiers added to them, its working count, every modifier applied,
// the balances published, its personnel employed, tourists and prisoners and expenses
// worked out again, the change of the published balances added to every cell of its
// network, and the research unlock check. Nothing for a type outside the table.
void ActivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column);
// The mirror image, without the research check.
void DeactivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column);

// The colony's requirements of people, electricity, water and oxygen over every placed
// building, and its deficits: each published balance less the requirements of the placed
// buildings that do not work.
void RecomputeRequirements();

// 1 when the network totals on the cell cover every requirement of its building above 0
// (electricity, water, oxygen, people); 0 for a cell without a building.
std::int32_t NetworkSuppliesBuilding(std::int32_t row, std::int32_t column);

// Joins the building anchored at (row, column) to the networks around it: the first
// network met on the ring of cells around its footprint (corners left out, row by row)
// gives the footprint its id and totals, every further one is merged into it; a
// "Connection_u" building also reaches the empty cells and "Connection_u" buildings
// within five cells each way. Without any, the footprint starts a new network with
// totals 0.
void JoinNetwork(std::int32_t type, std::int32_t row, std::int32_t column);
// Every cell of network `keep` takes the totals given, and every cell of network `old`
// becomes part of `keep` with them. Nothing unless both ids are networks (1 or more).
void MergeNetworks(std::int32_t keep, std::int32_t old, std::int32_t electricity, std::int32_t water,
                   std::int32_t oxygen, std::int32_t people);
// Takes a network down: every working building of it (anchors row by row) is switched
// off, then every working cell leaves it (cells not working keep the id); the buildings
// come back one by one in later life-cycle steps as far as supply allows. Nothing for an
// id below 1.
void DisconnectNetwork(std::int32_t id);

// The research check after a change of funds or working buildings: every locked research
// whose basic cost the funds cover becomes available when it needs no building, when its
// first building id names no type, or when that type has a working building.
void UnlockResearch();
