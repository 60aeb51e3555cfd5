// A whole number drawn uniformly from 0..n out of the counter-based
// generator's 32-bit words, exactly and without bias, so that a random count
// of wins is the same integer on every platform.
//
// For n + 1 = s up to 64, 8 bits x of a word give the candidate
// (x * s) >> 8; the candidate is kept unless the low 8 bits of the product
// fall below 2^8 mod s, the one place where some results would have one more
// preimage than others (multiply with rejection). Up to 2^16 the same is done
// on 16 bits, up to 2^32 on whole words, and beyond on 64-bit pairs of words
// by plain rejection of the top 2^64 mod s values. The 8 and 16 bits are
// taken from the word in hand, low bits first, a new word when too few are
// left; a rejected candidate is followed by the next one of the same width.
// Small counts, the common case, thus take a quarter of a word each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "compute/counter_generator.h"

namespace compute {

class BoundedDraw {
 public:
  // The draw of 0..n made ready: s = n + 1, the width of the candidates,
  // and the remainder below which the low part of a product is rejected.
  struct Bound {
    uint64_t s = 1;
    uint64_t floor = 0;  // 2^width mod s
    int width = 0;       // 0 for n = 0, else 8, 16, 32 or 64
  };

  static Bound bound_of(uint64_t n) {
    if (n == 0) return {};
    const uint64_t s = n + 1;
    if (n < 64) return {s, 256 % s, 8};
    if (n < (uint64_t{1} << 16)) return {s, (uint64_t{1} << 16) % s, 16};
    if (n < (uint64_t{1} << 32)) return {s, (uint64_t{1} << 32) % s, 32};
    return {s, (uint64_t{0} - s) % s, 64};  // n < 2^63 for counts of wins, so s does not wrap
  }

  explicit BoundedDraw(CounterGenerator& generator) : generator_(generator) {}

  // The value a candidate x of the bound's width gives, none when x is
  // rejected; every value has the same number of candidates.
  static std::optional<uint64_t> from_candidate(uint64_t x, const Bound& bound) {
    if (bound.width == 64) {
      if (bound.floor != 0 && x >= uint64_t{0} - bound.floor) return std::nullopt;
      return x % bound.s;
    }
    const uint64_t product = x * bound.s;
    const uint64_t low = product & ((uint64_t{1} << bound.width) - 1);
    if (low < bound.floor) return std::nullopt;
    return product >> bound.width;
  }

  // Uniform on 0..n; 0 <= n < 2^63.
  uint64_t up_to(uint64_t n) { return draw(bound_of(n)); }

  // take(k, draw(bound_of_item(items[k]))) for every k, in order; the same
  // values, drawn with the word in hand kept in registers.
  template <class Item, class BoundOf, class Take>
  void draw_each(std::span<const Item> items, BoundOf&& bound_of_item, Take&& take) {
    uint32_t held = held_;
    int left = bits_left_;
    for (std::size_t k = 0; k < items.size(); ++k) {
      const Bound& bound = bound_of_item(items[k]);
      if (bound.width == 8 || bound.width == 16) {
        const int width = bound.width;
        const uint32_t mask = (uint32_t{1} << width) - 1;
        for (;;) {
          if (left < width) {
            held = generator_.next_word();
            left = 32;
          }
          const uint64_t product = uint64_t{held & mask} * bound.s;
          held >>= width;
          left -= width;
          if ((product & mask) >= bound.floor) {
            take(k, product >> width);
            break;
          }
        }
      } else {
        take(k, draw(bound));
      }
    }
    held_ = held;
    bits_left_ = left;
  }

  uint64_t draw(const Bound& bound) {
    switch (bound.width) {
      case 8: return draw_bits<8>(bound);
      case 16: return draw_bits<16>(bound);
      case 32: return draw_bits<32>(bound);
      case 64: return draw_bits<64>(bound);
      default: return 0;
    }
  }

 private:
  template <int kWidth>
  uint64_t draw_bits(const Bound& bound) {
    for (;;) {
      const uint64_t x = next_bits<kWidth>();
      if constexpr (kWidth == 64) {
        if (const auto value = from_candidate(x, bound)) return *value;
      } else {
        // The low part is below s whenever it is below the floor: the
        // common case costs one comparison.
        const uint64_t product = x * bound.s;
        if ((product & ((uint64_t{1} << kWidth) - 1)) >= bound.floor) return product >> kWidth;
      }
    }
  }

  // 8 or 16 bits of the word in hand, low bits first, a new word when fewer
  // are left (the rest is dropped); 32 and 64 bits are whole new words, the
  // low one first.
  template <int kWidth>
  uint64_t next_bits() {
    if constexpr (kWidth == 32) {
      return generator_.next_word();
    } else if constexpr (kWidth == 64) {
      const uint64_t low = generator_.next_word();
      return (uint64_t{generator_.next_word()} << 32) | low;
    } else {
      if (bits_left_ < kWidth) {
        held_ = generator_.next_word();
        bits_left_ = 32;
      }
      const uint32_t x = held_ & ((uint32_t{1} << kWidth) - 1);
      held_ >>= kWidth;
      bits_left_ -= kWidth;
      return x;
    }
  }

  CounterGenerator& generator_;
  uint32_t held_ = 0;
  int bits_left_ = 0;
};

}  // namespace compute
