// One random matrix drawn, and one whole Monte Carlo iteration (draw and
// count) with the fast walk and with the straightforward test, for 13 species.
#include <benchmark/benchmark.h>

#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "compute/uniform_deviate.h"
#include "core/random_matrices.h"

namespace {

void BM_DrawNullMatrix(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    core::draw_null_matrix(matrix, generator, seed, 13, 0.5);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawNullMatrix);

void BM_DrawCompetitionMatrix(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    core::draw_competition_matrix(matrix, generator, seed, 13, 0.5f);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawCompetitionMatrix);

// One iteration: a matrix drawn at the fill given in tenths, then its paths
// counted by `count`.
template <class Count>
void iteration(benchmark::State& state, Count count) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  const double fill = static_cast<double>(state.range(0)) / 10;
  for (auto _ : state) {
    compute::CompetitionMatrix matrix;
    core::draw_null_matrix(matrix, generator, seed, 13, fill);
    compute::LengthCounts counts{};
    count(matrix, counts);
    benchmark::DoNotOptimize(counts);
  }
}

void BM_IterationFastWalk(benchmark::State& state) {
  iteration(state, [](const compute::CompetitionMatrix& m, compute::LengthCounts& c) {
    compute::count_paths(m, 13, c);
  });
}
BENCHMARK(BM_IterationFastWalk)->Arg(2)->Arg(5)->Arg(8);

void BM_IterationStraightforwardWalk(benchmark::State& state) {
  iteration(state, [](const compute::CompetitionMatrix& m, compute::LengthCounts& c) {
    compute::PathTestVisitor test{m};
    compute::walk_species_sets(13, test, c);
  });
}
BENCHMARK(BM_IterationStraightforwardWalk)->Arg(2)->Arg(5)->Arg(8);

}  // namespace
