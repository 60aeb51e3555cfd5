// The I and F edit routines against the renderings users rely on.
#include "recordio/edit_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace recordio {
namespace {

// One row of the table: value is edited under F width.decimals with no more than cap significant
// digits. The expected text is the entire field with its leading blanks, so its length equals
// width.
struct RealCase {
  double value;
  int width;
  int decimals;
  int cap;
  const char* expected;
};

// Each row becomes a test of its own, so one wrong rendering is reported without hiding the rows
// after it.
class RealField : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealField, Renders) {
  const RealCase& c = GetParam();
  EXPECT_EQ(real_field(c.value, c.width, c.decimals, c.cap), c.expected)
      << "value " << c.value << " under F" << c.width << "." << c.decimals;
}

// With D a third shows sixteen 3s and then zeros; with S it shows seven, so the two caps are not
// interchangeable in a row.
constexpr int D = kDoubleDigitCap;
constexpr int S = kSingleDigitCap;

// No zero is put before the point when decimals follow: 0.5 gives .5, while 0 under F8.0 keeps its
// digit. A negative value that rounds to zero loses its sign, as -0.3 does under F8.0. Rounding
// comes before the width check: 99.996 under F5.2 becomes 100.00, six characters, so the field is
// filled with asterisks.
INSTANTIATE_TEST_SUITE_P(
    Renderings, RealField,
    ::testing::Values(
        RealCase{0.5, 20, 18, D, " .500000000000000000"},
        RealCase{1.0, 20, 18, D, "1.000000000000000000"},
        RealCase{0.05, 20, 18, D, " .050000000000000000"},
        RealCase{0.123456789, 20, 17, D, "  .12345678900000000"},
        RealCase{1.0, 20, 17, D, " 1.00000000000000000"},
        RealCase{1.0 / 3.0, 20, 18, D, " .333333333333333300"},
        RealCase{static_cast<double>(1.0f / 3.0f), 20, 18, S, " .333333300000000000"},
        RealCase{1234, 8, 0, D, "   1234."},
        RealCase{1716, 8, 0, D, "   1716."},
        RealCase{0, 8, 0, D, "      0."},
        RealCase{0.4, 8, 0, D, "      0."},
        RealCase{-0.3, 8, 0, D, "      0."},
        RealCase{0.6, 8, 0, D, "      1."},
        RealCase{999.6, 8, 0, D, "   1000."},
        RealCase{123456789, 8, 0, D, "********"},
        RealCase{3.14159265, 12, 6, D, "    3.141593"},
        RealCase{-0.0000001, 12, 6, D, "     .000000"},
        RealCase{0.1234565, 12, 6, D, "     .123457"},  // double just below 0.1234565: 16 digits first
        RealCase{-0.5, 12, 6, D, "    -.500000"},
        RealCase{-0.0, 12, 6, D, "     .000000"},
        RealCase{5.0 / 6.0, 12, 6, D, "     .833333"},
        RealCase{13.0 / 6.0, 12, 6, D, "    2.166667"},
        RealCase{0.33333333333333337, 20, 17, D, "  .33333333333333340"},
        RealCase{1.0 / 3.0, 20, 17, D, "  .33333333333333330"},
        RealCase{0.0, 20, 18, D, " .000000000000000000"},
        RealCase{0.9999999999999999, 4, 2, D, "1.00"},
        RealCase{99.996, 5, 2, D, "*****"},
        RealCase{-1.5, 4, 1, D, "-1.5"},
        RealCase{-12.5, 4, 1, D, "****"},
        RealCase{0.005, 6, 1, D, "    .0"},
        RealCase{0.05, 6, 1, D, "    .1"},
        RealCase{1e20, 24, 1, D, " 100000000000000000000.0"},
        RealCase{1e-300, 6, 3, D, "  .000"},
        RealCase{0.5, 2, 0, D, "1."},
        RealCase{0.25, 20, 18, S, " .250000000000000000"}));

TEST(RealFieldTest, ThirdIsRoundedAtSixteenDigitsBeforeTheField) {
  // 2/3 to 16 digits is .6666666666666666 (digit 17 is 2), and no more
  // significant digits are shown, however many decimals the field has.
  EXPECT_EQ(real_field(2.0 / 3.0, 20, 17, D), "  .66666666666666660");
  // The extra decimal is a zero and takes the place of one leading blank.
  EXPECT_EQ(real_field(2.0 / 3.0, 20, 18, D), " .666666666666666600");
}

struct IntegerCase {
  int32_t value;
  int width;
  const char* expected;
};

TEST(IntegerFieldTest, Renders) {
  // The sign counts towards the width, so -5 under I1 gives an asterisk. The smallest 32-bit value
  // is written as a difference because 2147483648 alone does not fit a 32-bit int.
  const IntegerCase cases[] = {
      {123456, 5, "*****"}, {-5, 3, " -5"}, {1, 2, " 1"}, {0, 1, "0"}, {-5, 1, "*"},
      {13, 2, "13"}, {-2147483647 - 1, 11, "-2147483648"}, {999500, 6, "999500"}, {500, 7, "    500"},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(integer_field(c.value, c.width), c.expected) << c.value << " under I" << c.width;
  }
}

}  // namespace
}  // namespace recordio
