// The one comparison that every deviate of a Monte Carlo run is put to,
// "the deviate is at most a limit", turned into a threshold on the states that
// made the deviate.
//
// A shuffle table entry depends on the states x1 and x2 alone, and it never
// decreases as the key x1 * 134456 + x2 grows: x1 + x2 * RM2 is exact with a
// 64-bit significand and grows with the key (x2 * RM2 stays below 1, so the
// next x1 starts above every x2 of the last one), and the two roundings that
// follow keep that order. An entry therefore passes the comparison exactly
// when its key is at most the largest key whose entry passes. That key is
// searched with the comparison itself, so limits of 1 or more, below 0, NaN
// or exactly a single-precision value need no case of their own.
#pragma once

#include <cstdint>

#include "compute/uniform_deviate.h"

namespace compute {

// Keys run from 0 to kStateKeys - 1.
inline constexpr int64_t kStateKeys = int64_t{kSequence1.modulus} * kSequence2.modulus;

constexpr int64_t state_key(int32_t x1, int32_t x2) { return int64_t{x1} * kSequence2.modulus + x2; }

// The table entry made from the states of `key` (0 <= key < kStateKeys).
inline float entry_of_key(int64_t key) {
  return shuffle_entry(static_cast<int32_t>(key / kSequence2.modulus), static_cast<int32_t>(key % kSequence2.modulus));
}

class DeviateThreshold {
 public:
  // A deviate u passes when static_cast<double>(u) <= limit. A NaN limit
  // passes nothing, a limit of 1 or more everything.
  explicit DeviateThreshold(double limit);

  // The single-precision comparison u <= theta. Both sides widen exactly to
  // double, so it is the comparison with the limit double(theta).
  static DeviateThreshold at_most(float theta) { return DeviateThreshold(static_cast<double>(theta)); }

  bool passes(float deviate) const { return static_cast<double>(deviate) <= limit_; }
  double limit() const { return limit_; }

  // The largest key whose entry passes; -1 when no entry does.
  int64_t key() const { return key_; }
  // The key's states: entries of x1 below key_x1() pass, of x1 above it fail,
  // and of x1 equal to it pass when x2 <= key_x2(). For key -1: x1 -1, x2 0.
  int32_t key_x1() const;
  int32_t key_x2() const;

 private:
  double limit_;
  int64_t key_;
};

}  // namespace compute
