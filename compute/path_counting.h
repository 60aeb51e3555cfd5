// Strongly transitive paths of a competition matrix, counted per length by the
// pruned set walk: the fast count for random matrices, and the listing count
// for the observed matrix.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/transitive_path_test.h"

namespace compute {

// A set-walk visitor that decides each set with transitive_path_test.
struct PathTestVisitor {
  const CompetitionMatrix& matrix;
  int32_t listing_flag = kNoListing;

  bool visit(const SpeciesList& path, int32_t k) const {
    return transitive_path_test(matrix, path, k, listing_flag) == 1;
  }
};

// counts[L-1] = number of strongly transitive paths of length L, for L = 1 to
// n-1; later entries are untouched, and for n <= 1 nothing is. n <= 13. Writes
// nothing and allocates nothing.
void count_paths(const CompetitionMatrix& a, int32_t n, LengthCounts& counts);

// The same counts into m, and every path found is written to the result file
// the moment the walk finds it, in dominance order, exactly as
// transitive_path_test lists it.
void list_and_count_paths(const CompetitionMatrix& a, int32_t n, LengthCounts& m);

}  // namespace compute
