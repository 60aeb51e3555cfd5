// Tests of the exact counts' nearest doubles: every width of count, and the
// ties that round to even, the same on every build, whatever its widest floating type.
#include "compute/exact_count.h"

#include <gtest/gtest.h>

#include <cmath>

namespace compute {
namespace {

TEST(ExactCountToDouble, NearestTiesToEvenAtEveryWidth) {
  const ExactCount one = 1;
  const ExactCount odd53 = (one << 53) + 1;  // needs 54 bits: halfway between two doubles
  const struct {
    ExactCount count;
    double nearest;
  } cases[] = {
      {0, 0.0},
      {12345, 12345.0},
      {(one << 64) - 1, 0x1p64},
      {(one << 64) + 1, 0x1p64},
      {odd53 << 100, 0x1p153},                                  // a tie: to the even neighbour below
      {(odd53 << 100) + 1, std::ldexp(double((one << 53) + 2), 100)},  // just above the tie
      {((one << 53) + 3) << 120, std::ldexp(double((one << 53) + 4), 120)},  // a tie: to even, above
      {(one << 255) + (one << 202), 0x1p255},  // half an ulp above: a tie, to even
      {~ExactCount(0), 0x1p256},
      {exact_binomial(64, 32), 1832624140942590534.0},
  };
  for (const auto& c : cases) EXPECT_EQ(to_double(c.count), c.nearest) << to_decimal(c.count);
}

}  // namespace
}  // namespace compute
