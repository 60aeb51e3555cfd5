// n! in double precision, with the overflow guard of the binomial coefficients.
#pragma once

#include <cstdint>

namespace compute {

// n! for 0 <= n <= 170 (exact up to 22), 1 for every n <= 1. Once the running
// product exceeds 1.67e307 the result is -1 and *too_big, when given, is set:
// the caller owes the user the warning "FACTORIAL GETTING TOO BIG".
double factorial(int32_t n, bool* too_big = nullptr);

}  // namespace compute
