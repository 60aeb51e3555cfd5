// Whole runs of the simulator in process: the report against loops counted
// matrix by matrix, for every thread count, and the progress lines.
#include "veltor/loop_simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compute/competition_matrix.h"
#include "compute/uniform_deviate.h"
#include "tests/support/dialogue_harness.h"
#include "compute/path_counting.h"
#include "core/length_tally.h"
#include "core/random_matrices.h"

namespace veltor {
namespace {


// Multiplying before dividing keeps each division exact, since c is then a smaller binomial
// coefficient. For n = 7 and k = 3 it goes 1, 5, 15, 35. The 64-bit product leaves room for the
// step before the division.
int32_t binomial(int32_t n, int32_t k) {
  int64_t c = 1;
  for (int32_t i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return static_cast<int32_t>(c);
}

struct SimulatorRun {
  testing_support::RunOutcome outcome;
  std::string result;
};

// The thread setting and the directory must be in place before the run, and the result is read
// before the directory's destructor deletes it. The answers follow the order of the dialogue:
// size, iterations, theta, file name.
SimulatorRun run_simulator(int32_t n, int32_t iterations, const std::string& theta, const std::string& threads) {
  const testing_support::ScopedVariable setting("MONTE_CARLO_THREADS", threads);
  const testing_support::TempDirectory directory;
  std::ostringstream answers;
  answers << n << "\n" << iterations << "\n" << theta << "\n" << "out.txt\n";
  SimulatorRun run;
  run.outcome = testing_support::run_dialogue_with(answers.str(), loop_simulator);
  run.result = directory.read("out.txt");
  return run;
}

// The tallies of the run, found the slow way: the matrices drawn one after
// the other from the seed -1, their loops counted one matrix at a time.
std::unique_ptr<core::LengthTally> tally_one_by_one(int32_t n, int32_t iterations, float theta) {
  auto tally = std::make_unique<core::LengthTally>();
  // Generator and seed live outside the loop so that the random sequence carries on from one
  // matrix to the next. The counts are declared inside it and start from zero for each matrix.
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  for (int32_t i = 0; i < iterations; ++i) {
    compute::CompetitionMatrix a;
    core::draw_competition_matrix(a, generator, seed, n, theta);
    compute::LengthCounts counts{};
    compute::count_paths(a, n, counts);
    tally->add(counts, n);
  }
  return tally;
}

std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  // An empty line is kept as an empty string. When no CRLF is left, start stands just after the
  // last one, so the remainder must be the closing 0x1A byte alone.
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  EXPECT_EQ(file.substr(start), "\x1a");
  return lines;
}

// Each report row shows count / iterations with seven significant digits; the
// count is read back from it.
void expect_report_of(const std::string& file, int32_t n, int32_t iterations, const core::LengthTally& tally) {
  const std::vector<std::string> lines = lines_of(file);
  size_t line = 0;
  // Past the end this yields a text that matches no expected line, so a short report fails a
  // comparison instead of reading outside the vector.
  auto next = [&]() -> std::string { return line < lines.size() ? lines[line++] : std::string("<missing>"); };
  for (int32_t k = 1; k <= n - 1; ++k) {
    char heading[32];
    std::snprintf(heading, sizeof heading, " LOOP LENGTH: %3d", k);
    ASSERT_EQ(next(), heading);
    ASSERT_EQ(next(), " NUMBER IN MATRIX   PROBABILITY");
    // The table for length k runs from row 0 to C(n, k + 1). For n = 7 that gives 21 as the last
    // row at length 1, and 1 at length 6.
    const int32_t rows = binomial(n, k + 1);
    int32_t with_loops = 0;
    // Matrices with at least one loop of this length are added up here. Row 0 must hold the rest
    // of the iterations.
    for (int32_t j = 1; j <= rows; ++j) with_loops += static_cast<int32_t>(tally.matrices(k, j));
    double sum = 0;
    for (int32_t j = 0; j <= rows; ++j) {
      const std::string row = next();
      // The label takes 15 characters and the probability 20. The width is checked first because
      // the row is cut and parsed at offset 15.
      ASSERT_EQ(row.size(), 35u) << row;
      char label[32];
      std::snprintf(label, sizeof label, "     %5d     ", j);
      ASSERT_EQ(row.substr(0, 15), label) << row;
      const double p = std::strtod(row.c_str() + 15, nullptr);
      sum += p;
      const int32_t count = j == 0 ? iterations - with_loops : static_cast<int32_t>(tally.matrices(k, j));
      // Rounding to seven digits shifts p by at most 5e-8, about 3e-4 after multiplying by 6200.
      // That fits the tolerance, while neighbouring counts differ by 1.
      ASSERT_NEAR(p * iterations, count, 1e-3) << "length " << k << ", row " << j;
    }
    // Each matrix falls in exactly one row of a length's table, so the probabilities add up to 1
    // apart from rounding.
    EXPECT_NEAR(sum, 1.0, 1e-5) << "length " << k;
  }
  EXPECT_EQ(line, lines.size());
}

// Theta appears twice, as the text typed into the dialogue and as the value for the slow count.
// The two must agree, or different matrices are compared.
struct SimulationCase {
  int32_t n;
  int32_t iterations;
  const char* theta;
  float theta_value;
};

TEST(LoopSimulatorRun, ReportsTheLoopsOfEveryMatrixForEveryThreadCount) {
  // Enough iterations for several chunks of work, so that several threads
  // share them.
  for (const SimulationCase c : {SimulationCase{7, 6200, ".4", 0.4f}, SimulationCase{13, 2100, ".5", 0.5f}}) {
    SCOPED_TRACE(c.n);
    const auto expected = tally_one_by_one(c.n, c.iterations, c.theta_value);
    const SimulatorRun single = run_simulator(c.n, c.iterations, c.theta, "1");
    EXPECT_EQ(single.outcome.status, 0);
    expect_report_of(single.result, c.n, c.iterations, *expected);
    EXPECT_NE(single.outcome.screen.find("ITERATION NUMBER     500\r\n"), std::string::npos);
    // Padding to seven places makes this text match iteration 1 but not 1000, which has fewer
    // blanks before its first digit.
    EXPECT_EQ(single.outcome.screen.find("ITERATION NUMBER       1"), std::string::npos);
    for (const char* threads : {"2", "3", "8"}) {
      const SimulatorRun parallel = run_simulator(c.n, c.iterations, c.theta, threads);
      EXPECT_EQ(parallel.outcome.status, 0) << threads;
      // Only the single-thread report is checked against the slow count. Byte equality with it
      // then covers the other thread counts.
      EXPECT_EQ(parallel.result, single.result) << threads << " threads";
      EXPECT_EQ(parallel.outcome.screen, single.outcome.screen) << threads << " threads";
    }
  }
}

TEST(LoopSimulatorRun, WritesAProgressLineAtEveryFiveHundredthIteration) {
  struct Case {
    int32_t iterations;
    std::vector<int32_t> lines;
  };
  // 499 and 1499 stop one short of a multiple of 500, while 500 and 1000 end on one, so both sides
  // of the boundary are tested.
  for (const Case& c : {Case{499, {}}, Case{500, {500}}, Case{1000, {500, 1000}}, Case{1499, {500, 1000}},
                        Case{2500, {500, 1000, 1500, 2000, 2500}}}) {
    const SimulatorRun run = run_simulator(4, c.iterations, ".5", "3");
    std::string expected;
    for (const int32_t i : c.lines) {
      char line[40];
      std::snprintf(line, sizeof line, "ITERATION NUMBER %7d\r\n", i);
      // The first line follows an answer and keeps its carriage-control blank.
      if (expected.empty()) expected.push_back(' ');
      expected.append(line);
    }
    const std::string screen = run.outcome.screen;
    const std::string after_name = "out.txt\r\n";
    // The file name is the last answer echoed, so the text from there to the stop line must be the
    // progress lines and nothing else. For 499 iterations it is empty.
    const size_t start = screen.find(after_name) + after_name.size();
    const size_t stop = screen.find("Stop - Program terminated.");
    ASSERT_NE(stop, std::string::npos);
    EXPECT_EQ(screen.substr(start, stop - start), expected) << c.iterations;
  }
}

}  // namespace
}  // namespace veltor
