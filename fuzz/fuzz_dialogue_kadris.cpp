// Fuzz target: a whole kadris dialogue from an arbitrary stream of typed lines
// (and, after a NUL byte, the command-line text).
//
// Inputs in which the line that the iteration prompt reads could ask for more
// than a couple of thousand random matrices are skipped; the dialogue is
// followed for that by the rules for typed lines: the file name (and the
// "UNIT 7? " lines of the blank-name procedure), the species count asked
// again until it is 2 to 13, one line per matrix row, then the count.
#include <string>

#include "fuzz/dialogue_checks.h"
#include "fuzz/fuzz_support.h"
#include "kadris/path_search.h"

namespace {

using fuzzing::FieldReading;

constexpr std::size_t kNameLength = 64;
constexpr std::size_t kLongestCommandLine = 80;

// The blank-name procedure: takes lines at the prompt until a name is found.
// Returns false when the input ends first.
bool find_blank_name(fuzzing::KeyboardModel& keyboard, std::string_view command_line) {
  std::string source;
  std::size_t position = 0;
  bool empty = true;
  bool command_line_used = false;
  for (;;) {
    if (empty) {
      if (!command_line_used && command_line.size() <= kLongestCommandLine) {
        source = std::string(command_line);
      } else {
        if (keyboard.exhausted()) return false;
        source = keyboard.prompt_line();
        source = source.substr(0, source.find(fuzzing::kCtrlZ));
      }
      command_line_used = true;
      position = 0;
      empty = false;
    }
    std::size_t p = position;
    while (p < source.size() && source[p] == ' ') ++p;
    const std::size_t start = p;
    while (p < source.size() && source[p] != ' ' && source[p] != ',') ++p;
    const bool found = p > start;
    if (p < source.size() && source[p] == ',') ++p;
    position = p;
    if (p >= source.size()) empty = true;
    if (found) return true;
    empty = true;
  }
}

bool iterations_are_small(std::string_view typed, std::string_view command_line) {
  fuzzing::KeyboardModel keyboard(typed);
  auto name = keyboard.read_statement();
  if (!name) return true;
  std::string text = name->text_field(kNameLength);
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty() && !find_blank_name(keyboard, command_line)) return true;

  int32_t species = 0;
  while (species < 2 || species > 13) {
    auto line = keyboard.read_statement();
    if (!line) return true;
    const FieldReading r = line->integer_field(2);
    if (r.kind == FieldReading::Kind::error) return true;
    species = r.kind == FieldReading::Kind::value ? r.integer : 0;
  }
  for (int32_t row = 0; row < species; ++row) {
    if (!keyboard.read_statement()) return true;
  }
  auto count = keyboard.read_statement();
  return !count || !fuzzing::reads_as_large_count(*count, fuzzing::kLargestFuzzedIterations);
}

const fuzzing::DialogueProgram kKadris{kadris::main_routine, iterations_are_small, "ITERATION "};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::prepare_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzz_dialogue(kKadris, data, size);
}
