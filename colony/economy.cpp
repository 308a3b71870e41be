/*
 * Works out the colony's monthly production, prices, sales, expenses and rating totals in the one
 * Economy object. Goods go from deposits or workshops into a shared store and leave it by sales,
 * whose money reaches ColonyState.funds. A resource's own stock and the common `stored` figure
 * describe the same goods, so code that changes one must change the other; a treasure sale leaves
 * `stored` alone. Sales use the prices UpdatePrices last wrote, and the prison expense uses the
 * prisoner count RecomputeVisitors last wrote, so the order of those calls matters. Sums and
 * products go through FiniteFigure, which keeps one bad table value from spreading.
 */
#include "colony/economy.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "colony/colony_state.h"
#include "colony/missions.h"
#include "colony/modifiers.h"
#include "gamedata/building_types.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"

ColonyEconomy Economy;

namespace {

// The percent part is a fraction: base 50, percent 0.25 and t 1 give 62.5, cut to 62. A percent
// below -1 would make the count negative, and it becomes 0.
std::int32_t Visitors(std::int32_t base, float percent, float t) {
  return std::max(TruncateToRange<std::int32_t>((1.0f + percent) * static_cast<float>(base) * t), std::int32_t{0});
}

constexpr float kSaleStep = 200.0f;          // a resource sells 200 at a time, a treasure 1
constexpr float kMinedBase = 120.0f;         // a mine's monthly yield on a full deposit
constexpr float kDepletionPerValue = 0.01f;  // deposit a mine uses per unit of its modifier
constexpr float kEmptyAverage = 0.0001f;     // the mean deposit of no building

// Money that reaches the funds, and the summary's income while no mission has a result.
void Earn(float amount, bool missionUndecided) {
  ColonyState.funds = FiniteFigure(ColonyState.funds + amount);
  if (missionUndecided) Economy.summary.income = FiniteFigure(Economy.summary.income + amount);
}

// The anchor cell of the building at (row, column) on a map that exists, when it holds one.
const MapCell* AnchorWithBuilding(std::int32_t row, std::int32_t column) {
  // The map must exist before this is called; the callers test MapExists first. The range check on
  // typeIndex is what lets FootprintOf index BuildingTypes without a check of its own.
  const MapCell* cell = CellOfExistingMap(row, column);
  if (cell == nullptr || cell->typeIndex < 0 || cell->typeIndex >= BuildingTypeCount) return nullptr;
  return cell;
}

// Takes only an anchor that AnchorWithBuilding has accepted, because the type index is used
// unchecked.
Footprint FootprintOf(const MapCell& anchor) {
  return BuildingFootprint(*BuildingTypes[anchor.typeIndex], anchor.MAP_ROTIRAN);
}

// A deposit array holds MapCellResourceCount amounts (the resources when the map was made)
// or none; an index past either table is no resource.
bool IsDepositIndex(std::int32_t resource, std::int32_t resourceCount) {
  // Both limits are needed because the resource table and the deposit arrays can differ in length.
  // With 8 resources but deposits for 5, index 6 is a valid resource yet would read past a cell's
  // array.
  return resource >= 0 && resource < resourceCount && resource < MapCellResourceCount;
}

// The deposits under a building of a map that exists, of a resource of `resources`: lowered
// (never below 0), and their mean (0.0001 for no resource of the map's).
void Lower(const MapCell& anchor, std::int32_t row, std::int32_t column, std::int32_t resource, std::int32_t resources,
           float amount) {
  if (!IsDepositIndex(resource, resources)) return;
  ForEachFootprintCellOfExistingMap(FootprintOf(anchor), row, column, [&](MapCell& cell, std::int32_t, std::int32_t) {
    if (cell.MAP_KOLICINA_RESURSA == nullptr) return;
    float& deposit = cell.MAP_KOLICINA_RESURSA[resource];
    // FiniteFigure comes before the comparison with 0: std::max with a NaN as its first argument
    // would return the NaN.
    deposit = std::max(FiniteFigure(deposit - amount), 0.0f);
  });
}
float Mean(const MapCell& anchor, std::int32_t row, std::int32_t column, std::int32_t resource,
           std::int32_t resources) {
  // The tiny mean is not 0, so a mined resource without deposits still yields a trace: 0.0001 x
  // 120 = 0.012 a month before its extraction parts.
  if (!IsDepositIndex(resource, resources)) return kEmptyAverage;
  float sum = 0.0f;
  std::int32_t cells = 0;
  ForEachFootprintCellOfExistingMap(FootprintOf(anchor), row, column,
                                    [&](const MapCell& cell, std::int32_t, std::int32_t) {
                                      if (cell.MAP_KOLICINA_RESURSA != nullptr)
                                        sum += cell.MAP_KOLICINA_RESURSA[resource];
                                      // A cell without a deposit array still counts and so pulls
                                      // the mean down: three cells of 0.8 and one without give 2.4
                                      // / 4 = 0.6.
                                      ++cells;
                                    });
  return cells > 0 ? FiniteFigure(sum / static_cast<float>(cells)) : 0.0f;
}

// Whether a modifier names a resource: its name, or "_" and its name, without regard to case.
bool NamesResource(const char* modifier, const char* resource) {
  // An empty modifier name is harmless in the second test: its first character is the terminator,
  // so nothing after it is read.
  if (strcasecmp(modifier, resource) == 0) return true;
  return modifier[0] == '_' && strcasecmp(modifier + 1, resource) == 0;
}

// Counts summed over many types stay in their field's range.
std::int32_t ClampedCount(std::int64_t count) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, INT32_MIN, INT32_MAX));
}

bool IsProbe(const BuildingType& type) {
  return strcasecmp(type.functionCode, "Resource_probe") == 0 || strcasecmp(type.functionCode, "Treasure_probe") == 0;
}

}  // namespace

// NaN needs its own test, since std::clamp compares with < and would hand a NaN back unchanged.
float FiniteFigure(float value) {
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, -FLT_MAX, FLT_MAX);
}

// The result indexes categoryStats, so a caller must rule out kNoCategory (-1) first.
BuildingCategory CategoryOfGroup(std::int32_t group) {
  switch (group) {
    case 0:
      return kOperationsCategory;
    case 2:
    case 3:
      return kUtilitiesCategory;
    case 4:
    case 6:
    case 8:
    case 9:
      return kProductionCategory;
    case 13:
    case 17:
    case 21:
      return kEnvironmentCategory;
    case 16:
    case 18:
      return kTourismCategory;
    case 23:
    case 24:
      return kSecurityCategory;
    case 19:
      return kLandfillCategory;
    case 25:
      return kLandmarkCategory;
    case 1:
    case 20:
      return kColonyCategory;
    default:
      return kNoCategory;
  }
}

// All three counts share one factor and start from their bases, not from the previous counts, so
// repeated calls do not compound.
void RecomputeVisitors(float t) {
  ColonyEconomy& e = Economy;
  e.tourists = Visitors(e.touristsBase, e.touristsPercent, t);
  e.prisoners = Visitors(e.prisonersBase, e.prisonersPercent, t);
  e.maxPrisoners = Visitors(e.maxPrisonersBase, e.maxPrisonersPercent, t);
}

void ColonyEconomy::Reset() {
  const std::int32_t keepAutoSell = autoSell;
  // The goods tables and their counts live in the base part, which assigning a fresh object would
  // wipe. They are set aside here and put back before `clear` walks them.
  const ResourceTables goods = *this;
  *this = ColonyEconomy{};
  static_cast<ResourceTables&>(*this) = goods;
  autoSell = keepAutoSell;
  ColonyState.monthsCounter = 0;
  auto clear = [](ResourceType* table, std::int32_t count) {
    for (std::int32_t i = 0; i < count && table != nullptr; ++i) {
      ResourceType& r = table[i];
      r.stock = 0.0f;
      r.pricePercent = r.priceAbsolute = 0.0f;
      r.extractionAbsolute = r.extractionPercent = 0.0f;
      r.listed = 0;
      for (int m = 0; m < kMarketCount; ++m) {
        r.sold[m] = 0.0f;
        r.prices[m] = r.basePrices[m];
      }
    }
  };
  clear(resources, resourceCount);
  clear(treasures, treasureCount);
}

void ColonyEconomy::DepleteDeposits(std::int32_t row, std::int32_t column, std::int32_t resource, float amount) {
  // MapExists is tested first because AnchorWithBuilding relies on it.
  const MapCell* anchor = MapExists() ? AnchorWithBuilding(row, column) : nullptr;
  if (anchor != nullptr) Lower(*anchor, row, column, resource, resourceCount, amount);
}

float ColonyEconomy::AverageDeposit(std::int32_t row, std::int32_t column, std::int32_t resource) const {
  const MapCell* anchor = MapExists() ? AnchorWithBuilding(row, column) : nullptr;
  return anchor != nullptr ? Mean(*anchor, row, column, resource, resourceCount) : kEmptyAverage;
}

// Buildings are served in the order type, modifier, resource, placement, and each delivery uses up
// room at once, so when the store is nearly full the earlier ones win. A type with two modifiers
// naming the same resource delivers twice.
void ColonyEconomy::MonthlyExtraction() {
  if (resources == nullptr || !MapExists()) return;
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    if (type.activeCount < 1 || IsProbe(type)) continue;
    for (std::int32_t m = 0; m < type.modifierCount; ++m) {
      const Modifier& modifier = type.modifiers[m];
      for (std::int32_t i = 0; i < resourceCount; ++i) {
        ResourceType& resource = resources[i];
        if (!NamesResource(modifier.name, resource.name)) continue;
        for (std::int32_t n = 0; n < type.placedCount; ++n) {
          const PlacementRecord place = type.placedPositions[n];
          const MapCell* anchor = AnchorWithBuilding(place.row, place.column);
          // activeCount only says that some building of the type works; this test leaves out the
          // idle ones one by one.
          if (anchor == nullptr || anchor->MAP_WORKING == 0) continue;
          const bool mined = resource.extracted != 0;
          const float deposit = mined ? Mean(*anchor, place.row, place.column, i, resourceCount) : 0.0f;
          // For a mine the modifier's value does not enter the yield, only the depletion. A mean
          // deposit of 0.5 with extraction parts 0.2 and 10 gives 0.5 x 1.2 x 130 = 78; a made
          // resource with modifier value 50 and the same parts gives 60 x 1.2 = 72.
          const float amount =
              mined
                  ? FiniteFigure(deposit * (1.0f + resource.extractionPercent) *
                                 (resource.extractionAbsolute + kMinedBase))
                  : FiniteFigure((modifier.value + resource.extractionAbsolute) * (1.0f + resource.extractionPercent));
          // With capacity 1000 and 950 stored, a delivery of 78 does not fit: the branch below
          // adds the 50 that do, and the deposits stay untouched. A store at or above its capacity
          // takes nothing.
          if (stored + amount <= storage) {
            resource.stock = FiniteFigure(resource.stock + amount);
            stored = FiniteFigure(stored + amount);
            if (mined)
              Lower(*anchor, place.row, place.column, i, resourceCount,
                    FiniteFigure(modifier.value * kDepletionPerValue));
          } else if (storage > stored) {
            resource.stock = FiniteFigure(resource.stock + (storage - stored));
            stored = storage;
          }
        }
      }
    }
  }
}

void ColonyEconomy::SellResource(std::int32_t index, std::int32_t market) {
  if (resources == nullptr || index < 0 || index >= resourceCount || market < 0 || market >= kMarketCount) return;
  ResourceType& r = resources[index];
  // Written as a negation so that a NaN stock is turned away as well as an empty one.
  if (!(r.stock > 0.0f)) return;
  const float amount = std::min(r.stock, kSaleStep);
  r.sold[market] = FiniteFigure(r.sold[market] + amount);
  // The last partial sale sets the stock to exactly 0 so that no rounding remainder stays behind.
  // A stock of 450 goes as 200, 200 and 50.
  r.stock = r.stock >= kSaleStep ? r.stock - amount : 0.0f;
  // The store falls by the amount really sold, not by the full step, to stay in line with the
  // stock.
  stored = FiniteFigure(stored - amount);
  const float income = FiniteFigure(amount * r.prices[market]);
  float& item = r.extracted != 0 ? miningIncome : manufacturingIncome;
  item = FiniteFigure(item + income);
  Earn(income, CampaignMissions.GetResult() == 0);
}

void ColonyEconomy::SellTreasure(std::int32_t index, std::int32_t market) {
  if (treasures == nullptr || index < 0 || index >= treasureCount || market < 0 || market >= kMarketCount) return;
  ResourceType& t = treasures[index];
  if (!(t.stock > 0.0f)) return;
  // A fractional stock is sold for its fraction of the price: 2.5 goes as 1, 1 and 0.5.
  const float amount = std::min(t.stock, 1.0f);
  t.sold[market] = FiniteFigure(t.sold[market] + amount);
  t.stock = t.stock >= 1.0f ? t.stock - 1.0f : 0.0f;
  Earn(FiniteFigure(amount * t.prices[market]), CampaignMissions.GetResult() == 0);
}

void ColonyEconomy::UpdatePrices() {
  // The phases are in radians, like the sine's argument; they keep the three markets from peaking
  // on the same day.
  constexpr float kPhase[kMarketCount] = {0.0f, 30.0f, -30.0f};
  const float day = ColonyState.day;
  auto update = [&](ResourceType* table, std::int32_t count) {
    for (std::int32_t i = 0; i < count && table != nullptr; ++i) {
      ResourceType& r = table[i];
      for (int m = 0; m < kMarketCount; ++m) {
        // The remainder less 20 runs from -20 to 19, so the noise lies between -0.18 and 0.171.
        // One number is drawn per good and market, so the table lengths affect the random sequence
        // that follows.
        const float noise = static_cast<float>(platform::rand() % 40 - 20) * 0.009f;
        // One full swing takes about 21 days (2 pi / 0.3), and the step of 10 per index separates
        // neighbouring goods.
        const float wave = std::sin(day * 0.3f + 10.0f * static_cast<float>(i) + kPhase[m]) * 0.4f;
        // With basePrices[0] at 100, noise 0.09, wave 0.2 and both price parts 0, the price is
        // 129. Without price parts the factor stays between about 0.42 and 1.57.
        const float price = (noise + wave + r.pricePercent + 1.0f) * r.basePrices[0] + r.priceAbsolute;
        r.prices[m] = std::max(FiniteFigure(price), 0.0f);
      }
    }
  };
  update(resources, resourceCount);
  update(treasures, treasureCount);
}

// Treasures are not sold here. A stock of 300 at prices 4, 5 and 3 earns 1500.
void ColonyEconomy::SellAllStock() {
  const bool undecided = CampaignMissions.GetResult() == 0;
  for (std::int32_t i = 0; i < resourceCount && resources != nullptr; ++i) {
    ResourceType& r = resources[i];
    const float best = std::max({r.prices[0], r.prices[1], r.prices[2]});
    Earn(FiniteFigure(best * r.stock), undecided);
    r.stock = 0.0f;
  }
  stored = 0.0f;
}

// Fills the single items but leaves expenseTotal alone. Cost and volume sums count every placed
// building, idle ones included, while the nuclear and security sums count only active ones.
void ColonyEconomy::ComputeExpenses() {
  float allCost = 0.0f, allVolume = 0.0f, tourismCost = 0.0f, securityCost = 0.0f;
  std::int64_t nuclear = 0, tourism = 0;
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    const float placed = static_cast<float>(type.placedCount);
    const float cost = type.costTimeLife.cost.current;
    allCost += placed * cost;
    allVolume += placed * type.sizeZ * type.height * type.sizeX;
    // This is a range of groups, not the tourism category: it also takes in 17 and 19, which
    // CategoryOfGroup files under environment and landfill.
    if (type.group >= 16 && type.group <= 19) {
      tourismCost += placed * cost;
      tourism += type.activeCount;
    }
    if (std::strcmp(type.functionCode, "Nuclear_energy") == 0) nuclear += type.activeCount;
    if (type.group == 24) securityCost += static_cast<float>(type.activeCount) * cost;
  }
  tourismBuildings = ClampedCount(tourism);
  const float* f = sliderFactors;
  // The population is a balance that may dip below 0 for a moment (a network taken down,
  // a saved game): the roots take no negative number.
  const float people = static_cast<float>(ColonyState.people);
  // The rates must be set before the two transport expenses below, which multiply by them. They
  // grow with the square root of the population: 9999 people give 100 x 0.002 + 0.0022 = 0.2022,
  // and an expense of about 4488.
  transportRates[kPublicTransport] = FiniteFigure(std::sqrt(std::max(people + 1.0f, 0.0f)) * 0.002f + 0.0022f);
  transportRates[kSeaTransport] = FiniteFigure(std::sqrt(std::max(people + 110.0f, 0.0f)) * 0.0018181818f + 0.0012f);

  adsExpense = FiniteFigure(tourismCost * f[kAdsFactor] * 0.002f);
  nuclearExpense = FiniteFigure(static_cast<float>(nuclear) * f[kNuclearFactor] * 220.0f);
  ecologyExpense = FiniteFigure((allVolume * 0.009f + allCost * 0.0016f) * f[kEcologyFactor]);
  publicTransportExpense = FiniteFigure(people * transportRates[kPublicTransport] * 2.22f);
  seaTransportExpense = FiniteFigure(people * transportRates[kSeaTransport] * 1.22f);
  militaryExpense = FiniteFigure(securityCost * f[kMilitaryFactor] * 0.013f);
  prisonExpense = FiniteFigure(f[kPrisonFactor] * 1.25f * static_cast<float>(prisoners));
  unemploymentExpense = FiniteFigure(people * f[kUnemploymentFactor] * 1.113f);
  maintenanceExpense = FiniteFigure(allCost * f[kMaintenanceFactor] * 0.0051f);
  fireProtectionExpense = FiniteFigure(allVolume * f[kFireFactor] * 0.016f);
}

void ColonyEconomy::TotalCategories() {
  // The totals are built by adding, so they start from zero on every call.
  for (CategoryTotals& totals : categoryStats) totals = CategoryTotals{};
  std::int64_t environmentCount = 0;
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    const std::int32_t working = type.activeCount;
    const BuildingCategory category = CategoryOfGroup(type.group);
    // The category test must come before the array access below, because kNoCategory is -1.
    if (working <= 0 || category == kNoCategory) continue;
    CategoryTotals& totals = categoryStats[category];
    const float w = static_cast<float>(working);
    totals.morale = FiniteFigure(totals.morale + static_cast<float>(type.effects.morale) * w);
    totals.attraction = FiniteFigure(totals.attraction + static_cast<float>(type.effects.attraction) * w);
    if (category != kLandmarkCategory)
      totals.environment = FiniteFigure(totals.environment + static_cast<float>(type.effects.environment) * w);
    if (category == kEnvironmentCategory) environmentCount += working;
    if (category != kOperationsCategory) continue;
    // The operations' own morale: each of the type's "Morale" modifiers once, a
    // percentage as its share of the base morale.
    for (std::int32_t m = 0; m < type.modifierCount; ++m) {
      const Modifier& modifier = type.modifiers[m];
      if (modifier.targetTypeId != -1 || !ModifierNameIs(modifier.name, "Morale")) continue;
      const float share = modifier.isPercent ? ColonyState.baseStats[kMorale] * modifier.value * 0.01f : modifier.value;
      // Added once per type, unlike the effects above, which count per working building. Three
      // working buildings with morale effect 4 and a 10 percent modifier on a base morale of 50
      // give 12 + 5 = 17.
      totals.morale = FiniteFigure(totals.morale + share);
    }
  }
  environmentBuildingCount = ClampedCount(environmentCount);
}
