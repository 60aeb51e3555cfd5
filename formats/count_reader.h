// Reads win counts: a square table of whole numbers in the matrix file's
// layouts (square_table.h), cell (I, J) the number of contests species I won
// against species J; and the observations that the count and contest
// readers hand on to become a competition matrix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/dominance.h"

namespace formats {

struct WinObservations {
  core::WinCounts wins;
  std::vector<std::string> names;  // one per species; "1".."N" when the file names none
  bool named = false;              // the names come from the file
  std::string note;                // how the reader took the file, when it chose (a contest list's header)
};

// Throws MatrixError.
WinObservations read_win_counts(std::string_view text);

}  // namespace formats
