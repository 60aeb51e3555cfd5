// Reads an observed competition matrix from the text of a matrix file: rows
// of 0/1 cells separated by semicolons, commas, tabs or blanks, optionally
// with species names in a header row and in a first column. This covers R's
// write.csv and write.table of a matrix with dimnames, a spreadsheet's CSV or
// tab export (byte-order mark, CR LF, trailing separators and blank lines,
// semicolons where the comma is the decimal mark) and plain rows of digits as
// the dialogue takes them. The rules of the text are those of text_fields.h,
// the rules of the layout those of square_table.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_fields.h"
#include "core/competition_table.h"
#include "core/dominance.h"

namespace formats {

// What the observations of a file are: a 0/1 matrix, a table of win counts,
// or a list of contests.
enum class InputForm { matrix, counts, edges };

struct MatrixInput {
  core::CompetitionTable table;
  std::vector<std::string> names;  // one per species; "1".."N" when the file names none
  bool named = false;              // the names come from the file
  InputForm form = InputForm::matrix;
  // How counts or contests became the matrix; none for a 0/1 matrix file.
  std::optional<core::DominanceRule> rule;
  // The observations as win counts: the counts read, the contests summed per
  // pair, or a 0/1 matrix read as counts. Empty (0 species) until a reader
  // of observed data fills it.
  core::WinCounts wins;
  // How the reader took the file where it had to choose, for standard
  // error (a contest list's first line); empty when it did not.
  std::string note;
};

MatrixInput read_matrix(std::string_view text);

}  // namespace formats
