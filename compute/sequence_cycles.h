// The congruential sequences as cycles: tables indexed by the position on a
// cycle, which a stream of deviates reads in order instead of stepping the
// sequences, and the position of any state. Sequence 3's slots are kept here;
// sequence 1's outcomes depend on the threshold (see threshold_draw.h).
//
// Every sequence runs through all its states in one cycle (its increment is
// prime to the modulus, and its multiplier less one is divisible by every
// prime of the modulus and by 4). Position p on a cycle is the state reached
// from state 0 after p steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compute/generator_position.h"
#include "compute/uniform_deviate.h"

namespace compute {

// Deviates that a stream takes at once, from any position, without wrapping
// around a cycle: one matrix of up to 256 species.
inline constexpr int32_t kMaxDrawSpecies = 256;
inline constexpr int32_t kMaxBlockDeviates = kMaxDrawSpecies * kMaxDrawSpecies;

// Calls visit(position, state) once for every position of the cycle of
// `sequence`, in no particular order. Eight stretches of the cycle are walked
// side by side, which keeps eight independent steps in flight.
template <CongruentialSequence sequence, class Visit>
void walk_cycle(Visit&& visit) {
  constexpr int32_t kStretches = 8;
  static_assert(sequence.modulus % kStretches == 0);
  constexpr int32_t length = sequence.modulus / kStretches;
  int32_t states[kStretches];
  for (int32_t s = 0; s < kStretches; ++s) states[s] = jump_ahead(sequence, 0, int64_t{s} * length);
  for (int32_t k = 0; k < length; ++k) {
    for (int32_t s = 0; s < kStretches; ++s) {
      visit(s * length + k, states[s]);
      states[s] = sequence.step(states[s]);
    }
  }
}

// The position of any state of one sequence. Every state that is a multiple
// of kSpacing is a landmark whose position is kept; a state's position is
// that of the first landmark it reaches, less the steps taken to reach it.
template <CongruentialSequence sequence>
class CyclePositions {
 public:
  static constexpr int32_t kSpacing = 64;

  // Notes the landmarks while the cycle is walked: call it for every
  // position and its state.
  class Recorder {
   public:
    explicit Recorder(int32_t* landmarks) : landmarks_(landmarks) {}
    void operator()(int32_t position, int32_t state) const {
      if (state % kSpacing == 0) landmarks_[state / kSpacing] = position;
    }

   private:
    int32_t* landmarks_;
  };

  CyclePositions() : landmarks_(static_cast<std::size_t>((sequence.modulus + kSpacing - 1) / kSpacing)) {}

  Recorder recorder() { return Recorder(landmarks_.data()); }

  // 0 <= state < modulus, once every landmark is noted.
  int32_t position_of(int32_t state) const {
    int32_t steps = 0;
    while (state % kSpacing != 0) {
      state = sequence.step(state);
      ++steps;
    }
    const int32_t position = landmarks_[static_cast<std::size_t>(state / kSpacing)] - steps;
    return position < 0 ? position + sequence.modulus : position;
  }

 private:
  std::vector<int32_t> landmarks_;
};

// Sequence 3's cycle, which is the same for every threshold: the slot picked
// at every position and the position of every state. Built once, on first use.
class SlotCycle {
 public:
  SlotCycle();

  int32_t position_of(int32_t x3) const { return positions_.position_of(x3); }

  // Element p is the shuffle slot less one that sequence 3 picks at position
  // p mod 243000, for p up to 243000 + kMaxBlockDeviates - 1.
  const uint8_t* slot_indices() const { return slot_indices_.data(); }

 private:
  std::vector<uint8_t> slot_indices_;
  CyclePositions<kSequence3> positions_;
};

// The one instance, built by the first caller (thread-safe).
const SlotCycle& slot_cycle();

}  // namespace compute
