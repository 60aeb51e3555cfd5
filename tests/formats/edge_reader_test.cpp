// The contest list reader: the spellings of edge lists (with and without a
// header, counts, R's row labels, semicolons) and every refusal with its place.
#include "formats/edge_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/reader_checks.h"

namespace formats {
namespace {

// One accepted text with its expected result. The rows of wins are winners and the columns losers,
// both in the order of names, which is the order in which the individuals first occur in the text.
struct Spelling {
  const char* what;
  std::string text;
  std::vector<std::string> names;
  std::vector<std::vector<int64_t>> wins;  // row by row
};

TEST(EdgeReader, ReadsTheSpellingsOfContestLists) {
  // The first text repeats Poa over Carex, so that cell holds 2: lines without a count are one
  // contest apiece and repeats add up. A count of 0 still brings its two names in, as x and y
  // show.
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
    // The size has to match before the loops start, because s.wins is indexed by the reader's own
    // species count and would be overrun if that were larger.
    ASSERT_EQ(read.wins.species(), static_cast<int32_t>(s.names.size()));
    for (int32_t i = 1; i <= read.wins.species(); ++i) {
      for (int32_t j = 1; j <= read.wins.species(); ++j) {
        // The matrix counts species from 1 and the nested vectors from 0, hence the two
        // subtractions: wins(1, 2) is compared with s.wins[0][1].
        EXPECT_EQ(read.wins(i, j), s.wins[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
  }
}

// A text that must be turned down, with the place and the wording of the message. Line and column
// count from 1, and where something is missing at the end of a line the column is the one just
// past its last character.
struct Refusal {
  const char* what;
  std::string text;
  int line;
  int column;
  std::string message;
};

struct Layout {
  const char* what;
  std::string text;
  // Filled in the order header, winner, loser, count. An unset header leaves the choice to the
  // reader, true or false settles it, and an empty column name leaves that column to its usual
  // place.
  ContestLayout layout;
  std::vector<std::string> names;
  std::vector<std::vector<int64_t>> wins;  // row by row
  std::string note;
};

// The header is told from a contest by whether its names occur as
// individuals elsewhere; the columns are chosen by name or number.
TEST(EdgeReader, TellsHeadersFromContestsAndPicksTheColumns) {
  const ContestLayout automatic;
  // In the case with columns by number, "b a x" is read with the winner in column 2 and the loser
  // in column 1, so a beats b and then c, giving the row {0, 1, 1}. The names come out as a, b, c
  // because the winner is noted before the loser even where the loser stands first. NA adds no
  // win, yet its line still names a and b.
  const std::vector<Layout> layouts = {
      {"a header of any words", "ID1,ID2\na,b\nb,c\n", automatic, {"a", "b", "c"}, {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
       "line 1 read as a header (neither \"ID1\" nor \"ID2\" occurs as an individual on another line); --header no "
       "reads it as a contest"},
      {"aggressor,target with counts", "aggressor;target;n\nx;y;2\ny;x;1\n", automatic, {"x", "y"}, {{0, 2}, {1, 0}},
       "line 1 read as a header (its count field \"n\" is not a count); --header no reads it as a contest"},
      {"a first contest whose loser recurs", "a,b\nb,c\n", automatic, {"a", "b", "c"}, {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
       "line 1 read as a contest (\"b\" occurs as an individual on another line); --header yes reads it as a "
       "header"},
      {"a first contest whose winner recurs", "a,b\nc,a\n", automatic, {"a", "b", "c"},
       {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
       "line 1 read as a contest (\"a\" occurs as an individual on another line); --header yes reads it as a "
       "header"},
      {"a count field that is not a count", "x,y,wins\nx,y,3\n", automatic, {"x", "y"}, {{0, 3}, {0, 0}},
       "line 1 read as a header (its count field \"wins\" is not a count); --header no reads it as a contest"},
      {"--header no keeps unseen names", "p,q\na,b\n", {false, "", "", ""}, {"p", "q", "a", "b"},
       {{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}, ""},
      {"--header yes drops recurring names", "a,b\nb,a\n", {true, "", "", ""}, {"b", "a"}, {{0, 1}, {0, 0}}, ""},
      {"columns by name among others", "date,winner_id,loser_id,context\nmay,a,b,food\njune,b,a,mate\njune,a,b,food\n",
       {std::nullopt, "winner_id", "loser_id", ""}, {"a", "b"}, {{0, 2}, {1, 0}},
       "line 1 read as a header (a column is chosen by name); --header no reads it as a contest"},
      {"a name in another letter case, with a count", "Focal,Partner,Bouts\na,b,4\n",
       {std::nullopt, "focal", "partner", "bouts"}, {"a", "b"}, {{0, 4}, {0, 0}},
       "line 1 read as a header (a column is chosen by name); --header no reads it as a contest"},
      {"columns by number, loser first", "b a x\nc a y\n", {std::nullopt, "2", "1", ""}, {"a", "b", "c"},
       {{0, 1, 1}, {0, 0, 0}, {0, 0, 0}},
       "line 1 read as a contest (\"a\" occurs as an individual on another line); --header yes reads it as a "
       "header"},
      {"NA counts as no contest", "a,b,NA\nb,c,2\n", automatic, {"a", "b", "c"}, {{0, 0, 0}, {0, 0, 2}, {0, 0, 0}},
       "line 1 read as a contest (\"b\" occurs as an individual on another line); --header yes reads it as a "
       "header"},
  };
  for (const Layout& c : layouts) {
    SCOPED_TRACE(c.what);
    const WinObservations read = read_contests(c.text, c.layout);
    EXPECT_EQ(read.names, c.names);
    // Compared whole, so a change in the wording of the note, or in the reason given for the
    // choice, has to be made here as well.
    EXPECT_EQ(read.note, c.note);
    ASSERT_EQ(read.wins.species(), static_cast<int32_t>(c.names.size()));
    for (int32_t i = 1; i <= read.wins.species(); ++i) {
      for (int32_t j = 1; j <= read.wins.species(); ++j) {
        EXPECT_EQ(read.wins(i, j), c.wins[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
  }
}

TEST(EdgeReader, ChosenColumnsThatDoNotReadAreNamed) {
  const std::vector<std::pair<ContestLayout, Refusal>> refusals = {
      {{std::nullopt, "who", "loser", ""},
       {"a name not in the header", "winner,loser\na,b\n", 1, 1,
        "expected a column named \"who\" (--winner) in the header, found none"}},
      {{false, "winner", "", ""},
       {"a name with --header no", "winner,loser\na,b\n", 1, 1,
        "--winner \"winner\" names a column, so line 1 must be a header (not --header no)"}},
      {{std::nullopt, "1", "4", ""},
       {"a line too short for the loser's column", "a,x,y,b\nb,x,y\n", 2, 6,
        "expected the loser in column 4 (--loser), found 3 fields"}},
      {{std::nullopt, "2", "2", ""},
       {"the same column twice", "a,b\nb,a\n", 1, 1,
        "expected the winner and the loser in different columns (--winner, --loser)"}},
      {{std::nullopt, "0", "1", ""}, {"column 0", "a,b\nb,a\n", 1, 1, "expected a column number from 1 (--winner), found 0"}},
  };
  for (const auto& [layout, r] : refusals) {
    SCOPED_TRACE(r.what);
    // The read is handed over as a callable, so that it runs inside the helper and not while the
    // arguments are being evaluated.
    testing_support::expect_refused([&] { read_contests(r.text, layout); }, r.line, r.column, r.message);
  }
}

// The pairs of 256 individuals are kept apart: no two pairs share a total.
TEST(EdgeReader, KeepsEveryPairOfTheLargestCommunityApart) {
  std::string text;
  constexpr int kMost = 256;
  for (int w = 0; w < kMost; ++w) {
    for (int l = 0; l < kMost; ++l) {
      // The count is a number of two digits in base 256, winner first: s1 over s2 gives 258 and s2
      // over s1 gives 513. With w and l different it is at least 1, so a lost pair cannot pass for
      // one that was read.
      if (w != l) text += "s" + std::to_string(w) + ",s" + std::to_string(l) + "," + std::to_string(w * kMost + l) + "\n";
    }
  }
  const WinObservations read = read_contests(text);
  ASSERT_EQ(read.wins.species(), kMost);
  for (int w = 0; w < kMost; ++w) {
    // Index w + 1 belongs to "s" + w because the first block of lines, s0 against the others in
    // turn, brings the names in by rising number. The diagonal was left out of the text and must
    // be 0.
    for (int l = 0; l < kMost; ++l) EXPECT_EQ(read.wins(w + 1, l + 1), w == l ? 0 : w * kMost + l);
  }
}

// A chain in which s1 beats s2, s2 beats s3 and so on. It names count species in count - 1 lines,
// each line after the first adding one new name as its loser.
std::string many_species(int count) {
  std::string text;
  for (int i = 1; i < count; ++i) text += "s" + std::to_string(i) + ",s" + std::to_string(i + 1) + "\n";
  return text;
}

TEST(EdgeReader, RefusalsNameTheLineColumnAndWhatWasExpected) {
  const std::vector<Refusal> refusals = {
      {"nothing", "\n", 1, 1, "expected lines of winner,loser or winner,loser,count, found no text"},
      {"a header only", "winner,loser\n", 2, 1, "expected lines of contests after the header"},
      {"one field", "Poa,Carex\nBellis\n", 2, 7, "expected winner,loser or winner,loser,count, found 1 field"},
      {"four fields", "Poa,Carex\nPoa,Carex,1,2\n", 2, 13,
       "expected winner,loser or winner,loser,count, found 4 fields (--winner, --loser and --count choose the "
       "columns of longer lines)"},
      {"a count that is not whole", "Poa,Carex\nPoa,Carex,1.5\n", 2, 11,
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
