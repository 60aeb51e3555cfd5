// Tests of the Monte Carlo tallies: counts filed under their length and
// number, addition of tallies of different extents, and the distributions
// read from them.
#include "core/length_tally.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace core {
namespace {

TEST(LengthTally, CountsEachLengthUnderItsNumber) {
  LengthTally tally;
  // Lengths 5 and up are beyond n - 1 = 4 and must not be tallied; a count of
  // 0 adds nothing.
  tally.add(std::array<int32_t, 12>{3, 10, 0, 1, 7, 7, 7, 7, 7, 7, 7, 7}, 5);
  tally.add(std::array<int32_t, 12>{3, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 5);
  tally.add(std::array<int32_t, 12>{0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 5);
  EXPECT_EQ(tally.matrices(1, 3), 2);
  EXPECT_EQ(tally.matrices(2, 10), 1);
  EXPECT_EQ(tally.matrices(5, 7), 0);

  const std::vector<Distribution> d = tally.distributions(5);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0], (Distribution{{3, 2}}));
  EXPECT_EQ(d[1], (Distribution{{1, 2}, {10, 1}}));
  EXPECT_TRUE(d[2].empty());
  EXPECT_EQ(d[3], (Distribution{{1, 2}}));
}

TEST(LengthTally, AddsTalliesOfDifferentExtents) {
  LengthTally a, b, empty;
  a.add(std::vector<int64_t>{1, 0, 0}, 4);
  a.add(std::vector<int64_t>{1, 0, 0}, 4);
  // A count far beyond any other, as the largest sets of 32 species give, is
  // kept apart and still comes out in order.
  b.add(std::vector<int64_t>{1, 601080390, 2}, 4);
  b.add(std::vector<int64_t>{5, 0, 2}, 4);
  b.add(std::vector<int64_t>{0, LengthTally::kDenseCounts, 0}, 4);
  EXPECT_EQ(b.matrices(2, 601080390), 1);
  LengthTally& result = (a += b);
  EXPECT_EQ(&result, &a);
  a += empty;
  EXPECT_EQ(a.distributions(4),
            (std::vector<Distribution>{{{1, 3}, {5, 1}}, {{LengthTally::kDenseCounts, 1}, {601080390, 1}}, {{2, 2}}}));
  EXPECT_EQ(b.matrices(1, 1), 1);  // the addend is left alone
  empty += a;
  EXPECT_EQ(empty.distributions(4), a.distributions(4));
}

}  // namespace
}  // namespace core
