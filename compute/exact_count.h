// Exact counts of paths and of possible sets for communities of up to 256
// species. C(256, 128) is about 5.8e75 and all the paths of a complete
// hierarchy of 256 species number 2^256 - 257, so every count of one length,
// every total of a whole community and every binomial coefficient C(n, k)
// with n <= 256 is below 2^256: 256-bit unsigned integers hold them all
// without overflow, and no sum of them that the library forms can wrap.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace compute {

using ExactCount = boost::multiprecision::uint256_t;

// The count in decimal digits, without sign or grouping.
inline std::string to_decimal(const ExactCount& count) { return count.str(); }

// The nearest double, ties to even (counts above 2^53 are not all doubles).
// Rounded here from the top 64 bits and a sticky bit, by the one conversion
// of a 64-bit integer every target does alike: the library's own
// conversion goes through the platform's widest floating type, whose width
// differs between targets, and misreads counts beyond 2^64 where it is no
// wider than double.
inline double to_double(const ExactCount& count) {
  if (count == 0) return 0;
  const unsigned bits = boost::multiprecision::msb(count) + 1;
  if (bits <= 64) return static_cast<double>(static_cast<uint64_t>(count));
  const unsigned dropped = bits - 64;
  auto top = static_cast<uint64_t>(count >> dropped);
  // Below the eleven bits the double drops anyway: only whether any is set
  // matters, for a tie.
  if ((count & ((ExactCount(1) << dropped) - 1)) != 0) top |= 1U;
  return std::ldexp(static_cast<double>(top), static_cast<int>(dropped));
}

// The triangle of binomial coefficients up to row n: C(m, k) for
// 0 <= k <= m <= n, each row m + 1 entries, built by additions only.
class BinomialTable {
 public:
  explicit BinomialTable(int32_t n);

  int32_t rows() const { return n_; }
  // C(m, k), 0 for k outside 0..m; m from 0 to rows().
  const ExactCount& operator()(int32_t m, int32_t k) const;
  // Row m: C(m, 0) .. C(m, m).
  const ExactCount* row(int32_t m) const { return cells_.data() + start(m); }

 private:
  static std::size_t start(int32_t m) { return static_cast<std::size_t>(m) * static_cast<std::size_t>(m + 1) / 2; }

  int32_t n_;
  std::vector<ExactCount> cells_;
};

// C(n, k) for 0 <= n <= 256, 0 for k outside 0..n.
ExactCount exact_binomial(int32_t n, int32_t k);

}  // namespace compute
