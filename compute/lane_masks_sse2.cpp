// The per-matrix masks of the incremental path test with SSE2 (see
// lane_masks.h): pair by pair they would cost a large part of a Monte Carlo
// count.
#include "compute/lane_masks.h"

#if COMPUTE_SSE2_LANES

#include <emmintrin.h>

#include "compute/set_walk.h"

namespace compute {
namespace {

template <class Mask>
__m128i vector_of(const SquareMasks<Mask>& masks, int v) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(masks.lanes.data()) + v);
}

// The entries of row r of a 13-species matrix packed to bytes with signed
// saturation, which keeps every value but 0 and 1 away from 0 and 1; bytes
// 13..15 are 0.
__m128i row_bytes(const CompetitionMatrix& a, int r) {
  const int32_t* row = a.cells[r].data();
  const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
  const __m128i c4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4));
  const __m128i c8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8));
  const __m128i c12 = _mm_cvtsi32_si128(row[12]);
  return _mm_packs_epi16(_mm_packs_epi32(c0, c4), _mm_packs_epi32(c8, c12));
}

// Sixteen entries from `entries` on, packed to bytes the same way.
__m128i sixteen_bytes(const int32_t* entries) {
  const auto* at = reinterpret_cast<const __m128i*>(entries);
  return _mm_packs_epi16(_mm_packs_epi32(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                         _mm_packs_epi32(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
}

// Every byte is 0 or 1.
bool bytes_zero_or_one(__m128i bytes) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(-2)), _mm_setzero_si128())) ==
         0xFFFF;
}

}  // namespace

template <int Capacity>
bool rows_equal_to(const BasicCompetitionMatrix<Capacity>& a, int8_t value,
                   SquareMasks<BasicSpeciesMask<Capacity>>& rows) {
  using Mask = BasicSpeciesMask<Capacity>;
  constexpr int kWholeChunks = Capacity / 16;
  const __m128i wanted = _mm_set1_epi8(value);
  __m128i seen = _mm_setzero_si128();
  bool odd = false;
  for (int r = 0; r < Capacity; ++r) {
    if constexpr (Capacity == kMaxSpecies) {
      const __m128i bytes = row_bytes(a, r);
      seen = _mm_or_si128(seen, bytes);
      rows.lanes[r] = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)) & 0x1FFF);
    } else {
      const int32_t* row = a.cells[r].data();
      Mask bits = 0;
      for (int chunk = 0; chunk < kWholeChunks; ++chunk) {
        const __m128i bytes = sixteen_bytes(row + 16 * chunk);
        seen = _mm_or_si128(seen, bytes);
        bits |= static_cast<Mask>(static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
                                  << (16 * chunk));
      }
      for (int column = 16 * kWholeChunks; column < Capacity; ++column) {
        odd |= (row[column] & ~1) != 0;
        bits |= static_cast<Mask>(static_cast<Mask>(row[column] == value) << column);
      }
      rows.lanes[r] = bits;
    }
  }
  for (int r = Capacity; r < SquareMasks<Mask>::kSide; ++r) {
    rows.lanes[r] = 0;
  }
  return !odd && bytes_zero_or_one(seen);
}

// 16 x 16 bits: the top bit of each row's byte is gathered by movemask, then
// every byte is shifted up.
void transpose(const SquareMasks<uint16_t>& rows, SquareMasks<uint16_t>& columns) {
  const __m128i first = vector_of(rows, 0);
  const __m128i second = vector_of(rows, 1);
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

// 32 x 32 bits: byte b of sixteen rows at a time, so that each movemask
// gathers bit c of rows 0..15 or 16..31.
void transpose(const SquareMasks<uint32_t>& rows, SquareMasks<uint32_t>& columns) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  // Byte `b` of rows 16 h .. 16 h + 15.
  const auto bytes_of = [&rows, low_byte](int h, int b) {
    __m128i words[4];
    for (int v = 0; v < 4; ++v) {
      words[v] = _mm_and_si128(_mm_srli_epi32(vector_of(rows, 4 * h + v), 8 * b), low_byte);
    }
    return _mm_packus_epi16(_mm_packs_epi32(words[0], words[1]), _mm_packs_epi32(words[2], words[3]));
  };
  for (int b = 0; b < 4; ++b) {
    __m128i top = bytes_of(0, b);
    __m128i bottom = bytes_of(1, b);
    for (int c = 7; c >= 0; --c) {
      columns.lanes[8 * b + c] = static_cast<uint32_t>(_mm_movemask_epi8(top)) |
                                 static_cast<uint32_t>(_mm_movemask_epi8(bottom)) << 16;
      top = _mm_add_epi8(top, top);
      bottom = _mm_add_epi8(bottom, bottom);
    }
  }
}

template <class Mask>
void wins_and_losses(const SquareMasks<Mask>& row_ones, const SquareMasks<Mask>& column_ones,
                     const SquareMasks<Mask>* row_zeros, const SquareMasks<Mask>* column_zeros, int32_t n,
                     SquareMasks<Mask>& wins, SquareMasks<Mask>& losses) {
  constexpr int kLaneBytes = sizeof(Mask);
  constexpr int kVectors = SquareMasks<Mask>::kSide * kLaneBytes / 16;
  const auto inside = species_up_to<Mask>(n);
  const __m128i every = _mm_set1_epi16(-1);
  __m128i inside_bits;
  __m128i species;
  if constexpr (kLaneBytes == 2) {
    inside_bits = _mm_set1_epi16(static_cast<int16_t>(inside));
    species = _mm_set1_epi16(static_cast<int16_t>(n));
  } else {
    inside_bits = _mm_set1_epi32(static_cast<int32_t>(inside));
    species = _mm_set1_epi32(n);
  }
  auto* win_lanes = reinterpret_cast<__m128i*>(wins.lanes.data());
  auto* loss_lanes = reinterpret_cast<__m128i*>(losses.lanes.data());
  for (int v = 0; v < kVectors; ++v) {
    const __m128i ones_across = vector_of(row_ones, v);
    const __m128i ones_down = vector_of(column_ones, v);
    // With nothing but 0 and 1, an entry is 0 wherever it is not 1.
    const __m128i zeros_across = row_zeros == nullptr ? _mm_xor_si128(ones_across, every) : vector_of(*row_zeros, v);
    const __m128i zeros_down =
        column_zeros == nullptr ? _mm_xor_si128(ones_down, every) : vector_of(*column_zeros, v);
    // Lanes and bits of species 1..n only; the diagonal drops out by itself,
    // as A(x,x) cannot be both 1 and 0.
    __m128i used;
    if constexpr (kLaneBytes == 2) {
      const __m128i lane_before = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                                _mm_set1_epi16(static_cast<int16_t>(8 * v)));
      used = _mm_and_si128(inside_bits, _mm_cmpgt_epi16(species, lane_before));
    } else {
      const __m128i lane_before = _mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(4 * v));
      used = _mm_and_si128(inside_bits, _mm_cmpgt_epi32(species, lane_before));
    }
    _mm_store_si128(win_lanes + v, _mm_and_si128(used, _mm_and_si128(ones_across, zeros_down)));
    _mm_store_si128(loss_lanes + v, _mm_and_si128(used, _mm_and_si128(ones_down, zeros_across)));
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
