// Fuzz target: a whole veltor dialogue from an arbitrary stream of typed lines
// (and, after a NUL byte, the command-line text).
//
// Inputs whose iteration line could ask for more than a couple of thousand
// random matrices are skipped: the species count is asked again while it is
// above 13, and the next line is the iteration count.
#include <string>

#include "fuzz/dialogue_checks.h"
#include "fuzz/fuzz_support.h"
#include "veltor/loop_simulator.h"

namespace {

using fuzzing::FieldReading;

constexpr int32_t kMostSpecies = 13;

bool iterations_are_small(std::string_view typed, std::string_view) {
  fuzzing::KeyboardModel keyboard(typed);
  for (;;) {
    auto line = keyboard.read_statement();
    if (!line) return true;
    const FieldReading r = line->integer_field(2);
    if (r.kind == FieldReading::Kind::error) return true;
    if (r.kind == FieldReading::Kind::open || r.integer <= kMostSpecies) break;
  }
  auto count = keyboard.read_statement();
  return !count || !fuzzing::reads_as_large_count(*count, fuzzing::kLargestFuzzedIterations);
}

const fuzzing::DialogueProgram kVeltor{veltor::loop_simulator, iterations_are_small, "ITERATION NUMBER "};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::prepare_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzz_dialogue(kVeltor, data, size);
}
