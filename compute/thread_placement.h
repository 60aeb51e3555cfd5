// Where the workers of a parallel run go. On Linux each worker of a run that
// has one for every processor it may use is kept on a processor of its own;
// elsewhere (Windows, macOS) the workers are plain std::threads left to the
// system's scheduler. Placement changes only the speed, never a result.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace compute {

// The processors this process may run on: those of its affinity mask on
// Linux (taskset, a batch system's CPU set), else the hardware threads; at
// least 1.
int usable_processor_count();

// The processors for the workers of a run, one each, when the run has a
// worker for every processor this process may use; else none, and the
// scheduler places them. Left to itself, the scheduler now and then puts a
// new worker on a processor that is busy with another, or with the thread
// that starts them, for some milliseconds while a processor idles, and the
// whole run waits for that pair. A run with fewer threads is not placed, so
// that several of them side by side spread over the machine. The processor
// the calling thread is on comes last, so that the workers started before it
// do not wait for it. Always none where threads cannot be placed.
std::vector<int> worker_processors(int workers);

// Keeps the calling thread on one processor until release() or the end of
// its life, then gives it back the processors it had; does nothing for a
// negative processor or where threads cannot be placed. While the thread
// starts the workers of a placed run it stays where the last of them will go:
// were it to wander onto a processor that a worker already has, it would wait
// there for its turn, for some milliseconds, with the rest unstarted.
class CallingThreadPlacement {
 public:
  explicit CallingThreadPlacement(int processor);
  ~CallingThreadPlacement() { release(); }
  CallingThreadPlacement(const CallingThreadPlacement&) = delete;
  CallingThreadPlacement& operator=(const CallingThreadPlacement&) = delete;

  void release();

 private:
  std::vector<int> saved_;  // the processors the thread had
  bool placed_ = false;
};

// A joinable thread, kept on one processor from its first instruction when
// `processor` is not negative and threads can be placed. Throws
// std::system_error when the system cannot start it.
class WorkerThread {
 public:
  WorkerThread(std::function<void()> body, int processor);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void join();

 private:
  struct Running;  // the system's handle of the thread
  std::function<void()> body_;
  std::unique_ptr<Running> running_;
};

}  // namespace compute
