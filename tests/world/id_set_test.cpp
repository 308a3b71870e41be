#include "world/id_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace {

// Long runs of inserts and erases over a few hundred ids (so that runs of the table collide
// and wrap around its end, and erasing moves ids back) answer as an ordered set does.
TEST(IdSet, InsertsAndErasesAnswerAsASetDoes) {
  std::mt19937 random(28);
  IdSet ids;
  std::set<std::int32_t> expected;
  for (int step = 0; step < 200000; ++step) {
    // Ids near 0, the extremes and 0 itself (the value of an empty slot).
    std::int32_t id = static_cast<std::int32_t>(random() % 600) - 300;
    if (random() % 50 == 0) id = random() % 2 != 0 ? INT32_MIN : INT32_MAX;
    switch (random() % 3) {
      case 0:
      case 1:
        ids.Insert(id);
        expected.insert(id);
        break;
      default:
        ids.Erase(id);
        expected.erase(id);
        break;
    }
    if (step % 1000 == 0) {
      for (std::int32_t k = -310; k <= 310; ++k) ASSERT_EQ(ids.Contains(k), expected.count(k) != 0) << k << " " << step;
      ASSERT_EQ(ids.Contains(INT32_MIN), expected.count(INT32_MIN) != 0);
      ASSERT_EQ(ids.Contains(INT32_MAX), expected.count(INT32_MAX) != 0);
    }
    ASSERT_EQ(ids.Size(), expected.size());
    if (step % 50000 == 49999) {
      ids.Clear();
      expected.clear();
      ASSERT_FALSE(ids.Contains(0));
    }
  }
}

}  // namespace
