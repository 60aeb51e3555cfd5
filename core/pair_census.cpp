// Counting the pairs of a table of win counts by what was seen of them.
#include "core/pair_census.h"

#include <stdexcept>

namespace core {

PairCensus pair_census(const WinCounts& wins) {
  PairCensus census;
  const int32_t n = wins.species();
  census.individuals = n;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      const int64_t forward = wins(i, j);
      const int64_t backward = wins(j, i);
      if (forward < 0 || backward < 0) throw std::invalid_argument("a count of wins is negative");
      ++census.pairs;
      census.contests += ExactCount(forward) + ExactCount(backward);
      if (forward == 0 && backward == 0) {
        ++census.unknown_pairs;
      } else if (forward == backward) {
        ++census.known_pairs;
        ++census.tied_pairs;
      } else {
        ++census.known_pairs;
        ++census.decided_pairs;
      }
    }
  }
  return census;
}

}  // namespace core
