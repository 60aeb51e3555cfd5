// Observations turned into a competition matrix: win counts between pairs of
// species, or single contests, reduced to "species i beats species j" by a
// rule. Field data come as these (sociomatrices of wins, lists of contests);
// the analyses take the 0/1 matrix.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/competition_table.h"

namespace core {

// How wins become a 1 in the matrix.
enum class DominanceRule {
  majority,  // i beats j when i won more of their contests than j did; a tie gives neither
  any,       // i beats j when i won at least once (both cells of a pair can be 1)
};

// A square table of contest wins: cell (i, j) is the number of contests that
// species i won against species j, species numbered from 1.
class WinCounts {
 public:
  WinCounts() = default;
  // An n x n table of zeros; n from 0 to kMostSpecies, else std::invalid_argument.
  explicit WinCounts(int32_t n) : n_(n) {
    if (n < 0 || n > kMostSpecies) throw std::invalid_argument("species count out of range");
    wins_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
  }

  int32_t species() const { return n_; }
  int64_t& operator()(int32_t winner, int32_t loser) { return wins_[index(winner, loser)]; }
  int64_t operator()(int32_t winner, int32_t loser) const { return wins_[index(winner, loser)]; }

  friend bool operator==(const WinCounts&, const WinCounts&) = default;

 private:
  std::size_t index(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(column - 1);
  }

  int32_t n_ = 0;
  std::vector<int64_t> wins_;
};

// One line of a contest list: `winner` beat `loser` `count` times (species
// numbered from 1 to the community's size).
struct Contest {
  int32_t winner = 0;
  int32_t loser = 0;
  int64_t count = 1;
};

// The wins of a contest list among `species` species, summed per ordered
// pair. A species number out of range, or a negative count, is
// std::invalid_argument; a sum beyond 2^63 - 1 is std::overflow_error.
WinCounts tally_contests(int32_t species, std::span<const Contest> contests);

// The 0/1 matrix the rule makes of the wins. The diagonal stays 0 whatever it
// holds: a species is never its own competitor. Negative counts are
// std::invalid_argument.
CompetitionTable dominance_matrix(const WinCounts& wins, DominanceRule rule);

}  // namespace core
