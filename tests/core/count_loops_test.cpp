// Tests of the loop counting (a loop is a strongly transitive path, counted by
// the same walk): small matrices with known loops, strict
// hierarchies in any species order, undecided pairs, the untouched counts, and
// random matrices against a count over every set of species.
#include "compute/path_counting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compute/competition_matrix.h"
#include "compute/uniform_deviate.h"
#include "core/random_matrices.h"

namespace core {
namespace {

using compute::CompetitionMatrix;
using compute::kMaxLength;
using compute::kMaxSpecies;
using compute::LengthCounts;

// Fills the counts before a call, so an entry still holding it afterwards was not written. No
// count expected in the fixed cases or the strict hierarchies equals 99, so a stray write there
// cannot pass for an untouched entry.
constexpr int32_t kUntouched = 99;

// Indexes cells from 0, while a(i, j) in the tests below numbers species from 1. Nothing checks
// the bounds, so the rows must fit the matrix.
CompetitionMatrix from_rows(const std::vector<std::vector<int32_t>>& rows) {
  CompetitionMatrix a;
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows[i].size(); ++j) a.cells[i][j] = rows[i][j];
  }
  return a;
}

LengthCounts untouched_counts() {
  LengthCounts c;
  c.fill(kUntouched);
  return c;
}

// Builds Pascal's triangle by addition alone, so there is no division to round. Both arguments
// must lie in 0 .. kMaxSpecies; k above n reads a cell left at 0.
int32_t binomial(int32_t n, int32_t k) {
  std::array<std::array<int32_t, kMaxSpecies + 1>, kMaxSpecies + 1> triangle{};
  for (int32_t i = 0; i <= kMaxSpecies; ++i) {
    triangle[i][0] = 1;
    // At j == i the second term reads a cell past the end of the row above, which is 0 only
    // because the triangle starts zeroed. Row 0 never enters this loop, so i - 1 stays valid.
    for (int32_t j = 1; j <= i; ++j) triangle[i][j] = triangle[i - 1][j - 1] + triangle[i - 1][j];
  }
  return triangle[n][k];
}

// A set of m species is a strict linear hierarchy when every pair in it is
// decided one way and their numbers of wins inside the set are 0 .. m-1.
LengthCounts count_every_set(const CompetitionMatrix& a, int32_t n) {
  LengthCounts counts{};
  // Bit s - 1 stands for species s, so set 5 (binary 101) holds species 1 and 3. The work doubles
  // with each species, and the shift needs n below 32.
  for (uint32_t set = 0; set < (1u << n); ++set) {
    std::vector<int32_t> members;
    for (int32_t s = 1; s <= n; ++s) {
      if ((set >> (s - 1)) & 1u) members.push_back(s);
    }
    const auto m = static_cast<int32_t>(members.size());
    // Smaller sets have no length, and m - 2 would be a negative index below.
    if (m < 2) continue;
    bool decided = true;
    std::vector<int> seen(static_cast<size_t>(m), 0);
    for (const int32_t i : members) {
      int32_t wins = 0;
      for (const int32_t j : members) {
        if (i == j) continue;
        // With entries of 0 and 1, a sum of 0 is an undecided pair and 2 is a pair won both ways;
        // either one rules out the whole set.
        if (a(i, j) + a(j, i) != 1) decided = false;
        wins += a(i, j);
      }
      if (wins < m) ++seen[static_cast<size_t>(wins)];
    }
    bool distinct = true;
    // There are m members and m slots, so all slots being 1 means the wins are exactly 0 .. m-1. A
    // three-species cycle has wins 1, 1, 1, which gives slots 0, 3, 0 and fails.
    for (const int s : seen) distinct = distinct && s == 1;
    // A set of m species is a loop of length m - 1, and length k is stored at k - 1.
    if (decided && distinct) ++counts[m - 2];
  }
  return counts;
}

struct SmallCase {
  std::string name;
  std::vector<std::vector<int32_t>> rows;
  std::vector<int32_t> expected;  // lengths 1 .. n-1
};

TEST(CountLoops, SmallMatricesWithKnownLoops) {
  // In the last two cases one of the 6 pairs is not decided, leaving 5. Of the 4 triples, two hold
  // both 1 and 2, leaving 2, and the full set holds them as well, leaving 0.
  const std::vector<SmallCase> cases{
      {"pair one way", {{0, 1}, {0, 0}}, {1}},
      {"pair both ways", {{0, 1}, {1, 0}}, {0}},
      {"pair neither way", {{0, 0}, {0, 0}}, {0}},
      {"three-species cycle", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {3, 0}},
      {"first worked matrix", {{0, 1, 0}, {0, 0, 0}, {1, 1, 0}}, {3, 1}},
      {"second worked matrix", {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 0}},
      // A hierarchy 1 > 2 > 3 > 4 except that 1 and 2 beat each other: no
      // loop holds both.
      {"hierarchy with one pair both ways", {{0, 1, 1, 1}, {1, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}}, {5, 2, 0}},
      {"hierarchy with one pair undecided", {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}}, {5, 2, 0}},
  };
  for (const SmallCase& c : cases) {
    const auto n = static_cast<int32_t>(c.rows.size());
    LengthCounts counts = untouched_counts();
    compute::count_paths(from_rows(c.rows), n, counts);
    for (int32_t k = 1; k <= kMaxLength; ++k) {
      // For n = 3 the first two entries must match the case, and every later one must still be 99.
      const int32_t expected = k <= n - 1 ? c.expected[static_cast<size_t>(k - 1)] : kUntouched;
      EXPECT_EQ(counts[k - 1], expected) << c.name << ", length " << k;
    }
  }
}

TEST(CountLoops, StrictHierarchyHoldsEverySet) {
  // Ranks in three species orders: by number, reversed, and scrambled.
  const std::array<int32_t, kMaxSpecies> scrambled{9, 3, 12, 1, 7, 5, 13, 2, 11, 4, 8, 6, 10};
  for (int order = 0; order < 3; ++order) {
    for (int32_t n = 2; n <= kMaxSpecies; ++n) {
      auto rank = [&](int32_t s) {
        return order == 0 ? s : order == 1 ? -s : scrambled[static_cast<size_t>(s - 1)];
      };
      CompetitionMatrix a;
      for (int32_t i = 1; i <= n; ++i) {
        // The ranks are distinct, so each pair gets exactly one 1, and the strict comparison
        // leaves the diagonal 0.
        for (int32_t j = 1; j <= n; ++j) a(i, j) = rank(i) < rank(j) ? 1 : 0;
      }
      LengthCounts counts = untouched_counts();
      compute::count_paths(a, n, counts);
      for (int32_t k = 1; k <= kMaxLength; ++k) {
        // Each choice of k + 1 species is itself a hierarchy. For n = 4 that gives 6, 4 and 1.
        EXPECT_EQ(counts[k - 1], k <= n - 1 ? binomial(n, k + 1) : kUntouched)
            << "order " << order << ", n " << n << ", length " << k;
      }
    }
  }
}

TEST(CountLoops, EveryEntryOneHoldsNoLoop) {
  for (const int32_t n : {2, 5, 13}) {
    CompetitionMatrix a;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) a(i, j) = i == j ? 0 : 1;
    }
    LengthCounts counts = untouched_counts();
    compute::count_paths(a, n, counts);
    for (int32_t k = 1; k <= n - 1; ++k) EXPECT_EQ(counts[k - 1], 0) << n << ", length " << k;
  }
}

TEST(CountLoops, FewerThanTwoSpeciesLeaveTheCountsAlone) {
  for (const int32_t n : {1, 0, -3}) {
    CompetitionMatrix a;
    // Puts a win in the matrix, so a walk that ignored n would find something to count.
    a(1, 2) = 1;
    LengthCounts counts = untouched_counts();
    compute::count_paths(a, n, counts);
    EXPECT_EQ(counts, untouched_counts()) << n;
  }
}

TEST(CountLoops, EarlierCountsAreReplaced) {
  // Counts left over from another matrix do not carry into the next one.
  const CompetitionMatrix cycle = from_rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
  LengthCounts counts{};
  // A nonzero start shows that a result of 0 is stored too: counts[1] must drop from 40 to 0,
  // while counts[2], beyond n - 1, keeps its 40.
  counts.fill(40);
  compute::count_paths(cycle, 3, counts);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 40);
}

TEST(CountLoops, RandomMatricesAgreeWithACountOverEverySet) {
  for (const int32_t n : {3, 6, 9, 11}) {
    for (const float theta : {0.1f, 0.5f, 0.8f}) {
      compute::UniformDeviateGenerator g;
      // Generator and seed outlive the matrix loop, so the 40 matrices come from one running
      // stream. Set up afresh inside the loop, they would repeat the same matrix.
      int32_t seed = -1;
      for (int matrix = 0; matrix < 40; ++matrix) {
        CompetitionMatrix a;
        draw_competition_matrix(a, g, seed, n, theta);
        LengthCounts counts = untouched_counts();
        compute::count_paths(a, n, counts);
        const LengthCounts expected = count_every_set(a, n);
        // Stops at n - 1 because beyond it the two sides differ by design: 99 in counts, 0 in
        // expected.
        for (int32_t k = 1; k <= n - 1; ++k) {
          ASSERT_EQ(counts[k - 1], expected[k - 1])
              << "n " << n << ", theta " << theta << ", matrix " << matrix << ", length " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace core
