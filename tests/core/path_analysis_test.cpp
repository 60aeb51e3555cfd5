// Tests of the kadris analysis: the observed paths in search order, p, T and
// THETA, the null tallies drawn from the seed, MEAN and P(=>M) to the last
// bit, and the whole run with its null distributions, limits and failures.
#include "core/path_analysis.h"

#include <gtest/gtest.h>

#include "compute/extended.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "compute/transitive_paths.h"
#include "core/random_matrices.h"
#include "tests/support/run_threads.h"

namespace core {
namespace {

using Paths = std::vector<std::vector<int32_t>>;

// Copies zero-based rows into the table, whose species are numbered from 1, so rows[0][1] becomes
// t(1, 2). The rows must form a square: the column loop runs to rows.size() and would read past
// the end of a shorter row.
CompetitionTable table_of(const std::vector<std::vector<int32_t>>& rows) {
  CompetitionTable t(static_cast<int32_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows.size(); ++j) t(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1)) = rows[i][j];
  }
  return t;
}

// Species i beats every j above it and never loses to it. Any set of k species is then one path of
// length k - 1, so the count at length L is the binomial C(n, L + 1), and n(n-1)/2 of the n(n-1)
// off-diagonal cells are filled, a fill of exactly 0.5.
CompetitionTable hierarchy(int32_t n) {
  CompetitionTable t(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) t(i, j) = 1;
  }
  return t;
}

// Collects the listing through the search's callback, copying each span into a vector of its own.
// The counts per length, entry L - 1 for length L, go to m only when the caller passes one.
Paths listing_of(const CompetitionTable& t, std::vector<int64_t>* m = nullptr) {
  Paths paths;
  const std::vector<int64_t> counts =
      search_observed_paths(t, [&paths](std::span<const int32_t> order) { paths.emplace_back(order.begin(), order.end()); });
  if (m != nullptr) *m = counts;
  return paths;
}

TEST(IntegerPower, RepeatedSquaring) {
  EXPECT_EQ(integer_power(0.5, 1), 0.5);
  EXPECT_EQ(integer_power(0.5, 3), 0.125);
  EXPECT_EQ(integer_power(0.0, 0), 1.0);
  EXPECT_EQ(integer_power(0.0, 5), 0.0);
  EXPECT_EQ(integer_power(2.0, -2), 0.25);
  EXPECT_EQ(integer_power(-0.5, 3), -0.125);
  // Carried with a 64-bit significand: 0.1^78 is not the product of doubles.
  compute::Extended r = 1, b = 0.1;
  // Repeats the squaring in extended precision so the last bit can be compared. 78 is 64 + 8 + 4 +
  // 2, so r takes in b^2, b^4, b^8 and b^64; b is squared only while higher bits remain, and
  // rounding to double happens once, at the end.
  for (int m = 78; m != 0; m >>= 1) {
    if (m & 1) r *= b;
    if (m >> 1) b *= b;
  }
  EXPECT_EQ(integer_power(0.1, 78), static_cast<double>(r));
}

TEST(ObservedPaths, FirstWorkedMatrixInSearchOrder) {
  std::vector<int64_t> m;
  const Paths paths = listing_of(table_of({{0, 1, 0}, {0, 0, 0}, {1, 1, 0}}), &m);
  // The sets are met in the order {1,2}, {1,2,3}, {1,3}, {2,3}, but each is listed with its
  // dominant species first. Species 3 beats both others, so {1,2,3} appears as 3, 1, 2.
  EXPECT_EQ(paths, (Paths{{1, 2}, {3, 1, 2}, {3, 1}, {3, 2}}));
  EXPECT_EQ(m, (std::vector<int64_t>{3, 1}));
}

TEST(ObservedPaths, TwoSpeciesAndTheStrictHierarchy) {
  std::vector<int64_t> m;
  EXPECT_EQ(listing_of(table_of({{0, 1}, {0, 0}}), &m), (Paths{{1, 2}}));
  EXPECT_EQ(m, (std::vector<int64_t>{1}));
  // When both beat each other the pair has no direction and is not a path. The count vector still
  // has its one entry, now 0.
  EXPECT_EQ(listing_of(table_of({{0, 1}, {1, 0}}), &m), Paths{});
  EXPECT_EQ(m, (std::vector<int64_t>{0}));

  const Paths all = listing_of(hierarchy(13), &m);
  // All subsets of two or more of 13 species: 2^13 - 13 - 1 = 8178. The counts below are C(13, 2)
  // to C(13, 13).
  EXPECT_EQ(all.size(), 8178u);
  EXPECT_EQ(m, (std::vector<int64_t>{78, 286, 715, 1287, 1716, 1716, 1287, 715, 286, 78, 13, 1}));
  EXPECT_EQ(all[0], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(all[1], (std::vector<int32_t>{1, 2, 3}));
  // The search goes deep first: each of the first twelve paths adds one species to the path before
  // it, so entry 11 is already the whole chain of 13.
  EXPECT_EQ(all[11], (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

// A linear congruential step modulo 2^64 that advances the caller's state and returns its upper 31
// bits. The low bits of such a generator repeat with short periods, and the callers take small
// remainders, so the shift matters.
uint64_t next_random(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state >> 33;
}

// The expected listing: the passing sets in the order of the walk over all
// candidates, each in its dominance order.
struct ExpectedListing {
  // Held by reference, so the matrix must outlive the listing.
  const compute::CompetitionMatrix& matrix;
  Paths paths;

  // Tests the k species of one candidate set and returns whether they form a path. The walk hands
  // over the set in its own order, so a passing set is rearranged by dominance before it is
  // stored; only the first k entries of the order belong to it.
  bool visit(const compute::SpeciesList& path, int32_t k) {
    if (compute::transitive_path_test(matrix, path, k) != 1) return false;
    compute::SpeciesList order;
    compute::dominance_order(matrix, path, k, order);
    paths.emplace_back(order.begin(), order.begin() + k);
    return true;
  }
};

// Checks the search against a plain walk that tests each candidate set, on 40 tables of 2 to 13
// species. Starting from a strict ranking keeps long paths likely, while a few overwritten cells
// break some of them.
TEST(ObservedPaths, ListingAndCountsOfNearHierarchies) {
  uint64_t state = 77;
  for (int trial = 0; trial < 40; ++trial) {
    const auto n = static_cast<int32_t>(2 + next_random(state) % 12);
    std::vector<int32_t> ranking;
    for (int32_t s = 1; s <= n; ++s) ranking.push_back(s);
    // Fisher-Yates shuffle: position i swaps with one drawn from 0 to i. With n at least 2, size()
    // - 1 is at least 1 and cannot wrap around.
    for (size_t i = ranking.size() - 1; i > 0; --i) std::swap(ranking[i], ranking[next_random(state) % (i + 1)]);
    CompetitionTable t(n);
    for (size_t a = 0; a < ranking.size(); ++a) {
      for (size_t b = a + 1; b < ranking.size(); ++b) t(ranking[a], ranking[b]) = 1;
    }
    // Zero to five cells are overwritten with 0, 1 or 2. The cell may lie on the diagonal or face
    // an existing win, so the tables also hold self-wins, both-way pairs, pairs without a winner
    // and counts above 1.
    for (int d = static_cast<int>(next_random(state) % 6); d > 0; --d) {
      const auto row = static_cast<int32_t>(next_random(state) % n + 1);
      const auto column = static_cast<int32_t>(next_random(state) % n + 1);
      t(row, column) = static_cast<int32_t>(next_random(state) % 3);
    }
    compute::CompetitionMatrix matrix;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) matrix(i, j) = t(i, j);
    }
    ExpectedListing expected{matrix, {}};
    compute::LengthCounts expected_counts{};
    compute::walk_species_sets(n, expected, expected_counts);
    std::vector<int64_t> m;
    ASSERT_EQ(listing_of(t, &m), expected.paths) << "trial " << trial;
    // The walk's counts have a fixed size; just the first n - 1 entries are lengths that n species
    // can have.
    ASSERT_EQ(m, std::vector<int64_t>(expected_counts.begin(), expected_counts.begin() + (n - 1)));
  }
}

TEST(PathTotals, StrictHierarchyOfThirteen) {
  const PathTotals totals = path_totals(hierarchy(13));
  EXPECT_EQ(totals.fill, 0.5);
  EXPECT_EQ(totals.totals, (std::vector<double>{78, 286, 715, 1287, 1716, 1716, 1287, 715, 286, 78, 13, 1}));
  EXPECT_EQ(totals.factorial_warnings, 0);
  // The three values agree with (L+1)! * (pq)^(L(L+1)/2) at p = q = 0.5: 2/4, then 6/4^3 =
  // 0.09375, then 24/4^6 = 0.005859375. All are exact in binary, so they can be compared with ==.
  EXPECT_EQ(path_theta(0.5, 1), 0.5);
  EXPECT_EQ(path_theta(0.5, 2), 0.09375);
  EXPECT_EQ(path_theta(0.5, 3), 0.005859375);
}

TEST(PathTotals, ZerosAndOnesOnTheDiagonal) {
  EXPECT_EQ(path_totals(CompetitionTable(4)).fill, 0.0);
  for (int32_t l = 1; l <= 3; ++l) EXPECT_EQ(path_theta(0.0, l), 0.0);
  EXPECT_EQ(path_totals(table_of({{0, 1}, {0, 0}})).totals, std::vector<double>{1.0});
  // Ones on the diagonal count in p; above 1, q < 0 and THETA follows the
  // formula: 2 * 1.5 * (1 - 1.5) = -1.5.
  const PathTotals above_one = path_totals(table_of({{1, 1}, {0, 1}}));
  // The three ones are divided by the n(n-1) = 2 off-diagonal cells although two of them lie on
  // the diagonal, which is how the fill passes 1.
  EXPECT_EQ(above_one.fill, 1.5);
  EXPECT_EQ(path_theta(above_one.fill, 1), -1.5);
  // Cell values are summed as they stand, not reduced to 0 or 1: (2 + 5) / (3 * 2) = 7/6.
  const PathTotals seven_sixths = path_totals(table_of({{2, 0, 0}, {0, 5, 0}, {0, 0, 0}}));
  EXPECT_EQ(seven_sixths.fill, 7.0 / 6.0);
  // To match to the last bit, q is formed in extended precision from the rounded fill, then
  // rounded to double before it enters the product. Keeping q extended could change the final bit.
  const compute::Extended q = compute::Extended(1) - compute::Extended(7.0 / 6.0);
  EXPECT_EQ(path_theta(seven_sixths.fill, 1),
            static_cast<double>(compute::Extended(2) * compute::Extended(7.0 / 6.0) *
                                compute::Extended(static_cast<double>(q))));
}

TEST(NullMatrix, TwoSpeciesMatricesFromSeedMinusOne) {
  // Generator and seed stay outside the loop because both carry the sequence from one matrix to
  // the next; recreating them would repeat the first matrix.
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  // (A(1,2), A(2,1)) of the first six matrices at p = 0.5.
  const int expected[6][2] = {{1, 0}, {0, 1}, {0, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (const auto& e : expected) {
    compute::CompetitionMatrix m;
    // Nonzero values put on the diagonal beforehand show that the draw itself clears it, rather
    // than relying on a fresh matrix.
    m(1, 1) = m(2, 2) = 7;
    draw_null_matrix(m, generator, seed, 2, 0.5);
    EXPECT_EQ(m(1, 2), e[0]);
    EXPECT_EQ(m(2, 1), e[1]);
    EXPECT_EQ(m(1, 1), 0);
    EXPECT_EQ(m(2, 2), 0);
  }
  EXPECT_EQ(seed, 1);
}

TEST(NullMatrix, ProbabilityOfOneOrMoreFillsEveryCellOffTheDiagonal) {
  for (double p : {1.0, 1.5}) {
    compute::UniformDeviateGenerator generator;
    int32_t seed = -1;
    for (int round = 0; round < 200; ++round) {
      compute::CompetitionMatrix m;
      draw_null_matrix(m, generator, seed, 13, p);
      for (int i = 1; i <= 13; ++i) {
        for (int j = 1; j <= 13; ++j) ASSERT_EQ(m(i, j), i == j ? 0 : 1);
      }
    }
  }
}

// Five of the six matrices hold one path and one holds none, so the mean and the share with at
// least one path are both 5/6. The tally lists only matrices with paths; the sixth is implied by
// the iteration count.
TEST(NullProbabilities, TwoSpeciesWorkedExample) {
  const NullTally tally = simulate_null_paths(2, 0.5, 6, kProgramSeed, threads(1));
  ASSERT_EQ(tally.with_paths.size(), 1u);
  EXPECT_EQ(tally.with_paths[0], (Distribution{{1, 5}}));
  const NullProbabilities p = null_probabilities(tally, {1});
  EXPECT_EQ(p.mean[0], 0.8333333333333334);
  EXPECT_EQ(p.at_least[0], 0.8333333333333334);
}

TEST(NullProbabilities, ThreeSpeciesWorkedExample) {
  // The six matrices hold 3, 1, 1, 3, 2, 3 paths of length 1 and 1, 0, 0, 1,
  // 0, 0 of length 2.
  const NullTally tally = simulate_null_paths(3, 0.5, 6, kProgramSeed, threads(1));
  EXPECT_EQ(tally.with_paths[0], (Distribution{{1, 2}, {2, 1}, {3, 3}}));
  EXPECT_EQ(tally.with_paths[1], (Distribution{{1, 2}}));
  const NullProbabilities p = null_probabilities(tally, {3, 1});
  // (3 + 1 + 1 + 3 + 2 + 3) / 6 = 13/6, and three of the six matrices reach the observed 3.
  EXPECT_EQ(p.mean[0], 2.1666666666666665);
  EXPECT_EQ(p.at_least[0], 0.5);
  // The mean is 2/6 divided directly, so it is the double nearest 1/3 and differs in the last bit
  // from the probability below, which comes from a subtraction.
  EXPECT_EQ(p.mean[1], 0.3333333333333333);
  // 1 - (the double nearest 2/3), not the double nearest 1/3.
  EXPECT_EQ(p.at_least[1], 0.33333333333333337);
}

TEST(NullProbabilities, NoPathsObservedOrNoneInTheRandomMatrices) {
  // M(1) = 0 gives exactly 1 whatever the tallies; a length no random matrix
  // held gives MEAN 0 and P(=>M) 0 for M of 1 or more.
  const NullTally tally{3, 4, {Distribution{{1, 2}, {2, 2}}, Distribution{}}};
  const NullProbabilities p = null_probabilities(tally, {0, 1});
  EXPECT_EQ(p.at_least[0], 1.0);
  EXPECT_EQ(p.mean[0], 1.5);
  EXPECT_EQ(p.mean[1], 0.0);
  EXPECT_EQ(p.at_least[1], 0.0);
}

// At this level a negative count means an empty tally, not an error: the means are 0, and the
// probability is 1 for an observed 0 and 0 for an observed 2. analyse_paths refuses such counts
// before they get here.
TEST(NullProbabilities, NegativeIterationCountRunsNothing) {
  const NullTally tally = simulate_null_paths(3, 0.5, -5, kProgramSeed, threads(3));
  const NullProbabilities p = null_probabilities(tally, {0, 2});
  EXPECT_EQ(p.mean, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(p.at_least, (std::vector<double>{1.0, 0.0}));
}

// Zero iterations make the mean 0/0. All three lengths would meet it, but the fault is thrown at
// the first, so it names length 1.
TEST(NullProbabilities, NoIterationIsAnInvalidOperationOfTheFirstLength) {
  const NullTally tally = simulate_null_paths(4, 0.5, 0, kProgramSeed, threads(1));
  try {
    null_probabilities(tally, {1, 1, 1});
    FAIL() << "0/0 went unnoticed";
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.kind, FaultKind::invalid_operation);
    EXPECT_EQ(fault.step, 0x72);
    EXPECT_EQ(fault.length, 1);
    EXPECT_EQ(fault.item, 0);
  }
}

TEST(AnalysePaths, ThreeSpeciesHierarchyWhole) {
  const PathAnalysis a = analyse_paths(hierarchy(3), 6, kProgramSeed, threads(2));
  EXPECT_EQ(a.species, 3);
  EXPECT_EQ(a.fill, 0.5);
  EXPECT_EQ(a.paths, (Paths{{1, 2}, {1, 2, 3}, {1, 3}, {2, 3}}));
  EXPECT_EQ(a.paths_found, 4);
  EXPECT_TRUE(a.listing_complete);
  ASSERT_EQ(a.lengths.size(), 2u);
  const PathLength& one = a.lengths[0];
  EXPECT_EQ(one.total, 3.0);
  EXPECT_EQ(one.theta, 0.5);
  EXPECT_EQ(one.observed, 3);
  // The same tallies as the three-species worked example above, since fill, iterations and seed
  // agree; two threads instead of one must not change them.
  EXPECT_EQ(one.mean, 2.1666666666666665);
  EXPECT_EQ(one.at_least_observed, 0.5);
  EXPECT_EQ(one.null, (Distribution{{1, 2}, {2, 1}, {3, 3}}));
  EXPECT_EQ(one.reaching_observed, 3);
  EXPECT_EQ(one.p_value, 4.0 / 7.0) << "(N_AT_LEAST_M + 1) / (K + 1)";
  const PathLength& two = a.lengths[1];
  EXPECT_EQ(two.theta, 0.09375);
  EXPECT_EQ(two.observed, 1);
  EXPECT_EQ(two.at_least_observed, 0.33333333333333337);
  // Unlike the raw tally, the distribution in the result includes the matrices without a path, so
  // its entries add up to all six iterations. Length 1 has no such entry because every matrix held
  // a path there.
  EXPECT_EQ(two.null, (Distribution{{0, 4}, {1, 2}}));
  EXPECT_EQ(two.reaching_observed, 2);
  // Two matrices reach the observed 1, so the p-value is (2 + 1) / (6 + 1).
  EXPECT_EQ(two.p_value, 3.0 / 7.0);
  EXPECT_EQ(matrices_reaching(two.null, 0), 6) << "every matrix holds at least no path";
  EXPECT_EQ(matrices_reaching(two.null, 2), 0);
  EXPECT_EQ(share_of_iterations(4, 6), static_cast<double>(4.0L / 6.0L));
}

TEST(AnalysePaths, SameResultsForEveryThreadCountAndSeedsDiffer) {
  uint64_t state = 5;
  CompetitionTable t(13);
  for (int32_t i = 1; i <= 13; ++i) {
    // Both directions are drawn independently, so pairs can be won both ways or not at all. On the
    // diagonal the && stops before a number is drawn.
    for (int32_t j = 1; j <= 13; ++j) t(i, j) = i != j && next_random(state) % 2 == 0;
  }
  const PathAnalysis one = analyse_paths(t, 2100, kProgramSeed, threads(1));
  for (const int count : {2, 3, 8}) {
    const PathAnalysis many = analyse_paths(t, 2100, kProgramSeed, threads(count));
    ASSERT_EQ(many.lengths.size(), one.lengths.size());
    for (size_t l = 0; l < one.lengths.size(); ++l) {
      EXPECT_EQ(many.lengths[l].mean, one.lengths[l].mean) << count;
      EXPECT_EQ(many.lengths[l].at_least_observed, one.lengths[l].at_least_observed) << count;
      EXPECT_EQ(many.lengths[l].null, one.lengths[l].null) << count;
    }
  }
  // The distribution covers each iteration exactly once, so work split between threads neither
  // loses nor repeats a matrix.
  int64_t matrices = 0;
  for (const Occurrence& o : one.lengths[0].null) matrices += o.matrices;
  EXPECT_EQ(matrices, 2100);
  const PathAnalysis other_seed = analyse_paths(t, 2100, 12345, threads(3));
  EXPECT_NE(other_seed.lengths[0].null, one.lengths[0].null);
}

TEST(AnalysePaths, ListingStopsAtTheLimitButTheCountGoesOn) {
  const PathAnalysis a = analyse_paths(hierarchy(10), 1, kProgramSeed, threads(1), 100);
  EXPECT_EQ(a.paths.size(), 100u);
  EXPECT_EQ(a.paths_found, 1013);  // 2^10 - 10 - 1
  EXPECT_FALSE(a.listing_complete);
  EXPECT_EQ(a.lengths[9 - 1].observed, 1);
}

TEST(AnalysePaths, RefusesWhatItCannotAnalyse) {
  // A single species has no pair, hence no length to analyse. The two constructor checks below
  // fail before any analysis starts.
  EXPECT_THROW(analyse_paths(CompetitionTable(1), 10, kProgramSeed, threads(1)), std::invalid_argument);
  EXPECT_THROW(analyse_paths(hierarchy(3), 0, kProgramSeed, threads(1)), std::invalid_argument);
  EXPECT_THROW(analyse_paths(hierarchy(3), -4, kProgramSeed, threads(1)), std::invalid_argument);
  EXPECT_THROW(CompetitionTable(kMostSpecies + 1), std::invalid_argument);
  EXPECT_THROW(CompetitionTable(-1), std::invalid_argument);
}

TEST(AnalysePaths, CancelledRunThrowsCancelled) {
  for (const int count : {1, 4}) {
    std::atomic<bool> cancel{false};
    RunControl control = threads(count);
    control.cancel = &cancel;
    // The run is far too long to finish by accident: the flag is set when iteration 1000 is
    // reported, and the run must then end by throwing. The flag is atomic because other threads
    // may read it while this callback writes it.
    control.progress = [&cancel](int32_t iteration) {
      if (iteration == 1000) cancel.store(true);
    };
    EXPECT_THROW(analyse_paths(hierarchy(13), 999999, kProgramSeed, control), Cancelled) << count;
  }
}

// A table whose off-diagonal cells are 1 with probability percent / 100.
CompetitionTable random_table(int32_t n, uint64_t percent, uint64_t seed) {
  CompetitionTable t(n);
  for (int32_t i = 1; i <= n; ++i) {
    // The seed is a copy, so the caller's value stays unchanged and equal arguments give equal
    // tables. Diagonal cells draw no number.
    for (int32_t j = 1; j <= n; ++j) t(i, j) = i != j && next_random(seed) % 100 < percent ? 1 : 0;
  }
  return t;
}

// Comparing bit patterns is stricter than ==: 0.0 and -0.0 differ, and a NaN equals itself when
// its bits match.
uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }

TEST(AnalysePaths, ALongestLengthKeepsEveryNumberOfTheLengthsKept) {
  // The narrow, the wide and the mask widths, both-way pairs among the cells.
  const std::vector<CompetitionTable> tables = {random_table(9, 50, 1), random_table(25, 30, 2),
                                                random_table(45, 20, 3), random_table(140, 4, 4)};
  for (const CompetitionTable& t : tables) {
    const int32_t n = t.species();
    const PathAnalysis whole = analyse_paths(t, 300, kProgramSeed, threads(1));
    // n - 1 is the greatest length n species allow, and n + 5 goes past it to check that the limit
    // is capped: for 9 species, 14 still gives 8 lengths.
    for (const int32_t longest : {1, 3, n - 1, n + 5}) {
      for (const int count : {1, 3}) {
        SCOPED_TRACE(std::to_string(n) + " species, longest " + std::to_string(longest) + ", threads " +
                     std::to_string(count));
        const PathAnalysis cut = analyse_paths(t, 300, kProgramSeed, threads(count), SIZE_MAX, longest);
        ASSERT_EQ(cut.lengths.size(), static_cast<std::size_t>(std::min(longest, n - 1)));
        EXPECT_EQ(bits_of(cut.fill), bits_of(whole.fill));
        // Adds up the observed counts of the kept lengths alone, because paths_found of a cut run
        // must leave out the longer paths.
        ExactCount found = 0;
        for (std::size_t at = 0; at < cut.lengths.size(); ++at) {
          const PathLength& a = cut.lengths[at];
          const PathLength& b = whole.lengths[at];
          EXPECT_EQ(a.length, b.length);
          EXPECT_EQ(bits_of(a.total), bits_of(b.total));
          EXPECT_EQ(a.possible, b.possible);
          EXPECT_EQ(bits_of(a.theta), bits_of(b.theta));
          EXPECT_EQ(a.observed, b.observed);
          EXPECT_EQ(bits_of(a.mean), bits_of(b.mean));
          EXPECT_EQ(bits_of(a.at_least_observed), bits_of(b.at_least_observed));
          EXPECT_EQ(a.reaching_observed, b.reaching_observed);
          EXPECT_EQ(bits_of(a.p_value), bits_of(b.p_value));
          EXPECT_EQ(a.null, b.null);
          found += b.observed;
        }
        // The listing holds the paths of the lengths kept, in the same order.
        Paths kept;
        for (const auto& path : whole.paths) {
          // A path of length L names L + 1 species, hence the + 1.
          if (static_cast<int32_t>(path.size()) <= longest + 1) kept.push_back(path);
        }
        EXPECT_EQ(cut.paths, kept);
        EXPECT_EQ(cut.paths_found, found);
      }
    }
  }
  EXPECT_THROW(analyse_paths(hierarchy(5), 10, kProgramSeed, threads(1), SIZE_MAX, 0), std::invalid_argument);
}

TEST(AnalysePaths, ALongestLengthMakesALargeTournamentQuick) {
  // A round robin of 200: the whole count would take hours; to length 3 it
  // is the paths of up to four species, observed and in every random matrix.
  CompetitionTable t(200);
  uint64_t seed = 7;
  for (int32_t i = 1; i <= 200; ++i) {
    // The conditional picks which of the two cells receives the 1, so each pair has exactly one
    // winner. That makes every pair a path of length 1 and the fill exactly 1/2.
    for (int32_t j = i + 1; j <= 200; ++j) (next_random(seed) % 2 == 0 ? t(i, j) : t(j, i)) = 1;
  }
  // A listing limit of 0 stores no paths; only the counts are wanted here.
  const PathAnalysis a = analyse_paths(t, 20, kProgramSeed, threads(2), 0, 3);
  ASSERT_EQ(a.lengths.size(), 3u);
  EXPECT_EQ(a.lengths[0].observed, 200 * 199 / 2);
  // The random matrices of the fill 1/2 hold paths of every length kept.
  for (const PathLength& row : a.lengths) EXPECT_FALSE(row.null.empty());
}

TEST(AnalysePaths, TheCountOfALargeGroupReportsAndStopsWhenCancelled) {
  CompetitionTable t(160);
  uint64_t seed = 11;
  for (int32_t i = 1; i <= 160; ++i) {
    for (int32_t j = i + 1; j <= 160; ++j) (next_random(seed) % 2 == 0 ? t(i, j) : t(j, i)) = 1;
  }
  std::atomic<bool> cancel{false};
  RunControl control = threads(2);
  control.cancel = &cancel;
  std::vector<std::pair<int64_t, int64_t>> reports;
  control.counting = [&](int64_t done, int64_t total) {
    reports.emplace_back(done, total);
    // Cancels from inside the third report, while the observed paths are still being counted. The
    // vector has no lock, so the test relies on these calls arriving one at a time, even with two
    // threads.
    if (reports.size() == 3) cancel.store(true);
  };
  EXPECT_THROW(analyse_paths(t, 10, kProgramSeed, control), Cancelled);
  ASSERT_GE(reports.size(), 3u);
  // Progress is measured in pairs of species: the first report comes before any is done, with a
  // total of 160 * 159 / 2 = 12720.
  EXPECT_EQ(reports.front(), std::make_pair(int64_t{0}, int64_t{160 * 159 / 2}));
}

}  // namespace
}  // namespace core
