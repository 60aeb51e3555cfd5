// The fill fraction, the totals T and the THETA table.
#include "kadris/path_totals_and_theta.h"

#include <gtest/gtest.h>

#include <array>

#include "recordio/program_end.h"
#include "recordio/records.h"
#include "recordio/result_file.h"
#include "tests/support/dialogue_harness.h"

namespace kadris {
namespace {

using testing_support::run_dialogue_with;
using testing_support::TempDirectory;

TEST(IntegerPowerTest, RepeatedSquaring) {
  EXPECT_EQ(integer_power(0.5, 1), 0.5);
  EXPECT_EQ(integer_power(0.5, 3), 0.125);
  // An exponent of 0 gives 1 even for base 0.
  EXPECT_EQ(integer_power(0.0, 0), 1.0);
  EXPECT_EQ(integer_power(0.0, 5), 0.0);
  // A negative exponent gives the reciprocal: 1 / 2^2 = 0.25.
  EXPECT_EQ(integer_power(2.0, -2), 0.25);
  EXPECT_EQ(integer_power(-0.5, 3), -0.125);
  // Carried with a 64-bit significand: 0.1^78 is not the product of doubles.
  long double r = 1, b = 0.1;
  // 78 = 64 + 8 + 4 + 2, so r collects b^2, b^4, b^8 and b^64. The squaring after the highest bit
  // is skipped as nothing would use it.
  for (int m = 78; m != 0; m >>= 1) {
    if (m & 1) r *= b;
    if (m >> 1) b *= b;
  }
  EXPECT_EQ(integer_power(0.1, 78), static_cast<double>(r));
}

// The tests fill in matrix and species and read back totals and fill, since run_totals takes no
// arguments. The starting fill of -1 matches no expected value.
compute::CompetitionMatrix matrix;
int32_t species = 0;
PerLength totals{};
double fill = -1;

// The name is padded with blanks to 64 characters, and the 7 copied leave out the terminating
// null. The result file has to be open before the totals are computed, because the THETA table is
// written to it.
void run_totals() {
  std::array<char, 64> name;
  name.fill(' ');
  std::copy_n("out.txt", 7, name.begin());
  recordio::open_result_file(recordio::kResultUnit, name);
  path_totals_and_theta(matrix, species, totals, fill);
  recordio::stop();
}

// Gives what follows the table's header line, or an empty string without one, so a missing table
// fails the comparison instead of throwing.
std::string theta_rows(const std::string& file) {
  const std::string header = " L                     THETA\r\n";
  const std::size_t at = file.find(header);
  return at == std::string::npos ? "" : file.substr(at + header.size());
}

TEST(PathTotalsAndThetaTest, StrictHierarchy) {
  TempDirectory dir;
  matrix = {};
  species = 13;
  for (int i = 1; i <= 13; ++i)
    for (int j = i + 1; j <= 13; ++j) matrix(i, j) = 1;
  run_dialogue_with("", run_totals);
  EXPECT_EQ(fill, 0.5);
  // T for length L is the binomial of 13 over L + 1: 78 pairs at L = 1, one set of all 13 at L =
  // 12. The fill is 78 ones over 13 * 12 = 156 cells off the diagonal.
  const double expected_totals[] = {78, 286, 715, 1287, 1716, 1716, 1287, 715, 286, 78, 13, 1};
  for (int l = 0; l < 12; ++l) EXPECT_EQ(totals[l], expected_totals[l]) << "L = " << l + 1;
  // THETA is (L+1)! (p(1-p))^m with m the pairs in the set: 2 * 0.25 = 0.5, 6 * 0.25^3 = 0.09375,
  // 24 * 0.25^6 = 0.005859375. Each row takes 35 bytes with its line end.
  const std::string rows = theta_rows(dir.read("out.txt"));
  EXPECT_EQ(rows.substr(0, 3 * 35),
            "  1           .500000000000000000\r\n"
            "  2           .093750000000000000\r\n"
            "  3           .005859375000000000\r\n");
  EXPECT_EQ(dir.read("out.txt").substr(0, 4), " \r\n.");
}

TEST(PathTotalsAndThetaTest, ZerosTwoSpeciesAndOnesOnTheDiagonal) {
  TempDirectory dir;
  matrix = {};
  species = 4;
  run_dialogue_with("", run_totals);
  EXPECT_EQ(fill, 0.0);
  EXPECT_EQ(theta_rows(dir.read("out.txt")),
            "  1           .000000000000000000\r\n  2           .000000000000000000\r\n"
            "  3           .000000000000000000\r\n\x1a");

  matrix = {};
  species = 2;
  matrix(1, 2) = 1;
  run_dialogue_with("", run_totals);
  EXPECT_EQ(fill, 0.5);
  EXPECT_EQ(totals[0], 1.0);
  EXPECT_EQ(theta_rows(dir.read("out.txt")), "  1           .500000000000000000\r\n\x1a");

  // Ones on the diagonal count in p; above 1, q < 0 and THETA follows the
  // formula: 2 * 1.5 * (1 - 1.5) = -1.5, too wide for its field.
  matrix = {};
  species = 2;
  // Three ones over the 2 cells off the diagonal give 1.5: the diagonal adds to the sum but not to
  // the divisor.
  matrix(1, 1) = matrix(1, 2) = matrix(2, 2) = 1;
  run_dialogue_with("", run_totals);
  EXPECT_EQ(fill, 1.5);
  // With 18 decimals -1.5 needs 21 characters and the field has 20.
  EXPECT_EQ(theta_rows(dir.read("out.txt")), "  1          ********************\r\n\x1a");
  // With p = 7/6, THETA(1) = 2 * 7/6 * (-1/6) = -.3888...
  matrix = {};
  species = 3;
  // Entries are summed as they stand, not counted as ones: (2 + 5) / 6 = 7/6.
  matrix(1, 1) = 2;
  matrix(2, 2) = 5;
  run_dialogue_with("", run_totals);
  EXPECT_EQ(theta_rows(dir.read("out.txt")).substr(0, 20), "  1          -.38888");
}

}  // namespace
}  // namespace kadris
