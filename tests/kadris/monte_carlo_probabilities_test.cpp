// The Monte Carlo dialogue: the question for the iteration count, the
// progress lines, and MEAN and P(=>M) handed back the same on every thread
// count.
#include "kadris/monte_carlo_probabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "recordio/program_end.h"
#include "tests/support/dialogue_harness.h"

namespace kadris {
namespace {

using testing_support::run_dialogue_with;
using testing_support::visible;

// The whole routine in process: its console dialogue and its results.
core::NullProbabilities routine_result;
// The inputs and the result sit at namespace scope because run_routine takes no arguments. A value
// that one test changes stays in place for the next.
int32_t routine_n = 3;
double routine_fill = 0.5;
// Passes 3 and 1 as the observed counts of the first two lengths, then ends through stop(), whose
// message closes the expected screen.
void run_routine() {
  routine_result = monte_carlo_probabilities(routine_n, {3, 1}, routine_fill);
  recordio::stop();
}

TEST(MonteCarloProbabilitiesTest, DialogueAndResultsForEveryThreadCount) {
  for (const char* threads : {"1", "2", "3", "7"}) {
    setenv("MONTE_CARLO_THREADS", threads, 1);
    // Cleared so that a run that hands back nothing cannot pass on the numbers of the previous
    // thread count.
    routine_result = {};
    const auto outcome = run_dialogue_with("6\n", run_routine);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(visible(outcome.screen),
              visible("... CALCULATING THE MONTE CARLO PROBABILITIES ...\r\n\r\n"
                      "YOU MUST SPECIFY THE NUMBER OF ITERATIONS THAT YOU WANT.\r\n"
                      "A SMALL NUMBER (1000) WILL TAKE LESS TIME BUT WILL GIVE\r\n"
                      "LESS PRECISE ESTIMATES OF THE PROBABILITIES.  A LARGE\r\n"
                      "NUMBER (50000) MAY TAKE A LONG TIME TO COMPUTE.\r\n\r\n\r\n"
                      "NUMBER OF ITERATIONS?\r\n6\r\nStop - Program terminated.\r\n"));
    // Over the 6 iterations the mean is 13/6, and 3/6 of the matrices reach the observed 3.
    EXPECT_EQ(routine_result.mean.at(0), 2.1666666666666665);
    EXPECT_EQ(routine_result.at_least.at(0), 0.5);
    EXPECT_EQ(routine_result.mean.at(1), 0.3333333333333333);
    // The last digit counts, as EXPECT_EQ allows no tolerance: 2/6 rounds to 0.3333333333333333,
    // while 1 - 4/6 in doubles gives 0.33333333333333337.
    EXPECT_EQ(routine_result.at_least.at(1), 0.33333333333333337);
  }
  unsetenv("MONTE_CARLO_THREADS");
}

TEST(MonteCarloProbabilitiesTest, ProgressLinesAndZeroIterations) {
  routine_n = 2;
  auto outcome = run_dialogue_with("1000\n", run_routine);
  EXPECT_NE(outcome.screen.find("1000\r\n ITERATION    500\r\nITERATION   1000\r\nStop - Program terminated.\r\n"),
            std::string::npos)
      << visible(outcome.screen);
  // Zero iterations are accepted as an answer, but the run then ends with status 1 and a REAL
  // error.
  outcome = run_dialogue_with("0\n", run_routine);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("0\r\n\r\n? Error: REAL Indefinite (uninitialized or previous error)\r\n"
                                "  Error Code 2136\r\nPC = 1400: 0072; SS = 0000, FP = 0001, SP = 0000\r\n"),
            std::string::npos)
      << visible(outcome.screen);
  // Put back because the other test relies on 3 species without setting it.
  routine_n = 3;
}

}  // namespace
}  // namespace kadris
