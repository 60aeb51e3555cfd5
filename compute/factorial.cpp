// n! as the product of the descending factors n, n-1, ..., 1, each partial
// product stored in a double.
#include "compute/factorial.h"

#include <cfenv>
#include <cmath>

#include "compute/extended.h"

namespace compute {

namespace {

constexpr double kProductLimit = 1.67e307;

}  // namespace

double factorial(int32_t n, bool* too_big) {
  double result = 1.0;
  if (n <= 1) {
    return result;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t factor = n - i + 1;
    if (result > kProductLimit) {
      if (too_big != nullptr) *too_big = true;
      return -1.0;
    }
    // From n = 175 on, a partial product just under the limit times a large
    // factor leaves the double range. That infinity compares greater than the
    // limit and so ends in the warning and -1 at the next step; the overflow
    // flag it raised is put back as it was, so that the caller's fault check
    // does not take this guarded case for a fault of its own.
    // Only the hardware's flags can hold it: the software arithmetic's are
    // not touched by a product of doubles.
#if COMPUTE_HARDWARE_EXTENDED
    fexcept_t overflow_before;
    fegetexceptflag(&overflow_before, FE_OVERFLOW);
    result = static_cast<double>(factor) * result;
    if (std::isinf(result)) {
      fesetexceptflag(&overflow_before, FE_OVERFLOW);
    }
#else
    result = static_cast<double>(factor) * result;
#endif
  }
  return result;
}

}  // namespace compute
