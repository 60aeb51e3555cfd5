// Laying out an observed group for the index kernels.
#include "core/index_tables.h"

#include <vector>

namespace core {

// Reads the 1-based win counts pair by pair, i below j, and lays them out 0-based for the kernels.
// Each function puts its pairs through pair_contests, so a negative count or an overflowing sum
// throws before a result is returned.
ScoreTable observed_score_table(const WinCounts& wins, ScoreMethod method) {
  const int32_t n = wins.species();
  ScoreTable table(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) table.set_pair(i - 1, j - 1, wins(i, j), pair_contests(wins, i, j), method);
  }
  return table;
}

TriadBoard observed_triad_board(const WinCounts& wins) {
  const int32_t n = wins.species();
  TriadBoard board(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      // Called only for its checks on the counts; the sum itself is not used.
      pair_contests(wins, i, j);
      if (wins(i, j) != wins(j, i)) board.add_decided_pair(i - 1, j - 1);
    }
  }
  // All pairs go in before seal() and directions are set after it, hence the two passes.
  board.seal();
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      if (wins(i, j) > wins(j, i)) board.set_direction(i - 1, j - 1);
      if (wins(j, i) > wins(i, j)) board.set_direction(j - 1, i - 1);
    }
  }
  return board;
}

LinearityNumerator observed_linearity(const WinCounts& wins) {
  const int32_t n = wins.species();
  std::vector<int32_t> twice(static_cast<std::size_t>(n), 0);
  int64_t unknown = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      const int64_t contests = pair_contests(wins, i, j);
      auto& first = twice[static_cast<std::size_t>(i - 1)];
      auto& second = twice[static_cast<std::size_t>(j - 1)];
      if (contests == 0) ++unknown;
      // Points are doubled to stay whole: a tie or an unknown pair gives 1 to each side. If 1
      // beats 2, 2 beats 3, and 1 and 3 never met, twice is {3, 2, 1}.
      if (contests == 0 || wins(i, j) == wins(j, i)) {
        ++first;
        ++second;
      } else if (wins(i, j) > wins(j, i)) {
        first += 2;
      } else {
        second += 2;
      }
    }
  }
  LinearityNumerator numerator;
  numerator.squares = linearity_numerator(twice, n);
  numerator.total = numerator.squares + 6 * unknown;
  return numerator;
}

}  // namespace core
