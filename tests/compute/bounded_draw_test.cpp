#include "compute/bounded_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace compute {
namespace {

TEST(BoundedDraw, EveryValueHasTheSameNumberOfBitPatterns) {
  for (int width : {8, 16}) {
    const uint32_t patterns = uint32_t{1} << width;
    for (uint32_t s : {2U, 3U, 5U, 7U, 10U, 64U, 200U, 256U, 1000U, 40000U, 65535U, 65536U}) {
      if (s > patterns) continue;
      BoundedDraw::Bound bound{s, patterns % s, width};
      std::vector<int64_t> preimages(s, 0);
      for (uint32_t x = 0; x < patterns; ++x) {
        if (const auto value = BoundedDraw::from_candidate(x, bound)) {
          ASSERT_LT(*value, s);
          ++preimages[*value];
        }
      }
      const int64_t each = patterns / s;  // the largest number every value can have
      for (uint32_t v = 0; v < s; ++v) EXPECT_EQ(preimages[v], each) << "width " << width << ", s = " << s << ", value " << v;
    }
  }
}

TEST(BoundedDraw, BoundsPickTheWidthAndTheRemainder) {
  EXPECT_EQ(BoundedDraw::bound_of(0).width, 0);
  EXPECT_EQ(BoundedDraw::bound_of(63).width, 8);
  EXPECT_EQ(BoundedDraw::bound_of(63).floor, 0U);
  EXPECT_EQ(BoundedDraw::bound_of(64).width, 16);
  EXPECT_EQ(BoundedDraw::bound_of(2).floor, 1U);  // 2^8 mod 3
  EXPECT_EQ(BoundedDraw::bound_of(65535).width, 16);
  EXPECT_EQ(BoundedDraw::bound_of(65536).width, 32);
  EXPECT_EQ(BoundedDraw::bound_of(uint64_t{1} << 32).width, 64);
  // For s = 3 on words the remainder 2^32 mod 3 is 1: only the word 0 is rejected.
  const BoundedDraw::Bound three = {3, (uint64_t{1} << 32) % 3, 32};
  EXPECT_FALSE(BoundedDraw::from_candidate(0, three).has_value());
  EXPECT_EQ(BoundedDraw::from_candidate(1, three), 0U);
  EXPECT_EQ(BoundedDraw::from_candidate(0xFFFFFFFFU, three), 2U);
  // On pairs of words the top 2^64 mod s values are rejected.
  const BoundedDraw::Bound wide = BoundedDraw::bound_of(uint64_t{3} << 40);
  EXPECT_FALSE(BoundedDraw::from_candidate(~uint64_t{0}, wide).has_value());
  EXPECT_EQ(BoundedDraw::from_candidate(uint64_t{0} - wide.floor - 1, wide), (uint64_t{0} - wide.floor - 1) % wide.s);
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
  // Widths: 8 bits (n < 64), 16 bits (n < 2^16), whole words, pairs of words. The 0.999
  // quantiles of chi-square with 1, 2, 6, 7 degrees of freedom are 10.8,
  // 13.8, 22.5, 24.3; fixed seeds.
  EXPECT_LT(chi_square(1, 20000, 1), 10.8);
  EXPECT_LT(chi_square(2, 20000, 2), 13.8);
  EXPECT_LT(chi_square(6, 20000, 3), 24.3);
  EXPECT_LT(chi_square(63, 20000, 6), 24.3);
  EXPECT_LT(chi_square(71, 20000, 7), 24.3);
  EXPECT_LT(chi_square((uint64_t{1} << 16) + 7, 20000, 4), 24.3);
  EXPECT_LT(chi_square(uint64_t{3} << 40, 20000, 5), 24.3);
  CounterGenerator generator(1, CounterStreamId::kSteepnessTest, 1);
  BoundedDraw draw(generator);
  EXPECT_EQ(draw.up_to(0), 0U);
}

TEST(BoundedDraw, DrawingEachInTurnGivesTheDrawsOneByOne) {
  std::vector<BoundedDraw::Bound> bounds;
  for (uint64_t n : {0ULL, 1ULL, 2ULL, 63ULL, 64ULL, 3ULL, 70000ULL, 5ULL, 1ULL << 40, 7ULL, 65535ULL, 2ULL}) {
    for (int copies = 0; copies < 5; ++copies) bounds.push_back(BoundedDraw::bound_of(n));
  }
  CounterGenerator one_generator(5, CounterStreamId::kSteepnessTest, 2);
  CounterGenerator all_generator(5, CounterStreamId::kSteepnessTest, 2);
  BoundedDraw one(one_generator);
  BoundedDraw all(all_generator);
  std::vector<int64_t> drawn(bounds.size());
  for (int round = 0; round < 50; ++round) {
    all.draw_each(std::span<const BoundedDraw::Bound>(bounds), [](const BoundedDraw::Bound& b) -> const BoundedDraw::Bound& { return b; },
                  [&drawn](std::size_t k, uint64_t value) { drawn[k] = static_cast<int64_t>(value); });
    for (std::size_t k = 0; k < bounds.size(); ++k) ASSERT_EQ(static_cast<uint64_t>(drawn[k]), one.draw(bounds[k]));
  }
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
