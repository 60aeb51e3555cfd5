// A binary floating-point number with a 64-bit significand, computed in
// software: the extended format of the x87 unit (1 sign bit, 15 exponent
// bits, an explicit integer bit and 63 fraction bits), with its results bit
// for bit. Every operation is rounded once to nearest, ties to even, into the
// 64-bit significand and the format's exponent range; results below the
// normal range are gradual (denormal), results above it are infinities.
// Conversions to double and float round the same way into their formats.
//
// The programs' few chains of arithmetic that are carried with a 64-bit
// significand and rounded once (powers and THETA, totals, MEAN, P(=>M),
// veltor's probabilities, the shuffle table's entries) go through this type
// wherever the hardware has no such format: aarch64 (where long double is
// binary128), macOS on Apple Silicon and MSVC (long double = double), and
// WebAssembly.
//
// The faults the programs report (invalid operation, division by zero,
// overflow) are raised in flags of this thread's own, sticky until cleared,
// like the unit's status word; underflow and inexact results raise nothing.
#pragma once

#include <cstdint>

namespace compute {

// The fault flags of the software arithmetic, as a mask.
enum SoftFault : unsigned {
  kSoftInvalid = 1u,
  kSoftDivideByZero = 2u,
  kSoftOverflow = 4u,
};

// The flags raised on this thread since they were last cleared.
unsigned soft_extended_faults();
void clear_soft_extended_faults();

class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0
  // Exact, as the unit loads them; a signalling NaN is quieted and raises
  // the invalid-operation flag.
  SoftExtended(double value);  // NOLINT: widening is exact, as for long double
  SoftExtended(float value);   // NOLINT
  SoftExtended(int32_t value);  // NOLINT
  SoftExtended(int64_t value);  // NOLINT

  // The number with the given sign-and-exponent word and significand, as the
  // unit stores them.
  static constexpr SoftExtended from_bits(uint16_t sign_exponent, uint64_t significand) {
    SoftExtended x;
    x.sign_exponent_ = sign_exponent;
    x.significand_ = significand;
    return x;
  }
  constexpr uint16_t sign_exponent() const { return sign_exponent_; }
  constexpr uint64_t significand() const { return significand_; }

  // Rounded to nearest even; overflow gives an infinity and raises the
  // overflow flag.
  explicit operator double() const;
  explicit operator float() const;
  // Truncated toward zero; a NaN, an infinity or a value outside the 32-bit
  // range gives the integer indefinite -2^31 and raises invalid operation.
  explicit operator int32_t() const;

  bool is_nan() const { return (sign_exponent_ & 0x7FFF) == 0x7FFF && (significand_ << 1) != 0; }
  bool is_infinite() const { return (sign_exponent_ & 0x7FFF) == 0x7FFF && (significand_ << 1) == 0; }

  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

 private:
  uint16_t sign_exponent_ = 0;
  uint64_t significand_ = 0;
};

}  // namespace compute
