// The Monte Carlo null distribution of kadris: random matrices with the
// observed fill fraction, their strongly transitive paths counted per length,
// and from the tallies MEAN(L) and P(=>M)(L).
#pragma once

#include <array>
#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/uniform_deviate.h"
#include "kadris/path_totals_and_theta.h"

namespace kadris {

// path_tally(L, K) at [L - 1][K - 1]: the random matrices that held exactly K
// paths of length L. A count of 0 is never tallied.
struct PathTally {
  std::array<std::array<int32_t, compute::kMaxSetsOfOneSize>, compute::kMaxLength> counts{};

  PathTally& operator+=(const PathTally& other) {
    for (std::size_t l = 0; l < counts.size(); ++l) {
      for (std::size_t k = 0; k < counts[l].size(); ++k) counts[l][k] += other.counts[l][k];
    }
    return *this;
  }
};

// Fills the leading N x N block: entry (I, J) is 1 when the deviate, widened
// exactly to double, is at most the probability; every entry takes a deviate,
// row by row, the diagonal included, which is then cleared.
void draw_null_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                      int32_t& seed, int32_t n, double probability);

// MEAN(L) and P(=>M)(L) from the tallies of n_iterations random matrices, in
// the order of operations the published values rest on (every quotient,
// product, sum and difference with a 64-bit significand, stored to double
// after every term). A count of 0 iterations ends the run with the invalid
// operation report.
void probabilities_from_tally(int32_t n, int32_t iterations, const compute::LengthCounts& m,
                              const PathTally& tally, PerLength& at_least_m, PerLength& mean);

// The whole routine: the console dialogue for the iteration count, the
// simulation with its progress lines, and the two tables.
void monte_carlo_probabilities(int32_t n, const compute::LengthCounts& m, PerLength& at_least_m, double p,
                               PerLength& mean);

}  // namespace kadris
