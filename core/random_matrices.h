// The random competition matrices of both analyses, drawn from the uniform
// deviate generator: every matrix takes exactly N x N deviates, row by row,
// the diagonal's included, which is then cleared. This order fixes which
// matrices a seed yields.
//
// The analyses draw through a threshold stream (compute/threshold_draw.h),
// which gives the same matrices from the same position as the generator
// compared deviate by deviate, as the functions taking a generator do.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/threshold_draw.h"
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

// The streams of a run started with `seed`, for the comparison of
// draw_null_matrix with `probability` and of draw_competition_matrix with
// `theta`.
compute::ThresholdStreams null_matrix_streams(double probability, int32_t seed);
compute::ThresholdStreams competition_matrix_streams(float theta, int32_t seed);

// One matrix of n species (at most compute::kMaxDrawSpecies) from a stream of
// those streams: the entries, and the deviates taken, of the corresponding
// function above from the generator and seed at the stream's place.
template <class Matrix>
void draw_matrix(Matrix& matrix, compute::ThresholdStream& stream, int32_t n) {
  stream.draw_matrix(matrix, n);
}

// Deviates that one matrix of n species takes.
constexpr int32_t deviates_per_matrix(int32_t n) { return n > 0 ? n * n : 0; }

}  // namespace core
