// The Monte Carlo loop of both analyses (see random_tallies.h).
#include "core/random_tallies.h"

#include "compute/parallel_iterations.h"
#include "compute/path_counting.h"
#include "compute/wide_path_count.h"
#include "compute/wide_wins.h"
#include "core/matrix_width.h"
#include "core/random_matrices.h"

namespace core {

LengthTally tally_random_matrices(int32_t n, int32_t iterations, const compute::ThresholdStreams& streams,
                                  const RunControl& control, int32_t longest) {
  LengthTally tally;
  with_width(n, [&](auto width) {
    using Width = decltype(width);
    if constexpr (Width::kHuge) {
      // Beyond 32 species the matrix is drawn straight into row masks and
      // counted from its decided wins.
      constexpr int kWords = Width::kWords;
      compute::run_iterations_with(
          iterations, deviates_per_matrix(n), control, streams, tally,
          [n, longest](int32_t, compute::ThresholdStream& stream, LengthTally& own) {
            compute::WideMaskRows<kWords> ones;
            compute::HugeLengthCounts counts;
            stream.draw_ones(ones, n);
            compute::count_wide_paths(compute::wins_of_ones(ones, n), n, counts, longest);
            own.add(counts, n);
          });
    } else {
      compute::run_iterations_with(
          iterations, deviates_per_matrix(n), control, streams, tally,
          [n, longest](int32_t, compute::ThresholdStream& stream, LengthTally& own) {
            typename Width::MatrixType matrix;
            draw_matrix(matrix, stream, n);
            typename Width::CountsType counts{};
            compute::count_paths(matrix, n, counts, longest);
            own.add(counts, n);
          });
    }
  });
  return tally;
}

}  // namespace core
