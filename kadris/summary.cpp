// The summary phase of kadris (see summary.h).
#include "kadris/summary.h"

#include "core/path_analysis.h"
#include "kadris/monte_carlo_probabilities.h"
#include "kadris/result_report.h"
#include "kadris/steps.h"
#include "recordio/fp_faults.h"
#include "recordio/records.h"

namespace kadris {
namespace {

// The fill fraction, the totals T and the THETA section of the result file.
core::PathTotals totals_and_theta(const core::CompetitionTable& table) {
  // The totals are computed before anything goes to the THETA section, and a fault in them is
  // reported under the totals routine.
  const core::PathTotals totals = recordio::report_arithmetic_faults<core::ArithmeticFault>(kTotalsRoutine, [&] { return core::path_totals(table); });
  for (int32_t i = 0; i < totals.factorial_warnings; ++i) {
    recordio::write(recordio::kConsoleUnit, "(1X,'WARNING... FACTORIAL GETTING TOO BIG...')");
  }
  recordio::set_program_step(kTotalsRoutine, 7);
  write_theta_header();
  for (int32_t length = 1; length <= table.species() - 1; ++length) {
    // Each THETA is computed just before its row is written, so a fault at one length comes after
    // the rows of the shorter ones.
    const double theta = recordio::report_arithmetic_faults<core::ArithmeticFault>(kTotalsRoutine, [&] { return core::path_theta(totals.fill, length); });
    recordio::set_program_step(kTotalsRoutine, 8);
    write_theta_row(length, theta);
  }
  return totals;
}

}  // namespace

void summary_phase(const Observation& observed) {
  const core::PathTotals totals = totals_and_theta(observed.table);

  recordio::set_program_step(kSummaryRoutine, 2);
  // The header can precede the Monte Carlo dialogue because that dialogue writes to the console
  // only; in the result file the rows still follow directly.
  write_column_header();

  const core::NullProbabilities probabilities =
      monte_carlo_probabilities(observed.table.species(), observed.m, totals.fill);

  // The Monte Carlo dialogue has set its own routine and steps, so the place is set back to the
  // summary here.
  recordio::set_program_step(kSummaryRoutine, 4);
  for (int32_t length = 1; length <= observed.table.species() - 1; ++length) {
    const auto at = static_cast<std::size_t>(length - 1);
    // Only the fields that the dialogue columns print are filled; theta already has its own
    // section.
    core::PathLength row;
    row.length = length;
    row.total = totals.totals[at];
    row.mean = probabilities.mean[at];
    row.observed = observed.m[at];
    row.at_least_observed = probabilities.at_least[at];
    write_final_row(row);
  }
}

}  // namespace kadris
