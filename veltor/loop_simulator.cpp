// The main routine of veltor (see loop_simulator.h).
#include "veltor/loop_simulator.h"

#include "compute/factorial.h"
#include "compute/parallel_iterations.h"
#include "compute/uniform_deviate.h"
#include "recordio/fp_faults.h"
#include "recordio/program_end.h"
#include "recordio/records.h"
#include "recordio/result_file.h"
#include "veltor/count_loops.h"
#include "veltor/draw_competition_matrix.h"

namespace veltor {
namespace {

using recordio::kConsoleUnit;
using recordio::kResultUnit;
using RowCounts = std::array<int32_t, compute::kMaxLength>;

// The tallies of the run: one table for the whole program.
LoopTally loop_tally;

int32_t ask_species_count() {
  int32_t n = 0;
  for (;;) {
    recordio::set_program_step(kMainRoutine, step::kSpeciesPrompt);
    recordio::write(kConsoleUnit, "(1X,'NUMBER OF SPECIES?')");
    recordio::set_program_step(kMainRoutine, step::kSpeciesAnswer);
    recordio::read(kConsoleUnit, "(I2)", n);
    if (n <= compute::kMaxSpecies) return n;
    recordio::set_program_step(kMainRoutine, step::kSpeciesRefused);
    recordio::write(kConsoleUnit, "(1X,'THE NUMBER OF SPECIES MUST BE 13 OR LESS')");
  }
}

// One probability of the report: count / iterations, divided with a 64-bit
// significand and rounded to single precision when stored. An iteration count
// of 0 makes it 0/0, which ends the run with its report.
float share(int32_t count, int32_t iterations, recordio::Place place) {
  recordio::clear_fp_faults();
  const long double quotient = static_cast<long double>(count) / static_cast<long double>(iterations);
  recordio::check_fp_faults(place, {quotient});
  return static_cast<float>(quotient);
}

void write_report(int32_t n, int32_t iterations, const RowCounts& rows) {
  for (int32_t k = 1; k <= n - 1; ++k) {
    recordio::set_program_step(kMainRoutine, step::kLengthHeading);
    recordio::write(kResultUnit,
                    "(1X,'LOOP LENGTH: ',I3/,                                     ' NUMBER IN MATRIX   "
                    "PROBABILITY')",
                    k);
    const auto& row = loop_tally.counts[k - 1];
    const int32_t r = rows[k - 1];
    int32_t with_loops = 0;
    for (int32_t j = 1; j <= r; ++j) with_loops += row[j - 1];

    const auto length = static_cast<uint16_t>(k);
    const float none = share(iterations - with_loops, iterations,
                             recordio::Place{kMainRoutine, step::kZeroLoopsRow, 0, length, 0});
    recordio::set_program_step(kMainRoutine, step::kZeroLoopsRow);
    recordio::write(kResultUnit, "(5X,'    0',5X,F20.18)", none);
    for (int32_t j = 1; j <= r; ++j) {
      const float p = share(row[j - 1], iterations,
                            recordio::Place{kMainRoutine, step::kLoopsRow, 0, length, static_cast<uint16_t>(j)});
      recordio::set_program_step(kMainRoutine, step::kLoopsRow);
      recordio::write(kResultUnit, "(5X,I5,5X,F20.18)", j, p);
    }
  }
}

}  // namespace

LoopTally& LoopTally::operator+=(const LoopTally& other) {
  for (std::size_t k = 0; k < counts.size(); ++k) {
    for (std::size_t j = 0; j < counts[k].size(); ++j) counts[k][j] += other.counts[k][j];
  }
  return *this;
}

int32_t row_count(int32_t n, int32_t k) {
  const long double sets = static_cast<long double>(compute::factorial(n)) /
                           (static_cast<long double>(compute::factorial(k + 1)) *
                            static_cast<long double>(compute::factorial(n - k - 1)));
  return static_cast<int32_t>(sets);
}

void tally_loops(const compute::LengthCounts& loop_counts, int32_t n, const RowCounts& rows, LoopTally& tally) {
  for (int32_t k = 1; k <= n - 1; ++k) {
    const int32_t found = loop_counts[k - 1];
    if (found >= 1 && found <= rows[k - 1]) ++tally.counts[k - 1][found - 1];
  }
}

void loop_simulator() {
  const int32_t n = ask_species_count();

  int32_t iterations = 0;
  recordio::set_program_step(kMainRoutine, step::kIterationsPrompt);
  recordio::write(kConsoleUnit, "(1X,'NUMBER OF ITERATIONS?')");
  recordio::set_program_step(kMainRoutine, step::kIterationsAnswer);
  recordio::read(kConsoleUnit, "(I6)", iterations);

  float theta = 0;
  recordio::set_program_step(kMainRoutine, step::kThetaPrompt);
  recordio::write(kConsoleUnit,
                  "(1X,'PROBABILITY OF A SPECIES GROWING BETTER IN MIXTURE'/    ' THAN IN MONOCULTURE (THETA; "
                  "F5.3)?')");
  recordio::set_program_step(kMainRoutine, step::kThetaAnswer);
  recordio::read(kConsoleUnit, "(F5.3)", theta);

  std::array<char, 80> name{};
  recordio::set_program_step(kMainRoutine, step::kNamePrompt);
  recordio::write(kConsoleUnit, "(1X,'NAME OF FILE TO STORE RESULTS?')");
  recordio::set_program_step(kMainRoutine, step::kNameAnswer);
  recordio::read(kConsoleUnit, "(A)", name);

  // Nothing is computed before the result file is open, so a bad name ends
  // the run before any simulation.
  recordio::set_program_step(kMainRoutine, step::kOpenResultFile);
  recordio::open_result_file(kResultUnit, name);

  RowCounts rows{};
  for (int32_t k = 1; k <= n - 1; ++k) rows[k - 1] = row_count(n, k);
  loop_tally = LoopTally{};

  // The iterations draw one stream of deviates that starts from the seed -1,
  // matrix after matrix, whichever thread runs each of them.
  recordio::set_program_step(kMainRoutine, step::kIterations);
  compute::run_iterations(
      iterations, deviates_per_matrix(n), compute::configured_thread_count(), loop_tally,
      [n, theta, &rows](int32_t, compute::UniformDeviateGenerator& generator, int32_t& seed, LoopTally& own) {
        compute::CompetitionMatrix matrix;
        draw_competition_matrix(matrix, generator, seed, n, theta);
        compute::LengthCounts loop_counts{};
        count_loops(matrix, n, loop_counts);
        tally_loops(loop_counts, n, rows, own);
      },
      [](int32_t iteration) {
        recordio::set_program_step(kMainRoutine, step::kProgressLine);
        recordio::write(kConsoleUnit, "(1X,'ITERATION NUMBER ', I7)", iteration);
      });

  write_report(n, iterations, rows);

  recordio::set_program_step(kMainRoutine, step::kStop);
  recordio::stop();
}

}  // namespace veltor
