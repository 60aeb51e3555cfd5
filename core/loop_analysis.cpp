// The analysis of veltor (see loop_analysis.h).
#include "core/loop_analysis.h"

#include <stdexcept>

#include "compute/extended.h"
#include "compute/factorial.h"
#include "compute/path_counting.h"
#include "core/binomial.h"
#include "core/competition_table.h"
#include "core/length_tally.h"
#include "core/random_tallies.h"
#include "core/random_matrices.h"

namespace core {

// Runs the random matrices through the tally and turns it into one record per loop length, with
// the count that is possible, the counts that occurred and the matrices without a loop. The tally
// holds no zero counts, so those are kept apart in without_loops, and a lookup of 0 loops is
// answered from there. A number of loops that never occurred gives 0.
int64_t LoopLength::matrices_with(int64_t loops) const {
  if (loops == 0) return without_loops;
  for (const Occurrence& o : with_loops) {
    if (o.count == loops) return o.matrices;
  }
  return 0;
}

// Larger communities take the exact integer binomial; the others divide factorials in extended
// precision and cut the quotient to an integer. For n = 5 and k = 2 that is 120 / (6 x 2) = 10.
ExactCount row_count(int32_t n, int32_t k) {
  if (n > kDialogueMostSpecies) return exact_binomial(n, k + 1);
  using compute::Extended;
  const Extended sets = Extended(compute::factorial(n)) /
                        (Extended(compute::factorial(k + 1)) * Extended(compute::factorial(n - k - 1)));
  return static_cast<uint32_t>(static_cast<int32_t>(sets));
}

LoopDistribution simulate_loops(int32_t n, int32_t iterations, float theta, int32_t seed, const RunControl& control,
                                int32_t longest) {
  return simulate_loops(n, iterations, theta, Sampling::classic_cells(seed), control, longest);
}

LoopDistribution simulate_loops(int32_t n, int32_t iterations, float theta, const Sampling& sampling,
                                const RunControl& control, int32_t longest) {
  if (n > kMostSpecies) throw std::invalid_argument("too many species");
  if (sampling.null != NullModel::cells) throw std::invalid_argument("the loop simulation has no observed pairs");
  // Classic: the iterations draw one stream of deviates that starts from the
  // seed, matrix after matrix, whichever thread runs each of them. A loop is
  // a strongly transitive path; no count exceeds its row count.
  const LengthTally tally =
      sampling.generator == Generator::classic
          ? tally_random_matrices(n, iterations, competition_matrix_streams(theta, sampling.classic_seed), control,
                                  longest)
          : tally_null_matrices(NullPolicy::cells_at_most(n, theta), sampling, iterations, control, longest);

  LoopDistribution result;
  result.species = n;
  result.iterations = iterations;
  result.theta = theta;
  result.sampling = sampling;
  // A thread setting of zero or less is recorded as 1.
  result.threads = std::max(control.threads, 1);
  std::vector<Distribution> occurred = tally.distributions(n);
  // The tally yields n - 1 distributions even under a length limit, so the second condition drops
  // the lengths that were not counted.
  for (int32_t k = 1; k <= n - 1 && k <= longest; ++k) {
    LoopLength& length = result.lengths.emplace_back();
    length.length = k;
    length.possible = row_count(n, k);
    length.with_loops = std::move(occurred[static_cast<std::size_t>(k - 1)]);
    int32_t with_loops = 0;
    for (const Occurrence& o : length.with_loops) with_loops += static_cast<int32_t>(o.matrices);
    // Found by subtraction: with 1000 iterations, 120 matrices holding one loop and 30 holding
    // two, 850 remain.
    length.without_loops = iterations - with_loops;
  }
  return result;
}

// The flags are cleared first so that the check concerns this division and not earlier arithmetic.
// It runs on the extended quotient, before the rounding to float.
float loop_probability(int64_t matrices, int32_t iterations, uint16_t step, int32_t length, int32_t item) {
  clear_arithmetic_flags();
  const compute::Extended quotient = compute::Extended(matrices) / compute::Extended(iterations);
  check_arithmetic(step, length, item, {quotient});
  return static_cast<float>(quotient);
}

}  // namespace core
