// n! in double precision, with the overflow guard of the binomial coefficients.
#pragma once

#include <cstdint>

namespace compute {

// n! for 0 <= n <= 170 (exact up to 22), 1 for every n <= 1. Once the running
// product exceeds 1.67e307 the console gets one warning record and the result
// is -1.
double factorial(int32_t n);

}  // namespace compute
