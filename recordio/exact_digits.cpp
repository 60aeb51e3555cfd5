// Sixteen exact significant digits of a double (see exact_digits.h).
#include "recordio/exact_digits.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace recordio {
namespace {

// Digits 1 to 17 of the expansion decide: digit 17 rounds the first 16 half
// up, whatever follows it.
constexpr int kDecidingDigits = 17;

// `mantissa` holds the digits of D.DDDD..., `exponent` the power of ten of the
// first; the first kDecidingDigits digits are exact.
SignificantDigits rounded(const char* mantissa, int exponent) {
  SignificantDigits d;
  d.digits[0] = mantissa[0];
  for (int i = 1; i < kDecidingDigits; ++i) d.digits[i] = mantissa[i + 1];
  d.length = kDecidingDigits;
  d.exponent = exponent + 1;
  round_half_up(d, kDecidingDigits - 1);
  return d;
}

// The whole expansion, as long as it is: a double has at most 767
// significant digits.
SignificantDigits from_whole_expansion(double magnitude) {
  std::array<char, 800> buffer;
  std::snprintf(buffer.data(), buffer.size(), "%.770e", magnitude);
  const char* e = std::strchr(buffer.data(), 'e');
  return rounded(buffer.data(), std::atoi(e + 1));
}

}  // namespace

void round_half_up(SignificantDigits& d, int keep) {
  if (keep >= d.length) return;
  const bool up = d.digits[keep] >= '5';
  d.length = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits[0] = '1';
      d.length = 1;
      ++d.exponent;
    }
  }
  while (d.length > 1 && d.digits[d.length - 1] == '0') --d.length;
}

SignificantDigits sixteen_digits(double magnitude) {
  if (magnitude == 0) {
    SignificantDigits d;
    d.digits[0] = '0';
    d.length = 1;
    return d;
  }
  // Forty digits, correctly rounded at the last one, are cheap to have; the
  // first seventeen of them are the exact ones unless rounding carried into
  // them from digit 41, which leaves digits 18 to 40 all 0. Only then (and
  // for a value whose expansion does end there) is the whole expansion
  // needed.
  constexpr int kShown = 40;
  std::array<char, 64> buffer;
#if defined(__cpp_lib_to_chars)
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific, kShown - 1);
  if (error != std::errc{}) return from_whole_expansion(magnitude);
#else
  // A standard library without the floating-point to_chars (emscripten's):
  // its printf is exact and correctly rounded too.
  const int written = std::snprintf(buffer.data(), buffer.size(), "%.*e", kShown - 1, magnitude);
  if (written <= 0 || static_cast<std::size_t>(written) >= buffer.size()) return from_whole_expansion(magnitude);
  const char* end = buffer.data() + written;
#endif
  // buffer: D.DDDD...DDe[+-]XX, digit k (from 1) at position k for k >= 2.
  bool carried_possibly = true;
  for (int k = kDecidingDigits + 1; k <= kShown; ++k) {
    if (buffer[static_cast<std::size_t>(k)] != '0') {
      carried_possibly = false;
      break;
    }
  }
  if (carried_possibly) return from_whole_expansion(magnitude);
  int exponent = 0;
  const char* e = buffer.data() + kShown + 1;  // the 'e'
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  return rounded(buffer.data(), exponent);
}

}  // namespace recordio
