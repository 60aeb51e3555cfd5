// Counting strongly transitive paths through the pruned set walk with the
// incremental test, for each capacity and form of the matrix.
#include "compute/path_counting.h"

#include "compute/incremental_paths.h"
#include "compute/set_walk.h"

namespace compute {

namespace {

template <int Capacity>
void clear_lengths(int32_t n, BasicLengthCounts<Capacity>& counts) {
  for (int32_t length = 1; length <= n - 1; ++length) {
    counts[length - 1] = 0;
  }
}

// `matrix` is the matrix or its row masks.
template <int Capacity, class Matrix>
void count_with_incremental_test(const Matrix& matrix, int32_t n, BasicLengthCounts<Capacity>& counts,
                                 int32_t longest) {
  if (n < 2) return;  // no pair, no path length: the counts stay as they are
  clear_lengths<Capacity>(n, counts);
  BasicIncrementalPathTest<Capacity> test(matrix, n);
  walk_species_sets(n, test, counts, longest);
}

}  // namespace

void count_paths(const CompetitionMatrix& a, int32_t n, LengthCounts& counts, int32_t longest) {
  count_with_incremental_test<kMaxSpecies>(a, n, counts, longest);
}

void count_paths(const CompetitionRows& rows, int32_t n, LengthCounts& counts, int32_t longest) {
  count_with_incremental_test<kMaxSpecies>(rows, n, counts, longest);
}

void count_paths(const WideCompetitionMatrix& a, int32_t n, WideLengthCounts& counts, int32_t longest) {
  count_with_incremental_test<kMaxWideSpecies>(a, n, counts, longest);
}

void count_paths(const WideCompetitionRows& rows, int32_t n, WideLengthCounts& counts, int32_t longest) {
  count_with_incremental_test<kMaxWideSpecies>(rows, n, counts, longest);
}

}  // namespace compute
