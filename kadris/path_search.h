// The main routine of kadris: the dialogue, the observed matrix typed row by
// row, the listing of every strongly transitive path in the result file, then
// the summary phase and the plain stop.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"

namespace kadris {

// The observed data the summary phase works on.
struct Observation {
  int32_t n = 0;
  compute::CompetitionMatrix matrix;
  compute::LengthCounts m{};  // M(L) at [L - 1]
};

void main_routine();

}  // namespace kadris
