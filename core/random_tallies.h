// The Monte Carlo loop both analyses share: draw `iterations` random matrices
// from the run's threshold streams, count the strongly transitive paths of
// each (veltor calls them loops) and tally how many matrices held each count
// of each length.
#pragma once

#include <cstdint>

#include "compute/length_limit.h"
#include "compute/threshold_draw.h"
#include "core/length_tally.h"
#include "core/run_control.h"

namespace core {

// The tallies of matrices of n species (2..kMostSpecies, or fewer: for n = 1
// each matrix still takes its one deviate and nothing is counted). With a
// `longest` length L only the lengths 1..L are counted and tallied; the
// matrices drawn, and the tallies of those lengths, are the same as without.
// Throws Cancelled, or what the control's poll throws.
LengthTally tally_random_matrices(int32_t n, int32_t iterations, const compute::ThresholdStreams& streams,
                                  const RunControl& control, int32_t longest = compute::kEveryLength);

}  // namespace core
