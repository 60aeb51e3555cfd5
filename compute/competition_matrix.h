// The competition matrix and the species list shared by both programs.
// Species are numbered from 1; entry (i, j) = 1 says that species i beats species j.
#pragma once

#include <array>
#include <cstdint>

namespace compute {

inline constexpr int kMaxSpecies = 13;       // the tables hold no more species
inline constexpr int kMaxLength = kMaxSpecies - 1;  // path / loop lengths 1..12
inline constexpr int kMaxSetsOfOneSize = 1716;      // C(13, 6) = C(13, 7)

// A 13 x 13 table of 32-bit entries; only the leading N x N block is used and
// everything outside it stays 0.
struct CompetitionMatrix {
  std::array<std::array<int32_t, kMaxSpecies>, kMaxSpecies> cells{};

  int32_t& operator()(int row, int column) { return cells[row - 1][column - 1]; }
  int32_t operator()(int row, int column) const { return cells[row - 1][column - 1]; }
};

// Species numbers of the set under test, strictly increasing; position 1 is
// element [0]. Only the first K entries are used.
using SpeciesList = std::array<int32_t, kMaxSpecies>;

// Per-length counts: element [L - 1] holds the count for length L.
using LengthCounts = std::array<int32_t, kMaxLength>;

}  // namespace compute
