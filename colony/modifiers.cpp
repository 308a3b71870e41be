/*
 * Turns one named effect into changes of stored figures: the amount times the sign goes into an
 * absolute or a percent part, so a later call with the opposite sign can take it out again. The
 * goods' names are tested first, then the three building figures, whose current values are
 * recomputed at once, then the colony's own figures. Ratings only collect their parts here; the
 * monthly update makes the effective values from them. The name tests are independent of each
 * other, so none of them ends the call.
 */
#include "colony/modifiers.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "colony/colony_state.h"
#include "colony/economy.h"
#include "gamedata/building_types.h"
#include "platform/base/checked_convert.h"

namespace {

constexpr float kPercent = 0.01f;

// Whether the name is "<stem>_<suffix>" or "_<stem>_<suffix>", without regard to case.
bool NamedFor(const char* name, const char* stem, const char* suffix) {
  // A longer pair is cut to 159 characters and still ends with a zero, so the comparisons stay
  // inside the buffer.
  char word[160];
  std::snprintf(word, sizeof word, "%s_%s", stem, suffix);
  if (name[0] == '_' && strcasecmp(name + 1, word) == 0) return true;
  return strcasecmp(name, word) == 0;
}

std::int32_t Whole(float value) { return TruncateToRange<std::int32_t>(value); }

// Two 32-bit figures are added in 64 bits, so the sum cannot wrap before it is clamped.
std::int32_t SumClamped(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// Absolute parts take the amount, percent parts the amount x 0.01.
template <class Absolute>
void AddPart(const Modifier& m, float sign, Absolute& absolute, float& percent) {
  // A percent modifier of 15 adds 0.15 with sign +1 and takes off 0.15 with -1. The type of the
  // absolute part is tested at compile time: a float keeps the fraction, an integer takes only the
  // whole part of the signed amount.
  if (m.isPercent) {
    percent += sign * m.value * kPercent;
  } else if constexpr (std::is_same_v<Absolute, float>) {
    absolute += sign * m.value;
  } else {
    absolute = SumClamped(absolute, Whole(sign * m.value));
  }
}

// The percent part scales the basic figure only: basic 1000, percent 0.1 and absolute 50 give
// 1150.
void UpdateCost(ModifiedValue<float>& v) { v.current = std::max((1.0f + v.percent) * v.basic + v.absolute, 0.0f); }

void UpdateDays(ModifiedValue<std::int32_t>& v) {
  // The scaled days become whole before the absolute part is added: basic 30 with percent -0.25
  // gives 22.5, so 22, and an absolute part of -2 leaves 20.
  const std::int32_t scaled = Whole((1.0f + v.percent) * static_cast<float>(v.basic));
  v.current = std::max(SumClamped(scaled, v.absolute), std::int32_t{0});
}

// The building types a modifier targets: every type for -1, else the first with that id.
template <class Change>
void ForTargetTypes(const Modifier& m, Change change) {
  if (m.targetTypeId == -1) {
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i) change(BuildingTypes[i]->costTimeLife);
    return;
  }
  // An id that no building type carries gives a negative index, and nothing changes.
  const std::int32_t index = FindBuildingTypeById(m.targetTypeId);
  if (index >= 0) change(BuildingTypes[index]->costTimeLife);
}

// The loops do not stop at a match, so goods that share a name all take the modifier. The weapons'
// parts are read by MakeWeapons in the monthly update.
void ApplyToGoods(const Modifier& m, float sign) {
  for (std::int32_t i = 0; i < Economy.resourceCount; ++i) {
    ResourceType& r = Economy.resources[i];
    if (NamedFor(m.name, r.name, "price")) AddPart(m, sign, r.priceAbsolute, r.pricePercent);
    if (NamedFor(m.name, r.name, "extraction")) AddPart(m, sign, r.extractionAbsolute, r.extractionPercent);
  }
  for (std::int32_t i = 0; i < WeaponTypeCount; ++i) {
    WeaponType& w = WeaponTypes[i];
    if (NamedFor(m.name, w.name, "production")) AddPart(m, sign, w.productionAbsolute, w.productionPercent);
  }
}

}  // namespace

bool ModifierNameIs(const char* name, const char* word) {
  // One leading underscore is skipped and no more, so "__Cost" does not match "Cost".
  if (name[0] == '_') ++name;
  return std::strcmp(name, word) == 0;
}

void ApplyModifier(const Modifier& m, float sign) {
  const bool global = m.targetTypeId == -1;
  if (global) ApplyToGoods(m, sign);

  if (ModifierNameIs(m.name, "Cost")) {
    ForTargetTypes(m, [&](CostTimeLife& ctl) {
      AddPart(m, sign, ctl.cost.absolute, ctl.cost.percent);
      UpdateCost(ctl.cost);
    });
  }
  if (ModifierNameIs(m.name, "Build_time")) {
    ForTargetTypes(m, [&](CostTimeLife& ctl) {
      AddPart(m, sign, ctl.buildTime.absolute, ctl.buildTime.percent);
      UpdateDays(ctl.buildTime);
    });
  }
  if (ModifierNameIs(m.name, "Service_life")) {
    ForTargetTypes(m, [&](CostTimeLife& ctl) {
      AddPart(m, sign, ctl.serviceLife.absolute, ctl.serviceLife.percent);
      UpdateDays(ctl.serviceLife);
    });
  }

  ColonyEconomy& e = Economy;
  ColonyFiguresState& s = ColonyState;
  if (global) {
    if (ModifierNameIs(m.name, "Tourists")) AddPart(m, sign, e.touristsBase, e.touristsPercent);
    if (ModifierNameIs(m.name, "Prisoners")) AddPart(m, sign, e.prisonersBase, e.prisonersPercent);
    if (ModifierNameIs(m.name, "Maxprisoners")) AddPart(m, sign, e.maxPrisonersBase, e.maxPrisonersPercent);
    if (ModifierNameIs(m.name, "Morale")) AddPart(m, sign, s.baseStats[kMorale], s.percent[1]);
    if (ModifierNameIs(m.name, "Attraction")) AddPart(m, sign, s.baseStats[kAttraction], s.percent[2]);
    if (ModifierNameIs(m.name, "Environment")) AddPart(m, sign, s.baseStats[kEnvironment], s.percent[3]);
  }
  // The whole part is taken before the sign, so 7.9 adds 7 and later takes off the same 7.
  if (ModifierNameIs(m.name, "Storage")) e.storage += sign * static_cast<float>(Whole(m.value));
  if (global && ModifierNameIs(m.name, "Funds")) {
    if (m.isPercent) {
      // The percentage works on the funds held at that moment: 10 percent turns 1000 into 1100,
      // and the same with -1 then gives 990.
      s.funds = s.funds * (1.0f + sign * m.value * kPercent);
    } else {
      s.funds += sign * m.value;
    }
  }
}

void ApplyModifierGlobal(const Modifier& modifier) { ApplyModifier(modifier, 1.0f); }
