// The contest list reader: the spellings of edge lists (with and without a
// header, counts, R's row labels, semicolons) and every refusal with its place.
#include "formats/edge_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reader_checks.h"

namespace formats {
namespace {

struct Spelling {
  const char* what;
  std::string text;
  std::vector<std::string> names;
  std::vector<std::vector<int64_t>> wins;  // row by row
};

TEST(EdgeReader, ReadsTheSpellingsOfContestLists) {
  const std::vector<Spelling> spellings = {
      {"one contest a line, no header", "Poa,Carex\nCarex,Bellis\nPoa,Carex\n", {"Poa", "Carex", "Bellis"},
       {{0, 2, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"a header and counts", "winner,loser,count\nPoa,Carex,3\nCarex,Poa,1\n", {"Poa", "Carex"}, {{0, 3}, {1, 0}}},
      {"a header of other words, any case", "Dominant;Subordinate\nb;a\n", {"b", "a"}, {{0, 1}, {0, 0}}},
      {"a count column named n", "from\tto\tn\nx\ty\t0\n", {"x", "y"}, {{0, 0}, {0, 0}}},
      {"R write.csv of a data frame: row labels dropped",
       "\"\",\"winner\",\"loser\",\"trials\"\n\"1\",\"Poa\",\"Carex\",2\n\"2\",\"Carex\",\"Poa\",2\n", {"Poa", "Carex"},
       {{0, 2}, {2, 0}}},
      {"quoted names with commas, blank lines", "\"Trifolium, repens\",Poa,4\n\n\"Poa\",\"Trifolium, repens\"\n",
       {"Trifolium, repens", "Poa"}, {{0, 4}, {1, 0}}},
  };
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.what);
    const WinObservations read = read_contests(s.text);
    EXPECT_EQ(read.names, s.names);
    EXPECT_TRUE(read.named);
    ASSERT_EQ(read.wins.species(), static_cast<int32_t>(s.names.size()));
    for (int32_t i = 1; i <= read.wins.species(); ++i) {
      for (int32_t j = 1; j <= read.wins.species(); ++j) {
        EXPECT_EQ(read.wins(i, j), s.wins[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
  }
}

std::string many_species(int count) {
  std::string text;
  for (int i = 1; i < count; ++i) text += "s" + std::to_string(i) + ",s" + std::to_string(i + 1) + "\n";
  return text;
}

struct Refusal {
  const char* what;
  std::string text;
  int line;
  int column;
  std::string message;
};

TEST(EdgeReader, RefusalsNameTheLineColumnAndWhatWasExpected) {
  const std::vector<Refusal> refusals = {
      {"nothing", "\n", 1, 1, "expected lines of winner,loser or winner,loser,count, found no text"},
      {"a header only", "winner,loser\n", 2, 1, "expected lines of contests after the header"},
      {"one field", "Poa,Carex\nBellis\n", 2, 7, "expected winner,loser or winner,loser,count, found 1 field"},
      {"four fields", "Poa,Carex,1,2\n", 1, 13, "expected winner,loser or winner,loser,count, found 4 fields"},
      {"a count that is not whole", "Poa,Carex,1.5\n", 1, 11,
       "expected a count, a whole number from 0 to 9223372036854775807, found \"1.5\""},
      {"a negative count", "winner,loser,count\nPoa,Carex,-1\n", 2, 11,
       "expected a count, a whole number from 0 to 9223372036854775807, found \"-1\""},
      {"an empty winner", "Poa,Carex\n,Carex\n", 2, 1, "expected the name of the winner, found an empty field"},
      {"a species against itself", "Poa,Carex\nPoa,Poa\n", 2, 5,
       "expected a loser other than the winner, found \"Poa\" against itself"},
      {"sums beyond 2^63 - 1", "a,b,9223372036854775807\na,b,1\n", 2, 5,
       "expected the wins of \"a\" over \"b\" to add up to at most 9223372036854775807"},
      {"more species than the analyses take", many_species(257), 256, 6,
       "expected contests among from 2 to 256 species, found a species more: \"s257\""},
      {"a spreadsheet workbook", std::string("PK\x03\x04", 4), 1, 1,
       "expected a text file, found a spreadsheet workbook (a ZIP file such as .xlsx or .ods): save it as CSV"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    testing_support::expect_refused([&] { read_contests(r.text); }, r.line, r.column, r.message);
  }
}

}  // namespace
}  // namespace formats
