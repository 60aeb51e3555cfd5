// The square table reader under both cell kinds: the spellings a researcher's
// files come in (semicolons, species codes as names, counts) and the
// refusals, each naming the place and the species of a bad cell.
#include "formats/square_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/reader_checks.h"

namespace formats {
namespace {

struct Spelling {
  const char* what;
  CellKind kind;
  std::string text;
  std::vector<int64_t> cells;
  std::vector<std::string> names;  // empty: numbered 1..N
};

TEST(SquareTable, ReadsTheSpellingsOfSpreadsheetsAndR) {
  const std::vector<Spelling> spellings = {
      {"semicolons, as spreadsheets write where the comma is the decimal mark", CellKind::binary,
       ";Festuca rubra;Poa annua\nFestuca rubra;0;1\nPoa annua;0;0\n", {0, 1, 0, 0}, {"Festuca rubra", "Poa annua"}},
      {"semicolons with a comma in an unquoted name", CellKind::binary,
       "species;Trifolium, repens;Poa\nTrifolium, repens;0;1\nPoa;1;0\n", {0, 1, 1, 0}, {"Trifolium, repens", "Poa"}},
      {"commas win when a semicolon is not on every line", CellKind::binary, "a;b,0,1\nc,0,0\n", {0, 1, 0, 0},
       {"a;b", "c"}},
      {"species codes in the header under a corner label, and down the first column", CellKind::binary,
       "code,101,102,103\n101,0,1,1\n102,0,0,1\n103,0,0,0\n", {0, 1, 1, 0, 0, 1, 0, 0, 0}, {"101", "102", "103"}},
      {"species codes in a header without a corner", CellKind::binary, "101 102\n0 1\n0 0\n", {0, 1, 0, 0},
       {"101", "102"}},
      {"species codes without a corner and down the first column", CellKind::binary,
       "101,102\n101,0,1\n102,0,0\n", {0, 1, 0, 0}, {"101", "102"}},
      {"counts with names", CellKind::count, "\"\",\"a\",\"b\"\n\"a\",0,12\n\"b\",3,0\n", {0, 12, 3, 0}, {"a", "b"}},
      {"counts without names, the largest count", CellKind::count, "0 9223372036854775807\n0 0\n",
       {0, 9223372036854775807LL, 0, 0}, {}},
      {"counts under species codes, told by the shape", CellKind::count, "7,8\n0,2\n5,0\n", {0, 2, 5, 0}, {"7", "8"}},
      {"counts whose first line is a row of counts", CellKind::count, "0,7\n8,0\n", {0, 7, 8, 0}, {}},
  };
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.what);
    const SquareTable table = read_square_table(s.text, s.kind);
    EXPECT_EQ(table.cells, s.cells);
    std::vector<std::string> names = s.names;
    const auto n = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(s.cells.size()))));
    for (std::size_t i = 1; s.names.empty() && i <= n; ++i) names.push_back(std::to_string(i));
    EXPECT_EQ(table.names, names);
    EXPECT_EQ(table.named, !s.names.empty());
  }
}

struct Refusal {
  const char* what;
  CellKind kind;
  std::string text;
  int line;
  int column;
  std::string message;  // the whole message
};

TEST(SquareTable, RefusalsNameThePlaceAndTheSpecies) {
  const std::vector<Refusal> refusals = {
      {"a bad cell under names", CellKind::binary, "\"\",\"Poa\",\"Carex\"\n\"Poa\",0,2\n\"Carex\",0,0\n", 2, 9,
       "expected a cell 0 or 1, found \"2\" (row \"Poa\", column \"Carex\") (line 1 was read as a header of species "
       "names)"},
      {"a bad cell without names", CellKind::binary, "0 1 0\n0 0 x\n0 0 0\n", 2, 5,
       "expected a cell 0 or 1, found \"x\" (row 2, column 3)"},
      {"a bad cell under a header without row names", CellKind::binary, "a;b\n0;1\n0;-1\n", 3, 3,
       "expected a cell 0 or 1, found \"-1\" (row 2, column \"b\")"},
      {"a count with a decimal point", CellKind::count, "a,0,2.5\nb,1,0\n", 1, 5,
       "expected a count, a whole number from 0 to 9223372036854775807, found \"2.5\" (row \"a\", column 2)"},
      {"a negative count", CellKind::count, "0 -3\n1 0\n", 1, 3,
       "expected a count, a whole number from 0 to 9223372036854775807, found \"-3\" (row 1, column 2)"},
      {"a count beyond 2^63 - 1", CellKind::count, "0 9223372036854775808\n1 0\n", 1, 3,
       "expected a count, a whole number from 0 to 9223372036854775807, found \"9223372036854775808\" (row 1, "
       "column 2)"},
      {"an empty count", CellKind::count, "0;1;1\n1;;1\n0;0;0\n", 2, 3,
       "expected a count, a whole number from 0 to 9223372036854775807, found an empty field (row 2, column 2)"},
      {"species codes that do not fit a header are read as cells, and said so", CellKind::binary,
       "101,102,103\n0,1\n1,0\n", 1, 1,
       "expected a cell 0 or 1, found \"101\" (row 1, column 1) (line 1 was read as a row of cells, not as a "
       "header)"},
      {"repeated codes are no header", CellKind::binary, "5 5\n0 1\n0 0\n", 1, 1,
       "expected a cell 0 or 1, found \"5\" (row 1, column 1) (line 1 was read as a row of cells, not as a "
       "header)"},
      {"a semicolon file with text after a quote", CellKind::binary, "\"a\"x;\"b\"\n0;1\n0;0\n", 1, 4,
       "expected a semicolon or the end of the line after the closing quote"},
      {"a 0/1 row with a stray first line of cells stays a shape error", CellKind::binary, "0 1\n0 1\n1 0\n", 3, 1,
       "expected the end of the matrix after 2 rows; the matrix is not square: 3 rows of 2 cells"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    testing_support::expect_refused([&] { read_square_table(r.text, r.kind); }, r.line, r.column, r.message);
  }
}

}  // namespace
}  // namespace formats
