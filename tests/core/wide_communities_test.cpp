// Tests of both analyses for communities larger than the dialogues take (14
// to 32 species): the random matrices drawn deviate by deviate from the
// generator and counted by the straightforward walk give the same tallies on
// every thread count; totals are exact binomials, THETA is carried in long
// double; the observed listing stops at its cap while the counts stay whole.
#include <gtest/gtest.h>

#include "compute/extended.h"

#include <atomic>
#include <cmath>
#include <map>
#include <vector>

#include "compute/path_counting.h"
#include "compute/uniform_deviate.h"
#include "core/binomial.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"
#include "tests/support/run_threads.h"

namespace core {
namespace {

CompetitionTable hierarchy(int32_t n) {
  CompetitionTable t(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) t(i, j) = 1;
  }
  return t;
}

// Matrices drawn one after the other from the generator, each entry 1 when
// `is_one(deviate)`, counted with the reference walk; the tallies per length.
template <class IsOne>
std::vector<std::map<int64_t, int64_t>> reference_tallies(int32_t n, int32_t iterations, IsOne is_one) {
  std::vector<std::map<int64_t, int64_t>> tallies(static_cast<std::size_t>(n - 1));
  compute::UniformDeviateGenerator generator;
  int32_t seed = kProgramSeed;
  for (int32_t iteration = 0; iteration < iterations; ++iteration) {
    compute::WideCompetitionMatrix matrix{};
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) matrix(i, j) = is_one(generator.next(seed)) ? 1 : 0;
    }
    for (int32_t i = 1; i <= n; ++i) matrix(i, i) = 0;
    compute::WidePathTestVisitor visitor{matrix};
    compute::WideLengthCounts counts{};
    compute::walk_species_sets(n, visitor, counts);
    for (int32_t l = 1; l <= n - 1; ++l) {
      if (counts[l - 1] > 0) ++tallies[static_cast<std::size_t>(l - 1)][counts[l - 1]];
    }
  }
  return tallies;
}

std::vector<std::map<int64_t, int64_t>> as_maps(const std::vector<Distribution>& distributions) {
  std::vector<std::map<int64_t, int64_t>> maps;
  for (const Distribution& d : distributions) {
    auto& m = maps.emplace_back();
    for (const Occurrence& o : d) m[o.count] = o.matrices;
  }
  return maps;
}

TEST(WideCommunities, NullTalliesAreThoseOfTheGeneratorAndTheReferenceWalk) {
  for (const int32_t n : {14, 21, 32}) {
    for (const double fill : {0.2, 0.5}) {
      const int32_t iterations = n == 32 ? 300 : 1200;
      const auto expected = reference_tallies(n, iterations, [fill](float u) { return double(u) <= fill; });
      for (const int count : {1, 5}) {
        const NullTally tally = simulate_null_paths(n, fill, iterations, kProgramSeed, threads(count));
        EXPECT_EQ(as_maps(tally.with_paths), expected) << n << " species, fill " << fill << ", threads " << count;
      }
    }
  }
}

TEST(WideCommunities, LoopTalliesAndExactRowCounts) {
  const int32_t n = 24;
  const float theta = 0.3f;
  const int32_t iterations = 600;
  const auto expected = reference_tallies(n, iterations, [theta](float u) { return u <= theta; });
  const LoopDistribution d = simulate_loops(n, iterations, theta, kProgramSeed, threads(4));
  ASSERT_EQ(d.lengths.size(), 23u);
  for (const LoopLength& length : d.lengths) {
    EXPECT_EQ(length.possible, binomial(n, length.length + 1));
    std::map<int64_t, int64_t> found;
    int64_t matrices = length.without_loops;
    for (const Occurrence& o : length.with_loops) {
      found[o.count] = o.matrices;
      matrices += o.matrices;
    }
    EXPECT_EQ(found, expected[static_cast<std::size_t>(length.length - 1)]) << "length " << length.length;
    EXPECT_EQ(matrices, iterations);
  }
  EXPECT_EQ(row_count(32, 15), 601080390);
}

TEST(WideCommunities, HierarchyOfTwentyCountedWholeListedUpToTheCap) {
  const PathAnalysis a = analyse_paths(hierarchy(20), 50, kProgramSeed, threads(3), 1000);
  EXPECT_EQ(a.paths_found, (int64_t{1} << 20) - 21);
  EXPECT_FALSE(a.listing_complete);
  ASSERT_EQ(a.paths.size(), 1000u);
  // The search order: each set right after the set it extends.
  EXPECT_EQ(a.paths[0], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(a.paths[18], (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(a.paths[19], (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
  EXPECT_EQ(a.fill, 0.5);
  ASSERT_EQ(a.lengths.size(), 19u);
  for (const PathLength& row : a.lengths) {
    EXPECT_EQ(row.total, static_cast<double>(binomial(20, row.length + 1)));
    EXPECT_EQ(row.observed, binomial(20, row.length + 1));
    int64_t matrices = 0;
    double mean = 0;
    for (const Occurrence& o : row.null) {
      matrices += o.matrices;
      mean += static_cast<double>(o.count) * static_cast<double>(o.matrices) / 50;
    }
    EXPECT_EQ(matrices, 50);
    EXPECT_NEAR(row.mean, mean, 1e-9 * mean);
  }
  // Beyond sets of 13 species THETA is (L+1)! 0.25^m with a 64-bit
  // significand; 0.5^m rounded to double first would agree here, but not at
  // fills whose powers leave the double range. 0.25^190 = 2^-380 is exact.
  compute::Extended factorial = 1;
  for (int32_t k = 2; k <= 20; ++k) factorial *= compute::Extended(k);
  EXPECT_EQ(a.lengths[18].theta, static_cast<double>(factorial * compute::Extended(0x1p-380)));
  EXPECT_EQ(a.lengths[0].theta, 0.5);
}

TEST(WideCommunities, ThetaOfTheLongestPathsNearTheEndOfTheDoubleRange) {
  // 32! 0.3^496 0.7^496 is about 2e-301: the powers and the product are
  // carried with a 64-bit significand and its wide exponent, THETA alone
  // rounded. The reference multiplies term by term, which rounds more often:
  // it agrees to about 1e-15.
  compute::Extended expected = 1;
  for (int32_t k = 2; k <= 32; ++k) expected *= compute::Extended(k);
  const double q = static_cast<double>(compute::Extended(1) - compute::Extended(0.3));
  for (int32_t i = 0; i < 496; ++i) expected = expected * compute::Extended(0.3) * compute::Extended(q);
  const double theta = path_theta(0.3, 31);
  ASSERT_GT(theta, 0.0);
  EXPECT_NEAR(theta / static_cast<double>(expected), 1.0, 1e-15);
  // Sets whose THETA lies below the smallest double give 0, not a fault.
  EXPECT_EQ(path_theta(0.2, 31), 0.0);
}

TEST(WideCommunities, ExactTotalsUpToThirtyTwo) {
  const PathTotals t = path_totals(hierarchy(32));
  ASSERT_EQ(t.totals.size(), 31u);
  EXPECT_EQ(t.totals[14], 601080390.0);
  EXPECT_EQ(t.totals[0], 496.0);
  EXPECT_EQ(t.totals[30], 1.0);
  EXPECT_EQ(t.factorial_warnings, 0);
}

TEST(WideCommunities, TheObservedCountOfAHugeHierarchyCanBeCancelled) {
  // Counting the 2^32 - 33 paths takes some ten seconds; the flag is looked
  // at while it runs.
  std::atomic<bool> cancel{false};
  RunControl control = threads(2);
  control.cancel = &cancel;
  int polls = 0;
  control.poll = [&] {
    if (++polls == 3) cancel.store(true);
  };
  EXPECT_THROW(analyse_paths(hierarchy(32), 10, kProgramSeed, control, 100), Cancelled);
  // It stopped at the first look after the flag, long before the count's end.
  EXPECT_EQ(polls, 3);
}

}  // namespace
}  // namespace core
