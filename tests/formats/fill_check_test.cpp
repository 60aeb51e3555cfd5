// The fill fraction of an observed matrix with ones on its diagonal.
#include "formats/fill_check.h"

#include <gtest/gtest.h>

#include "formats/usage_error.h"
#include "formats/matrix_reader.h"

namespace formats {
namespace {

TEST(FillCheck, RefusesAFillAboveOneAndWarnsOfOnesOnTheDiagonal) {
  EXPECT_EQ(check_fill(read_matrix("0 1\n0 0\n").table, "m.csv"), std::nullopt);
  EXPECT_EQ(check_fill(read_matrix("1 1\n0 0\n").table, "m.csv"),
            "warning: m.csv: the 1 on the diagonal counts in the fill fraction, as the dialogue counts it");
  // Two ones, both on the diagonal: a fill of exactly 2 / 2.
  EXPECT_EQ(check_fill(read_matrix("1 0\n0 1\n").table, "m.csv"),
            "warning: m.csv: the 2 ones on the diagonal count in the fill fraction, as the dialogue counts them");
  try {
    check_fill(read_matrix("1 1 1\n1 1 1\n1 1 0\n").table, "all.csv");
    FAIL() << "a fill of 8 / 6 was taken";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(),
                 "all.csv: expected a fill fraction of at most 1, found 1.333 (8 ones over 6 cells off the diagonal; "
                 "the 2 on the diagonal count too): no probability can be computed from it");
  }
}

}  // namespace
}  // namespace formats
