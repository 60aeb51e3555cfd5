// The transposition of wide bit matrices and the wins of a drawn matrix (see
// wide_wins.h).
#include "compute/wide_wins.h"

namespace compute {

namespace {

// Turns over the 64 x 64 block of bits in place: bit c of block[r] and bit r
// of block[c] change places. Six rounds swap ever smaller sub-blocks (32, 16,
// ..., 1 bits wide) across the diagonal.
void transpose_block(uint64_t* block) {
  uint64_t mask = 0x00000000FFFFFFFFull;
  for (int width = 32; width != 0; width >>= 1, mask ^= mask << width) {
    for (int r = 0; r < 64; r = (r + width + 1) & ~width) {
      const uint64_t swapped = ((block[r] >> width) ^ block[r + width]) & mask;
      block[r] ^= swapped << width;
      block[r + width] ^= swapped;
    }
  }
}

}  // namespace

template <int Words>
WideMaskRows<Words> transposed(const WideMaskRows<Words>& rows) {
  WideMaskRows<Words> result;
  uint64_t block[64];
  for (int br = 0; br < Words; ++br) {
    for (int bc = 0; bc < Words; ++bc) {
      // Block (br, bc): rows 64 br .., word bc; it becomes block (bc, br).
      for (int r = 0; r < 64; ++r) block[r] = rows[static_cast<std::size_t>(64 * br + r)].words[bc];
      transpose_block(block);
      for (int c = 0; c < 64; ++c) result[static_cast<std::size_t>(64 * bc + c)].words[br] = block[c];
    }
  }
  return result;
}

template <int Words>
WideMaskRows<Words> wins_of_ones(const WideMaskRows<Words>& ones, int32_t n) {
  const WideMaskRows<Words> columns = transposed(ones);
  const WideMask<Words> inside = WideMask<Words>::up_to(n);
  WideMaskRows<Words> wins{};
  for (int32_t i = 1; i <= n; ++i) {
    WideMask<Words> beaten = (ones[i - 1] & inside).without(columns[i - 1]);
    beaten.remove(i);
    wins[i - 1] = beaten;
  }
  return wins;
}

template WideMaskRows<1> transposed(const WideMaskRows<1>&);
template WideMaskRows<2> transposed(const WideMaskRows<2>&);
template WideMaskRows<3> transposed(const WideMaskRows<3>&);
template WideMaskRows<4> transposed(const WideMaskRows<4>&);
template WideMaskRows<1> wins_of_ones(const WideMaskRows<1>&, int32_t);
template WideMaskRows<2> wins_of_ones(const WideMaskRows<2>&, int32_t);
template WideMaskRows<3> wins_of_ones(const WideMaskRows<3>&, int32_t);
template WideMaskRows<4> wins_of_ones(const WideMaskRows<4>&, int32_t);

}  // namespace compute
