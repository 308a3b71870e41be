#include "colony/economy.h"

#include <algorithm>

#include "platform/base/checked_convert.h"

ColonyEconomy Economy;

namespace {

std::int32_t Visitors(std::int32_t base, float percent, float t) {
  return std::max(TruncateToRange<std::int32_t>((1.0f + percent) * static_cast<float>(base) * t), std::int32_t{0});
}

}  // namespace

void RecomputeVisitors(float t) {
  ColonyEconomy& e = Economy;
  e.tourists = Visitors(e.touristsBase, e.touristsPercent, t);
  e.prisoners = Visitors(e.prisonersBase, e.prisonersPercent, t);
  e.maxPrisoners = Visitors(e.maxPrisonersBase, e.maxPrisonersPercent, t);
}
