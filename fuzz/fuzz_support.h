// Shared pieces of the fuzz targets: running a main routine in process on
// typed bytes, the scratch directory that serves as the current directory of a
// run, the reading of how a screen ends (stop line or error report), checks of
// the result files left on disk, and an independent model of how typed lines
// and numeric fields are read, against which the record reader is compared.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Reports a broken invariant with what the input was and stops the process, so
// that the fuzzer keeps the input and the replay test fails.
[[noreturn]] void fault(std::string_view what, std::string_view detail = {});

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fault(what, detail);
}

// The same with a detail that is only put together when the invariant breaks.
template <class Detail>
requires std::invocable<Detail>
void require(bool holds, std::string_view what, Detail&& detail) {
  if (!holds) fault(what, std::string(detail()));
}

// The parts one after the other.
std::string join(std::initializer_list<std::string_view> parts);

// Control bytes shown as <13> and so on, for readable reports.
std::string visible(std::string_view bytes);

// ---------------------------------------------------------------- running

struct RunOutcome {
  std::string screen;
  int status = -1;
  bool interrupted = false;
  bool report_given = false;  // the layer's own record that a report went out
};

// Runs `routine` as a whole run of the record I/O layer with `typed` as the
// keyboard, in the scratch directory. The directory is emptied before the run;
// what the run leaves there stays until the next run (see result_files).
RunOutcome run_in_process(std::string_view typed, std::string_view command_line, void (*routine)());

struct FileLeft {
  std::string name;
  std::string contents;
  bool regular = true;
};

// Everything in the scratch directory after the last run.
std::vector<FileLeft> result_files();

// Sets the environment of an in-process run: one Monte Carlo thread, and the
// printer and serial line sent to /dev/null, so that no device is touched.
void prepare_environment();

// ---------------------------------------------------------------- endings

struct Report {
  std::string message;
  int code = 0;
  std::optional<int> status;  // absent when the code line has no status part
};

struct Ending {
  bool stopped = false;  // the stop line; otherwise a report
  Report report;
  std::size_t start = 0;    // where the stop line or the report begins
  bool on_own_line = true;  // the stop line starts a line
  int line_ends_after = 0;  // CR LF pairs sent after it by the program end
};

// Reads how the screen ends: "Stop - Program terminated." CR LF, or an error
// report laid out exactly (a fresh line, "? Error: " and the message, the code
// line, the place line), either followed by at most `max_line_ends_after`
// further CR LF. Nothing is taken from the screen's earlier text, which may
// hold anything the user typed.
std::optional<Ending> read_ending(std::string_view screen, int max_line_ends_after);

// The common checks of a finished run: status 0 with the stop line and no
// report, or status 1 with exactly one well-formed report whose message,
// code and status agree (class names and numbers, fault messages). Returns
// the ending for further checks.
Ending check_run_ending(const RunOutcome& outcome, int max_line_ends_after);

// No second report hides in the screen: every "Error: " before the ending is
// the echo of something typed.
void check_single_report(const RunOutcome& outcome, const Ending& ending, std::string_view typed);

// A disk result file is closed with CR LF and byte 26, or holds byte 26 alone.
void check_closed_disk_file(const FileLeft& file);

// ---------------------------------------------------------------- typed input

// The keyboard as the console reads it: CR, LF and CR LF end a line, a longer
// line is cut at the given length, the end of the input reads as a line holding
// only Ctrl-Z.
class TypedLines {
 public:
  explicit TypedLines(std::string_view bytes) : bytes_(bytes) {}
  std::string next(std::size_t max_chars);
  bool exhausted() const;
  // The last line came from the end of the input, not from the keyboard.
  bool at_end_of_input() const { return at_end_; }

 private:
  std::string_view bytes_;
  bool at_end_ = false;
  std::size_t pos_ = 0;
  bool skip_lf_ = false;
};

inline constexpr char kCtrlZ = 26;
inline constexpr std::size_t kMaxTypedLine = 126;
inline constexpr std::size_t kMaxUnitPromptLine = 79;

// What one field reads as, by the rules for typed numbers: a value, the field's
// input error, or a form whose reading the rules leave open.
struct FieldReading {
  enum class Kind { value, error, open } kind = Kind::open;
  int32_t integer = 0;
  float real = 0;
};

// The positions of one record of a read statement.
class RecordCursor {
 public:
  explicit RecordCursor(std::string record) : record_(std::move(record)) {}

  FieldReading integer_field(int width);
  FieldReading real_field(int width, int decimals);
  // A without a width into a variable of `length` characters.
  std::string text_field(std::size_t length);
  void skip(int count) { cursor_ += static_cast<std::size_t>(count); }

 private:
  std::string kept_characters(int width);
  std::string record_;
  std::size_t cursor_ = 0;
};

// The characters an integer field kept (blanks already zeros) as a value.
FieldReading integer_from_kept(std::string_view kept);
// The characters a real field kept as a single precision value.
FieldReading real_from_kept(std::string_view kept, int decimals);

// One read statement from the console, by the rules for typed lines: the next
// line, the record before a Ctrl-Z, and the end of input left pending by a
// Ctrl-Z that follows other characters. Absent when the statement fails with
// the end-of-input error.
class KeyboardModel {
 public:
  explicit KeyboardModel(std::string_view bytes) : lines_(bytes) {}
  std::optional<RecordCursor> read_statement();
  // The line taken at the "UNIT 7? " prompt of the blank-name procedure.
  std::string prompt_line() { return take_line(kMaxUnitPromptLine); }
  bool exhausted() const { return lines_.exhausted(); }
  // What the console shows of the lines taken so far: each line as typed, with
  // Ctrl-Z as ^Z, then CR LF.
  const std::string& echo() const { return echo_; }

 private:
  std::string take_line(std::size_t max_chars);
  TypedLines lines_;
  std::string echo_;
  bool end_of_input_pending_ = false;
};

// Whether a line may ever be read as an iteration count above `limit`: used by
// the dialogue targets to keep every run short.
bool reads_as_large_count(const RecordCursor& record, int32_t limit);

}  // namespace fuzzing
