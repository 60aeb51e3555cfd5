// The fill fraction p of the observed matrix, the totals T(L) = C(N, L+1), and
// the THETA table: the probability that one given set of L+1 species is a
// strongly transitive path when every off-diagonal cell is 1 with probability p.
#pragma once

#include <array>
#include <cstdint>

#include "compute/competition_matrix.h"

namespace kadris {

// One double per path length, L at [L - 1].
using PerLength = std::array<double, compute::kMaxLength>;

// x^m by repeated squaring over the bits of m, lowest first, with the running
// result and the squared base carried with a 64-bit significand; only the power
// delivered is rounded to double. A negative m gives the reciprocal.
double integer_power(double x, int32_t m);

// Sets p and T(1..N-1) and writes the THETA section to the result file.
void path_totals_and_theta(const compute::CompetitionMatrix& matrix, int32_t n, PerLength& totals, double& p);

}  // namespace kadris
