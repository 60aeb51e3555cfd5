// What a threshold stream costs besides its matrices: the threshold search and
// the outcome tables of a run, the slot table built once per program, the
// stream of a chunk found from its first call, and outcomes taken one at a
// time.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "compute/deviate_threshold.h"
#include "compute/generator_position.h"
#include "compute/sequence_cycles.h"
#include "compute/threshold_draw.h"

namespace {

void BM_ThresholdSearch(benchmark::State& state) {
  double limit = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(limit);
    benchmark::DoNotOptimize(compute::DeviateThreshold(limit).key());
  }
}
BENCHMARK(BM_ThresholdSearch);

void BM_OutcomeTablesOfARun(benchmark::State& state) {
  for (auto _ : state) {
    const compute::ThresholdTables tables(compute::DeviateThreshold(0.5));
    benchmark::DoNotOptimize(tables.sequence1_outcomes());
  }
}
BENCHMARK(BM_OutcomeTablesOfARun)->Unit(benchmark::kMicrosecond);

void BM_SlotCycle(benchmark::State& state) {
  for (auto _ : state) {
    const compute::SlotCycle cycle;
    benchmark::DoNotOptimize(cycle.slot_indices());
  }
}
BENCHMARK(BM_SlotCycle)->Unit(benchmark::kMicrosecond);

// A chunk's stream as the analyses make it. Argument: calls before the chunk.
void BM_StreamOfAChunk(benchmark::State& state) {
  const compute::ThresholdStreams streams(compute::DeviateThreshold(0.5), -1);
  for (auto _ : state) benchmark::DoNotOptimize(streams(state.range(0)));
}
BENCHMARK(BM_StreamOfAChunk)->Arg(84500)->Arg(168999831);

// The same through the generator positioned at the call.
void BM_StreamFromGeneratorPosition(benchmark::State& state) {
  const compute::ThresholdTables tables(compute::DeviateThreshold(0.5));
  for (auto _ : state) {
    compute::ThresholdStream stream(tables, compute::generator_after_calls(state.range(0)));
    benchmark::DoNotOptimize(stream);
  }
}
BENCHMARK(BM_StreamFromGeneratorPosition)->Arg(84500)->Arg(168999831);

void BM_OneOutcome(benchmark::State& state) {
  const compute::ThresholdStreams streams(compute::DeviateThreshold(0.5), -1);
  compute::ThresholdStream stream = streams(0);
  for (auto _ : state) benchmark::DoNotOptimize(stream.next());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneOutcome);

}  // namespace
