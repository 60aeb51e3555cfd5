// The Monte Carlo loop on one thread with each generator: draw and count a
// run of random matrices under the cells null (the classic stream against
// the counter-based words) and under dyads, for communities of 13, 32, 64 and
// 151 species.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/null_model.h"
#include "core/random_tallies.h"

namespace {

constexpr int32_t kMatricesPerRun = 1000;

core::RunControl one_thread() {
  core::RunControl control;
  control.threads = 1;
  return control;
}

double fill_of(int32_t n) { return n <= 13 ? 0.5 : n <= 32 ? 0.3 : 0.05; }

void run_cells(benchmark::State& state, core::Generator generator) {
  const auto n = static_cast<int32_t>(state.range(0));
  const core::NullPolicy policy = core::NullPolicy::cells(n, fill_of(n));
  const core::Sampling sampling{generator, core::NullModel::cells, -1, 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::tally_null_matrices(policy, sampling, kMatricesPerRun, one_thread()));
  }
  state.SetItemsProcessed(state.iterations() * kMatricesPerRun);
}

void BM_CellsClassic(benchmark::State& state) { run_cells(state, core::Generator::classic); }
void BM_CellsPhilox(benchmark::State& state) { run_cells(state, core::Generator::philox); }
BENCHMARK(BM_CellsClassic)->Arg(13)->Arg(32)->Arg(64)->Arg(151)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsPhilox)->Arg(13)->Arg(32)->Arg(64)->Arg(151)->Unit(benchmark::kMillisecond);

// A complete tournament of n (the upper triangle won): every pair decided.
void run_dyads(benchmark::State& state, core::Generator generator) {
  const auto n = static_cast<int32_t>(state.range(0));
  core::CompetitionTable table(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) table(i, j) = 1;
  }
  const core::NullPolicy policy = core::NullPolicy::dyads(table);
  const core::Sampling sampling{generator, core::NullModel::dyads, -1, 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::tally_null_matrices(policy, sampling, kMatricesPerRun, one_thread()));
  }
  state.SetItemsProcessed(state.iterations() * kMatricesPerRun);
}

void BM_DyadsClassic(benchmark::State& state) { run_dyads(state, core::Generator::classic); }
void BM_DyadsPhilox(benchmark::State& state) { run_dyads(state, core::Generator::philox); }
BENCHMARK(BM_DyadsClassic)->Arg(13)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DyadsPhilox)->Arg(13)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
