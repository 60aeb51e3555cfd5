// The sixteen significant digits of doubles against the whole exact
// expansion that the C library prints.
#include "recordio/exact_digits.h"

#include <gtest/gtest.h>

#include "compute/extended.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace recordio {
namespace {

// The digits of 0.D1..Dn x 10^E as text, "D1..Dn e E".
std::string text_of(const SignificantDigits& d) {
  return std::string(d.digits.data(), static_cast<std::size_t>(d.length)) + " e " + std::to_string(d.exponent);
}

// Independent of the code under test: the value's whole expansion, cut at 16
// digits and raised by one unit when the rest is half a unit or more.
std::string expected_of(double magnitude) {
  if (magnitude == 0) return "0 e 0";
  static char buffer[1200];
  std::snprintf(buffer, sizeof buffer, "%.1100e", magnitude);
  const char* e = std::strchr(buffer, 'e');
  std::string digits(1, buffer[0]);
  digits.append(buffer + 2, static_cast<std::size_t>(e - (buffer + 2)));
  int exponent = std::atoi(e + 1) + 1;
  const bool up = digits[16] >= '5';
  digits.resize(16);
  if (up) {
    int i = 15;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.assign(1, '1');
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits + " e " + std::to_string(exponent);
}

TEST(SixteenDigits, ValuesThatEndEarlyOrSitOnAHalf) {
  // Short expansions, and values whose digit 17 is a 5 with nothing after it
  // (exactly half a unit: rounded up), or a 4 followed by nines.
  const double values[] = {0.0,
                           0.5,
                           1.0,
                           0.125,
                           3.0,
                           1e22,
                           1234567890123456.5,
                           1234567890123455.5,
                           9999999999999999.0,
                           9999999999999998.5,
                           0.1,
                           1.0 / 3.0,
                           2.0 / 3.0,
                           static_cast<double>(1.0f / 3.0f),
                           std::ldexp(1.0, -1074),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min()};
  for (double v : values) EXPECT_EQ(text_of(sixteen_digits(v)), expected_of(v)) << v;
  EXPECT_EQ(text_of(sixteen_digits(1234567890123456.5)), "1234567890123457 e 16");
  EXPECT_EQ(text_of(sixteen_digits(0.5)), "5 e 0");
}

TEST(SixteenDigits, RandomDoublesOfEveryMagnitude) {
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 200000; ++i) {
    double v = 0;
    const uint64_t bits = random() & 0x7FFFFFFFFFFFFFFFull;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(text_of(sixteen_digits(v)), expected_of(v)) << std::hexfloat << v;
  }
}

TEST(SixteenDigits, ProbabilitiesOfAMillionIterations) {
  // The values the reports print most: counts over the iteration count, as
  // single-precision and double-precision results.
  for (int count = 0; count <= 999999; count += 37) {
    const double d = static_cast<double>(compute::Extended(count) / compute::Extended(999999.0));
    const double f = static_cast<double>(static_cast<float>(d));
    ASSERT_EQ(text_of(sixteen_digits(d)), expected_of(d)) << count;
    ASSERT_EQ(text_of(sixteen_digits(f)), expected_of(f)) << count;
  }
}

}  // namespace
}  // namespace recordio
