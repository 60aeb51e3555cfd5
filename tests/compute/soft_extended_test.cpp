// Tests of compute/soft_extended.h: a table of cases that shows each rule of
// the arithmetic on any platform, and, where the x87 unit is there to ask, a
// randomized comparison with it that is shown to catch a wrong rounding rule.
#include "compute/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "compute/extended.h"
#include "tests/support/extended_comparison.h"

namespace compute {
namespace {

using X = SoftExtended;

constexpr uint64_t kOne = 1ull << 63;  // the significand of every power of two

X bits(uint16_t se, uint64_t s) { return X::from_bits(se, s); }
// 2^k as an extended number.
X power_of_two(int k) { return bits(static_cast<uint16_t>(16383 + k), kOne); }

// Runs an operation with the flags cleared and returns the flags it raised.
template <class F>
unsigned faults_of(F&& f) {
  clear_soft_extended_faults();
  f();
  const unsigned raised = soft_extended_faults();
  clear_soft_extended_faults();
  return raised;
}

void expect_bits(X x, uint16_t se, uint64_t s, const char* what) {
  EXPECT_EQ(x.sign_exponent(), se) << what;
  EXPECT_EQ(x.significand(), s) << what;
}

TEST(SoftExtended, RoundsToNearestWithTiesToEven) {
  const X one = 1.0;
  // Half an ulp of 1 is 2^-64: a tie, kept at the even significand.
  expect_bits(one + power_of_two(-64), 16383, kOne, "1 + 2^-64 ties to 1");
  // 1 + 2^-63 is odd; adding half an ulp rounds up to the even neighbour.
  const X odd = bits(16383, kOne | 1);
  expect_bits(odd + power_of_two(-64), 16383, kOne | 2, "odd + half ulp ties up");
  // Just above half an ulp rounds up, just below rounds down.
  expect_bits(one + bits(16383 - 64, kOne | 1), 16383, kOne | 1, "above half");
  expect_bits(one + bits(16383 - 65, ~0ull), 16383, kOne, "below half");
  // Far below: only a sticky bit remains of the smaller operand. Just below
  // the midpoint under 1, it decides: 1 - 2^-65 (1 + 2^-63) rounds down.
  expect_bits(one - bits(16383 - 65, kOne | 1), 16382, ~0ull, "just below the midpoint");
  expect_bits(one - power_of_two(-200), 16383, kOne, "1 - tiny is 1");
  expect_bits(one + power_of_two(-200), 16383, kOne, "1 + tiny is 1");
  // Products and quotients round once.
  expect_bits(X(3.0) / X(10.0), 16381, 0x999999999999999Aull, "3/10 rounds up");
  expect_bits(X(1.0) / X(3.0), 16381, 0xAAAAAAAAAAAAAAABull, "1/3 rounds up");
  const X big = bits(16383, ~0ull);  // 2 - 2^-63
  expect_bits(big * big, 16384, ~0ull - 1, "(2 - 2^-63)^2");
  // An exact zero difference is +0; -0 + -0 stays -0.
  expect_bits(one - one, 0, 0, "1 - 1");
  expect_bits(X(-0.0) + X(-0.0), 0x8000, 0, "-0 + -0");
}

TEST(SoftExtended, LargestFiniteOverflowAndTheFlags) {
  const X largest = bits(0x7FFE, ~0ull);
  EXPECT_EQ(faults_of([&] { expect_bits(largest + X(1.0), 0x7FFE, ~0ull, "largest + 1"); }), 0u);
  EXPECT_EQ(faults_of([&] { expect_bits(largest * X(2.0), 0x7FFF, kOne, "largest * 2 overflows"); }),
            kSoftOverflow);
  // A value just past the largest by less than half an ulp still rounds to it.
  EXPECT_EQ(faults_of([&] { expect_bits(largest + bits(0x7FFE - 65, kOne), 0x7FFE, ~0ull, "rounds back"); }), 0u);
  EXPECT_EQ(faults_of([&] { expect_bits(largest + bits(0x7FFE - 64, kOne), 0x7FFF, kOne, "tie overflows"); }),
            kSoftOverflow);
  EXPECT_EQ(faults_of([&] { expect_bits(X(0.0) / X(0.0), 0xFFFF, 0xC000000000000000ull, "0/0 indefinite"); }),
            kSoftInvalid);
  EXPECT_EQ(faults_of([&] { expect_bits(X(-1.0) / X(0.0), 0xFFFF, kOne, "-1/0 is -inf"); }), kSoftDivideByZero);
  const X infinity = bits(0x7FFF, kOne);
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE((infinity - infinity).is_nan()); }), kSoftInvalid);
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE((infinity * X(0.0)).is_nan()); }), kSoftInvalid);
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE((infinity / infinity).is_nan()); }), kSoftInvalid);
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE((infinity + X(1.0)).is_infinite()); }), 0u);
  // A quiet NaN goes through without a flag; the flags are sticky.
  const X quiet = bits(0x7FFF, 0xC000000000000001ull);
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE((quiet + X(1.0)).is_nan()); }), 0u);
  clear_soft_extended_faults();
  (void)(X(1.0) / X(0.0));
  (void)(X(1.0) + X(1.0));
  EXPECT_EQ(soft_extended_faults(), kSoftDivideByZero);
  clear_soft_extended_faults();
}

TEST(SoftExtended, GradualUnderflow) {
  const X smallest_normal = bits(1, kOne);
  // Halving the smallest normal number gives a denormal, exactly.
  expect_bits(smallest_normal / X(2.0), 0, kOne >> 1, "denormal");
  // The smallest denormal, 2^-16445, and a tie below it rounds to even (0).
  const X smallest = bits(0, 1);
  expect_bits(smallest / X(2.0), 0, 0, "half the smallest ties to 0");
  expect_bits(bits(0, 3) / X(2.0), 0, 2, "1.5 quanta ties to 2");
  expect_bits(smallest * X(0.75), 0, 1, "0.75 of the smallest rounds up");
  // A denormal sum that carries into the normal range.
  expect_bits(bits(0, ~0ull >> 1) + smallest, 1, kOne, "into the normal range");
  EXPECT_EQ(faults_of([&] { (void)(smallest * smallest); }), 0u) << "underflow raises nothing";
}

TEST(SoftExtended, Conversions) {
  // Widening is exact: the largest and the smallest double, a denormal double.
  EXPECT_EQ(static_cast<double>(X(std::numeric_limits<double>::max())), std::numeric_limits<double>::max());
  EXPECT_EQ(static_cast<double>(X(std::numeric_limits<double>::denorm_min())),
            std::numeric_limits<double>::denorm_min());
  expect_bits(X(std::numeric_limits<double>::denorm_min()), 16383 - 1074, kOne, "2^-1074");
  expect_bits(X(INT64_MIN), 0x8000 | (16383 + 63), kOne, "-2^63");
  expect_bits(X(int64_t{INT64_MAX}), 16383 + 62, ~0ull - 1, "2^63 - 1 exactly");
  expect_bits(X(-3), 0x8000 | 16384, 0xC000000000000000ull, "-3");
  expect_bits(X(0.1f), 16379, 0xCCCCCD0000000000ull, "0.1f");

  // Narrowing rounds once, to nearest even, in the narrower format: 1 + 2^-53
  // is a tie in double, kept at 1; 1 + 2^-53 + 2^-63 rounds up.
  EXPECT_EQ(static_cast<double>(X(1.0) + power_of_two(-53)), 1.0);
  EXPECT_EQ(static_cast<double>(X(1.0) + power_of_two(-53) + power_of_two(-63)), 1.0 + 0x1p-52);
  EXPECT_EQ(static_cast<float>(X(1.0) + power_of_two(-24)), 1.0f);
  EXPECT_EQ(static_cast<float>(X(1.0) + power_of_two(-23) + power_of_two(-24)), 1.0f + 0x1p-22f);
  // Into double's denormals, and to zero below them.
  EXPECT_EQ(static_cast<double>(power_of_two(-1074) * X(1.5)), 2 * std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(static_cast<double>(power_of_two(-1076)), 0.0);
  // Beyond double's range: infinity and the overflow flag; within the ext
  // range this is no fault of the extended operation itself.
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE(std::isinf(static_cast<double>(power_of_two(1024)))); }), kSoftOverflow);
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE(std::isinf(static_cast<float>(power_of_two(128)))); }), kSoftOverflow);
  EXPECT_EQ(faults_of([&] { EXPECT_EQ(static_cast<float>(X(std::numeric_limits<double>::max())),
                                      std::numeric_limits<float>::infinity()); }),
            kSoftOverflow);
  // NaNs narrow to quiet NaNs; a signalling one raises invalid.
  EXPECT_EQ(faults_of([&] { EXPECT_TRUE(std::isnan(static_cast<double>(bits(0x7FFF, kOne | 1)))); }), kSoftInvalid);
  EXPECT_EQ(faults_of([&] { (void)X(std::bit_cast<double>(0x7FF0000000000001ull)); }), kSoftInvalid);

  // Integers truncate toward zero; outside the 32-bit range, the indefinite.
  struct IntegerCase {
    X value;
    int32_t expected;
    unsigned faults;
  };
  const IntegerCase integers[] = {
      {X(2.75), 2, 0},           {X(-2.75), -2, 0},
      {X(-0.5), 0, 0},           {X(2147483647.9), INT32_MAX, 0},
      {X(-2147483648.9), INT32_MIN, 0}, {X(2147483648.0), INT32_MIN, kSoftInvalid},
      {X(-2147483649.0), INT32_MIN, kSoftInvalid}, {bits(0x7FFF, kOne), INT32_MIN, kSoftInvalid},
      {X(0.0) / X(0.0), INT32_MIN, kSoftInvalid}, {power_of_two(-16000), 0, 0},
  };
  for (const IntegerCase& c : integers) {
    int32_t got = 0;
    clear_soft_extended_faults();
    EXPECT_EQ(faults_of([&] { got = static_cast<int32_t>(c.value); }), c.faults) << c.expected;
    EXPECT_EQ(got, c.expected);
  }
}

#ifdef EXTENDED_COMPARISON_AVAILABLE

std::string describe(const testing_support::ComparisonReport& report) {
  std::string text;
  for (const auto& m : report.first) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %04X:%016llX %04X:%016llX -> x87 %04X:%016llX [%u], soft %04X:%016llX [%u]\n",
                  m.operation.c_str(), m.a.sign_exponent, static_cast<unsigned long long>(m.a.significand),
                  m.b.sign_exponent, static_cast<unsigned long long>(m.b.significand), m.expected_bits_high,
                  static_cast<unsigned long long>(m.expected_bits_low), m.expected_faults, m.actual_bits_high,
                  static_cast<unsigned long long>(m.actual_bits_low), m.actual_faults);
    text += line;
  }
  return text;
}

TEST(SoftExtendedAgainstTheUnit, RandomOperandsOfEveryMagnitude) {
  const auto report = testing_support::compare_with_hardware(300000, 1);
  EXPECT_EQ(report.mismatches, 0u) << describe(report);
  EXPECT_EQ(report.operations, 300000u * 10);
}

// Multiplication with ties rounded away from zero instead of to even: the
// mistake the comparison must catch.
struct TiesAwayMultiplication : testing_support::SoftArithmetic {
  static testing_support::Operand multiply(testing_support::Operand a, testing_support::Operand b) {
    const testing_support::Operand right = SoftArithmetic::multiply(a, b);
    const int fa = a.sign_exponent & 0x7FFF;
    const int fb = b.sign_exponent & 0x7FFF;
    const int fr = right.sign_exponent & 0x7FFF;
    if (fa == 0 || fb == 0 || fa == 0x7FFF || fb == 0x7FFF || fr == 0 || fr >= 0x7FFE) return right;
    const unsigned __int128 product = static_cast<unsigned __int128>(a.significand) * b.significand;
    const int dropped = (product >> 127) != 0 ? 64 : 63;
    const auto rest = static_cast<uint64_t>(product & ((static_cast<unsigned __int128>(1) << dropped) - 1));
    const uint64_t half = 1ull << (dropped - 1);
    const auto truncated = static_cast<uint64_t>(product >> dropped);
    if (rest == half && (truncated & 1) == 0) {  // an even tie: away from zero means up
      testing_support::Operand wrong = right;
      wrong.significand = truncated + 1;
      return wrong;
    }
    return right;
  }
};

TEST(SoftExtendedAgainstTheUnit, CatchesAWrongRoundingRule) {
  const auto report = testing_support::compare_with_hardware<TiesAwayMultiplication>(300000, 1);
  EXPECT_GT(report.mismatches, 0u);
  ASSERT_FALSE(report.first.empty());
  EXPECT_EQ(report.first.front().operation, "*");
}

TEST(Extended, IsTheUnitWhereLongDoubleIsX87) {
#ifdef COMPUTE_SOFT_EXTENDED
  EXPECT_FALSE(kHardwareExtended) << "the build forces the software type";
#else
  EXPECT_TRUE(kHardwareExtended);
#endif
}

#endif

}  // namespace
}  // namespace compute
