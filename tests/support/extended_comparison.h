// Compares an implementation of the 64-bit-significand arithmetic with the
// x87 unit itself, operation by operation: the result's bits and the three
// fault flags the programs report. Operands come from a seeded generator
// that covers every magnitude (denormals, the edges of the exponent range,
// zeros, infinities, NaNs) and makes many near-ties on purpose: operands
// whose significands are short, runs of ones, or powers of two, and sums
// whose exponents lie about 64 apart.
//
// Only where long double is the x87 format (x86 with GCC or Clang).
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define EXTENDED_COMPARISON_AVAILABLE 1

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compute/soft_extended.h"

namespace testing_support {

struct Operand {
  uint16_t sign_exponent;
  uint64_t significand;
};

inline long double to_hardware(Operand x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.sign_exponent, 2);
  return v;
}

inline Operand bits_of(long double v) {
  Operand x{};
  std::memcpy(&x.significand, &v, 8);
  std::memcpy(&x.sign_exponent, reinterpret_cast<const char*>(&v) + 8, 2);
  return x;
}

inline unsigned hardware_faults() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) != 0 ? compute::kSoftInvalid : 0u) |
         ((raised & FE_DIVBYZERO) != 0 ? compute::kSoftDivideByZero : 0u) |
         ((raised & FE_OVERFLOW) != 0 ? compute::kSoftOverflow : 0u);
}

class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

  uint64_t significand_pattern() {
    switch (next() % 6) {
      case 0:
        return next() | 1ull << 63;  // anything
      case 1:
        return 1ull << 63 | (next() & 0xFFull) << (next() % 56);  // a few bits
      case 2: {
        const int ones = 1 + static_cast<int>(next() % 63);  // a run of ones
        return ~0ull << (64 - ones) | 1ull << 63;
      }
      case 3:
        return 1ull << 63;  // a power of two
      case 4:
        return ~0ull - (next() % 4);  // just under the next power
      default:
        return 1ull << 63 | next() >> (next() % 64);
    }
  }

  Operand any() {
    const uint16_t sign = (next() & 1) != 0 ? 0x8000 : 0;
    const uint64_t choice = next() % 100;
    if (choice < 3) return Operand{sign, 0};                               // zero
    if (choice < 5) return Operand{static_cast<uint16_t>(sign | 0x7FFF), 1ull << 63};  // infinity
    if (choice < 6) return Operand{static_cast<uint16_t>(sign | 0x7FFF), 3ull << 62 | next() >> 2};  // quiet NaN
    if (choice < 12) return Operand{sign, significand_pattern() >> (1 + next() % 63)};  // denormal
    uint16_t field = 0;
    if (choice < 22) {
      field = static_cast<uint16_t>(0x7FFE - next() % 70);  // near overflow
    } else if (choice < 32) {
      field = static_cast<uint16_t>(1 + next() % 70);  // near underflow
    } else if (choice < 70) {
      field = static_cast<uint16_t>(16383 - 80 + next() % 160);  // ordinary magnitudes
    } else {
      field = static_cast<uint16_t>(1 + next() % 0x7FFE);  // any
    }
    return Operand{static_cast<uint16_t>(sign | field), significand_pattern()};
  }

  // A second operand near the first: exponents 0 to 70 apart, so that sums
  // and differences round at every position, ties included.
  Operand near(Operand a) {
    const int field = a.sign_exponent & 0x7FFF;
    if (field == 0 || field == 0x7FFF || next() % 4 == 0) return any();
    const int apart = static_cast<int>(next() % 71);
    const int other = field - apart;
    const uint16_t sign = (next() & 1) != 0 ? 0x8000 : 0;
    if (other < 1) return Operand{sign, significand_pattern() >> (1 + next() % 63)};
    return Operand{static_cast<uint16_t>(sign | other), significand_pattern()};
  }

 private:
  uint64_t state_;
};

// One difference between the implementation and the unit.
struct Mismatch {
  std::string operation;
  Operand a, b;
  uint64_t expected_bits_low, actual_bits_low;
  uint16_t expected_bits_high, actual_bits_high;
  unsigned expected_faults, actual_faults;
};

// The operations an implementation under comparison provides, in raw bits:
// Arithmetic has static functions add, subtract, multiply, divide (Operand,
// Operand -> Operand), to_double, to_float, to_int32, from_double,
// from_float, from_int64, and faults()/clear_faults().
struct SoftArithmetic {
  static compute::SoftExtended of(Operand x) { return compute::SoftExtended::from_bits(x.sign_exponent, x.significand); }
  static Operand bits(compute::SoftExtended x) { return Operand{x.sign_exponent(), x.significand()}; }
  static Operand add(Operand a, Operand b) { return bits(of(a) + of(b)); }
  static Operand subtract(Operand a, Operand b) { return bits(of(a) - of(b)); }
  static Operand multiply(Operand a, Operand b) { return bits(of(a) * of(b)); }
  static Operand divide(Operand a, Operand b) { return bits(of(a) / of(b)); }
  static double to_double(Operand a) { return static_cast<double>(of(a)); }
  static float to_float(Operand a) { return static_cast<float>(of(a)); }
  static int32_t to_int32(Operand a) { return static_cast<int32_t>(of(a)); }
  static Operand from_double(double d) { return bits(compute::SoftExtended(d)); }
  static Operand from_float(float f) { return bits(compute::SoftExtended(f)); }
  static Operand from_int64(int64_t i) { return bits(compute::SoftExtended(i)); }
  static unsigned faults() { return compute::soft_extended_faults(); }
  static void clear_faults() { compute::clear_soft_extended_faults(); }
};

struct ComparisonReport {
  uint64_t operations = 0;
  uint64_t mismatches = 0;
  std::vector<Mismatch> first;  // up to 10 of them
};

namespace detail {

template <class Arithmetic>
void check(ComparisonReport& report, const char* operation, Operand a, Operand b, uint64_t expected_low,
           uint16_t expected_high, uint64_t actual_low, uint16_t actual_high) {
  ++report.operations;
  const unsigned expected_faults = hardware_faults();
  const unsigned actual_faults = Arithmetic::faults();
  if (expected_low != actual_low || expected_high != actual_high || expected_faults != actual_faults) {
    ++report.mismatches;
    if (report.first.size() < 10) {
      report.first.push_back(Mismatch{operation, a, b, expected_low, actual_low, expected_high, actual_high,
                                      expected_faults, actual_faults});
    }
  }
}

inline void clear_hardware() { std::feclearexcept(FE_ALL_EXCEPT); }

}  // namespace detail

// Runs `count` rounds; each round compares the four operations on a pair of
// operands, the three narrowings of the first, and three widenings.
template <class Arithmetic = SoftArithmetic>
ComparisonReport compare_with_hardware(uint64_t count, uint64_t seed) {
  OperandSource source(seed);
  ComparisonReport report;
  for (uint64_t round = 0; round < count; ++round) {
    const Operand a = source.any();
    const Operand b = source.near(a);
    const volatile long double ha = to_hardware(a);
    const volatile long double hb = to_hardware(b);

    struct Binary {
      const char* name;
      Operand (*soft)(Operand, Operand);
      int op;
    };
    static constexpr Binary kBinary[] = {
        {"+", Arithmetic::add, 0}, {"-", Arithmetic::subtract, 1}, {"*", Arithmetic::multiply, 2},
        {"/", Arithmetic::divide, 3}};
    for (const Binary& operation : kBinary) {
      detail::clear_hardware();
      Arithmetic::clear_faults();
      volatile long double r = 0;
      switch (operation.op) {
        case 0: r = ha + hb; break;
        case 1: r = ha - hb; break;
        case 2: r = ha * hb; break;
        default: r = ha / hb; break;
      }
      const Operand expected = bits_of(r);
      const Operand actual = operation.soft(a, b);
      detail::check<Arithmetic>(report, operation.name, a, b, expected.significand, expected.sign_exponent,
                                actual.significand, actual.sign_exponent);
    }

    detail::clear_hardware();
    Arithmetic::clear_faults();
    const volatile double hd = static_cast<double>(ha);
    const double sd = Arithmetic::to_double(a);
    uint64_t hdb = 0, sdb = 0;
    const double hd_copy = hd;
    std::memcpy(&hdb, &hd_copy, 8);
    std::memcpy(&sdb, &sd, 8);
    detail::check<Arithmetic>(report, "to double", a, a, hdb, 0, sdb, 0);

    detail::clear_hardware();
    Arithmetic::clear_faults();
    const volatile float hf = static_cast<float>(ha);
    const float sf = Arithmetic::to_float(a);
    uint32_t hfb = 0, sfb = 0;
    const float hf_copy = hf;
    std::memcpy(&hfb, &hf_copy, 4);
    std::memcpy(&sfb, &sf, 4);
    detail::check<Arithmetic>(report, "to float", a, a, hfb, 0, sfb, 0);

    // The integer conversion of values near the 32-bit range and below 1.
    Operand c = a;
    if ((c.sign_exponent & 0x7FFF) != 0x7FFF && source.next() % 2 == 0) {
      c.sign_exponent = static_cast<uint16_t>((c.sign_exponent & 0x8000) | (16383 - 2 + source.next() % 36));
      c.significand |= 1ull << 63;  // a normal number, not an unnormal
    }
    const volatile long double hc = to_hardware(c);
    detail::clear_hardware();
    Arithmetic::clear_faults();
    const volatile int32_t hi = static_cast<int32_t>(hc);
    const int32_t si = Arithmetic::to_int32(c);
    detail::check<Arithmetic>(report, "to int32", c, c, static_cast<uint32_t>(hi), 0, static_cast<uint32_t>(si), 0);

    // Widenings: a double and a float of any bits, an int64 of any size.
    const uint64_t raw = source.next();
    double d = 0;
    std::memcpy(&d, &raw, 8);
    float f = 0;
    const auto raw32 = static_cast<uint32_t>(raw >> 17);
    std::memcpy(&f, &raw32, 4);
    const auto integer = static_cast<int64_t>(source.next() >> (source.next() % 64));
    const int64_t signed_integer = (raw & 1) != 0 ? -integer : integer;
    // Each widening as the unit loads the value, and as the implementation does.
    const auto widening = [&report](const char* name, auto value, Operand (*widen)(decltype(value))) {
      detail::clear_hardware();
      Arithmetic::clear_faults();
      const volatile auto loaded = value;
      const Operand actual = widen(value);
      const Operand expected = bits_of(static_cast<long double>(loaded));
      detail::check<Arithmetic>(report, name, actual, actual, expected.significand, expected.sign_exponent,
                                actual.significand, actual.sign_exponent);
    };
    widening("from double", d, Arithmetic::from_double);
    widening("from float", f, Arithmetic::from_float);
    widening("from int64", signed_integer, Arithmetic::from_int64);
  }
  return report;
}

}  // namespace testing_support

#endif
