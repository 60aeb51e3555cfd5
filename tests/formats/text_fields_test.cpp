// The text layer of the data files: which separator a file is read with,
// and the files that are not text at all.
#include "formats/text_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reader_checks.h"

namespace formats {
namespace {

// Keeps only the text of the fields, row by row, so that the cases can state their expected result
// as plain nested lists.
std::vector<std::vector<std::string>> texts_of(const FieldRows& rows) {
  std::vector<std::vector<std::string>> texts;
  for (const Row& row : rows.rows) {
    texts.emplace_back();
    for (const Field& f : row.fields) texts.back().push_back(f.text);
  }
  return texts;
}

// In the first case both lines with text hold a semicolon, so the comma stays inside the name "a,
// b"; the semicolon that ends the second line and the empty line after it add no field and no row.
TEST(TextFields, ChoosesTheSeparatorOfTheFile) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> fields;
  } cases[] = {
      {"semicolons on every line, commas inside names", "a, b;c\n0;1;\n\n", {{"a, b", "c"}, {"0", "1"}}},
      {"a semicolon on one line only: commas", "a;b,c\n0,1\n", {{"a;b", "c"}, {"0", "1"}}},
      {"a quoted semicolon does not count", "\"a;b\";c\n0;1\n", {{"a;b", "c"}, {"0", "1"}}},
      {"tabs", "a b\tc\n0\t1\n", {{"a b", "c"}, {"0", "1"}}},
      {"blanks", " a  b \n", {{"a", "b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(texts_of(field_rows(c.text)), c.fields);
  }
}

// The bytes are given with their count because a string built from a bare literal ends at its
// first zero byte: the eight bytes of the first case would shrink to five.
TEST(TextFields, RefusesSpreadsheetWorkbooksWithAWordToSaveThemAsCsv) {
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"an .xlsx or .ods workbook", std::string("PK\x03\x04\x14\x00\x06\x00", 8),
       "expected a text file, found a spreadsheet workbook (a ZIP file such as .xlsx or .ods): save it as CSV"},
      {"an empty ZIP file", std::string("PK\x05\x06\x00\x00", 6),
       "expected a text file, found a spreadsheet workbook (a ZIP file such as .xlsx or .ods): save it as CSV"},
      {"an old .xls workbook", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9),
       "expected a text file, found a spreadsheet workbook (.xls): save it as CSV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::expect_refused([&] { field_rows(c.bytes); }, 1, 1, c.message);
  }
  // Text that merely starts with the letters is text.
  EXPECT_EQ(texts_of(field_rows("PK,x\n")), (std::vector<std::vector<std::string>>{{"PK", "x"}}));
}

// Leading zeros do not make a count octal: "0012" is 12, not 10. The largest count is INT64_MAX.
TEST(TextFields, ReadsWholeCounts) {
  EXPECT_EQ(whole_count("0"), 0);
  EXPECT_EQ(whole_count("0012"), 12);
  EXPECT_EQ(whole_count("9223372036854775807"), INT64_MAX);
  // 9223372036854775808 is one past INT64_MAX, and the twenty digits after it would still fit an
  // unsigned 64-bit number, so both must be refused by the signed limit.
  for (const char* bad : {"", "-1", "+1", "1.0", "1e3", "9223372036854775808", "12345678901234567890", " 1"}) {
    EXPECT_FALSE(whole_count(bad)) << bad;
  }
}

}  // namespace
}  // namespace formats
