// Speed of the uniform deviate generator: one deviate, the 169 deviates of one
// 13-species random matrix, positioning the generator far into the stream, and
// the stream of 13-species matrices drawn by the parallel iterations.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>

#include "compute/generator_position.h"
#include "compute/parallel_iterations.h"
#include "compute/uniform_deviate.h"

namespace {

using compute::UniformDeviateGenerator;

void BM_OneDeviate(benchmark::State& state) {
  UniformDeviateGenerator generator;
  int32_t seed = -1;
  // Generator and seed are set up once outside the loop, so the timing leaves out construction and
  // the draws run on from one iteration to the next.
  for (auto _ : state) benchmark::DoNotOptimize(generator.next(seed));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneDeviate);

void BM_OneDeviateOfTheProgramGenerator(benchmark::State& state) {
  // This generator outlives the function, so it is reset first; otherwise the run would start from
  // whatever state earlier calls left.
  compute::reset_uniform_deviate();
  int32_t seed = -1;
  for (auto _ : state) benchmark::DoNotOptimize(compute::uniform_deviate(seed));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneDeviateOfTheProgramGenerator);

void BM_ThirteenSpeciesBlock(benchmark::State& state) {
  UniformDeviateGenerator generator;
  int32_t seed = -1;
  std::array<std::array<float, 13>, 13> block{};
  for (auto _ : state) {
    for (auto& row : block) {
      for (float& cell : row) cell = generator.next(seed);
    }
    benchmark::DoNotOptimize(block);
  }
  // Items are deviates, 13 x 13 = 169 per pass with the diagonal included, so the rate compares
  // directly with BM_OneDeviate.
  state.SetItemsProcessed(state.iterations() * 169);
}
BENCHMARK(BM_ThirteenSpeciesBlock);

void BM_PositionAtCallCount(benchmark::State& state) {
  const int64_t calls = state.range(0);
  for (auto _ : state) benchmark::DoNotOptimize(compute::generator_after_calls(calls));
}
// 84500 is 500 x 169 and 168999831 is 999999 x 169: the calls made before the 501st and the
// millionth 13-species matrix.
BENCHMARK(BM_PositionAtCallCount)->Arg(500)->Arg(84500)->Arg(168999831);

void BM_JumpAheadOneSequence(benchmark::State& state) {
  int32_t x = 54774;
  for (auto _ : state) {
    // Each jump starts from the previous result, so the calls form a dependent chain and cannot
    // overlap or be hoisted out of the loop.
    x = compute::jump_ahead(compute::kSequence1, x, 168999831);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_JumpAheadOneSequence);

// Integer addition gives the same total in whatever order partial tallies are merged. One pass
// adds at most 16.9 million 32-bit values, under 2^57, so the sum cannot wrap.
struct DeviateSum {
  uint64_t sum = 0;
  DeviateSum& operator+=(const DeviateSum& other) {
    sum += other.sum;
    return *this;
  }
};

void BM_ThirteenSpeciesStreamOnThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  constexpr int32_t kIterations = 100000;
  for (auto _ : state) {
    DeviateSum total;
    compute::RunControl control;
    control.threads = threads;
    compute::run_iterations<compute::GeneratorPosition>(
        kIterations, 169, -1, control, total, [](int32_t, compute::GeneratorPosition& stream, DeviateSum& tally) {
          // Summing the bit patterns keeps the tally exact, where adding floats would round
          // differently with the grouping.
          for (int k = 0; k < 169; ++k) tally.sum += std::bit_cast<uint32_t>(stream.generator.next(stream.seed));
        });
    benchmark::DoNotOptimize(total.sum);
  }
  state.SetItemsProcessed(state.iterations() * kIterations * 169);
}
// Wall-clock time is needed because CPU time covers the main thread by default and would miss work
// done on others.
BENCHMARK(BM_ThirteenSpeciesStreamOnThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
