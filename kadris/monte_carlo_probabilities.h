// The Monte Carlo dialogue of kadris: the question for the iteration count,
// the simulation of random matrices with the observed fill fraction and its
// progress lines, and from the tallies MEAN(L) and P(=>M)(L).
#pragma once

#include <cstdint>
#include <vector>

#include "core/path_analysis.h"

namespace kadris {

// Asks for the iteration count, runs the simulation with the programs' seed
// and returns MEAN and P(=>M) for the observed counts m. Ctrl-C ends the run
// as interrupted; an iteration count of 0 ends it with the invalid operation
// report.
core::NullProbabilities monte_carlo_probabilities(int32_t n, const std::vector<int64_t>& m, double p);

}  // namespace kadris
