// Path totals, fill fraction and THETA (see path_totals_and_theta.h).
#include "kadris/path_totals_and_theta.h"

#include "compute/factorial.h"
#include "kadris/steps.h"
#include "recordio/fp_faults.h"
#include "recordio/records.h"

namespace kadris {
namespace {
using ld = long double;

// Length 0 marks a check that belongs to no single path length, such as the one on p and q.
recordio::Place place(uint16_t step, int32_t length) {
  return recordio::Place{kTotalsRoutine, step, 0, static_cast<uint16_t>(length), 0};
}
}  // namespace

double integer_power(double x, int32_t m) {
  const bool reciprocal = m < 0;
  // Negating in unsigned arithmetic keeps the most negative m defined: its magnitude, 2^31, does
  // not fit in int32_t.
  uint32_t bits = reciprocal ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
  ld result = 1;
  ld base = x;
  // For m = 6, binary 110, the first bit only squares the base to x^2, the second makes the result
  // x^2, the third multiplies in x^4 and gives x^6. For m = 0 the loop is skipped and the result
  // is 1.
  while (bits != 0) {
    if ((bits & 1u) != 0) result = result * base;
    bits >>= 1;
    // No squaring after the last bit: the unused square could overflow and raise a floating-point
    // flag that the caller's next check would report.
    if (bits != 0) base = base * base;
  }
  if (reciprocal) result = 1 / result;
  return static_cast<double>(result);
}

void path_totals_and_theta(const compute::CompetitionMatrix& matrix, int32_t n, PerLength& totals, double& p) {
  // Flags left by earlier arithmetic would otherwise be reported at step 4.
  recordio::clear_fp_faults();
  const int32_t cells = n * (n - 1);
  const double all = compute::factorial(n);

  // Every entry of the table counts, the diagonal with what was typed.
  double sum = 0;
  // The whole table is summed, not just its first n rows and columns, so unused cells must hold 0.
  for (const auto& row : matrix.cells) {
    for (int32_t entry : row) sum = static_cast<double>(static_cast<ld>(sum) + entry);
  }
  p = static_cast<double>(static_cast<ld>(sum) / cells);
  const double q = static_cast<double>(1 - static_cast<ld>(p));
  recordio::check_fp_faults(place(4, 0), {p, q});

  for (int32_t length = 1; length <= n - 1; ++length) {
    // With N = 5 and L = 2 this is 120 / (3! * 2!) = 10 sets of three species.
    const ld product = static_cast<ld>(compute::factorial(length + 1)) * compute::factorial(n - length - 1);
    totals[length - 1] = static_cast<double>(all / product);
    recordio::check_fp_faults(place(6, length), {totals[length - 1]});
  }

  recordio::set_program_step(kTotalsRoutine, 7);
  recordio::write(recordio::kResultUnit,
                  "(1X,/'......................................'//           ' (1) PATH LENGTH - L'/        "
                  "                                   ' (2) PROB. OF FINDING A SINGLE TRANSITIVE PATH - THETA'/   "
                  "      ' L                     THETA')");

  for (int32_t length = 1; length <= n - 1; ++length) {
    const int32_t k = length + 1;
    // The number of species pairs in the path, k(k-1)/2: k = 4 gives 24 / (2 * 2) = 6.
    const ld pairs = static_cast<ld>(compute::factorial(k)) /
                     (static_cast<ld>(compute::factorial(2)) * compute::factorial(k - 2));
    const auto m = static_cast<int32_t>(pairs);
    // Multiplied from the left, carried with a 64-bit significand; only THETA
    // itself is rounded to double.
    const ld first = static_cast<ld>(compute::factorial(k)) * integer_power(p, m);
    // THETA is k! * p^m * q^m; for k = 3 and p = 0.5, m is 3 and the value 6 / 64 = 0.09375.
    const double theta = static_cast<double>(first * integer_power(q, m));
    recordio::check_fp_faults(place(8, length), {theta});
    recordio::set_program_step(kTotalsRoutine, 8);
    recordio::write(recordio::kResultUnit, "(1X,I2,10X, F20.18)", length, theta);
  }
}

}  // namespace kadris
