// The checks of a whole dialogue (see dialogue_checks.h).
#include "fuzz/dialogue_checks.h"

#include <string>

#include "fuzz/fuzz_support.h"

namespace fuzzing {
namespace {

constexpr std::size_t kLargestInput = 8192;
constexpr std::string_view kScratchName = "T7.TMP";

// Every line of a disk result file ends with CR LF, and byte 26 stands only
// at its very end: the programs write no typed text into their reports.
void check_report_file(const FileLeft& file) {
  check_closed_disk_file(file);
  const std::string_view c = std::string_view(file.contents).substr(0, file.contents.size() - 1);
  require(c.find('\x1a') == std::string_view::npos, "byte 26 inside a result file", file.name);
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] == '\r') require(i + 1 < c.size() && c[i + 1] == '\n', "a CR without LF in a result file", file.name);
    if (c[i] == '\n') require(i > 0 && c[i - 1] == '\r', "an LF without CR in a result file", file.name);
  }
}

template <class Context>
void check_progress_lines(std::string_view screen, std::string_view progress_text, const Context& context) {
  for (std::size_t p = screen.find(progress_text); p != std::string_view::npos; p = screen.find(progress_text, p + 1)) {
    std::size_t q = p + progress_text.size();
    while (q < screen.size() && screen[q] == ' ') ++q;
    long value = 0;
    while (q < screen.size() && screen[q] >= '0' && screen[q] <= '9' && value <= kLargestFuzzedIterations) {
      value = value * 10 + (screen[q++] - '0');
    }
    require(value <= kLargestFuzzedIterations, "a run went through more iterations than the dialogue model allowed",
            context);
  }
}

}  // namespace

int fuzz_dialogue(const DialogueProgram& program, const uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view typed = input.substr(0, nul);
  std::string_view command_line;
  if (nul != std::string_view::npos) {
    command_line = input.substr(nul + 1);
    // The text of one command line: it ends at a line end as at a NUL.
    command_line = command_line.substr(0, command_line.find_first_of(std::string_view("\0\r\n", 3)));
  }
  if (!program.iterations_are_small(typed, command_line)) return 0;

  const RunOutcome outcome = run_in_process(typed, command_line, program.main_routine);
  const auto context = [&] {
    return join({"typed: ", typed, "\ncommand line: ", command_line, "\nscreen: ", outcome.screen});
  };
  // A result file on the screen may still owe a line end at the program end.
  const Ending ending = check_run_ending(outcome, 1);
  check_single_report(outcome, ending, join({typed, "\n", command_line}));

  const std::vector<FileLeft> files = result_files();
  require(files.size() <= 1, "a run left more than one file", context);
  for (const FileLeft& f : files) {
    // A scratch result file is deleted at the program end; a typed name can
    // still make a disk file of that name.
    const bool named_so =
        typed.find(kScratchName) != std::string_view::npos || command_line.find(kScratchName) != std::string_view::npos;
    require(named_so || f.name != kScratchName, "the scratch result file was not deleted", context);
    check_report_file(f);
  }
  if (typed.find(program.progress_text) == std::string_view::npos) {
    check_progress_lines(outcome.screen, program.progress_text, context);
  }
  return 0;
}

}  // namespace fuzzing
