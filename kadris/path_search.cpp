// The dialogue and the path search of kadris (see path_search.h).
#include "kadris/path_search.h"

#include <array>

#include "compute/path_counting.h"
#include "kadris/steps.h"
#include "kadris/summary.h"
#include "recordio/program_end.h"
#include "recordio/records.h"
#include "recordio/result_file.h"

namespace kadris {
namespace {

using recordio::kConsoleUnit;
using recordio::kResultUnit;

constexpr int32_t kFewestSpecies = 2;

void step(uint16_t number) { recordio::set_program_step(kMainRoutine, number); }

// The tables hold 2 to 13 species: any other count is refused and asked again.
int32_t read_species_count() {
  while (true) {
    step(5);
    recordio::write(kConsoleUnit, "(1X,'NUMBER OF SPECIES IN THE BINARY MATRIX?')");
    int32_t n = 0;
    recordio::read(kConsoleUnit, "(I2)", n);
    if (n >= kFewestSpecies && n <= compute::kMaxSpecies) return n;
    recordio::write(kConsoleUnit, "(1X,'THE NUMBER OF SPECIES MUST BE FROM 2 TO 13')");
  }
}

void read_matrix_row(Observation& observed, int32_t row) {
  step(6);
  recordio::write(kConsoleUnit, "(1X,'GIVE ROW ',I2,' OF THE BINARY MATRIX')", row);
  recordio::ReadStatement statement(kConsoleUnit, "(13(I1,1X))");
  for (int32_t column = 1; column <= observed.n; ++column) statement.item(observed.matrix(row, column));
  statement.end();
}

Observation observation;

}  // namespace

void main_routine() {
  observation = Observation{};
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

  observation.n = read_species_count();
  for (int32_t row = 1; row <= observation.n; ++row) read_matrix_row(observation, row);

  step(7);
  recordio::write(kResultUnit,
                  "(1X,'Output of program KADRIS'/                            ' STRONGLY TRANSITIVE PATHS "
                  "WITHIN THE MATRIX')");
  step(8);
  compute::list_and_count_paths(observation.matrix, observation.n, observation.m);

  summary_phase(observation);
  step(10);
  recordio::stop();
}

}  // namespace kadris
