// The numbers of the command line: whole numbers at the edges of their
// ranges, and THETA rounded as the veltor dialogue rounds it.
#include "formats/number_options.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/usage_error.h"

namespace formats {
namespace {

TEST(ZeroOrWholeNumber, TakesZeroAndTheRangeAndNothingBetween) {
  EXPECT_EQ(read_zero_or_whole_number("0", 8178, INT64_MAX, "--max-paths", "no listing"), 0);
  EXPECT_EQ(read_zero_or_whole_number("8178", 8178, INT64_MAX, "--max-paths", "no listing"), 8178);
  EXPECT_EQ(read_zero_or_whole_number("9223372036854775807", 8178, INT64_MAX, "--max-paths", "no listing"), INT64_MAX);
  for (const char* text : {"1", "8177", "-1", "", "1e4", "9223372036854775808"}) {
    SCOPED_TRACE(text);
    try {
      read_zero_or_whole_number(text, 8178, INT64_MAX, "--max-paths", "no listing");
      ADD_FAILURE() << "taken";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("--max-paths: expected 0 (no listing) or a whole number from 8178 to 9223372036854775807, "
                            "found \"") + text + "\"");
    }
  }
}

TEST(WholeNumber, TakesTheWholeRangeAndNothingBeyond) {
  EXPECT_EQ(read_whole_number("1", 1, INT32_MAX, "--iterations"), 1);
  EXPECT_EQ(read_whole_number("2147483647", 1, INT32_MAX, "--iterations"), INT32_MAX);
  EXPECT_EQ(read_whole_number("+7", 1, 9, "--n"), 7);
  EXPECT_EQ(read_whole_number("-2147483648", INT32_MIN, INT32_MAX, "--seed"), INT32_MIN);
  EXPECT_EQ(read_whole_number("9223372036854775807", 0, INT64_MAX, "--n"), INT64_MAX);
  EXPECT_EQ(read_whole_number("-9223372036854775808", INT64_MIN, 0, "--n"), INT64_MIN);
  for (const char* text : {"0", "2147483648", "", "-", "+", "1.0", "1e3", " 1", "1 ", "0x10", "99999999999999999999",
                           "9223372036854775808"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(read_whole_number(text, 1, INT32_MAX, "--iterations"), UsageError);
  }
  try {
    read_whole_number("abc", 1, 13, "--species");
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--species: expected a whole number from 1 to 13, found \"abc\"");
  }
}

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(Theta, RoundsToTheNearestDoubleThenToSinglePrecision) {
  EXPECT_EQ(bits(read_theta(".5", "--theta")), bits(0.5f));
  EXPECT_EQ(bits(read_theta("0.333", "--theta")), bits(static_cast<float>(0.333)));
  EXPECT_EQ(bits(read_theta("1", "--theta")), bits(1.0f));
  EXPECT_EQ(bits(read_theta("1.", "--theta")), bits(1.0f));
  EXPECT_EQ(bits(read_theta("5e-1", "--theta")), bits(0.5f));
  EXPECT_EQ(bits(read_theta("-0", "--theta")), bits(0.0f));
  // Just above the midpoint of 0.5 and the next float up: the nearest double
  // is the midpoint itself, which then rounds to even, down to 0.5. Rounding
  // the decimal straight to single precision would give the float above.
  EXPECT_EQ(bits(read_theta("0.5000000298023223876953126", "--theta")), bits(0.5f));
  for (const char* text : {"", ".", "1.0001", "-0.1", "nan", "inf", "0x1p-1", " .5", ".5 ", "1e", ",5", "1e400"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(read_theta(text, "--theta"), UsageError);
  }
}

}  // namespace
}  // namespace formats
