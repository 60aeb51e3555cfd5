// One random competition matrix: every off-diagonal entry is 1 with
// probability THETA, each ordered pair drawn by itself, the diagonal 0.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/uniform_deviate.h"

namespace veltor {

// Fills the leading n x n block of `matrix` from n * n deviates of `generator`,
// drawn row by row; the diagonal entries take their deviate too and are then
// cleared. An entry is 1 when its deviate is at most theta. For n <= 0 nothing
// is drawn and the matrix is untouched; entries outside the block never are.
void draw_competition_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                             int32_t& seed, int32_t n, float theta);

// The same with the program's generator, compute::uniform_deviate.
void draw_competition_matrix(compute::CompetitionMatrix& matrix, int32_t& seed, int32_t n, float theta);

// Deviates that one matrix of n species takes.
constexpr int32_t deviates_per_matrix(int32_t n) { return n > 0 ? n * n : 0; }

}  // namespace veltor
