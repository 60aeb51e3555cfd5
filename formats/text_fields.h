// The text layer shared by the readers of matrix, count and contest files:
// the bytes checked as UTF-8 text (and a spreadsheet workbook recognised),
// split into lines, and each line into fields by the one separator of the
// file.
//
// - Lines end with LF, CR LF or a lone CR; a UTF-8 byte-order mark at the
//   start is skipped; the text must be UTF-8 without control characters other
//   than tabs. A ZIP file (.xlsx, .ods) or an old binary workbook (.xls) is
//   refused with a word to save it as CSV.
// - The separator is the semicolon when every line that holds a field holds
//   an unquoted semicolon (what spreadsheets write where the comma is the
//   decimal mark), else the comma when an unquoted comma occurs anywhere, else
//   the tab when an unquoted tab occurs, else runs of blanks. Blanks around a
//   field are dropped. A field in double quotes is taken as written, "" in it
//   standing for one quote; a quote must close on its own line.
// - Empty trailing fields of a line are dropped; a line with nothing else is
//   skipped wherever it is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A text that does not read: the line and column (1-based, the column
// counted in characters) of the place at fault, and what was expected there.
class MatrixError : public std::runtime_error {
 public:
  MatrixError(int line, int column, const std::string& message);
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  int column_;
  std::string message_;
};

// "SOURCE:LINE:COLUMN: MESSAGE", the one line shown for a file that does not read.
std::string describe(const MatrixError& error, std::string_view source);

struct Field {
  std::string text;
  bool quoted = false;
  int line = 0;
  int column = 0;
};

struct Row {
  std::vector<Field> fields;  // never empty
  int line = 0;
  int end_column = 0;  // just after the last character of the line
};

struct FieldRows {
  std::vector<Row> rows;    // the lines that hold a field, in order
  int after_last_line = 1;  // the number of the line after the last
};

// The rows of fields of a text, by the rules above; throws MatrixError.
FieldRows field_rows(std::string_view text);

// The same rows handed to `visit` one at a time and not kept (the whole text
// is checked first); returns the number of the line after the last.
int for_each_row(std::string_view text, const std::function<void(const Row&)>& visit);

// The text in quotes for a message, cut after about 40 bytes.
std::string shown(std::string_view text);

// "line 3, column 8".
std::string place(const Field& field);

// A count as the files write one: digits only, from 0 to 2^63 - 1.
std::optional<int64_t> whole_count(std::string_view text);

// "1 row", "3 cells".
std::string counted(std::size_t count, const char* thing);

}  // namespace formats
