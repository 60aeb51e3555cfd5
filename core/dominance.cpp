// Win counts and contests to a competition matrix (see dominance.h).
#include "core/dominance.h"

#include <limits>
#include <string>

namespace core {

WinCounts tally_contests(int32_t species, std::span<const Contest> contests) {
  WinCounts wins(species);
  for (const Contest& c : contests) {
    if (c.winner < 1 || c.winner > species || c.loser < 1 || c.loser > species) {
      throw std::invalid_argument("a contest names a species out of 1.." + std::to_string(species));
    }
    if (c.count < 0) throw std::invalid_argument("a contest count is negative");
    // A contest of a species with itself is accepted and summed on the diagonal, which
    // dominance_matrix leaves out.
    int64_t& cell = wins(c.winner, c.loser);
    // The room left is compared before adding, because signed overflow is undefined. With the cell
    // 5 below the limit, a count of 5 passes and 6 throws.
    if (c.count > std::numeric_limits<int64_t>::max() - cell) {
      throw std::overflow_error("the contests of one pair add up to more than 9223372036854775807");
    }
    cell += c.count;
  }
  return wins;
}

CompetitionTable dominance_matrix(const WinCounts& wins, DominanceRule rule) {
  const int32_t n = wins.species();
  CompetitionTable table(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      // Tested before the diagonal is skipped, so a negative count there throws too.
      if (wins(i, j) < 0) throw std::invalid_argument("a win count is negative");
      if (i == j) continue;
      // Wins of 3 against 2 give 1 and 0 by majority, but 1 and 1 by any.
      const bool beats = rule == DominanceRule::majority ? wins(i, j) > wins(j, i) : wins(i, j) >= 1;
      table(i, j) = beats ? 1 : 0;
    }
  }
  return table;
}

}  // namespace core
