// Cost per random 13-species matrix of counting its strongly transitive paths:
// the walk with the incremental test against the walk with the full test, and
// the masks the incremental test starts from.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "compute/competition_matrix.h"
#include "compute/incremental_paths.h"
#include "compute/path_counting.h"
#include "compute/set_walk.h"

namespace {

using compute::CompetitionMatrix;
using compute::LengthCounts;

constexpr int32_t kSpecies = 13;
constexpr int kMatrices = 1024;

// Every entry off the diagonal is 1 with probability `fill`.
std::vector<CompetitionMatrix> random_matrices(double fill) {
  std::vector<CompetitionMatrix> matrices(kMatrices);
  uint64_t state = 0x5DEECE66Dull;
  for (CompetitionMatrix& a : matrices) {
    for (int32_t i = 1; i <= kSpecies; ++i) {
      for (int32_t j = 1; j <= kSpecies; ++j) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double u = static_cast<double>(state >> 11) * 0x1.0p-53;
        a(i, j) = i != j && u <= fill ? 1 : 0;
      }
    }
  }
  return matrices;
}

double fill_of(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 10.0; }

void BM_CountPathsIncremental(benchmark::State& state) {
  const std::vector<CompetitionMatrix> matrices = random_matrices(fill_of(state));
  LengthCounts counts{};
  int next = 0;
  for (auto _ : state) {
    compute::count_paths(matrices[next], kSpecies, counts);
    benchmark::DoNotOptimize(counts);
    next = (next + 1) % kMatrices;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CountPathsFullTest(benchmark::State& state) {
  const std::vector<CompetitionMatrix> matrices = random_matrices(fill_of(state));
  LengthCounts counts{};
  int next = 0;
  for (auto _ : state) {
    counts.fill(0);
    compute::PathTestVisitor test{matrices[next]};
    compute::walk_species_sets(kSpecies, test, counts);
    benchmark::DoNotOptimize(counts);
    next = (next + 1) % kMatrices;
  }
  state.SetItemsProcessed(state.iterations());
}

// The win and loss masks alone, which every count starts with.
void BM_IncrementalMasks(benchmark::State& state) {
  const std::vector<CompetitionMatrix> matrices = random_matrices(fill_of(state));
  int next = 0;
  for (auto _ : state) {
    compute::IncrementalPathTest test(matrices[next], kSpecies);
    benchmark::DoNotOptimize(test);
    next = (next + 1) % kMatrices;
  }
  state.SetItemsProcessed(state.iterations());
}

// Argument: the fill in tenths.
BENCHMARK(BM_CountPathsIncremental)->Arg(2)->Arg(5)->Arg(8);
BENCHMARK(BM_CountPathsFullTest)->Arg(2)->Arg(5)->Arg(8);
BENCHMARK(BM_IncrementalMasks)->Arg(5);

}  // namespace
