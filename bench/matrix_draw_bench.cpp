// One random matrix drawn, and one whole Monte Carlo iteration (draw and
// count) with the fast walk and with the straightforward test, for 13 species.
#include <benchmark/benchmark.h>

#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "compute/uniform_deviate.h"
#include "kadris/monte_carlo_probabilities.h"
#include "veltor/draw_competition_matrix.h"

namespace {

void BM_DrawNullMatrix(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    kadris::draw_null_matrix(matrix, generator, seed, 13, 0.5);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawNullMatrix);

void BM_DrawCompetitionMatrix(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    veltor::draw_competition_matrix(matrix, generator, seed, 13, 0.5f);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawCompetitionMatrix);

// Arg: fill in tenths.
void BM_IterationFastWalk(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  const double fill = static_cast<double>(state.range(0)) / 10;
  for (auto _ : state) {
    compute::CompetitionMatrix matrix;
    kadris::draw_null_matrix(matrix, generator, seed, 13, fill);
    compute::LengthCounts counts;
    compute::count_paths(matrix, 13, counts);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_IterationFastWalk)->Arg(2)->Arg(5)->Arg(8);

void BM_IterationStraightforwardWalk(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  const double fill = static_cast<double>(state.range(0)) / 10;
  for (auto _ : state) {
    compute::CompetitionMatrix matrix;
    kadris::draw_null_matrix(matrix, generator, seed, 13, fill);
    compute::LengthCounts counts{};
    compute::PathTestVisitor test{matrix, compute::kNoListing};
    compute::walk_species_sets(13, test, counts);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_IterationStraightforwardWalk)->Arg(2)->Arg(5)->Arg(8);

}  // namespace
