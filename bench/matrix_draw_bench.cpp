// One random matrix drawn, as the analyses draw it (a threshold stream) and
// straightforwardly (the generator compared deviate by deviate), and one whole
// Monte Carlo iteration (draw and count) with the fast and the straightforward
// walk, for 13 species.
#include <benchmark/benchmark.h>

#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "compute/threshold_draw.h"
#include "compute/uniform_deviate.h"
#include "core/random_matrices.h"

namespace {

constexpr int32_t kSpecies = 13;

void BM_DrawNullMatrix(benchmark::State& state) {
  const compute::ThresholdStreams streams = core::null_matrix_streams(0.5, -1);
  compute::ThresholdStream stream = streams(0);
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    core::draw_matrix(matrix, stream, kSpecies);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawNullMatrix);

void BM_DrawNullMatrixWithGenerator(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    core::draw_null_matrix(matrix, generator, seed, kSpecies, 0.5);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawNullMatrixWithGenerator);

void BM_DrawCompetitionMatrix(benchmark::State& state) {
  const compute::ThresholdStreams streams = core::competition_matrix_streams(0.5f, -1);
  compute::ThresholdStream stream = streams(0);
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    core::draw_matrix(matrix, stream, kSpecies);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawCompetitionMatrix);

void BM_DrawCompetitionMatrixWithGenerator(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  compute::CompetitionMatrix matrix;
  for (auto _ : state) {
    core::draw_competition_matrix(matrix, generator, seed, kSpecies, 0.5f);
    benchmark::DoNotOptimize(matrix);
  }
}
BENCHMARK(BM_DrawCompetitionMatrixWithGenerator);

double fill_of(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 10; }

// One iteration as the analyses run it: a matrix drawn by the threshold
// stream at the fill given in tenths, then its paths counted by `count`.
template <class Count>
void iteration(benchmark::State& state, Count count) {
  const compute::ThresholdStreams streams = core::null_matrix_streams(fill_of(state), -1);
  compute::ThresholdStream stream = streams(0);
  for (auto _ : state) {
    compute::CompetitionMatrix matrix;
    core::draw_matrix(matrix, stream, kSpecies);
    compute::LengthCounts counts{};
    count(matrix, counts);
    benchmark::DoNotOptimize(counts);
  }
}

void count_fast(const compute::CompetitionMatrix& m, compute::LengthCounts& c) {
  compute::count_paths(m, kSpecies, c);
}

void BM_IterationFastWalk(benchmark::State& state) { iteration(state, count_fast); }
BENCHMARK(BM_IterationFastWalk)->Arg(2)->Arg(5)->Arg(8);

void BM_IterationStraightforwardWalk(benchmark::State& state) {
  iteration(state, [](const compute::CompetitionMatrix& m, compute::LengthCounts& c) {
    compute::PathTestVisitor test{m};
    compute::walk_species_sets(kSpecies, test, c);
  });
}
BENCHMARK(BM_IterationStraightforwardWalk)->Arg(2)->Arg(5)->Arg(8);

// The iteration with the matrix drawn straightforwardly and the fast walk.
void BM_IterationGeneratorDrawFastWalk(benchmark::State& state) {
  compute::UniformDeviateGenerator generator;
  int32_t seed = -1;
  const double fill = fill_of(state);
  for (auto _ : state) {
    compute::CompetitionMatrix matrix;
    core::draw_null_matrix(matrix, generator, seed, kSpecies, fill);
    compute::LengthCounts counts{};
    count_fast(matrix, counts);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_IterationGeneratorDrawFastWalk)->Arg(2)->Arg(5)->Arg(8);

}  // namespace
