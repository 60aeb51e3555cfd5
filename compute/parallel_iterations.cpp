// Thread count and chunk size of the parallel iterations.
#include "compute/parallel_iterations.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "compute/thread_placement.h"

namespace compute {

int configured_thread_count() {
  if (const char* text = std::getenv("MONTE_CARLO_THREADS")) {
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc{} && stop == end && value > 0) return value;
  }
  return usable_processor_count();
}

int32_t chunk_iterations(int32_t deviates_per_iteration) {
  // About 64 Ki deviates per chunk at least: a 13-species matrix (169
  // deviates) gets chunks of 500 iterations, a 2-species one (4) of 16500.
  constexpr int64_t kDeviatesPerChunk = int64_t{1} << 16;
  const int64_t per_interval = int64_t{kProgressInterval} * std::max<int32_t>(deviates_per_iteration, 1);
  const int64_t intervals = (kDeviatesPerChunk + per_interval - 1) / per_interval;
  return static_cast<int32_t>(intervals * kProgressInterval);
}

}  // namespace compute
