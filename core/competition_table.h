// The competition matrix as the analyses take it: a square table of N x N
// 32-bit entries, species numbered from 1, entry (i, j) = 1 when species i
// beats species j. Any other value is kept as given: it counts in the fill
// fraction and makes its pair fail the path test.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace core {

// The species counts the analyses accept. The console dialogues keep their
// own bound of 13, which their tables and layouts depend on.
inline constexpr int32_t kFewestSpecies = 2;
inline constexpr int32_t kMostSpecies = 256;
// The largest community whose numbers follow the dialogues' own arithmetic;
// beyond it totals are exact binomials and THETA is carried with a 64-bit
// significand throughout (compute::Extended).
inline constexpr int32_t kDialogueMostSpecies = 13;
// The largest community whose outputs keep the layouts of the 32-species
// library (T and M within ten digits); beyond, counts pass 2^63.
inline constexpr int32_t kWideMostSpecies = 32;

class CompetitionTable {
 public:
  CompetitionTable() = default;
  // An n x n table of zeros; n from 0 to kMostSpecies, else std::invalid_argument.
  explicit CompetitionTable(int32_t n) : n_(n) {
    if (n < 0 || n > kMostSpecies) throw std::invalid_argument("species count out of range");
    cells_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
  }

  int32_t species() const { return n_; }
  int32_t& operator()(int32_t row, int32_t column) { return cells_[index(row, column)]; }
  int32_t operator()(int32_t row, int32_t column) const { return cells_[index(row, column)]; }

  friend bool operator==(const CompetitionTable&, const CompetitionTable&) = default;

 private:
  std::size_t index(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(column - 1);
  }

  int32_t n_ = 0;
  std::vector<int32_t> cells_;
};

}  // namespace core
