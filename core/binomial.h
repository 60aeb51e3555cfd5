// Exact binomial coefficients for the species counts the analyses take: the
// number of sets of k species among n, which is the number of possible paths
// (or loops) of length k - 1.
#pragma once

#include <cstdint>

#include "compute/exact_count.h"

namespace core {

// Counts of paths and of possible sets that may pass 2^63 (communities of
// more than 60 species): exact 256-bit integers.
using ExactCount = compute::ExactCount;
using compute::exact_binomial;
using compute::to_decimal;
using compute::to_double;

// C(n, k) for 0 <= n <= 60, 0 for k < 0 or k > n. Each partial product
// C(n - k + i, i) times the next factor stays far below 2^64 for such n, so
// every step divides exactly.
constexpr int64_t binomial(int32_t n, int32_t k) {
  if (k < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  uint64_t result = 1;
  for (int32_t i = 1; i <= k; ++i) result = result * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
  return static_cast<int64_t>(result);
}

}  // namespace core
