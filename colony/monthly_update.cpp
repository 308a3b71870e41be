/*
 * Runs one month of the colony as a fixed chain of steps over the shared economy, colony and
 * weapon figures. The order matters because a step reads what earlier ones left: the ratings go
 * into the incomes, and the expenses must be computed before they are paid. The ratings use the
 * transport rates before the expenses are counted again, so they follow the previous count.
 */
#include "colony/monthly_update.h"

#include <algorithm>
#include <cmath>

#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/loans.h"
#include "colony/missions.h"
#include "platform/base/checked_convert.h"
#include "platform/random/random.h"

namespace {

constexpr std::int32_t kMostWeapons = 10000000;

// Keeps an income multiplier above 0: a morale of -300 would give -0.5 and turn the colonists'
// income into a loss, so 0.001 is used.
float AtLeastTiny(float x) { return std::max(x, 0.001f); }

// A rating from its base and percent part: base + |base| x (weighted factors + percent).
float EffectiveRating(float base, float percent, float weighted) {
  // The absolute value lets a positive factor raise a negative base too: -50 with a weight of 0.2
  // becomes -40, where a plain product would give -60.
  return FiniteFigure(base + std::fabs(base) * (weighted + percent));
}

void UpdateRatings() {
  const float* f = Economy.sliderFactors;
  const float pub = Economy.transportRates[kPublicTransport], sea = Economy.transportRates[kSeaTransport];
  ColonyFiguresState& s = ColonyState;
  // A factor of 0 drops out of the sum. With unemployment and public transport at 0.5 each and the
  // rest 0, the weight is 0.3, and a base of 40 with no percent part becomes 52.
  const float morale = (f[kUnemploymentFactor] + pub) * 0.3f + f[kFireFactor] * 0.015f + f[kMaintenanceFactor] * 0.05f +
                       sea * 0.24f + f[kNuclearFactor] * 0.15f + f[kEcologyFactor] * 0.1f;
  const float attraction = (f[kFireFactor] + pub) * 0.05f + f[kAdsFactor] * 0.2f + f[kMaintenanceFactor] * 0.1f +
                           sea * 0.06f + f[kNuclearFactor] * 0.25f + f[kEcologyFactor] * 0.3f;
  const float environment =
      f[kFireFactor] * 0.05f + f[kMaintenanceFactor] * 0.15f + f[kNuclearFactor] * 0.2f + f[kEcologyFactor] * 0.4f;
  s.morale = EffectiveRating(s.baseStats[kMorale], s.percent[1], morale);
  s.attraction = EffectiveRating(s.baseStats[kAttraction], s.percent[2], attraction);
  s.environment = EffectiveRating(s.baseStats[kEnvironment], s.percent[3], environment);
}

void MakeWeapons() {
  for (std::int32_t i = 0; i < WeaponTypeCount; ++i) {
    WeaponType& w = WeaponTypes[i];
    // An absolute part of 10 with a percent part of 0.25 makes 12.5, so 12 weapons are added.
    const std::int64_t made = TruncateToRange<std::int32_t>((1.0f + w.productionPercent) * w.productionAbsolute);
    w.stock =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{w.stock} + made, INT32_MIN, kMostWeapons));
  }
}

// The month's incomes, paid into the funds; the sales' items start the month again.
void EarnIncomes() {
  ColonyEconomy& e = Economy;
  const ColonyFiguresState& s = ColonyState;
  const float* f = e.sliderFactors;
  // 1000 people at a morale of 20 pay 1000 x 1.1 x 0.7 = 770.
  e.colonyASIncome = FiniteFigure(static_cast<float>(s.people) * AtLeastTiny(s.morale * 0.005f + 1.0f) * 0.7f);
  e.tourismIncome =
      FiniteFigure(static_cast<float>(e.tourists) *
                   AtLeastTiny(s.environment * 0.009f + f[kAdsFactor] * 0.3f + s.attraction * 0.01f + 1.0f) * 1.6f);
  e.militaryIncome = e.miningIncome = e.manufacturingIncome = 0.0f;
  // Places earn as well as prisoners: with a factor of 0, 100 places and 50 prisoners bring 260 +
  // 80 = 340.
  e.prisonIncome = FiniteFigure(AtLeastTiny(f[kPrisonFactor] * 0.42f + 1.0f) *
                                (static_cast<float>(e.maxPrisoners) * 2.6f + static_cast<float>(e.prisoners) * 1.6f));
  const float income = FiniteFigure(e.researchIncome + e.prisonIncome + e.tourismIncome + e.colonyASIncome);
  ColonyState.funds = FiniteFigure(ColonyState.funds + income);
  // The summary grows only while the campaign's result is 0; the funds are paid in either case.
  if (CampaignMissions.GetResult() == 0) e.summary.income = FiniteFigure(e.summary.income + income);
}

void PayExpenses() {
  ColonyEconomy& e = Economy;
  e.expenseTotal =
      FiniteFigure(LoanInstalments() + e.prisonExpense + e.taxExpense + e.unemploymentExpense + e.researchExpense +
                   e.fireProtectionExpense + e.maintenanceExpense + e.seaTransportExpense + e.publicTransportExpense +
                   e.nuclearExpense + e.ecologyExpense + e.adsExpense + e.militaryExpense);
  // There is no lower limit here, so the expenses can take the funds below 0.
  ColonyState.funds = FiniteFigure(ColonyState.funds - e.expenseTotal);
}

}  // namespace

void MonthlyUpdate() {
  ColonyEconomy& e = Economy;
  const std::int32_t r = platform::rand();
  e.MonthlyExtraction();
  UpdateRatings();
  // The last digit of the random number sets the factor: 7 gives 1.07.
  RecomputeVisitors(1.0f + static_cast<float>(r % 10) * 0.01f);
  MakeWeapons();
  e.ComputeExpenses();
  EarnIncomes();
  PayExpenses();
  if (e.autoSell) e.SellAllStock();
  e.UpdatePrices();
  // Must follow PayExpenses, so that the instalments paid are those from before the loans move on.
  AdvanceLoans();
  e.TotalCategories();
  MorphSceneryVariants(0);
}
