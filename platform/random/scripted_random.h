// The random facet's headless twin: a scripted sequence of values for tests.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/random/random.h"

namespace platform {

// Plays a list of values in turn, from the start again when it runs out; records seeds.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
  int Next() override;
  void Seed(unsigned seed) override { seeds.push_back(seed); }
  std::vector<unsigned> seeds;

 private:
  std::vector<int> values_;
  size_t next_ = 0;
};

}  // namespace platform
