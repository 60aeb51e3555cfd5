// Tests of the strongly transitive path test and of the dominance order it
// lists a path in, for the 13-species and the 32-species matrix.
#include "compute/transitive_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "compute/path_counting.h"
#include "compute/set_walk.h"

namespace {

using compute::BasicSpeciesList;
using compute::CompetitionMatrix;
using compute::dominance_order;
using compute::LengthCounts;
using compute::SpeciesList;
using compute::transitive_path_test;

// One entry of a competition matrix. Species numbers start at 1, and a 1 at (row, column) says
// that the row species beats the column species.
struct Cell {
  int32_t row;
  int32_t column;
  int32_t value;
};

// Builds a matrix from a few cells. The tests count on unlisted cells being 0, so {{1, 2, 1}}
// alone means that 1 beats 2 and 2 does not beat 1. If a cell is listed twice, the last value
// stays.
CompetitionMatrix matrix_of(std::initializer_list<Cell> cells) {
  CompetitionMatrix a;
  for (const Cell& cell : cells) {
    a(cell.row, cell.column) = cell.value;
  }
  return a;
}

// Copies the species into the front of a fixed-size list. The list must have room for them,
// because the copy does not check the length.
template <int Capacity = compute::kMaxSpecies>
BasicSpeciesList<Capacity> list_of(const std::vector<int32_t>& species) {
  // The braces set the unused tail to 0. Lists are compared as a whole, so an expected value built
  // here also demands zeros behind the last species.
  BasicSpeciesList<Capacity> path{};
  std::copy(species.begin(), species.end(), path.begin());
  return path;
}

// The matrix in which species order[0] beats all later ones, and so on.
template <class Matrix = CompetitionMatrix>
Matrix hierarchy(const std::vector<int32_t>& order) {
  Matrix a;
  // Only the winning direction of each pair is written and the way back keeps its initial value.
  // For {9, 5, 2} the ones go to (9,5), (9,2) and (5,2).
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      a(order[i], order[j]) = 1;
    }
  }
  return a;
}

struct Case {
  const char* name;
  CompetitionMatrix matrix;
  std::vector<int32_t> path;
  int32_t expected;
  std::vector<int32_t> order;  // dominance order when the set passes
};

std::vector<Case> cases() {
  // Sets every A(s,s) to 1 on top of a valid hierarchy. The set must still pass, so a species'
  // entry against itself may not count as a pair.
  CompetitionMatrix diagonal = hierarchy({3, 1, 4, 2});
  for (int32_t s = 1; s <= 13; ++s) {
    diagonal(s, s) = 1;
  }
  CompetitionMatrix all_both_ways;
  for (int32_t i = 1; i <= 5; ++i) {
    for (int32_t j = 1; j <= 5; ++j) {
      all_both_ways(i, j) = 1;
    }
  }
  // Both matrices spoil just the pair 4 and 5 at the bottom of the ranking. With no decision the
  // five win counts are 4, 3, 2, 0, 0, and with both ways they are 4, 3, 2, 1, 1. A check that
  // stopped before the last pair would miss either one.
  CompetitionMatrix last_pair_undecided = hierarchy({1, 2, 3, 4, 5});
  last_pair_undecided(4, 5) = 0;
  CompetitionMatrix last_pair_both_ways = hierarchy({1, 2, 3, 4, 5});
  last_pair_both_ways(5, 4) = 1;
  std::vector<int32_t> descending;
  for (int32_t s = 13; s >= 1; --s) {
    descending.push_back(s);
  }
  std::vector<int32_t> ascending(descending.rbegin(), descending.rend());
  // Species 1, 3 and 4 form a cycle that shares no species with 9 > 5 > 2. The same matrix
  // therefore has to pass for {2, 5, 9} and fail for {1, 3, 4}.
  CompetitionMatrix hierarchy_with_cycle_outside = hierarchy({9, 5, 2});
  hierarchy_with_cycle_outside(1, 3) = hierarchy_with_cycle_outside(3, 4) = 1;
  hierarchy_with_cycle_outside(4, 1) = 1;

  return {
      {"pair, first beats second", matrix_of({{1, 2, 1}}), {1, 2}, 1, {1, 2}},
      {"pair, second beats first", matrix_of({{2, 1, 1}}), {1, 2}, 1, {2, 1}},
      {"pair, winner listed first", matrix_of({{7, 3, 1}}), {3, 7}, 1, {7, 3}},
      {"pair, both ways", matrix_of({{1, 2, 1}, {2, 1, 1}}), {1, 2}, 0, {}},
      {"pair, neither way", CompetitionMatrix{}, {1, 2}, 0, {}},
      {"three-cycle", matrix_of({{1, 2, 1}, {2, 3, 1}, {3, 1, 1}}), {1, 2, 3}, 0, {}},
      {"all beat one another both ways", all_both_ways, {1, 2, 3, 4, 5}, 0, {}},
      {"2, 5, 9 with 9 > 5 > 2", hierarchy({9, 5, 2}), {2, 5, 9}, 1, {9, 5, 2}},
      {"same set given out of order", hierarchy({9, 5, 2}), {5, 9, 2}, 1, {9, 5, 2}},
      {"cycle among other species", hierarchy_with_cycle_outside, {2, 5, 9}, 1, {9, 5, 2}},
      {"cycle among the species tested", hierarchy_with_cycle_outside, {1, 3, 4}, 0, {}},
      {"ones on the diagonal", diagonal, {1, 2, 3, 4}, 1, {3, 1, 4, 2}},
      {"hierarchy of 13, upper triangle", hierarchy(ascending), ascending, 1, ascending},
      {"hierarchy of 13, lower triangle", hierarchy(descending), ascending, 1, descending},
      {"hierarchy, bottom pair undecided", last_pair_undecided, {1, 2, 3, 4, 5}, 0, {}},
      {"hierarchy, bottom pair both ways", last_pair_both_ways, {1, 2, 3, 4, 5}, 0, {}},
      {"subset of a hierarchy", hierarchy(descending), {2, 6, 11}, 1, {11, 6, 2}},
  };
}

TEST(TransitivePathTest, EdgeCases) {
  for (const Case& c : cases()) {
    const SpeciesList path = list_of(c.path);
    const auto k = static_cast<int32_t>(c.path.size());
    EXPECT_EQ(transitive_path_test(c.matrix, path, k), c.expected) << c.name;
    // A failing set has no strict ranking to compare with, so its dominance order is left
    // unchecked here.
    if (c.expected == 1) {
      SpeciesList order;
      // 99 is no species of this matrix. Comparing the whole list afterwards shows that
      // dominance_order overwrites each slot, including the zeros behind the k species.
      order.fill(99);
      dominance_order(c.matrix, path, k, order);
      EXPECT_EQ(order, list_of(c.order)) << c.name;
    }
  }
}

// Values other than 0 and 1 are no decision, in either direction.
TEST(TransitivePathTest, EntriesOtherThanZeroOrOneFailTheirPair) {
  // Each of the five pairs has at least one entry outside 0 and 1, so none of them is the (1, 0)
  // or (0, 1) that decides a pair. Even {value, 1} and {1, value} must fail, although one side
  // holds a proper 1.
  for (int32_t value = 2; value <= 9; ++value) {
    const std::vector<std::tuple<int32_t, int32_t>> pairs = {{1, value}, {value, 0}, {0, value},
                                                             {value, 1}, {value, value}};
    for (const auto& [forth, back] : pairs) {
      CompetitionMatrix a = hierarchy({1, 2, 3, 4});
      a(2, 3) = forth;
      a(3, 2) = back;
      EXPECT_EQ(transitive_path_test(a, list_of({1, 2, 3, 4}), 4), 0)
          << "A(2,3) = " << forth << ", A(3,2) = " << back;
      // The bad pair on its own must fail too, without other species to upset the count of wins.
      EXPECT_EQ(transitive_path_test(a, list_of({2, 3}), 2), 0);
      // Sets without that pair are not affected.
      EXPECT_EQ(transitive_path_test(a, list_of({1, 3, 4}), 3), 1);
      EXPECT_EQ(transitive_path_test(a, list_of({1, 2, 4}), 3), 1);
    }
  }
  // The entry back must be exactly 0: a -1 behind a winning 1 leaves the
  // ranking intact and still fails the pair.
  CompetitionMatrix minus_one_back = hierarchy({1, 2, 3, 4});
  minus_one_back(2, 1) = -1;
  EXPECT_EQ(transitive_path_test(minus_one_back, list_of({1, 2, 3, 4}), 4), 0);
  EXPECT_EQ(transitive_path_test(minus_one_back, list_of({1, 3, 4}), 3), 1);
  // The extremes sit in cells that should hold a winning 1. With INT32_MAX, row 1 holds 1, 1 and
  // INT32_MAX, whose plain 32-bit sum would overflow, so this also covers code that would add
  // entries up instead of comparing them with 1.
  for (int32_t value : {-1, -9, INT32_MIN, INT32_MAX}) {
    CompetitionMatrix a = hierarchy({1, 2, 3, 4});
    a(2, 3) = value;
    a(1, 4) = value;
    a(3, 4) = value;
    EXPECT_EQ(transitive_path_test(a, list_of({1, 2, 3, 4}), 4), 0) << value;
  }
}

TEST(TransitivePathTest, DominanceOrderRanksByWinsWithTiesInPathOrder) {
  // Three-cycle: all scores 1, so the path order stays.
  const CompetitionMatrix cycle = matrix_of({{1, 2, 1}, {2, 3, 1}, {3, 1, 1}});
  SpeciesList order;
  dominance_order(cycle, list_of({2, 3, 1}), 3, order);
  EXPECT_EQ(order, list_of({2, 3, 1}));
  // 4 beats all three (3 wins); 1 and 3 beat each other both ways and both
  // beat 2 (2 wins each); 2 beats nobody.
  const CompetitionMatrix a =
      matrix_of({{4, 1, 1}, {4, 3, 1}, {1, 3, 1}, {3, 1, 1}, {1, 2, 1}, {3, 2, 1}, {4, 2, 1}});
  // The same matrix is ranked from two path orders. Here 3 stands before 1 in the path, so the tie
  // at two wins gives 4, 3, 1, 2; with 1 listed first, the next call gives 4, 1, 3, 2.
  dominance_order(a, list_of({2, 3, 1, 4}), 4, order);
  EXPECT_EQ(order, list_of({4, 3, 1, 2}));
  dominance_order(a, list_of({1, 2, 3, 4}), 4, order);
  EXPECT_EQ(order, list_of({4, 1, 3, 2}));
  // dominance_order ranks a set whether or not it is strictly transitive. This one fails the test
  // because 1 and 3 beat each other.
  EXPECT_EQ(transitive_path_test(a, list_of({1, 2, 3, 4}), 4), 0);
}

// An independent decision: some order of the species in which each beats
// every later one strictly.
template <class Matrix>
std::optional<std::vector<int32_t>> strict_order(const Matrix& a, std::vector<int32_t> set) {
  // next_permutation stops after the last arrangement in ascending order, so the search has to
  // start from the sorted one to visit them all.
  std::sort(set.begin(), set.end());
  do {
    bool strict = true;
    for (size_t i = 0; i < set.size() && strict; ++i) {
      for (size_t j = i + 1; j < set.size() && strict; ++j) {
        strict = a(set[i], set[j]) == 1 && a(set[j], set[i]) == 0;
      }
    }
    if (strict) {
      // The first hit is the only one. If two orders differed, some pair would stand the other way
      // round in one of them, and a pair cannot be won strictly in both directions. The tests can
      // therefore compare the result with dominance_order directly.
      return set;
    }
  } while (std::next_permutation(set.begin(), set.end()));
  return std::nullopt;
}

// A SplitMix64 step. The caller owns the state and each call advances it, so a fixed starting
// value repeats the same trials on every run and with every standard library.
uint64_t next_random(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

TEST(TransitivePathTest, AgreesWithSearchOverAllOrdersWhateverThePathOrder) {
  uint64_t state = 12345;
  int passes = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    // A random hierarchy of 13 species with some cells disturbed, so that long
    // sets pass often enough and fail in every way.
    std::vector<int32_t> ranking = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // Fisher-Yates shuffle: position i swaps with a position from 0 to i, itself included.
    for (size_t i = ranking.size() - 1; i > 0; --i) {
      std::swap(ranking[i], ranking[next_random(state) % (i + 1)]);
    }
    CompetitionMatrix a = hierarchy(ranking);
    // Between 0 and 39 cells are overwritten with 0, 1 or 2. Cells may repeat or lie on the
    // diagonal, and some writes change nothing.
    const int disturbed = static_cast<int>(next_random(state) % 40);
    for (int d = 0; d < disturbed; ++d) {
      const auto row = static_cast<int32_t>(next_random(state) % 13 + 1);
      const auto column = static_cast<int32_t>(next_random(state) % 13 + 1);
      a(row, column) = static_cast<int32_t>(next_random(state) % 3);
    }
    // The size runs from 2 to 6. The upper end keeps the full search small: 6 species have 720
    // arrangements, and each is tested.
    const auto k = static_cast<int32_t>(next_random(state) % 5 + 2);
    std::vector<int32_t> set = ranking;
    for (size_t i = set.size() - 1; i > 0; --i) {
      std::swap(set[i], set[next_random(state) % (i + 1)]);
    }
    // Cutting a shuffled list of all species down to its first k gives k distinct ones at random.
    set.resize(static_cast<size_t>(k));
    const auto expected = strict_order(a, set);
    passes += expected.has_value();
    std::vector<int32_t> arrangement = set;
    // Sorted first so that the loop below reaches each arrangement of the set. Verdict and
    // dominance order must be the same for all of them.
    std::sort(arrangement.begin(), arrangement.end());
    do {
      const SpeciesList path = list_of(arrangement);
      ASSERT_EQ(transitive_path_test(a, path, k), expected ? 1 : 0);
      if (expected) {
        SpeciesList order;
        dominance_order(a, path, k, order);
        ASSERT_EQ(order, list_of(*expected));
      }
    } while (std::next_permutation(arrangement.begin(), arrangement.end()));
  }
  // Both outcomes must make up more than a tenth of the 3000 trials; otherwise the agreement above
  // would say little about one of them.
  EXPECT_GT(passes, 300);
  EXPECT_LT(passes, 2700);
}

// A passing set hands back its dominance order; a failing one leaves the
// order as it was.
TEST(TransitivePathTest, ListedOrderOfEveryPassingSet) {
  std::vector<int32_t> descending;
  for (int32_t s = 13; s >= 1; --s) {
    descending.push_back(s);
  }
  struct Listed {
    CompetitionMatrix matrix;
    std::vector<int32_t> path;
    int32_t expected;
    std::vector<int32_t> order;
  };
  const std::vector<Listed> cases = {
      {hierarchy({9, 5, 2}), {2, 5, 9}, 1, {9, 5, 2}},
      {matrix_of({{1, 2, 1}, {2, 1, 1}}), {1, 2}, 0, {}},
      {matrix_of({{7, 3, 1}}), {3, 7}, 1, {7, 3}},
      {matrix_of({{1, 2, 1}, {2, 3, 1}, {3, 1, 1}}), {1, 2, 3}, 0, {}},
      {matrix_of({{1, 2, 1}}), {1, 2}, 1, {1, 2}},
      {hierarchy(descending), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 1, descending},
  };
  for (const Listed& c : cases) {
    SpeciesList listed;
    // 77 marks the list as untouched. A passing set must replace all of it, zero tail included,
    // while for a failing one the first slot is checked to still hold the mark.
    listed.fill(77);
    const auto k = static_cast<int32_t>(c.path.size());
    EXPECT_EQ(transitive_path_test(c.matrix, list_of(c.path), k, &listed), c.expected);
    if (c.expected == 1) {
      EXPECT_EQ(listed, list_of(c.order));
    } else {
      EXPECT_EQ(listed[0], 77);
    }
  }
}

using compute::WideCompetitionMatrix;
using compute::WideSpeciesList;
constexpr int kWide = compute::kMaxWideSpecies;

// Returns the species 1 to n in random order, using n - 1 draws from the state. n must be at least
// 1, since size() - 1 is unsigned and would wrap round for an empty list.
std::vector<int32_t> shuffled_species(int32_t n, uint64_t& state) {
  std::vector<int32_t> species;
  for (int32_t s = 1; s <= n; ++s) {
    species.push_back(s);
  }
  for (size_t i = species.size() - 1; i > 0; --i) {
    std::swap(species[i], species[next_random(state) % (i + 1)]);
  }
  return species;
}

// All 32 species in a random hierarchy pass in its order, whatever order they
// are given in; a pair no longer decided fails the whole set only.
TEST(WideTransitivePathTest, HierarchyOfThirtyTwo) {
  uint64_t state = 4242;
  for (int trial = 0; trial < 20; ++trial) {
    const std::vector<int32_t> ranking = shuffled_species(kWide, state);
    WideCompetitionMatrix a = hierarchy<WideCompetitionMatrix>(ranking);
    const std::vector<int32_t> given = shuffled_species(kWide, state);
    WideSpeciesList listed;
    listed.fill(99);
    ASSERT_EQ(transitive_path_test(a, list_of<kWide>(given), kWide, &listed), 1);
    ASSERT_EQ(listed, list_of<kWide>(ranking));
    // One species comes from the upper half of the ranking and one from the lower, so they differ
    // and top is known to beat bottom before the change.
    const int32_t top = ranking[next_random(state) % 16];
    const int32_t bottom = ranking[16 + next_random(state) % 16];
    // The entry back becomes 1 in even trials, making the pair go both ways, and 2 in odd trials,
    // which is no valid entry. Either must fail the set.
    a(bottom, top) = trial % 2 == 0 ? 1 : 2;
    EXPECT_EQ(transitive_path_test(a, list_of<kWide>(given), kWide), 0) << "trial " << trial;
    // The changed cell involves top, so without it the other 31 species are again a clean
    // hierarchy in their old order.
    std::vector<int32_t> without_top = ranking;
    without_top.erase(std::find(without_top.begin(), without_top.end(), top));
    // The list still holds 32 species from the call above. The comparison that follows passes only
    // if the last slot is set back to 0.
    EXPECT_EQ(transitive_path_test(a, list_of<kWide>(without_top), kWide - 1, &listed), 1);
    EXPECT_EQ(listed, list_of<kWide>(without_top));
  }
}

TEST(WideTransitivePathTest, AgreesWithSearchOverAllOrdersWhateverThePathOrder) {
  uint64_t state = 777;
  int passes = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const std::vector<int32_t> ranking = shuffled_species(kWide, state);
    WideCompetitionMatrix a = hierarchy<WideCompetitionMatrix>(ranking);
    // Up to 199 writes into 32 by 32 cells. The sets have at most 6 species, so many of them avoid
    // the disturbed pairs and still pass.
    const int disturbed = static_cast<int>(next_random(state) % 200);
    for (int d = 0; d < disturbed; ++d) {
      const auto row = static_cast<int32_t>(next_random(state) % kWide + 1);
      const auto column = static_cast<int32_t>(next_random(state) % kWide + 1);
      a(row, column) = static_cast<int32_t>(next_random(state) % 3);
    }
    const auto k = static_cast<int32_t>(next_random(state) % 5 + 2);
    std::vector<int32_t> set = shuffled_species(kWide, state);
    set.resize(static_cast<size_t>(k));
    const auto expected = strict_order(a, set);
    passes += expected.has_value();
    std::vector<int32_t> arrangement = set;
    std::sort(arrangement.begin(), arrangement.end());
    do {
      const WideSpeciesList path = list_of<kWide>(arrangement);
      ASSERT_EQ(transitive_path_test(a, path, k), expected ? 1 : 0);
      if (expected) {
        WideSpeciesList order;
        dominance_order(a, path, k, order);
        ASSERT_EQ(order, list_of<kWide>(*expected));
      }
    } while (std::next_permutation(arrangement.begin(), arrangement.end()));
  }
  // The same guard as for 13 species, a tenth and nine tenths of the 1500 trials.
  EXPECT_GT(passes, 150);
  EXPECT_LT(passes, 1350);
}

}  // namespace
