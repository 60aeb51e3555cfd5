// The costs of communities beyond 32 species, and of the observed count at
// every size: the count of an observed matrix (complete hierarchies, ones
// with 1, 3 and 10 reversed pairs, random matrices) for 16 to 256 species,
// one Monte Carlo iteration (draw into row masks, wins, count) at 64 species
// and fill 0.5 and at 151 species and fill 0.08, and its parts; and the
// counts limited to the lengths 1 to 4 of random tournaments, observed and
// random, up to 256 species, which are to take well under a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compute/threshold_draw.h"
#include "compute/wide_path_count.h"
#include "compute/wide_wins.h"
#include "core/competition_table.h"
#include "core/path_analysis.h"
#include "core/random_matrices.h"

namespace {

uint64_t next_random(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state >> 11;
}

// A complete hierarchy 1 > 2 > ... > n with `reversals` pairs, drawn with a
// fixed seed, turned round.
core::CompetitionTable near_complete(int32_t n, int32_t reversals) {
  core::CompetitionTable table(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) table(i, j) = 1;
  }
  uint64_t state = 2026;
  for (int32_t r = 0; r < reversals; ++r) {
    int32_t i = static_cast<int32_t>(next_random(state) % static_cast<uint64_t>(n)) + 1;
    int32_t j = static_cast<int32_t>(next_random(state) % static_cast<uint64_t>(n)) + 1;
    if (i == j) j = i % n + 1;
    std::swap(table(i, j), table(j, i));
  }
  return table;
}

core::CompetitionTable random_table(int32_t n, double fill) {
  core::CompetitionTable table(n);
  uint64_t state = 0x5DEECE66Dull;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      table(i, j) = i != j && static_cast<double>(next_random(state)) * 0x1.0p-53 <= fill ? 1 : 0;
    }
  }
  return table;
}

// The observed count as the analysis runs it, with no path listed.
void observed_count(benchmark::State& state, const core::CompetitionTable& table) {
  for (auto _ : state) {
    const core::ObservedPaths observed = core::observe_paths(table, 0);
    benchmark::DoNotOptimize(observed.found);
  }
}

// range(0): species; range(1): reversed pairs (-1: a random matrix of fill
// range(2) / 100).
void BM_ObservedCount(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const auto reversals = static_cast<int32_t>(state.range(1));
  const core::CompetitionTable table =
      reversals >= 0 ? near_complete(n, reversals) : random_table(n, static_cast<double>(state.range(2)) / 100.0);
  observed_count(state, table);
}

void ObservedCases(benchmark::internal::Benchmark* b) {
  for (const int64_t n : {16, 32, 64, 128, 256}) {
    for (const int64_t reversals : {0, 1, 3, 10}) b->Args({n, reversals, 0});
    for (const int64_t fill : {5, 20, 50}) b->Args({n, -1, fill});
  }
}

// A round robin read by the majority rule: every pair decided at random.
core::CompetitionTable random_tournament(int32_t n) {
  core::CompetitionTable table(n);
  uint64_t state = static_cast<uint64_t>(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) ((next_random(state) >> 20) % 2 == 0 ? table(i, j) : table(j, i)) = 1;
  }
  return table;
}

// The observed count of a random tournament of range(0) species up to the
// length range(1) (0: every length).
void BM_TournamentCount(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const int32_t longest = state.range(1) == 0 ? core::kEveryLength : static_cast<int32_t>(state.range(1));
  const core::CompetitionTable table = random_tournament(n);
  for (auto _ : state) {
    const core::ObservedPaths observed = core::observe_paths(table, 0, {}, longest);
    benchmark::DoNotOptimize(observed.found);
  }
}

// One Monte Carlo iteration of a wide community, as the tally loop runs it.
// range(0): species; range(1): fill in thousandths; range(2): the longest
// length counted (0: every length).
template <int Words>
void BM_WideIteration(benchmark::State& state) {
  const int32_t longest = state.range(2) == 0 ? core::kEveryLength : static_cast<int32_t>(state.range(2));
  const auto n = static_cast<int32_t>(state.range(0));
  const compute::ThresholdStreams streams(compute::DeviateThreshold(static_cast<double>(state.range(1)) / 1000.0),
                                          core::kProgramSeed);
  compute::ThresholdStream stream = streams(0);
  compute::WideMaskRows<Words> ones;
  compute::HugeLengthCounts counts;
  for (auto _ : state) {
    stream.draw_ones(ones, n);
    compute::count_wide_paths(compute::wins_of_ones(ones, n), n, counts, longest);
    benchmark::DoNotOptimize(counts);
  }
  state.SetItemsProcessed(state.iterations());
}

// The draw alone, and the wins of a drawn matrix alone.
template <int Words>
void BM_WideDraw(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const compute::ThresholdStreams streams(compute::DeviateThreshold(static_cast<double>(state.range(1)) / 1000.0),
                                          core::kProgramSeed);
  compute::ThresholdStream stream = streams(0);
  compute::WideMaskRows<Words> ones;
  for (auto _ : state) {
    stream.draw_ones(ones, n);
    benchmark::DoNotOptimize(ones);
  }
}

template <int Words>
void BM_WideWins(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const compute::ThresholdStreams streams(compute::DeviateThreshold(0.5), core::kProgramSeed);
  compute::ThresholdStream stream = streams(0);
  compute::WideMaskRows<Words> ones;
  stream.draw_ones(ones, n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(compute::wins_of_ones(ones, n));
  }
}

}  // namespace

BENCHMARK(BM_ObservedCount)->Apply(ObservedCases)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WideIteration, 1)->Args({64, 500, 0})->Args({64, 200, 0})->Args({64, 50, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WideIteration, 2)->Args({128, 50, 0})->Args({128, 200, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WideIteration, 3)->Args({151, 80, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WideIteration, 4)->Args({256, 50, 0})->Args({256, 200, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WideIteration, 4)->Args({256, 500, 4})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TournamentCount)
    ->Args({48, 0})->Args({96, 0})->Args({112, 0})
    ->Args({48, 4})->Args({96, 4})->Args({128, 4})->Args({160, 4})->Args({256, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WideDraw, 1)->Args({64, 500})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WideDraw, 3)->Args({151, 80})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_WideWins, 3)->Args({151, 0})->Unit(benchmark::kMicrosecond);
