// The three randomisation tests of the dominance indices, each with 10,000
// random tables of a group of 151 individuals on one thread: every pair seen
// 1 to 20 times (the most work for the steepness), or a sparse group like the
// largest of a published archive (8% of the pairs seen once).
#include <benchmark/benchmark.h>

#include <random>

#include "core/index_tables.h"
#include "core/index_tests.h"

namespace {

core::WinCounts group(bool dense) {
  std::mt19937_64 bits(151);
  core::WinCounts wins(151);
  for (int32_t i = 1; i <= 151; ++i) {
    for (int32_t j = i + 1; j <= 151; ++j) {
      if (dense) {
        const auto n = static_cast<int64_t>(1 + bits() % 20);
        wins(i, j) = static_cast<int64_t>(bits() % static_cast<uint64_t>(n + 1));
        wins(j, i) = n - wins(i, j);
      } else if (bits() % 1000 < 164) {
        (bits() % 10 < 9 ? wins(i, j) : wins(j, i)) = 1;
      }
    }
  }
  return wins;
}

core::IndexSettings ten_thousand() {
  core::IndexSettings settings;
  settings.iterations = 10000;
  return settings;
}

void BM_TriadTest151(benchmark::State& state) {
  const core::WinCounts wins = group(state.range(0) != 0);
  const core::TriadCount observed = core::count_triads(wins);
  for (auto _ : state) benchmark::DoNotOptimize(core::triad_test(wins, observed.transitive, ten_thousand(), {}));
}
BENCHMARK(BM_TriadTest151)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LinearityTest151(benchmark::State& state) {
  const core::WinCounts wins = group(state.range(0) != 0);
  const int64_t observed = core::observed_linearity(wins).total;
  for (auto _ : state) benchmark::DoNotOptimize(core::linearity_test(151, observed, ten_thousand(), {}));
}
BENCHMARK(BM_LinearityTest151)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SteepnessTest151(benchmark::State& state) {
  const core::WinCounts wins = group(state.range(0) != 0);
  const double observed = *core::steepness(wins, core::ScoreMethod::pij);
  for (auto _ : state) benchmark::DoNotOptimize(core::steepness_test(wins, observed, ten_thousand(), {}));
}
BENCHMARK(BM_SteepnessTest151)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
