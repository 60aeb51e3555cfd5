// The per-matrix groundwork of the incremental path test: masks of the
// entries equal to 1 (or 0) row by row, their transpose column by column, and
// from them the win and loss lanes of every species. Every Monte Carlo matrix
// needs them, so they come in two builds: SSE2 where the processor has it
// (x86-64), plain C++ everywhere else and whenever COMPUTE_PORTABLE_LANES is
// defined (the CMake option PORTABLE_LANES), with the same masks.
#pragma once

#include <array>
#include <cstdint>

#include "compute/competition_matrix.h"

#if defined(__SSE2__) && !defined(COMPUTE_PORTABLE_LANES)
#define COMPUTE_SSE2_LANES 1
#else
#define COMPUTE_SSE2_LANES 0
#endif

namespace compute {

// One mask per row (or column) of a square bit matrix as wide as the mask:
// 16 x 16 bits for up to 16 species, 32 x 32 above. Rows of species beyond
// the matrix are 0.
template <class Mask>
struct alignas(16) SquareMasks {
  static constexpr int kSide = 8 * sizeof(Mask);
  std::array<Mask, kSide> lanes;
};

// Bit c of row r is set where A(r+1, c+1) equals `value`, 0 or 1; rows and
// bits beyond Capacity are 0. Returns whether every entry of the Capacity x
// Capacity table is 0 or 1.
template <int Capacity>
bool rows_equal_to(const BasicCompetitionMatrix<Capacity>& a, int8_t value,
                   SquareMasks<BasicSpeciesMask<Capacity>>& rows);

// columns[c] bit r = rows[r] bit c.
void transpose(const SquareMasks<uint16_t>& rows, SquareMasks<uint16_t>& columns);
void transpose(const SquareMasks<uint32_t>& rows, SquareMasks<uint32_t>& columns);

// Lane s-1 of wins: the species that species s beats (its entry across is 1
// and the entry down is 0); of losses: those that beat it. Only species 1..n
// have lanes and bits; the other lanes up to the square's side are 0. Null
// zeros mean a matrix of nothing but 0 and 1, whose zeros are the non-ones.
template <class Mask>
void wins_and_losses(const SquareMasks<Mask>& row_ones, const SquareMasks<Mask>& column_ones,
                     const SquareMasks<Mask>* row_zeros, const SquareMasks<Mask>* column_zeros, int32_t n,
                     SquareMasks<Mask>& wins, SquareMasks<Mask>& losses);

}  // namespace compute
