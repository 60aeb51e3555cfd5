// Win and loss masks of a competition matrix for the incremental path test,
// built with SSE2 (always there on x86-64, which the programs need for their
// extended floating-point format): every Monte Carlo matrix needs them, and
// pair by pair they would cost a quarter of the whole count.
#include "compute/incremental_path_test.h"

#include <emmintrin.h>

namespace compute {

namespace {

using RowMasks = std::array<uint32_t, 16>;

// Bit c of row r is set where A(r+1, c+1) equals `value`; rows 1..13.
void rows_equal_to(const CompetitionMatrix& a, int32_t value, RowMasks& rows) {
  const __m128i wanted = _mm_set1_epi32(value);
  for (int r = 0; r < kMaxSpecies; ++r) {
    const int32_t* row = a.cells[r].data();
    const __m128i c0 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), wanted);
    const __m128i c4 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)), wanted);
    const __m128i c8 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8)), wanted);
    const __m128i c12 = _mm_cmpeq_epi32(_mm_cvtsi32_si128(row[12]), wanted);
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c0, c4), _mm_packs_epi32(c8, c12));
    rows[r] = static_cast<uint32_t>(_mm_movemask_epi8(bytes)) & 0x1FFFu;
  }
  rows[13] = rows[14] = rows[15] = 0;
}

// columns[c] bit r = rows[r] bit c, for a 16 x 16 bit matrix: the top bit of
// each row's byte is gathered by movemask, then every byte is shifted up.
void transpose(const RowMasks& rows, RowMasks& columns) {
  const __m128i first = _mm_setr_epi16(
      static_cast<int16_t>(rows[0]), static_cast<int16_t>(rows[1]), static_cast<int16_t>(rows[2]),
      static_cast<int16_t>(rows[3]), static_cast<int16_t>(rows[4]), static_cast<int16_t>(rows[5]),
      static_cast<int16_t>(rows[6]), static_cast<int16_t>(rows[7]));
  const __m128i second = _mm_setr_epi16(
      static_cast<int16_t>(rows[8]), static_cast<int16_t>(rows[9]), static_cast<int16_t>(rows[10]),
      static_cast<int16_t>(rows[11]), static_cast<int16_t>(rows[12]), static_cast<int16_t>(rows[13]),
      static_cast<int16_t>(rows[14]), static_cast<int16_t>(rows[15]));
  const __m128i low_byte = _mm_set1_epi16(0x00FF);
  __m128i low = _mm_packus_epi16(_mm_and_si128(first, low_byte), _mm_and_si128(second, low_byte));
  __m128i high = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
  for (int c = 7; c >= 0; --c) {
    columns[c] = static_cast<uint32_t>(_mm_movemask_epi8(low));
    columns[c + 8] = static_cast<uint32_t>(_mm_movemask_epi8(high));
    low = _mm_add_epi8(low, low);
    high = _mm_add_epi8(high, high);
  }
}

}  // namespace

IncrementalPathTest::IncrementalPathTest(const CompetitionMatrix& a, int32_t n) {
  RowMasks ones;
  RowMasks zeros;
  rows_equal_to(a, 1, ones);
  rows_equal_to(a, 0, zeros);
  RowMasks ones_down;
  RowMasks zeros_down;
  transpose(ones, ones_down);
  transpose(zeros, zeros_down);
  // The diagonal drops out by itself: A(x,x) cannot be both 1 and 0.
  const uint32_t inside = species_up_to(n);
  for (int32_t x = 1; x <= n; ++x) {
    wins_[x - 1] = static_cast<SpeciesMask>(ones[x - 1] & zeros_down[x - 1] & inside);
    losses_[x - 1] = static_cast<SpeciesMask>(ones_down[x - 1] & zeros[x - 1] & inside);
  }
}

}  // namespace compute
