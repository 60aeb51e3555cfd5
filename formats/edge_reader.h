// Reads a list of contests: one line per contest, or per pair with its
// count, with the separators, quoting and encoding of the matrix file
// (text_fields.h).
//
// - The columns: the winner, the loser and optionally the count are the
//   first three fields of a line unless chosen by name (in the header) or by
//   number (the fields of a line counted from 1 as written); with chosen
//   columns a line may hold others (a date, a context), and without a count
//   column each line is one contest.
// - The first line is a header when neither its winner nor its loser field
//   occurs as an individual on any other line, or when its count field is not
//   a count; otherwise it is a contest. A column chosen by name, or a first
//   field left empty (R's write.csv of a data frame, whose lines then start
//   with a row label that is dropped), makes it a header; ContestLayout can
//   say which. The choice made is told in WinObservations::note.
// - Every other line holds a winner and a loser, two different non-empty
//   names, and a count, a whole number of 0 or more (default 1; NA, a pair
//   not seen, reads as 0). Lines of the same pair add up.
// - The individuals are the names in order of first appearance, from
//   core::kFewestSpecies to core::kMostSpecies of them; one met only with
//   counts of 0 has no wins.
//
// The text is read line by line and only the counts per pair are kept, so
// that the memory needed is the text's and a table of N x N counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/count_reader.h"

namespace formats {

// The layout of a contest list as the user gives it (--header, --winner,
// --loser, --count).
struct ContestLayout {
  std::optional<bool> header;  // none: recognised as above
  std::string winner;          // a column name or number; empty: the first field
  std::string loser;           // empty: the second field
  std::string count;           // empty: the third field, when winner and loser are not chosen
  bool chosen() const { return !winner.empty() || !loser.empty() || !count.empty(); }
};

// The wins per ordered pair (named is always true). Throws MatrixError.
WinObservations read_contests(std::string_view text, const ContestLayout& layout = {});

}  // namespace formats
