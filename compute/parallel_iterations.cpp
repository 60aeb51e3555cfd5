// Thread count and chunk size of the parallel iterations.
#include "compute/parallel_iterations.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <system_error>
#include <thread>

namespace compute {

int configured_thread_count() {
  if (const char* text = std::getenv("MONTE_CARLO_THREADS")) {
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc{} && stop == end && value > 0) return value;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int32_t chunk_iterations(int32_t deviates_per_iteration) {
  // About 64 Ki deviates per chunk at least: a 13-species matrix (169
  // deviates) gets chunks of 500 iterations, a 2-species one (4) of 16500.
  constexpr int64_t kDeviatesPerChunk = int64_t{1} << 16;
  const int64_t per_interval = int64_t{kProgressInterval} * std::max<int32_t>(deviates_per_iteration, 1);
  const int64_t intervals = (kDeviatesPerChunk + per_interval - 1) / per_interval;
  return static_cast<int32_t>(intervals * kProgressInterval);
}

namespace parallel_detail {

#if defined(__GLIBC__)
std::vector<int> worker_processors(int workers) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) != workers) return {};
  std::vector<int> processors;
  processors.reserve(static_cast<size_t>(workers));
  const int current = sched_getcpu();
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed) && cpu != current) processors.push_back(cpu);
  }
  if (current >= 0 && CPU_ISSET(current, &allowed)) processors.push_back(current);
  return processors;
}

CallingThreadPlacement::CallingThreadPlacement(int processor) {
  if (processor < 0 || sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(processor, &only);
  placed_ = sched_setaffinity(0, sizeof only, &only) == 0;
}

void CallingThreadPlacement::release() {
  if (!placed_) return;
  sched_setaffinity(0, sizeof saved_, &saved_);
  placed_ = false;
}
#else
// Placement is a matter of speed only: where the C library cannot place
// threads, the scheduler does.
std::vector<int> worker_processors(int) { return {}; }
CallingThreadPlacement::CallingThreadPlacement(int) {}
void CallingThreadPlacement::release() {}
#endif

namespace {
extern "C" void* run_worker_body(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return nullptr;
}
}  // namespace

WorkerThread::WorkerThread(std::function<void()> body, int processor) : body_(std::move(body)) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
#if defined(__GLIBC__)
  // Placement is a matter of speed only; C libraries without the attribute
  // start the worker wherever the scheduler likes.
  if (processor >= 0) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    pthread_attr_setaffinity_np(&attributes, sizeof only, &only);
  }
#endif
  int error = pthread_create(&handle_, &attributes, run_worker_body, &body_);
  if (error != 0 && processor >= 0) {
    // A processor the system will not give: start the worker unplaced.
    pthread_attr_destroy(&attributes);
    pthread_attr_init(&attributes);
    error = pthread_create(&handle_, &attributes, run_worker_body, &body_);
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a worker thread");
  joinable_ = true;
}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::join() {
  if (!joinable_) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
}

}  // namespace parallel_detail

}  // namespace compute
