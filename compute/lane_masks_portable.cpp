// The per-matrix masks of the incremental path test in plain C++ (see
// lane_masks.h), for processors without SSE2 and for testing this build on
// those with it.
#include "compute/lane_masks.h"

#include "compute/set_walk.h"

#if !COMPUTE_SSE2_LANES

namespace compute {

// Turns a matrix of integers into bit masks and combines them into win and loss lanes. Row masks
// from rows_equal_to are transposed into column masks, so that one lane holds a species' entries
// across and another its entries down. wins_and_losses then settles all pairs of a species with a
// few bitwise operations. No state is kept between calls.
template <int Capacity>
bool rows_equal_to(const BasicCompetitionMatrix<Capacity>& a, int8_t value,
                   SquareMasks<BasicSpeciesMask<Capacity>>& rows) {
  using Mask = BasicSpeciesMask<Capacity>;
  bool zero_or_one = true;
  for (int r = 0; r < SquareMasks<Mask>::kSide; ++r) {
    Mask bits = 0;
    if (r < Capacity) {
      for (int c = 0; c < Capacity; ++c) {
        const int32_t entry = a.cells[r][c];
        // Covers the whole Capacity table, whatever `value` is: a 2 outside the leading n x n
        // block also makes the result false.
        zero_or_one = zero_or_one && (entry == 0 || entry == 1);
        bits |= static_cast<Mask>(static_cast<Mask>(entry == value) << c);
      }
    }
    rows.lanes[r] = bits;
  }
  return zero_or_one;
}

namespace {

// The square transposed in place by swapping ever smaller blocks: at block
// size j, bit c + j of row k trades places with bit c of row k + j.
template <class Mask>
void transpose_square(std::array<Mask, 8 * sizeof(Mask)>& a) {
  constexpr int kSide = 8 * sizeof(Mask);
  Mask low = static_cast<Mask>((Mask{1} << (kSide / 2)) - 1);
  // j is halved before `low` is updated with it: for 16 lanes, 0x00FF becomes 0x0F0F at j = 4,
  // then 0x3333 at j = 2.
  for (int j = kSide / 2; j != 0; j >>= 1, low = static_cast<Mask>(low ^ static_cast<Mask>(low << j))) {
    // Visits just the rows whose bit j is clear, the upper row of each pair: at j = 4, k goes from
    // 3 to 8.
    for (int k = 0; k < kSide; k = ((k | j) + 1) & ~j) {
      // t marks the bits where the two blocks differ, so xoring it into both swaps them. With j =
      // 8, a[0] = 0x0100 and a[8] = 0, t is 1, leaving a[0] = 0 and a[8] = 1.
      const auto t = static_cast<Mask>((static_cast<Mask>(a[k] >> j) ^ a[k | j]) & low);
      a[k] = static_cast<Mask>(a[k] ^ static_cast<Mask>(t << j));
      a[k | j] = static_cast<Mask>(a[k | j] ^ t);
    }
  }
}

}  // namespace

void transpose(const SquareMasks<uint16_t>& rows, SquareMasks<uint16_t>& columns) {
  columns.lanes = rows.lanes;
  transpose_square(columns.lanes);
}

void transpose(const SquareMasks<uint32_t>& rows, SquareMasks<uint32_t>& columns) {
  columns.lanes = rows.lanes;
  transpose_square(columns.lanes);
}

template <class Mask>
void wins_and_losses(const SquareMasks<Mask>& row_ones, const SquareMasks<Mask>& column_ones,
                     const SquareMasks<Mask>* row_zeros, const SquareMasks<Mask>* column_zeros, int32_t n,
                     SquareMasks<Mask>& wins, SquareMasks<Mask>& losses) {
  const Mask inside = species_up_to<Mask>(n);
  for (int lane = 0; lane < SquareMasks<Mask>::kSide; ++lane) {
    const Mask used = lane < n ? inside : Mask{0};
    const Mask across = row_ones.lanes[lane];
    const Mask down = column_ones.lanes[lane];
    // The complement also sets bits of species above n; `used` clears them below.
    const auto zeros_across = row_zeros == nullptr ? static_cast<Mask>(~across) : row_zeros->lanes[lane];
    const auto zeros_down = column_zeros == nullptr ? static_cast<Mask>(~down) : column_zeros->lanes[lane];
    // With A(1,2) = 1 and A(2,1) = 0, lane 0 of wins gets bit 1 and lane 1 of losses gets bit 0.
    // If both entries are 1, neither lane gets a bit.
    wins.lanes[lane] = static_cast<Mask>(used & across & zeros_down);
    losses.lanes[lane] = static_cast<Mask>(used & down & zeros_across);
  }
}

template bool rows_equal_to<kMaxSpecies>(const CompetitionMatrix&, int8_t, SquareMasks<SpeciesMask>&);
template bool rows_equal_to<kMaxWideSpecies>(const WideCompetitionMatrix&, int8_t, SquareMasks<WideSpeciesMask>&);
template void wins_and_losses<uint16_t>(const SquareMasks<uint16_t>&, const SquareMasks<uint16_t>&,
                                        const SquareMasks<uint16_t>*, const SquareMasks<uint16_t>*, int32_t,
                                        SquareMasks<uint16_t>&, SquareMasks<uint16_t>&);
template void wins_and_losses<uint32_t>(const SquareMasks<uint32_t>&, const SquareMasks<uint32_t>&,
                                        const SquareMasks<uint32_t>*, const SquareMasks<uint32_t>*, int32_t,
                                        SquareMasks<uint32_t>&, SquareMasks<uint32_t>&);

}  // namespace compute

#endif
