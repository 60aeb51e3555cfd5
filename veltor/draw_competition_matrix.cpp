// Drawing a random competition matrix (see draw_competition_matrix.h).
#include "veltor/draw_competition_matrix.h"

namespace veltor {
namespace {

// The drawing order fixes which matrices a seed yields: row by row, the
// diagonal included, so that every matrix takes exactly n * n deviates.
template <class NextDeviate>
void draw(compute::CompetitionMatrix& matrix, int32_t n, float theta, NextDeviate&& next_deviate) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      const float x = next_deviate();
      matrix(i, j) = x <= theta ? 1 : 0;
    }
  }
  for (int32_t i = 1; i <= n; ++i) matrix(i, i) = 0;
}

}  // namespace

void draw_competition_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                             int32_t& seed, int32_t n, float theta) {
  draw(matrix, n, theta, [&] { return generator.next(seed); });
}

void draw_competition_matrix(compute::CompetitionMatrix& matrix, int32_t& seed, int32_t n, float theta) {
  draw(matrix, n, theta, [&] { return compute::uniform_deviate(seed); });
}

}  // namespace veltor
