// Tests of the factorial and of the warning it owes beyond its guard.
#include "compute/factorial.h"

#include <gtest/gtest.h>

#include "compute/extended.h"
#include "compute/fault_flags.h"

#include <array>
#include <cmath>
#include <climits>

namespace {

using compute::clear_fault_flags;
using compute::Extended;
using compute::factorial;
using compute::FaultFlag;
using compute::first_fault;

TEST(Factorial, ArgumentsUpToOneGiveOne) {
  // Every argument below 2 counts as an empty product, and INT32_MIN checks that the lowest 32-bit
  // value gets the same answer as 1.
  for (int32_t n : {1, 0, -1, -13, -1000, INT32_MIN}) {
    EXPECT_EQ(factorial(n), 1.0) << "n = " << n;
  }
}

TEST(Factorial, ExactUpToTwentyTwo) {
  // 22! is about 1.1e21, above the 64-bit limit of about 1.8e19, so the exact product needs 128
  // bits.
  unsigned __int128 exact = 1;
  for (int32_t n = 2; n <= 22; ++n) {
    exact *= static_cast<unsigned>(n);
    const double result = factorial(n);
    // The comparison is made in integers. 22! holds nineteen factors of two, so its odd part,
    // about 2.1e15, fits the 53 bits of a double; that of 23! does not, which is why the exact
    // range ends here.
    EXPECT_EQ(static_cast<unsigned __int128>(result), exact) << "n = " << n;
  }
  EXPECT_EQ(factorial(13), 6227020800.0);
  EXPECT_EQ(factorial(22), 1124000727777607680000.0);
}

TEST(Factorial, DescendingDoubleProductBeyondTwentyTwo) {
  for (int32_t n : {23, 30, 100, 169, 170}) {
    double product = 1.0;
    // Each multiplication rounds, so the order of the factors decides the last bits. The equality
    // below holds only if the factorial also multiplies from n down to 1.
    for (int32_t factor = n; factor >= 1; --factor) {
      product = factor * product;
    }
    EXPECT_EQ(factorial(n), product) << "n = " << n;
  }
  // The quotient turns the tolerance into a relative one; an absolute 1e-14 would mean nothing
  // beside 7e306.
  EXPECT_NEAR(factorial(170) / 7.257415615307999e306, 1.0, 1e-14);
}

TEST(Factorial, BeyondTheLimitGivesMinusOneAndOwesTheWarning) {
  for (const int32_t n : {171, 172, 174, 176, 500, INT32_MAX}) {
    bool too_big = false;
    EXPECT_EQ(factorial(n, &too_big), -1.0) << "n = " << n;
    EXPECT_TRUE(too_big) << "n = " << n;
    // The flag pointer is optional: without it the caller still gets -1.
    EXPECT_EQ(factorial(n), -1.0) << "n = " << n;
  }
}

// 175, 182 and 200 make a partial product just under the limit times a large
// factor leave the double range; the fault check that follows sees nothing.
TEST(Factorial, ProductLeavingTheDoubleRangeEndsInMinusOneWithoutOverflowFlag) {
  for (const int32_t n : {175, 182, 200}) {
    // Flags stay raised until they are cleared, so one left by earlier work would be blamed on
    // this call.
    clear_fault_flags();
    bool too_big = false;
    EXPECT_EQ(factorial(n, &too_big), -1.0) << "n = " << n;
    EXPECT_TRUE(too_big) << "n = " << n;
    EXPECT_EQ(first_fault(), FaultFlag::none) << "n = " << n;
  }
  clear_fault_flags();
  // The volatile read keeps the compiler from working out the product beforehand, so the overflow
  // really happens at run time.
  const volatile double big = 1e308;
  EXPECT_TRUE(std::isinf(static_cast<double>(Extended(big) * Extended(big))));
  // This call must not wipe the flag raised just before it.
  EXPECT_EQ(factorial(175), -1.0);
  EXPECT_EQ(first_fault(), FaultFlag::overflow) << "an overflow raised before the call is kept";
  clear_fault_flags();
}

TEST(Factorial, WarningIsOwedOnlyBeyondTheLimit) {
  struct Case {
    int32_t n;
    bool too_big;
  };
  for (const Case c : {Case{13, false}, Case{170, false}, Case{0, false}, Case{-4, false}, Case{171, true}}) {
    bool too_big = false;
    factorial(c.n, &too_big);
    EXPECT_EQ(too_big, c.too_big) << "n = " << c.n;
  }
  EXPECT_EQ(factorial(13), 6227020800.0);
  EXPECT_GT(factorial(170), 7.257e306);
}

}  // namespace
