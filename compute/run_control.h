// How a front end watches and stops a Monte Carlo run: the thread count, a
// progress callback, a poll of its own, and a cancellation flag. The engine
// writes nothing and catches no signal; whoever runs it decides what progress
// and an interrupt look like.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

namespace compute {

struct RunControl {
  // Threads for the iterations, at least 1 (values below count as 1). The
  // results are the same for every count.
  int threads = 1;

  // Called on the calling thread for iterations 500, 1000, ... up to the
  // iteration count, in order, each once every iteration before it has
  // completed. With one thread each call comes just before its own iteration.
  std::function<void(int32_t iteration)> progress;

  // Called on the calling thread while an observed matrix is counted by
  // families of completions (completion_count.h), with the branches of the
  // count finished and in all, from (0, total) to (total, total): the share
  // done, from which a front end may estimate the time left.
  std::function<void(int64_t done, int64_t total)> counting;

  // Called on the calling thread between iterations (one thread) or at least
  // every few milliseconds while the workers run. It may throw: the run is
  // then abandoned, every worker stopped and joined, and the exception passes
  // to the caller.
  std::function<void()> poll;

  // When it becomes true the run stops between iterations and throws
  // Cancelled. Safe to set from any thread or a signal handler.
  const std::atomic<bool>* cancel = nullptr;
};

// Thrown by a run that was cancelled; nothing of the run is kept.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "the run was cancelled"; }
};

}  // namespace compute
