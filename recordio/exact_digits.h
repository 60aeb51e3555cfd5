// The leading decimal digits of a double's exact binary value, which every F
// field is cut from.
#pragma once

#include <array>

namespace recordio {

// A value as 0.D1D2...Dn x 10^E, n at most 16, trailing zeros dropped (zero
// is the single digit 0 with E = 0).
struct SignificantDigits {
  std::array<char, 24> digits{};  // '0'..'9'
  int length = 0;
  int exponent = 0;
};

// The exact value of `magnitude` (finite, not negative) rounded half up to 16
// significant digits.
SignificantDigits sixteen_digits(double magnitude);

// Rounds half up at `keep` digits (keep >= 0), carrying to the left; a carry
// out of the first digit gives "1" and E + 1. The digit after the kept ones
// decides. Trailing zeros are dropped again (none are left of keep = 0).
void round_half_up(SignificantDigits& d, int keep);

}  // namespace recordio
