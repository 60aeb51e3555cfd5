// The strongly transitive path test: sub-matrix of the set, win scores,
// ranking by selection, and the pair check in ranked order.
#include "compute/transitive_paths.h"

namespace compute {

namespace {

template <int Capacity>
using SubMatrix = std::array<std::array<int32_t, Capacity>, Capacity>;
template <int Capacity>
using Positions = std::array<int32_t, Capacity>;

// B(I,J) = A(path(I), path(J)) off the diagonal, B(I,I) = 0; then the ranking.
// Returns false only when a scan finds no position, which needs a negative
// entry, and such a set cannot pass anyway.
template <int Capacity>
bool rank_species(const BasicCompetitionMatrix<Capacity>& a, const BasicSpeciesList<Capacity>& path,
                  int32_t k, SubMatrix<Capacity>& b, Positions<Capacity>& rank_position,
                  BasicSpeciesList<Capacity>& order) {
  // Scores are summed wider than the entries so that arbitrary entries cannot
  // overflow; any entry other than 0 or 1 fails its pair whatever the ranking.
  std::array<int64_t, Capacity> score{};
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

template <int Capacity>
int32_t transitive_path_test(const BasicCompetitionMatrix<Capacity>& a,
                             const std::type_identity_t<BasicSpeciesList<Capacity>>& path, int32_t k,
                             std::type_identity_t<BasicSpeciesList<Capacity>>* listed) {
  SubMatrix<Capacity> b;
  SubMatrix<Capacity> c;
  Positions<Capacity> rank_position;
  BasicSpeciesList<Capacity> order;
  if (!rank_species<Capacity>(a, path, k, b, rank_position, order)) {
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

template <int Capacity>
void dominance_order(const BasicCompetitionMatrix<Capacity>& a,
                     const std::type_identity_t<BasicSpeciesList<Capacity>>& path, int32_t k,
                     std::type_identity_t<BasicSpeciesList<Capacity>>& order) {
  SubMatrix<Capacity> b;
  Positions<Capacity> rank_position;
  if (!rank_species<Capacity>(a, path, k, b, rank_position, order)) {
    order.fill(0);
  }
}

template int32_t transitive_path_test<kMaxSpecies>(const CompetitionMatrix&, const SpeciesList&, int32_t,
                                                  SpeciesList*);
template int32_t transitive_path_test<kMaxWideSpecies>(const WideCompetitionMatrix&, const WideSpeciesList&,
                                                      int32_t, WideSpeciesList*);
template void dominance_order<kMaxSpecies>(const CompetitionMatrix&, const SpeciesList&, int32_t, SpeciesList&);
template void dominance_order<kMaxWideSpecies>(const WideCompetitionMatrix&, const WideSpeciesList&, int32_t,
                                               WideSpeciesList&);

}  // namespace compute
