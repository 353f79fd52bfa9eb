// Random source: the seeded generator repeats exactly and keeps each call's range; the default
// goes to the C library; an installed source takes over both calls.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using engine::SeededRandomSource;

std::vector<long> draws(engine::RandomSource& r, int n) {
  std::vector<long> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(static_cast<long>(r.arc4random()));
    out.push_back(r.lrand48());
  }
  return out;
}

TEST(RandomTest, SameSeedRepeatsExactlyAndOtherSeedsDiffer) {
  SeededRandomSource a(20240101), b(20240101), c(20240102);
  const auto first = draws(a, 200);
  EXPECT_EQ(first, draws(b, 200));
  EXPECT_NE(first, draws(c, 200));
}

TEST(RandomTest, SeededSequenceIsTheSameOnEveryPlatform) {
  // The generator is splitmix64: its published first outputs for seed 0 are
  // e220a8397b1dcdaf, 6e789e6aa1b965f4, 06c45d188009454f. arc4random takes the top 32 bits,
  // lrand48 the top 31.
  SeededRandomSource r(0);
  EXPECT_EQ(r.arc4random(), 0xe220a839u);
  EXPECT_EQ(r.lrand48(), 0x6e789e6aL >> 1);
  EXPECT_EQ(r.arc4random(), 0x06c45d18u);
}

TEST(RandomTest, SeededValuesKeepTheirRanges) {
  SeededRandomSource r(7);
  uint32_t arcBits = 0;
  long lrandBits = 0;
  for (int i = 0; i < 2000; ++i) {
    arcBits |= r.arc4random();
    long v = r.lrand48();
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 1L << 31);
    lrandBits |= v;
  }
  EXPECT_EQ(arcBits, 0xFFFFFFFFu);  // all 32 bits are used
  EXPECT_EQ(lrandBits, (1L << 31) - 1);
}

TEST(RandomTest, InstalledSourceServesBothCallsUntilRemoved) {
  SeededRandomSource installed(99), reference(99);
  engine::setRandomSource(&installed);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(engine::randomArc4(), reference.arc4random());
    EXPECT_EQ(engine::randomLrand48(), reference.lrand48());
  }
  engine::setRandomSource(nullptr);

  // Without a source, lrand48 is the C library's own sequence.
  srand48(4242);
  std::vector<long> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(lrand48());
  srand48(4242);
  std::vector<long> got;
  for (int i = 0; i < 10; ++i) got.push_back(engine::randomLrand48());
  EXPECT_EQ(got, expected);
}

TEST(RandomTest, DefaultArc4UsesAllBits) {
  engine::setRandomSource(nullptr);
  uint32_t orBits = 0, andBits = 0xFFFFFFFFu;
  for (int i = 0; i < 256; ++i) {
    uint32_t v = engine::randomArc4();
    orBits |= v;
    andBits &= v;
  }
  // 256 draws of system entropy leave no bit always clear or always set (chance ~2^-250).
  EXPECT_EQ(orBits, 0xFFFFFFFFu);
  EXPECT_EQ(andBits, 0u);
}

}  // namespace
