// Initialisation of the uniform deviate generator and the program's instance.
#include "compute/uniform_deviate.h"

namespace compute {

int32_t initial_sequence1_state(int32_t seed) {
  const int64_t difference = int64_t{kSequence1.increment} - int64_t{seed};
  int64_t remainder = difference % kSequence1.modulus;
  // The C++ remainder takes the dividend's sign: seed 54774 gives -1, which becomes 259199, a
  // state step() accepts.
  if (remainder < 0) remainder += kSequence1.modulus;
  return static_cast<int32_t>(remainder);
}

UniformDeviateGenerator UniformDeviateGenerator::started_at(int32_t x1, int32_t x2, int32_t x3, const Table& table) {
  UniformDeviateGenerator generator;
  generator.started_ = true;
  generator.x1_ = x1;
  generator.x2_ = x2;
  generator.x3_ = x3;
  generator.table_ = table;
  return generator;
}

void UniformDeviateGenerator::initialise(int32_t seed) {
  started_ = true;
  x1_ = kSequence1.step(initial_sequence1_state(seed));
  // Sequences 2 and 3 have smaller moduli than sequence 1, so its successive states are reduced
  // into their ranges.
  x2_ = x1_ % kSequence2.modulus;
  x1_ = kSequence1.step(x1_);
  x3_ = x1_ % kSequence3.modulus;
  // Sequence 3 is not stepped while the table is filled.
  for (float& entry : table_) {
    x1_ = kSequence1.step(x1_);
    x2_ = kSequence2.step(x2_);
    entry = shuffle_entry(x1_, x2_);
  }
}

namespace {
// The constexpr constructor makes this constant-initialised, so it is ready before any dynamic
// initialisation runs.
UniformDeviateGenerator program_generator;
}  // namespace

float uniform_deviate(int32_t& seed) { return program_generator.next(seed); }

// The next draw then rebuilds the state even from a non-negative seed, and overwrites that seed
// with 1.
void reset_uniform_deviate() { program_generator = UniformDeviateGenerator{}; }

}  // namespace compute
