// The integer tallies of a Monte Carlo run: for every length, how many random
// matrices held each number of paths (or loops) of at least 1. Each thread
// keeps one and fills it in the inner loop; they are added together at the
// end and then read as distributions.
//
// A row holds the counts from 1 up to the largest that occurred, so a tally is
// bounded by what the matrices held, not by the number of sets of a length
// (which reaches C(32, 16) = 601080390). A row grows, by doubling, only when a
// count larger than every earlier one occurs: a handful of times in a run.
// Counts above kDenseCounts, which random matrices all but never hold, are
// kept apart, one entry each, so that no single matrix can make a row huge.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/occurrence.h"

namespace core {

class LengthTally {
 public:
  static constexpr int64_t kDenseCounts = 1 << 16;

  // Adds one matrix's counts of lengths 1..n-1 (found[L-1] for length L); a
  // count of 0 adds nothing.
  template <class Counts>
  void add(const Counts& found, int32_t n) {
    if (rows_.size() < static_cast<std::size_t>(n > 1 ? n - 1 : 0)) rows_.resize(static_cast<std::size_t>(n - 1));
    for (int32_t length = 1; length <= n - 1; ++length) {
      const auto k = static_cast<int64_t>(found[length - 1]);
      if (k > kDenseCounts) {
        rare_[{length, k}] += 1;
      } else if (k >= 1) {
        at(length, k) += 1;
      }
    }
  }

  // Matrices with exactly `count` (>= 1) of the length, by the tally.
  int64_t matrices(int32_t length, int64_t count) const {
    if (count > kDenseCounts) {
      const auto found = rare_.find({length, count});
      return found == rare_.end() ? 0 : found->second;
    }
    if (length < 1 || static_cast<std::size_t>(length) > rows_.size()) return 0;
    const std::vector<int64_t>& row = rows_[static_cast<std::size_t>(length - 1)];
    return count >= 1 && static_cast<std::size_t>(count) <= row.size() ? row[static_cast<std::size_t>(count - 1)] : 0;
  }

  LengthTally& operator+=(const LengthTally& other) {
    if (rows_.size() < other.rows_.size()) rows_.resize(other.rows_.size());
    for (std::size_t l = 0; l < other.rows_.size(); ++l) {
      const std::vector<int64_t>& from = other.rows_[l];
      std::vector<int64_t>& to = rows_[l];
      if (to.size() < from.size()) to.resize(from.size(), 0);
      for (std::size_t k = 0; k < from.size(); ++k) to[k] += from[k];
    }
    for (const auto& [key, matrices] : other.rare_) rare_[key] += matrices;
    return *this;
  }

  // The counts that occurred for lengths 1..n-1, in increasing order.
  std::vector<Distribution> distributions(int32_t n) const {
    std::vector<Distribution> result;
    for (int32_t length = 1; length <= n - 1; ++length) {
      Distribution& d = result.emplace_back();
      if (static_cast<std::size_t>(length) > rows_.size()) continue;
      const std::vector<int64_t>& row = rows_[static_cast<std::size_t>(length - 1)];
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k] != 0) d.push_back(Occurrence{static_cast<int64_t>(k) + 1, row[k]});
      }
    }
    // In order of length, then of count: each length's rare counts follow its
    // dense ones.
    for (const auto& [key, matrices] : rare_) {
      if (key.first <= n - 1) result[static_cast<std::size_t>(key.first - 1)].push_back(Occurrence{key.second, matrices});
    }
    return result;
  }

 private:
  int64_t& at(int32_t length, int64_t count) {
    std::vector<int64_t>& row = rows_[static_cast<std::size_t>(length - 1)];
    const auto index = static_cast<std::size_t>(count - 1);
    if (index >= row.size()) {
      row.resize(std::min<std::size_t>(std::max<std::size_t>(index + 1, 2 * row.size()), kDenseCounts), 0);
    }
    return row[index];
  }

  // [L-1][K-1]: matrices with exactly K of length L.
  std::vector<std::vector<int64_t>> rows_;
  // (L, K) -> matrices, for K above kDenseCounts.
  std::map<std::pair<int32_t, int64_t>, int64_t> rare_;
};

}  // namespace core
