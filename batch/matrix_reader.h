// Reads an observed competition matrix from the text of a matrix file: rows
// of 0/1 cells separated by commas, tabs or blanks, optionally with species
// names in a header row and in a first column. This covers R's write.csv and
// write.table of a matrix with dimnames, a spreadsheet's CSV or tab export
// (byte-order mark, CR LF, trailing separators and blank lines) and plain
// rows of digits as the dialogue takes them.
//
// The rules, in the order they are applied:
// - Lines end with LF, CR LF or a lone CR; a UTF-8 byte-order mark at the
//   start is skipped; the text must be UTF-8 without control characters other
//   than tabs.
// - The separator is the comma when an unquoted comma occurs anywhere, else
//   the tab when an unquoted tab occurs, else runs of blanks. Blanks around a
//   field are dropped. A field in double quotes is taken as written, "" in it
//   standing for one quote; a quote must close on its own line.
// - Empty trailing fields of a line are dropped; a line with nothing else is
//   skipped wherever it is.
// - The first line is a header of species names when its first field is
//   empty (R's "" corner) or a field after the first is quoted or not a
//   number. The rows carry a name in their first field when the header
//   starts with an empty field or when the first field of the first row is
//   quoted or not a number.
// - Each row holds one cell per species, "0" or "1"; there are as many rows
//   as cells in a row, from core::kFewestSpecies to core::kMostSpecies.
// - A header holds one name per species, after a corner field (which may hold
//   anything) when the rows are named. Names are not empty and not repeated;
//   when both the header and the rows are named they name the same species
//   in the same order, unless the rows are numbered 1 to N (what R writes
//   for a matrix with column names only): the header's names are then taken.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/competition_table.h"

namespace batch {

struct MatrixInput {
  core::CompetitionTable table;
  std::vector<std::string> names;  // one per species; "1".."N" when the file names none
  bool named = false;              // the names come from the file
};

// A matrix text that does not read: the line and column (1-based, the column
// counted in characters) of the place at fault, and what was expected there.
class MatrixError : public std::runtime_error {
 public:
  MatrixError(int line, int column, const std::string& message);
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  int column_;
  std::string message_;
};

MatrixInput read_matrix(std::string_view text);

// "SOURCE:LINE:COLUMN: MESSAGE", the one line shown for a matrix that does not read.
std::string describe(const MatrixError& error, std::string_view source);

}  // namespace batch
