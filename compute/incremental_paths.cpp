// Win and loss masks of a competition matrix for the incremental path test,
// built with SSE2 (always there on x86-64, which the programs need for their
// extended floating-point format): every Monte Carlo matrix needs them, and
// pair by pair they would cost a large part of the whole count.
#include "compute/incremental_paths.h"

#include <emmintrin.h>

namespace compute {

namespace {

// One 16-bit mask per row (or column) of the matrix: 13 and 3 empty ones.
struct alignas(16) LaneMasks {
  std::array<uint16_t, 16> lanes;

  __m128i half(int h) const { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.data()) + h); }
};

// The entries of row r packed to bytes with signed saturation, which keeps
// every value but 0 and 1 away from 0 and 1; bytes 13..15 are 0.
__m128i row_bytes(const CompetitionMatrix& a, int r) {
  const int32_t* row = a.cells[r].data();
  const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
  const __m128i c4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4));
  const __m128i c8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8));
  const __m128i c12 = _mm_cvtsi32_si128(row[12]);
  return _mm_packs_epi16(_mm_packs_epi32(c0, c4), _mm_packs_epi32(c8, c12));
}

// Bit c of row r is set where A(r+1, c+1) equals `value`, 0 or 1. Returns the
// OR of all the bytes.
__m128i rows_equal_to(const CompetitionMatrix& a, int8_t value, LaneMasks& rows) {
  const __m128i wanted = _mm_set1_epi8(value);
  __m128i seen = _mm_setzero_si128();
  for (int r = 0; r < kMaxSpecies; ++r) {
    const __m128i bytes = row_bytes(a, r);
    seen = _mm_or_si128(seen, bytes);
    rows.lanes[r] = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)) & 0x1FFF);
  }
  rows.lanes[13] = rows.lanes[14] = rows.lanes[15] = 0;
  return seen;
}

// columns[c] bit r = rows[r] bit c, for a 16 x 16 bit matrix: the top bit of
// each row's byte is gathered by movemask, then every byte is shifted up.
void transpose(const LaneMasks& rows, LaneMasks& columns) {
  const __m128i first = rows.half(0);
  const __m128i second = rows.half(1);
  const __m128i low_byte = _mm_set1_epi16(0x00FF);
  __m128i low = _mm_packus_epi16(_mm_and_si128(first, low_byte), _mm_and_si128(second, low_byte));
  __m128i high = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
  for (int c = 7; c >= 0; --c) {
    columns.lanes[c] = static_cast<uint16_t>(_mm_movemask_epi8(low));
    columns.lanes[c + 8] = static_cast<uint16_t>(_mm_movemask_epi8(high));
    low = _mm_add_epi8(low, low);
    high = _mm_add_epi8(high, high);
  }
}

}  // namespace

IncrementalPathTest::IncrementalPathTest(const CompetitionMatrix& a, int32_t n) {
  LaneMasks ones;
  LaneMasks ones_down;
  const __m128i seen = rows_equal_to(a, 1, ones);
  transpose(ones, ones_down);
  const bool zero_or_one =
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(seen, _mm_set1_epi8(-2)), _mm_setzero_si128())) == 0xFFFF;
  LaneMasks zeros;
  LaneMasks zeros_down;
  if (!zero_or_one) {
    rows_equal_to(a, 0, zeros);
    transpose(zeros, zeros_down);
  }
  const auto inside = static_cast<SpeciesMask>(species_up_to(n));
  const __m128i inside_bits = _mm_set1_epi16(static_cast<int16_t>(inside));
  const __m128i species = _mm_set1_epi16(static_cast<int16_t>(n));
  const __m128i every = _mm_set1_epi16(-1);
  auto* wins = reinterpret_cast<__m128i*>(wins_.data());
  auto* losses = reinterpret_cast<__m128i*>(losses_.data());
  for (int h = 0; h < 2; ++h) {
    const __m128i row_ones = ones.half(h);
    const __m128i column_ones = ones_down.half(h);
    // With nothing but 0 and 1, an entry is 0 wherever it is not 1.
    const __m128i row_zeros = zero_or_one ? _mm_xor_si128(row_ones, every) : zeros.half(h);
    const __m128i column_zeros = zero_or_one ? _mm_xor_si128(column_ones, every) : zeros_down.half(h);
    // Lanes and bits of species 1..n only; the diagonal drops out by itself,
    // as A(x,x) cannot be both 1 and 0.
    const __m128i lane_before = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                              _mm_set1_epi16(static_cast<int16_t>(8 * h)));
    const __m128i used = _mm_and_si128(inside_bits, _mm_cmpgt_epi16(species, lane_before));
    _mm_store_si128(wins + h, _mm_and_si128(used, _mm_and_si128(row_ones, column_zeros)));
    _mm_store_si128(losses + h, _mm_and_si128(used, _mm_and_si128(column_ones, row_zeros)));
  }
  // The empty set: every species fits in its one slot.
  unions_[0].fill(inside);
  unions_[0][0] = 0;
  members_[0] = 0;
  later_[0] = inside;
}

}  // namespace compute
