#include "compute/bounded_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace compute {
namespace {

TEST(BoundedDraw, EveryValueHasTheSameNumberOfHalves) {
  for (uint32_t s : {1U, 2U, 3U, 5U, 7U, 10U, 1000U, 40000U, 65535U, 65536U}) {
    std::vector<int64_t> halves(s, 0);
    for (uint32_t half = 0; half < 65536; ++half) {
      if (const auto value = BoundedDraw::from_half(half, s)) {
        ASSERT_LT(*value, s);
        ++halves[*value];
      }
    }
    const int64_t each = 65536 / s;  // the largest number every value can have
    for (uint32_t v = 0; v < s; ++v) EXPECT_EQ(halves[v], each) << "s = " << s << ", value " << v;
  }
}

TEST(BoundedDraw, WordsRejectOnlyBelowTheRemainder) {
  // For s = 3 the remainder 2^32 mod 3 is 1: exactly one word is rejected.
  int64_t rejected = 0;
  for (uint64_t word = 0; word < (uint64_t{1} << 32); word += 65537) rejected += BoundedDraw::from_word(static_cast<uint32_t>(word), 3) ? 0 : 1;
  EXPECT_EQ(rejected, 1);  // the word 0 (product 0, low part 0 < 1)
  EXPECT_EQ(BoundedDraw::from_word(0xFFFFFFFFU, 3), 2U);
  EXPECT_EQ(BoundedDraw::from_word(0xFFFFFFFFU, uint64_t{1} << 32), 0xFFFFFFFFU);
}

// Counts of up_to(n) over many draws against the uniform, by chi-square with
// n + 1 classes (or 8 classes of the value mod 8 for large n).
double chi_square(uint64_t n, int draws, uint64_t seed) {
  CounterGenerator generator(seed, CounterStreamId::kSteepnessTest, 7);
  BoundedDraw draw(generator);
  const uint64_t classes = n < 16 ? n + 1 : 8;
  std::vector<double> count(classes, 0.0);
  for (int d = 0; d < draws; ++d) {
    const uint64_t value = draw.up_to(n);
    EXPECT_LE(value, n);
    count[n < 16 ? value : value % 8] += 1;
  }
  double sum = 0;
  for (uint64_t c = 0; c < classes; ++c) {
    // For large n the classes of value mod 8 are equal up to 8 / (n + 1).
    const double expected = draws / static_cast<double>(classes);
    sum += (count[c] - expected) * (count[c] - expected) / expected;
  }
  return sum;
}

TEST(BoundedDraw, DrawsLookUniformAtEveryWidth) {
  // Widths: halves (n < 2^16), whole words, pairs of words. The 0.999
  // quantiles of chi-square with 1, 2, 6, 7 degrees of freedom are 10.8,
  // 13.8, 22.5, 24.3; fixed seeds.
  EXPECT_LT(chi_square(1, 20000, 1), 10.8);
  EXPECT_LT(chi_square(2, 20000, 2), 13.8);
  EXPECT_LT(chi_square(6, 20000, 3), 24.3);
  EXPECT_LT(chi_square((uint64_t{1} << 16) + 7, 20000, 4), 24.3);
  EXPECT_LT(chi_square(uint64_t{3} << 40, 20000, 5), 24.3);
  CounterGenerator generator(1, CounterStreamId::kSteepnessTest, 1);
  BoundedDraw draw(generator);
  EXPECT_EQ(draw.up_to(0), 0U);
}

TEST(BoundedDraw, LargestCountsStayInRange) {
  CounterGenerator generator(9, CounterStreamId::kSteepnessTest, 3);
  BoundedDraw draw(generator);
  const uint64_t largest = (uint64_t{1} << 63) - 1;
  bool upper_half = false;
  for (int d = 0; d < 200; ++d) {
    const uint64_t value = draw.up_to(largest);
    EXPECT_LE(value, largest);
    upper_half = upper_half || value > largest / 2;
  }
  EXPECT_TRUE(upper_half);
}

}  // namespace
}  // namespace compute
