// The one source of randomness: the C library by default, a seeded generator for tests and runs
// that must repeat.
#pragma once

#include <cstdint>

namespace engine {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly distributed unsigned 32-bit value (the contract of arc4random).
  virtual uint32_t arc4random() = 0;
  // A non-negative value in [0, 2^31) (the contract of lrand48).
  virtual long lrand48() = 0;
};

// Deterministic generator: the same seed gives the same sequence on every platform.
class SeededRandomSource : public RandomSource {
 public:
  // Starts the sequence of seed.
  explicit SeededRandomSource(uint64_t seed);
  uint32_t arc4random() override;
  long lrand48() override;

 private:
  uint64_t state_;
};

// Installs a source (not owned); nullptr restores the C library.
void setRandomSource(RandomSource* source);

// The C library's arc4random (from the system's entropy where the C library lacks it), unless a
// source is installed.
uint32_t randomArc4();
// The C library's lrand48, unless a source is installed.
long randomLrand48();

}  // namespace engine
