// Reading typed answers: fields under the programs' read formats, the end of
// input, and the errors a refused field gives.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "recordio/program_end.h"
#include "recordio/records.h"
#include "tests/support/dialogue_harness.h"

namespace recordio {
namespace {

using testing_support::run_dialogue_with;
using testing_support::visible;

// The read under test, set by each case; the routine fills `integers`/`real`/`text`.
std::string read_format;
// How many integers read_integers asks for. A test sets it together with read_format before each
// run.
int variables = 1;
// The routines take no arguments, so what they read is left in these variables for the test to
// look at after the run.
std::vector<int32_t> integers;
float real = -1;
std::array<char, 64> text64;
std::array<char, 80> text80;

// Every slot starts at -99, a value no case expects, so an item that was never stored shows up in
// the comparison.
void read_integers() {
  integers.assign(static_cast<std::size_t>(variables), -99);
  // The statement is driven item by item because the number of variables is known only at run
  // time.
  ReadStatement s(kConsoleUnit, read_format);
  for (int32_t& v : integers) s.item(v);
  s.end();
  stop();
}

void read_real() {
  read(kConsoleUnit, read_format, real);
  stop();
}

// The two answers go into variables of different lengths, 64 and 80, to show that the padding
// follows the variable.
void read_text() {
  read(kConsoleUnit, "(A)", text64);
  read(kConsoleUnit, "(A)", text80);
  stop();
}

// The count must equal the size of expected, except in the refused cases, where expected stays
// empty because nothing is compared with it.
struct IntegerCase {
  const char* format;
  int variables;
  const char* line;
  std::vector<int32_t> expected;
};

TEST(RecordReaderTest, IntegerFields) {
  // Leading blanks count for nothing, but a blank after a digit reads as zero: "5 " gives 50,
  // while "5" on a shorter line gives 5. A comma ends the field, so "1,000" gives 1. A number
  // before # is the base; none, or 0, means sixteen. Under 13(I1,1X) every second column is
  // skipped, so "01101" yields columns 1, 3 and 5 (0, 1, 1) and then zeros past the end of the
  // line.
  const IntegerCase cases[] = {
      {"(I2)", 1, "5", {5}},
      {"(I2)", 1, " 5", {5}},
      {"(I2)", 1, "05", {5}},
      {"(I2)", 1, "5 ", {50}},
      {"(I2)", 1, "1 3", {10}},
      {"(I2)", 1, "", {0}},
      {"(I2)", 1, "-3", {-3}},
      {"(I2)", 1, "5\t", {50}},
      {"(I2)", 1, "+", {0}},
      {"(I2)", 1, ",", {0}},
      {"(I2)", 1, "99", {99}},
      {"(I6)", 1, "1000", {1000}},
      {"(I6)", 1, "1000 ", {10000}},
      {"(I6)", 1, "1,000", {1}},
      {"(I6)", 1, "1234567", {123456}},
      {"(I6)", 1, "16#FF", {255}},
      {"(I6)", 1, "#ff", {255}},
      {"(I6)", 1, "2#101", {5}},
      {"(I6)", 1, "-0#1A", {-26}},
      {"(I6)", 1, "000007", {7}},
      {"(I6)", 1, "-0 5", {-5}},
      {"(13(I1,1X))", 5, "0 1 1 0 1", {0, 1, 1, 0, 1}},
      {"(13(I1,1X))", 5, "01101", {0, 1, 1, 0, 0}},
      {"(13(I1,1X))", 5, "0 1", {0, 1, 0, 0, 0}},
      {"(13(I1,1X))", 4, "2 9 1 0 trailing", {2, 9, 1, 0}},
      {"(I1,I1)", 2, ",5", {0, 5}},
  };
  read_format.clear();
  for (const IntegerCase& c : cases) {
    read_format = c.format;
    variables = c.variables;
    // The added line end makes the empty case an empty line, which reads as 0; with no input at
    // all the read would fail instead.
    const auto outcome = run_dialogue_with(std::string(c.line) + "\n", read_integers);
    EXPECT_EQ(outcome.status, 0) << c.format << " '" << c.line << "'\n" << visible(outcome.screen);
    EXPECT_EQ(integers, c.expected) << c.format << " '" << c.line << "'";
  }
}

TEST(RecordReaderTest, IntegerFieldsThatDoNotRead) {
  // Refused are a sign after a digit, a decimal point in an integer, a digit outside its base (2
  // in base 2), and 37 as a base. In the group case the first item reads well and the second one
  // fails.
  const IntegerCase cases[] = {
      {"(I2)", 1, "x", {}},       {"(I2)", 1, "1-", {}},     {"(I6)", 1, "1.5", {}},
      {"(I6)", 1, "2#102", {}},   {"(I6)", 1, "37#1", {}},   {"(I6)", 1, "1 #Z", {}},
      {"(13(I1,1X))", 3, "0 a 1", {}}, {"(I2)", 1, "--", {}},
  };
  for (const IntegerCase& c : cases) {
    read_format = c.format;
    variables = c.variables;
    const auto outcome = run_dialogue_with(std::string(c.line) + "\n", read_integers);
    EXPECT_EQ(outcome.status, 1) << c.line;
    // The first line end closes the echoed answer and the second sets off the report. The match
    // stops at "PC =", so the place itself is not compared.
    EXPECT_NE(outcome.screen.find("\r\n\r\n? Error: Data format error in file USER\r\n"
                                  "  Error Code 1274, Status  000E\r\nPC ="),
              std::string::npos)
        << c.format << " '" << c.line << "'\n" << visible(outcome.screen);
  }
}

TEST(RecordReaderTest, IntegerRangeLimits) {
  // Eleven columns are just enough for the smallest value with its sign.
  read_format = "(I11)";
  variables = 1;
  auto outcome = run_dialogue_with("-2147483648\n", read_integers);
  EXPECT_EQ(integers[0], -2147483647 - 1);
  // One above the largest 32-bit value is refused, not wrapped round to a negative number.
  outcome = run_dialogue_with("2147483648\n", read_integers);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("Error Code 1274"), std::string::npos);
}

struct RealCase {
  const char* line;
  float expected;
};

TEST(RecordReaderTest, RealFieldsUnderF53) {
  // Without a point the last three digits are decimals: "500" gives 0.5, "5" gives 0.005, and "5 "
  // gives 0.05 because the blank reads as zero. A typed point overrides this. The exponent applies
  // after the scaling, so "1E-1" is 0.001 times 0.1, and it may be a bare sign and digits, as in
  // "1.-1".
  const RealCase cases[] = {
      {".5", 0.5f},    {"0.5", 0.5f},    {"500", 0.5f},     {"5", 0.005f},   {"5 ", 0.05f},
      {"1", 0.001f},   {"1.", 1.0f},     {"1.E-1", 0.1f},   {"1.-1", 0.1f},  {"1E-1", 0.0001f},
      {"", 0.0f},      {"-.25", -0.25f}, {"1.5D1", 15.0f},  {"2e2", 0.2f},   {".333", 0.333f},
      {"1,234", 0.001f}, {"+", 0.0f},    {"1.0+2", 100.0f},
  };
  read_format = "(F5.3)";
  for (const RealCase& c : cases) {
    // Reset for each row, so that a value left by the row before cannot pass for a new one.
    real = -1;
    const auto outcome = run_dialogue_with(std::string(c.line) + "\n", read_real);
    EXPECT_EQ(outcome.status, 0) << c.line;
    EXPECT_EQ(real, c.expected) << "'" << c.line << "'";
  }
}

TEST(RecordReaderTest, RealIsTheNearestDoubleRoundedToSingle) {
  // The width has to hold the 21 characters of the longest answers below.
  read_format = "(F30.0)";
  // Halfway between two singles as a decimal slightly above: the double nearest
  // decides, then single rounding.
  run_dialogue_with("0.1\n", read_real);
  EXPECT_EQ(real, static_cast<float>(0.1));
  // The largest single is about 3.40282347E38. This input lies just under the midpoint to the next
  // step and rounds down to it; the one ending in 66 below rounds out of range and is refused.
  run_dialogue_with("3.4028235677973362E38\n", read_real);
  EXPECT_EQ(real, 3.4028234663852886e38f);
  const auto outcome = run_dialogue_with("3.4028235677973366E38\n", read_real);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("  Error Code 1236, Status  000E"), std::string::npos) << visible(outcome.screen);
}

TEST(RecordReaderTest, RealFieldsThatDoNotRead) {
  read_format = "(F5.3)";
  for (const char* line : {"abc", ".5.5", "1E1E", "1-1-", "0x10", "1E+Q"}) {
    const auto outcome = run_dialogue_with(std::string(line) + "\n", read_real);
    EXPECT_EQ(outcome.status, 1) << line;
    // The text and status match those of a refused integer, but the code is 1236 where integers
    // give 1274.
    EXPECT_NE(outcome.screen.find("? Error: Data format error in file USER\r\n  Error Code 1236, Status  000E\r\n"),
              std::string::npos)
        << line << "\n" << visible(outcome.screen);
  }
}

TEST(RecordReaderTest, CharacterVariablesAreFilledToTheirLength) {
  const auto outcome = run_dialogue_with("results.txt\n  lead\n", read_text);
  EXPECT_EQ(outcome.status, 0);
  // Leading blanks are kept and the rest is filled with blanks: 11 characters and 53 blanks make
  // 64, with no NUL.
  EXPECT_EQ(std::string(text64.data(), 64), "results.txt" + std::string(53, ' '));
  EXPECT_EQ(std::string(text80.data(), 80), "  lead" + std::string(74, ' '));
}

TEST(RecordReaderTest, EndOfInput) {
  read_format = "(I2)";
  variables = 1;
  struct Case {
    const char* input;
    const char* screen_start;
  } cases[] = {
      {"", "\r\n? Error: Operation error in file USER\r\n  Error Code 1298, Status  0003\r\n"},
      {"\x1a\n", "^Z\r\n\r\n? Error: Operation error in file USER\r\n  Error Code 1298, Status  0003\r\n"},
  };
  for (const auto& c : cases) {
    const auto outcome = run_dialogue_with(c.input, read_integers);
    EXPECT_EQ(outcome.status, 1);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the place line after it is left out.
    EXPECT_EQ(outcome.screen.rfind(c.screen_start, 0), 0u) << visible(outcome.screen);
  }
}

void two_reads() {
  int32_t a = 0, b = 0;
  read(kConsoleUnit, "(I2)", a);
  // Stored before the second read, so the first answer can still be checked when that read ends
  // the run.
  integers = {a};
  read(kConsoleUnit, "(I2)", b);
  integers.push_back(b);
  stop();
}

TEST(RecordReaderTest, CtrlZAfterCharactersEndsTheNextRead) {
  // The 7 is read as a normal answer; the line with 3 after the Ctrl-Z is never reached.
  auto outcome = run_dialogue_with("7\x1a\n3\n", two_reads);
  EXPECT_EQ(integers, std::vector<int32_t>{7});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("Error Code 1298"), std::string::npos);
  // A last line without its line end is still a line; the next read finds the end.
  outcome = run_dialogue_with("7\n3", two_reads);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(integers, (std::vector<int32_t>{7, 3}));
}

TEST(RecordReaderTest, LineEndsAndLongLines) {
  // CR LF and a lone CR end a line like Enter; a line over 126 characters keeps
  // its first 126; NUL and bytes above 127 are characters like others.
  auto outcome = run_dialogue_with("12\r\n34\r", two_reads);
  EXPECT_EQ(integers, (std::vector<int32_t>{12, 34}));
  EXPECT_EQ(outcome.screen, "12\r\n34\r\nStop - Program terminated.\r\n");
  outcome = run_dialogue_with(std::string(200, '1') + "\n5\n", two_reads);
  // I2 takes the first two ones. The 74 characters beyond the limit are dropped and do not spill
  // into the second read, which gets 5.
  EXPECT_EQ(integers, (std::vector<int32_t>{11, 5}));
  EXPECT_EQ(outcome.screen, std::string(126, '1') + "\r\n5\r\nStop - Program terminated.\r\n");
  // The length is given because the NUL would otherwise end the string at once and leave no input.
  outcome = run_dialogue_with(std::string("\0\n", 2), two_reads);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("Error Code 1274"), std::string::npos);
}

}  // namespace
}  // namespace recordio
