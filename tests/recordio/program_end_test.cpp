// The plain stop, the error report's layout, floating-point faults, the
// closing of the result file, and Ctrl-C.
#include "recordio/program_end.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>

#include "recordio/fp_faults.h"
#include "recordio/records.h"
#include "recordio/result_file.h"
#include "tests/support/dialogue_harness.h"

namespace recordio {
namespace {

using testing_support::run_dialogue_with;
using testing_support::TempDirectory;
using testing_support::visible;

// The name is passed as 64 blank-padded characters; the count of 7 copies out.txt without its
// terminating NUL.
void open_out() {
  std::array<char, 64> name;
  name.fill(' ');
  std::copy_n("out.txt", 7, name.begin());
  open_result_file(kResultUnit, name);
}

// Volatile keeps the compiler from working out the quotients and products in advance, so the
// faults arise while the routine runs.
volatile double zero = 0.0;
// Close to the top of the double range (about 1.8e308), so that ten times this value already
// overflows.
volatile double big = 1e308;
compute::Extended stored;

// The flags are cleared first so that a fault left by earlier arithmetic is not charged to this
// division. With a zero divisor the check ends the run, so the write and the stop after it are not
// reached.
void divide(double numerator) {
  clear_fp_faults();
  const double q = static_cast<double>(compute::Extended(numerator) / compute::Extended(zero));
  stored = q;
  // The five numbers of the place come back in the report's last line: 1400: 0072, then 0000, 0002
  // and 0001 for SS, FP and SP.
  check_fp_faults(Place{0x1400, 0x72, 0, 2, 1}, {q});
  write(kConsoleUnit, "(1X,F8.2)", q);
  stop();
}

// Puts a record in the file and a question and answer on the screen before the fault, so the test
// can see what the report does to both.
void zero_by_zero() {
  open_out();
  write(kResultUnit, "(1X,'kept')");
  write(kConsoleUnit, "(1X,'NUMBER OF ITERATIONS?')");
  int32_t n = 0;
  read(kConsoleUnit, "(I6)", n);
  divide(0.0);
}
void one_by_zero() { divide(1.0); }
void overflow() {
  clear_fp_faults();
  // Within the extended range; the overflow is in the rounding to double.
  const double product = static_cast<double>(compute::Extended(big) * compute::Extended(big));
  check_fp_faults(Place{0x1300, 8, 0, 0, 0}, {product});
  stop();
}
// The quotient is about 1e-608, far below the smallest double, so rounding turns it into zero.
// That is not treated as a fault, and the field shows .00.
void underflow_goes_on() {
  clear_fp_faults();
  const double tiny = static_cast<double>(compute::Extended(1e-300) / compute::Extended(big));
  check_fp_faults(Place{0x1300, 8, 0, 0, 0}, {tiny});
  write(kConsoleUnit, "(1X,F8.2)", tiny);
  stop();
}

TEST(ProgramEndTest, FloatingPointFaultReports) {
  TempDirectory dir;
  auto outcome = run_dialogue_with("0\n", zero_by_zero);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(visible(outcome.screen),
            visible("NUMBER OF ITERATIONS?\r\n0\r\n"
                    "\r\n? Error: REAL Indefinite (uninitialized or previous error)\r\n"
                    "  Error Code 2136\r\n"
                    "PC = 1400: 0072; SS = 0000, FP = 0002, SP = 0001\r\n"));
  // A run that ends in a fault still closes the file: the record is there, followed by the end
  // byte 0x1A.
  EXPECT_EQ(dir.read("out.txt"), " kept\r\n\x1a");

  outcome = run_dialogue_with("", one_by_zero);
  EXPECT_EQ(outcome.screen, "\r\n? Error: REAL divide by zero\r\n  Error Code 2100\r\nPC = 1400: 0072; SS = 0000, FP = 0002, SP = 0001\r\n");
  outcome = run_dialogue_with("", overflow);
  EXPECT_EQ(outcome.screen, "\r\n? Error: REAL math overflow\r\n  Error Code 2101\r\nPC = 1300: 0008; SS = 0000, FP = 0000, SP = 0000\r\n");
  outcome = run_dialogue_with("", underflow_goes_on);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen, "     .00\r\nStop - Program terminated.\r\n");
}

// Makes no fault check of its own, so it is the write that has to refuse the infinity.
void infinite_item() {
  const double inf = big * 10.0;
  write(kConsoleUnit, "(1X,F8.2)", inf);
}

TEST(ProgramEndTest, NoInfinityReachesAField) {
  const auto outcome = run_dialogue_with("", infinite_item);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("? Error: REAL math overflow\r\n  Error Code 2101\r\n"), std::string::npos)
      << visible(outcome.screen);
}

void plain_stop_after_record() {
  write(kConsoleUnit, "(1X,'report line')");
  stop();
}
// The first blank of the prompt is used up as carriage control. The backslash leaves the record
// open, and the stop must end that line before its own.
void plain_stop_after_open_record() {
  write(kConsoleUnit, "(A\\)", std::string_view(" prompt"));
  stop();
}
void main_routine_returns() { write(kConsoleUnit, "(1X,'x')"); }

TEST(ProgramEndTest, StopLine) {
  EXPECT_EQ(run_dialogue_with("", plain_stop_after_record).screen, "report line\r\nStop - Program terminated.\r\n");
  EXPECT_EQ(run_dialogue_with("", plain_stop_after_open_record).screen, "prompt\r\nStop - Program terminated.\r\n");
  // A routine that returns ends without the stop line; the pending line end is sent.
  const auto outcome = run_dialogue_with("", main_routine_returns);
  EXPECT_EQ(outcome.screen, "x\r\n");
  EXPECT_EQ(outcome.status, 0);
}

// Writes no record, so the bytes added at the close are the first that can fail.
void full_at_the_close() {
  std::array<char, 64> name;
  name.fill(' ');
  std::copy_n("full.txt", 8, name.begin());
  open_result_file(kResultUnit, name);
  stop();
}

TEST(ProgramEndTest, DiskFullAtTheClosingBytesIsReported) {
  TempDirectory dir;
  // On Linux this device can be opened, but each write to it fails for lack of space.
  std::filesystem::create_symlink("/dev/full", "full.txt");
  const auto outcome = run_dialogue_with("", full_at_the_close);
  EXPECT_EQ(outcome.status, 1);
  // The stop line comes first because the file is closed after it; the failed close then adds its
  // report and turns the status into 1.
  EXPECT_EQ(visible(outcome.screen),
            visible("\r\nStop - Program terminated.\r\n"
                    "\r\n? Error: Device full error in file full.txt\r\n"
                    "  Error Code 1008, Status  0008\r\n"
                    "PC = 4300: 0002; SS = 0007, FP = 0000, SP = 0000\r\n"));
}

void interrupted_while_writing() {
  open_out();
  write(kResultUnit, "(1X,'first')");
  write(kResultUnit, "(A\\)", std::string_view("open"));
  // The handler has run by the time raise returns, while the record begun with "open" is still
  // unfinished. The next write completes that record, which is why the file holds "open second".
  std::raise(SIGINT);
  write(kResultUnit, "(1X,'second')");  // the interrupt ends the run at the end of this record
  write(kResultUnit, "(1X,'never')");
}

TEST(ProgramEndTest, CtrlCEndsWithoutAReportAndKeepsTheFile) {
  TempDirectory dir;
  install_interrupt_handler();
  const auto outcome = run_dialogue_with("", interrupted_while_writing);
  // Restores the default action so that the handler does not stay in force for later tests in this
  // process.
  std::signal(SIGINT, SIG_DFL);
  EXPECT_TRUE(outcome.interrupted);
  EXPECT_EQ(outcome.screen, "");
  EXPECT_EQ(dir.read("out.txt"), " first\r\nopen second\r\n\x1a");
}

}  // namespace
}  // namespace recordio
