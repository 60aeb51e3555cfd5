// The shared arithmetic of the dominance indices.
#include "core/index_kernels.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace core {

ScoreTable::ScoreTable(int32_t individuals)
    : n_(individuals),
      p_(static_cast<std::size_t>(individuals) * static_cast<std::size_t>(individuals), 0.0),
      w_(static_cast<std::size_t>(individuals)),
      l_(w_.size()),
      w2_(w_.size()),
      l2_(w_.size()),
      ds_(w_.size()),
      norm_ds_(w_.size()),
      sorted_(w_.size()) {}

namespace {

// One pass over the table for both sums of an individual:
// row_out_i = sum over j of rows[i*n + j] * row_weight_j and
// column_out_j = sum over i of rows[i*n + j] * column_weight_i (weights 1
// when none), each in the order of its index. Eight rows go side by side,
// each with a sum of its own; each column sum takes the eight rows in order.
template <bool kWeighted>
void both_sums(const double* rows, const double* row_weights, const double* column_weights, std::size_t n,
               double* row_out, double* column_out) {
  constexpr std::size_t kSide = 8;
  std::fill(column_out, column_out + n, 0.0);
  std::size_t i = 0;
  for (; i + kSide <= n; i += kSide) {
    double sums[kSide] = {};
    double by_row[kSide];
    for (std::size_t r = 0; r < kSide; ++r) by_row[r] = kWeighted ? column_weights[i + r] : 1.0;
    for (std::size_t j = 0; j < n; ++j) {
      double column = column_out[j];
      for (std::size_t r = 0; r < kSide; ++r) {
        const double cell = rows[(i + r) * n + j];
        sums[r] += kWeighted ? cell * row_weights[j] : cell;
        column += kWeighted ? cell * by_row[r] : cell;
      }
      column_out[j] = column;
    }
    for (std::size_t r = 0; r < kSide; ++r) row_out[i + r] = sums[r];
  }
  for (; i < n; ++i) {
    const double* r = rows + i * n;
    const double by_row = kWeighted ? column_weights[i] : 1.0;
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
      sum += kWeighted ? r[j] * row_weights[j] : r[j];
      column_out[j] += kWeighted ? r[j] * by_row : r[j];
    }
    row_out[i] = sum;
  }
}

}  // namespace

void ScoreTable::score() {
  const auto n = static_cast<std::size_t>(n_);
  // w_i = sum_j P_ij, l_i = sum_j P_ji, w2_i = sum_j P_ij w_j, l2_i =
  // sum_j P_ji l_j, each over j = 1..N in order (the diagonal adds +0).
  both_sums<false>(p_.data(), nullptr, nullptr, n, w_.data(), l_.data());
  both_sums<true>(p_.data(), w_.data(), l_.data(), n, w2_.data(), l2_.data());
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
      above_(decided_.size(), 0),
      out_(decided_.size(), 0),
      in_(decided_.size(), 0),
      beaten_(static_cast<std::size_t>(individuals), 0) {}

void TriadBoard::add_decided_pair(int32_t i, int32_t j) {
  decided_[row(i) + word(j)] |= bit(j);
  decided_[row(j) + word(i)] |= bit(i);
  above_[i < j ? row(i) + word(j) : row(j) + word(i)] |= i < j ? bit(j) : bit(i);
  ++decided_pairs_;
}

void TriadBoard::seal() {
  undecided_.clear();
  for (int32_t j = 0; j < n_; ++j) {
    for (int32_t k = j + 1; k < n_; ++k) {
      if (!is_decided(j, k)) undecided_.emplace_back(j, k);
    }
  }
}

void TriadBoard::clear_directions() {
  std::fill(out_.begin(), out_.end(), 0);
  std::fill(in_.begin(), in_.end(), 0);
  std::fill(beaten_.begin(), beaten_.end(), 0);
}

int64_t TriadBoard::complete_triads() const {
  // Each triangle of decided pairs is met six times: from each corner i,
  // through each of its two neighbours j in it.
  int64_t meetings = 0;
  for (int32_t i = 0; i < n_; ++i) {
    for (int32_t j = 0; j < n_; ++j) {
      if (!is_decided(i, j)) continue;
      for (std::size_t w = 0; w < words_; ++w) meetings += std::popcount(decided_[row(i) + w] & decided_[row(j) + w]);
    }
  }
  return meetings / 6;
}

int64_t TriadBoard::transitive_triads() const {
  // A complete triad is transitive when one corner i beat both others, j and
  // k: it is the pair {j, k} of those i beat, decided. Counted either from
  // the decided pairs i beat (each transitive triad met twice), or, when
  // fewer pairs are undecided, as every pair of those i beat less the
  // undecided pairs {j, k} beaten by the same i.
  int64_t count = 0;
  if (static_cast<int64_t>(undecided_.size()) < decided_pairs_) {
    for (const int64_t b : beaten_) count += b * (b - 1) / 2;
    for (const auto& [j, k] : undecided_) {
      for (std::size_t w = 0; w < words_; ++w) count -= std::popcount(in_[row(j) + w] & in_[row(k) + w]);
    }
    return count;
  }
  for (int32_t i = 0; i < n_; ++i) {
    const uint64_t* beaten = &out_[row(i)];
    for (std::size_t v = 0; v < words_; ++v) {
      uint64_t bits = beaten[v];
      while (bits != 0) {
        const auto j = static_cast<int32_t>(v * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        bits &= bits - 1;
        const uint64_t* against = &decided_[row(j)];
        for (std::size_t w = 0; w < words_; ++w) count += std::popcount(beaten[w] & against[w]);
      }
    }
  }
  return count / 2;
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
