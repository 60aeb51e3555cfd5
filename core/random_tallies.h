// The Monte Carlo loop both analyses share: draw `iterations` random matrices
// from the run's threshold streams, count the strongly transitive paths of
// each (veltor calls them loops) and tally how many matrices held each count
// of each length.
#pragma once

#include <cstdint>

#include "compute/length_limit.h"
#include "compute/threshold_draw.h"
#include "core/length_tally.h"
#include "core/null_model.h"
#include "core/run_control.h"

namespace core {

// The tallies of matrices of n species (2..kMostSpecies, or fewer: for n = 1
// each matrix still takes its one deviate and nothing is counted). With a
// `longest` length L only the lengths 1..L are counted and tallied; the
// matrices drawn, and the tallies of those lengths, are the same as without.
// Throws Cancelled, or what the control's poll throws.
LengthTally tally_random_matrices(int32_t n, int32_t iterations, const compute::ThresholdStreams& streams,
                                  const RunControl& control, int32_t longest = compute::kEveryLength);

// The tallies of the policy's random matrices with the generator and seed of
// `sampling` (for classic cells the same as above with the streams of the
// policy's limit and the seed).
LengthTally tally_null_matrices(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                                const RunControl& control, int32_t longest = compute::kEveryLength);

}  // namespace core
