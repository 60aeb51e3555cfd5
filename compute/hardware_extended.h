// The 64-bit-significand arithmetic on the x87 unit itself, for the builds
// whose long double is that unit's extended format (x86 with GCC or Clang,
// MinGW-w64 included). The interface is SoftExtended's; the results are the
// same bit for bit, and faults raise the unit's own flags.
#pragma once

#include <cstdint>
#include <cstring>

namespace compute {

class HardwareExtended {
 public:
  constexpr HardwareExtended() = default;
  HardwareExtended(double value) : value_(value) {}  // NOLINT: exact widening
  HardwareExtended(float value) : value_(value) {}   // NOLINT
  HardwareExtended(int32_t value) : value_(value) {}  // NOLINT
  HardwareExtended(int64_t value) : value_(static_cast<long double>(value)) {}  // NOLINT

  static HardwareExtended from_bits(uint16_t sign_exponent, uint64_t significand) {
    HardwareExtended x;
    std::memcpy(&x.value_, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<char*>(&x.value_) + sizeof significand, &sign_exponent, sizeof sign_exponent);
    return x;
  }
  uint16_t sign_exponent() const {
    uint16_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const char*>(&value_) + sizeof(uint64_t), sizeof bits);
    return bits;
  }
  uint64_t significand() const {
    uint64_t bits = 0;
    std::memcpy(&bits, &value_, sizeof bits);
    return bits;
  }

  explicit operator double() const { return static_cast<double>(value_); }
  explicit operator float() const { return static_cast<float>(value_); }
  explicit operator int32_t() const { return static_cast<int32_t>(value_); }

  bool is_nan() const { return value_ != value_; }
  bool is_infinite() const { return (sign_exponent() & 0x7FFF) == 0x7FFF && (significand() << 1) == 0; }

  friend HardwareExtended operator+(HardwareExtended a, HardwareExtended b) { return raw(a.value_ + b.value_); }
  friend HardwareExtended operator-(HardwareExtended a, HardwareExtended b) { return raw(a.value_ - b.value_); }
  friend HardwareExtended operator*(HardwareExtended a, HardwareExtended b) { return raw(a.value_ * b.value_); }
  friend HardwareExtended operator/(HardwareExtended a, HardwareExtended b) { return raw(a.value_ / b.value_); }
  HardwareExtended& operator+=(HardwareExtended b) { return *this = *this + b; }
  HardwareExtended& operator-=(HardwareExtended b) { return *this = *this - b; }
  HardwareExtended& operator*=(HardwareExtended b) { return *this = *this * b; }
  HardwareExtended& operator/=(HardwareExtended b) { return *this = *this / b; }

 private:
  static HardwareExtended raw(long double v) {
    HardwareExtended x;
    x.value_ = v;
    return x;
  }
  long double value_ = 0;
};

}  // namespace compute
