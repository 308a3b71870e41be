/*
 * Sends rand() and srand() to the installed source, or else to one built-in generator.
 */
#include "platform/random/random.h"

namespace platform {
namespace {

LinearRandom g_builtIn;
RandomSource* g_source = nullptr;

RandomSource& Source() { return g_source ? *g_source : g_builtIn; }

}  // namespace

int LinearRandom::Next() {
  // Unsigned arithmetic wraps modulo 2^32, as the sequence needs. From seed 1 the state becomes
  // 2745024, which gives the value 41.
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

void SetRandomSource(RandomSource* source) { g_source = source; }
int rand() { return Source().Next(); }
void srand(unsigned seed) { Source().Seed(seed); }

}  // namespace platform
