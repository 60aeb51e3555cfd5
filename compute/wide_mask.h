// Sets of species as bits for communities of more than 32 species: Words
// 64-bit words, bit s-1 standing for species s, so that one mask holds up to
// 64 x Words species (256 with four words). The masks of the 13- and
// 32-species walks stay in competition_matrix.h; these serve the wider ones,
// whose width is chosen by the number of species.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "compute/set_walk.h"

namespace compute {

inline constexpr int kMaxHugeSpecies = 256;  // the widest community a wide mask holds
inline constexpr int kMaxWideWords = kMaxHugeSpecies / 64;

// The number of species in one word. Where the target has a population-count
// instruction (aarch64, WebAssembly) std::popcount is it; on plain x86-64 it
// would be a library call, and the counts of the Monte Carlo spend most of
// their time here: four look-ups in the table of 16-bit counts measure
// faster than adding the bits in ever wider fields.
inline int species_in_word(uint64_t bits) {
#if defined(__POPCNT__) || defined(__aarch64__) || defined(__wasm__)
  return std::popcount(bits);
#else
  return kSpeciesInSixteen[bits & 0xFFFFu] + kSpeciesInSixteen[(bits >> 16) & 0xFFFFu] +
         kSpeciesInSixteen[(bits >> 32) & 0xFFFFu] + kSpeciesInSixteen[bits >> 48];
#endif
}

// The number of 64-bit words a community of n species needs.
constexpr int words_for_species(int n) { return n <= 64 ? 1 : (n + 63) / 64; }

template <int Words>
struct WideMask {
  static_assert(Words >= 1 && Words <= kMaxWideWords);
  static constexpr int kWords = Words;
  static constexpr int kSpecies = 64 * Words;

  std::array<uint64_t, Words> words{};

  // Species 1..n (none for n <= 0).
  static constexpr WideMask up_to(int n) {
    WideMask mask;
    for (int w = 0; w < Words; ++w) {
      const int in_word = n - 64 * w;
      mask.words[w] = in_word >= 64 ? ~uint64_t{0} : in_word <= 0 ? 0 : (uint64_t{1} << in_word) - 1;
    }
    return mask;
  }

  constexpr bool has(int species) const { return ((words[(species - 1) >> 6] >> ((species - 1) & 63)) & 1u) != 0; }
  constexpr void add(int species) { words[(species - 1) >> 6] |= uint64_t{1} << ((species - 1) & 63); }
  constexpr void remove(int species) { words[(species - 1) >> 6] &= ~(uint64_t{1} << ((species - 1) & 63)); }

  constexpr bool empty() const {
    uint64_t any = 0;
    for (uint64_t w : words) any |= w;
    return any == 0;
  }
  int count() const {
    int total = 0;
    for (uint64_t w : words) total += species_in_word(w);
    return total;
  }
  // The lowest species in the mask; the mask must not be empty.
  constexpr int first() const {
    for (int w = 0;; ++w) {
      if (words[w] != 0) return 64 * w + std::countr_zero(words[w]) + 1;
    }
  }

  // Calls visit(species) for every species of the mask, in increasing order.
  template <class Visit>
  constexpr void for_each(Visit&& visit) const {
    for (int w = 0; w < Words; ++w) {
      for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) visit(64 * w + std::countr_zero(bits) + 1);
    }
  }

  constexpr WideMask operator&(const WideMask& other) const {
    WideMask result;
    for (int w = 0; w < Words; ++w) result.words[w] = words[w] & other.words[w];
    return result;
  }
  constexpr WideMask operator|(const WideMask& other) const {
    WideMask result;
    for (int w = 0; w < Words; ++w) result.words[w] = words[w] | other.words[w];
    return result;
  }
  // The species of this mask that are not in `other`.
  constexpr WideMask without(const WideMask& other) const {
    WideMask result;
    for (int w = 0; w < Words; ++w) result.words[w] = words[w] & ~other.words[w];
    return result;
  }
  // The number of species in both masks.
  int count_common(const WideMask& other) const {
    int total = 0;
    for (int w = 0; w < Words; ++w) total += species_in_word(words[w] & other.words[w]);
    return total;
  }

  friend constexpr bool operator==(const WideMask&, const WideMask&) = default;
};

// Species after `species` (species+1 ..) in a mask of the width.
template <int Words>
constexpr WideMask<Words> species_after(int species) {
  return WideMask<Words>::up_to(64 * Words).without(WideMask<Words>::up_to(species));
}

// One mask per species: element [s-1] for species s.
template <int Words>
using WideMaskRows = std::array<WideMask<Words>, 64 * Words>;

}  // namespace compute
