// The main routine of kadris: the dialogue, the observed matrix typed row by
// row, the listing of every strongly transitive path in the result file, then
// the summary phase and the plain stop.
#pragma once

#include <cstdint>
#include <vector>

#include "core/competition_table.h"

namespace kadris {

// The observed data the summary phase works on.
struct Observation {
  core::CompetitionTable table;
  std::vector<int64_t> m;  // M(L) at [L - 1]
};

void main_routine();

}  // namespace kadris
