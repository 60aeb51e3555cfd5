// Jump-ahead of the congruential sequences and reconstruction of the shuffle
// table at any call.
#include "compute/generator_position.h"

#include <algorithm>
#include <array>

namespace compute {

namespace {

// x -> (multiplier * x + increment) mod modulus, with all three below 2^18 so
// that every product fits in 64 bits.
struct AffineMap {
  int64_t multiplier;
  int64_t increment;
};

AffineMap compose(const AffineMap& outer, const AffineMap& inner, int64_t modulus) {
  return {(outer.multiplier * inner.multiplier) % modulus,
          (outer.multiplier * inner.increment + outer.increment) % modulus};
}

struct SequenceStates {
  int32_t x1;
  int32_t x2;
  int32_t x3;
};

SequenceStates states_after_draws(const UniformDeviateGenerator& initialised, int64_t draws) {
  return {jump_ahead(kSequence1, initialised.x1(), draws), jump_ahead(kSequence2, initialised.x2(), draws),
          jump_ahead(kSequence3, initialised.x3(), draws)};
}

}  // namespace

int32_t jump_ahead(const CongruentialSequence& sequence, int32_t x, int64_t steps) {
  const int64_t modulus = sequence.modulus;
  AffineMap power{1, 0};
  AffineMap square{sequence.multiplier, sequence.increment};
  while (steps > 0) {
    if (steps & 1) power = compose(square, power, modulus);
    square = compose(square, square, modulus);
    steps >>= 1;
  }
  return static_cast<int32_t>((power.multiplier * x + power.increment) % modulus);
}

GeneratorPosition generator_after_calls(int64_t calls, int32_t initial_seed, int64_t first_window) {
  if (calls <= 0) return {UniformDeviateGenerator{}, initial_seed};

  // The first call initialises; every call, the first included, then draws.
  UniformDeviateGenerator initialised;
  initialised.initialise(initial_seed);

  UniformDeviateGenerator::Table table{};
  std::array<bool, kShuffleTableSize> known{};
  int known_count = 0;

  int64_t window_end = calls;
  int64_t window = std::max<int64_t>(first_window, 1);
  while (true) {
    const int64_t window_start = std::max<int64_t>(0, window_end - window);
    // The last entry that each slot received within draws window_start+1 .. window_end.
    UniformDeviateGenerator::Table made{};
    std::array<bool, kShuffleTableSize> written{};
    SequenceStates s = states_after_draws(initialised, window_start);
    for (int64_t draw = window_start; draw < window_end; ++draw) {
      s.x1 = kSequence1.step(s.x1);
      s.x2 = kSequence2.step(s.x2);
      s.x3 = kSequence3.step(s.x3);
      const int32_t slot = shuffle_slot(s.x3);
      made[slot - 1] = shuffle_entry(s.x1, s.x2);
      written[slot - 1] = true;
    }
    // A later window's entry is the more recent one, so it is never overwritten.
    for (int i = 0; i < kShuffleTableSize; ++i) {
      if (written[i] && !known[i]) {
        table[i] = made[i];
        known[i] = true;
        ++known_count;
      }
    }
    if (known_count == kShuffleTableSize) break;
    if (window_start == 0) {
      for (int i = 0; i < kShuffleTableSize; ++i) {
        if (!known[i]) table[i] = initialised.table()[i];
      }
      break;
    }
    window_end = window_start;
    window *= 2;
  }

  const SequenceStates now = states_after_draws(initialised, calls);
  return {UniformDeviateGenerator::started_at(now.x1, now.x2, now.x3, table), 1};
}

}  // namespace compute
