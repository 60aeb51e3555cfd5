// The count of an observed matrix's paths under a run control: the fast walk
// with a look at the cancellation flag and the front end's poll every few
// tens of thousands of sets. The analyses walk so only up to 13 species (at
// most 8178 paths); larger communities are counted by families of
// completions, which look as often. The Monte Carlo counts, a few
// microseconds each, go without the look.
#pragma once

#include <cstdint>

#include "compute/incremental_paths.h"
#include "compute/set_walk.h"
#include "core/run_control.h"

namespace core {

// Throws Cancelled once the control's flag is set; runs its poll.
inline void look_at(const RunControl& control) {
  if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) throw Cancelled{};
  if (control.poll) control.poll();
}

template <int Capacity>
class WatchedPathCount {
 public:
  using Mask = compute::BasicSpeciesMask<Capacity>;
  using List = compute::BasicSpeciesList<Capacity>;
  static constexpr bool kExactExtensions = true;

  WatchedPathCount(const compute::BasicCompetitionMatrix<Capacity>& a, int32_t n, const RunControl& control)
      : test_(a, n), control_(control) {}

  Mask extensions(const List& path, int32_t k, Mask candidates) {
    if ((++asked_ & kLookEvery) == 0) look_at(control_);
    return test_.extensions(path, k, candidates);
  }
  bool visit(const List& path, int32_t k) const { return test_.visit(path, k); }

 private:
  static constexpr uint32_t kLookEvery = (1u << 16) - 1;

  compute::BasicIncrementalPathTest<Capacity> test_;
  const RunControl& control_;
  uint32_t asked_ = 0;
};

// counts[L-1] = the paths of length L of the leading n x n block (n >= 2).
template <int Capacity>
void count_paths_watched(const compute::BasicCompetitionMatrix<Capacity>& a, int32_t n,
                         compute::BasicLengthCounts<Capacity>& counts, const RunControl& control) {
  counts = {};
  WatchedPathCount<Capacity> count(a, n, control);
  compute::walk_species_sets(n, count, counts);
}

}  // namespace core
