// The plain stop, the program end, the error report and Ctrl-C (see program_end.h).
#include "recordio/program_end.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "recordio/fp_faults.h"
#include "recordio/runtime.h"

namespace recordio {
namespace {

constexpr uint16_t kProgramEndRoutine = 0x4300;

std::atomic<bool> interrupt_seen{false};
std::atomic<int> ending_signal_seen{0};  // the first signal that asked the run to end
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void on_interrupt(int signal_number) {
  int none = 0;
  ending_signal_seen.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
  interrupt_seen.store(true, std::memory_order_relaxed);
}

std::string_view class_name(IoClass c) {
  switch (c) {
    case IoClass::Operation: return "Operation";
    case IoClass::FileName: return "File name";
    case IoClass::DeviceFull: return "Device full";
    case IoClass::DataFormat: return "Data format";
  }
  return "Operation";
}

// The report goes straight to the screen, outside the console channel.
void write_report(std::string_view message, int code, int status, Place place) {
  Runtime& r = runtime();
  if (r.report_given) return;  // a report is never followed by a second one
  // The result file's held records come first. Should the disk refuse them,
  // the run ended at the statement that wrote them, and that is the report.
  std::string held_failure;
  if (const std::optional<Place> refused = write_held_result_or_refusal()) {
    held_failure = std::string("Device full error in file ").append(r.result.reported_name.view());
    message = held_failure;
    code = kDiskFullCode;
    status = static_cast<int>(IoClass::DeviceFull);
    place = *refused;
  }
  r.report_given = true;
  std::string text = "\r\n? Error: ";
  text.append(message);
  text.append("\r\n");
  std::array<char, 128> line;
  int n = std::snprintf(line.data(), line.size(), "  Error Code%5d", code);
  text.append(line.data(), static_cast<std::size_t>(n));
  if (status != 0) {
    n = std::snprintf(line.data(), line.size(), ", Status  %04X", static_cast<unsigned>(status) & 0xFFFFu);
    text.append(line.data(), static_cast<std::size_t>(n));
  }
  text.append("\r\n");
  n = std::snprintf(line.data(), line.size(), "PC = %04X: %04X; SS = %04X, FP = %04X, SP = %04X\r\n",
                    place.routine, place.step, place.unit, place.record, place.item);
  text.append(line.data(), static_cast<std::size_t>(n));
  r.console.show(text);
}

[[noreturn]] void program_end(int status, bool interrupted) {
  Runtime& r = runtime();
  if (!r.ended) {
    r.ended = true;
    const FixedName name = r.result.reported_name;
    const auto unit = static_cast<uint16_t>(r.result.unit);
    if (const std::optional<Place> refused = close_result_unit(Place{kProgramEndRoutine, 2, unit, 0, 0})) {
      // The disk filled up under the held records or the closing bytes: that
      // is a failure too.
      write_report(std::string("Device full error in file ").append(name.view()), kDiskFullCode,
                   static_cast<int>(IoClass::DeviceFull), *refused);
      status = 1;
    }
    try {
      r.console_channel.close();
    } catch (const WriteFailed&) {
    }
  }
  throw RunEnded{status, interrupted};
}

}  // namespace

void stop() {
  Runtime& r = runtime();
  write_held_result();
  try {
    // A result file on the screen is a channel of its own; its last line end
    // would otherwise wait for the program end and leave the stop line glued
    // to the last line of the report.
    if (r.result.channel && r.result.channel->kind() == Channel::Kind::carriage_control &&
        r.result.channel->fd() == r.console.output_fd()) {
      r.result.channel->finish_line();
    }
    r.console_channel.stop_line("Stop - Program terminated.");
  } catch (const WriteFailed&) {
  }
  program_end(0, false);
}

void error_report(std::string_view message, int code, int status, Place place) {
  write_report(message, code, status, place);
  program_end(1, false);
}

void io_error(IoClass error_class, int code, std::string_view file_name, Place place) {
  std::string message(class_name(error_class));
  message.append(" error in file ");
  message.append(file_name);
  error_report(message, code, static_cast<int>(error_class), place);
}

int ending_signal() {
  const int seen = ending_signal_seen.load(std::memory_order_relaxed);
  return seen != 0 ? seen : SIGINT;
}

void interrupted_end() { program_end(128 + ending_signal(), true); }

bool interrupt_requested() { return interrupt_seen.load(std::memory_order_relaxed); }

const std::atomic<bool>& interrupt_flag() { return interrupt_seen; }

void poll_interrupt() {
  if (interrupt_requested()) interrupted_end();
}

int run_dialogue(int input_fd, int output_fd, std::string_view command_line, void (*main_routine)(),
                 bool* interrupted) {
  start_runtime(input_fd, output_fd, command_line);
  interrupt_seen.store(false);
  ending_signal_seen.store(0);
  clear_fp_faults();
  try {
    main_routine();
    program_end(0, false);
  } catch (const RunEnded& end) {
    if (interrupted != nullptr) *interrupted = end.interrupted;
    return end.exit_status;
  }
}

void install_interrupt_handler() {
  catch_ending_signals(on_interrupt);
  ignore_broken_pipes();
}

int run_program(int argc, char** argv, void (*main_routine)(), bool* interrupted) {
  // The command-line text after the program name: the arguments joined by blanks.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line.push_back(' ');
    command_line.append(argv[i]);
  }
  install_interrupt_handler();
  return run_dialogue(0, 1, command_line, main_routine, interrupted);
}

int program_main(int argc, char** argv, void (*main_routine)()) {
  bool interrupted = false;
  const int status = run_program(argc, argv, main_routine, &interrupted);
  if (interrupted) {
    // End as interrupted, so that a calling shell loop stops too.
    const int signal_number = ending_signal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  return status;
}

}  // namespace recordio
