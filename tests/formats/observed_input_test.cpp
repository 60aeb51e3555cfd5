// The observed matrix from each form of file: the dominance rule applied to
// counts and contests, the option spellings, and the form recognised file by
// file with its refusal taken from the reader that got furthest.
#include "formats/observed_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/usage_error.h"
#include "tests/support/reader_checks.h"

namespace formats {
namespace {

using testing_support::table_of;

// Wins: a beat b 3 to 1, b and c tied 2 to 2, c beat a once and a never beat c.
const std::string kCounts = ",a,b,c\na,0,3,0\nb,1,0,2\nc,1,2,0\n";
const std::string kContests = "winner,loser,count\na,b,3\nb,a,1\nb,c,2\nc,b,2\nc,a\n";

TEST(ObservedInput, CountsAndContestsBecomeTheMatrixOfTheRule) {
  const struct {
    const char* what;
    std::optional<InputForm> form;
    const std::string& text;
    core::DominanceRule rule;
    std::vector<std::string> rows;
    InputForm read_as;
  } cases[] = {
      {"counts, majority: ties give neither", InputForm::counts, kCounts, core::DominanceRule::majority,
       {"010", "000", "100"}, InputForm::counts},
      {"counts, any win", InputForm::counts, kCounts, core::DominanceRule::any, {"010", "101", "110"},
       InputForm::counts},
      {"contests, majority", InputForm::edges, kContests, core::DominanceRule::majority, {"010", "000", "100"},
       InputForm::edges},
      {"contests, any win", InputForm::edges, kContests, core::DominanceRule::any, {"010", "101", "110"},
       InputForm::edges},
      {"recognised: counts", std::nullopt, kCounts, core::DominanceRule::majority, {"010", "000", "100"},
       InputForm::counts},
      {"recognised: contests", std::nullopt, kContests, core::DominanceRule::majority, {"010", "000", "100"},
       InputForm::edges},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MatrixInput input = read_observed(c.text, c.form, c.rule);
    EXPECT_EQ(input.table, table_of(c.rows));
    EXPECT_EQ(input.names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(input.form, c.read_as);
    EXPECT_EQ(input.rule, c.rule);
  }
}

TEST(ObservedInput, AZeroOneTableIsAMatrixKeptAsItIs) {
  // Both cells of a pair and the diagonal stay as written: no rule applies.
  const MatrixInput input = read_observed("1 1\n1 0\n", std::nullopt, core::DominanceRule::majority);
  EXPECT_EQ(input.table, table_of({"11", "10"}));
  EXPECT_EQ(input.form, InputForm::matrix);
  EXPECT_FALSE(input.rule);
}

TEST(ObservedInput, ARecognisedFormThatDoesNotReadGetsTheFurthestRefusal) {
  const struct {
    const char* what;
    std::string text;
    int line;
    int column;
    std::string start;
  } cases[] = {
      {"a contest list with a bad count", "winner,loser,count\nPoa,Carex,3\nCarex,Bellis,x\n", 3, 14,
       "expected a count"},
      {"a table of counts with a short row", "0 1 2\n1 0 3\n0 0\n", 3, 4, "expected 3 cells as in line 1, found 2"},
      {"a workbook", std::string("PK\x03\x04", 4), 1, 1, "expected a text file, found a spreadsheet workbook"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::expect_refused([&] { read_observed(c.text, std::nullopt, core::DominanceRule::majority); },
                                    c.line, c.column, c.start, false);
  }
}

TEST(ObservedInput, AFormGivenThatDoesNotReadEndsWithTheOptionThatDoes) {
  const struct {
    const char* what;
    std::string text;
    InputForm form;
    std::string message;
  } cases[] = {
      {"counts read as 0/1", "0 2\n1 0\n", InputForm::matrix,
       "expected a cell 0 or 1, found \"2\" (row 1, column 2); it reads as win counts with --input counts"},
      {"a contest list read as 0/1", "a,b\nb,c\nc,d\nd,e\n", InputForm::matrix,
       "expected a cell 0 or 1, found \"c\" (row \"b\", column \"b\") (line 1 was read as a header of species "
       "names); it reads as a contest list with --input edges"},
      {"a contest list read as counts", "a,b\nb,c\nc,d\nd,e\n", InputForm::counts,
       "expected a count, a whole number from 0 to 9223372036854775807, found \"c\" (row \"b\", column \"b\") "
       "(line 1 was read as a header of species names); it reads as a contest list with --input edges"},
      // Its lines would read as the contests 0 over 1, 1 over 0, 0 over x.
      {"a square table is no contest list", "0 1 0\n1 0 2\n0 x 0\n", InputForm::matrix,
       "expected a cell 0 or 1, found \"2\" (row 2, column 3)"},
      {"a table of counts read as contests", "0 1 2 3\n1 0 3 4\n0 0 0 1\n1 1 1 0\n", InputForm::edges,
       "expected winner,loser or winner,loser,count, found 4 fields (--winner, --loser and --count choose the "
       "columns of longer lines); it reads as win counts with --input counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      read_observed(c.text, c.form, core::DominanceRule::majority);
      ADD_FAILURE() << "read";
    } catch (const MatrixError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

TEST(ObservedInput, TheCensusCountsContestsTiesAndPairsNeverSeen) {
  // kCounts: a-b 3 to 1, b-c 2 to 2, a-c 0 to 1; a 0/1 matrix counts its ones.
  const core::PairCensus counts = observed_census(read_observed(kCounts, InputForm::counts, core::DominanceRule::any));
  EXPECT_EQ(counts.contests, 9);
  EXPECT_EQ(counts.tied_pairs, 1);
  EXPECT_EQ(counts.unknown_pairs, 0);
  const core::PairCensus ones = observed_census(read_observed("0 1 0\n1 0 0\n0 0 0\n", InputForm::matrix,
                                                            core::DominanceRule::majority));
  EXPECT_EQ(ones.contests, 2);
  EXPECT_EQ(ones.tied_pairs, 1);
  EXPECT_EQ(ones.unknown_pairs, 2);
  // Each pair may hold up to 2^63 - 1: the sum goes beyond 64 bits.
  const core::PairCensus huge = observed_census(
      read_observed("a,b,9223372036854775807\nb,a,9223372036854775807\n", InputForm::edges,
                    core::DominanceRule::majority));
  EXPECT_EQ(huge.contests, core::ExactCount(9223372036854775807) * 2);
  EXPECT_EQ(huge.tied_pairs, 1);
}

TEST(ObservedInput, OptionSpellings) {
  EXPECT_EQ(input_form_named("matrix"), InputForm::matrix);
  EXPECT_EQ(input_form_named("counts"), InputForm::counts);
  EXPECT_EQ(input_form_named("edges"), InputForm::edges);
  EXPECT_EQ(input_form_named("auto"), std::nullopt);
  EXPECT_EQ(dominance_rule_named("majority"), core::DominanceRule::majority);
  EXPECT_EQ(dominance_rule_named("any"), core::DominanceRule::any);
  EXPECT_THROW(input_form_named("Matrix"), UsageError);
  EXPECT_THROW(input_form_named("edge"), UsageError);
  EXPECT_THROW(dominance_rule_named("all"), UsageError);
  try {
    input_form_named("xlsx");
  } catch (const UsageError& error) {
    EXPECT_STREQ(error.what(), "--input: expected matrix, counts, edges or auto, found \"xlsx\"");
  }
}

}  // namespace
}  // namespace formats
