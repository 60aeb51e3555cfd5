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
    const double forward = win_proportion(a, n, method);
    const double backward = win_proportion(n - a, n, method);
    const auto ij = index(i, j);
    const auto ji = index(j, i);
    p_[ij] = forward;
    p_[ji] = backward;
    transposed_[ji] = forward;
    transposed_[ij] = backward;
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
  std::vector<double> p_;           // p_[i*N + j] = P_ij
  std::vector<double> transposed_;  // transposed_[j*N + i] = P_ij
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
  // Forgets every direction (the decided pairs stay).
  void clear_directions();
  // i beat j; (i, j) decided.
  void set_direction(int32_t winner, int32_t loser) { out_[row(winner) + word(loser)] |= bit(loser); }

  // The triads whose three pairs are all decided.
  int64_t complete_triads() const;
  // Those of them that are transitive with the directions set.
  int64_t transitive_triads() const;

 private:
  std::size_t row(int32_t i) const { return static_cast<std::size_t>(i) * words_; }
  static std::size_t word(int32_t j) { return static_cast<std::size_t>(j) >> 6; }
  static uint64_t bit(int32_t j) { return uint64_t{1} << (static_cast<uint32_t>(j) & 63U); }

  int32_t n_;
  std::size_t words_;
  std::vector<uint64_t> decided_;  // decided_[row(i) + word(j)] holds j when (i, j) is decided
  std::vector<uint64_t> out_;      // out_[row(i) + word(j)] holds j when i beat j
};

// Three times the sum over individuals of (2 v_i - (N - 1))^2, where 2 v_i is
// twice the pairs i won plus the pairs i tied (plus, for the modified
// linearity index, the pairs of i never seen): the integer that the
// linearity index is a fixed multiple of, 1 / (N^3 - N).
int64_t linearity_numerator(std::span<const int32_t> twice_scores, int32_t individuals);

}  // namespace core
