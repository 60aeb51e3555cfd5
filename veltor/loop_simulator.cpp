// The main routine of veltor (see loop_simulator.h).
#include "veltor/loop_simulator.h"

#include <array>

#include "compute/competition_matrix.h"
#include "compute/parallel_iterations.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"
#include "recordio/program_end.h"
#include "recordio/records.h"
#include "recordio/result_file.h"
#include "veltor/result_report.h"
#include "veltor/steps.h"

namespace veltor {
namespace {

using recordio::kConsoleUnit;
using recordio::kResultUnit;

// The dialogue's tables hold at most 13 species; 1 or less is accepted and
// gives an empty report.
int32_t ask_species_count() {
  int32_t n = 0;
  for (;;) {
    // The step is set anew before each record call, so that an error report places a failure at
    // the prompt or at its answer.
    recordio::set_program_step(kMainRoutine, step::kSpeciesPrompt);
    recordio::write(kConsoleUnit, "(1X,'NUMBER OF SPECIES?')");
    recordio::set_program_step(kMainRoutine, step::kSpeciesAnswer);
    recordio::read(kConsoleUnit, "(I2)", n);
    // With 13 the loop ends here; 14 falls through to the refusal and the prompt is shown again.
    if (n <= compute::kMaxSpecies) return n;
    recordio::set_program_step(kMainRoutine, step::kSpeciesRefused);
    recordio::write(kConsoleUnit, "(1X,'THE NUMBER OF SPECIES MUST BE 13 OR LESS')");
  }
}

}  // namespace

void loop_simulator() {
  const int32_t n = ask_species_count();

  int32_t iterations = 0;
  recordio::set_program_step(kMainRoutine, step::kIterationsPrompt);
  recordio::write(kConsoleUnit, "(1X,'NUMBER OF ITERATIONS?')");
  recordio::set_program_step(kMainRoutine, step::kIterationsAnswer);
  // The field is six characters wide, so 999999 is the largest count. Zero is not refused here:
  // with two or more species the first probability is then 0/0, and the report ends the run.
  recordio::read(kConsoleUnit, "(I6)", iterations);

  float theta = 0;
  recordio::set_program_step(kMainRoutine, step::kThetaPrompt);
  recordio::write(kConsoleUnit,
                  "(1X,'PROBABILITY OF A SPECIES GROWING BETTER IN MIXTURE'/    ' THAN IN MONOCULTURE (THETA; "
                  "F5.3)?')");
  recordio::set_program_step(kMainRoutine, step::kThetaAnswer);
  // Under F5.3 digits typed without a point have three implied decimals: 00250 reads as 0.250.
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

  recordio::set_program_step(kMainRoutine, step::kIterations);
  core::RunControl control;
  control.threads = compute::configured_thread_count();
  control.progress = [](int32_t iteration) {
    // A failing console write is thus reported at the progress line, not at the iterations step.
    recordio::set_program_step(kMainRoutine, step::kProgressLine);
    recordio::write(kConsoleUnit, "(1X,'ITERATION NUMBER ', I7)", iteration);
  };
  control.poll = recordio::poll_interrupt;
  control.cancel = &recordio::interrupt_flag();
  core::LoopDistribution distribution;
  try {
    // The seed is a constant, not a question, so a run depends on the answers alone.
    distribution = core::simulate_loops(n, iterations, theta, core::kProgramSeed, control);
  } catch (const core::Cancelled&) {
    // Rows are written only after simulate_loops has returned, so a cancelled run adds none to the
    // result file.
    recordio::interrupted_end();
  }

  // The narrow layout suffices, since 13 species give at most C(13, 6) = 1716 loops of one length,
  // within the five places of I5.
  for (const core::LoopLength& length : distribution.lengths) write_loop_length(length, iterations);

  recordio::set_program_step(kMainRoutine, step::kStop);
  recordio::stop();
}

}  // namespace veltor
