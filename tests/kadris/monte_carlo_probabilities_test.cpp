// The Monte Carlo null distribution: the random matrices drawn from seed -1,
// and MEAN and P(=>M) formed to the last bit from the tallies.
#include "kadris/monte_carlo_probabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "recordio/edit_output.h"
#include "tests/support/dialogue_harness.h"

namespace kadris {
namespace {

using testing_support::run_dialogue_with;
using testing_support::visible;

TEST(DrawNullMatrixTest, TwoSpeciesMatricesFromSeedMinusOne) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  // (A(1,2), A(2,1)) of the first six matrices at p = 0.5.
  const int expected[6][2] = {{1, 0}, {0, 1}, {0, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (const auto& e : expected) {
    compute::CompetitionMatrix m;
    m(1, 1) = m(2, 2) = 7;
    draw_null_matrix(m, generator, seed, 2, 0.5);
    EXPECT_EQ(m(1, 2), e[0]);
    EXPECT_EQ(m(2, 1), e[1]);
    EXPECT_EQ(m(1, 1), 0);
    EXPECT_EQ(m(2, 2), 0);
  }
  EXPECT_EQ(seed, 1);
}

TEST(DrawNullMatrixTest, ProbabilityOfOneOrMoreFillsEveryCellOffTheDiagonal) {
  for (double p : {1.0, 1.5}) {
    compute::UniformDeviateGenerator generator;
    int32_t seed = -1;
    for (int round = 0; round < 200; ++round) {
      compute::CompetitionMatrix m;
      draw_null_matrix(m, generator, seed, 13, p);
      for (int i = 1; i <= 13; ++i)
        for (int j = 1; j <= 13; ++j) ASSERT_EQ(m(i, j), i == j ? 0 : 1);
    }
  }
}

PathTally tally_of(int32_t length, std::initializer_list<int32_t> counts_per_matrix, PathTally t = {}) {
  for (int32_t c : counts_per_matrix)
    if (c > 0) ++t.counts[length - 1][c - 1];
  return t;
}

TEST(ProbabilitiesFromTallyTest, TwoSpeciesWorkedExample) {
  const PathTally t = tally_of(1, {1, 1, 1, 1, 0, 1});
  compute::LengthCounts m{};
  m[0] = 1;
  PerLength p{}, mean{};
  probabilities_from_tally(2, 6, m, t, p, mean);
  EXPECT_EQ(mean[0], 0.8333333333333334);
  EXPECT_EQ(p[0], 0.8333333333333334);
}

TEST(ProbabilitiesFromTallyTest, ThreeSpeciesWorkedExample) {
  PathTally t = tally_of(1, {3, 1, 1, 3, 2, 3});
  t = tally_of(2, {1, 0, 0, 1, 0, 0}, t);
  compute::LengthCounts m{};
  m[0] = 3;
  m[1] = 1;
  PerLength p{}, mean{};
  probabilities_from_tally(3, 6, m, t, p, mean);
  EXPECT_EQ(mean[0], 2.1666666666666665);
  EXPECT_EQ(p[0], 0.5);
  EXPECT_EQ(mean[1], 0.3333333333333333);
  // 1 - (the double nearest 2/3), not the double nearest 1/3.
  EXPECT_EQ(p[1], 0.33333333333333337);
  EXPECT_EQ(recordio::real_field(p[1], 20, 17, recordio::kDoubleDigitCap), "  .33333333333333340");
  EXPECT_EQ(recordio::real_field(mean[0], 12, 6, recordio::kDoubleDigitCap), "    2.166667");
}

TEST(ProbabilitiesFromTallyTest, NoPathsObservedOrNoneInTheRandomMatrices) {
  // M(1) = 0 gives exactly 1 whatever the tallies; a length no random matrix
  // held gives MEAN 0 and P(=>M) 0 for M of 1 or more.
  PathTally t = tally_of(1, {1, 2, 2, 1});
  compute::LengthCounts m{};
  m[0] = 0;
  m[1] = 1;
  PerLength p{}, mean{};
  probabilities_from_tally(3, 4, m, t, p, mean);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(recordio::real_field(p[0], 20, 17, recordio::kDoubleDigitCap), " 1.00000000000000000");
  EXPECT_EQ(mean[1], 0.0);
  EXPECT_EQ(p[1], 0.0);
}

TEST(ProbabilitiesFromTallyTest, NegativeIterationCountRunsNothing) {
  compute::LengthCounts m{};
  m[0] = 0;
  m[1] = 2;
  PerLength p{}, mean{};
  probabilities_from_tally(3, -5, m, PathTally{}, p, mean);
  EXPECT_EQ(mean[0], 0.0);
  EXPECT_EQ(mean[1], 0.0);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 0.0);
}

// The whole routine in process: its console dialogue and its results.
PerLength routine_p{}, routine_mean{};
int32_t routine_n = 3;
double routine_fill = 0.5;
void run_routine() {
  compute::LengthCounts m{};
  m[0] = 3;
  m[1] = 1;
  monte_carlo_probabilities(routine_n, m, routine_p, routine_fill, routine_mean);
  recordio::stop();
}

TEST(MonteCarloProbabilitiesTest, DialogueAndResultsForEveryThreadCount) {
  for (const char* threads : {"1", "2", "3", "7"}) {
    setenv("MONTE_CARLO_THREADS", threads, 1);
    routine_p = routine_mean = PerLength{};
    const auto outcome = run_dialogue_with("6\n", run_routine);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(visible(outcome.screen),
              visible("... CALCULATING THE MONTE CARLO PROBABILITIES ...\r\n\r\n"
                      "YOU MUST SPECIFY THE NUMBER OF ITERATIONS THAT YOU WANT.\r\n"
                      "A SMALL NUMBER (1000) WILL TAKE LESS TIME BUT WILL GIVE\r\n"
                      "LESS PRECISE ESTIMATES OF THE PROBABILITIES.  A LARGE\r\n"
                      "NUMBER (50000) MAY TAKE A LONG TIME TO COMPUTE.\r\n\r\n\r\n"
                      "NUMBER OF ITERATIONS?\r\n6\r\nStop - Program terminated.\r\n"));
    EXPECT_EQ(routine_mean[0], 2.1666666666666665);
    EXPECT_EQ(routine_p[0], 0.5);
    EXPECT_EQ(routine_mean[1], 0.3333333333333333);
    EXPECT_EQ(routine_p[1], 0.33333333333333337);
  }
  unsetenv("MONTE_CARLO_THREADS");
}

TEST(MonteCarloProbabilitiesTest, ProgressLinesAndZeroIterations) {
  routine_n = 2;
  auto outcome = run_dialogue_with("1000\n", run_routine);
  EXPECT_NE(outcome.screen.find("1000\r\n ITERATION    500\r\nITERATION   1000\r\nStop - Program terminated.\r\n"),
            std::string::npos)
      << visible(outcome.screen);
  outcome = run_dialogue_with("0\n", run_routine);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("0\r\n\r\n? Error: REAL Indefinite (uninitialized or previous error)\r\n"
                                "  Error Code 2136\r\nPC = 1400: 0072; SS = 0000, FP = 0001, SP = 0000\r\n"),
            std::string::npos)
      << visible(outcome.screen);
  routine_n = 3;
}

}  // namespace
}  // namespace kadris
