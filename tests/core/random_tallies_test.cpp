// Tests of the Monte Carlo loop beyond 32 species: the tallies of the random
// matrices, drawn into row masks and counted by dominance order, are those of
// the same matrices drawn deviate by deviate from the generator and counted
// by the plain walk, for every width of the masks and any number of threads;
// and the whole analyses of such communities.
#include "core/random_tallies.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compute/uniform_deviate.h"
#include "core/binomial.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"
#include "core/random_matrices.h"
#include "tests/compute/wide_reference.h"
#include "tests/support/run_threads.h"

namespace core {
namespace {

using Tallies = std::vector<std::map<int64_t, int64_t>>;

// Matrices drawn one after the other from the generator, each entry 1 when
// `is_one(deviate)`, the diagonal cleared, counted by the plain walk.
template <class IsOne>
Tallies reference_tallies(int32_t n, int32_t iterations, IsOne is_one) {
  Tallies tallies(static_cast<std::size_t>(n - 1));
  compute::UniformDeviateGenerator generator;
  int32_t seed = kProgramSeed;
  for (int32_t iteration = 0; iteration < iterations; ++iteration) {
    compute_testing::Table matrix(n);
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) matrix(i, j) = is_one(generator.next(seed)) && i != j ? 1 : 0;
    }
    std::vector<int64_t> counts;
    compute_testing::plain_walk(matrix, counts, [](const std::vector<int32_t>&) {});
    for (int32_t l = 1; l <= n - 1; ++l) {
      if (counts[static_cast<std::size_t>(l - 1)] > 0) ++tallies[static_cast<std::size_t>(l - 1)][counts[static_cast<std::size_t>(l - 1)]];
    }
  }
  return tallies;
}

Tallies as_maps(const std::vector<Distribution>& distributions) {
  Tallies maps;
  for (const Distribution& d : distributions) {
    auto& m = maps.emplace_back();
    for (const Occurrence& o : d) m[o.count] = o.matrices;
  }
  return maps;
}

struct WideCase {
  int32_t n;
  double fill;
  int32_t iterations;
};

TEST(RandomTallies, BeyondThirtyTwoSpeciesTheGeneratorsMatricesCountedByTheWalk) {
  const std::vector<WideCase> cases = {{33, 0.5, 60},  {64, 0.5, 30},  {65, 0.2, 40},  {100, 0.08, 40},
                                       {128, 0.05, 30}, {151, 0.08, 15}, {193, 0.02, 12}, {256, 0.04, 8},
                                       {70, 1.0, 5},   {70, 0.0, 5}};
  for (const WideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " species, fill " << c.fill);
    const Tallies expected = reference_tallies(c.n, c.iterations, [&c](float u) { return double(u) <= c.fill; });
    for (const int count : {1, 4}) {
      const NullTally tally = simulate_null_paths(c.n, c.fill, c.iterations, kProgramSeed, threads(count));
      EXPECT_EQ(as_maps(tally.with_paths), expected) << "threads " << count;
    }
  }
}

TEST(RandomTallies, LoopsOfWideCommunities) {
  const int32_t n = 90;
  const float theta = 0.1f;
  const int32_t iterations = 40;
  const Tallies expected = reference_tallies(n, iterations, [theta](float u) { return u <= theta; });
  const LoopDistribution d = simulate_loops(n, iterations, theta, kProgramSeed, threads(3));
  ASSERT_EQ(d.lengths.size(), static_cast<std::size_t>(n - 1));
  for (const LoopLength& length : d.lengths) {
    EXPECT_EQ(length.possible, exact_binomial(n, length.length + 1));
    std::map<int64_t, int64_t> found;
    for (const Occurrence& o : length.with_loops) found[o.count] = o.matrices;
    EXPECT_EQ(found, expected[static_cast<std::size_t>(length.length - 1)]) << "length " << length.length;
  }
  EXPECT_EQ(to_decimal(row_count(200, 99)), to_decimal(exact_binomial(200, 100)));
  EXPECT_THROW(simulate_loops(kMostSpecies + 1, 1, theta, kProgramSeed, threads(1)), std::invalid_argument);
}

TEST(PathAnalysisOfHugeCommunities, CompleteHierarchyCountedExactlyAndListedInOrder) {
  const int32_t n = 200;
  CompetitionTable table(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) table(i, j) = 1;
  }
  const PathAnalysis a = analyse_paths(table, 20, kProgramSeed, threads(2), 300);
  ExactCount all = 0;
  for (const PathLength& row : a.lengths) {
    ASSERT_EQ(row.observed, exact_binomial(n, row.length + 1)) << row.length;
    ASSERT_EQ(row.possible, exact_binomial(n, row.length + 1));
    EXPECT_EQ(row.total, compute::to_double(row.possible));
    all += row.observed;
  }
  EXPECT_EQ(a.paths_found, (ExactCount{1} << n) - n - 1);
  EXPECT_EQ(a.paths_found, all);
  EXPECT_FALSE(a.listing_complete);
  ASSERT_EQ(a.paths.size(), 300u);
  EXPECT_EQ(a.paths[0], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(a.paths[198].size(), 200u);
  EXPECT_EQ(a.paths[199].back(), 200);
  EXPECT_EQ(a.paths[199].size(), 199u);
  // No random matrix of fill 0.5 comes near such counts: N_AT_LEAST_M is 0
  // at every length, and P_VALUE the least there is, 1 / (K + 1).
  for (const PathLength& row : a.lengths) {
    EXPECT_EQ(row.reaching_observed, 0) << row.length;
    EXPECT_EQ(row.p_value, 1.0 / 21);
  }
  EXPECT_EQ(a.global_reaching, 0);
  EXPECT_EQ(a.p_global, 1.0 / 21);
  // THETA of the longest paths underflows to 0; that of pairs is 2p(1-p).
  EXPECT_EQ(a.lengths.front().theta, 0.5);
  EXPECT_EQ(a.lengths.back().theta, 0.0);
}

TEST(PathAnalysisOfHugeCommunities, SparseGroupAgainstTheWalkAndTheListingWhole) {
  compute_testing::Random random{2131};
  const compute_testing::Table group = compute_testing::observed_group(random, 151, 0.08);
  CompetitionTable table(151);
  for (int32_t i = 1; i <= 151; ++i) {
    for (int32_t j = 1; j <= 151; ++j) table(i, j) = group(i, j);
  }
  std::vector<int64_t> walked;
  std::vector<std::vector<int32_t>> paths;
  compute_testing::plain_walk(group, walked, [&paths](const std::vector<int32_t>& order) { paths.push_back(order); });
  const ObservedPaths observed = observe_paths(table, SIZE_MAX);
  ASSERT_EQ(observed.counts.size(), 150u);
  for (std::size_t l = 0; l < 150; ++l) ASSERT_EQ(observed.counts[l], walked[l]) << l + 1;
  EXPECT_TRUE(observed.complete);
  EXPECT_EQ(observed.paths, paths);
  EXPECT_EQ(search_observed_paths(table, {}), walked);
}

}  // namespace
}  // namespace core
