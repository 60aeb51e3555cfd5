// The arithmetic that the dominance indices and their randomisation tests
// share, so that a statistic of a random table is computed by the very code
// that computes the observed one: when a random table repeats the observed
// one, the two values are equal to the last bit, and the tails count it.
//
// Every sum runs in a fixed order (over j = 1..N for each individual, the
// sorted scores from the top), with no contraction into fused operations, so
// that the doubles are the same on every platform and for every thread.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/dominance.h"

namespace core {

// How the proportions of wins of a pair are formed.
enum class ScoreMethod {
  pij,  // P_ij = a_ij / n_ij, and 0 both ways for a pair never seen together
  dij,  // D_ij = (a_ij + 1/2) / (n_ij + 1), so 1/2 both ways for a pair never seen together
};

// The proportion of the wins of a pair's first individual, given its wins a
// and the pair's contests n (0 <= a <= n).
inline double win_proportion(int64_t a, int64_t n, ScoreMethod method) {
  if (method == ScoreMethod::dij) return (static_cast<double>(a) + 0.5) / (static_cast<double>(n) + 1.0);
  return n == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(n);
}

// The proportions of a group's pairs and the dominance scores made from them.
// Individuals are numbered from 0 here.
class ScoreTable {
 public:
  explicit ScoreTable(int32_t individuals);

  int32_t individuals() const { return n_; }

  // The pair (i, j), i != j, with a wins of i over j in n contests.
  void set_pair(int32_t i, int32_t j, int64_t a, int64_t n, ScoreMethod method) {
    set_proportions(i, j, win_proportion(a, n, method), win_proportion(n - a, n, method));
  }
  // The same with the proportions given (as win_proportion makes them).
  void set_proportions(int32_t i, int32_t j, double forward, double backward) {
    p_[index(i, j)] = forward;
    p_[index(j, i)] = backward;
  }

  // DS and NormDS of every individual, and the scores sorted from the top.
  void score();
  std::span<const double> ds() const { return ds_; }
  std::span<const double> norm_ds() const { return norm_ds_; }

  // The absolute least-squares slope of the sorted NormDS on the ranks
  // 1..N; call score() first. At least two individuals.
  double steepness() const;

 private:
  std::size_t index(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(column);
  }

  int32_t n_;
  std::vector<double> p_;  // p_[i*N + j] = P_ij
  std::vector<double> w_, l_, w2_, l2_, ds_, norm_ds_, sorted_;
};

// The directed edges of a group's decided pairs (a_ij != a_ji) as bit sets,
// for counting its triads. Individuals are numbered from 0 here.
class TriadBoard {
 public:
  explicit TriadBoard(int32_t individuals);

  // Marks the pair (i, j) as decided; every decided pair once, before any
  // direction is set.
  void add_decided_pair(int32_t i, int32_t j);
  // Called once after the last decided pair: lists the others.
  void seal();
  // Forgets every direction (the decided pairs stay).
  void clear_directions();
  // i beat j; (i, j) decided.
  void set_direction(int32_t winner, int32_t loser) {
    out_[row(winner) + word(loser)] |= bit(loser);
    in_[row(loser) + word(winner)] |= bit(winner);
    ++beaten_[static_cast<std::size_t>(winner)];
  }
  // Every direction anew by fair coins: for each individual i and each
  // 64-bit word of the individuals j > i holding a decided pair, a draw of
  // 64 coins (bits()), bit j giving (i, j) to i when set, to j when clear.
  template <class Bits>
  void set_random_directions(Bits&& bits);

  // The triads whose three pairs are all decided.
  int64_t complete_triads() const;
  // Those of them that are transitive with the directions set.
  int64_t transitive_triads() const;

 private:
  std::size_t row(int32_t i) const { return static_cast<std::size_t>(i) * words_; }
  static std::size_t word(int32_t j) { return static_cast<std::size_t>(j) >> 6; }
  static uint64_t bit(int32_t j) { return uint64_t{1} << (static_cast<uint32_t>(j) & 63U); }
  bool is_decided(int32_t i, int32_t j) const { return (decided_[row(i) + word(j)] & bit(j)) != 0; }

  int32_t n_;
  std::size_t words_;
  int64_t decided_pairs_ = 0;
  std::vector<uint64_t> decided_;  // decided_[row(i) + word(j)] holds j when (i, j) is decided
  std::vector<uint64_t> above_;    // the same for j > i only
  std::vector<uint64_t> out_;      // out_[row(i) + word(j)] holds j when i beat j
  std::vector<uint64_t> in_;       // in_[row(j) + word(i)] holds i when i beat j
  std::vector<int64_t> beaten_;    // how many i beat
  std::vector<std::pair<int32_t, int32_t>> undecided_;  // (j, k), j < k, by seal()
};

template <class Bits>
void TriadBoard::set_random_directions(Bits&& bits) {
  clear_directions();
  for (int32_t i = 0; i < n_; ++i) {
    const std::size_t own = row(i);
    for (std::size_t w = word(i); w < words_; ++w) {
      const uint64_t pairs = above_[own + w];
      if (pairs == 0) continue;
      const uint64_t coins = bits();
      uint64_t won = pairs & coins;
      uint64_t lost = pairs & ~coins;
      out_[own + w] |= won;
      in_[own + w] |= lost;
      beaten_[static_cast<std::size_t>(i)] += std::popcount(won);
      // The other side of each pair: row j, the word of i.
      while (lost != 0) {
        const auto j = static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(lost)));
        lost &= lost - 1;
        out_[row(j) + word(i)] |= bit(i);
        ++beaten_[static_cast<std::size_t>(j)];
      }
      while (won != 0) {
        const auto j = static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(won)));
        won &= won - 1;
        in_[row(j) + word(i)] |= bit(i);
      }
    }
  }
}

// Three times the sum over individuals of (2 v_i - (N - 1))^2, where 2 v_i is
// twice the pairs i won plus the pairs i tied (plus, for the modified
// linearity index, the pairs of i never seen): the integer that the
// linearity index is a fixed multiple of, 1 / (N^3 - N).
int64_t linearity_numerator(std::span<const int32_t> twice_scores, int32_t individuals);

}  // namespace core
