// The shared arithmetic of the dominance indices.
#include "core/index_kernels.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace core {

ScoreTable::ScoreTable(int32_t individuals)
    : n_(individuals),
      p_(static_cast<std::size_t>(individuals) * static_cast<std::size_t>(individuals), 0.0),
      transposed_(p_.size(), 0.0),
      w_(static_cast<std::size_t>(individuals)),
      l_(w_.size()),
      w2_(w_.size()),
      l2_(w_.size()),
      ds_(w_.size()),
      norm_ds_(w_.size()),
      sorted_(w_.size()) {}

void ScoreTable::score() {
  const auto n = static_cast<std::size_t>(n_);
  std::fill(w_.begin(), w_.end(), 0.0);
  std::fill(l_.begin(), l_.end(), 0.0);
  std::fill(w2_.begin(), w2_.end(), 0.0);
  std::fill(l2_.begin(), l2_.end(), 0.0);
  // Each sum runs over j in order; the inner loops run over i, so that the
  // sums of different individuals proceed side by side (the diagonal adds
  // +0). w_i = sum_j P_ij, l_i = sum_j P_ji.
  for (std::size_t j = 0; j < n; ++j) {
    const double* column = &transposed_[j * n];  // P_ij for every i
    const double* row = &p_[j * n];               // P_ji for every i
    for (std::size_t i = 0; i < n; ++i) {
      w_[i] += column[i];
      l_[i] += row[i];
    }
  }
  // w2_i = sum_j P_ij w_j, l2_i = sum_j P_ji l_j.
  for (std::size_t j = 0; j < n; ++j) {
    const double* column = &transposed_[j * n];
    const double* row = &p_[j * n];
    const double wj = w_[j];
    const double lj = l_[j];
    for (std::size_t i = 0; i < n; ++i) {
      w2_[i] += column[i] * wj;
      l2_[i] += row[i] * lj;
    }
  }
  const double pairs = static_cast<double>(n_) * static_cast<double>(n_ - 1) / 2.0;
  for (std::size_t i = 0; i < n; ++i) {
    ds_[i] = w_[i] + w2_[i] - l_[i] - l2_[i];
    norm_ds_[i] = (ds_[i] + pairs) / static_cast<double>(n_);
  }
  std::copy(norm_ds_.begin(), norm_ds_.end(), sorted_.begin());
  std::sort(sorted_.begin(), sorted_.end(), std::greater<double>());
}

double ScoreTable::steepness() const {
  // The ranks' mean (N + 1) / 2 and their sum of squares about it,
  // N (N^2 - 1) / 12, are exact in double: a multiple of 1/2 well below 2^53.
  const double mean_rank = (static_cast<double>(n_) + 1.0) / 2.0;
  const double spread = static_cast<double>(int64_t{n_} * (int64_t{n_} * n_ - 1)) / 12.0;
  double sum = 0.0;
  for (int32_t r = 0; r < n_; ++r) {
    sum += (static_cast<double>(r + 1) - mean_rank) * sorted_[static_cast<std::size_t>(r)];
  }
  return std::fabs(sum / spread);
}

TriadBoard::TriadBoard(int32_t individuals)
    : n_(individuals),
      words_((static_cast<std::size_t>(individuals) + 63) / 64),
      decided_(static_cast<std::size_t>(individuals) * words_, 0),
      out_(decided_.size(), 0) {}

void TriadBoard::add_decided_pair(int32_t i, int32_t j) {
  decided_[row(i) + word(j)] |= bit(j);
  decided_[row(j) + word(i)] |= bit(i);
}

void TriadBoard::clear_directions() { std::fill(out_.begin(), out_.end(), 0); }

int64_t TriadBoard::complete_triads() const {
  // Each triangle of decided pairs is met six times: from each corner i,
  // through each of its two neighbours j in it.
  int64_t meetings = 0;
  for (int32_t i = 0; i < n_; ++i) {
    for (int32_t j = 0; j < n_; ++j) {
      if ((decided_[row(i) + word(j)] & bit(j)) == 0) continue;
      for (std::size_t w = 0; w < words_; ++w) meetings += std::popcount(decided_[row(i) + w] & decided_[row(j) + w]);
    }
  }
  return meetings / 6;
}

int64_t TriadBoard::transitive_triads() const {
  // A complete triad is transitive when one of its corners beat both others:
  // it is met twice from that corner i, once through each j it beat, as k
  // among the others i beat that are decided against j.
  int64_t meetings = 0;
  for (int32_t i = 0; i < n_; ++i) {
    const uint64_t* beaten = &out_[row(i)];
    for (std::size_t v = 0; v < words_; ++v) {
      uint64_t bits = beaten[v];
      while (bits != 0) {
        const auto j = static_cast<int32_t>(v * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        bits &= bits - 1;
        const uint64_t* against = &decided_[row(j)];
        for (std::size_t w = 0; w < words_; ++w) meetings += std::popcount(beaten[w] & against[w]);
      }
    }
  }
  return meetings / 2;
}

int64_t linearity_numerator(std::span<const int32_t> twice_scores, int32_t individuals) {
  int64_t sum = 0;
  for (const int32_t twice : twice_scores) {
    const int64_t deviation = int64_t{twice} - (individuals - 1);
    sum += deviation * deviation;
  }
  return 3 * sum;
}

}  // namespace core
