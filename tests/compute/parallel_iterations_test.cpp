// Tests of the parallel iteration engine: the same tallies as one thread for
// every thread count, chunk size and seed, the progress reports, the clean
// stop when something throws, the cancellation flag and the poll, and the
// thread count setting.
#include "compute/parallel_iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "compute/competition_matrix.h"
#include "tests/support/dialogue_harness.h"

namespace compute {
namespace {

// A tally as large as the per-length tables of the real simulations: a
// histogram of every deviate, a histogram of each iteration's first deviate,
// and an order-sensitive checksum of which deviate went to which iteration.
struct ToyTally {
  std::array<int32_t, kMaxLength * kMaxSetsOfOneSize> deviate_histogram{};
  std::array<int32_t, 64> first_deviate_histogram{};
  // A sum modulo 2^64 of one mixed term per deviate. The order of adding does not matter, but each
  // term depends on the iteration and the place of its deviate.
  uint64_t checksum = 0;
  int64_t iteration_sum = 0;
  int32_t iterations = 0;

  // Every field is joined by addition, so partial tallies give the same total in whatever order
  // they are merged.
  ToyTally& operator+=(const ToyTally& other) {
    for (size_t i = 0; i < deviate_histogram.size(); ++i) deviate_histogram[i] += other.deviate_histogram[i];
    for (size_t i = 0; i < first_deviate_histogram.size(); ++i) {
      first_deviate_histogram[i] += other.first_deviate_histogram[i];
    }
    checksum += other.checksum;
    iteration_sum += other.iteration_sum;
    iterations += other.iterations;
    return *this;
  }
  friend bool operator==(const ToyTally&, const ToyTally&) = default;
};

// Scrambles a term before it is summed. The place lies in the bits above 32 and the deviate in
// those below, so unmixed terms would add up to the same checksum even if two deviates had changed
// places.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Draws exactly `deviates` numbers, moving the generator and the seed on together. A chunk that
// starts at iteration i therefore needs the stream as it stands after (i - 1) * deviates draws.
void toy_iteration(int32_t iteration, int32_t deviates, UniformDeviateGenerator& generator, int32_t& seed,
                   ToyTally& tally) {
  for (int32_t k = 0; k < deviates; ++k) {
    // The bit pattern is tallied instead of the value, so the comparison is exact and a change in
    // a single bit of one deviate shows.
    const uint32_t b = std::bit_cast<uint32_t>(generator.next(seed));
    if (k == 0) ++tally.first_deviate_histogram[(b >> 17) & 63];
    ++tally.deviate_histogram[b % tally.deviate_histogram.size()];
    // The iteration sits from bit 40 up and k in bits 32 to 39, so places stay distinct as long as
    // k is below 256; the tests here draw at most 169 deviates.
    const uint64_t place = (uint64_t{static_cast<uint32_t>(iteration)} << 40) ^
                           (uint64_t{static_cast<uint32_t>(k)} << 32);
    tally.checksum += mix(place ^ b);
  }
  tally.iteration_sum += iteration;
  ++tally.iterations;
}

// One generator, every iteration in order, no engine.
std::unique_ptr<ToyTally> reference_tally(int32_t count, int32_t deviates) {
  auto tally = std::make_unique<ToyTally>();
  UniformDeviateGenerator generator;
  // The same starting seed as the default of run_toy_in_chunks, without which the totals could not
  // agree.
  int32_t seed = -1;
  for (int32_t i = 1; i <= count; ++i) toy_iteration(i, deviates, generator, seed, *tally);
  return tally;
}

// Something already in the total, which the run must add to.
std::unique_ptr<ToyTally> earlier_total() {
  // The tally is kept on the heap because of its large histogram. Fields of three kinds start
  // above zero, so a run that overwrote the total instead of adding to it would be noticed.
  auto tally = std::make_unique<ToyTally>();
  tally->checksum = 0xDEADBEEF;
  tally->iterations = 3;
  tally->deviate_histogram[5] = 11;
  return tally;
}

std::unique_ptr<ToyTally> expected_total(int32_t count, int32_t deviates) {
  auto total = earlier_total();
  *total += *reference_tally(count, deviates);
  return total;
}

// Written without a lock, which relies on the reports coming on the calling thread; the flag
// records whether they did.
struct ProgressLog {
  std::vector<int32_t> iterations;
  bool all_on_calling_thread = true;
};

auto toy_iterate(int32_t deviates) {
  return [deviates](int32_t iteration, UniformDeviateGenerator& generator, int32_t& seed, ToyTally& tally) {
    toy_iteration(iteration, deviates, generator, seed, tally);
  };
}

auto logging_progress(ProgressLog& log) {
  // The thread that builds the callback is taken as the caller, so build it on the thread that
  // starts the run. The log is held by reference and must outlive that run.
  const std::thread::id caller = std::this_thread::get_id();
  return [&log, caller](int32_t iteration) {
    log.iterations.push_back(iteration);
    if (std::this_thread::get_id() != caller) log.all_on_calling_thread = false;
  };
}

std::vector<int32_t> expected_progress(int32_t count) {
  std::vector<int32_t> expected;
  for (int32_t i = 1; i <= count; ++i) {
    // The quotient steps up just at the multiples of 500: a count of 499 expects no report, 500
    // expects one, and 1234 expects 500 and 1000.
    if (i / 500 > (i - 1) / 500) expected.push_back(i);
  }
  return expected;
}

int running_threads() {
  int n = 0;
  // On Linux this directory has one entry for each thread of the process, the calling thread
  // included.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Whether the process is back to `baseline` threads. A joined thread has
// finished running, but the kernel may list its task for a moment longer; a
// worker that was never joined would stay listed.
bool threads_back_to(int baseline) {
  // Up to 200 looks, 5 ms apart, so a leftover thread makes the check fail after about a second.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (running_threads() == baseline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return running_threads() == baseline;
}

// The engine with a stream that is the generator and its seed, and the
// toy iteration's argument order.
template <class Iterate, class Progress>
void run_toy_in_chunks(int32_t count, int32_t deviates, int threads, int32_t chunk, ToyTally& total,
                       Iterate&& iterate, Progress&& progress, int32_t seed = -1) {
  RunControl control;
  control.threads = threads;
  control.progress = progress;
  // GeneratorPosition carries the generator and its seed as one stream. The lambda takes them
  // apart again, so the tests can hand in callbacks with the argument order of toy_iteration.
  run_iterations_in_chunks<GeneratorPosition>(
      count, deviates, seed, control, chunk, total,
      [&iterate](int32_t iteration, GeneratorPosition& stream, ToyTally& tally) {
        iterate(iteration, stream.generator, stream.seed, tally);
      });
}

template <class Iterate, class Progress>
void run_toy(int32_t count, int32_t deviates, int threads, ToyTally& total, Iterate&& iterate,
             Progress&& progress) {
  run_toy_in_chunks(count, deviates, threads, chunk_iterations(deviates), total, iterate, progress);
}

TEST(ParallelIterations, SameTotalsAsOneThreadForEveryThreadCount) {
  // The configured count is added to the fixed ones, so the setting used on this machine is
  // covered as well.
  const int thread_counts[] = {1, 2, 3, 7, configured_thread_count()};
  for (const int32_t deviates : {4, 169}) {
    // Zero and -5 must leave the total and the log untouched, and 499 and 500 lie on either side
    // of the first report. With 4 deviates a chunk is 16500 iterations, so only 20011 fills more
    // than one: 16500 and 3511.
    for (const int32_t count : {0, -5, 1, 499, 500, 1234, 20011}) {
      const auto expected = expected_total(count, deviates);
      for (const int threads : thread_counts) {
        SCOPED_TRACE(testing::Message() << deviates << " deviates, " << count << " iterations, " << threads
                                        << " threads");
        auto total = earlier_total();
        ProgressLog log;
        run_toy(count, deviates, threads, *total, toy_iterate(deviates), logging_progress(log));
        EXPECT_TRUE(*total == *expected);
        EXPECT_EQ(total->iterations, 3 + std::max(count, 0));
        EXPECT_EQ(log.iterations, expected_progress(count));
        EXPECT_TRUE(log.all_on_calling_thread);
      }
    }
  }
}

TEST(ParallelIterations, SameTotalsForAnyChunkSize) {
  const int32_t count = 5003;
  for (const int32_t deviates : {4, 169}) {
    const auto expected = expected_total(count, deviates);
    // A chunk of 1 makes every iteration its own piece of work, 499 to 501 put chunk ends just
    // beside the reports, and 100000 puts the whole run in a single chunk.
    for (const int32_t chunk : {1, 7, 499, 500, 501, 4096, 100000}) {
      for (const int threads : {2, 3, 7}) {
        SCOPED_TRACE(testing::Message() << deviates << " deviates, chunks of " << chunk << ", " << threads
                                        << " threads");
        auto total = earlier_total();
        ProgressLog log;
        run_toy_in_chunks(count, deviates, threads, chunk, *total, toy_iterate(deviates), logging_progress(log));
        EXPECT_TRUE(*total == *expected);
        EXPECT_EQ(log.iterations, expected_progress(count));
      }
    }
  }
}

// A stream maker is asked once for the stream at the first deviate of each
// chunk, and its streams give the totals of one generator.
TEST(ParallelIterations, StreamMakerIsAskedForEveryChunkStart) {
  const int32_t count = 5003;
  for (const int32_t deviates : {4, 169}) {
    const auto expected = expected_total(count, deviates);
    for (const int32_t chunk : {1, 500, 777, 100000}) {
      for (const int threads : {1, 3, 7}) {
        SCOPED_TRACE(testing::Message() << deviates << " deviates, chunks of " << chunk << ", " << threads
                                        << " threads");
        // Several workers may ask for streams at once, so the list of requests is guarded.
        std::mutex mutex;
        std::vector<int64_t> asked;
        auto make_stream = [&](int64_t calls) {
          std::lock_guard lock(mutex);
          asked.push_back(calls);
          // The position reached after `calls` draws from seed -1, the point at which a single
          // generator would begin this chunk.
          return generator_after_calls(calls, -1);
        };
        RunControl control;
        control.threads = threads;
        auto total = earlier_total();
        run_iterations_in_chunks_with(count, deviates, control, chunk, make_stream, *total,
                                      [deviates](int32_t iteration, GeneratorPosition& stream, ToyTally& tally) {
                                        toy_iteration(iteration, deviates, stream.generator, stream.seed, tally);
                                      });
        EXPECT_TRUE(*total == *expected);
        // Workers reach their chunks in no fixed order, so only the set of requests and their
        // number are compared.
        std::sort(asked.begin(), asked.end());
        std::vector<int64_t> starts;
        // One thread, or one chunk holding the whole run, needs a single stream from the very
        // beginning.
        if (threads == 1 || chunk >= count) {
          starts.push_back(0);
        } else {
          // With chunks of 500 and 4 deviates the second chunk begins at iteration 501, after 500
          // * 4 = 2000 draws.
          for (int64_t first = 1; first <= count; first += chunk) starts.push_back((first - 1) * deviates);
        }
        EXPECT_EQ(asked, starts);
      }
    }
  }
}

TEST(ParallelIterations, ChunksAreWholeProgressIntervalsWithEnoughDeviates) {
  // 500 iterations of 169 deviates make 84500 draws, already enough. With 4 deviates 65536 draws
  // take 16384 iterations, rounded up to the next whole interval, 16500.
  EXPECT_EQ(chunk_iterations(169), 500);
  EXPECT_EQ(chunk_iterations(4), 16500);
  for (int32_t deviates = 1; deviates <= 169; ++deviates) {
    const int32_t chunk = chunk_iterations(deviates);
    EXPECT_EQ(chunk % kProgressInterval, 0) << deviates;
    EXPECT_GE(int64_t{chunk} * deviates, 65536) << deviates;
    // One interval fewer would fall short of 65536 draws, so the chunk is the smallest that meets
    // both rules.
    EXPECT_LT(int64_t{chunk - kProgressInterval} * deviates, 65536) << deviates;
  }
  // With no deviates there is no amount of work to divide by, yet a chunk must still hold at least
  // one iteration for a run to move on.
  EXPECT_GT(chunk_iterations(0), 0);
}

TEST(ParallelIterations, ProgressComesOnceEveryEarlierIterationIsDone) {
  const int32_t count = 12345;
  const int32_t deviates = 169;
  const auto expected = reference_tally(count, deviates);
  for (const int threads : {1, 2, 3, 7}) {
    for (const int32_t chunk : {1, 7, 250, 499, 501}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
      // Indexed by iteration number from 1, so entry 0 stays unused. The entries are atomic
      // because workers set them while the calling thread reads them.
      std::vector<std::atomic<bool>> done(count + 1);
      std::atomic<int32_t> started{0};
      std::vector<int32_t> reported;
      bool earlier_all_done = true;
      bool own_not_started = true;
      auto total = std::make_unique<ToyTally>();
      run_toy_in_chunks(
          count, deviates, threads, chunk, *total,
          [&](int32_t iteration, UniformDeviateGenerator& generator, int32_t& seed, ToyTally& tally) {
            // Counted before the work, while `done` is set after it, so the report can tell an
            // iteration that has begun from one that is finished.
            started.fetch_add(1);
            toy_iteration(iteration, deviates, generator, seed, tally);
            done[iteration].store(true);
          },
          [&](int32_t iteration) {
            reported.push_back(iteration);
            // The check stops short of the reported iteration itself, because on one thread the
            // report is made before that iteration runs.
            for (int32_t i = 1; i < iteration; ++i) earlier_all_done = earlier_all_done && done[i].load();
            if (threads == 1) own_not_started = own_not_started && started.load() == iteration - 1;
          });
      EXPECT_EQ(reported, expected_progress(count));
      EXPECT_TRUE(earlier_all_done);
      EXPECT_TRUE(own_not_started);  // one thread: the report comes before its iteration
      EXPECT_TRUE(*total == *expected);
    }
  }
}

TEST(ParallelIterations, ProgressComesWhileTheWorkGoesOn) {
  // The later iterations wait for the first report: they can only go on if it
  // is made while the work is still running.
  for (const int threads : {2, 3, 7}) {
    SCOPED_TRACE(threads);
    std::mutex mutex;
    std::condition_variable reported;
    bool first_report = false;
    std::atomic<bool> waited_in_vain{false};
    auto total = std::make_unique<ToyTally>();
    run_toy(
        30000, 169, threads, *total,
        [&](int32_t iteration, UniformDeviateGenerator& generator, int32_t& seed, ToyTally& tally) {
          if (iteration > 20000) {
            std::unique_lock lock(mutex);
            // The condition is tested before any waiting, so iterations that come after the report
            // go straight on. The limit of 20 seconds turns a report that never comes into a
            // failed test instead of a hang.
            if (!reported.wait_for(lock, std::chrono::seconds(20), [&] { return first_report; })) {
              waited_in_vain = true;
            }
          }
          toy_iteration(iteration, 169, generator, seed, tally);
        },
        [&](int32_t iteration) {
          if (iteration == 500) {
            // The flag is set under the mutex, so a worker cannot miss the wake-up between testing
            // the flag and going to sleep.
            std::lock_guard lock(mutex);
            first_report = true;
            reported.notify_all();
          }
        });
    EXPECT_FALSE(waited_in_vain);
    EXPECT_EQ(total->iterations, 30000);
  }
}

// A type of its own, unrelated to the standard exceptions, so the tests catch just what their
// callback threw and see that it arrives with its type and value intact.
struct ProgressFailure {
  int32_t iteration;
};

TEST(ParallelIterations, ThrowingProgressStopsAndJoinsEveryWorker) {
  // Taken before the first run, when no worker exists yet, and then compared with the thread count
  // after each run.
  const int baseline = running_threads();
  for (const int threads : {1, 2, 3, 7}) {
    SCOPED_TRACE(threads);
    std::atomic<int32_t> iterations_run{0};
    auto total = earlier_total();
    std::optional<int32_t> thrown_at;
    try {
      run_toy(
          999999, 169, threads, *total,
          [&](int32_t iteration, UniformDeviateGenerator& generator, int32_t& seed, ToyTally& tally) {
            iterations_run.fetch_add(1);
            toy_iteration(iteration, 169, generator, seed, tally);
          },
          [](int32_t iteration) {
            if (iteration == 1000) throw ProgressFailure{iteration};
          });
    } catch (const ProgressFailure& failure) {
      thrown_at = failure.iteration;
    }
    // An empty optional differs from 1000, so this also fails when nothing was thrown at all.
    ASSERT_EQ(thrown_at, 1000);
    EXPECT_TRUE(threads_back_to(baseline));
    // A worker still at work would raise the counter during the pause, so an unchanged value shows
    // that iterations ended before the call returned.
    const int32_t after_return = iterations_run.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(iterations_run.load(), after_return);
    EXPECT_LT(after_return, 999999);
    if (threads == 1) {
      // One thread reports 1000 before running it, so the throw leaves 999 iterations done.
      EXPECT_EQ(after_return, 999);
    }
    // The part already tallied is dropped: a run that throws adds nothing to the caller's total.
    EXPECT_TRUE(*total == *earlier_total());
  }
}

TEST(ParallelIterations, ThrowingIterationStopsTheRunAndPropagates) {
  const int baseline = running_threads();
  for (const int threads : {1, 3, 7}) {
    SCOPED_TRACE(threads);
    auto total = earlier_total();
    bool caught = false;
    try {
      run_toy_in_chunks(
          100000, 16, threads, 500, *total,
          [](int32_t iteration, UniformDeviateGenerator& generator, int32_t& seed, ToyTally& tally) {
            // Iteration 7777 falls in the sixteenth chunk, 7501 to 8000, so on one thread many
            // iterations have been tallied before the throw, and still none may reach the total.
            if (iteration == 7777) throw std::runtime_error("iteration 7777");
            toy_iteration(iteration, 16, generator, seed, tally);
          },
          [](int32_t) {});
    } catch (const std::runtime_error& error) {
      caught = std::string(error.what()) == "iteration 7777";
    }
    EXPECT_TRUE(caught);
    EXPECT_TRUE(threads_back_to(baseline));
    EXPECT_TRUE(*total == *earlier_total());
  }
}

// The stream of a run starts from the seed it is given, for every thread count.
TEST(ParallelIterations, StreamStartsFromTheSeedGiven) {
  for (const int32_t seed : {-1, -7, 12345}) {
    auto expected = std::make_unique<ToyTally>();
    UniformDeviateGenerator generator;
    // A copy, because the generator changes the seed it is given, while the runs below must start
    // from the original value.
    int32_t own_seed = seed;
    // 3001 iterations in chunks of 500 make six full chunks and a last one of a single iteration.
    for (int32_t i = 1; i <= 3001; ++i) toy_iteration(i, 169, generator, own_seed, *expected);
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << threads << " threads");
      auto total = std::make_unique<ToyTally>();
      run_toy_in_chunks(3001, 169, threads, 500, *total, toy_iterate(169), [](int32_t) {}, seed);
      EXPECT_TRUE(*total == *expected);
    }
  }
}

// A flag raised part way through stops every worker between iterations; the
// run throws Cancelled and leaves the total as it was. The poll runs on the
// calling thread while the work goes on.
TEST(ParallelIterations, CancelFlagStopsTheRunAndThePollRunsMeanwhile) {
  const int baseline = running_threads();
  const std::thread::id caller = std::this_thread::get_id();
  for (const int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    std::atomic<bool> cancel{false};
    std::atomic<int32_t> iterations_run{0};
    // A plain int is enough, since the polls are expected on the calling thread; the flag below
    // checks that.
    int polls = 0;
    bool polls_on_caller = true;
    RunControl control;
    control.threads = threads;
    control.cancel = &cancel;
    control.poll = [&] {
      ++polls;
      polls_on_caller = polls_on_caller && std::this_thread::get_id() == caller;
    };
    auto total = earlier_total();
    bool cancelled = false;
    try {
      run_iterations<GeneratorPosition>(
          999999, 169, -1, control, *total, [&](int32_t iteration, GeneratorPosition& stream, ToyTally& tally) {
            // fetch_add gives the value before the addition, so adding one numbers the iterations
            // as they start, and exactly one of them raises the flag. It still finishes its own
            // tally.
            if (iterations_run.fetch_add(1) + 1 == 3000) cancel.store(true);
            toy_iteration(iteration, 169, stream.generator, stream.seed, tally);
          });
    } catch (const Cancelled&) {
      cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(*total == *earlier_total());
    EXPECT_TRUE(threads_back_to(baseline));
    const int32_t after_return = iterations_run.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(iterations_run.load(), after_return);
    // Other workers may be inside an iteration when the flag goes up, so with several threads the
    // count can pass 3000; only one thread stops at it exactly.
    EXPECT_GE(after_return, 3000);
    EXPECT_LT(after_return, 999999);
    if (threads == 1) {
      EXPECT_EQ(after_return, 3000);
      // One poll more than there were iterations: the calling thread polls again after the
      // iteration that raised the flag, before the run ends.
      EXPECT_EQ(polls, 3001);
    } else {
      EXPECT_GE(polls, 1);
    }
    EXPECT_TRUE(polls_on_caller);
  }
}

// A poll that throws abandons the run like a throwing progress report.
TEST(ParallelIterations, ThrowingPollStopsAndJoinsEveryWorker) {
  const int baseline = running_threads();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<int32_t> iterations_run{0};
    RunControl control;
    control.threads = threads;
    control.poll = [&] {
      // Compared with >= because with several workers many iterations can pass between two polls,
      // and the exact value 2000 might not be seen.
      if (iterations_run.load() >= 2000) throw ProgressFailure{iterations_run.load()};
    };
    auto total = earlier_total();
    bool thrown = false;
    try {
      run_iterations<GeneratorPosition>(
          999999, 169, -1, control, *total, [&](int32_t iteration, GeneratorPosition& stream, ToyTally& tally) {
            iterations_run.fetch_add(1);
            toy_iteration(iteration, 169, stream.generator, stream.seed, tally);
          });
    } catch (const ProgressFailure&) {
      thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(threads_back_to(baseline));
    EXPECT_LT(iterations_run.load(), 999999);
    EXPECT_TRUE(*total == *earlier_total());
  }
}

// The processors a thread may run on.
std::vector<int> allowed_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A process id of 0 means the calling thread, so inside a worker this reads the worker's own
  // mask.
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> processors;
  // Listed in rising order, so two lists can be compared directly without sorting.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  }
  return processors;
}

// The processors each worker of a run may use, as each found them at its
// first iteration; and the same totals as one thread.
std::vector<std::vector<int>> worker_processor_sets(int threads) {
  std::mutex mutex;
  std::vector<std::vector<int>> seen;
  const int32_t deviates = 169;
  // With 169 deviates a chunk is 500 iterations, so this gives four chunks for each worker on
  // average.
  const int32_t count = 500 * 4 * threads;
  auto total = earlier_total();
  auto iterate = toy_iterate(deviates);
  run_toy(count, deviates, threads, *total,
          [&](int32_t iteration, UniformDeviateGenerator& generator, int32_t& seed, ToyTally& tally) {
            // Tells a thread's first iteration by the address of the tally it is handed, so that
            // each worker records its processors once and not at every iteration.
            thread_local const ToyTally* noted = nullptr;
            if (noted != &tally) {
              noted = &tally;
              const std::lock_guard lock(mutex);
              seen.push_back(allowed_processors());
            }
            iterate(iteration, generator, seed, tally);
          },
          [](int32_t) {});
  EXPECT_TRUE(*total == *expected_total(count, deviates));
  return seen;
}

TEST(ParallelIterations, RunOnEveryProcessorHasOneWorkerOnEach) {
  const std::vector<int> allowed = allowed_processors();
  const int processors = static_cast<int>(allowed.size());
  // As many workers as processors is the one case that gets a placement, with each processor
  // listed once. One worker more or fewer gives an empty list, which leaves the threads to the
  // scheduler.
  const std::vector<int> placed = worker_processors(processors);
  EXPECT_EQ(placed.size(), allowed.size());
  std::vector<int> sorted = placed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, allowed) << "one worker for each processor";
  EXPECT_TRUE(worker_processors(processors + 1).empty());
  if (processors < 2) GTEST_SKIP() << "one processor: nothing to place";
  EXPECT_TRUE(worker_processors(processors - 1).empty());

  const std::vector<std::vector<int>> sets = worker_processor_sets(processors);
  ASSERT_FALSE(sets.empty());
  std::vector<int> used;
  // A worker that got no chunk records nothing, so there may be fewer sets than processors. The
  // test therefore asks for single and distinct processors, not for a full list.
  for (const std::vector<int>& set : sets) {
    ASSERT_EQ(set.size(), 1u) << "a placed worker is kept on one processor";
    used.push_back(set[0]);
  }
  std::sort(used.begin(), used.end());
  // After sorting, a processor used twice would stand beside itself.
  EXPECT_EQ(std::adjacent_find(used.begin(), used.end()), used.end()) << "two workers on one processor";
  EXPECT_EQ(allowed_processors(), allowed) << "the calling thread gets its processors back";
}

TEST(ParallelIterations, RunOnFewerThreadsIsLeftToTheScheduler) {
  const std::vector<int> allowed = allowed_processors();
  // With three processors or more, leaving one out still gives a run of at least two workers.
  if (allowed.size() < 3) GTEST_SKIP() << "too few processors to leave one out";
  for (const std::vector<int>& set : worker_processor_sets(static_cast<int>(allowed.size()) - 1)) {
    EXPECT_EQ(set, allowed);
  }
  EXPECT_EQ(allowed_processors(), allowed);
}

TEST(ParallelIterations, ThreadCountFromTheEnvironment) {
  const testing_support::ScopedVariable restore("MONTE_CARLO_THREADS");
  const int hardware = static_cast<int>(allowed_processors().size());
  struct Case {
    const char* value;  // nullptr: not set
    int expected;
  };
  // Only a plain whole number above zero is taken. Zero, a minus sign, spaces on either side,
  // trailing letters, a fraction or a number too large all fall back to the processor count.
  const Case cases[] = {
      {nullptr, hardware}, {"1", 1},         {"3", 3},          {"64", 64},       {"0", hardware},
      {"-2", hardware},    {"", hardware},   {"abc", hardware}, {"4x", hardware}, {" 4", hardware},
      {"4 ", hardware},    {"2.5", hardware}, {"99999999999", hardware},
  };
  for (const Case& c : cases) {
    // A null value has no text to print, so it is named here instead.
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      setenv("MONTE_CARLO_THREADS", c.value, 1);
    } else {
      unsetenv("MONTE_CARLO_THREADS");
    }
    EXPECT_EQ(configured_thread_count(), c.expected);
  }
}

TEST(ParallelIterations, DefaultThreadCountFollowsTheAffinityMask) {
  const testing_support::ScopedVariable restore("MONTE_CARLO_THREADS");
  // Without the variable the count has to come from the processors the thread may use.
  unsetenv("MONTE_CARLO_THREADS");
  const std::vector<int> allowed = allowed_processors();
  EXPECT_EQ(usable_processor_count(), static_cast<int>(allowed.size()));
#if defined(__GLIBC__)
  if (allowed.size() < 2) GTEST_SKIP() << "one processor: no smaller mask";
  {
    // The calling thread kept on one processor, as taskset -c N does.
    CallingThreadPlacement only(allowed.back());
    // The mask now holds one processor, so both counts must follow it and not the number of
    // processors in the machine.
    EXPECT_EQ(usable_processor_count(), 1);
    EXPECT_EQ(configured_thread_count(), 1);
  }
  // The placement ended with its block, so the thread must have its whole mask again.
  EXPECT_EQ(configured_thread_count(), static_cast<int>(allowed.size()));
#endif
}

}  // namespace
}  // namespace compute
