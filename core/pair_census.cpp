// Counting the pairs of a table of win counts by what was seen of them.
#include "core/pair_census.h"

#include <stdexcept>

namespace core {

namespace {

int64_t add_contests(int64_t total, int64_t more) {
  int64_t sum = 0;
  if (__builtin_add_overflow(total, more, &sum)) throw std::overflow_error("more contests than 2^63 - 1");
  return sum;
}

}  // namespace

PairCensus pair_census(const WinCounts& wins) {
  PairCensus census;
  const int32_t n = wins.species();
  census.individuals = n;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      const int64_t forward = wins(i, j);
      const int64_t backward = wins(j, i);
      ++census.pairs;
      census.contests = add_contests(add_contests(census.contests, forward), backward);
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
