// A square table of cells with optional species names, in the layouts that
// R's write.csv and write.table, spreadsheets' CSV and tab exports and
// hand-typed rows of digits give (the text rules are those of text_fields.h).
// The matrix file (0/1 cells) and the win-count file (counts) share it.
//
// - The first line is a header of species names when its first field is
//   empty (R's "" corner) or a field after the first is quoted or not a
//   number. A first line of numbers (after a corner label, if any) is a
//   header of species codes when its numbers are distinct, as many as the
//   rows after it, the rows after it square, and when read as cells it would
//   not do: for 0/1 cells, a number other than 0 and 1 among them; for counts,
//   the table would not be square.
// - The rows carry a name in their first field when the header starts with
//   an empty field, when the first field of the first row is quoted or not a
//   number, or when the first fields of the rows are the header's names in
//   order (species codes down the first column).
// - Each row holds one cell per species; there are as many rows as cells in
//   a row, from core::kFewestSpecies to core::kMostSpecies.
// - A header holds one name per species, after a corner field (which may hold
//   anything) when the rows are named. Names are not empty and not repeated;
//   when both the header and the rows are named they name the same species
//   in the same order, unless the rows are numbered 1 to N (what R writes
//   for a matrix with column names only): the header's names are then taken.
// - A cell that does not read is named by its place and by the species of
//   its row and its column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_fields.h"

namespace formats {

enum class CellKind {
  binary,  // "0" or "1"
  count,   // a whole number from 0 to 2^63 - 1
};

struct SquareTable {
  int32_t species = 0;
  std::vector<int64_t> cells;      // row by row
  std::vector<std::string> names;  // one per species; "1".."N" when the file names none
  bool named = false;              // the names come from the file

  int64_t at(int32_t row, int32_t column) const {
    return cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(species) +
                 static_cast<std::size_t>(column - 1)];
  }
};

// Throws MatrixError.
SquareTable read_square_table(std::string_view text, CellKind kind);

}  // namespace formats
