// The dialogue and the path search of kadris (see path_search.h).
#include "kadris/path_search.h"

#include <array>

#include "compute/competition_matrix.h"
#include "core/path_analysis.h"
#include "kadris/result_report.h"
#include "kadris/steps.h"
#include "kadris/summary.h"
#include "recordio/program_end.h"
#include "recordio/records.h"
#include "recordio/result_file.h"

namespace kadris {
namespace {

using recordio::kConsoleUnit;
using recordio::kResultUnit;

// The dialogue's tables hold at most 13 species.
constexpr int32_t kFewestSpecies = 2;
constexpr int32_t kMostSpecies = compute::kMaxSpecies;

void step(uint16_t number) { recordio::set_program_step(kMainRoutine, number); }

// Any other count is refused and asked again.
int32_t read_species_count() {
  while (true) {
    step(5);
    recordio::write(kConsoleUnit, "(1X,'NUMBER OF SPECIES IN THE BINARY MATRIX?')");
    int32_t n = 0;
    recordio::read(kConsoleUnit, "(I2)", n);
    if (n >= kFewestSpecies && n <= kMostSpecies) return n;
    recordio::write(kConsoleUnit, "(1X,'THE NUMBER OF SPECIES MUST BE FROM 2 TO 13')");
  }
}

// Row I fills A(I,1..N): one-character fields, each followed by one skipped
// position.
void read_matrix_row(core::CompetitionTable& table, int32_t row) {
  step(6);
  recordio::write(kConsoleUnit, "(1X,'GIVE ROW ',I2,' OF THE BINARY MATRIX')", row);
  std::array<int32_t, kMostSpecies> entries{};
  recordio::ReadStatement statement(kConsoleUnit, "(13(I1,1X))");
  for (int32_t column = 1; column <= table.species(); ++column) statement.item(entries[column - 1]);
  statement.end();
  for (int32_t column = 1; column <= table.species(); ++column) table(row, column) = entries[column - 1];
}

}  // namespace

void main_routine() {
  step(1);
  recordio::write(kConsoleUnit,
                  "(1X,'This program determines the number of strongly'/       ' transitive paths of varying "
                  "lengths in a binary competition'/   ' matrix, and calculates the probability of such paths "
                  "occuring'/ ' under the null hypothesis, using Monte Carlo probabilities'//)");
  step(2);
  recordio::write(kConsoleUnit, "(A\\)", std::string_view(" NAME OF FILE TO STORE RESULTS?"));
  std::array<char, 64> file_name;
  step(3);
  recordio::read(kConsoleUnit, "(A)", file_name);
  step(4);
  recordio::open_result_file(kResultUnit, file_name);

  Observation observation{core::CompetitionTable(read_species_count()), {}};
  for (int32_t row = 1; row <= observation.table.species(); ++row) read_matrix_row(observation.table, row);

  step(7);
  write_heading();
  // Each path goes to the result file the moment the search finds it.
  step(8);
  observation.m = core::search_observed_paths(observation.table, write_path_listing);

  summary_phase(observation);
  step(10);
  recordio::stop();
}

}  // namespace kadris
