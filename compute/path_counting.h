// Strongly transitive paths of a competition matrix, counted per length by the
// pruned set walk: the fast count for random matrices, and the listing count
// for the observed matrix.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/transitive_paths.h"

namespace compute {

// The straightforward set-walk visitor: decides each set with
// transitive_path_test.
struct PathTestVisitor {
  const CompetitionMatrix& matrix;

  bool visit(const SpeciesList& path, int32_t k) const { return transitive_path_test(matrix, path, k) == 1; }
};

// A set-walk visitor that decides each set with transitive_path_test and hands
// every passing set, in dominance order, to `listen(order, k)`.
template <class Listener>
struct PathListingVisitor {
  const CompetitionMatrix& matrix;
  Listener& listen;

  bool visit(const SpeciesList& path, int32_t k) const {
    SpeciesList order;
    if (transitive_path_test(matrix, path, k, &order) != 1) return false;
    listen(order, k);
    return true;
  }
};

// counts[L-1] = number of strongly transitive paths of length L, for L = 1 to
// n-1; later entries are untouched, and for n <= 1 nothing is. n <= 13. Writes
// nothing and allocates nothing.
void count_paths(const CompetitionMatrix& a, int32_t n, LengthCounts& counts);

}  // namespace compute
