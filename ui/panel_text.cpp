// The panel texts of the colony's figures, the economy, the goods rows, storage and the
// category totals, the scenery counts, the options, the loans, the expense items, the
// building counts and security, tried in that order with the screens' own fields between
// them.
#include "ui/panel_text.h"

#include <cstring>

#include "app/core/bitmap_font.h"
#include "app/core/options.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/loans.h"
#include "colony/messages.h"
#include "gamedata/building_types.h"
#include "platform/base/checked_convert.h"
#include "ui/goods_rows.h"
#include "ui/menu.h"
#include "ui/panel_text_groups.h"
#include "world/terrain_objects.h"

namespace {

// The colours of RatingWord, from red to green as the rating rises. A D3DCOLOR holds alpha, red,
// green and blue from the top byte down, and 0xFF on top is opaque.
constexpr D3DCOLOR kWordTerrible = 0xFFFF0A0Au;
constexpr D3DCOLOR kWordPoor = 0xFFFFAA0Au;
constexpr D3DCOLOR kWordGood = 0xFFAAC80Au;
constexpr D3DCOLOR kWordExcellent = 0xFF0AFF0Au;

// Takes a fraction: 0.25 gives "25.0 %".
std::string Percent(float factor) { return Printed("%.1f %%", static_cast<double>(factor * 100.0f)); }
const char* OnOff(std::int32_t on) { return on ? "ON" : "OFF"; }

// `name` is `prefix` followed by a whole number and nothing after it: the number into
// `value`.
bool Numbered(const char* name, const char* prefix, std::int32_t& value) {
  // The number must fill the rest of the name: with the prefix "loan_amount_", "loan_amount_3"
  // gives 3, while "loan_amount_due_3" fails at "due_3". Use `value` only after true.
  const size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0) return false;
  const char* after = ReadDecimalIndex(name + length, value);
  return after != nullptr && *after == '\0';
}

// ---- (1) colony figures ----

std::optional<PanelText> ColonyFigure(const char* name) {
  // As in the other groups here, no value means that the name is not shown by this group and
  // ComposePanelText goes on to the next one; a returned text ends the search.
  const ColonyFiguresState& c = ColonyState;
  if (Is(name, "colony_time")) return Text(MonthAndYear(c.day), kPanelFigure, true);
  if (Is(name, "colony_funds")) return Text("$" + Whole(c.funds), kPanelFigure, true);
  if (Is(name, "colony_morale")) return Text(Whole(c.morale), kPanelFigure);
  if (Is(name, "colony_attraction")) return Text(Whole(c.attraction), kPanelFigure);
  if (Is(name, "colony_environment")) return Text(Whole(c.environment), kPanelFigure);
  if (Is(name, "colony_population")) return Text(Count(c.people), kPanelFigure);
  if (Is(name, "_total_colony_population")) return Text(Count(c.populationCapacity), kPanelFigure);
  if (Is(name, "colony_electricity")) return Text(Count(c.electricity), kPanelFigure);
  if (Is(name, "colony_water")) return Text(Count(c.water), kPanelFigure);
  if (Is(name, "colony_oxygen")) return Text(Count(c.oxygen), kPanelFigure);
  static constexpr struct {
    const char* name;
    UtilityIndex utility;
  } kShortages[] = {{"colony_population_s", kPeople},
                    {"colony_electricity_s", kElectricity},
                    {"colony_water_s", kWater},
                    {"colony_oxygen_s", kOxygen}};
  for (const auto& shortage : kShortages) {
    if (!Is(name, shortage.name)) continue;
    const std::int32_t deficit = c.deficits[shortage.utility];
    // Zero and values below it are written in the deficit colour: -5 goes to Count, 5 gives no
    // text.
    if (deficit > 0) return std::nullopt;
    return Text(Count(deficit), kPanelDeficit);
  }
  return std::nullopt;
}

// ---- (4) economy figures ----

std::optional<PanelText> EconomyFigure(const char* name) {
  const ColonyEconomy& e = Economy;
  struct Amount {
    const char* name;
    float value;
  };
  // Built anew at each call because it copies the amounts out of Economy; a static table would
  // keep the figures of the first call. The slider table below can be static, since it holds
  // indices and the factor is read afterwards.
  const Amount amounts[] = {{"colony_ads", e.adsExpense},
                            {"colony_AS", e.colonyASIncome},
                            {"colony_ecology", e.ecologyExpense},
                            {"colony_expenses", e.expenseTotal},
                            {"expenses_total", e.expenseTotal},
                            {"colony_manufacturing", e.manufacturingIncome},
                            {"colony_mining", e.miningIncome},
                            {"colony_nuclear", e.nuclearExpense},
                            {"colony_public_trans", e.publicTransportExpense},
                            {"colony_research", e.researchIncome},
                            {"colony_sea_trans", e.seaTransportExpense},
                            {"colony_tourism", e.tourismIncome}};
  for (const Amount& amount : amounts)
    if (Is(name, amount.name)) return Text(Whole(amount.value), kPanelMoney);
  struct Slider {
    const char* name;
    SliderFactor factor;
  };
  static constexpr Slider kSliders[] = {{"colony_ads_percent", kAdsFactor},
                                        {"colony_ecology_percent", kEcologyFactor},
                                        {"colony_nuclear_percent", kNuclearFactor}};
  for (const Slider& slider : kSliders) {
    if (!Is(name, slider.name)) continue;
    // One factor gives both the number and its colour, so the two cannot disagree.
    const float factor = e.sliderFactors[slider.factor];
    return Text(Percent(factor), SliderGradient(factor));
  }
  // The same value as "colony_attraction" in ColonyFigure, in the statistics colour.
  if (Is(name, "colony_attraction_value")) return Text(Whole(ColonyState.attraction), kPanelStatistic);
  if (Is(name, "colony_number_tourists")) return Text(Count(e.tourists), kPanelMoney);
  if (Is(name, "colony_public_trans_percent"))
    return Text(Percent(e.transportRates[kPublicTransport]), kPanelStatistic);
  if (Is(name, "colony_sea_trans_percent")) return Text(Percent(e.transportRates[kSeaTransport]), kPanelStatistic);
  if (Is(name, "colony_tourism_buildings")) return Text(Count(e.tourismBuildings), kPanelStatistic);
  return std::nullopt;
}

// ---- (6) rating words ----

std::optional<PanelText> RatingWord(const char* name) {
  // Left unset here: each branch either assigns it or returns.
  float rating;
  if (Is(name, "status_morale")) {
    rating = ColonyState.morale;
  } else if (Is(name, "status_attraction")) {
    rating = ColonyState.attraction;
  } else if (Is(name, "status_environment")) {
    rating = ColonyState.environment;
  } else {
    return std::nullopt;
  }
  // The order of the tests sets the limits: -40 is still "Poor", 0 is already "Good", 40 is still
  // "Good" and 40.5 is "Excellent".
  if (rating < -40.0f) return Text("Terrible", kWordTerrible);
  if (rating < 0.0f) return Text("Poor", kWordPoor);
  if (rating <= 40.0f) return Text("Good", kWordGood);
  return Text("Excellent", kWordExcellent);
}

// ---- (8) goods rows ----

std::optional<PanelText> GoodsRowField(const char* name, std::int32_t visibleRows, std::int32_t listScroll) {
  std::int32_t row = 0, market = 0;
  const GoodsField field = ParseGoodsField(name, row, market);
  // A sell field has no text here, and neither has a row beyond those the menu shows.
  if (field == GoodsField::kNone || field == GoodsField::kSell || row >= visibleRows) return std::nullopt;
  // The row in the name counts from the top of the visible part: row 2 in a list scrolled by 5 is
  // entry 7.
  ResourceType* goods = GoodsAt(listScroll + row).goods;
  if (goods == nullptr) return PanelText{};  // a row past the list: known, and empty
  // Composing the text is not free of side effects: it marks the goods as listed, so calling this
  // for a row that is not drawn would mark that one too.
  goods->listed = 1;
  switch (field) {
    case GoodsField::kPrice:
      // `market` is used as an index without a test here, so ParseGoodsField has to give one that
      // lies inside the arrays.
      return Text(Whole(goods->prices[market]), kPanelMarket, true);
    case GoodsField::kSold:
      return Text(Whole(goods->sold[market]), kPanelMarket, true);
    case GoodsField::kStock:
      return Text(Whole(goods->stock), kPanelMoney, true);
    default:
      break;
  }
  // Reached for the name field. The size passed is that of the array inside the goods; were `name`
  // a pointer, sizeof would give the pointer's size instead.
  return Text(Blanked(goods->name, sizeof goods->name), kPanelGoodsName, true);
}

// ---- (9) storage and the category totals ----

constexpr const char* kCategoryNames[kBuildingCategoryCount] = {
    "operations", "utilities", "production", "environment", "tourism", "security", "landfill", "landmark", "colony"};

// kEnvironment leaves the switch for the last return, so the function has a result on every path.
float RatingOf(const CategoryTotals& totals, RatingIndex rating) {
  switch (rating) {
    case kMorale:
      return totals.morale;
    case kAttraction:
      return totals.attraction;
    case kEnvironment:
      break;
  }
  return totals.environment;
}

std::optional<PanelText> StorageFigure(const char* name) {
  const ColonyEconomy& e = Economy;
  if (Is(name, "auto_sell")) return Text(OnOff(e.autoSell), kPanelStatistic);
  if (Is(name, "storage_capacity")) return Text(Whole(e.storage), kPanelStatistic);
  if (Is(name, "storage_use")) return Text(Whole(e.stored), kPanelStatistic);
  // The room left: a capacity of 500 with 120 stored gives 380. More stored than the capacity
  // gives a negative number, which is not clamped.
  if (Is(name, "storage_available")) return Text(Whole(e.storage - e.stored), kPanelStatistic);
  if (Is(name, "_total_environment_buildings")) return Text(Printed("%d", e.environmentBuildingCount), kPanelStatistic);
  static constexpr struct {
    const char* word;
    RatingIndex rating;
  } kRatings[] = {{"morale", kMorale}, {"attraction", kAttraction}, {"environment", kEnvironment}};
  // What follows has the form "status_<category>_<rating>" or "status_total_<rating>". The short
  // forms such as "status_morale" do not get this far, because RatingWord is asked earlier.
  if (std::strncmp(name, "status_", 7) != 0) return std::nullopt;
  const char* category = name + 7;
  for (const auto& rating : kRatings) {
    if (std::strncmp(category, "total_", 6) == 0 && Is(category + 6, rating.word)) {
      float total = 0.0f;
      // The total is added up at each call and leaves the operations category out.
      for (int c = 0; c < kBuildingCategoryCount; ++c)
        if (c != kOperationsCategory) total += RatingOf(e.categoryStats[c], rating.rating);
      return Text(Whole(total), kPanelStatistic);
    }
    // The position in kCategoryNames is also the index into categoryStats, so the two orders must
    // stay the same.
    for (int c = 0; c < kBuildingCategoryCount; ++c) {
      const size_t length = std::strlen(kCategoryNames[c]);
      // In "status_security_morale" the category name takes 8 characters, the ninth is the
      // underscore and "morale" must be all that is left. Reading category[length] stays inside
      // the string, since the characters before it have just matched; at worst it is the ending
      // zero.
      if (std::strncmp(category, kCategoryNames[c], length) == 0 && category[length] == '_' &&
          Is(category + length + 1, rating.word))
        return Text(Whole(RatingOf(e.categoryStats[c], rating.rating)), kPanelStatistic);
    }
  }
  return std::nullopt;
}

// ---- (10) scenery counts ----

std::optional<PanelText> SceneryCount(const char* name) {
  // The button's own name is the model name. An enabled model without any object on the map still
  // shows "0", while a name that is no enabled model is left to the later groups.
  if (!TerrainObjects.HasEnabledModel(name)) return std::nullopt;
  return Text(Printed("%d", TerrainObjects.CountByModelName(name)), kPanelStatistic);
}

// ---- (11) options ----

std::optional<PanelText> OptionValue(const char* name) {
  // Stays null until a name matches, so the test below can tell an unknown name from a known one
  // with an empty word.
  const char* word = nullptr;
  if (Is(name, "options_particle")) word = OnOff(ParticlesOn);
  if (Is(name, "options_caustic")) word = OnOff(CausticsOn);
  if (Is(name, "options_dither")) word = OnOff(DitherOn);
  if (Is(name, "options_specular")) word = OnOff(SpecularOn);
  if (Is(name, "options_terrain")) word = TerrainHw ? "Hardware T&L" : "Software T&L";
  if (Is(name, "options_object")) word = ObjectsHw ? "Hardware T&L" : "Software T&L";
  if (Is(name, "options_filtering")) {
    static constexpr const char* kFilters[] = {"Point (Low Quality)", "Linear (Medium Quality)",
                                               "Anisotropic (High Quality)"};
    // Settings 1 to 3 pick entries 0 to 2, so 2 shows "Linear (Medium Quality)". Another value
    // gives an empty word instead of reading outside the table, and the name still counts as
    // known.
    word = TextureFiltering >= 1 && TextureFiltering <= 3 ? kFilters[TextureFiltering - 1] : "";
  }
  if (word != nullptr) return Text(word, kPanelMoney);
  // The volumes run from -10000 (and -4800) to 0; shown as whole percents.
  if (Is(name, "options_music"))
    return Text(Printed("%ld %%", (static_cast<long>(MusicVolume) + 10000) / 100), kPanelMoney);
  // 48 steps make one percent: -4800 gives 0, -2400 gives 50 and 0 gives 100. The division drops
  // the fraction, so -2425 shows 49.
  if (Is(name, "options_effects"))
    return Text(Printed("%ld %%", (static_cast<long>(EffectsVolume) + 4800) / 48), kPanelMoney);
  return std::nullopt;
}

// ---- (15) loans ----

// What a loan costs in all: its amount with the interest of its months.
float LoanTotal(const LoanSlot& slot) { return (slot.rate * slot.months * 0.083333336f + 1.0f) * slot.amount; }

std::optional<PanelText> LoanField(const char* name) {
  // Turns other names away before the loan table is touched.
  if (std::strncmp(name, "loan", 4) != 0 && !Is(name, "colony_loans")) return std::nullopt;
  const LoanTable* table = ColonyState.loanTable;
  if (table == nullptr) return std::nullopt;
  // The offer has a slot of its own; the names without a number read it, those with a number read
  // the taken loans.
  const LoanSlot& offer = table->slots[kOfferSlot];
  if (Is(name, "colony_loans")) {
    float owed = 0.0f;
    for (int k = 0; k < kTakenLoanSlots; ++k)
      owed += static_cast<float>(table->slots[k].active) * table->slots[k].remaining;
    return Text(Whole(owed), kPanelMoney);
  }
  if (Is(name, "loan_amount")) return Text(Whole(offer.amount), kPanelMoney);
  if (Is(name, "loan_interest")) return Text(Printed("%.1f", static_cast<double>(offer.rate * 100.0f)), kPanelMoney);
  // The factor in LoanTotal is one twelfth, so the rate counts per year: 1000 at 0.1 for 24 months
  // is 1000 * (0.1 * 24 / 12 + 1) = 1200. The monthly payback of that offer is 1200 / 24 = 50.
  if (Is(name, "loan_total_years")) return Text(Whole(LoanTotal(offer)), kPanelMoney);
  if (Is(name, "loan_monthly_payback")) {
    // An offer of no months (a saved one can hold any) has no instalment to show.
    if (!(offer.months > 0.0f)) return std::nullopt;
    return Text(Whole(LoanTotal(offer) / offer.months), kPanelMoney);
  }
  if (Is(name, "loan_max_amount")) return Text(Whole(offer.limit), kPanelMoney);

  enum class Field { kAmount, kPayoff, kDue, kInstalment, kPaid };
  static constexpr struct {
    const char* prefix;
    Field field;
  } kSlotFields[] = {{"loan_amount_", Field::kAmount},
                     {"loan_payoff_", Field::kPayoff},
                     {"loan_amount_due_", Field::kDue},
                     {"loan_monthly_payback_", Field::kInstalment},
                     {"loan_amount_paid_", Field::kPaid}};
  // The order of the prefixes does not matter, although "loan_amount_" also begins
  // "loan_amount_due_2": Numbered rejects the leftover "due_2" and the loop moves on to the right
  // prefix.
  for (const auto& slotField : kSlotFields) {
    std::int32_t k = 0;
    // The upper end is tested before `k` is used as an index; a number past the taken slots
    // matches no entry and ends without a text.
    if (!Numbered(name, slotField.prefix, k) || k >= kTakenLoanSlots) continue;
    const LoanSlot& slot = table->slots[k];
    // The fields of a slot without an active loan are not shown, whatever they hold.
    if (slot.active <= 0) return std::nullopt;
    switch (slotField.field) {
      case Field::kAmount:
        return Text(Whole(slot.amount), kPanelMoney);
      case Field::kPayoff:
        return Text(MonthAndYear(slot.dueDay), kPanelMoney, true);
      case Field::kDue:
        return Text(Whole(slot.remaining), kPanelMoney);
      case Field::kInstalment:
        return Text(Whole(slot.instalment), kPanelMoney);
      case Field::kPaid:
        // Interest counts as well: a loan of 1200 in all with 900 remaining has 300 paid.
        return Text(Whole(LoanTotal(slot) - slot.remaining), kPanelMoney);
    }
  }
  return std::nullopt;
}

// ---- (16) expense items ----

std::optional<PanelText> ExpenseItem(const char* name) {
  const ColonyEconomy& e = Economy;
  struct Item {
    const char* amountName;
    float amount;
    const char* percentName;
    SliderFactor factor;
  };
  // Filled at each call for the same reason as the amounts in EconomyFigure. The tax has no
  // slider: its percent name is null, and the test for null below keeps both the comparison and
  // the index kSliderFactorCount from being used.
  const Item items[] = {
      {"expenses_maintenance", e.maintenanceExpense, "expenses_maintenance_percent", kMaintenanceFactor},
      {"expenses_fireprotection", e.fireProtectionExpense, "expenses_fireprotection_percent", kFireFactor},
      {"expenses_unemployment", e.unemploymentExpense, "expenses_unemployment_percent", kUnemploymentFactor},
      {"expenses_research", e.researchExpense, "expenses_research_percent", kResearchFactor},
      {"expenses_tax", e.taxExpense, nullptr, kSliderFactorCount}};
  for (const Item& item : items) {
    if (Is(name, item.amountName)) return Text(Whole(item.amount), kPanelMoney);
    if (item.percentName != nullptr && Is(name, item.percentName)) {
      const float factor = e.sliderFactors[item.factor];
      return Text(Percent(factor), SliderGradient(factor));
    }
  }
  return std::nullopt;
}

// ---- (17) building counts ----

// "no_bld_id_<id>" and "no_bld_group_<group>": the number is the character at its place
// and up to two decimal digits after it. A name too short to hold one shows nothing.
std::optional<PanelText> BuildingCount(const char* name) {
  const size_t length = std::strlen(name);
  // Nine characters are the least that the comparisons at places 3 and 7 need. The characters at
  // places 2 and 6 are not compared.
  if (length < 9 || std::strncmp(name, "no", 2) != 0 || std::strncmp(name + 3, "bld", 3) != 0) return std::nullopt;
  const bool byId = std::strncmp(name + 7, "id", 2) == 0;
  const bool byGroup = std::strncmp(name + 7, "gr", 2) == 0;
  if (!byId && !byGroup) return std::nullopt;
  // "no_bld_id_" is 10 characters long and "no_bld_group_" 13, so the number starts there; for
  // groups just the "gr" has been compared.
  const size_t start = byId ? 10 : 13;
  if (length <= start) return std::nullopt;
  char digits[4] = {};
  // Copies three characters at most into a zeroed array of four, so the text always ends:
  // "no_bld_id_12" gives 12 and "no_bld_id_1234" gives 123. Where no number can be read, strtol
  // gives 0.
  std::strncpy(digits, name + start, 3);
  const std::int32_t number = static_cast<std::int32_t>(std::strtol(digits, nullptr, 10));
  if (BuildingTypes == nullptr) return std::nullopt;
  if (byId) {
    const std::int32_t index = FindBuildingTypeById(number);
    // An unknown id shows nothing, unlike an unknown group, whose sum below stays at 0 and is
    // shown.
    if (index < 0) return std::nullopt;
    return Text(Printed("%d", BuildingTypes[index]->placedCount), kPanelMoney);
  }
  std::int32_t placed = 0;
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i)
    if (BuildingTypes[i]->group == number) placed += BuildingTypes[i]->placedCount;
  return Text(Printed("%d", placed), kPanelMoney);
}

// ---- (18) security ----

std::optional<PanelText> SecurityFigure(const char* name) {
  const ColonyEconomy& e = Economy;
  if (Is(name, "security_prisoners")) return Text(Count(e.prisoners), kPanelMoney);
  if (Is(name, "security_maxprisoners")) return Text(Count(e.maxPrisoners), kPanelMoney);
  if (Is(name, "security_prison_total_income")) return Text(Whole(e.prisonIncome), kPanelMoney);
  if (Is(name, "security_military_total_income")) return Text(Whole(e.militaryIncome), kPanelMoney);
  if (Is(name, "security_prison_expense")) return Text(Whole(e.prisonExpense), kPanelMoney);
  if (Is(name, "security_military_expense")) return Text(Whole(e.militaryExpense), kPanelMoney);
  if (Is(name, "security_prison_expense_percent")) {
    const float factor = e.sliderFactors[kPrisonFactor];
    return Text(Percent(factor), SliderGradient(factor));
  }
  if (Is(name, "security_military_expense_percent")) {
    const float factor = e.sliderFactors[kMilitaryFactor];
    // Two spaces stand before the percent sign, where Percent writes one, so calling Percent here
    // would change the text on the screen.
    return Text(Printed("%.1f  %%", static_cast<double>(factor * 100.0f)), SliderGradient(factor));
  }
  return std::nullopt;
}

}  // namespace

// Runs from red at 0 to green at 1 with blue fixed at 50; 0.5 gives 127 for both. The mask keeps
// each channel in its own byte when the factor leaves that range, but the value wraps: 1.5 gives a
// green of 382, which becomes 126.
D3DCOLOR SliderGradient(float factor) {
  const auto red = static_cast<std::uint32_t>(TruncateToRange<std::int32_t>((1.0f - factor) * 255.0f)) & 0xFFu;
  const auto green = static_cast<std::uint32_t>(TruncateToRange<std::int32_t>(factor * 255.0f)) & 0xFFu;
  return 0xFF000000u | (red << 16) | (green << 8) | 50u;
}

std::string MonthAndYear(float day) {
  static constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
  // Months have 30 days and years 360, the factors being 1/30 and 1/360. Day 400 is month 13,
  // which wraps to 1, "February", in year 1. Years count from 0, so day 0 is "January 0".
  std::int32_t month = TruncateToRange<std::int32_t>(day * 0.033333335f) % 12;
  // The remainder of a negative number is negative in C++, so day -45 gives -1, which would index
  // in front of the table.
  if (month < 0) month = 0;
  const std::int32_t year = TruncateToRange<std::int32_t>(day * 0.0027777778f);
  return Printed("%s %ld", kMonths[month], static_cast<long>(year));
}

std::optional<PanelText> ComposePanelText(const Button& button, std::int32_t visibleRows, std::int32_t listScroll,
                                          Menu& menu) {
  const char* name = button.name;
  using Group = std::optional<PanelText> (*)(const char*);
  // Binds the name, so the screens' own fields can be asked in the same way as the groups of this
  // file.
  const auto screen = [name](ScreenGroup group) { return ScreenField(group, name); };
  if (auto text = ColonyFigure(name)) return text;
  if (auto text = screen(ScreenGroup::kDescription)) return text;
  if (auto text = screen(ScreenGroup::kInfo)) return text;
  if (auto text = EconomyFigure(name)) return text;
  if (auto text = screen(ScreenGroup::kPersonnelCount)) return text;
  if (auto text = RatingWord(name)) return text;
  if (auto text = screen(ScreenGroup::kPersonnelDescription)) return text;
  // Called by itself because it needs the rows and the scroll; the groups in the tables below take
  // the name alone.
  if (auto text = GoodsRowField(name, visibleRows, listScroll)) return text;
  static constexpr Group kFigures[] = {StorageFigure, SceneryCount, OptionValue};
  for (Group group : kFigures)
    if (auto text = group(name)) return text;
  static constexpr ScreenGroup kScreens[] = {ScreenGroup::kStandardPlayer, ScreenGroup::kResearch,
                                             ScreenGroup::kCharacter};
  for (ScreenGroup group : kScreens)
    if (auto text = screen(group)) return text;
  static constexpr Group kAccounts[] = {LoanField, ExpenseItem, BuildingCount, SecurityFigure};
  for (Group group : kAccounts)
    if (auto text = group(name)) return text;
  // The last to be asked, so its answer is passed on as it is: no value here means that the button
  // has no panel text.
  return ListAndSummaryField(name, visibleRows, menu);
}

namespace {
void WriteWithFont(BitmapFont* font, float x, float y, D3DCOLOR colour, const char* text) {
  // A missing font draws nothing, so DrawData can pass either font on without a test.
  if (font != nullptr) font->DrawText(x, y, colour, text, 0);
}
}  // namespace

// A variable, so the output of plain texts can be directed elsewhere. It is called without a null
// test and must point to a function.
PanelTextWriter WritePanelText = WriteWithFont;

void Button::DrawData(IDirect3DDevice8*, float menuX, float menuY, BitmapFont* font, BitmapFont* smallFont,
                      std::int32_t visibleRows, std::int32_t listScroll, Menu& menu) {
  // Hidden buttons leave before the text is composed, which also keeps GoodsRowField from marking
  // goods for rows that are not on screen.
  if (state < 0) return;
  const std::optional<PanelText> text = ComposePanelText(*this, visibleRows, listScroll, menu);
  if (!text) return;
  // Places are fractions of the screen, the button's counted from its menu: 0.1 in a menu at 0.25
  // on a screen 1000 wide gives (0.1 + 0.25 + 0.002) * 1000 = 352. The 0.002 moves the text a
  // little to the right of the button's edge.
  const float px = (x + menuX + 0.002f) * static_cast<float>(UiScreenWidth);
  const float py = (y + menuY) * static_cast<float>(UiScreenHeight);
  // The comments log and the request text draw themselves straight to the font, past
  // WritePanelText, and take just the place from here. The font is therefore tested in those two
  // cases.
  switch (text->draw) {
    case PanelDraw::kCommentsLog:
      if (font != nullptr) Comments.Render(font, px, py);
      return;
    case PanelDraw::kRequestText:
      if (font != nullptr) Requests.DrawMessageText(font, px, py);
      return;
    case PanelDraw::kText:
      break;
  }
  // A known but empty field ends here without a call to the writer.
  if (text->text.empty()) return;
  // The pointer belongs to `text` and ends with this function, so a writer that keeps the
  // characters has to copy them.
  WritePanelText(text->small ? smallFont : font, px, py, text->colour, text->text.c_str());
}
