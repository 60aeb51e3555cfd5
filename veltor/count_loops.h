// The loops of every length in a competition matrix: sets of species on which
// the matrix is a strict linear hierarchy.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"

namespace veltor {

// loop_counts[K-1] = number of loops of length K (K+1 species), for K = 1 to
// n-1; later entries are untouched, and for n <= 1 nothing is. n <= 13. Reads
// the matrix only and allocates nothing.
void count_loops(const compute::CompetitionMatrix& matrix, int32_t n, compute::LengthCounts& loop_counts);

}  // namespace veltor
