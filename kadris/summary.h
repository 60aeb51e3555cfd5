// The summary phase of kadris: the THETA table, the column header of the final
// table, the Monte Carlo dialogue, and one row per path length.
#pragma once

#include "kadris/path_search.h"

namespace kadris {

void summary_phase(const Observation& observed);

}  // namespace kadris
