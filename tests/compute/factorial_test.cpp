// Tests of the factorial and its overflow warning.
#include "compute/factorial.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <climits>
#include <string>

#include "tests/support/dialogue_harness.h"

namespace {

using compute::factorial;

constexpr std::string_view kWarning = "WARNING... FACTORIAL GETTING TOO BIG...";

int occurrences(const std::string& text, std::string_view word) {
  int count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Factorial, ArgumentsUpToOneGiveOne) {
  for (int32_t n : {1, 0, -1, -13, -1000, INT32_MIN}) {
    EXPECT_EQ(factorial(n), 1.0) << "n = " << n;
  }
}

TEST(Factorial, ExactUpToTwentyTwo) {
  unsigned __int128 exact = 1;
  for (int32_t n = 2; n <= 22; ++n) {
    exact *= static_cast<unsigned>(n);
    const double result = factorial(n);
    EXPECT_EQ(static_cast<unsigned __int128>(result), exact) << "n = " << n;
  }
  EXPECT_EQ(factorial(13), 6227020800.0);
  EXPECT_EQ(factorial(22), 1124000727777607680000.0);
}

TEST(Factorial, DescendingDoubleProductBeyondTwentyTwo) {
  for (int32_t n : {23, 30, 100, 169, 170}) {
    double product = 1.0;
    for (int32_t factor = n; factor >= 1; --factor) {
      product = factor * product;
    }
    EXPECT_EQ(factorial(n), product) << "n = " << n;
  }
  EXPECT_NEAR(factorial(170) / 7.257415615307999e306, 1.0, 1e-14);
}

// The warning goes to the console, which exists only inside a run.
std::string console_of_run(void (*routine)()) {
  const auto outcome = testing_support::run_dialogue_with("", routine);
  EXPECT_EQ(outcome.status, 0);
  return outcome.screen;
}

constexpr std::array<int32_t, 6> kBeyond = {171, 172, 174, 176, 500, INT32_MAX};
std::array<double, kBeyond.size()> g_beyond;

void factorials_beyond_the_limit() {
  for (size_t i = 0; i < kBeyond.size(); ++i) {
    g_beyond[i] = factorial(kBeyond[i]);
  }
}

TEST(Factorial, BeyondTheLimitGivesMinusOneAfterOneWarningEach) {
  const std::string console = console_of_run(factorials_beyond_the_limit);
  for (size_t i = 0; i < kBeyond.size(); ++i) {
    EXPECT_EQ(g_beyond[i], -1.0) << "n = " << kBeyond[i];
  }
  EXPECT_EQ(occurrences(console, kWarning), static_cast<int>(kBeyond.size())) << console;
}

// 175, 182 and 200 make a partial product just under the limit times a large
// factor leave the double range.
constexpr std::array<int32_t, 3> kOverflowing = {175, 182, 200};
std::array<double, kOverflowing.size()> g_overflowing;
std::array<bool, kOverflowing.size()> g_overflow_flag;
double g_after_raised;
bool g_raised_flag_kept;

void factorials_leaving_the_double_range() {
  for (size_t i = 0; i < kOverflowing.size(); ++i) {
    std::feclearexcept(FE_ALL_EXCEPT);
    g_overflowing[i] = factorial(kOverflowing[i]);
    g_overflow_flag[i] = std::fetestexcept(FE_OVERFLOW) != 0;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_OVERFLOW);
  g_after_raised = factorial(175);
  g_raised_flag_kept = std::fetestexcept(FE_OVERFLOW) != 0;
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(Factorial, ProductLeavingTheDoubleRangeEndsInMinusOneWithoutOverflowFlag) {
  const std::string console = console_of_run(factorials_leaving_the_double_range);
  for (size_t i = 0; i < kOverflowing.size(); ++i) {
    EXPECT_EQ(g_overflowing[i], -1.0) << "n = " << kOverflowing[i];
    EXPECT_FALSE(g_overflow_flag[i]) << "n = " << kOverflowing[i];
  }
  EXPECT_EQ(g_after_raised, -1.0);
  EXPECT_TRUE(g_raised_flag_kept) << "an overflow raised before the call is kept";
  EXPECT_EQ(occurrences(console, kWarning), 4) << console;
}

std::array<double, 6> g_results;

void factorials_in_a_run() {
  g_results = {factorial(13), factorial(170), factorial(0), factorial(171), factorial(-4),
               factorial(175)};
}

TEST(Factorial, WarningIsWrittenOnlyBeyondTheLimit) {
  const std::string console = console_of_run(factorials_in_a_run);
  EXPECT_EQ(g_results[0], 6227020800.0);
  EXPECT_GT(g_results[1], 7.257e306);
  EXPECT_EQ(g_results[2], 1.0);
  EXPECT_EQ(g_results[3], -1.0);
  EXPECT_EQ(g_results[4], 1.0);
  EXPECT_EQ(g_results[5], -1.0);
  // The first record at program start is shown without its blank, the second
  // on a new line.
  EXPECT_EQ(console, std::string(kWarning) + "\r\n" + std::string(kWarning) + "\r\n");
}

}  // namespace
