// The matrix file reader: the layouts that R, spreadsheets and hand-typed
// files give, and the place and wording of every refusal.
#include "formats/matrix_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

// Rows of the expected table as strings of digits, "011" for 0 1 1.
core::CompetitionTable table_of(const std::vector<std::string>& rows) {
  // The table is indexed from 1, the strings from 0, hence the + 1 on both. Any character but '1'
  // counts as 0.
  core::CompetitionTable table(static_cast<int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      table(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1)) = rows[i][j] == '1' ? 1 : 0;
    }
  }
  return table;
}

// A file text that must be read, with the table and names it should give. The field what labels
// the case in a failure.
struct GoodLayout {
  const char* what;
  std::string text;
  std::vector<std::string> rows;
  std::vector<std::string> names;  // empty: numbered 1..N
};

// Each layout goes through the same three checks: the table, whether names were found, and the
// names themselves.
TEST(MatrixReader, ReadsTheLayoutsOfRSpreadsheetsAndTypedFiles) {
  // The cases differ in where names may stand: in the header, in the first column, in both or in
  // neither. A header may have a corner field or be one field shorter than the rows. The numbers 1
  // and 2 that R puts before rows give way to the column names V1 and V2. NA becomes 0 on the
  // diagonal, facing another NA or facing 0.
  const std::vector<GoodLayout> layouts = {
      {"R write.csv of a matrix with dimnames",
       "\"\",\"a\",\"b\",\"c\"\n\"a\",0,1,1\n\"b\",0,0,1\n\"c\",0,0,0\n",
       {"011", "001", "000"},
       {"a", "b", "c"}},
      {"tab export with byte-order mark and CR LF",
       "\xEF\xBB\xBF\tPoa\tFestuca\r\nPoa\t0\t1\r\nFestuca\t1\t0\r\n",
       {"01", "10"},
       {"Poa", "Festuca"}},
      {"plain rows of blanks as the dialogue takes them", "0 1 1\n0 0 1\n0 0 0\n", {"011", "001", "000"}, {}},
      {"runs of blanks, tabs absent, no final line end", "  0   1\n1  0", {"01", "10"}, {}},
      {"lone CR line ends", "0 1\r0 0\r", {"01", "00"}, {}},
      {"R write.csv with row.names = FALSE", "\"a\",\"b\"\n0,1\n0,0\n", {"01", "00"}, {"a", "b"}},
      {"R write.table: header without corner, quoted row names",
       "\"a\" \"b\"\n\"a\" 0 1\n\"b\" 0 0\n",
       {"01", "00"},
       {"a", "b"}},
      {"row names without a header", "a,0,1\nb,0,0\n", {"01", "00"}, {"a", "b"}},
      {"spreadsheet CSV: corner label, trailing separators and blank lines",
       "species,Poa,Carex,,\nPoa,0,1,,\n,,,\n\nCarex,0,0,,\n\n",
       {"01", "00"},
       {"Poa", "Carex"}},
      {"R's automatic row names under column names",
       "\"\",\"V1\",\"V2\"\n\"1\",0,1\n\"2\",0,0\n",
       {"01", "00"},
       {"V1", "V2"}},
      {"quoted names with a comma, a doubled quote and accents",
       "\"\",\"Achillea, millefolium\",\"Bellis \"\"daisy\"\"\",\"Tr\xC3\xA8" "fle\"\n"
       "\"Achillea, millefolium\",0,1,0\n\"Bellis \"\"daisy\"\"\",0,0,1\n\"Tr\xC3\xA8" "fle\",1,0,0\n",
       {"010", "001", "100"},
       {"Achillea, millefolium", "Bellis \"daisy\"", "Tr\xC3\xA8" "fle"}},
      {"blanks around CSV fields", " 0 , 1 \n 1 ,0\n", {"01", "10"}, {}},
      {"a one on the diagonal is kept, as the dialogue keeps it", "1 1\n0 0\n", {"11", "00"}, {}},
      {"R write.csv with NA on the diagonal", "\"\",\"a\",\"b\"\n\"a\",NA,1\n\"b\",0,NA\n", {"01", "00"}, {"a", "b"}},
      {"NA for a pair never seen, both ways or facing 0", "NA 1 NA\n0 NA 0\nNA NA NA\n", {"010", "000", "000"}, {}},
  };
  for (const GoodLayout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const MatrixInput input = read_matrix(layout.text);
    EXPECT_EQ(input.table, table_of(layout.rows));
    // True only when the file itself supplies names, in a header or a first column.
    EXPECT_EQ(input.named, !layout.names.empty());
    std::vector<std::string> names = layout.names;
    // A file without names still yields some: three rows give "1", "2" and "3".
    if (names.empty()) {
      for (std::size_t i = 1; i <= layout.rows.size(); ++i) names.push_back(std::to_string(i));
    }
    EXPECT_EQ(input.names, names);
  }
}

// Both limits are included. Each matrix has ones above the diagonal, so reading it transposed or
// shifted would show; for n = 3 the text is 0,1,1 then 0,0,1 then 0,0,0.
TEST(MatrixReader, ReadsEveryCountOfSpeciesTheAnalysesTake) {
  for (int32_t n = core::kFewestSpecies; n <= core::kMostSpecies; ++n) {
    std::string text;
    std::vector<std::string> rows;
    for (int32_t i = 0; i < n; ++i) {
      std::string row;
      for (int32_t j = 0; j < n; ++j) {
        row += j > i ? '1' : '0';
        // The digit just added to the expected row is also written to the text, so the two cannot
        // drift apart.
        text += std::string(j > 0 ? "," : "") + row.back();
      }
      text += "\n";
      rows.push_back(row);
    }
    SCOPED_TRACE(n);
    EXPECT_EQ(read_matrix(text).table, table_of(rows));
  }
}

// Rows of zeros separated by blanks, n by n; used with one species more than the limit.
std::string square_of_zeros(int32_t n) {
  std::string text;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) text += j > 0 ? " 0" : "0";
    text += "\n";
  }
  return text;
}

// A file text that must be refused, and where. Line and column count from 1, and the column counts
// characters of the line, quotes and separators included.
struct BadLayout {
  const char* what;
  std::string text;
  int line;
  int column;
  std::string message;  // the start of the message
};

TEST(MatrixReader, NamesTheLineColumnAndWhatWasExpected) {
  // Built from the limits in core, so the expected wording follows them when they change.
  const std::string range = "expected from " + std::to_string(core::kFewestSpecies) + " to " +
                            std::to_string(core::kMostSpecies) + " species, found ";
  // The place is where the reader could tell that something is wrong. A short row is reported just
  // past its end: "0,0" with a cell lacking gives column 4. Too few rows point at the line after
  // the last, an open quote at the quote itself. In the row "Trèfle",0,2 the 2 is character 12,
  // though it is byte 13, as è takes two bytes. For an NA facing a 1 the position is that of the
  // NA, and the message gives the place of the 1.
  const std::vector<BadLayout> layouts = {
      {"a cell that is not 0 or 1", "0 1\n0 2\n", 2, 3, "expected a cell 0 or 1, found \"2\""},
      {"NA facing a 1: the pair was seen", "\"\",\"a\",\"b\"\n\"a\",0,1\n\"b\",NA,0\n", 3, 5,
       "expected NA or 0 facing this NA (row \"b\", column \"a\") as in a pair never seen, found \"1\" at line 2, "
       "column 7"},
      {"the column counts characters, not bytes",
       "\"\",\"Tr\xC3\xA8" "fle\",\"b\"\n\"Tr\xC3\xA8" "fle\",0,2\n\"b\",0,0\n", 2, 12,
       "expected a cell 0 or 1, found \"2\""},
      {"an empty cell", "0,1\n0,,1\n", 2, 3, "expected a cell 0 or 1, found an empty field"},
      {"rows of unequal length", "0,1,1\n0,0\n0,0,0\n", 2, 4, "expected 3 cells as in line 1, found 2"},
      {"a row too long", "0,1\n0,0,1\n", 2, 5, "expected 2 cells as in line 1, found 3"},
      {"fewer rows than columns", "0 1 1\n0 0 1\n", 3, 1,
       "expected 1 more row; the matrix is not square: 2 rows of 3 cells"},
      {"more rows than columns", "0 1\n0 0\n1 0\n", 3, 1,
       "expected the end of the matrix after 2 rows; the matrix is not square: 3 rows of 2 cells"},
      {"one species", "0\n", 1, 1, range + "1"},
      {"more species than the analyses take", square_of_zeros(core::kMostSpecies + 1), core::kMostSpecies + 1, 1,
       range + std::to_string(core::kMostSpecies + 1)},
      {"a name twice in the header", "\"\",\"a\",\"a\"\n\"a\",0,1\n\"b\",0,0\n", 1, 8,
       "expected a new species name in the header, found \"a\" a second time (first at line 1, column 4)"},
      {"an empty name in the header", "\"\",\"a\",\"\"\n\"a\",0,1\n\"b\",0,0\n", 1, 8,
       "expected a species name in the header, found an empty field"},
      {"an empty row name", "\"\",\"a\",\"b\"\n\"a\",0,1\n\"\",0,0\n", 3, 1,
       "expected a species name in the first column, found an empty field"},
      {"a name twice in the first column", "a,0,1\na,0,0\n", 2, 1,
       "expected a new species name in the first column, found \"a\" a second time"},
      {"row names that differ from the header", "\"\",\"a\",\"b\"\n\"a\",0,1\n\"c\",0,0\n", 3, 1,
       "expected the name \"b\" that the header gives species 2 (line 1, column 8), found \"c\""},
      {"more names in the header than species", "\"\",\"a\",\"b\",\"c\"\n\"a\",0,1\n\"b\",0,0\n", 1, 12,
       "expected 2 species names in the header after the corner field, found 3"},
      {"a quote left open", "\"\",\"a\",\"b\n\"a\",0,1\n\"b\",0,0\n", 1, 8, "expected a closing quote on the same line"},
      {"text after a closing quote", "\"\",\"a\"x,\"b\"\n\"a\",0,1\n\"b\",0,0\n", 1, 7,
       "expected a comma or the end of the line after the closing quote"},
      {"a byte that is not UTF-8", "0 1\n0 \xFF\n", 2, 3, "expected UTF-8 text"},
      {"a control character", "0 1\n0\x01" "0\n", 2, 2, "expected text, found the control character 1"},
      {"nothing at all", "\n\n", 1, 1, "expected rows of 0/1 cells, found no text"},
      {"a header and no rows", "\"a\",\"b\"\n", 2, 1, "expected rows of 0/1 cells after the header"},
      {"a named row without cells", "a\nb\n", 1, 2, "expected 0/1 cells after the species name"},
  };
  for (const BadLayout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    try {
      read_matrix(layout.text);
      // Reached only if nothing was thrown. Unlike FAIL, it does not leave the test, so the
      // remaining layouts are still tried.
      ADD_FAILURE() << "read without complaint";
    } catch (const MatrixError& error) {
      EXPECT_EQ(error.line(), layout.line);
      EXPECT_EQ(error.column(), layout.column);
      // Only the start is compared, as a message may go on with details such as the row and column
      // of the cell. A message shorter than expected fails the comparison, since substr stops at
      // its end.
      EXPECT_EQ(error.message().substr(0, layout.message.size()), layout.message) << error.message();
      // Messages must stay on one line, even when they quote text from the file.
      EXPECT_EQ(error.message().find('\n'), std::string::npos);
    }
  }
}

TEST(MatrixReader, DescribesAnErrorAsSourceLineColumnAndMessage) {
  try {
    read_matrix("0 1\n0 x\n");
    FAIL() << "read without complaint";
  } catch (const MatrixError& error) {
    // The two columns differ on purpose: x is the third character of its line but stands in column
    // 2 of the matrix.
    EXPECT_EQ(describe(error, "meadow.csv"), "meadow.csv:2:3: expected a cell 0 or 1, found \"x\" (row 2, column 2)");
  }
}

}  // namespace
}  // namespace formats
