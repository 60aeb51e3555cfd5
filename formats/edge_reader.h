// Reads a list of contests: one line per contest, or per pair with its
// count, as winner,loser[,count], with the separators, quoting and encoding
// of the matrix file (text_fields.h).
//
// - The first line is a header when its fields name the columns: the first
//   two are column words (winner, loser, from, to, dominant, subordinate,
//   ...; any letter case), or the third is (count, n, wins, ...). A header
//   whose first field is empty (R's write.csv of a data frame) says that
//   every line starts with a row label, which is dropped.
// - Every other line holds a winner and a loser, two different non-empty
//   species names, and optionally a count, a whole number of 0 or more
//   (default 1). Lines of the same pair add up.
// - The species are the names in order of first appearance, from
//   core::kFewestSpecies to core::kMostSpecies of them; a species met only
//   with counts of 0 is a species with no wins.
#pragma once

#include <string_view>

#include "formats/count_reader.h"

namespace formats {

// The wins per ordered pair (named is always true). Throws MatrixError.
WinObservations read_contests(std::string_view text);

}  // namespace formats
