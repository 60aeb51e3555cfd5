// The Monte Carlo dialogue of kadris (see monte_carlo_probabilities.h).
#include "kadris/monte_carlo_probabilities.h"

#include "compute/parallel_iterations.h"
#include "kadris/steps.h"
#include "recordio/fp_faults.h"
#include "recordio/program_end.h"
#include "recordio/records.h"

namespace kadris {

// Works in two stages: the simulation tallies random matrices of n species at fill p, then the
// observed counts m are set against that tally. The step number is renewed before each stage so
// that an error report shows the right place.
core::NullProbabilities monte_carlo_probabilities(int32_t n, const std::vector<int64_t>& m, double p) {
  using recordio::kConsoleUnit;
  recordio::set_program_step(kMonteCarloRoutine, 1);
  recordio::write(kConsoleUnit,
                  "(1X,'... CALCULATING THE MONTE CARLO PROBABILITIES ...'//   ' YOU MUST SPECIFY THE NUMBER OF "
                  "ITERATIONS THAT YOU WANT.'/      ' A SMALL NUMBER (1000) WILL TAKE LESS TIME BUT WILL GIVE'/  "
                  "     ' LESS PRECISE ESTIMATES OF THE PROBABILITIES.  A LARGE'/         ' NUMBER (50000) MAY TAKE "
                  "A LONG TIME TO COMPUTE.'//)");
  recordio::set_program_step(kMonteCarloRoutine, 2);
  recordio::write(kConsoleUnit, "(1X,'NUMBER OF ITERATIONS?')");
  int32_t iterations = 0;
  recordio::set_program_step(kMonteCarloRoutine, 3);
  // I6 reads a field of six characters, so 999999 is the largest count that can be typed.
  recordio::read(kConsoleUnit, "(I6)", iterations);

  recordio::set_program_step(kMonteCarloRoutine, 6);
  core::RunControl control;
  control.threads = compute::configured_thread_count();
  control.progress = [](int32_t iteration) {
    recordio::set_program_step(kMonteCarloRoutine, 6);
    recordio::write(kConsoleUnit, "(1X,'ITERATION ',I6)", iteration);
  };
  control.poll = recordio::poll_interrupt;
  // The run holds the address of the interrupt flag, not a copy, so a Ctrl-C during the simulation
  // is visible to it.
  control.cancel = &recordio::interrupt_flag();
  // Declared outside the try because step 7 still reads it; a cancelled run goes to
  // interrupted_end instead.
  core::NullTally tally;
  try {
    tally = core::simulate_null_paths(n, p, iterations, core::kProgramSeed, control);
  } catch (const core::Cancelled&) {
    recordio::interrupted_end();
  }

  recordio::set_program_step(kMonteCarloRoutine, 7);
  return recordio::report_arithmetic_faults<core::ArithmeticFault>(
      kMonteCarloRoutine, [&] { return core::null_probabilities(tally, std::vector<core::ExactCount>(m.begin(), m.end())); });
}

}  // namespace kadris
