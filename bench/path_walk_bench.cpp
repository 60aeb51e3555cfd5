// Cost per random matrix of counting its strongly transitive paths: for 13
// species the walk with the incremental test against the walk with the full
// test, and the masks the incremental test starts from; for wide matrices of
// 16 to 32 species the incremental walk from the matrix and from row masks,
// and the deep walk of a complete hierarchy.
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
using compute::WideCompetitionMatrix;
using compute::WideCompetitionRows;
using compute::WideLengthCounts;

constexpr int32_t kSpecies = 13;
constexpr int kMatrices = 1024;

// Every entry off the diagonal of the leading n x n block is 1 with
// probability `fill`.
template <class Matrix = CompetitionMatrix>
std::vector<Matrix> random_matrices(double fill, int32_t n = kSpecies) {
  std::vector<Matrix> matrices(kMatrices);
  uint64_t state = 0x5DEECE66Dull;
  for (Matrix& a : matrices) {
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) {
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

// Wide matrices: the arguments are the species count and the fill in tenths.
int32_t species_of(const benchmark::State& state) { return static_cast<int32_t>(state.range(0)); }
double wide_fill_of(const benchmark::State& state) { return static_cast<double>(state.range(1)) / 10.0; }

void BM_CountWidePaths(benchmark::State& state) {
  const int32_t n = species_of(state);
  const std::vector<WideCompetitionMatrix> matrices = random_matrices<WideCompetitionMatrix>(wide_fill_of(state), n);
  WideLengthCounts counts{};
  int next = 0;
  for (auto _ : state) {
    compute::count_paths(matrices[next], n, counts);
    benchmark::DoNotOptimize(counts);
    next = (next + 1) % kMatrices;
  }
  state.SetItemsProcessed(state.iterations());
}

// The same matrices handed over as row masks.
void BM_CountWidePathsFromRows(benchmark::State& state) {
  const int32_t n = species_of(state);
  std::vector<WideCompetitionRows> rows(kMatrices);
  const std::vector<WideCompetitionMatrix> matrices = random_matrices<WideCompetitionMatrix>(wide_fill_of(state), n);
  for (int m = 0; m < kMatrices; ++m) {
    for (int32_t i = 1; i <= n; ++i) {
      rows[m][i - 1] = 0;
      for (int32_t j = 1; j <= n; ++j) {
        rows[m][i - 1] |= static_cast<uint32_t>(matrices[m](i, j)) << (j - 1);
      }
    }
  }
  WideLengthCounts counts{};
  int next = 0;
  for (auto _ : state) {
    compute::count_paths(rows[next], n, counts);
    benchmark::DoNotOptimize(counts);
    next = (next + 1) % kMatrices;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WideIncrementalMasks(benchmark::State& state) {
  const std::vector<WideCompetitionMatrix> matrices = random_matrices<WideCompetitionMatrix>(0.5, 32);
  int next = 0;
  for (auto _ : state) {
    compute::WideIncrementalPathTest test(matrices[next], 32);
    benchmark::DoNotOptimize(test);
    next = (next + 1) % kMatrices;
  }
  state.SetItemsProcessed(state.iterations());
}

// Every set of a complete hierarchy of n species passes: 2^n - n - 1 paths,
// reported as items.
void BM_CountWideHierarchy(benchmark::State& state) {
  const int32_t n = species_of(state);
  WideCompetitionMatrix a;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      a(i, j) = 1;
    }
  }
  WideLengthCounts counts{};
  for (auto _ : state) {
    compute::count_paths(a, n, counts);
    benchmark::DoNotOptimize(counts);
  }
  state.SetItemsProcessed(state.iterations() * ((int64_t{1} << n) - n - 1));
}

// Argument: the fill in tenths.
BENCHMARK(BM_CountPathsIncremental)->Arg(2)->Arg(5)->Arg(8);
BENCHMARK(BM_CountPathsFullTest)->Arg(2)->Arg(5)->Arg(8);
BENCHMARK(BM_IncrementalMasks)->Arg(5);
BENCHMARK(BM_CountWidePaths)->ArgsProduct({{16, 20, 24, 28, 32}, {5}})->ArgsProduct({{20, 32}, {2, 8}});
BENCHMARK(BM_CountWidePathsFromRows)->ArgsProduct({{16, 32}, {5}});
BENCHMARK(BM_WideIncrementalMasks);
BENCHMARK(BM_CountWideHierarchy)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
