// What the tests of the wide counts share: matrices as plain tables of any
// size, the kinds of matrices the counts must agree on, and the plain walk
// over them that decides each candidate set by itself, as the reference.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "compute/wide_mask.h"
#include "compute/wide_wins.h"
#include "tests/compute/path_test_support.h"

namespace compute_testing {

struct Table {
  int32_t n = 0;
  std::vector<int32_t> cells;  // row by row

  explicit Table(int32_t species) : n(species), cells(static_cast<std::size_t>(species * species), 0) {}
  int32_t& operator()(int32_t i, int32_t j) { return cells[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }
  int32_t operator()(int32_t i, int32_t j) const { return cells[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }

  template <int Words>
  compute::WideMaskRows<Words> wins() const {
    return compute::wins_of_entries<Words>(n, [this](int32_t i, int32_t j) { return (*this)(i, j); });
  }
};

// Every off-diagonal cell 1 with probability `fill` (both-way pairs arise).
inline Table random_fill(Random& random, int32_t n, double fill) {
  Table t(n);
  const auto limit = static_cast<uint64_t>(fill * 18446744073709551615.0);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) t(i, j) = (i != j && (fill >= 1 || random.next() < limit)) ? 1 : 0;
  }
  return t;
}

// A strict hierarchy of the species in `ranked` (first beats all), inside t.
inline void set_hierarchy(Table& t, const std::vector<int32_t>& ranked) {
  for (std::size_t a = 0; a < ranked.size(); ++a) {
    for (std::size_t b = a + 1; b < ranked.size(); ++b) {
      t(ranked[a], ranked[b]) = 1;
      t(ranked[b], ranked[a]) = 0;
    }
  }
}

inline std::vector<int32_t> shuffled(Random& random, std::vector<int32_t> species) {
  for (std::size_t i = species.size(); i > 1; --i) std::swap(species[i - 1], species[static_cast<std::size_t>(random.below(static_cast<int32_t>(i)))]);
  return species;
}

inline std::vector<int32_t> first_species(int32_t n) {
  std::vector<int32_t> all(static_cast<std::size_t>(n));
  std::iota(all.begin(), all.end(), 1);
  return all;
}

// A complete hierarchy in random order with `reversals` pairs turned round.
inline Table near_complete(Random& random, int32_t n, int32_t reversals) {
  Table t(n);
  set_hierarchy(t, shuffled(random, first_species(n)));
  for (int32_t r = 0; r < reversals; ++r) {
    const int32_t i = random.below(n) + 1;
    int32_t j = random.below(n) + 1;
    if (j == i) j = i % n + 1;
    std::swap(t(i, j), t(j, i));
  }
  return t;
}

// A group as observed: most pairs never met (0 both ways); a pair that met
// goes to the higher-ranked one nine times in ten, and a few are ties, 1
// both ways or 0 both ways.
inline Table observed_group(Random& random, int32_t n, double met) {
  Table t(n);
  const std::vector<int32_t> rank = shuffled(random, first_species(n));
  const auto limit = static_cast<uint64_t>(met * 18446744073709551615.0);
  for (int32_t a = 0; a < n; ++a) {
    for (int32_t b = a + 1; b < n; ++b) {
      if (random.next() >= limit) continue;
      const int32_t high = rank[static_cast<std::size_t>(a)];
      const int32_t low = rank[static_cast<std::size_t>(b)];
      const int32_t outcome = random.below(20);
      if (outcome == 0) {
        t(high, low) = t(low, high) = 1;
      } else if (outcome <= 2) {
        t(low, high) = 1;
      } else {
        t(high, low) = 1;
      }
    }
  }
  return t;
}

// A complete round robin read by the majority rule: every pair decided, each
// way with probability 1/2.
inline Table random_tournament(Random& random, int32_t n) {
  Table t(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      if (random.below(2) == 0) {
        t(i, j) = 1;
      } else {
        t(j, i) = 1;
      }
    }
  }
  return t;
}

// The plain walk: every set of two or more species in lexicographic order of
// its increasing species list, each decided by itself (its species ranked by
// their wins inside it, then every pair checked), a failing set never
// extended, and no set of more than `deepest` species formed. counts[L-1]
// for length L; calls listen(order) for every path.
template <class Listen>
void plain_walk(const Table& t, std::vector<int64_t>& counts, Listen&& listen, std::size_t deepest = SIZE_MAX) {
  counts.assign(static_cast<std::size_t>(std::max(t.n - 1, 0)), 0);
  std::vector<int32_t> path;
  const auto passes = [&t](const std::vector<int32_t>& set, std::vector<int32_t>& order) {
    const std::size_t k = set.size();
    std::vector<std::pair<int32_t, int32_t>> ranked;  // (-wins, position)
    for (std::size_t a = 0; a < k; ++a) {
      int32_t wins = 0;
      for (std::size_t b = 0; b < k; ++b) {
        if (a != b && t(set[a], set[b]) == 1) ++wins;
      }
      ranked.emplace_back(-wins, static_cast<int32_t>(a));
    }
    std::stable_sort(ranked.begin(), ranked.end());
    order.clear();
    for (const auto& r : ranked) order.push_back(set[static_cast<std::size_t>(r.second)]);
    for (std::size_t a = 0; a < k; ++a) {
      for (std::size_t b = a + 1; b < k; ++b) {
        if (t(order[a], order[b]) != 1 || t(order[b], order[a]) != 0) return false;
      }
    }
    return true;
  };
  std::vector<int32_t> order;
  const auto descend = [&](auto& self) -> void {
    for (int32_t next = path.back() + 1; next <= t.n; ++next) {
      path.push_back(next);
      if (passes(path, order)) {
        ++counts[path.size() - 2];
        listen(order);
        if (path.size() < deepest) self(self);
      }
      path.pop_back();
    }
  };
  for (int32_t first = 1; first <= t.n - 1; ++first) {
    path.assign(1, first);
    descend(descend);
  }
}

}  // namespace compute_testing
