// The competition matrix and the species list shared by both programs, for the
// 13 species their tables hold, and the same types for the wider communities
// (up to 32 species) that the library can search.
// Species are numbered from 1; entry (i, j) = 1 says that species i beats species j.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace compute {

inline constexpr int kMaxSpecies = 13;       // the tables hold no more species
inline constexpr int kMaxLength = kMaxSpecies - 1;  // path / loop lengths 1..12
inline constexpr int kMaxSetsOfOneSize = 1716;      // C(13, 6) = C(13, 7)

inline constexpr int kMaxWideSpecies = 32;   // the widest community the walk can search

// A Capacity x Capacity table of 32-bit entries (Capacity 2..32); only the
// leading N x N block is used and everything outside it stays 0.
template <int Capacity>
struct BasicCompetitionMatrix {
  static_assert(Capacity >= 2 && Capacity <= kMaxWideSpecies);
  static constexpr int kCapacity = Capacity;

  std::array<std::array<int32_t, Capacity>, Capacity> cells{};

  int32_t& operator()(int row, int column) { return cells[row - 1][column - 1]; }
  int32_t operator()(int row, int column) const { return cells[row - 1][column - 1]; }
};

using CompetitionMatrix = BasicCompetitionMatrix<kMaxSpecies>;
using WideCompetitionMatrix = BasicCompetitionMatrix<kMaxWideSpecies>;

// Species numbers of the set under test, strictly increasing; position 1 is
// element [0]. Only the first K entries are used.
template <int Capacity>
using BasicSpeciesList = std::array<int32_t, Capacity>;
using SpeciesList = BasicSpeciesList<kMaxSpecies>;
using WideSpeciesList = BasicSpeciesList<kMaxWideSpecies>;

// The number of paths of one length: C(16, 8) = 12870 fits 32 bits, C(32, 16)
// = 601080390 does too, but sums of them would not, so wide counts are 64-bit.
template <int Capacity>
using PathCount = std::conditional_t<(Capacity <= 16), int32_t, int64_t>;

// Per-length counts: element [L - 1] holds the count for length L.
template <int Capacity>
using BasicLengthCounts = std::array<PathCount<Capacity>, Capacity - 1>;
using LengthCounts = BasicLengthCounts<kMaxSpecies>;
using WideLengthCounts = BasicLengthCounts<kMaxWideSpecies>;

// A set of species as bits: bit s-1 stands for species s.
template <int Capacity>
using BasicSpeciesMask = std::conditional_t<(Capacity <= 16), uint16_t, uint32_t>;
using SpeciesMask = BasicSpeciesMask<kMaxSpecies>;
using WideSpeciesMask = BasicSpeciesMask<kMaxWideSpecies>;

// A 0/1 matrix as one mask per row: bit j-1 of element [i-1] is set when
// A(i, j) = 1. Every entry not set is 0; the diagonal is never read.
template <int Capacity>
using BasicCompetitionRows = std::array<BasicSpeciesMask<Capacity>, Capacity>;
using CompetitionRows = BasicCompetitionRows<kMaxSpecies>;
using WideCompetitionRows = BasicCompetitionRows<kMaxWideSpecies>;

}  // namespace compute
