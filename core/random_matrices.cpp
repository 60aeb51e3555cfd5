// Drawing the random competition matrices (see random_matrices.h).
#include "core/random_matrices.h"

namespace core {
namespace {

// Shared fill loop: `is_one` alone decides how a deviate becomes an entry, and `seed` is taken by
// reference so that consecutive matrices carry on one sequence.
template <class Decide>
void draw(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator, int32_t& seed,
          int32_t n, Decide&& is_one) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) matrix(i, j) = is_one(generator.next(seed)) ? 1 : 0;
  }
  // Cleared only afterwards because skipping the diagonal in the loop would shift every later
  // deviate: n = 3 takes 9 deviates for 6 usable entries.
  for (int32_t i = 1; i <= n; ++i) matrix(i, i) = 0;
}

}  // namespace

void draw_null_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                      int32_t& seed, int32_t n, double probability) {
  // Widening the deviate loses nothing, whereas narrowing `probability` to float could round it
  // and flip a comparison close to the threshold.
  draw(matrix, generator, seed, n, [probability](float u) { return static_cast<double>(u) <= probability; });
}

void draw_competition_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                             int32_t& seed, int32_t n, float theta) {
  draw(matrix, generator, seed, n, [theta](float x) { return x <= theta; });
}

}  // namespace core

namespace core {

compute::ThresholdStreams null_matrix_streams(double probability, int32_t seed) {
  return compute::ThresholdStreams(compute::DeviateThreshold(probability), seed);
}

compute::ThresholdStreams competition_matrix_streams(float theta, int32_t seed) {
  // Must stay the same test as the `x <= theta` of draw_competition_matrix, or stream and
  // generator would yield different matrices.
  return compute::ThresholdStreams(compute::DeviateThreshold::at_most(theta), seed);
}

}  // namespace core
