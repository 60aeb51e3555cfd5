// The uniform deviate generator's exact state after any number of calls, found
// without drawing every deviate before it, so that chunks of Monte Carlo
// iterations can start anywhere in the one stream of deviates.
#pragma once

#include <cstdint>

#include "compute/uniform_deviate.h"

namespace compute {

// The state of `sequence` after `steps` steps from x (steps >= 0, x within the
// modulus), by composing the affine step map with itself: O(log steps).
int32_t jump_ahead(const CongruentialSequence& sequence, int32_t x, int64_t steps);

// The first replay window. Sequence 3 goes through all its states in one cycle,
// and within it no slot waits as long as this between two hand-outs, so past
// the first thousand calls one window is always enough.
inline constexpr int64_t kFirstReplayWindow = 1024;

// What a caller holds after a number of calls: the generator and its seed.
struct GeneratorPosition {
  UniformDeviateGenerator generator;
  int32_t seed = -1;
};

// The generator and seed after `calls` calls of next() (calls >= 0), starting
// from an unstarted generator and the seed `initial_seed`, as if every call had
// been made. Calls are counted from the first one, which initialises; after it
// the seed is 1. The three sequences are jumped ahead directly; the shuffle
// table is rebuilt by replaying windows of calls backwards from `calls`, each
// twice as long as the one before, until every slot's last entry is known or
// the window reaches the initialisation.
GeneratorPosition generator_after_calls(int64_t calls, int32_t initial_seed = -1,
                                        int64_t first_window = kFirstReplayWindow);

}  // namespace compute
