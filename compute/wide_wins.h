// The decided wins of a community of more than 32 species as masks: bit j-1
// of wins[i-1] is set when A(i, j) = 1 and A(j, i) = 0, the only relation the
// path count and listing of wide communities look at. A set of species is a
// strongly transitive path exactly when these wins order it as a strict
// hierarchy.
#pragma once

#include <cstdint>

#include "compute/wide_mask.h"

namespace compute {

// The 64 x Words square bit matrix turned over: bit r of result[c] is bit c of
// rows[r]. Done in 64 x 64 blocks of word swaps, a few thousand operations for
// 256 species instead of one per entry.
template <int Words>
WideMaskRows<Words> transposed(const WideMaskRows<Words>& rows);

// The wins of a 0/1 matrix of n species given as row masks of its ones (bit
// j-1 of ones[i-1] set when A(i, j) = 1): a 1 whose entry back is not 1.
// Species above n and the diagonal are left out.
template <int Words>
WideMaskRows<Words> wins_of_ones(const WideMaskRows<Words>& ones, int32_t n);

// The wins of the leading n x n block of any table, entry(i, j) giving A(i, j)
// for species numbered from 1: only entries exactly 1 and 0 decide a pair.
template <int Words, class Entry>
WideMaskRows<Words> wins_of_entries(int32_t n, Entry&& entry) {
  WideMaskRows<Words> wins{};
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      if (i != j && entry(i, j) == 1 && entry(j, i) == 0) wins[i - 1].add(j);
    }
  }
  return wins;
}

}  // namespace compute
