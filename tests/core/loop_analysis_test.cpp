// Tests of the veltor analysis: row counts, the worked runs, the tallies
// against matrices drawn and counted one by one for every thread count, the
// report's single-precision probabilities and their 0/0 fault.
#include "core/loop_analysis.h"

#include <gtest/gtest.h>

#include <map>

#include "compute/path_counting.h"
#include "core/random_matrices.h"
#include "tests/support/run_threads.h"

namespace core {
namespace {

// Multiplies before dividing, which keeps each division exact: after step i, c is the binomial of
// n - k + i over i. For binomial(5, 3) it runs 3, 6, 10.
int64_t binomial(int32_t n, int32_t k) {
  int64_t c = 1;
  for (int32_t i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

TEST(RowCount, IsTheNumberOfSetsOfOneSize) {
  for (int32_t n = 2; n <= 13; ++n) {
    for (int32_t k = 1; k <= n - 1; ++k) EXPECT_EQ(row_count(n, k), binomial(n, k + 1)) << n << " " << k;
  }
  // Lengths 5 and 6 are sets of 6 and 7 out of 13 species, equal by symmetry; length 12 is the one
  // set of all 13.
  EXPECT_EQ(row_count(13, 5), 1716);
  EXPECT_EQ(row_count(13, 6), 1716);
  EXPECT_EQ(row_count(13, 12), 1);
}

TEST(SimulateLoops, WorkedRuns) {
  const LoopDistribution two = simulate_loops(2, 1, 0.5f, kProgramSeed, threads(1));
  ASSERT_EQ(two.lengths.size(), 1u);
  EXPECT_EQ(two.lengths[0].possible, 1);
  EXPECT_EQ(two.lengths[0].without_loops, 0);
  EXPECT_EQ(two.lengths[0].with_loops, (Distribution{{1, 1}}));

  const LoopDistribution three = simulate_loops(3, 4, 0.5f, kProgramSeed, threads(2));
  ASSERT_EQ(three.lengths.size(), 2u);
  // 3, 1, 1, 3 loops of length 1 and 1, 0, 0, 1 of length 2.
  EXPECT_EQ(three.lengths[0].with_loops, (Distribution{{1, 2}, {3, 2}}));
  EXPECT_EQ(three.lengths[0].without_loops, 0);
  // A count that no matrix had is answered with 0, although with_loops has no entry for it.
  EXPECT_EQ(three.lengths[0].matrices_with(2), 0);
  EXPECT_EQ(three.lengths[0].matrices_with(3), 2);
  EXPECT_EQ(three.lengths[1].with_loops, (Distribution{{1, 2}}));
  // Matrices without a loop are missing from with_loops, yet asking for count 0 finds them: 2 with
  // one loop and 2 with none make up the 4 iterations.
  EXPECT_EQ(three.lengths[1].matrices_with(0), 2);
  EXPECT_EQ(loop_probability(2, 4), 0.5f);
  EXPECT_EQ(loop_probability(0, 4), 0.0f);
}

TEST(SimulateLoops, TalliesOfMatricesCountedOneByOneForEveryThreadCount) {
  for (const int32_t n : {5, 13}) {
    const int32_t iterations = 2100;
    std::vector<std::map<int64_t, int64_t>> expected(static_cast<size_t>(n - 1));
    compute::UniformDeviateGenerator generator;
    // The reference starts from a literal -1 and the runs below from kProgramSeed; the tallies can
    // agree only while both give the same stream.
    int32_t seed = -1;
    for (int32_t i = 0; i < iterations; ++i) {
      compute::CompetitionMatrix a;
      draw_competition_matrix(a, generator, seed, n, 0.4f);
      compute::LengthCounts counts{};
      compute::count_paths(a, n, counts);
      // Files zero counts under key 0 as well, unlike with_loops.
      for (int32_t k = 1; k <= n - 1; ++k) ++expected[static_cast<size_t>(k - 1)][counts[k - 1]];
    }
    for (const int count : {1, 2, 7}) {
      const LoopDistribution d = simulate_loops(n, iterations, 0.4f, kProgramSeed, threads(count));
      for (int32_t k = 1; k <= n - 1; ++k) {
        const LoopLength& length = d.lengths[static_cast<size_t>(k - 1)];
        std::map<int64_t, int64_t> got;
        // The reference has a key 0 only if some matrix had no loop, so adding a zero entry here
        // would make equal tallies compare unequal.
        if (length.without_loops != 0) got[0] = length.without_loops;
        for (const Occurrence& o : length.with_loops) got[o.count] = o.matrices;
        EXPECT_EQ(got, expected[static_cast<size_t>(k - 1)]) << n << " species, length " << k << ", " << count;
      }
    }
  }
}

TEST(SimulateLoops, OneSpeciesOrNoneRunsWithoutLengths) {
  for (const int32_t n : {1, 0, -3}) {
    // With no lengths to report, the run must still return its iteration count instead of failing.
    const LoopDistribution d = simulate_loops(n, 700, 0.5f, kProgramSeed, threads(3));
    EXPECT_TRUE(d.lengths.empty());
    EXPECT_EQ(d.iterations, 700);
  }
  EXPECT_THROW(simulate_loops(kMostSpecies + 1, 10, 0.5f, kProgramSeed, threads(1)), std::invalid_argument);
}

TEST(LoopProbability, SinglePrecisionOfTheExtendedQuotientAndTheFaultOfNoIteration) {
  EXPECT_EQ(loop_probability(1, 3), static_cast<float>(1.0L / 3.0L));
  // Only a zero divisor is a fault; a negative one is divided as usual, and -5 / -5 is 1.
  EXPECT_EQ(loop_probability(-5, -5), 1.0f);
  try {
    loop_probability(0, 0, 0x63, 1, 0);
    // Without this, a call that returned normally would skip the handler and the test would pass.
    FAIL() << "0/0 went unnoticed";
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.kind, FaultKind::invalid_operation);
    // The step and length given to the call must come back in the fault, so a caller can tell
    // where it arose.
    EXPECT_EQ(fault.step, 0x63);
    EXPECT_EQ(fault.length, 1);
  }
}

}  // namespace
TEST(SimulateLoops, ALongestLengthKeepsTheLengthsKept) {
  for (const int32_t n : {12, 30, 70}) {
    const LoopDistribution whole = simulate_loops(n, 200, 0.3f, kProgramSeed, threads(1));
    // The final 4 caps the lengths. The thread count differs from the full run as well, so a
    // mismatch below may come from either change.
    const LoopDistribution cut = simulate_loops(n, 200, 0.3f, kProgramSeed, threads(3), 4);
    // Has to stop the test on failure, since the loop below indexes four entries.
    ASSERT_EQ(cut.lengths.size(), 4u);
    for (std::size_t at = 0; at < 4; ++at) {
      EXPECT_EQ(cut.lengths[at].possible, whole.lengths[at].possible);
      EXPECT_EQ(cut.lengths[at].with_loops, whole.lengths[at].with_loops);
      EXPECT_EQ(cut.lengths[at].without_loops, whole.lengths[at].without_loops);
    }
  }
}

}  // namespace core
