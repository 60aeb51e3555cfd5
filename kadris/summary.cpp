// The summary phase of kadris (see summary.h).
#include "kadris/summary.h"

#include "kadris/monte_carlo_probabilities.h"
#include "kadris/path_totals_and_theta.h"
#include "kadris/steps.h"
#include "recordio/program_end.h"
#include "recordio/records.h"

namespace kadris {

void summary_phase(const Observation& observed) {
  PerLength totals{};
  double p = 0;
  path_totals_and_theta(observed.matrix, observed.n, totals, p);

  recordio::set_program_step(kSummaryRoutine, 2);
  recordio::write(recordio::kResultUnit,
                  "(1X,'---------------------'//, '(1) PATH LENGTH - L '//     ' (2) TOTAL NUMBER OF PATHS "
                  "POSSIBLE OF THAT LENGTH - T '//       ' (3) EXPECTED NUMBER OF STRONGLY TRANSITIVE PATHS - "
                  "MEAN'//      ' (4) OBSERVED NUMBER OF STRONGLY TRANSITIVE PATHS - M'//         ' (5) "
                  "PROBABILITY OF OBSERVING AT LEAST THAT NUMBER'/             '     OF STRONGLY TRANSITIVE PATHS "
                  "- P(=>M)'///                   ' L       T            MEAN     M      P(=>M)')");

  PerLength at_least_m{};
  PerLength mean{};
  monte_carlo_probabilities(observed.n, observed.m, at_least_m, p, mean);

  recordio::set_program_step(kSummaryRoutine, 4);
  for (int32_t length = 1; length <= observed.n - 1; ++length) {
    recordio::write(recordio::kResultUnit, "(1X,I3,1X,F8.0,1X,F12.6,1X,I5,1X,F20.17)", length,
                    totals[length - 1], mean[length - 1], observed.m[length - 1], at_least_m[length - 1]);
  }
}

}  // namespace kadris
