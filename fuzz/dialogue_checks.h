// The checks that a whole dialogue of kadris or veltor must pass, whatever
// was typed: used by both dialogue fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

// Iteration counts above this make a run too slow to fuzz.
inline constexpr int32_t kLargestFuzzedIterations = 2000;

struct DialogueProgram {
  void (*main_routine)();
  // False when some line of the typed answers may be read as an iteration
  // count above kLargestFuzzedIterations.
  bool (*iterations_are_small)(std::string_view typed, std::string_view command_line);
  // The text before the iteration number on a progress line.
  std::string_view progress_text;
};

// The input is the typed stream, then optionally a NUL and the command-line
// text (up to a further NUL or a line end). Runs the dialogue in process and checks its end, its report, the
// result files left on disk, and that no progress line shows a count the
// model of the dialogue let through.
int fuzz_dialogue(const DialogueProgram& program, const uint8_t* data, std::size_t size);

}  // namespace fuzzing
