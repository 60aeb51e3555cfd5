// The strongly transitive path test: sub-matrix of the set, win scores,
// ranking by selection, and the pair check in ranked order.
#include "compute/transitive_paths.h"

namespace compute {

namespace {

using SubMatrix = std::array<std::array<int32_t, kMaxSpecies>, kMaxSpecies>;
using Positions = std::array<int32_t, kMaxSpecies>;

// B(I,J) = A(path(I), path(J)) off the diagonal, B(I,I) = 0; then the ranking.
// Returns false only when a scan finds no position, which needs a negative
// entry, and such a set cannot pass anyway.
bool rank_species(const CompetitionMatrix& a, const SpeciesList& path, int32_t k, SubMatrix& b,
                  Positions& rank_position, SpeciesList& order) {
  // Scores are summed wider than the entries so that arbitrary entries cannot
  // overflow; any entry other than 0 or 1 fails its pair whatever the ranking.
  std::array<int64_t, kMaxSpecies> score{};
  order.fill(0);
  for (int32_t i = 1; i <= k; ++i) {
    score[i - 1] = 0;
    b[i - 1][i - 1] = 0;
  }
  for (int32_t i = 1; i <= k - 1; ++i) {
    for (int32_t j = i + 1; j <= k; ++j) {
      b[i - 1][j - 1] = a(path[i - 1], path[j - 1]);
      b[j - 1][i - 1] = a(path[j - 1], path[i - 1]);
    }
  }
  for (int32_t i = 1; i <= k; ++i) {
    for (int32_t j = 1; j <= k; ++j) {
      score[i - 1] += b[i - 1][j - 1];
    }
  }
  for (int32_t r = 1; r <= k; ++r) {
    int64_t best = -1;
    int32_t chosen = 0;
    for (int32_t i = 1; i <= k; ++i) {
      if (score[i - 1] > best) {
        best = score[i - 1];
        chosen = i;
      }
    }
    if (chosen == 0) {
      return false;
    }
    rank_position[r - 1] = chosen;
    order[r - 1] = path[chosen - 1];
    score[chosen - 1] = -1;
  }
  return true;
}

}  // namespace

int32_t transitive_path_test(const CompetitionMatrix& a, const SpeciesList& path, int32_t k,
                             SpeciesList* listed) {
  SubMatrix b;
  SubMatrix c;
  Positions rank_position;
  SpeciesList order;
  if (!rank_species(a, path, k, b, rank_position, order)) {
    return 0;
  }
  for (int32_t i = 1; i <= k; ++i) {
    for (int32_t j = 1; j <= k; ++j) {
      c[i - 1][j - 1] = b[rank_position[i - 1] - 1][rank_position[j - 1] - 1];
    }
  }
  for (int32_t i = 1; i <= k; ++i) {
    for (int32_t j = i + 1; j <= k; ++j) {
      if (c[i - 1][j - 1] != 1 || c[j - 1][i - 1] != 0) {
        return 0;
      }
    }
  }
  if (listed != nullptr) {
    *listed = order;
  }
  return 1;
}

void dominance_order(const CompetitionMatrix& a, const SpeciesList& path, int32_t k,
                     SpeciesList& order) {
  SubMatrix b;
  Positions rank_position;
  if (!rank_species(a, path, k, b, rank_position, order)) {
    order.fill(0);
  }
}

}  // namespace compute
