// The records of the veltor result file (see result_report.h).
#include "veltor/result_report.h"

#include "recordio/fp_faults.h"
#include "recordio/memory_report.h"
#include "recordio/program_end.h"
#include "recordio/records.h"
#include "veltor/steps.h"

namespace veltor {
namespace {

using recordio::kResultUnit;

float probability(int64_t matrices, int32_t iterations, uint16_t row_step, int32_t length, int32_t loops) {
  return recordio::report_arithmetic_faults<core::ArithmeticFault>(kMainRoutine, [&] {
    return core::loop_probability(matrices, iterations, row_step, length, loops);
  });
}

}  // namespace

void write_loop_length(const core::LoopLength& length, int32_t iterations, bool wide) {
  const int32_t k = length.length;
  recordio::set_program_step(kMainRoutine, step::kLengthHeading);
  recordio::write(kResultUnit,
                  "(1X,'LOOP LENGTH: ',I3/,                                     ' NUMBER IN MATRIX   "
                  "PROBABILITY')",
                  k);
  const float none = probability(length.without_loops, iterations, step::kZeroLoopsRow, k, 0);
  recordio::set_program_step(kMainRoutine, step::kZeroLoopsRow);
  recordio::write(kResultUnit, wide ? "(5X,'         0',5X,F20.18)" : "(5X,'    0',5X,F20.18)", none);

  // Every number of loops up to the row count has its row, also those that
  // never occurred; the occurrences come in increasing order. The wide file
  // of a larger community stops at the largest number that occurred: the row
  // count reaches C(32, 16) = 601080390, and every row after it reads 0.
  auto next = length.with_loops.begin();
  const int64_t last = !wide                      ? static_cast<int64_t>(length.possible)
                       : length.with_loops.empty() ? 0
                                                   : length.with_loops.back().count;
  for (int64_t j = 1; j <= last; ++j) {
    int64_t matrices = 0;
    if (next != length.with_loops.end() && next->count == j) matrices = (next++)->matrices;
    const auto loops = static_cast<int32_t>(j);
    const float p = probability(matrices, iterations, step::kLoopsRow, k, loops);
    recordio::set_program_step(kMainRoutine, step::kLoopsRow);
    recordio::write(kResultUnit, wide ? "(5X,I10,5X,F20.18)" : "(5X,I5,5X,F20.18)", loops, p);
  }
}

std::string result_file_text(const core::LoopDistribution& distribution) {
  return recordio::render_result_file(kResultUnit, [&distribution] {
    const bool wide = distribution.species > core::kDialogueMostSpecies;
    for (const core::LoopLength& length : distribution.lengths) {
      write_loop_length(length, distribution.iterations, wide);
    }
  });
}

}  // namespace veltor
