// The two widths of the search's matrices: the 13-species matrix of the
// dialogues, whose walk is tuned to 16-bit species masks, and the wide matrix
// of up to 32 species. Each analysis is written once, over a width, and runs
// at the narrow one whenever the community fits it, so that nothing changes
// for the communities the dialogues take.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "core/competition_table.h"

namespace core {

template <class Matrix, class Counts>
struct MatrixWidth {
  using MatrixType = Matrix;
  using CountsType = Counts;
};

using NarrowWidth = MatrixWidth<compute::CompetitionMatrix, compute::LengthCounts>;
using WideWidth = MatrixWidth<compute::WideCompetitionMatrix, compute::WideLengthCounts>;

static_assert(compute::kMaxWideSpecies >= kMostSpecies, "the wide walk must take every community the analyses take");

// Calls run(NarrowWidth{}) for n up to 13, else run(WideWidth{}).
template <class Run>
decltype(auto) with_width(int32_t n, Run&& run) {
  if (n <= compute::kMaxSpecies) return run(NarrowWidth{});
  return run(WideWidth{});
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

}  // namespace core
