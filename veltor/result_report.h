// The records of the veltor result file: for every loop length its heading,
// the row for zero loops and one row for every possible number of loops, each
// with its probability. The dialogue and result_file_text write the same.
#pragma once

#include <cstdint>
#include <string>

#include "core/loop_analysis.h"

namespace veltor {

// The records of one loop length. A probability that faults (0/0 when no
// iteration ran) ends the run with its error report, naming its row. `wide`
// is the layout of a community larger than the dialogue takes: ten places for
// the number of loops, rows up to the largest number that occurred.
void write_loop_length(const core::LoopLength& length, int32_t iterations, bool wide = false);

// The bytes of the result file that the dialogue writes for the same species
// count, iteration count (at least 1), THETA and seed; for more than 13
// species the wide layout.
std::string result_file_text(const core::LoopDistribution& distribution);

}  // namespace veltor
