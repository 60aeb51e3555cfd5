// Tests of the incremental path test and of the path counts per length, with
// the walk over transitive_path_test as the reference.
#include "compute/incremental_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "tests/compute/path_test_support.h"

namespace {

using compute::CompetitionMatrix;
using compute::count_paths;
using compute::IncrementalPathTest;
using compute::LengthCounts;
using compute::PathTestVisitor;
using compute::species_bit;
using compute::SpeciesList;
using compute::SpeciesMask;
using compute::walk_species_sets;

using compute_testing::Random;

// The slow but plain answer: every set reached by the walk gets the full path test. The counts
// start at zero, so lengths that n species cannot reach stay 0.
LengthCounts reference_counts(const CompetitionMatrix& a, int32_t n) {
  LengthCounts counts{};
  PathTestVisitor test{a};
  walk_species_sets(n, test, counts);
  return counts;
}

LengthCounts fast_counts(const CompetitionMatrix& a, int32_t n) {
  LengthCounts counts;
  // No count can be negative, so -5 marks the entries that count_paths leaves alone.
  counts.fill(-5);
  count_paths(a, n, counts);
  // For n species the longest path has length n - 1, so entries from index n - 1 on must still
  // hold -5. With n = 3, indexes 0 and 1 are counts and 2 to 11 are checked. They are then set to
  // 0 so that the whole array can be compared with reference_counts.
  for (int32_t length = n; length <= 12; ++length) {
    EXPECT_EQ(counts[length - 1], -5) << "entry beyond n - 1 touched";
    counts[length - 1] = 0;
  }
  return counts;
}

// Takes the rows as written, counted from 0, into the matrix, which counts species from 1. Entries
// not listed keep the value the matrix starts with.
CompetitionMatrix rows(const std::vector<std::vector<int32_t>>& entries) {
  CompetitionMatrix a;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = 0; j < entries[i].size(); ++j) {
      a(static_cast<int>(i + 1), static_cast<int>(j + 1)) = entries[i][j];
    }
  }
  return a;
}

TEST(IncrementalPathTest, MasksHoldTheDecidedPairsOnly) {
  Random random{7};
  for (int trial = 0; trial < 200; ++trial) {
    // below(k) gives 0 to k - 1, so n runs from 2 to 13.
    const int32_t n = 2 + random.below(12);
    CompetitionMatrix a;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) {
        // A quarter of the entries are drawn from 0 to 9 and the rest from 0 and 1, so about one
        // in five is neither 0 nor 1 and must leave its pair undecided.
        a(i, j) = random.below(4) == 0 ? random.below(10) : random.below(2);
      }
    }
    const IncrementalPathTest test(a, n);
    for (int32_t x = 1; x <= n; ++x) {
      SpeciesMask wins = 0;
      SpeciesMask losses = 0;
      for (int32_t s = 1; s <= n; ++s) {
        if (s == x) {
          continue;
        }
        // A win needs both entries: 1 in one direction and exactly 0 in the other. Two ones, two
        // zeros or an odd entry put the pair in neither mask.
        if (a(x, s) == 1 && a(s, x) == 0) {
          wins |= species_bit(s);
        }
        if (a(s, x) == 1 && a(x, s) == 0) {
          losses |= species_bit(s);
        }
      }
      ASSERT_EQ(test.wins(x), wins);
      ASSERT_EQ(test.losses(x), losses);
    }
    // Species numbers above n are still allowed in a query, and their masks must be empty.
    for (int32_t x = n + 1; x <= 13; ++x) {
      ASSERT_EQ(test.wins(x), 0);
      ASSERT_EQ(test.losses(x), 0);
    }
  }
}

// Only entries exactly 0 and 1 decide a pair, however far the others are from
// them, and entries outside the leading n x n block are never looked at.
TEST(IncrementalPathTest, MasksOfAHierarchyWithOneOddEntry) {
  // Several values look like 0 or 1 once cut short: 256 and 65536 end in zero bytes, while 257,
  // -255 and 65537 have a lowest byte of 1. A comparison done in 8 or 16 bits would take them for
  // decided entries.
  const std::vector<int32_t> odd = {2,      3,       -1,     -2,        127,        128,
                                    255,    256,     257,    -255,      -256,       32767,
                                    32768,  65536,   65537,  0x7FFFFFFF, INT32_MIN, INT32_MIN + 1};
  for (const int32_t n : {2, 7, 13}) {
    for (const int32_t value : odd) {
      CompetitionMatrix a;
      for (int32_t i = 1; i <= 13; ++i) {
        for (int32_t j = i + 1; j <= 13; ++j) {
          a(i, j) = 1;
        }
      }
      a(n, 1) = value;  // species 1 and n are no longer decided
      // For n below 13 an odd entry and a 1 are also put outside the leading block. With n = 7
      // these are (13, 13) and (8, 1), and reading either could change the masks.
      if (n < 13) {
        a(13, 13) = value;
        a(n + 1, 1) = 1;
      }
      const IncrementalPathTest test(a, n);
      for (int32_t x = 1; x <= 13; ++x) {
        SpeciesMask wins = 0;
        SpeciesMask losses = 0;
        // The test on x lets the expected masks of species beyond n stay empty.
        for (int32_t s = 1; s <= n && x <= n; ++s) {
          const bool split = (x == 1 && s == n) || (x == n && s == 1);
          if (s != x && !split) {
            (s > x ? wins : losses) |= species_bit(s);
          }
        }
        ASSERT_EQ(test.wins(x), wins) << "entry " << value << ", n = " << n << ", species " << x;
        ASSERT_EQ(test.losses(x), losses) << "entry " << value << ", n = " << n << ", species " << x;
      }
    }
  }
}

// Random matrices of every size and fill, matrices near a strict hierarchy
// (so that long paths occur and fail in every way), and matrices with ones on
// the diagonal and entries 2 to 9.
TEST(IncrementalPathTest, CountsEqualTheWalkOverTheFullTestLengthByLength) {
  Random random{2024};
  int64_t paths_of_four_or_more = 0;
  for (int32_t n = 2; n <= 13; ++n) {
    // The fill goes from no ones at all to nothing but ones off the diagonal, in steps of a tenth.
    for (int32_t tenths = 0; tenths <= 10; ++tenths) {
      for (int trial = 0; trial < 60; ++trial) {
        CompetitionMatrix a;
        for (int32_t i = 1; i <= n; ++i) {
          for (int32_t j = 1; j <= n; ++j) {
            a(i, j) = i == j ? 0 : random.one_in_tenths(tenths);
          }
        }
        // Every third trial, 20 of the 60, gets ones on the diagonal and up to three entries from
        // 2 to 9, which may also land on the diagonal.
        if (trial % 3 == 1) {
          for (int32_t s = 1; s <= n; ++s) {
            a(s, s) = 1;
          }
          for (int junk = random.below(4); junk > 0; --junk) {
            a(1 + random.below(n), 1 + random.below(n)) = 2 + random.below(8);
          }
        }
        ASSERT_EQ(fast_counts(a, n), reference_counts(a, n))
            << "n = " << n << ", fill " << tenths << "/10, trial " << trial;
      }
    }
    for (int trial = 0; trial < 300; ++trial) {
      std::vector<int32_t> ranking;
      for (int32_t s = 1; s <= n; ++s) {
        ranking.push_back(s);
      }
      // A Fisher-Yates shuffle: the hierarchy must not follow the species numbers, or the walk
      // would meet its members in ranking order only.
      for (size_t i = ranking.size() - 1; i > 0; --i) {
        std::swap(ranking[i], ranking[static_cast<size_t>(random.below(static_cast<int32_t>(i) + 1))]);
      }
      CompetitionMatrix a;
      for (size_t i = 0; i < ranking.size(); ++i) {
        for (size_t j = i + 1; j < ranking.size(); ++j) {
          a(ranking[i], ranking[j]) = 1;
        }
      }
      // Up to four entries are redrawn. A draw may repeat the old value or hit the diagonal, so
      // some matrices stay complete hierarchies.
      for (int disturbed = random.below(5); disturbed > 0; --disturbed) {
        const int32_t row = 1 + random.below(n);
        const int32_t column = 1 + random.below(n);
        a(row, column) = random.below(5) == 0 ? 2 + random.below(8) : random.below(2);
      }
      const LengthCounts expected = reference_counts(a, n);
      ASSERT_EQ(fast_counts(a, n), expected) << "n = " << n << ", near hierarchy " << trial;
      for (int32_t length = 3; length <= 12; ++length) {
        // Length counts steps, not species, so length 3 at index 2 is the first with four species.
        paths_of_four_or_more += expected[length - 1];
      }
    }
  }
  // Guards against an empty success: two counters that find hardly any long paths would agree
  // without having been tested on them.
  EXPECT_GT(paths_of_four_or_more, 100000);
}

using VerdictCheck = compute_testing::VerdictCheck<13>;

TEST(IncrementalPathTest, ExtensionsAndVisitGiveTheVerdictOfTheFullTest) {
  Random random{99};
  int64_t sets = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t n = 2 + random.below(12);
    const int32_t tenths = random.below(11);
    CompetitionMatrix a;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) {
        a(i, j) = random.below(8) == 0 ? random.below(10) : random.one_in_tenths(tenths);
      }
    }
    // The checker is itself the visitor of the walk. It holds the matrix and the incremental test,
    // counts the sets where they disagree, and its verdicts also have to give the reference
    // counts.
    VerdictCheck check{a, IncrementalPathTest(a, n)};
    LengthCounts counts{};
    walk_species_sets(n, check, counts);
    ASSERT_EQ(check.disagreements, 0) << "trial " << trial;
    EXPECT_EQ(counts, reference_counts(a, n));
    sets += check.sets;
  }
  // Makes sure that the walks really reached many sets, since no disagreements over no sets would
  // prove nothing.
  EXPECT_GT(sets, 10000);
}

// Multiplies before dividing: after step i the result is the binomial of n - k + i over i, so each
// division is exact. For choose(5, 2) it goes 1, 4, then 4 * 5 / 2 = 10. With k = 0 the loop does
// not run and the result is 1.
int32_t choose(int32_t n, int32_t k) {
  int64_t result = 1;
  for (int32_t i = 1; i <= k; ++i) {
    result = result * (n - k + i) / i;
  }
  return static_cast<int32_t>(result);
}

// One matrix with its counts known beforehand; index 0 of expected is for pairs, and entries left
// out are 0.
struct CountCase {
  const char* name;
  CompetitionMatrix matrix;
  int32_t n;
  LengthCounts expected;
};

std::vector<CountCase> count_cases() {
  CompetitionMatrix upper;
  CompetitionMatrix lower_with_diagonal;
  CompetitionMatrix all_ones;
  LengthCounts all_sets{};
  for (int32_t i = 1; i <= 13; ++i) {
    for (int32_t j = 1; j <= 13; ++j) {
      upper(i, j) = i < j ? 1 : 0;
      lower_with_diagonal(i, j) = i >= j ? 1 : 0;
      all_ones(i, j) = 1;
    }
  }
  for (int32_t length = 1; length <= 12; ++length) {
    // In a strict hierarchy every set is a path, so length 1 has choose(13, 2) = 78 of them and
    // length 12 has one.
    all_sets[length - 1] = choose(13, length + 1);
  }
  CompetitionMatrix upper_one_pair_both_ways = upper;
  // The entry (3, 7) is already 1, so this pair now has ones both ways and is undecided.
  upper_one_pair_both_ways(7, 3) = 1;
  LengthCounts without_the_pair{};
  for (int32_t length = 1; length <= 12; ++length) {
    // Sets of length + 1 species that do not hold both 3 and 7.
    without_the_pair[length - 1] = choose(13, length + 1) - choose(11, length - 1);
  }
  // The first worked matrix has 1 over 2, 3 over 1 and 3 over 2: three pairs and the one triple 3,
  // 1, 2. The three-cycle has three decided pairs too, but its triple has no ranking. The
  // hierarchy of 5 gives choose(5, 2) to choose(5, 5).
  return {
      {"first worked matrix", rows({{0, 1, 0}, {0, 0, 0}, {1, 1, 0}}), 3, {3, 1}},
      {"second worked matrix", rows({{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}), 3, {1, 0}},
      {"three-cycle", rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}), 3, {3, 0}},
      {"pair one way", rows({{0, 0}, {1, 0}}), 2, {1}},
      {"pair both ways", rows({{0, 1}, {1, 0}}), 2, {0}},
      {"pair neither way", rows({{0, 0}, {0, 0}}), 2, {0}},
      {"pair with a 2", rows({{0, 2}, {0, 0}}), 2, {0}},
      {"every entry 1", all_ones, 13, {}},
      {"strict hierarchy of 13", upper, 13, all_sets},
      {"reversed hierarchy, ones on the diagonal", lower_with_diagonal, 13, all_sets},
      {"hierarchy of 5 inside 13", upper, 5, {10, 10, 5, 1}},
      {"hierarchy with one pair both ways", upper_one_pair_both_ways, 13, without_the_pair},
  };
}

TEST(CountPaths, EdgeCases) {
  for (const CountCase& c : count_cases()) {
    EXPECT_EQ(fast_counts(c.matrix, c.n), c.expected) << c.name;
    // The reference is held to the known counts as well, so the random comparisons do not rest on
    // two counters that share a mistake.
    EXPECT_EQ(reference_counts(c.matrix, c.n), c.expected) << c.name;
  }
}

TEST(CountPaths, FewerThanTwoSpeciesLeaveTheCounts) {
  CompetitionMatrix a;
  a(1, 2) = 1;
  for (int32_t n : {1, 0, -2}) {
    LengthCounts counts;
    // With fewer than two species no length exists, so every entry is beyond n - 1 and the 9 must
    // survive.
    counts.fill(9);
    count_paths(a, n, counts);
    for (int32_t c : counts) {
      EXPECT_EQ(c, 9) << "n = " << n;
    }
  }
}

TEST(CountPaths, CountsFromAnEarlierMatrixAreReplaced) {
  CompetitionMatrix upper;
  for (int32_t i = 1; i <= 13; ++i) {
    for (int32_t j = i + 1; j <= 13; ++j) {
      upper(i, j) = 1;
    }
  }
  LengthCounts counts;
  count_paths(upper, 13, counts);
  // The second count has n = 3 and owns two entries only. It must set them afresh instead of
  // adding to 78 and 286, while index 2 keeps the 715 of the first matrix.
  count_paths(rows({{0, 1, 0}, {0, 0, 0}, {1, 1, 0}}), 3, counts);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], choose(13, 4)) << "entries beyond n - 1 are the caller's";
}

}  // namespace
