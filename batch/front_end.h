// The frame of a batch command: exceptions turned into one line on standard
// error and the exit status, the matrix file read from a file or standard
// input, the run watched (progress line, Ctrl-C) and its outputs delivered.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "batch/atomic_output.h"
#include "batch/progress_line.h"
#include "batch/run_options.h"
#include "core/run_control.h"

namespace batch {

// Checks the standard streams first: a closed standard input is opened on the
// null device, a closed standard output or error ends the command with exit
// status 2 before anything is opened. Runs `body`, which returns the exit status; what it throws ends the command
// with one line "PROGRAM: MESSAGE" on standard error (escaped, see
// printable_text): UsageError 2, anything else 1; core::Cancelled, after
// that line, and BrokenPipe, silently, end the process by the signal.
int guarded_main(std::string_view program, const std::function<int()>& body);

// Writes the line "PROGRAM: MESSAGE" to standard error.
void report(std::string_view program, std::string_view message);

// The name of a matrix source in messages: the path, or "<stdin>" for "-".
std::string source_name(const std::string& path);

// The bytes of the file, or of standard input for "-". Throws UsageError when
// it cannot be read, core::Cancelled when interrupted while waiting.
std::string read_source(const std::string& path);

// A run's control: its thread count, the progress line on standard error
// (naming the run by `label` and the phase before the iterations by
// `before`, see ProgressLine), and the interrupt flag as the cancellation.
class WatchedRun {
 public:
  WatchedRun(std::string_view program, int threads, int32_t iterations, std::string label = {},
             std::string before = {});
  const core::RunControl& control() const { return control_; }
  // Removes the progress line.
  void done() { line_.clear(); }

 private:
  ProgressLine line_;
  core::RunControl control_;
};

// Sends `result` to the --output file or standard output and `picture` to the
// --plot file (when asked for), each complete or not at all.
void deliver_outputs(const RunSettings& settings, const std::string& result, const std::string& picture);
// The same with the result written piece by piece by `write_result` as it
// is laid out, for a result too long to hold in memory.
void deliver_outputs(const RunSettings& settings, const std::function<void(OutputStream&)>& write_result,
                     const std::string& picture);

}  // namespace batch
