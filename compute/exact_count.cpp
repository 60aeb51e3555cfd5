// The triangle of binomial coefficients and single coefficients in 256 bits
// (see exact_count.h).
#include "compute/exact_count.h"

namespace compute {

namespace {
const ExactCount kNone = 0;
}  // namespace

BinomialTable::BinomialTable(int32_t n) : n_(n < 0 ? 0 : n), cells_(start(n_ + 1)) {
  for (int32_t m = 0; m <= n_; ++m) {
    ExactCount* const here = cells_.data() + start(m);
    here[0] = 1;
    here[m] = 1;
    const ExactCount* const above = cells_.data() + (m > 0 ? start(m - 1) : 0);
    for (int32_t k = 1; k < m; ++k) here[k] = above[k - 1] + above[k];
  }
}

const ExactCount& BinomialTable::operator()(int32_t m, int32_t k) const {
  if (m < 0 || m > n_ || k < 0 || k > m) return kNone;
  return cells_[start(m) + static_cast<std::size_t>(k)];
}

ExactCount exact_binomial(int32_t n, int32_t k) {
  if (k < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  // C(n - k + i, i) grows to C(n, k) < 2^252; before each division the
  // product C(n - k + i - 1, i - 1) x (n - k + i) is i x C(n - k + i, i),
  // below 2^260, so it is formed in 512 bits.
  boost::multiprecision::uint512_t result = 1;
  for (int32_t i = 1; i <= k; ++i) result = result * static_cast<uint32_t>(n - k + i) / static_cast<uint32_t>(i);
  return static_cast<ExactCount>(result);
}

}  // namespace compute
