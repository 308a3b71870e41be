// The colony's money and goods: the one ColonyEconomy object with its expense items and
// the factors the player sets for them, its incomes, prisoners and tourists, the stock
// of resources and treasures with their prices on three markets, the storage, the rating
// totals by building category that the status panels show, and the mission summary.
#pragma once

#include <cstdint>

#include "gamedata/data_tables.h"

// The nine expense factors of the budget sliders, in their order.
enum SliderFactor : int {
  kPrisonFactor,
  kMilitaryFactor,
  kMaintenanceFactor,
  kFireFactor,
  kUnemploymentFactor,
  kResearchFactor,
  kAdsFactor,
  kEcologyFactor,
  kNuclearFactor,
  kSliderFactorCount,
};
constexpr float kStartingFactor = 0.7f;

// The two rates of the transport expenses.
enum TransportRate : int { kPublicTransport, kSeaTransport, kTransportRateCount };

// The categories whose rating totals the status panels show, by a type's [GROUP]:
// operations 0; utilities 2, 3; production 4, 6, 8, 9; environment 13, 17, 21; tourism
// 16, 18; security 23, 24; landfill 19; landmark 25; colony 1, 20. Other groups have none.
enum BuildingCategory : int {
  kNoCategory = -1,
  kOperationsCategory,
  kUtilitiesCategory,
  kProductionCategory,
  kEnvironmentCategory,
  kTourismCategory,
  kSecurityCategory,
  kLandfillCategory,
  kLandmarkCategory,
  kColonyCategory,
  kBuildingCategoryCount,
};
BuildingCategory CategoryOfGroup(std::int32_t group);

struct CategoryTotals {
  float morale = 0.0f;
  float attraction = 0.0f;
  float environment = 0.0f;
};

// The medals of a won mission.
enum MissionMedal : std::int32_t { kNoMedal = 0, kGoldMedal = 1, kSilverMedal = 2, kBronzeMedal = 3 };

// What the end of a mission shows (the months it took are ColonyState.monthsCounter).
struct MissionSummary {
  float skillPoints = 0.0f;
  std::int32_t buildings = 0;
  std::int32_t population = 0;
  float morale = 0.0f, attraction = 0.0f, environment = 0.0f;
  float income = 0.0f;  // earned while the mission runs
  float funds = 0.0f;
  std::int32_t medal = kNoMedal;
  float score = 0.0f;
};

// The resource and treasure tables (filled by the game-data loader) are the economy's
// own stock of goods. Prisoners, prison places and tourists are each a count worked out
// from an absolute base and a percent part that modifiers change.
struct ColonyEconomy : ResourceTables {
  // Monthly expense items. Research and tax are only shown and kept (nothing computes
  // them); the research income likewise.
  float prisonExpense = 0.0f;
  float militaryExpense = 0.0f;
  float maintenanceExpense = 0.0f;
  float fireProtectionExpense = 0.0f;
  float unemploymentExpense = 0.0f;
  float researchExpense = 0.0f;
  float taxExpense = 0.0f;
  float adsExpense = 0.0f;
  float ecologyExpense = 0.0f;
  float nuclearExpense = 0.0f;
  float publicTransportExpense = 0.0f;
  float seaTransportExpense = 0.0f;
  float expenseTotal = 0.0f;  // the month's expenses with the loan instalments
  float sliderFactors[kSliderFactorCount] = {kStartingFactor, kStartingFactor, kStartingFactor,
                                             kStartingFactor, kStartingFactor, kStartingFactor,
                                             kStartingFactor, kStartingFactor, kStartingFactor};
  float transportRates[kTransportRateCount] = {};

  // Monthly incomes; mining and manufacturing are the sales of each kind since the last
  // monthly update.
  float prisonIncome = 0.0f;
  float militaryIncome = 0.0f;
  float colonyASIncome = 0.0f;  // from the colonists
  float manufacturingIncome = 0.0f;
  float miningIncome = 0.0f;
  float researchIncome = 0.0f;
  float tourismIncome = 0.0f;

  std::int32_t prisoners = 0;
  std::int32_t prisonersBase = 0;  // the "Prisoners" modifiers
  float prisonersPercent = 0.0f;
  std::int32_t maxPrisoners = 0;
  std::int32_t maxPrisonersBase = 0;  // the "Maxprisoners" modifiers
  float maxPrisonersPercent = 0.0f;
  std::int32_t tourists = 0;
  std::int32_t touristsBase = 0;  // the "Tourists" modifiers
  float touristsPercent = 0.0f;
  std::int32_t tourismBuildings = 0;  // working buildings of groups 16 to 19

  float storage = 0.0f;       // storage capacity: the "Storage" modifiers of working buildings
  float stored = 0.0f;        // the amount in store
  std::int32_t autoSell = 0;  // 1: the whole stock is sold every month

  CategoryTotals categoryStats[kBuildingCategoryCount];
  std::int32_t environmentBuildingCount = 0;  // working buildings of the environment category
  MissionSummary summary;
  float enemyScore = 0.0f;  // points for enemies destroyed by shots

  // A new colony: every expense, income, prisoner and tourist figure 0 and every factor
  // 0.7, the storage empty, the category totals, the summary, ColonyState.monthsCounter
  // and the enemy score 0 (the automatic selling stays as it is); each resource and
  // treasure without stock, sales and price or extraction parts, not listed, at its base
  // prices.
  void Reset();

  // The deposit of a resource lowered by `amount` on every footprint cell of the building
  // anchored at (row, column) (never below 0), and their mean (0 when no cell lies on the
  // map; 0.0001 for a resource the tables do not hold or a cell without a building). A
  // cell without deposits counts as empty.
  void DepleteDeposits(std::int32_t row, std::int32_t column, std::int32_t resource, float amount);
  float AverageDeposit(std::int32_t row, std::int32_t column, std::int32_t resource) const;

  // The month's production of every working building, except the probes ("Resource_probe",
  // "Treasure_probe"), of each resource one of its modifiers names: a mined resource by
  // the mean deposit under it, a made one by the modifier's value, each with the
  // resource's extraction parts, into the store up to its capacity. A mine lowers its
  // deposits by the modifier's value x 0.01 only when all it brought fitted.
  void MonthlyExtraction();

  // One sale on a market (0 to 2): 200 of a resource (or the rest) at its price there,
  // into the funds and the mining or manufacturing income, or one treasure (or the rest of
  // one) into the funds alone; nothing for an index or market the tables do not hold.
  // While no mission has a result the summary's income takes the sale too.
  void SellResource(std::int32_t resource, std::int32_t market);
  void SellTreasure(std::int32_t treasure, std::int32_t market);

  // The month's prices of every resource, then every treasure, on each market: the base
  // price moved by a sine of the day (a phase per good and market), a random part of up to
  // 18 % and the price parts, never below 0.
  void UpdatePrices();
  // The whole stock of every resource sold at its best price of the three; the store
  // becomes empty (sales and income items stay as they are).
  void SellAllStock();

  // The month's expense items from the placed and working buildings and the population;
  // also the transport rates and the count of tourism buildings.
  void ComputeExpenses();

  // The rating totals of every category from the working buildings (the landmark's
  // environment stays 0), with the working count of the environment category; the
  // operations category's morale also takes each working type's own "Morale" modifiers.
  void TotalCategories();
};

extern ColonyEconomy Economy;

// Tourists, prisoners and prison places worked out again with the factor t (1 to 1.09,
// drawn by the caller): each trunc((1 + percent) x base x t), and 0 when that is negative.
void RecomputeVisitors(float t);

// A figure of the economy kept finite whatever the tables or a saved game hold: NaN
// becomes 0, an infinity the largest float of its sign.
float FiniteFigure(float value);
