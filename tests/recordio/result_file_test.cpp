// Opening the result file: the name rules, the devices, the blank-name
// procedure, and files that cannot be created or written.
#include "recordio/result_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>

#include "recordio/program_end.h"
#include "recordio/records.h"
#include "tests/support/dialogue_harness.h"

namespace recordio {
namespace {

using testing_support::run_dialogue_with;
using testing_support::TempDirectory;
using testing_support::visible;

// Reads a name as the path test program does, opens it, writes one record.
void open_typed_name() {
  std::array<char, 64> name;
  read(kConsoleUnit, "(A)", name);
  // A blank name makes this call prompt on the console and read more answers, so tests of that
  // case queue them after the first input line.
  open_result_file(kResultUnit, name);
  // The blank from 1X stays in a disk file, which holds " line", but acts as carriage control on
  // the screen and printer, where "line" appears without it.
  write(kResultUnit, "(1X,'line')");
  stop();
}

// A row sets either file or report. The test branches on file alone, so a row with a null file
// must have a report, which is appended to a std::string.
struct NameCase {
  const char* typed;
  const char* file;    // created on disk, or nullptr
  const char* report;  // the report's first two lines, or nullptr
};

TEST(ResultFileTest, NameRules) {
  // Accepted names lose a drive prefix, a trailing dot or a second extension: "a:res.dat" creates
  // res.dat and "a.b.c" creates a.b. A four-letter extension gives 1002, an empty or overlong base
  // 1005, and a leading blank or a character such as / or * gives 1007. The last row types 23
  // characters, of which the report shows the first 21.
  const NameCase cases[] = {
      {"out.txt", "out.txt", nullptr},
      {"OUT.TXT", "OUT.TXT", nullptr},
      {"a:res.dat", "res.dat", nullptr},
      {"Z:x", "x", nullptr},
      {"name.", "name", nullptr},
      {"a.b.c", "a.b", nullptr},
      {"abcdefgh.ijk", "abcdefgh.ijk", nullptr},
      {"RESULT.TEXT", nullptr, "? Error: File name error in file RESULT.TEXT\r\n  Error Code 1002, Status  0007\r\n"},
      {"abcdefghijk", nullptr, "? Error: File name error in file abcdefghijk\r\n  Error Code 1005, Status  0007\r\n"},
      {".txt", nullptr, "? Error: File name error in file .txt\r\n  Error Code 1005, Status  0007\r\n"},
      {"..", nullptr, "? Error: File name error in file ..\r\n  Error Code 1005, Status  0007\r\n"},
      {"c:", nullptr, "? Error: File name error in file c:\r\n  Error Code 1005, Status  0007\r\n"},
      {" out.txt", nullptr, "? Error: File name error in file  out.txt\r\n  Error Code 1007, Status  0007\r\n"},
      {"../x", nullptr, "? Error: File name error in file ../x\r\n  Error Code 1007, Status  0007\r\n"},
      {"/etc/x", nullptr, "? Error: File name error in file /etc/x\r\n  Error Code 1007, Status  0007\r\n"},
      {"a*b", nullptr, "? Error: File name error in file a*b\r\n  Error Code 1007, Status  0007\r\n"},
      {"a;b", nullptr, "? Error: File name error in file a;b\r\n  Error Code 1007, Status  0007\r\n"},
      {"abcdefgh.ijk.lmnopqrstu", nullptr,
       "? Error: File name error in file abcdefgh.ijk.lmnopqrs\r\n  Error Code 1007, Status  0007\r\n"},
  };
  for (const NameCase& c : cases) {
    // Built before the run because it changes the current directory, where the typed name is
    // opened. A new one per case keeps the entry count below meaningful.
    TempDirectory dir;
    const auto outcome = run_dialogue_with(std::string(c.typed) + "\n", open_typed_name);
    if (c.file != nullptr) {
      EXPECT_EQ(outcome.status, 0) << c.typed << "\n" << visible(outcome.screen);
      EXPECT_EQ(dir.read(c.file), " line\r\n\x1a") << c.typed;
      // One entry proves that no second file was left under the name as typed, such as "name."
      // beside "name".
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.typed;
    } else {
      EXPECT_EQ(outcome.status, 1) << c.typed;
      EXPECT_NE(outcome.screen.find(std::string("\r\n\r\n") + c.report), std::string::npos)
          << c.typed << "\n" << visible(outcome.screen);
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.typed;
    }
  }
}

// The inner braces close the stream, so the old text is on disk before the run opens the same
// name. Its greater length would leave a visible tail if the file were not cut.
TEST(ResultFileTest, AnExistingFileIsReplaced) {
  TempDirectory dir;
  { std::ofstream("out.txt") << "old contents that are longer than the new ones"; }
  run_dialogue_with("out.txt\n", open_typed_name);
  EXPECT_EQ(dir.read("out.txt"), " line\r\n\x1a");
}

TEST(ResultFileTest, DeviceNamesSendTheReportToTheScreen) {
  // Device names match in either case, and a drive prefix or an extension does not hide them:
  // "b:Con" is still the screen.
  for (const char* typed : {"USER", "con", "CON.TXT", "user.x", "b:Con"}) {
    TempDirectory dir;
    const auto outcome = run_dialogue_with(std::string(typed) + "\n", open_typed_name);
    EXPECT_EQ(outcome.status, 0);
    // The screen channel of its own never skips a blank control character,
    // and the stop line still stands on a line of its own.
    EXPECT_EQ(visible(outcome.screen),
              visible(std::string(typed) + "\r\n\r\nline\r\nStop - Program terminated.\r\n"))
        << typed;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(ResultFileTest, PrinterNamesGoToThePrinterDevice) {
  TempDirectory dir;
  // The path comes from the environment, so the 8.3 name rules do not apply to it: "printer-spool"
  // has 13 characters and is accepted.
  const std::string printer = (dir.path() / "printer-spool").string();
  setenv(kPrinterVariable, printer.c_str(), 1);
  // Three runs share one spool file and their output adds up to three copies, whereas an ordinary
  // result file is replaced.
  for (const char* typed : {"PRN", "lpt1", "LPT1.DOC"}) run_dialogue_with(std::string(typed) + "\n", open_typed_name);
  unsetenv(kPrinterVariable);
  // A carriage-control device: each record's line end is sent before the next.
  EXPECT_EQ(dir.read("printer-spool"), "\r\nline\r\n\r\nline\r\n\r\nline\r\n");
  const std::string line = (dir.path() / "serial").string();
  setenv(kSerialLineVariable, line.c_str(), 1);
  run_dialogue_with("line\n", open_typed_name);
  unsetenv(kSerialLineVariable);
  EXPECT_EQ(dir.read("serial"), "\r\nline\r\n");
}

TEST(ResultFileTest, BlankNameAsksForTheUnit) {
  TempDirectory dir;
  // The first empty line is the blank name itself. The next two answers, an empty line and "  , ",
  // both count as blank, so the prompt appears three times before answer.txt is taken.
  const auto outcome = run_dialogue_with("\n\n  , \nanswer.txt\n", open_typed_name);
  EXPECT_EQ(visible(outcome.screen),
            visible("\r\n"
                    "File name missing or blank - Please enter name\r\n"
                    "UNIT 7? \r\n"
                    "File name missing or blank - Please enter name\r\n"
                    "UNIT 7?   , \r\n"
                    "File name missing or blank - Please enter name\r\n"
                    "UNIT 7? answer.txt\r\n"
                    "Stop - Program terminated.\r\n"));
  EXPECT_EQ(dir.read("answer.txt"), " line\r\n\x1a");
}

TEST(ResultFileTest, BlankNameTakesTheCommandLineSilently) {
  TempDirectory dir;
  // The third argument is the command line, which is consulted because the typed name is blank.
  // The exact screen text shows that no prompt was written.
  const auto outcome = run_dialogue_with("\n", open_typed_name, "report.dat");
  EXPECT_EQ(outcome.screen, "\r\nStop - Program terminated.\r\n");
  EXPECT_EQ(dir.read("report.dat"), " line\r\n\x1a");
  // A name from the command line obeys the same rules.
  const auto refused = run_dialogue_with("\n", open_typed_name, "toolongname.txt");
  EXPECT_NE(refused.screen.find("? Error: File name error in file toolongname.txt\r\n  Error Code 1005"),
            std::string::npos);
  // A command line over 80 characters is not used: the user is asked.
  const auto asked = run_dialogue_with("\nx.txt\n", open_typed_name, std::string(81, 'a'));
  // At 81 characters the text is one over the limit. Seeing the prompt shows that it was passed
  // over and not refused as a bad name.
  EXPECT_NE(asked.screen.find("UNIT 7? x.txt\r\n"), std::string::npos) << visible(asked.screen);
}

TEST(ResultFileTest, ScratchFileIsDeletedAtTheEnd) {
  TempDirectory dir;
  // The command line is the single byte 255, which is not refused as a file name: the run ends
  // with status 0.
  const auto outcome = run_dialogue_with("\n", open_typed_name, std::string(1, static_cast<char>(255)));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(dir.exists("T7.TMP"));
}

TEST(ResultFileTest, EndOfInputAtTheUnitPrompt) {
  TempDirectory dir;
  // The only input line is used up as the blank name, so the prompt meets the end of input. The
  // report names USER, the console being read, not the result file.
  const auto outcome = run_dialogue_with("\n", open_typed_name);
  EXPECT_NE(outcome.screen.find("UNIT 7? \r\n? Error: Operation error in file USER\r\n  Error Code 1298, Status  0003"),
            std::string::npos)
      << visible(outcome.screen);
}

TEST(ResultFileTest, FileThatCannotBeCreated) {
  TempDirectory dir;
  // A directory holding the name makes the create fail even for a privileged user, which removing
  // write permission would not.
  std::filesystem::create_directory("out.txt");
  const auto outcome = run_dialogue_with("out.txt\n", open_typed_name);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("? Error: Device full error in file out.txt\r\n  Error Code 1003, Status  0008\r\n"),
            std::string::npos)
      << visible(outcome.screen);
}

TEST(ResultFileTest, FullDiskGivesDeviceFull) {
  TempDirectory dir;
  // Linux lets /dev/full be opened but fails writes to it with "no space", so the error comes from
  // writing: code 1008, against 1003 when creation fails.
  std::filesystem::create_symlink("/dev/full", "full.txt");
  const auto outcome = run_dialogue_with("full.txt\n", open_typed_name);
  EXPECT_EQ(outcome.status, 1);
  const std::string report = "? Error: Device full error in file full.txt\r\n  Error Code 1008, Status  0008\r\n";
  const std::size_t at = outcome.screen.find(report);
  // This must stop the test on failure: with npos, at + 1 would wrap to 0 and the search below
  // would start at the beginning.
  ASSERT_NE(at, std::string::npos) << visible(outcome.screen);
  // One report only, although the closing bytes cannot be written either.
  EXPECT_EQ(outcome.screen.find("? Error", at + 1), std::string::npos);
}

}  // namespace
}  // namespace recordio
