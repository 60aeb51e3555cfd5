// The 64-bit-significand arithmetic in software (see soft_extended.h).
//
// Each operation forms its exact result, or a truncation of it that keeps a
// sticky bit for everything below, as an integer m times 2^e, and rounds it
// once into the target format. Special operands follow the x87 unit's rules:
// a signalling NaN raises invalid operation and is quieted, of two NaNs the
// one with the larger significand is kept, and an invalid operation yields
// the "real indefinite", a negative quiet NaN.
#include "compute/soft_extended.h"

#include <algorithm>
#include <bit>

#include "compute/bit_cast.h"

#ifndef __SIZEOF_INT128__
#error "the software extended arithmetic needs a compiler with unsigned __int128 (GCC or Clang)"
#endif

namespace compute {
namespace {

using u128 = unsigned __int128;

thread_local unsigned raised_faults = 0;

void raise(unsigned fault) { raised_faults |= fault; }

// A binary format: the precision in bits (the leading bit included) and the
// exponent range of the leading bit of its normal numbers.
struct Format {
  int precision;
  int32_t min_exponent;
  int32_t max_exponent;
};
constexpr Format kExtended{64, -16382, 16383};
constexpr Format kDouble{53, -1022, 1023};
constexpr Format kSingle{24, -126, 127};

enum class Kind { zero, finite, infinite, nan };

// A number taken apart. Finite nonzero: value = significand * 2^exponent,
// with bit 63 of the significand set.
struct Parts {
  bool negative = false;
  Kind kind = Kind::zero;
  uint64_t significand = 0;
  int32_t exponent = 0;
};

// A result rounded into a format. Finite: value = significand * 2^quantum,
// the significand below 2^precision (below 2^(precision-1) when denormal).
struct Rounded {
  bool negative = false;
  Kind kind = Kind::zero;
  uint64_t significand = 0;
  int32_t quantum = 0;
};

int top_bit(u128 m) {
  const auto high = static_cast<uint64_t>(m >> 64);
  if (high != 0) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<uint64_t>(m));
}

// Rounds m * 2^e (m nonzero), plus something below m's last bit when
// `sticky`, to nearest even into the format. Gradual underflow: below the
// normal range the quantum stays that of the smallest normal number.
Rounded round_into(const Format& f, bool negative, u128 m, int32_t e, bool sticky) {
  const int32_t lead = e + top_bit(m);
  int32_t quantum = std::max(lead, f.min_exponent) - (f.precision - 1);
  const int32_t shift = quantum - e;
  u128 kept = 0;
  if (shift <= 0) {
    // Exact; whatever the sticky bit stands for is below half a quantum.
    kept = m << -shift;
  } else {
    u128 rest = m;
    u128 half = 0;
    bool below_half_anyway = false;
    if (shift > 128) {
      below_half_anyway = true;  // m < 2^128 <= half a quantum
    } else if (shift == 128) {
      half = u128{1} << 127;
    } else {
      kept = m >> shift;
      rest = m & ((u128{1} << shift) - 1);
      half = u128{1} << (shift - 1);
    }
    if (!below_half_anyway && (rest > half || (rest == half && (sticky || (kept & 1) != 0)))) ++kept;
  }
  if ((kept >> f.precision) != 0) {  // rounded up into the next binade
    kept >>= 1;
    ++quantum;
  }
  if (kept == 0) return Rounded{negative, Kind::zero, 0, 0};
  if (quantum + top_bit(kept) > f.max_exponent) {
    raise(kSoftOverflow);
    return Rounded{negative, Kind::infinite, 0, 0};
  }
  return Rounded{negative, Kind::finite, static_cast<uint64_t>(kept), quantum};
}

constexpr uint16_t kSignBit = 0x8000;
constexpr uint16_t kTopExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kQuietBit = uint64_t{1} << 62;
// Bias 16383, and the significand's 63 fraction bits: a normal number with
// exponent field x is significand * 2^(x - 16446).
constexpr int32_t kQuantumOffset = 16446;

SoftExtended pack(const Rounded& r) {
  const uint16_t sign = r.negative ? kSignBit : 0;
  switch (r.kind) {
    case Kind::zero:
      return SoftExtended::from_bits(sign, 0);
    case Kind::infinite:
      return SoftExtended::from_bits(sign | kTopExponent, kIntegerBit);
    case Kind::nan:
    case Kind::finite:
      break;
  }
  if ((r.significand & kIntegerBit) == 0) return SoftExtended::from_bits(sign, r.significand);  // denormal
  return SoftExtended::from_bits(static_cast<uint16_t>(sign | (r.quantum + kQuantumOffset)), r.significand);
}

SoftExtended exact(bool negative, u128 m, int32_t e) {
  if (m == 0) return SoftExtended::from_bits(negative ? kSignBit : 0, 0);
  return pack(round_into(kExtended, negative, m, e, false));
}

Parts unpack(SoftExtended x) {
  Parts p;
  p.negative = (x.sign_exponent() & kSignBit) != 0;
  const int32_t field = x.sign_exponent() & kTopExponent;
  const uint64_t s = x.significand();
  if (field == kTopExponent) {
    p.kind = (s << 1) == 0 ? Kind::infinite : Kind::nan;
    p.significand = s;
    return p;
  }
  if (s == 0) return p;
  // Denormals (field 0) have the quantum of the smallest normal number.
  const int32_t quantum = (field == 0 ? 1 : field) - kQuantumOffset;
  const int normalise = std::countl_zero(s);
  p.kind = Kind::finite;
  p.significand = s << normalise;
  p.exponent = quantum - normalise;
  return p;
}

SoftExtended indefinite() { return SoftExtended::from_bits(kSignBit | kTopExponent, kIntegerBit | kQuietBit); }

SoftExtended invalid_operation() {
  raise(kSoftInvalid);
  return indefinite();
}

bool signalling(SoftExtended x) { return x.is_nan() && (x.significand() & kQuietBit) == 0; }

SoftExtended quieted(SoftExtended x) { return SoftExtended::from_bits(x.sign_exponent(), x.significand() | kQuietBit); }

// The result of an operation with a NaN operand.
SoftExtended propagate(SoftExtended a, SoftExtended b) {
  if (signalling(a) || signalling(b)) raise(kSoftInvalid);
  if (a.is_nan() && b.is_nan()) {
    const uint64_t fa = a.significand() | kQuietBit;
    const uint64_t fb = b.significand() | kQuietBit;
    if (fa != fb) return quieted(fa > fb ? a : b);
    // Equal significands: the positive one.
    return quieted((a.sign_exponent() & kSignBit) == 0 ? a : b);
  }
  return quieted(a.is_nan() ? a : b);
}

SoftExtended with_sign(SoftExtended x, bool negative) {
  return SoftExtended::from_bits(static_cast<uint16_t>((x.sign_exponent() & kTopExponent) | (negative ? kSignBit : 0)),
                                 x.significand());
}

SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) {
  if (a.is_nan() || b.is_nan()) return propagate(a, b);
  Parts x = unpack(a);
  Parts y = unpack(b);
  if (subtract) {
    y.negative = !y.negative;
    b = with_sign(b, y.negative);
  }
  if (x.kind == Kind::infinite) {
    if (y.kind == Kind::infinite && x.negative != y.negative) return invalid_operation();
    return a;
  }
  if (y.kind == Kind::infinite) return b;
  if (x.kind == Kind::zero && y.kind == Kind::zero) return SoftExtended::from_bits(x.negative && y.negative ? kSignBit : 0, 0);
  if (x.kind == Kind::zero) return b;
  if (y.kind == Kind::zero) return a;

  if (x.exponent < y.exponent) std::swap(x, y);
  const int32_t apart = x.exponent - y.exponent;
  // The larger operand keeps 62 bits below its last one; the smaller is
  // aligned to it, and what falls off its end is kept as a sticky bit.
  const u128 large = u128{x.significand} << 62;
  u128 small = 0;
  bool sticky = false;
  if (apart <= 62) {
    small = u128{y.significand} << (62 - apart);
  } else {
    const int32_t off = apart - 62;
    small = off >= 64 ? 0 : u128{y.significand >> off};
    sticky = off >= 64 || (y.significand & ((uint64_t{1} << off) - 1)) != 0;
  }
  const int32_t e = x.exponent - 62;
  if (x.negative == y.negative) return pack(round_into(kExtended, x.negative, large + small, e, sticky));
  if (sticky) {
    // The exact difference lies strictly between large - small - 1 and
    // large - small (the smaller operand is far below the larger here).
    return pack(round_into(kExtended, x.negative, large - small - 1, e, true));
  }
  if (large == small) return SoftExtended::from_bits(0, 0);  // an exact zero is positive when rounding to nearest
  if (large > small) return pack(round_into(kExtended, x.negative, large - small, e, false));
  return pack(round_into(kExtended, y.negative, small - large, e, false));
}

// A rounded result in a format of `precision` bits with `exponent_bits`
// exponent bits, as the bits of its IEEE interchange encoding.
uint64_t encode(const Rounded& r, int precision, int exponent_bits) {
  const int fraction_bits = precision - 1;
  const uint64_t sign = r.negative ? uint64_t{1} << (fraction_bits + exponent_bits) : 0;
  const uint64_t top = (uint64_t{1} << exponent_bits) - 1;
  if (r.kind == Kind::zero) return sign;
  if (r.kind == Kind::infinite) return sign | top << fraction_bits;
  const uint64_t fraction = r.significand & ((uint64_t{1} << fraction_bits) - 1);
  if ((r.significand >> fraction_bits) == 0) return sign | fraction;  // denormal
  const int32_t bias = static_cast<int32_t>(top >> 1);
  return sign | static_cast<uint64_t>(r.quantum + fraction_bits + bias) << fraction_bits | fraction;
}

// The number an IEEE encoding holds, widened exactly.
SoftExtended decode(uint64_t bits, int precision, int exponent_bits) {
  const int fraction_bits = precision - 1;
  const bool negative = ((bits >> (fraction_bits + exponent_bits)) & 1) != 0;
  const uint64_t top = (uint64_t{1} << exponent_bits) - 1;
  const auto field = static_cast<int32_t>((bits >> fraction_bits) & top);
  const uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
  const uint16_t sign = negative ? kSignBit : 0;
  const int32_t bias = static_cast<int32_t>(top >> 1);
  if (field == static_cast<int32_t>(top)) {
    if (fraction == 0) return SoftExtended::from_bits(sign | kTopExponent, kIntegerBit);
    const uint64_t payload = kIntegerBit | fraction << (63 - fraction_bits);
    const SoftExtended nan = SoftExtended::from_bits(sign | kTopExponent, payload);
    if (signalling(nan)) raise(kSoftInvalid);
    return quieted(nan);
  }
  if (field == 0) return exact(negative, fraction, 1 - bias - fraction_bits);
  return exact(negative, fraction | uint64_t{1} << fraction_bits, field - bias - fraction_bits);
}

// The value narrowed into a format, as its IEEE encoding.
uint64_t narrow(SoftExtended x, const Format& f, int exponent_bits) {
  const Parts p = unpack(x);
  const int fraction_bits = f.precision - 1;
  switch (p.kind) {
    case Kind::zero:
      return encode(Rounded{p.negative, Kind::zero, 0, 0}, f.precision, exponent_bits);
    case Kind::infinite:
      return encode(Rounded{p.negative, Kind::infinite, 0, 0}, f.precision, exponent_bits);
    case Kind::nan: {
      if (signalling(x)) raise(kSoftInvalid);
      const uint64_t sign = p.negative ? uint64_t{1} << (fraction_bits + exponent_bits) : 0;
      const uint64_t top = (uint64_t{1} << exponent_bits) - 1;
      const uint64_t fraction = ((p.significand | kQuietBit) >> (63 - fraction_bits)) & ((uint64_t{1} << fraction_bits) - 1);
      return sign | top << fraction_bits | fraction;
    }
    case Kind::finite:
      break;
  }
  return encode(round_into(f, p.negative, p.significand, p.exponent, false), f.precision, exponent_bits);
}

}  // namespace

unsigned soft_extended_faults() { return raised_faults; }
void clear_soft_extended_faults() { raised_faults = 0; }

SoftExtended::SoftExtended(double value) : SoftExtended(decode(bit_cast<uint64_t>(value), 53, 11)) {}
SoftExtended::SoftExtended(float value) : SoftExtended(decode(bit_cast<uint32_t>(value), 24, 8)) {}
SoftExtended::SoftExtended(int32_t value) : SoftExtended(static_cast<int64_t>(value)) {}
SoftExtended::SoftExtended(int64_t value) {
  const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  *this = exact(value < 0, magnitude, 0);
}

SoftExtended::operator double() const { return bit_cast<double>(narrow(*this, kDouble, 11)); }
SoftExtended::operator float() const {
  return bit_cast<float>(static_cast<uint32_t>(narrow(*this, kSingle, 8)));
}

SoftExtended::operator int32_t() const {
  constexpr int32_t kIndefinite = INT32_MIN;
  const Parts p = unpack(*this);
  if (p.kind == Kind::zero) return 0;
  if (p.kind != Kind::finite || p.exponent >= 0) {
    raise(kSoftInvalid);
    return kIndefinite;
  }
  const int32_t shift = -p.exponent;
  const uint64_t whole = shift >= 64 ? 0 : p.significand >> shift;
  const uint64_t limit = p.negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (whole > limit) {
    raise(kSoftInvalid);
    return kIndefinite;
  }
  return p.negative ? static_cast<int32_t>(uint64_t{0} - whole) : static_cast<int32_t>(whole);
}

SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  if (a.is_nan() || b.is_nan()) return propagate(a, b);
  const Parts x = unpack(a);
  const Parts y = unpack(b);
  const bool negative = x.negative != y.negative;
  if ((x.kind == Kind::infinite && y.kind == Kind::zero) || (x.kind == Kind::zero && y.kind == Kind::infinite)) {
    return invalid_operation();
  }
  if (x.kind == Kind::infinite || y.kind == Kind::infinite) {
    return pack(Rounded{negative, Kind::infinite, 0, 0});
  }
  if (x.kind == Kind::zero || y.kind == Kind::zero) return pack(Rounded{negative, Kind::zero, 0, 0});
  return pack(round_into(kExtended, negative, u128{x.significand} * y.significand, x.exponent + y.exponent, false));
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  if (a.is_nan() || b.is_nan()) return propagate(a, b);
  const Parts x = unpack(a);
  const Parts y = unpack(b);
  const bool negative = x.negative != y.negative;
  if ((x.kind == Kind::infinite && y.kind == Kind::infinite) || (x.kind == Kind::zero && y.kind == Kind::zero)) {
    return invalid_operation();
  }
  if (x.kind == Kind::infinite) return pack(Rounded{negative, Kind::infinite, 0, 0});
  if (y.kind == Kind::infinite || x.kind == Kind::zero) return pack(Rounded{negative, Kind::zero, 0, 0});
  if (y.kind == Kind::zero) {
    raise(kSoftDivideByZero);
    return pack(Rounded{negative, Kind::infinite, 0, 0});
  }
  // 66 bits of the quotient and a sticky remainder: the quotient of two
  // 64-bit significands has 64 or 65 bits of its own, plus a guard bit.
  const u128 numerator = u128{x.significand} << 64;
  const u128 first = numerator / y.significand;
  const u128 remainder = (numerator % y.significand) << 2;
  const u128 quotient = first << 2 | remainder / y.significand;
  const bool sticky = remainder % y.significand != 0;
  return pack(round_into(kExtended, negative, quotient, x.exponent - y.exponent - 66, sticky));
}

}  // namespace compute
