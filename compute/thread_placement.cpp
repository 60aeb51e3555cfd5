// Worker placement: processor affinity through sched_*affinity and pthread
// attributes on Linux; plain std::thread, placed by the scheduler, elsewhere.
#include "compute/thread_placement.h"

#include <system_error>

#include <algorithm>
#include <thread>

#if defined(__GLIBC__)
#include <pthread.h>
#include <sched.h>
#endif

namespace compute {

#if defined(__GLIBC__)

namespace {

// Lists the set's processors in ascending order, so worker_processors can reorder them and
// CallingThreadPlacement can keep them for set_of to turn back into a mask.
std::vector<int> processors_in(const cpu_set_t& set) {
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  }
  return processors;
}

cpu_set_t set_of(const std::vector<int>& processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : processors) CPU_SET(cpu, &set);
  return set;
}

// pthread_create passes a single untyped pointer; here it is the address of the WorkerThread's own
// body_, which is called in place, not copied.
extern "C" void* run_worker_body(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

int usable_processor_count() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
  // Reached when the mask cannot be read; hardware_concurrency may return 0 when it does not know,
  // hence the floor of 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<int> worker_processors(int workers) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Only an exact match is placed: with 8 processors allowed, 8 workers get a list, while 7 or 9
  // get an empty one.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) != workers) return {};
  const int current = sched_getcpu();
  std::vector<int> processors;
  processors.reserve(static_cast<size_t>(workers));
  for (const int cpu : processors_in(allowed)) {
    if (cpu != current) processors.push_back(cpu);
  }
  // With processors 0 to 3 allowed and the caller on 1, the result is 0, 2, 3, 1. If sched_getcpu
  // failed (-1) or the caller has just left the set, the loop skipped nothing and the list is
  // already complete.
  if (current >= 0 && CPU_ISSET(current, &allowed)) processors.push_back(current);
  return processors;
}

CallingThreadPlacement::CallingThreadPlacement(int processor) {
  cpu_set_t saved;
  if (processor < 0 || sched_getaffinity(0, sizeof saved, &saved) != 0) return;
  saved_ = processors_in(saved);
  const cpu_set_t only = set_of({processor});
  // When the call fails, placed_ stays false and release() has nothing to restore.
  placed_ = sched_setaffinity(0, sizeof only, &only) == 0;
}

void CallingThreadPlacement::release() {
  if (!placed_) return;
  const cpu_set_t saved = set_of(saved_);
  sched_setaffinity(0, sizeof saved, &saved);
  // Makes a second release(), such as the destructor's after an explicit one, do nothing.
  placed_ = false;
}

struct WorkerThread::Running {
  pthread_t handle{};
};

WorkerThread::WorkerThread(std::function<void()> body, int processor) : body_(std::move(body)) {
  auto running = std::make_unique<Running>();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (processor >= 0) {
    const cpu_set_t only = set_of({processor});
    pthread_attr_setaffinity_np(&attributes, sizeof only, &only);
  }
  // The new thread reads body_ inside this object, so the object must stay put and outlive the
  // thread; copying is deleted and the destructor joins.
  int error = pthread_create(&running->handle, &attributes, run_worker_body, &body_);
  if (error != 0 && processor >= 0) {
    // A processor the system will not give: start the worker unplaced.
    pthread_attr_destroy(&attributes);
    pthread_attr_init(&attributes);
    // Overwrites the first error, so only a failure of this unplaced attempt throws.
    error = pthread_create(&running->handle, &attributes, run_worker_body, &body_);
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a worker thread");
  running_ = std::move(running);
}

void WorkerThread::join() {
  // Empty once joined, so the destructor may follow an explicit join().
  if (!running_) return;
  pthread_join(running_->handle, nullptr);
  running_.reset();
}

#else  // no placement: the standard library's threads

int usable_processor_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::vector<int> worker_processors(int) { return {}; }

CallingThreadPlacement::CallingThreadPlacement(int) {}

void CallingThreadPlacement::release() {}

struct WorkerThread::Running {
  std::thread thread;
};

// The lambda holds this, so body_ must outlive the thread here too.
WorkerThread::WorkerThread(std::function<void()> body, int) : body_(std::move(body)) {
  // std::thread throws std::system_error itself when it cannot start one.
  running_ = std::make_unique<Running>(Running{std::thread([this] { body_(); })});
}

void WorkerThread::join() {
  if (!running_) return;
  running_->thread.join();
  running_.reset();
}

#endif

// Defined where Running is complete, as unique_ptr's deleter requires; joining first keeps body_
// alive until the thread has finished with it.
WorkerThread::~WorkerThread() { join(); }

}  // namespace compute
