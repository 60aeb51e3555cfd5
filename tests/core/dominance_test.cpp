// Tests of core/dominance.h: the rules and the contest tally.
#include "core/dominance.h"

#include <gtest/gtest.h>

#include <vector>

namespace core {
namespace {

WinCounts counts_of(std::vector<std::vector<int64_t>> rows) {
  WinCounts w(static_cast<int32_t>(rows.size()));
  for (int32_t i = 1; i <= w.species(); ++i) {
    // The literal rows count from 0 and the species from 1; the rows must form a square.
    for (int32_t j = 1; j <= w.species(); ++j) w(i, j) = rows[i - 1][j - 1];
  }
  return w;
}

// Flattens the table row by row, so that a whole result can be compared with one flat list.
std::vector<int32_t> cells_of(const CompetitionTable& t) {
  std::vector<int32_t> cells;
  for (int32_t i = 1; i <= t.species(); ++i) {
    for (int32_t j = 1; j <= t.species(); ++j) cells.push_back(t(i, j));
  }
  return cells;
}

TEST(DominanceMatrix, RulesOnWinsTiesAndUnmetPairs) {
  // 1 beat 2 five times to two; 1 and 3 tied; 2 beat 3 once, never lost;
  // the diagonal's 9 is ignored.
  const WinCounts wins = counts_of({{9, 5, 2}, {2, 0, 1}, {2, 0, 0}});
  // The majority rule needs strictly more wins than losses, so the 2 to 2 tie of species 1 and 3
  // leaves both cells 0. Under the other rule one win is enough, and both cells become 1, as do
  // both cells of the 5 to 2 pair.
  EXPECT_EQ(cells_of(dominance_matrix(wins, DominanceRule::majority)), (std::vector<int32_t>{0, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(cells_of(dominance_matrix(wins, DominanceRule::any)), (std::vector<int32_t>{0, 1, 1, 1, 0, 1, 1, 0, 0}));
}

TEST(DominanceMatrix, RefusesNegativeCounts) {
  EXPECT_THROW(dominance_matrix(counts_of({{0, -1}, {0, 0}}), DominanceRule::majority), std::invalid_argument);
}

TEST(TallyContests, SumsPerOrderedPairAndRefusesBadLines) {
  const std::vector<Contest> contests{{1, 2, 1}, {2, 1, 3}, {1, 2, 4}, {3, 1, 0}};
  const WinCounts wins = tally_contests(3, contests);
  // The two lines for 1 over 2 add up to 1 + 4 = 5, while 2 over 1 is kept apart as 3. A line with
  // 0 wins is accepted and changes nothing.
  EXPECT_EQ(wins, counts_of({{0, 5, 0}, {3, 0, 0}, {0, 0, 0}}));

  const std::vector<Contest> out_of_range{{1, 4, 1}};
  EXPECT_THROW(tally_contests(3, out_of_range), std::invalid_argument);
  const std::vector<Contest> negative{{1, 2, -1}};
  EXPECT_THROW(tally_contests(3, negative), std::invalid_argument);
  // The counts are valid one by one; only their sum exceeds 64 bits, which has to be reported as
  // an overflow and not as a bad argument.
  const std::vector<Contest> too_many{{1, 2, INT64_MAX}, {1, 2, 1}};
  EXPECT_THROW(tally_contests(3, too_many), std::overflow_error);
}

}  // namespace
}  // namespace core
