#include "core/pair_census.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace core {
namespace {

TEST(PairCensus, CountsContestsAndSortsPairsIntoUnknownTiedAndDecided) {
  // 1 beat 2 three times and lost once; 1 and 3 tied 2-2; 2 and 3 never met;
  // 4 met no one. The diagonal's 9 is not a contest.
  WinCounts wins(4);
  wins(1, 1) = 9;
  wins(1, 2) = 3;
  wins(2, 1) = 1;
  wins(1, 3) = 2;
  wins(3, 1) = 2;
  const PairCensus census = pair_census(wins);
  EXPECT_EQ(census.individuals, 4);
  EXPECT_EQ(census.contests, 8);
  EXPECT_EQ(census.pairs, 6);
  EXPECT_EQ(census.known_pairs, 2);
  EXPECT_EQ(census.tied_pairs, 1);
  EXPECT_EQ(census.decided_pairs, 1);
  EXPECT_EQ(census.unknown_pairs, 4);
  EXPECT_DOUBLE_EQ(census.unknown_share(), 4.0 / 6.0);
}

TEST(PairCensus, GroupsTooSmallToHavePairs) {
  for (int32_t n : {0, 1}) {
    const PairCensus census = pair_census(WinCounts(n));
    EXPECT_EQ(census.pairs, 0);
    EXPECT_EQ(census.unknown_share(), 0.0);
  }
}

TEST(PairCensus, AContestTotalBeyondSixtyFourBitsIsExact) {
  // Each pair at the most a count holds, 2^63 - 1: the total passes 2^63 with
  // the second pair and 2^64 with the third.
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  WinCounts wins(3);
  wins(1, 2) = kMost;
  wins(2, 3) = 1;
  EXPECT_EQ(pair_census(wins).contests, ExactCount(1) << 63);
  wins(3, 2) = kMost - 1;
  wins(1, 3) = kMost / 2;
  wins(3, 1) = kMost / 2 + 1;
  const PairCensus census = pair_census(wins);
  EXPECT_EQ(census.contests, ExactCount(kMost) * 3);
  EXPECT_EQ(to_decimal(census.contests), "27670116110564327421");
  EXPECT_EQ(census.tied_pairs, 0);
  EXPECT_EQ(census.decided_pairs, 3);
}

TEST(PairCensus, ANegativeCountIsRefused) {
  WinCounts wins(2);
  wins(2, 1) = -1;
  EXPECT_THROW(pair_census(wins), std::invalid_argument);
}

}  // namespace
}  // namespace core
