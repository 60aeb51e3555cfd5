// The integer tallies of a Monte Carlo run: for every length, how many random
// matrices held each number of paths (or loops) of at least 1. Each thread
// keeps one, of fixed size, filled in the inner loop without allocating;
// they are added together at the end and then read as distributions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compute/competition_matrix.h"
#include "core/occurrence.h"

namespace core {

struct LengthTally {
  // [L-1][K-1]: matrices with exactly K of length L. A count of 0 is never
  // tallied.
  std::array<std::array<int32_t, compute::kMaxSetsOfOneSize>, compute::kMaxLength> counts{};

  // Adds one matrix's counts of lengths 1..n-1; a count of 0 adds nothing.
  void add(const compute::LengthCounts& found, int32_t n) {
    for (int32_t length = 1; length <= n - 1; ++length) {
      const int32_t k = found[length - 1];
      if (k >= 1) ++counts[length - 1][k - 1];
    }
  }

  LengthTally& operator+=(const LengthTally& other) {
    for (std::size_t l = 0; l < counts.size(); ++l) {
      for (std::size_t k = 0; k < counts[l].size(); ++k) counts[l][k] += other.counts[l][k];
    }
    return *this;
  }

  // The counts that occurred for lengths 1..n-1, in increasing order.
  std::vector<Distribution> distributions(int32_t n) const {
    std::vector<Distribution> result;
    for (int32_t length = 1; length <= n - 1; ++length) {
      Distribution& d = result.emplace_back();
      const auto& row = counts[length - 1];
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k] != 0) d.push_back(Occurrence{static_cast<int64_t>(k) + 1, row[k]});
      }
    }
    return result;
  }
};

}  // namespace core
