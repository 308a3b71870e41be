/*
 * Keeps the supply networks of the map and the colony figures that follow from buildings being
 * switched on and off. A map cell holds its network's id and its own copy of the network's four
 * totals, so one cell can answer for the whole network, and a change has to be written to every
 * cell with that id. Switching a building moves the colony's balances, publishes them, and spreads
 * the difference over the network found at the building's anchor cell. A building therefore has to
 * join a network before it is activated, or its share reaches no cell's totals.
 */
#include "colony/networks.h"

#include <algorithm>
#include <cstring>

#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/modifiers.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"

namespace {

// A change of the four supply totals, in the order of the cells' fields.
struct SupplyChange {
  // The fields are 64 bits wide so that the difference of two 32-bit figures, and the sum over
  // many buildings, fits before it is clamped into a cell.
  std::int64_t electricity = 0;
  std::int64_t water = 0;
  std::int64_t oxygen = 0;
  std::int64_t people = 0;

  SupplyChange& operator+=(const SupplyChange& other) {
    electricity += other.electricity;
    water += other.water;
    oxygen += other.oxygen;
    people += other.people;
    return *this;
  }
};

// Figures read from files may be anything: sums stay inside the field's range.
std::int32_t Clamped(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
void Add(std::int32_t& field, std::int64_t change) { field = Clamped(std::int64_t{field} + change); }

// Guards the table access: an empty cell has a negative type index, and a figure read from a file
// may lie past the end.
bool ValidType(std::int32_t type) { return type >= 0 && type < BuildingTypeCount; }

void AddSupplies(MapCell& cell, const SupplyChange& change) {
  Add(cell.MAP_SPOJENO_S, change.electricity);
  Add(cell.MAP_SPOJENO_V, change.water);
  Add(cell.MAP_SPOJENO_K, change.oxygen);
  Add(cell.MAP_SPOJENO_LJ, change.people);
}

void CopySupplies(MapCell& to, const MapCell& from) {
  to.MAP_SPOJENO_S = from.MAP_SPOJENO_S;
  to.MAP_SPOJENO_V = from.MAP_SPOJENO_V;
  to.MAP_SPOJENO_K = from.MAP_SPOJENO_K;
  to.MAP_SPOJENO_LJ = from.MAP_SPOJENO_LJ;
}

// The change of the published balances is every cell of the network's change too. A cell
// in no network belongs to none whose totals could change.
void SpreadOverNetwork(std::int32_t id, const SupplyChange& change) {
  if (id < 1 || !MapExists()) return;
  // The whole map is searched because a network need not be one connected patch: relays join cells
  // across gaps.
  for (std::int32_t row = 0; row < MapSize; ++row) {
    for (MapCell* cell = MapCells[row]; cell != MapCells[row] + MapSize; ++cell) {
      if (cell->MAP_ID_GRUPE == id) AddSupplies(*cell, change);
    }
  }
}

// The four modifiers a building's activation adds to the balances (absolute, target -1).
std::int32_t BalanceOfModifier(const Modifier& m) {
  // A result of 0 or more is an index into the balances; -1 sends the modifier on to ApplyModifier
  // alone.
  if (m.isPercent || m.targetTypeId != -1) return -1;
  if (ModifierNameIs(m.name, "People")) return kPeople;
  if (ModifierNameIs(m.name, "Electricity")) return kElectricity;
  if (ModifierNameIs(m.name, "Water")) return kWater;
  if (ModifierNameIs(m.name, "Oxygen")) return kOxygen;
  return -1;
}

// Switches a building's share of the colony on (+1) or off (-1) and returns the change of
// the published balances.
SupplyChange SwitchBuilding(std::int32_t type, float sign) {
  const std::int32_t r = platform::rand();
  const BuildingType& t = *BuildingTypes[type];
  const std::int64_t s = sign > 0.0f ? 1 : -1;
  ColonyFiguresState& c = ColonyState;

  c.baseStats[kMorale] += sign * static_cast<float>(t.effects.morale);
  c.baseStats[kAttraction] += sign * static_cast<float>(t.effects.attraction);
  c.baseStats[kEnvironment] += sign * static_cast<float>(t.effects.environment);
  // A building's needs come off the balances when it is switched on and return when it is switched
  // off: a need of 5 electricity is -5, then +5. What it supplies comes from its modifiers below.
  Add(c.balances[kElectricity], -s * t.resourceReq.electricity);
  Add(c.balances[kWater], -s * t.resourceReq.water);
  Add(c.balances[kOxygen], -s * t.resourceReq.oxygen);
  Add(c.balances[kPeople], -s * t.resourceReq.people);
  // UnlockResearch tests this count, so it has to be up to date before research is looked at.
  BuildingTypes[type]->activeCount = Clamped(std::int64_t{t.activeCount} + s);

  for (std::int32_t i = 0; i < t.modifierCount; ++i) {
    const Modifier& m = t.modifiers[i];
    const std::int32_t balance = BalanceOfModifier(m);
    if (balance >= 0) {
      const std::int64_t amount = TruncateToRange<std::int32_t>(m.value);
      Add(c.balances[balance], s * amount);
      // People provided by a building also raise the population capacity, while the people it
      // needs, taken off above, leave the capacity alone.
      if (balance == kPeople) Add(c.populationCapacity, s * amount);
    }
    // Called for the four balance modifiers too. Nothing is counted twice, since ApplyModifier has
    // no case for their names.
    ApplyModifier(m, sign);
  }

  // The old published figures are kept to measure the change. With 100 electricity published and
  // in the balance, a building that needs 5 and supplies 20 publishes 115, and its network gets
  // +15. Anything the balance had gathered since it was last published is part of the difference
  // as well.
  const SupplyChange before{c.electricity, c.water, c.oxygen, c.people};
  c.people = c.balances[kPeople];
  c.electricity = c.balances[kElectricity];
  c.water = c.balances[kWater];
  c.oxygen = c.balances[kOxygen];

  // The smaller count keeps the index inside both arrays; a type without a personnel list skips
  // the loop.
  const std::int32_t personnel = std::min(PersonnelTypeCount, t.personnelProducedCount);
  for (std::int32_t i = 0; i < personnel && t.personnelProduced != nullptr; ++i) {
    Add(PersonnelTypes[i].employed, s * t.personnelProduced[i]);
  }

  // The modifiers above may have changed the visitors' base and percent parts, so the visitors are
  // counted again, and the expenses after them, in the same order as in the monthly update.
  RecomputeVisitors(1.0f + static_cast<float>(r % 10) * 0.01f);
  Economy.ComputeExpenses();
  return SupplyChange{c.electricity - before.electricity, c.water - before.water, c.oxygen - before.oxygen,
                      c.people - before.people};
}

void SwitchAndSpread(std::int32_t type, std::int32_t row, std::int32_t column, float sign) {
  if (!ValidType(type)) return;
  const SupplyChange change = SwitchBuilding(type, sign);
  // The colony's figures have changed by now in any case; an anchor off the map or without a
  // network only means that no cell's totals follow.
  if (const MapCell* cell = CellAt(row, column)) SpreadOverNetwork(cell->MAP_ID_GRUPE, change);
}

// The building's footprint becomes part of the network of `from` with its totals.
void Adopt(const BuildingType& type, std::int32_t row, std::int32_t column, std::int32_t rotation,
           const MapCell& from) {
  // Copied first, because the loop writes to map cells and `from` is a map cell itself.
  const MapCell source = from;
  ForEachFootprintCell(BuildingFootprint(type, rotation), row, column, [&](MapCell& cell, std::int32_t, std::int32_t) {
    cell.MAP_ID_GRUPE = source.MAP_ID_GRUPE;
    CopySupplies(cell, source);
  });
}

// Merges the network of `neighbour` into the anchor's, as the join finds a further one.
void MergeWith(const MapCell& anchor, const MapCell& neighbour) {
  const MapCell a = anchor, n = neighbour;
  // The neighbour's id is the one that stays. An anchor in network 3 with 10 electricity and a
  // neighbour in network 7 with 5 leave all cells of both in network 7 with 15.
  MergeNetworks(n.MAP_ID_GRUPE, a.MAP_ID_GRUPE, Clamped(std::int64_t{a.MAP_SPOJENO_S} + n.MAP_SPOJENO_S),
                Clamped(std::int64_t{a.MAP_SPOJENO_V} + n.MAP_SPOJENO_V),
                Clamped(std::int64_t{a.MAP_SPOJENO_K} + n.MAP_SPOJENO_K),
                Clamped(std::int64_t{a.MAP_SPOJENO_LJ} + n.MAP_SPOJENO_LJ));
}

// Counted from the anchor in each direction, so a relay searches a square of 11 by 11 cells.
constexpr std::int32_t kRelayReach = 5;

}  // namespace

void ActivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column) {
  if (!ValidType(type)) return;
  SwitchAndSpread(type, row, column, 1.0f);
  // Comes after the switch, which has just raised the active count that a research may be waiting
  // for.
  UnlockResearch();
}

void DeactivateBuilding(std::int32_t type, std::int32_t row, std::int32_t column) {
  SwitchAndSpread(type, row, column, -1.0f);
}

// Counts from the list of placed buildings instead of adjusting the old figures, so the result
// does not depend on earlier calls.
void RecomputeRequirements() {
  std::int64_t required[kUtilityCount] = {}, idle[kUtilityCount] = {};
  const bool map = MapExists();
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    const BuildingType& t = *BuildingTypes[i];
    // The order people, electricity, water, oxygen must be the same here, in the published figures
    // below and in the arrays that take the results.
    const std::int64_t need[kUtilityCount] = {t.resourceReq.people, t.resourceReq.electricity, t.resourceReq.water,
                                              t.resourceReq.oxygen};
    for (std::int32_t n = 0; n < t.placedCount; ++n) {
      const PlacementRecord& place = t.placedPositions[n];
      // Without a map, or with a position that has no cell, the building counts as idle and its
      // needs still enter both sums.
      const MapCell* anchor = map ? CellOfExistingMap(place.row, place.column) : nullptr;
      const bool working = anchor != nullptr && anchor->MAP_WORKING != 0;
      for (int k = 0; k < kUtilityCount; ++k) {
        required[k] += need[k];
        if (!working) idle[k] += need[k];
      }
    }
  }
  ColonyFiguresState& c = ColonyState;
  const std::int64_t published[kUtilityCount] = {c.people, c.electricity, c.water, c.oxygen};
  for (int k = 0; k < kUtilityCount; ++k) {
    c.requirements[k] = Clamped(required[k]);
    // The working buildings' needs are already off the published figure, so only the idle ones'
    // are subtracted: 10 water left and idle needs of 15 give -5, the shortage if all were to
    // work.
    c.deficits[k] = Clamped(published[k] - idle[k]);
  }
}

// Asks whether the network can carry one more building: the needs of those already switched on
// have been taken off the totals in the cell.
std::int32_t NetworkSuppliesBuilding(std::int32_t row, std::int32_t column) {
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr || !ValidType(cell->typeIndex)) return 0;
  const UtilityAmounts& need = BuildingTypes[cell->typeIndex]->resourceReq;
  const std::int32_t pairs[4][2] = {{need.electricity, cell->MAP_SPOJENO_S},
                                    {need.water, cell->MAP_SPOJENO_V},
                                    {need.oxygen, cell->MAP_SPOJENO_K},
                                    {need.people, cell->MAP_SPOJENO_LJ}};
  for (const auto& pair : pairs) {
    // A supply the building does not need cannot fail it, even when that total is negative. A need
    // of 5 against a total of 4 does fail.
    if (pair[0] > 0 && pair[1] < pair[0]) return 0;
  }
  return 1;
}

void JoinNetwork(std::int32_t type, std::int32_t row, std::int32_t column) {
  MapCell* anchor = CellAt(row, column);
  if (!ValidType(type) || anchor == nullptr) return;
  const BuildingType& t = *BuildingTypes[type];
  const std::int32_t rotation = anchor->MAP_ROTIRAN;
  const Footprint footprint = BuildingFootprint(t, rotation);
  // These lie one past the footprint: 2 rows by 3 columns placed at row 10, column 10 give 12 and
  // 13, so the ring runs over rows 9 to 12 and columns 9 to 13.
  const std::int32_t lastRow = row + footprint.rows, lastColumn = column + footprint.columns;
  std::int32_t found = 0;
  auto meet = [&](const MapCell& cell) {
    const std::int32_t id = cell.MAP_ID_GRUPE;
    // The anchor's id changes with each join, so a second cell of a network already joined is
    // passed over and its totals are not added twice.
    if (id < 1 || id == anchor->MAP_ID_GRUPE) return;
    if (found == 0) {
      // The first network is taken over as it is, since the new footprint brings no totals of its
      // own. From the second on, the building links two networks and their totals are summed.
      Adopt(t, row, column, rotation, cell);
    } else {
      MergeWith(*anchor, cell);
    }
    ++found;
  };

  for (std::int32_t i = row - 1; i <= lastRow; ++i) {
    for (std::int32_t k = column - 1; k <= lastColumn; ++k) {
      const bool edgeRow = i == row - 1 || i == lastRow, edgeColumn = k == column - 1 || k == lastColumn;
      if (!edgeRow && !edgeColumn) continue;  // inside the footprint
      // Touching at a corner does not connect two buildings.
      if (edgeRow && edgeColumn) continue;    // a corner of the ring
      if (const MapCell* cell = CellAt(i, k)) meet(*cell);
    }
  }

  // A relay also reaches beyond its ring. In the square, other relays and empty cells are met, and
  // an empty cell joins only if it carries an id of 1 or more. Cells of other buildings are passed
  // over.
  if (std::strcmp(t.functionCode, "Connection_u") == 0) {
    for (std::int32_t i = row - kRelayReach; i <= row + kRelayReach; ++i) {
      for (std::int32_t k = column - kRelayReach; k <= column + kRelayReach; ++k) {
        const MapCell* cell = CellAt(i, k);
        if (cell == nullptr || cell == anchor) continue;
        const bool empty = cell->typeIndex < 0;
        const bool relay = ValidType(cell->typeIndex) &&
                           std::strcmp(BuildingTypes[cell->typeIndex]->functionCode, "Connection_u") == 0;
        if (empty || relay) meet(*cell);
      }
    }
  }

  if (found == 0) {
    ColonyFiguresState& c = ColonyState;
    // The counter holds the last id given out. A value below 1 or at the integer limit starts
    // again at 1, so a new network gets an id that the other functions accept.
    c.networkIds = c.networkIds >= 1 && c.networkIds < INT32_MAX ? c.networkIds + 1 : 1;
    ForEachFootprintCell(footprint, row, column, [&](MapCell& cell, std::int32_t, std::int32_t) {
      cell.MAP_ID_GRUPE = c.networkIds;
      // The totals begin at 0 because the building's own share is added when it is activated.
      cell.MAP_SPOJENO_S = cell.MAP_SPOJENO_V = cell.MAP_SPOJENO_K = cell.MAP_SPOJENO_LJ = 0;
    });
  }
}

// The four totals are the final ones for the joined network and are written, not added, so the
// caller has to sum both sides first.
void MergeNetworks(std::int32_t keep, std::int32_t old, std::int32_t electricity, std::int32_t water,
                   std::int32_t oxygen, std::int32_t people) {
  if (keep < 1 || old < 1 || !MapExists()) return;
  for (std::int32_t row = 0; row < MapSize; ++row) {
    for (MapCell* cell = MapCells[row]; cell != MapCells[row] + MapSize; ++cell) {
      if (cell->MAP_ID_GRUPE != keep && cell->MAP_ID_GRUPE != old) continue;
      cell->MAP_ID_GRUPE = keep;
      cell->MAP_SPOJENO_S = electricity;
      cell->MAP_SPOJENO_V = water;
      cell->MAP_SPOJENO_K = oxygen;
      cell->MAP_SPOJENO_LJ = people;
    }
  }
}

void DisconnectNetwork(std::int32_t id) {
  if (id < 1 || !MapExists()) return;
  // Each switch-off changes the totals of every cell of the network, which keeps its id
  // until all are off: the changes are summed and added once.
  SupplyChange total;
  for (std::int32_t row = 0; row < MapSize; ++row) {
    for (std::int32_t column = 0; column < MapSize; ++column) {
      const MapCell& cell = MapCells[row][column];
      if (cell.MAP_OBJEKT != 1 || cell.MAP_ID_GRUPE != id || cell.MAP_WORKING == 0) continue;
      if (ValidType(cell.typeIndex)) total += SwitchBuilding(cell.typeIndex, -1.0f);
    }
  }
  for (std::int32_t row = 0; row < MapSize; ++row) {
    for (MapCell* cell = MapCells[row]; cell != MapCells[row] + MapSize; ++cell) {
      if (cell->MAP_ID_GRUPE != id) continue;
      // Cells that are not working stay in the network and need the reduced totals; the working
      // ones leave it with the id -1. The ids are cleared only in this second pass, when the sum
      // is complete.
      AddSupplies(*cell, total);
      if (cell->MAP_WORKING != 0) {
        cell->MAP_WORKING = 0;
        cell->MAP_ID_GRUPE = -1;
      }
    }
  }
}

// Opens research whose conditions are met by moving its state from below 0 to 0. Nothing here
// closes it again if the building or the funds are lost later.
void UnlockResearch() {
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) {
    ResearchType& research = ResearchTypes[i];
    // Research that costs more than the present funds stays closed, whatever buildings are at
    // work.
    if (research.state >= 0 || research.basicCost > ColonyState.funds) continue;
    bool open = research.requiredBuildingCount <= 0 || research.requiredBuildings == nullptr;
    if (!open) {
      const std::int32_t type = FindBuildingTypeById(research.requiredBuildings[0]);
      // An id that matches no building type counts as met; otherwise one active building of the
      // type is enough. Only the first id of the list is looked at.
      open = type < 0 || BuildingTypes[type]->activeCount >= 1;
    }
    if (open) research.state = 0;
  }
}
