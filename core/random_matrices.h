// The random competition matrices of both analyses, drawn from the uniform
// deviate generator: every matrix takes exactly N x N deviates, row by row,
// the diagonal's included, which is then cleared. This order fixes which
// matrices a seed yields.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/uniform_deviate.h"

namespace core {

// The null model of kadris: entry (I, J) is 1 when the deviate, widened
// exactly to double, is at most the probability (the fill fraction).
void draw_null_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                      int32_t& seed, int32_t n, double probability);

// The matrices of veltor: entry (I, J) is 1 when the deviate is at most THETA,
// both in single precision. For n <= 0 nothing is drawn and the matrix is
// untouched; entries outside the leading n x n block never are.
void draw_competition_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                             int32_t& seed, int32_t n, float theta);

// Deviates that one matrix of n species takes.
constexpr int32_t deviates_per_matrix(int32_t n) { return n > 0 ? n * n : 0; }

}  // namespace core
