// Tests of the Monte Carlo tallies: counts filed under their length and
// number, cell-by-cell addition, and the distributions read from them.
#include "core/length_tally.h"

#include <gtest/gtest.h>

#include <memory>

namespace core {
namespace {

using compute::kMaxSetsOfOneSize;

TEST(LengthTally, CountsEachLengthUnderItsNumber) {
  const auto tally = std::make_unique<LengthTally>();
  // Lengths 5 and up are beyond n - 1 = 4 and must not be tallied; a count of
  // 0 adds nothing.
  tally->add({3, 10, 0, 1, 7, 7, 7, 7, 7, 7, 7, 7}, 5);
  tally->add({3, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 5);
  tally->add({0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 5);

  auto expected = std::make_unique<LengthTally>();
  expected->counts[0][2] = 2;
  expected->counts[1][9] = 1;
  expected->counts[1][0] = 2;
  expected->counts[3][0] = 2;
  EXPECT_TRUE(tally->counts == expected->counts);

  const std::vector<Distribution> d = tally->distributions(5);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0], (Distribution{{3, 2}}));
  EXPECT_EQ(d[1], (Distribution{{1, 2}, {10, 1}}));
  EXPECT_TRUE(d[2].empty());
  EXPECT_EQ(d[3], (Distribution{{1, 2}}));
}

TEST(LengthTally, AddsTalliesCellByCell) {
  auto a = std::make_unique<LengthTally>();
  auto b = std::make_unique<LengthTally>();
  a->counts[0][0] = 4;
  a->counts[11][kMaxSetsOfOneSize - 1] = 2;
  b->counts[0][0] = 5;
  b->counts[5][1715] = 3;
  b->counts[11][kMaxSetsOfOneSize - 1] = -1;
  LengthTally& result = (*a += *b);
  EXPECT_EQ(&result, a.get());
  EXPECT_EQ(a->counts[0][0], 9);
  EXPECT_EQ(a->counts[5][1715], 3);
  EXPECT_EQ(a->counts[11][kMaxSetsOfOneSize - 1], 1);
  EXPECT_EQ(b->counts[0][0], 5);
  const std::vector<Distribution> d = a->distributions(13);
  EXPECT_EQ(d[5], (Distribution{{1716, 3}}));
  EXPECT_EQ(d[11], (Distribution{{1716, 1}}));
}

}  // namespace
}  // namespace core
