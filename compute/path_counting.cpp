// Counting and listing strongly transitive paths through the pruned set walk.
#include "compute/path_counting.h"

#include "compute/incremental_paths.h"
#include "compute/set_walk.h"

namespace compute {

namespace {

void clear_lengths(int32_t n, LengthCounts& counts) {
  for (int32_t length = 1; length <= n - 1; ++length) {
    counts[length - 1] = 0;
  }
}

}  // namespace

void count_paths(const CompetitionMatrix& a, int32_t n, LengthCounts& counts) {
  if (n < 2) return;  // no pair, no path length: the counts stay as they are
  clear_lengths(n, counts);
  IncrementalPathTest test(a, n);
  walk_species_sets(n, test, counts);
}

}  // namespace compute
