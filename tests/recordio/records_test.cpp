// Write statements through the console channel and the result file: the screen
// bytes of the dialogues and the bytes of the result file.
#include "recordio/records.h"

#include <gtest/gtest.h>

#include <array>

#include "recordio/program_end.h"
#include "recordio/result_file.h"
#include "tests/support/dialogue_harness.h"

namespace recordio {
namespace {

using testing_support::run_dialogue_with;
using testing_support::TempDirectory;
using testing_support::visible;

// The first dialogue of the loop simulator, answered 5, 1000, .5, out.txt.
void loop_simulator_dialogue() {
  int32_t n = 0, iterations = 0;
  float theta = 0;
  std::array<char, 80> name{};
  write(kConsoleUnit, "(1X,'NUMBER OF SPECIES?')");
  read(kConsoleUnit, "(I2)", n);
  write(kConsoleUnit, "(1X,'NUMBER OF ITERATIONS?')");
  read(kConsoleUnit, "(I6)", iterations);
  // The slash starts a second record with a control character of its own. The first record follows
  // an answer and is shown with its blank; the second loses its blank to carriage control and
  // starts at THAN.
  write(kConsoleUnit,
        "(1X,'PROBABILITY OF A SPECIES GROWING BETTER IN MIXTURE'/    ' THAN IN MONOCULTURE (THETA; F5.3)?')");
  read(kConsoleUnit, "(F5.3)", theta);
  write(kConsoleUnit, "(1X,'NAME OF FILE TO STORE RESULTS?')");
  read(kConsoleUnit, "(A)", name);
  open_result_file(kResultUnit, name);
  for (int32_t i = 1; i <= iterations; ++i) {
    // With 1000 iterations this writes two lines, at 500 and 1000. Only the first follows an
    // answer, so only it keeps its leading blank on the screen.
    if (i % 500 == 0) write(kConsoleUnit, "(1X,'ITERATION NUMBER ', I7)", i);
  }
  write(kResultUnit, "(1X,'LOOP LENGTH: ',I3/,                                     ' NUMBER IN MATRIX   PROBABILITY')",
        int32_t{1});
  // The zero is part of the format's text, so the probability is the only item. It is single
  // precision, as is the 1.0f below.
  write(kResultUnit, "(5X,'    0',5X,F20.18)", 0.0f);
  write(kResultUnit, "(5X,I5,5X,F20.18)", int32_t{1}, 1.0f);
  stop();
}

TEST(RecordsTest, LoopSimulatorDialogueOnTheScreen) {
  TempDirectory dir;
  const auto outcome = run_dialogue_with("5\n1000\n.5\nout.txt\n", loop_simulator_dialogue);
  const std::string expected =
      "NUMBER OF SPECIES?\r\n"
      "5\r\n"
      " NUMBER OF ITERATIONS?\r\n"
      "1000\r\n"
      " PROBABILITY OF A SPECIES GROWING BETTER IN MIXTURE\r\n"
      "THAN IN MONOCULTURE (THETA; F5.3)?\r\n"
      ".5\r\n"
      " NAME OF FILE TO STORE RESULTS?\r\n"
      "out.txt\r\n"
      " ITERATION NUMBER     500\r\n"
      "ITERATION NUMBER    1000\r\n"
      "Stop - Program terminated.\r\n";
  EXPECT_EQ(visible(outcome.screen), visible(expected));
  EXPECT_EQ(outcome.status, 0);
  // The file has no carriage control: the first blank of each record is stored as it is. The byte
  // 0x1A after the last line end is added when the file is closed.
  EXPECT_EQ(dir.read("out.txt"),
            " LOOP LENGTH:   1\r\n"
            " NUMBER IN MATRIX   PROBABILITY\r\n"
            "         0      .000000000000000000\r\n"
            "         1     1.000000000000000000\r\n"
            "\x1a");
}

// The opening of the path test program: the introduction, the name prompt
// under "(A\)" and the next prompt.
void path_test_opening() {
  std::array<char, 64> name{};
  int32_t n = 0;
  // The two slashes at the end finish the last line of text and add two empty records, seen as two
  // empty lines before the prompt.
  write(kConsoleUnit,
        "(1X,'This program determines the number of strongly'/       ' transitive paths of varying lengths in a "
        "binary competition'/   ' matrix, and calculates the probability of such paths occuring'/ ' under the null "
        "hypothesis, using Monte Carlo probabilities'//)");
  // The backslash leaves the record open, so the typed name is echoed on the same line as the
  // prompt.
  write(kConsoleUnit, "(A\\)", std::string_view(" NAME OF FILE TO STORE RESULTS?"));
  read(kConsoleUnit, "(A)", name);
  open_result_file(kResultUnit, name);
  write(kConsoleUnit, "(1X,'NUMBER OF SPECIES IN THE BINARY MATRIX?')");
  read(kConsoleUnit, "(I2)", n);
  // An empty record goes into the file as a single blank. This statement's last two slashes give
  // two such lines, and the 1X before the slash in the next statement gives a third.
  write(kResultUnit, "(1X,'---------------------'//, '(1) PATH LENGTH - L '//)");
  write(kResultUnit, "(1X,/'.....')");
  // The writes to the result file since the last answer do not count for the console, so this
  // record is still shown whole. The next one is not, and loses its parenthesis.
  write(kConsoleUnit, "(1X,'(1) PATH LENGTH - L ')");
  write(kConsoleUnit, "('(1) PATH LENGTH - L ')");
  stop();
}

TEST(RecordsTest, PathTestOpeningOnTheScreenAndInTheFile) {
  TempDirectory dir;
  const auto outcome = run_dialogue_with("out.txt\n4\n", path_test_opening);
  const std::string expected =
      "This program determines the number of strongly\r\n"
      "transitive paths of varying lengths in a binary competition\r\n"
      "matrix, and calculates the probability of such paths occuring\r\n"
      "under the null hypothesis, using Monte Carlo probabilities\r\n"
      "\r\n"
      "\r\n"
      "NAME OF FILE TO STORE RESULTS?out.txt\r\n"
      " NUMBER OF SPECIES IN THE BINARY MATRIX?\r\n"
      "4\r\n"
      " (1) PATH LENGTH - L \r\n"     // after an answer: shown whole
      "1) PATH LENGTH - L \r\n"       // the parenthesis is taken as control character
      "Stop - Program terminated.\r\n";
  EXPECT_EQ(visible(outcome.screen), visible(expected));
  EXPECT_EQ(dir.read("out.txt"),
            " ---------------------\r\n"
            " \r\n"
            "(1) PATH LENGTH - L \r\n"
            " \r\n"
            " \r\n"
            " \r\n"
            ".....\r\n"
            "\x1a");
}

void control_characters() {
  // The letter x is no known control character, yet it is still removed, and the record starts on
  // a new line.
  write(kConsoleUnit, "('xfirst')");
  // A lone carriage return is enough to write over "first", since a record's line end is not sent
  // until something after it calls for one.
  write(kConsoleUnit, "('+over')");
  // A 0 adds one more line feed to the normal line end; the 1 below sends a form feed.
  write(kConsoleUnit, "('0gap')");
  write(kConsoleUnit, "('1page')");
  write(kConsoleUnit, "(' ')");
  write(kConsoleUnit, "(A\\)", std::string_view(" open"));
  write(kConsoleUnit, "(' more')");
  // Left open on purpose: the stop must send the line end before its own line.
  write(kConsoleUnit, "(A\\)", std::string_view(" left"));
  stop();
}

TEST(RecordsTest, CarriageControlOnTheConsole) {
  const auto outcome = run_dialogue_with("", control_characters);
  const std::string expected =
      "\r\nfirst"
      "\rover"
      "\r\n\ngap"
      "\r\n\f\b \rpage"
      "\r\n"
      "\r\nopen"
      " more"           // the record left open by "\" shows the next one whole
      "\r\nleft"
      "\r\nStop - Program terminated.\r\n";
  EXPECT_EQ(visible(outcome.screen), visible(expected));
}

void long_record() {
  std::array<char, 64> name;
  name.fill(' ');
  std::copy_n("out.txt", 7, name.begin());
  open_result_file(kResultUnit, name);
  // A has no width here, so all 300 characters are written; neither the screen nor the file breaks
  // the line.
  const std::string text(300, 'x');
  write(kResultUnit, "(1X,A)", std::string_view(text));
  // The plus sign is used up as control character, leaving a carriage return before the text. The
  // temporary string lives until the call is over, so the view into it stays valid.
  write(kConsoleUnit, "(A)", std::string_view(std::string("+") + text));
  // The file is closed with this record open, so the close has to add the line end before the byte
  // 0x1A.
  write(kResultUnit, "(A\\)", std::string_view("unfinished"));
  stop();
}

TEST(RecordsTest, LongRecordsAndAnUnfinishedLastRecord) {
  TempDirectory dir;
  const auto outcome = run_dialogue_with("", long_record);
  EXPECT_EQ(outcome.screen, "\r" + std::string(300, 'x') + "\r\nStop - Program terminated.\r\n");
  EXPECT_EQ(dir.read("out.txt"), " " + std::string(300, 'x') + "\r\nunfinished\r\n\x1a");
}

// Gives a double to an integer descriptor. The format itself is correct, so the fault has a code
// of its own, 1210, unlike the unknown descriptor below with 1209.
void item_mismatch() {
  write(kConsoleUnit, "(1X,I5)", 1.5);
}

void bad_format() {
  // The slash completes the first record before the walk comes to Q, so "ok" is already on the
  // screen when the fault is found.
  write(kConsoleUnit, "(1X,'ok'/,Q)");
}

TEST(RecordsTest, FormatFaultsEndTheRunWithADataFormatReport) {
  auto outcome = run_dialogue_with("", item_mismatch);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("\r\n? Error: Data format error in file USER\r\n  Error Code 1210, Status  000E\r\n"),
            std::string::npos)
      << visible(outcome.screen);
  outcome = run_dialogue_with("", bad_format);
  EXPECT_EQ(outcome.status, 1);
  // The record before the fault is on the screen; then the report.
  EXPECT_EQ(outcome.screen.substr(0, 2), "ok");
  EXPECT_NE(outcome.screen.find("  Error Code 1209, Status  000E\r\n"), std::string::npos) << visible(outcome.screen);
}

}  // namespace
}  // namespace recordio
