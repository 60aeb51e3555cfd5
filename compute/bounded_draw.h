// A whole number drawn uniformly from 0..n out of the counter-based
// generator's 32-bit words, exactly and without bias, so that a random count
// of wins is the same integer on every platform.
//
// For n + 1 = s up to 2^16 a 16-bit half of a word x gives the candidate
// (x * s) >> 16; the candidate is kept unless the low 16 bits of the product
// fall below 2^16 mod s, the one place where some results would have one
// more preimage than others (multiply with rejection). Up to 2^32 the same is
// done on whole words, and beyond on 64-bit pairs of words by plain rejection
// of the top 2^64 mod s values. Halves are taken low half first; a rejected
// candidate is followed by the next one of the same width.
#pragma once

#include <cstdint>
#include <optional>

#include "compute/counter_generator.h"

namespace compute {

class BoundedDraw {
 public:
  explicit BoundedDraw(CounterGenerator& generator) : generator_(generator) {}

  // The value a 16-bit half gives for s = n + 1 in 1..2^16, none when it is
  // rejected; every value has the same number of halves.
  static std::optional<uint32_t> from_half(uint32_t half, uint32_t s) {
    const uint32_t product = half * s;
    const uint32_t low = product & 0xFFFFU;
    // 2^16 mod s is below s: the division is needed only for low < s.
    if (low < s && low < (uint32_t{1} << 16) % s) return std::nullopt;
    return product >> 16;
  }

  // The same for a word and s in 1..2^32.
  static std::optional<uint64_t> from_word(uint32_t word, uint64_t s) {
    const uint64_t product = uint64_t{word} * s;
    const uint64_t low = product & 0xFFFFFFFFU;
    if (low < s && low < (uint64_t{1} << 32) % s) return std::nullopt;
    return product >> 32;
  }

  // Uniform on 0..n; 0 <= n < 2^63.
  uint64_t up_to(uint64_t n) {
    if (n == 0) return 0;
    if (n < (uint64_t{1} << 16)) return up_to_16(static_cast<uint32_t>(n) + 1);
    if (n < (uint64_t{1} << 32)) return up_to_32(n + 1);
    return up_to_64(n);
  }

 private:
  uint32_t next_half() {
    if (!half_held_) {
      held_ = generator_.next_word();
      half_held_ = true;
      return held_ & 0xFFFFU;
    }
    half_held_ = false;
    return held_ >> 16;
  }

  uint64_t up_to_16(uint32_t s) {
    for (;;) {
      if (const auto value = from_half(next_half(), s)) return *value;
    }
  }

  uint64_t up_to_32(uint64_t s) {
    for (;;) {
      if (const auto value = from_word(generator_.next_word(), s)) return *value;
    }
  }

  uint64_t up_to_64(uint64_t n) {
    const uint64_t s = n + 1;  // n < 2^63 for counts of wins, so s does not wrap
    // Values at or above 2^64 - (2^64 mod s) are rejected.
    const uint64_t excess = (uint64_t{0} - s) % s;
    for (;;) {
      const uint64_t low = generator_.next_word();
      const uint64_t x = (uint64_t{generator_.next_word()} << 32) | low;
      if (excess == 0 || x < uint64_t{0} - excess) return x % s;
    }
  }

  CounterGenerator& generator_;
  uint32_t held_ = 0;
  bool half_held_ = false;
};

}  // namespace compute
