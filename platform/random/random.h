// The game's one random generator: values 0 to 32767, as the game's rules expect.
// The C library's rand() has another range here and is never used; game code calls
// platform::rand() and platform::srand(). Tests install a scripted source
// (scripted_random.h).
#pragma once

namespace platform {

constexpr int kRandMax = 32767;

int rand();
void srand(unsigned seed);

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual int Next() = 0;  // 0 .. kRandMax
  virtual void Seed(unsigned seed) = 0;
};

// Installs a source for rand() and srand(); nullptr goes back to the built-in generator.
void SetRandomSource(RandomSource* source);

// The built-in generator: a 32-bit linear congruential sequence whose bits 16 to 30
// are the value. Seeded with 1 until srand() is called.
class LinearRandom final : public RandomSource {
 public:
  int Next() override;
  void Seed(unsigned seed) override { state_ = seed; }

 private:
  unsigned state_ = 1;
};

}  // namespace platform
