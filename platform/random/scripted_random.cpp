/*
 * Hands out a scripted list in a circle, each value clamped to 0..kRandMax.
 */
#include "platform/random/scripted_random.h"

namespace platform {

int ScriptedRandom::Next() {
  // This also keeps the modulo below from dividing by zero.
  if (values_.empty()) return 0;
  const int v = values_[next_];
  next_ = (next_ + 1) % values_.size();
  return v < 0 ? 0 : (v > kRandMax ? kRandMax : v);
}

}  // namespace platform
