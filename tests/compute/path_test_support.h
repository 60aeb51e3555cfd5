// What the tests of the path walks share: a reproducible random source for
// matrices, and a visitor that checks the fast test's verdicts against the
// full test set by set, for either width of the walk.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/incremental_paths.h"
#include "compute/transitive_paths.h"

namespace compute_testing {

struct Random {
  uint64_t state;

  uint64_t next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t below(int32_t bound) { return static_cast<int32_t>(next() % static_cast<uint64_t>(bound)); }
  // 1 with probability tenths / 10.
  int32_t one_in_tenths(int32_t tenths) { return below(10) < tenths ? 1 : 0; }
};

// Lets the walk visit every candidate while asking the incremental test, after
// its extensions(), for the verdict on each set; compares with the full test.
template <int Capacity>
struct VerdictCheck {
  using Mask = compute::BasicSpeciesMask<Capacity>;
  using List = compute::BasicSpeciesList<Capacity>;

  const compute::BasicCompetitionMatrix<Capacity>& matrix;
  compute::BasicIncrementalPathTest<Capacity> fast;
  int64_t sets = 0;
  int64_t disagreements = 0;

  Mask extensions(const List& path, int32_t k, Mask candidates) {
    const Mask chosen = fast.extensions(path, k, candidates);
    for (int32_t s = 1; s <= Capacity; ++s) {
      if (chosen & compute::species_bit<Mask>(s)) {
        List set = path;
        set[k - 1] = s;
        disagreements += compute::transitive_path_test(matrix, set, k) != 1;
      }
    }
    return candidates;
  }
  bool visit(const List& path, int32_t k) {
    const bool pass = fast.visit(path, k);
    disagreements += pass != (compute::transitive_path_test(matrix, path, k) == 1);
    ++sets;
    return pass;
  }
};

}  // namespace compute_testing
