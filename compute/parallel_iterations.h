// Runs the iterations of a Monte Carlo simulation on several threads with the
// same deviates, and so the same integer tallies, as one thread running them in
// order. Knows nothing of what an iteration does: it hands each one the
// generator positioned at its first deviate and a tally owned by its thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "compute/generator_position.h"
#include "compute/run_control.h"
#include "compute/thread_placement.h"
#include "compute/uniform_deviate.h"

namespace compute {

// A progress report is due at every iteration I with I / 500 > (I - 1) / 500.
inline constexpr int32_t kProgressInterval = 500;

// MONTE_CARLO_THREADS when it holds a positive integer, else the processors
// this process may use (its affinity mask; at least 1).
int configured_thread_count();

// Iterations per chunk that run_iterations hands to a thread: a multiple of the
// progress interval with enough deviates that positioning the generator at the
// chunk's start (about a thousand replayed calls) costs little.
int32_t chunk_iterations(int32_t deviates_per_iteration);


// Runs iterations 1..count (none when count < 1) and adds the threads' tallies
// into `total`.
//
// Every iteration draws exactly `deviates_per_iteration` deviates of one stream
// that starts from an unstarted generator and `seed`. Each chunk of iterations
// gets a Stream made from the GeneratorPosition of its first deviate (Stream may
// be GeneratorPosition itself, or anything constructible from one that draws the
// same deviates), and iterate(iteration, stream, tally) is called for each of
// its iterations in order; chunks may run concurrently, each thread with a tally
// of its own (Tally: value type, zero when value-initialised, with operator+=).
//
// control.progress(I) runs on the calling thread for I = 500, 1000, ... up to
// count, in order, each once every iteration before I has completed, while the
// others go on. With one thread, or when all iterations fit in one chunk,
// everything runs on the calling thread and each report comes just before its
// own iteration.
//
// control.poll() runs on the calling thread before every iteration (one thread)
// or every few milliseconds while the workers run. Once *control.cancel is true
// the iterations stop and Cancelled is thrown. If progress, poll or an iteration
// throws, every worker is stopped and joined before the exception leaves, and
// `total` is left unchanged.
template <class Stream, class Tally, class Iterate>
void run_iterations(int32_t count, int32_t deviates_per_iteration, int32_t seed, const RunControl& control,
                    Tally& total, Iterate&& iterate);

// The same with an explicit number of iterations per chunk.
template <class Stream, class Tally, class Iterate>
void run_iterations_in_chunks(int32_t count, int32_t deviates_per_iteration, int32_t seed,
                              const RunControl& control, int32_t iterations_per_chunk, Tally& total,
                              Iterate&& iterate);

// The same with each chunk's stream made by make_stream(calls): the stream of
// the run after `calls` deviates (0 for the first chunk), which must draw the
// deviates that a Stream made from generator_after_calls(calls, seed) would, for
// the seed that the stream maker stands for. For streams that need more than a
// GeneratorPosition, such as tables that every chunk of a run shares, or that
// find their place faster. make_stream may be called on several threads at once.
template <class MakeStream, class Tally, class Iterate>
void run_iterations_with(int32_t count, int32_t deviates_per_iteration, const RunControl& control,
                         MakeStream&& make_stream, Tally& total, Iterate&& iterate);

template <class MakeStream, class Tally, class Iterate>
void run_iterations_in_chunks_with(int32_t count, int32_t deviates_per_iteration, const RunControl& control,
                                   int32_t iterations_per_chunk, MakeStream&& make_stream, Tally& total,
                                   Iterate&& iterate);

// The same for iterations that need no stream handed on: each one makes its
// numbers from its own index (a counter-based generator), so a chunk starts
// anywhere at no cost. iterate(iteration, tally) is called as above.
template <class Tally, class Iterate>
void run_indexed_iterations(int32_t count, int32_t iterations_per_chunk, const RunControl& control, Tally& total,
                            Iterate&& iterate);

// ---------------------------------------------------------------------------

namespace parallel_detail {

inline bool cancelled(const RunControl& control) {
  return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

template <class MakeStream, class Tally, class Iterate>
void run_on_calling_thread(int32_t count, const RunControl& control, MakeStream& make_stream, Tally& total,
                           Iterate& iterate) {
  const auto tally = std::make_unique<Tally>();
  auto stream = make_stream(int64_t{0});
  for (int64_t i = 1; i <= count; ++i) {
    const auto iteration = static_cast<int32_t>(i);
    if (control.poll) control.poll();
    if (cancelled(control)) throw Cancelled{};
    if (iteration % kProgressInterval == 0 && control.progress) control.progress(iteration);
    iterate(iteration, stream, *tally);
  }
  total += *tally;
}

// What the workers and the calling thread share; the fields below the mutex are
// guarded by it.
struct ChunkBoard {
  explicit ChunkBoard(int64_t chunks) : chunk_count(chunks), chunk_done(static_cast<size_t>(chunks), 0) {}

  // Every worker reads `stop` at every iteration. It has a cache line of its
  // own, apart from the chunk counter that each new chunk writes and from the
  // mutex that each finished chunk takes: written next to it, they would
  // take the line from every worker many times a millisecond.
  alignas(64) std::atomic<bool> stop{false};
  alignas(64) std::atomic<int64_t> next_chunk{0};
  const int64_t chunk_count;

  alignas(64) std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint8_t> chunk_done;
  int64_t completed_chunks = 0;  // every chunk below this one has completed
  int finished_workers = 0;
  bool cancelled = false;
  std::exception_ptr failure;

  void mark_done(int64_t chunk) {
    {
      std::lock_guard lock(mutex);
      chunk_done[static_cast<size_t>(chunk)] = 1;
      while (completed_chunks < chunk_count && chunk_done[static_cast<size_t>(completed_chunks)] != 0) {
        ++completed_chunks;
      }
    }
    // The calling thread is not woken for a chunk: it looks at the board on
    // a timer of its own (see below), which leaves the processors to the
    // iterations instead of a wake-up for every few hundred of them.
  }

  void finish(bool was_cancelled, std::exception_ptr error) {
    {
      std::lock_guard lock(mutex);
      ++finished_workers;
      cancelled = cancelled || was_cancelled;
      if (error && !failure) failure = error;
    }
    if (error) stop.store(true);
    changed.notify_all();
  }
};

// Stops and joins every worker when it goes, however the calling thread leaves.
class WorkerGroup {
 public:
  WorkerGroup(ChunkBoard& board, size_t size)
      : board_(board),
        processors_(worker_processors(static_cast<int>(size))),
        placement_(processors_.empty() ? -1 : processors_.back()) {
    threads_.reserve(size);
  }
  ~WorkerGroup() { join(); }
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;

  void start(std::function<void()> body) {
    const size_t index = threads_.size();
    const int processor = index < processors_.size() ? processors_[index] : -1;
    threads_.push_back(std::make_unique<WorkerThread>(std::move(body), processor));
    if (threads_.size() >= processors_.size()) placement_.release();
  }

  void join() {
    board_.stop.store(true);
    for (const auto& thread : threads_) thread->join();
  }

 private:
  ChunkBoard& board_;
  std::vector<int> processors_;
  CallingThreadPlacement placement_;
  std::vector<std::unique_ptr<WorkerThread>> threads_;
};

template <class Tally>
struct alignas(64) TallySlot {
  Tally tally{};
};

}  // namespace parallel_detail

template <class MakeStream, class Tally, class Iterate>
void run_iterations_in_chunks_with(int32_t count, int32_t deviates_per_iteration, const RunControl& control,
                                   int32_t iterations_per_chunk, MakeStream&& make_stream, Tally& total,
                                   Iterate&& iterate) {
  using namespace parallel_detail;
  if (count < 1) return;
  const int64_t chunk_size = std::max<int32_t>(iterations_per_chunk, 1);
  const int64_t chunk_count = (int64_t{count} + chunk_size - 1) / chunk_size;
  const int workers = static_cast<int>(std::clamp<int64_t>(control.threads, 1, chunk_count));
  if (workers == 1) {
    run_on_calling_thread(count, control, make_stream, total, iterate);
    return;
  }

  ChunkBoard board(chunk_count);
  const auto tallies = std::make_unique<TallySlot<Tally>[]>(static_cast<size_t>(workers));

  auto work = [&](Tally& tally) {
    bool was_cancelled = false;
    try {
      while (!board.stop.load(std::memory_order_relaxed)) {
        const int64_t chunk = board.next_chunk.fetch_add(1);
        if (chunk >= chunk_count) break;
        const int64_t first = chunk * chunk_size + 1;
        const int64_t last = std::min<int64_t>(count, first + chunk_size - 1);
        auto stream = make_stream((first - 1) * deviates_per_iteration);
        bool whole = true;
        for (int64_t i = first; i <= last; ++i) {
          if (board.stop.load(std::memory_order_relaxed)) {
            whole = false;
            break;
          }
          if (cancelled(control)) {
            was_cancelled = true;
            whole = false;
            break;
          }
          iterate(static_cast<int32_t>(i), stream, tally);
        }
        if (!whole) break;
        board.mark_done(chunk);
      }
      board.finish(was_cancelled, nullptr);
    } catch (...) {
      board.finish(was_cancelled, std::current_exception());
    }
  };

  WorkerGroup group(board, static_cast<size_t>(workers));
  for (int w = 0; w < workers; ++w) {
    Tally& tally = tallies[static_cast<size_t>(w)].tally;
    group.start([&work, &tally] { work(tally); });
  }

  int64_t next_progress = kProgressInterval;
  bool all_finished = false;
  while (!all_finished) {
    int64_t completed_iterations = 0;
    {
      std::unique_lock lock(board.mutex);
      // Progress reports are looked for every millisecond, the poll runs at
      // least every five; the workers' ends wake the thread at once.
      board.changed.wait_for(lock, std::chrono::milliseconds(control.progress ? 1 : 5),
                             [&] { return board.finished_workers == workers; });
      completed_iterations = std::min<int64_t>(count, board.completed_chunks * chunk_size);
      all_finished = board.finished_workers == workers;
    }
    while (next_progress <= count && next_progress - 1 <= completed_iterations) {
      if (control.progress) control.progress(static_cast<int32_t>(next_progress));
      next_progress += kProgressInterval;
    }
    if (control.poll) control.poll();
  }
  group.join();

  if (board.failure) std::rethrow_exception(board.failure);
  if (board.cancelled) throw Cancelled{};
  for (int w = 0; w < workers; ++w) total += tallies[static_cast<size_t>(w)].tally;
}

template <class Stream, class Tally, class Iterate>
void run_iterations_in_chunks(int32_t count, int32_t deviates_per_iteration, int32_t seed,
                              const RunControl& control, int32_t iterations_per_chunk, Tally& total,
                              Iterate&& iterate) {
  run_iterations_in_chunks_with(
      count, deviates_per_iteration, control, iterations_per_chunk,
      [seed](int64_t calls) { return Stream(generator_after_calls(calls, seed)); }, total, iterate);
}

template <class Stream, class Tally, class Iterate>
void run_iterations(int32_t count, int32_t deviates_per_iteration, int32_t seed, const RunControl& control,
                    Tally& total, Iterate&& iterate) {
  run_iterations_in_chunks<Stream>(count, deviates_per_iteration, seed, control,
                                   chunk_iterations(deviates_per_iteration), total, iterate);
}

template <class MakeStream, class Tally, class Iterate>
void run_iterations_with(int32_t count, int32_t deviates_per_iteration, const RunControl& control,
                         MakeStream&& make_stream, Tally& total, Iterate&& iterate) {
  run_iterations_in_chunks_with(count, deviates_per_iteration, control, chunk_iterations(deviates_per_iteration),
                                make_stream, total, iterate);
}

namespace parallel_detail {
struct NoStream {};
}  // namespace parallel_detail

template <class Tally, class Iterate>
void run_indexed_iterations(int32_t count, int32_t iterations_per_chunk, const RunControl& control, Tally& total,
                            Iterate&& iterate) {
  using parallel_detail::NoStream;
  run_iterations_in_chunks_with(
      count, 0, control, iterations_per_chunk, [](int64_t) { return NoStream{}; }, total,
      [&iterate](int32_t iteration, NoStream&, Tally& tally) { iterate(iteration, tally); });
}

}  // namespace compute
