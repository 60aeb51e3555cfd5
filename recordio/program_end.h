// The program end and the error report: the only ways out of a run.
//
// Every run ends here, whatever ended it: the plain stop, an error report (a
// refused answer, an unusable file name, a full disk, a floating-point fault),
// or Ctrl-C. The program end closes every open unit (the result file gets its
// closing CR LF and end-of-file byte) and then unwinds to `run_program` by
// throwing `RunEnded`, which turns it into the process's exit.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "recordio/place.h"
#include "recordio/platform_signals.h"

namespace recordio {

enum class IoClass : int { Operation = 3, FileName = 7, DeviceFull = 8, DataFormat = 14 };

// The code of a "Device full" report for a write that the disk did not take.
inline constexpr int kDiskFullCode = 1008;

// Thrown by the program end once everything is closed; caught by run_program.
struct RunEnded {
  int exit_status;   // 0 after a plain stop, 1 after an error report
  bool interrupted;  // Ctrl-C (or SIGTERM, SIGHUP): the process re-raises it
};

// Plain stop: the stop line on the console, then the program end.
[[noreturn]] void stop();

// Error report of an I/O error: "<class> error in file <name>", status = class.
[[noreturn]] void io_error(IoClass error_class, int code, std::string_view file_name, Place place);

// Error report with a message of its own and status 0 (floating-point faults).
[[noreturn]] void error_report(std::string_view message, int code, int status, Place place);

// The signals that end a run the way Ctrl-C does are kEndingSignals
// (platform_signals.h). Each goes through the program end, so the result file
// keeps every record it was given and gets its closing bytes, and the process
// then dies of that signal.

// Ctrl-C: the program end without a report, exiting as interrupted.
[[noreturn]] void interrupted_end();

// The first of kEndingSignals that arrived (SIGINT if none did).
int ending_signal();

// True once Ctrl-C has been pressed. Safe to call from any thread.
bool interrupt_requested();

// The flag Ctrl-C sets, for a computation that stops between its steps by
// itself once it is true.
const std::atomic<bool>& interrupt_flag();

// Ends the run as interrupted if Ctrl-C has been pressed (main thread only).
void poll_interrupt();

// Catches Ctrl-C (SIGINT) and the other ending signals for the run: the wait
// for a typed line ends at once, a computation ends at its next check. Also
// ignores SIGPIPE, so that a screen that has gone away cannot lose the result
// file.
void install_interrupt_handler();

// Runs a program's main routine inside the record I/O layer: sets up the
// console on standard input and output, takes the command-line text from the
// arguments, catches Ctrl-C, and returns the exit status. A main routine that
// returns ends through the program end too. When the run was interrupted,
// `*interrupted` is set and the caller should re-raise ending_signal().
int run_program(int argc, char** argv, void (*main_routine)(), bool* interrupted);

// The same on given descriptors and command-line text, for running a dialogue
// in process (tests, fuzzing). The result file goes to the current directory.
int run_dialogue(int input_fd, int output_fd, std::string_view command_line, void (*main_routine)(),
                 bool* interrupted);

// Names the program step that the place line of an error report shows.
void set_program_step(uint16_t routine, uint16_t step);

// The process's whole main for a program: run_program, then exit or re-raise.
int program_main(int argc, char** argv, void (*main_routine)());

}  // namespace recordio
