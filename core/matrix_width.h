// The widths of the search's matrices: the 13-species matrix of the
// dialogues, whose walk is tuned to 16-bit species masks, the wide matrix of
// up to 32 species, and the masks of one to four 64-bit words for the
// communities beyond, chosen by the number of species. Each analysis is
// written over a width and runs at the narrowest one the community fits, so
// that nothing changes for the communities the dialogues take, nor for those
// of up to 32 species.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/wide_mask.h"
#include "core/competition_table.h"

namespace core {

template <class Matrix, class Counts>
struct MatrixWidth {
  static constexpr bool kHuge = false;
  using MatrixType = Matrix;
  using CountsType = Counts;
};

using NarrowWidth = MatrixWidth<compute::CompetitionMatrix, compute::LengthCounts>;
using WideWidth = MatrixWidth<compute::WideCompetitionMatrix, compute::WideLengthCounts>;

// Communities of 33 to 64 x Words species: row masks of Words words.
template <int Words>
struct HugeWidth {
  static constexpr bool kHuge = true;
  static constexpr int kWords = Words;
};

static_assert(compute::kMaxHugeSpecies >= kMostSpecies, "the wide masks must take every community the analyses take");

// Calls run(NarrowWidth{}) for n up to 13, run(WideWidth{}) up to 32, else
// run(HugeWidth<W>{}) with the fewest words W that hold n species.
template <class Run>
decltype(auto) with_width(int32_t n, Run&& run) {
  if (n <= compute::kMaxSpecies) return run(NarrowWidth{});
  if (n <= compute::kMaxWideSpecies) return run(WideWidth{});
  switch (compute::words_for_species(n)) {
    case 1: return run(HugeWidth<1>{});
    case 2: return run(HugeWidth<2>{});
    case 3: return run(HugeWidth<3>{});
    default: return run(HugeWidth<4>{});
  }
}

// The n x n entries of the table in a matrix of the width (n at most its capacity).
template <class Matrix>
Matrix to_matrix(const CompetitionTable& table) {
  Matrix matrix{};
  const int32_t n = table.species();
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) matrix(i, j) = table(i, j);
  }
  return matrix;
}

// The decided wins of the table in masks of Words words.
template <int Words>
compute::WideMaskRows<Words> wins_of(const CompetitionTable& table);

}  // namespace core
