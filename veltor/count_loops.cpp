// Loop counting through the pruned set walk shared with the path search: a
// loop of length K is a strongly transitive path of length K.
#include "veltor/count_loops.h"

#include "compute/path_counting.h"

namespace veltor {

void count_loops(const compute::CompetitionMatrix& matrix, int32_t n, compute::LengthCounts& loop_counts) {
  compute::count_paths(matrix, n, loop_counts);
}

}  // namespace veltor
