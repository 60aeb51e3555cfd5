// The Monte Carlo loop of both analyses (see random_tallies.h).
#include "core/random_tallies.h"

#include "compute/parallel_iterations.h"
#include "compute/path_counting.h"
#include "core/matrix_width.h"
#include "core/random_matrices.h"

namespace core {

LengthTally tally_random_matrices(int32_t n, int32_t iterations, const compute::ThresholdStreams& streams,
                                  const RunControl& control) {
  LengthTally tally;
  with_width(n, [&](auto width) {
    using Width = decltype(width);
    compute::run_iterations_with(
        iterations, deviates_per_matrix(n), control, streams, tally,
        [n](int32_t, compute::ThresholdStream& stream, LengthTally& own) {
          typename Width::MatrixType matrix;
          draw_matrix(matrix, stream, n);
          typename Width::CountsType counts{};
          compute::count_paths(matrix, n, counts);
          own.add(counts, n);
        });
  });
  return tally;
}

}  // namespace core
